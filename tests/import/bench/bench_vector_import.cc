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
#include <sys/resource.h>
#include <cstdio>
#include <functional>
#include <vector>

#include "import/bench/bench_timing.h"
#include "import/dxf_import.h"
#include "import/eps_import.h"
#include "import/import_error.h"
#include "model/bm_object.h"
#include "settings/progress_reporter.h"

using namespace lx;
using namespace lx::bench;

namespace {

// Saved once: a sample of 20,000 entities gives their size, the drawing is
// made that many times over until it passes 50 MB (saving it after every
// 20,000, as before, took minutes).
const char *kDxfWriter = R"PY(
import sys, os, ezdxf
def add(m, n):
    x = (n % 1000) * 0.5; y = (n // 1000 % 1000) * 0.5
    k = n % 4
    if k == 0: m.add_line((x, y), (x + 3, y + 1))
    elif k == 1: m.add_lwpolyline([(x, y), (x + 2, y), (x + 2, y + 2, 0, 0, 0.5), (x, y + 2)], format='xyseb', close=True)
    elif k == 2: m.add_arc((x, y), 1.5, 10, 200)
    else: m.add_circle((x, y), 0.8)
d = ezdxf.new('R2000'); m = d.modelspace()
for n in range(20000): add(m, n)
d.saveas(sys.argv[1])
per = os.path.getsize(sys.argv[1]) / 20000
n = 20000
while True:
    want = int(50_000_000 / per * 1.01)
    while n < want:
        add(m, n); n += 1
    d.saveas(sys.argv[1])
    if os.path.getsize(sys.argv[1]) >= 50_000_000: break
    per = os.path.getsize(sys.argv[1]) / n
print(n)
)PY";

// The largest resident size of the process so far, in MB.
double PeakResidentMb()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

const char *ReasonName(ImportFileError::Reason reason)
{
    switch (reason) {
    case ImportFileError::Reason::OverBudget:
        return "more than one import may take";
    case ImportFileError::Reason::TooLarge:
        return "sizes beyond the import's range";
    case ImportFileError::Reason::Damaged:
        return "damaged";
    default:
        return "unreadable";
    }
}

} // namespace

// bench_vector_import [drawing.dxf]: with a file given, that file instead of
// the one written by ezdxf (writing it takes about two minutes).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    QString dxfPath = dir.filePath(QStringLiteral("big.dxf"));
    long long entities = -1;
    if (argc > 1) {
        dxfPath = QString::fromLocal8Bit(argv[1]);
    } else {
        QProcess writer;
        writer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kDxfWriter), dxfPath});
        if (!writer.waitForFinished(-1) || writer.exitCode() != 0) {
            std::fprintf(stderr, "python3-ezdxf is missing: %s\n", writer.readAllStandardError().constData());
            return 1;
        }
        entities = writer.readAllStandardOutput().trimmed().toLongLong();
    }
    QByteArray buffer;
    const qsizetype dxfBytes = ReadFile(dxfPath, buffer).size();
    const double raw = Time(5, [&] { ReadFile(dxfPath, buffer); });
    TBMObject defaults;
    std::size_t objects = 0, points = 0;
    // The peak of the process before and after the first import: what the
    // import itself took on top of the file's bytes.
    const double residentBefore = PeakResidentMb();
    try {
        TDxfImport drawing = ReadDxfDrawing(ReadFile(dxfPath, buffer), defaults, {});
        objects = drawing.Objects.size();
        for (const auto &o : drawing.Objects)
            points += o->Points.size();
    } catch (const ImportFileError &e) {
        std::printf("DXF %.1f MB: refused, %s (line %lld)\n", dxfBytes / 1e6, ReasonName(e.What),
                    static_cast<long long>(e.Offset));
        return 1;
    }
    const double residentAfter = PeakResidentMb();
    const double import = Time(3, [&] { ReadDxfDrawing(ReadFile(dxfPath, buffer), defaults, {}); });
    std::printf("DXF (ezdxf R2000) %.1f MB, %lld entities: raw read %.4f s, import %.3f s (%.0f times the raw read), "
                "%zu objects of %zu points, peak memory %.0f MB (%.0f MB before the import)\n",
                dxfBytes / 1e6, entities, raw, import, import / raw, objects, points, residentAfter, residentBefore);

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
