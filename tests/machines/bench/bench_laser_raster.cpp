// The raster part of an A4 sheet at 40 pixels/mm (8400 x 11880 pixels), one
// grey byte a pixel, against a plain write of the same bytes from memory.
// Prints the median of several runs of each: seconds and MB/s.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "machines/laser_job_file.h"
#include "machines/laser_spool_list.h"

using namespace lx;

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TLaserParameterSet p;
    p.ColorMode = 1;
    p.RasterFrequency = 50;
    p.RasterPower = 60;
    p.SpoolSize = 10000000;
    LaserRasterPart part;
    part.SheetWidth = 21000;
    part.SheetHeight = 29700;
    // Text-like ink on a third of every band: rows with and without data.
    part.PaintBand = [](QImage &band, std::int32_t) {
        QPainter g(&band);
        g.fillRect(QRect(400, 0, band.width() - 800, band.height() / 3), Qt::black);
    };
    constexpr int Runs = 5;
    std::vector<double> raster, plain;
    qint64 bytes = 0;
    QByteArray all;
    for (int run = 0; run < Runs; ++run) {
        TLaserSpoolList spool(dir.path());
        LaserJobFile file;
        QElapsedTimer t;
        t.start();
        if (!file.Open(spool, p, 40, {}, QTime(10, 0, run), nullptr) || !file.WriteRasterPart(part, nullptr)
            || !file.Close(nullptr))
            return 1;
        raster.push_back(t.nsecsElapsed() / 1e9);
        all.clear();
        for (const QString &f : file.Files()) {
            QFile in(f);
            in.open(QIODevice::ReadOnly);
            all += in.readAll();
        }
        bytes = all.size();
        file.Discard();

        // The floor: the same bytes, already in memory, written in one go.
        t.restart();
        QFile out(dir.filePath(QStringLiteral("plain.bin")));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(all);
        out.close();
        plain.push_back(t.nsecsElapsed() / 1e9);
        QFile::remove(out.fileName());
    }
    const double mb = bytes / 1e6;
    const double r = Median(raster), b = Median(plain);
    std::printf("laser raster part A4 @40 px/mm: %.0f MB, median of %d runs\n", mb, Runs);
    std::printf("  raster part  %.3f s  %.0f MB/s\n", r, mb / r);
    std::printf("  plain write  %.3f s  %.0f MB/s (baseline)\n", b, mb / b);
    std::printf("  ratio        %.2f\n", r / b);
    return 0;
}
