// Times the vector imports and prints the median of several runs beside
// an honest floor:
//  - a DXF of about 50 MB written by ezdxf (lines, polylines, arcs,
//    circles), read by the DXF import, beside reading its bytes raw;
//  - an EPS of 500 curved paths (Ghostscript's eps2write), read by the EPS
//    import, beside Ghostscript alone writing the same PDF.
// No test; run it headless.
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
#include "import/dxf_import.h"
#include "import/eps_import.h"
#include "model/bm_object.h"
#include "settings/progress_reporter.h"

using namespace lx;
using namespace lx::bench;

namespace {

const char *kDxfWriter = R"PY(
import sys, os, ezdxf
d = ezdxf.new('R2000'); m = d.modelspace()
n = 0
while True:
    for i in range(20000):
        x = (n % 1000) * 0.5; y = (n // 1000 % 1000) * 0.5
        k = n % 4
        if k == 0: m.add_line((x, y), (x + 3, y + 1))
        elif k == 1: m.add_lwpolyline([(x, y), (x + 2, y), (x + 2, y + 2, 0, 0, 0.5), (x, y + 2)], format='xyseb', close=True)
        elif k == 2: m.add_arc((x, y), 1.5, 10, 200)
        else: m.add_circle((x, y), 0.8)
        n += 1
    d.saveas(sys.argv[1])
    if os.path.getsize(sys.argv[1]) >= 50_000_000: break
print(n)
)PY";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    const QString dxfPath = dir.filePath(QStringLiteral("big.dxf"));
    QProcess writer;
    writer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kDxfWriter), dxfPath});
    if (!writer.waitForFinished(-1) || writer.exitCode() != 0) {
        std::fprintf(stderr, "python3-ezdxf is missing: %s\n", writer.readAllStandardError().constData());
        return 1;
    }
    const long long entities = writer.readAllStandardOutput().trimmed().toLongLong();
    QByteArray buffer;
    const QByteArray dxf = ReadFile(dxfPath, buffer);
    const double raw = Time(5, [&] { ReadFile(dxfPath, buffer); });
    TBMObject defaults;
    std::size_t objects = 0;
    const double import = Time(3, [&] { objects = ReadDxfDrawing(ReadFile(dxfPath, buffer), defaults, {}).Objects.size(); });
    std::printf("DXF (ezdxf R2000) %.1f MB, %lld entities: raw read %.4f s, import %.3f s (%.0f entities/s), %zu objects\n",
                dxf.size() / 1e6, entities, raw, import, entities / import, objects);

    // 500 paths of four curves each, through eps2write.
    const QString ps = dir.filePath(QStringLiteral("paths.ps"));
    const QString eps = dir.filePath(QStringLiteral("paths.eps"));
    {
        QByteArray text = "%!PS\n0.2 setlinewidth\n";
        for (int i = 0; i < 500; ++i) {
            const int x = 20 + (i % 25) * 22, y = 20 + (i / 25) * 38;
            text += QByteArray("newpath ") + QByteArray::number(x) + ' ' + QByteArray::number(y) + " moveto ";
            for (int k = 0; k < 4; ++k)
                text += "4 12 16 -12 20 0 rcurveto ";
            text += "stroke\n";
        }
        text += "showpage\n";
        QFile f(ps);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QProcess::execute(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                            QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=eps2write"),
                                            QStringLiteral("-sOutputFile=") + eps, ps});
    QuietProgressReporter quiet;
    const QString pdf = dir.filePath(QStringLiteral("alone.pdf"));
    const double gsAlone = Time(5, [&] { ConvertEpsToPdf(eps, pdf, kEpsTimeLimitMs, quiet); });
    std::size_t paths = 0;
    const double epsImport = Time(5, [&] {
        std::vector<TEpsElement> elements;
        ReadEpsElements(eps, kEpsTimeLimitMs, quiet, elements);
        paths = BuildEpsObjects(elements, MeasureEpsElements(elements).MaxY, defaults).size();
    });
    std::printf("EPS, 500 curved paths: gs alone to the PDF %.3f s, import %.3f s, %zu objects\n", gsAlone, epsImport,
                paths);
    return 0;
}
