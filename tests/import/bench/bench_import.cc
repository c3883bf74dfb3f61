// Times the Import dialog's readers on large files and prints the median of
// several runs beside the floor of reading the same bytes raw:
//  - a 20 MB plot written by GNU plotutils' graph (graph -T hpgl), read by
//    the HPGL import;
//  - a placeable metafile of 100,000 records (libUEMF), read by the
//    metafile vector import.
// The raw floor reads the same file into memory already in use (page cache,
// a buffer of that size already allocated). No test; run it headless.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "import/bench/bench_timing.h"
#include "import/hpgl_import.h"
#include "import/metafile_vectors.h"
#include "import/wmf_test_writer.h"
#include "model/bm_object.h"

using namespace lx;
using namespace lx::bench;

namespace {

void Report(const char *what, qint64 bytes, double raw, double import, std::size_t objects)
{
    const double mb = bytes / 1e6;
    std::printf("%-34s %8.1f MB  raw read %.4f s (%7.0f MB/s)  import %.3f s (%6.1f MB/s)  %zu objects\n", what, mb,
                raw, mb / raw, import, mb / import, objects);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int runs = 5;

    // A plot of about 20 MB: many polylines of random walks.
    const QString plotPath = dir.filePath(QStringLiteral("big.plt"));
    {
        QByteArray points;
        unsigned seed = 12345;
        for (int curve = 0; curve < 400; ++curve) {
            double y = 0;
            for (int i = 0; i < 5000; ++i) {
                seed = seed * 1103515245u + 12345u;
                y += double(int(seed >> 16) % 200 - 100) / 10;
                points += QByteArray::number(i) + ' ' + QByteArray::number(y, 'f', 2) + '\n';
            }
            points += '\n';
        }
        QProcess graph;
        graph.setStandardOutputFile(plotPath);
        graph.start(QStringLiteral("graph"), {QStringLiteral("-T"), QStringLiteral("hpgl")});
        if (!graph.waitForStarted()) {
            std::fprintf(stderr, "plotutils' graph is missing\n");
            return 1;
        }
        graph.write(points);
        graph.closeWriteChannel();
        graph.waitForFinished(-1);
    }
    QByteArray buffer;
    const QByteArray plot = ReadFile(plotPath, buffer);
    const double rawPlot = Time(runs, [&] { ReadFile(plotPath, buffer); });
    std::size_t plotObjects = 0;
    TBMObject defaults;
    const double plotTime = Time(runs, [&] {
        const THpglImport r = ReadHpglPlot(ReadFile(plotPath, buffer), defaults, {});
        plotObjects = r.Objects.size();
    });
    Report("HPGL plot (graph -T hpgl)", plot.size(), rawPlot, plotTime, plotObjects);

    // A metafile of 100,000 records: lines, polylines and rectangles.
    const QString wmfPath = dir.filePath(QStringLiteral("big.wmf"));
    {
        test::WmfTestWriter w(30000, 30000);
        for (int i = 0; i < 100000; ++i) {
            const int x = i % 30000, y = (i * 7) % 30000;
            switch (i % 4) {
            case 0: w.MoveTo(x, y); break;
            case 1: w.LineTo(x, (y + 300) % 30000); break;
            case 2: w.Polyline({{x, y}, {x + 50, y + 20}, {x + 90, y}, {x + 20, y + 70}}); break;
            default: w.Rectangle(x, y, x + 100, y + 60); break;
            }
        }
        QFile f(wmfPath);
        f.open(QIODevice::WriteOnly);
        f.write(w.Finish());
    }
    const QByteArray wmf = ReadFile(wmfPath, buffer);
    const double rawWmf = Time(runs, [&] { ReadFile(wmfPath, buffer); });
    std::size_t wmfObjects = 0;
    const double wmfTime = Time(runs, [&] {
        const TMetafileVectors r = ReadMetafileVectors(ReadFile(wmfPath, buffer), defaults, {});
        wmfObjects = r.Objects.size();
    });
    Report("metafile, 100,000 records", wmf.size(), rawWmf, wmfTime, wmfObjects);
    return 0;
}
