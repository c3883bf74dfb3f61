// Contour offsets and weld on 1,000 TrueType characters (Liberation Sans,
// 10 mm high, neighbours overlapping), tool width 0.4 mm: inside
// compensation and island fill through the painter hooks, then the weld
// of all of them. Each is timed beside bare Clipper doing the same offsets
// and one union of the same outlines. Prints medians of several runs.
#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>

#include <clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "editor/editor_state.h"
#include "editor/weld.h"
#include "editor/editor_test_job.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/contour_offsets.h"
#include "render/contour_painter_hooks.h"
#include "render/painter.h"
#include "settings/progress_reporter.h"

using namespace lx;

namespace {

// FillJob writes the 25 rows that 1000 / 40 gives as a plain number, so a change to either
// constant has to be carried over into the plate height there.
constexpr int Characters = 1000;
constexpr int PerRow = 40;
constexpr std::int32_t ToolWidth = 40;
constexpr int Runs = 5;

double Seconds(const std::function<void()> &step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the vector by value, so sorting leaves the caller's copy alone. With 5 runs the result is
// element 2, the third smallest; the vector must not be empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The outlines of the characters, one point list per character.
std::vector<std::vector<TPolyPoint>> Outlines()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(1000); // model units: 10 mm
    const QString text = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    std::vector<std::vector<TPolyPoint>> out;
    for (int i = 0; i < Characters; ++i) {
        // Character 41, for example, lands in row 1, column 1, with its baseline starting at (300,
        // 1900).
        const int row = i / PerRow, col = i % PerRow;
        QPainterPath path;
        // 300 apart: neighbours overlap.
        path.addText(QPointF(col * 300.0, 1000.0 + row * 900.0), font, QString(text[i % text.size()]));
        std::vector<TPolyPoint> pts;
        for (const QPolygonF &poly : path.toSubpathPolygons()) {
            // Flag 0 on the first point starts an outline and flag 1 continues it, so both rings
            // of an O fit in one list and ToPaths can separate them again.
            for (int k = 0; k < poly.size(); ++k)
                pts.push_back(TPolyPoint{std::int32_t(std::lround(poly[k].x())), std::int32_t(std::lround(poly[k].y())),
                                         std::uint8_t(k == 0 ? 0 : 1)});
        }
        out.push_back(std::move(pts));
    }
    return out;
}

// Builds a new job for each run, since the hook passes and the weld work on the job's own objects
// and a second run would otherwise start from their results.
void FillJob(const std::vector<std::vector<TPolyPoint>> &outlines)
{
    test::NewEditor(PerRow * 600, 25 * 1000);
    for (const auto &pts : outlines) {
        TBMObject &o = test::AddRect(0, 0, 1, 1);
        o.Kind = ObjectKind::Polyline;
        o.Points = pts;
        // The bounds come from Points, so this has to follow the assignment, and the copies into
        // UXL to UYR have to follow this.
        o.BoundsFromPoints();
        o.UXL = o.XL;
        o.UXR = o.XR;
        o.UYL = o.YL;
        o.UYR = o.YR;
        o.EngraveParams.TOOLWIDTH = ToolWidth;
        o.ToolpathCorrection = 1;
        o.FillType = 1;
        o.Marked = 1;
    }
}

// Splits the list at each flag 0: flags 0, 1, 1, 0, 1 give one path of three points and one of
// two. The first point must carry flag 0, because back() on an empty path list is undefined.
ClipperLib::Paths ToPaths(const std::vector<TPolyPoint> &pts)
{
    ClipperLib::Paths paths;
    for (const TPolyPoint &p : pts) {
        if (p.Flag == 0)
            paths.emplace_back();
        paths.back().emplace_back(p.X, p.Y);
    }
    return paths;
}

// The same offsets with Clipper alone: compensation at t/2 (pockets
// false), or the pocket passes at 0.75 t steps beyond it until nothing is
// left (pockets true).
std::size_t BareOffsets(const std::vector<std::vector<TPolyPoint>> &outlines, bool pockets)
{
    std::size_t points = 0;
    for (const auto &pts : outlines) {
        ClipperLib::Paths region;
        // Even-odd filling turns inner rings into holes of opposite orientation, so one negative
        // delta shrinks the letter from its outer edge and from its holes.
        ClipperLib::SimplifyPolygons(ToPaths(pts), region, ClipperLib::pftEvenOdd);
        ClipperLib::ClipperOffset offset(2.0);
        offset.AddPaths(region, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        if (!pockets) {
            offset.Execute(out, -ToolWidth / 2);
            for (const auto &p : out)
                points += p.size();
            continue;
        }
        for (int c = 0;; ++c) {
            // Each Execute starts again from the added region, so the deltas are total distances:
            // 50, 80, 110 and so on. The 20 is half the tool width and the 30 is 0.75 of it,
            // written as numbers that do not follow ToolWidth.
            offset.Execute(out, -(30.0 + 20.0 + c * 30.0));
            if (out.empty())
                break;
            for (const auto &p : out)
                points += p.size();
        }
    }
    return points;
}

std::size_t BareUnion(const std::vector<std::vector<TPolyPoint>> &outlines)
{
    ClipperLib::Clipper clipper;
    for (const auto &pts : outlines)
        clipper.AddPaths(ToPaths(pts), ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    // Non-zero filling keeps the areas where neighbours overlap solid, which even-odd would cut
    // out. The returned count includes hole outlines.
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object exists, since its constructor picks the platform
    // plugin; Outlines in turn needs that object for its fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto outlines = Outlines();
    std::size_t total = 0;
    for (const auto &o : outlines)
        total += o.size();
    std::printf("%d characters, %zu outline points, tool width %d\n", Characters, total, ToolWidth);

    std::vector<double> compensation, bareCompensation, pockets, barePockets, weld, bareUnion;
    // Collects the results of the bare Clipper work so that it cannot be dropped as unused, and
    // sets the exit code: 1 if nothing was produced.
    std::size_t sink = 0;
    int objectsAfterWeld = 0;
    for (int run = 0; run < Runs; ++run) {
        FillJob(outlines);
        InstallContourPainterHooks();
        TBMJob &job = test::Job();
        compensation.push_back(Seconds([&] {
            for (int i = 1; i < job.Count(); ++i)
                PainterHooks.ApplyToolCompensation(job.Items(i));
        }));
        pockets.push_back(Seconds([&] {
            for (int i = 1; i < job.Count(); ++i)
                PainterHooks.AddPocketContours(job.Items(i));
        }));
        bareCompensation.push_back(Seconds([&] { sink += BareOffsets(outlines, false); }));
        barePockets.push_back(Seconds([&] { sink += BareOffsets(outlines, true); }));
        QuietProgressReporter quiet;
        weld.push_back(Seconds([&] { WeldMarkedObjects(job, quiet); }));
        // Read before ResetEditor ends this job; item 0 is not one of the characters, hence the
        // minus one.
        objectsAfterWeld = job.Count() - 1;
        bareUnion.push_back(Seconds([&] { sink += BareUnion(outlines); }));
        test::ResetEditor();
    }
    auto line = [](const char *what, const std::vector<double> &ours, const char *base, const std::vector<double> &bare) {
        const double a = Median(ours), b = Median(bare);
        std::printf("%-34s %7.3f s   %-22s %7.3f s   ratio %5.2f\n", what, a, base, b, a / b);
    };
    line("inside compensation (hooks)", compensation, "bare Clipper offsets", bareCompensation);
    line("island fill (hooks)", pockets, "bare Clipper offsets", barePockets);
    line("weld of all", weld, "bare Clipper union", bareUnion);
    std::printf("median of %d runs; %d objects after the weld\n", Runs, objectsAfterWeld);
    return sink == 0 ? 1 : 0;
}
