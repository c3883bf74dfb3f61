// Times the DXF import of files of LWPOLYLINEs whose vertex counts are
// each just under what the rest of the file could hold (one vertex each,
// so the drawing holds nothing usable), at 0.9, 1.8 and 3.6 MB, and prints
// the median of several runs beside the honest floor: the same bytes,
// already in memory, split into their group codes and values. A time that
// grows with the square of the size shows as a ratio that doubles with it;
// the same polylines with their true counts are timed beside.
// No test; run it headless: bench_dxf_counts [runs].
#include <QByteArray>
#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "import/bench/bench_timing.h"
#include "import/dxf_count_drawing.h"
#include "import/dxf_import.h"
#include "import/import_error.h"
#include "model/bm_object.h"

using namespace lx;
using namespace lx::bench;

namespace {

// The floor: every line pair of the file as a code and a value.
std::size_t SplitIntoGroups(const QByteArray &dxf, long long &codeSum)
{
    std::size_t groups = 0;
    const char *p = dxf.constData();
    const char *const end = p + dxf.size();
    while (p < end) {
        const char *eol = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        const char *codeEnd = eol ? eol : end;
        std::string_view code(p, std::size_t(codeEnd - p));
        while (!code.empty() && code.front() == ' ')
            code.remove_prefix(1);
        int c = 0;
        std::from_chars(code.data(), code.data() + code.size(), c);
        codeSum += c;
        p = eol ? eol + 1 : end;
        const char *valueEnd = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        p = valueEnd ? valueEnd + 1 : end;
        ++groups;
    }
    return groups;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const qsizetype perEntity = test::CountDrawing(std::vector<int>(1000, 1), true).size() / 1000;
    TBMObject defaults;
    std::printf("DXF of one-vertex LWPOLYLINEs, each counting just under the rest of the file; median of %d runs\n",
                runs);
    for (const double megabytes : {0.9, 1.8, 3.6}) {
        const std::vector<int> vertices(std::size_t(megabytes * 1e6 / double(perEntity)), 1);
        const QByteArray dxf = test::CountDrawing(vertices, true);
        const QByteArray exact = test::CountDrawing(vertices, false);
        long long codeSum = 0;
        std::size_t groups = 0, objects = 0;
        const char *outcome = "read";
        const auto import = [&](const QByteArray &bytes) {
            try {
                objects = ReadDxfDrawing(bytes, defaults, {}).Objects.size();
            } catch (const ImportFileError &) {
                outcome = "refused";
            }
        };
        const std::vector<double> t = TimeAlternating(runs, {[&] { groups = SplitIntoGroups(dxf, codeSum); },
                                                             [&] { import(dxf); }, [&] { import(exact); }});
        std::printf("%.1f MB, %zu polylines, %zu groups: split into groups %.4f s, import %.3f s (%.0f times the "
                    "floor; %s, %zu objects), the same with true counts %.3f s\n",
                    dxf.size() / 1e6, vertices.size(), groups, t[0], t[1], t[1] / t[0], outcome, objects, t[2]);
    }
    return 0;
}
