// Times the Import dialog's readers on large files and prints the median of
// several runs beside the floor of reading the same bytes raw:
//  - a 20 MB plot written by GNU plotutils' graph (graph -T hpgl), read by
//    the HPGL import;
//  - a placeable metafile of 100,000 records (libUEMF), read by the
//    metafile vector import.
// The raw floor reads the same file into memory already in use (page cache,
// a buffer of that size already allocated); the bare-parse floor reads it so
// and passes over it once as a parser must: the plot cut into commands and
// their numbers, the metafile walked record by record. The works of one file
// run in alternating rounds. No test; run it headless.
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

void Report(const char *what, qint64 bytes, double raw, double bare, double import, std::size_t objects)
{
    const double mb = bytes / 1e6;
    std::printf("%-34s %8.1f MB  raw read %.4f s (%7.0f MB/s)  bare parse %.4f s  import %.3f s (%6.1f MB/s),"
                " ratio to the bare parse %.2f  %zu objects\n",
                what, mb, raw, mb / raw, bare, import, mb / import, import / bare, objects);
}

// Commands of a plot cut at their ends, their numbers read and summed.
long long BarePlotPass(const QByteArray &plot)
{
    long long sum = 0;
    const char *p = plot.constData(), *const end = p + plot.size();
    while (p < end) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-') {
            const bool negative = c == '-';
            p += negative ? 1 : 0;
            long long v = 0;
            while (p < end && *p >= '0' && *p <= '9')
                v = v * 10 + (*p++ - '0');
            if (p < end && *p == '.')
                for (++p; p < end && *p >= '0' && *p <= '9'; ++p)
                    v = v * 10 + (*p - '0');
            sum += negative ? -v : v;
        } else {
            ++p;
        }
    }
    return sum;
}

// The metafile's records walked by their sizes behind the two headers.
std::size_t BareMetafilePass(const QByteArray &wmf)
{
    const auto *b = reinterpret_cast<const unsigned char *>(wmf.constData());
    const std::size_t size = std::size_t(wmf.size());
    std::size_t at = 22 + 18, records = 0; // the placeable header, the metafile header
    while (at + 6 <= size) {
        const std::size_t words = std::size_t(b[at]) | std::size_t(b[at + 1]) << 8 | std::size_t(b[at + 2]) << 16
                                  | std::size_t(b[at + 3]) << 24;
        if (words < 3)
            break;
        at += 2 * words;
        ++records;
    }
    return records;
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
    std::size_t plotObjects = 0;
    TBMObject defaults;
    long long plotSum = 0;
    const std::vector<double> plotTimes = TimeAlternating(
        runs, {[&] { ReadFile(plotPath, buffer); }, [&] { plotSum += BarePlotPass(ReadFile(plotPath, buffer)); },
               [&] {
                   const THpglImport r = ReadHpglPlot(ReadFile(plotPath, buffer), defaults, {});
                   plotObjects = r.Objects.size();
               }});
    if (plotSum == 0)
        std::fprintf(stderr, "the plot has no numbers\n");
    Report("HPGL plot (graph -T hpgl)", plot.size(), plotTimes[0], plotTimes[1], plotTimes[2], plotObjects);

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
    std::size_t wmfObjects = 0, records = 0;
    const std::vector<double> wmfTimes = TimeAlternating(
        runs, {[&] { ReadFile(wmfPath, buffer); }, [&] { records = BareMetafilePass(ReadFile(wmfPath, buffer)); },
               [&] {
                   const TMetafileVectors r = ReadMetafileVectors(ReadFile(wmfPath, buffer), defaults, {});
                   wmfObjects = r.Objects.size();
               }});
    if (records < 100000)
        std::fprintf(stderr, "the metafile walk found %zu records\n", records);
    Report("metafile, 100,000 records", wmf.size(), wmfTimes[0], wmfTimes[1], wmfTimes[2], wmfObjects);
    return 0;
}
