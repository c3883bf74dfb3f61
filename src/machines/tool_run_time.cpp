/*
 * Puts a job's objects in order of tool width, undoes that order again, and estimates how long the
 * machine runs. One ordering function serves the sort, the scoped sort and the count of tool
 * groups, so all three agree on what a group is. Object 0 stays at the front throughout. The
 * estimate takes the paths of one object at a time and adds up their times in hundredths of a
 * second, which become seconds only for display.
 */
#include "machines/tool_run_time.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "machines/machine_send_scope.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"

namespace lx {
namespace {

// Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
std::int64_t Round(double v)
{
    return std::int64_t(std::nearbyint(v));
}

} // namespace

// Only computes indices and leaves the job alone. With objects 1 normal 300, 2 cut-out 100 and 3
// normal 200, the result is 0, 3, 1, 2 with 3 groups. A width used in both modes counts as two
// groups; objects of other modes go last and count for none.
std::vector<int> ToolSortedOrder(const TBMJob &job, int *groups)
{
    // Tool widths of normal objects and of cut-outs, each with its count.
    std::map<std::int32_t, int> normal, cutOut;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.EngraveMode == EngraveNormal)
            ++normal[o.EngraveParams.TOOLWIDTH];
        else if (o.EngraveMode == EngraveCutOut)
            ++cutOut[o.EngraveParams.TOOLWIDTH];
    }
    if (groups)
        *groups = int(normal.size() + cutOut.size());
    // Stable: each group takes its objects in job order.
    std::vector<int> order{0};
    order.reserve(std::size_t(job.Count()));
    auto take = [&](std::uint8_t mode, std::int32_t width) {
        for (int i = 1; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            if (o.EngraveMode == mode && o.EngraveParams.TOOLWIDTH == width)
                order.push_back(i);
        }
    };
    // The map iterates by ascending key, which puts the narrowest tool first.
    for (const auto &[width, count] : normal)
        take(EngraveNormal, width);
    for (const auto &[width, count] : cutOut)
        take(EngraveCutOut, width);
    for (int i = 1; i < job.Count(); ++i) {
        const std::uint8_t mode = job.Items(i).EngraveMode;
        if (mode != EngraveNormal && mode != EngraveCutOut)
            order.push_back(i);
    }
    return order;
}

namespace {

// Puts the job's objects into the order of the given indices.
void Reorder(TBMJob &job, const std::vector<int> &order)
{
    std::vector<std::unique_ptr<TBMObject>> taken(std::size_t(job.Count()));
    // Taking from the back keeps the lower indices valid; index 0 is never taken, so its slot
    // stays null and order must start with 0.
    for (int i = job.Count() - 1; i >= 1; --i)
        taken[std::size_t(i)] = job.TakeObject(i);
    for (std::size_t k = 1; k < order.size(); ++k)
        job.InsertObject(job.Count(), std::move(taken[std::size_t(order[k])]));
}

} // namespace

int SortJobByTool(TBMJob &job)
{
    int groups = 0;
    const std::vector<int> order = ToolSortedOrder(job, &groups);
    Reorder(job, order);
    return groups;
}

int CountToolGroups(const TBMJob &job)
{
    int groups = 0;
    ToolSortedOrder(job, &groups);
    return groups;
}

ScopedToolSort::ScopedToolSort(TBMJob &job, bool sort) : m_job(job)
{
    if (!sort)
        return;
    // Pointers, not indices, are kept, since indices change with the sort and with objects added
    // later.
    for (int i = 0; i < job.Count(); ++i)
        m_order.push_back(&job.Items(i));
    SortJobByTool(job);
}

ScopedToolSort::~ScopedToolSort()
{
    if (m_order.empty())
        return;
    // Objects the output added and left behind keep their place after the user's.
    std::vector<int> order;
    std::vector<bool> placed(std::size_t(m_job.Count()), false);
    for (const TBMObject *o : m_order) {
        // An object no longer in the job has no index and drops out of the order.
        const int at = m_job.IndexOf(o);
        if (at >= 0) {
            order.push_back(at);
            placed[std::size_t(at)] = true;
        }
    }
    for (int i = 0; i < m_job.Count(); ++i)
        if (!placed[std::size_t(i)])
            order.push_back(i);
    // Reorder skips the first entry and never moves object 0, so any other start would lose an
    // object.
    if (order.empty() || order[0] != 0)
        return; // the plate moved: nothing to put back safely
    Reorder(m_job, order);
}

// Both axes move at once, so the longer one sets the time: from (0, 0) to (300, 400) counts 400.
std::int64_t ChebyshevDistance(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    return std::max(std::llabs(x2 - x1), std::llabs(y2 - y1));
}

// Result in hundredths of a second. Drawing speeds count per second, hence the factor 100, while
// idleSpeed divides the distance directly and so counts per hundredth.
std::int64_t ObjectRunTime(const MachinePathObject &o, bool polyline, std::int64_t startX, std::int64_t startY,
                           int idleSpeed)
{
    const std::vector<TPolyPoint> &pts = o.Points;
    if ((o.Mode != EngraveNormal && o.Mode != EngraveCutOut) || pts.size() < 2 || idleSpeed <= 0)
        return 0;
    const TEngraveParameters &p = o.Params;
    const bool cutOut = o.Mode == EngraveCutOut;
    const std::int32_t v = cutOut ? p.BSPEED : p.SPEED;
    const std::int32_t dz = cutOut ? p.BDOWNSPEED : p.DOWNSPEED;
    const std::int32_t height = cutOut ? p.BHEIGHT : p.HEIGHT;
    // Height 200 at down speed 1000 with delay 5 gives 20 + 5 = 25.
    const std::int32_t delay = cutOut ? p.BDELAY : p.DELAY;
    // A down speed of 0 takes no plunge time, a pass depth of 0 is one pass at full depth.
    const std::int64_t z = (dz > 0 ? Round(double(height) * 100.0 / dz) : 0) + delay;
    // A cut-out of thickness 300 in steps of 100 takes 3 passes, whatever MultiPass says.
    std::int64_t n = 1;
    if (cutOut)
        n = p.BGDEPTH > 0 ? std::max<std::int64_t>(1, Round(double(p.BTHICKNESS) / p.BGDEPTH)) : 1;
    else if (o.MultiPass && p.BGDEPTH > 0)
        n = std::max<std::int64_t>(1, Round(double(p.DEPTH) / p.BGDEPTH));
    if (!cutOut && o.CleaningPass)
        ++n;
    // Extra time to reach the depth of pass k: step 50, speed 1000 and k = 2 give 10.
    auto depthTime = [&](std::int64_t k) -> std::int64_t {
        return dz > 0 && p.BGDEPTH > 0 ? Round(double(p.BGDEPTH) * double(k) * 100.0 / dz) : 0;
    };
    auto idle = [&](std::int64_t d) { return Round(double(d) / idleSpeed); };
    std::int64_t total = idle(ChebyshevDistance(startX, startY, pts[0].X, pts[0].Y));
    for (std::int64_t k = 1; k <= n; ++k) {
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const std::int64_t d = ChebyshevDistance(pts[i - 1].X, pts[i - 1].Y, pts[i].X, pts[i].Y);
            const bool draw = pts[i].Flag != 0;
            total += draw && v > 0 ? Round(double(d) * 100.0 / v) : idle(d);
            // The tool lifts or plunges only where drawing and idle moves meet.
            if ((pts[i - 1].Flag != 0) != draw)
                total += z + depthTime(k);
        }
        if (polyline)
            total += z + depthTime(k);
        // Between passes the tool returns to the first point and plunges one step deeper.
        if (n > 1 && k < n)
            total += idle(ChebyshevDistance(pts.back().X, pts.back().Y, pts[0].X, pts[0].Y)) + z + depthTime(k + 1);
    }
    return total + z + depthTime(1);
}

// 3725 seconds give 01:02:05; hours above 99 simply take more digits.
QString FormatRunTime(std::int64_t seconds)
{
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 - hours * 60;
    auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(qlonglong(v), 2, 10, QLatin1Char('0')); };
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds % 60);
}

std::int64_t JobRunTime::Seconds() const
{
    return Round(double(Hundredths) / 100.0);
}

JobRunTime EstimateJobRunTime(TBMJob &job, int idleSpeed)
{
    JobRunTime r;
    // The first tool is no change, and a job without groups must not give -1.
    r.ToolChanges = std::max(0, CountToolGroups(job) - 1);
    MachinePathContext context;
    context.SheetWidth = SheetMatrix.SheetWidth;
    context.SheetHeight = SheetMatrix.SheetLength;
    // The painter builds the point lists of the current job.
    if (CurrentJob.get() == &job)
        PaintJobPointLists();
    for (int i = 1; i < job.Count(); ++i) {
        const bool polyline = job.Items(i).Kind == ObjectKind::Polyline;
        // Each path is timed from (0, 0), not from the end of the one before, so the sum does not
        // depend on the object order.
        for (const MachinePathObject &o : MachinePathsOfObjects(job, i, i, context))
            r.Hundredths += ObjectRunTime(o, polyline, 0, 0, idleSpeed);
    }
    return r;
}

} // namespace lx
