// Writes the HPGL raster plot of an A4 sheet (210 x 297 mm) at a raster
// factor of 0.1 pixels per model unit (2100 x 2970 pixels) and sets it
// beside a plain write of the same bytes, already in memory, to a file.
// Not run by ctest.
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "machines/hpgl_raster_output.h"
#include "platform/atomic_file.h"

using namespace lx;

namespace {

constexpr int Runs = 5;
constexpr std::int32_t SheetWidth = 21000, SheetLength = 29700;

// Print-like content: blocks of text lines with runs of many lengths.
QImage Page()
{
    QImage page(2100, 2970, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 0; y < page.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(page.scanLine(y));
        if ((y / 30) % 2 != 0)
            continue;
        for (int x = 100; x < page.width() - 100; ++x)
            if (((x / 3) * 7 + (y / 2) * 13) % 11 < 5)
                row[x] = qRgb(0, 0, 0);
    }
    return page;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.plt"));
    const QImage page = Page();
    const QByteArray bytes = HpglRasterPlot(page, SheetWidth, SheetLength);
    std::vector<double> plot, plain;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!WriteHpglRasterFile(path, page, SheetWidth, SheetLength, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        plot.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        AtomicFileWriter out(path);
        if (!out.open(&error))
            return 1;
        out.write(bytes.constData(), bytes.size());
        if (!out.commit(&error))
            return 1;
        plain.push_back(t.nsecsElapsed() / 1e9);
    }
    const double mb = bytes.size() / 1e6;
    const double p = Median(plot), w = Median(plain);
    std::printf("HPGL raster of A4 at 0.1 (2100 x 2970 pixels, %.1f MB), median of %d runs:\n", mb, Runs);
    std::printf("  raster plot written:      %.3f s  %7.1f MB/s\n", p, mb / p);
    std::printf("  plain write of the bytes: %.3f s  %7.1f MB/s\n", w, mb / w);
    std::printf("  ratio %.2f (goal: within 2)\n", p / w);
    return 0;
}
