/*
 * Unites marked shapes whose areas overlap into single polylines. WeldMarkedObjects collects the
 * drawn points of each usable object, Split parts them into closed areas and open strokes, and a
 * union-find over pairwise overlap tests forms the groups that Clipper then unites. The job's list
 * is rebuilt at the end, with each result in the place of its group's first member and the marked
 * headers gone. WeldSelectedObjects wraps this in one undo step: it saves the marked objects first
 * and records the new ones afterwards.
 */
#include "editor/weld.h"

#include <clipper.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <unordered_set>
#include <vector>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/outline_points.h"
#include "editor/undo_steps.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/progress_reporter.h"

namespace lx {

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

bool IsWeldKind(std::uint8_t kind)
{
    return kind == ObjectKind::Polyline || kind == ObjectKind::Circle || kind == ObjectKind::Character
           || kind == ObjectKind::Rectangle;
}

struct Candidate {
    int index = 0;                   // in the job
    std::vector<TPolyPoint> drawn;   // own points in drawing coordinates
    Paths area;                      // closed sub-outlines, even-odd, oriented
    std::vector<TPolyPoint> strokes; // open sub-outlines, kept as they are
    // Meaningful only when hasArea is set, otherwise all zero. top holds the smallest Y and bottom
    // the largest.
    ClipperLib::IntRect box{};
    bool hasArea = false;
};

// A point with Flag 0 starts a new sub-outline. Flags 0,1,1,1,0,1 give the ranges 0 to 3 and 4 to
// 5: the first is closed if point 3 equals point 0, the second is a stroke. Four points are the
// least for a closed one, a triangle plus its repeated start. That repeated point is left out of
// the path because Clipper closes polygons itself.
void Split(Candidate &c)
{
    Paths closed;
    std::size_t s = 0;
    const auto &pts = c.drawn;
    while (s < pts.size()) {
        std::size_t e = s + 1;
        while (e < pts.size() && pts[e].Flag != 0)
            ++e;
        const bool isClosed = e - s >= 4 && pts[s].X == pts[e - 1].X && pts[s].Y == pts[e - 1].Y;
        if (isClosed) {
            Path path;
            for (std::size_t i = s; i + 1 < e; ++i)
                path.emplace_back(pts[i].X, pts[i].Y);
            closed.push_back(std::move(path));
        } else {
            for (std::size_t i = s; i < e; ++i)
                c.strokes.push_back(TPolyPoint{pts[i].X, pts[i].Y, std::uint8_t(i == s ? 0 : 1)});
        }
        s = e;
    }
    // Even-odd turns a sub-outline inside another into a hole and resolves self-crossings. The
    // result has holes running opposite to outer contours, which the non-zero fills further down
    // rely on. Closed outlines that enclose nothing vanish here and leave hasArea false.
    ClipperLib::SimplifyPolygons(closed, c.area, ClipperLib::pftEvenOdd);
    c.hasArea = !c.area.empty();
    if (c.hasArea) {
        c.box = {c.area[0][0].X, c.area[0][0].Y, c.area[0][0].X, c.area[0][0].Y};
        for (const Path &p : c.area)
            for (const IntPoint &q : p) {
                c.box.left = std::min(c.box.left, q.X);
                c.box.right = std::max(c.box.right, q.X);
                c.box.top = std::min(c.box.top, q.Y);
                c.box.bottom = std::max(c.box.bottom, q.Y);
            }
    }
}

bool BoxesOverlap(const ClipperLib::IntRect &a, const ClipperLib::IntRect &b)
{
    // Strict comparisons: a box ending at 10 and one starting at 10 only touch, and do not
    // overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The areas share more than a border.
bool AreasOverlap(const Candidate &a, const Candidate &b)
{
    if (!BoxesOverlap(a.box, b.box))
        return false;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a.area, ClipperLib::ptSubject, true);
    clipper.AddPaths(b.area, ClipperLib::ptClip, true);
    Paths common;
    clipper.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // Area is signed by orientation, so the test is for any value but 0.
    for (const Path &p : common)
        if (ClipperLib::Area(p) != 0)
            return true;
    return false;
}

// Root of i in the union-find forest, shortening the path on the way. With the chain 3, 2, 1, 0,
// Find(3) hangs 3 onto 1, goes on to 1 and returns 0.
int Find(std::vector<int> &parent, int i)
{
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

void SetExtents(TBMObject &o)
{
    o.BoundsFromPoints();
    o.UXL = o.XL;
    o.UXR = o.XR;
    o.UYL = o.YL;
    o.UYR = o.YR;
}

// A character or other shape left on its own as a polyline of its drawn points.
void BecomePolyline(TBMObject &o, std::vector<TPolyPoint> drawn)
{
    o.Kind = ObjectKind::Polyline;
    o.Points = std::move(drawn);
    o.PointMark1 = -1;
    o.PointMark2 = -1;
    // The points already are drawing coordinates, so the placement values go back to neutral; left
    // as they were, they would transform the shape a second time.
    o.Rotation = 0;
    o.Slant = 0;
    o.ScaleX = 1.0;
    o.ScaleY = 1.0;
    o.MirrorFlags = 0;
    o.Group = 0;
    o.GroupIndex = 1;
    o.ClearLinks();
    SetExtents(o);
}

std::unique_ptr<TBMObject> WeldedObject(const Paths &contours, const std::vector<TPolyPoint> &strokes)
{
    auto o = std::make_unique<TBMObject>();
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *o);
    o->Kind = ObjectKind::Polyline;
    o->Marked = 1;
    o->Group = 0;
    for (const Path &path : contours) {
        if (path.size() < 3)
            continue;
        // Runs one past the end so that the first point is repeated: a triangle gives four points
        // flagged 0,1,1,1. Split recognises this form as closed, so a welded object can be welded
        // again.
        for (std::size_t i = 0; i <= path.size(); ++i) {
            const IntPoint &q = path[i % path.size()];
            o->Points.push_back(TPolyPoint{std::int32_t(q.X), std::int32_t(q.Y), std::uint8_t(i == 0 ? 0 : 1)});
        }
    }
    o->Points.insert(o->Points.end(), strokes.begin(), strokes.end());
    SetExtents(*o);
    return o;
}

} // namespace

bool WeldMarkedObjects(TBMJob &job, ProgressReporter &progress)
{
    // Drawn points first, while the headers that place the characters exist.
    std::vector<Candidate> candidates;
    std::map<const TBMObject *, std::vector<TPolyPoint>> orphanCharacters;
    std::vector<std::int32_t> deletedGroups;
    // Marked objects other than headers, weldable or not. It decides the return value and whether
    // progress is begun and ended, so true does not mean that something was united.
    int count = 0;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        if (o.Kind == ObjectKind::DataHeader) {
            deletedGroups.push_back(o.Group);
            continue;
        }
        ++count;
        // Two points or fewer cannot enclose an area.
        if (IsWeldKind(o.Kind) && OwnPointCount(o) > 2) {
            Candidate c;
            c.index = i;
            c.drawn = DrawnOwnPoints(o, job);
            candidates.push_back(std::move(c));
        }
    }
    for (Candidate &c : candidates)
        Split(c);

    // Groups of overlapping areas.
    const int n = int(candidates.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> byLeft(static_cast<std::size_t>(n));
    std::iota(byLeft.begin(), byLeft.end(), 0);
    // Sorted by left edge, a candidate needs comparing only with followers that start before its
    // right edge. For a box from 0 to 10 and followers starting at 5 and 20, the first is tested
    // and the second ends the loop. The zero box of a candidate without area is sorted by the same
    // key, so the break holds there too.
    std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) {
        return candidates[std::size_t(a)].box.left < candidates[std::size_t(b)].box.left;
    });
    for (int ai = 0; ai < n; ++ai) {
        const Candidate &a = candidates[std::size_t(byLeft[std::size_t(ai)])];
        if (!a.hasArea)
            continue;
        for (int bi = ai + 1; bi < n; ++bi) {
            const Candidate &b = candidates[std::size_t(byLeft[std::size_t(bi)])];
            if (b.box.left >= a.box.right)
                break;
            if (!b.hasArea)
                continue;
            // Comparing roots first spares the costly Clipper test for pairs already joined
            // through a third shape. Shapes that do not meet can thus share a group when a chain
            // of overlaps links them.
            const int ra = Find(parent, byLeft[std::size_t(ai)]);
            const int rb = Find(parent, byLeft[std::size_t(bi)]);
            // The smaller root wins, so the root of a group is its first member in job order.
            if (ra != rb && AreasOverlap(a, b))
                parent[std::size_t(std::max(ra, rb))] = std::min(ra, rb);
        }
    }
    std::map<int, std::vector<int>> groups; // root -> members in job order
    for (int k = 0; k < n; ++k)
        groups[Find(parent, k)].push_back(k);

    std::vector<char> welded(static_cast<std::size_t>(n), 0);
    int merges = 0;
    // Progress counts one step per member after the first: groups of 3 and 2 make 2 + 1 = 3 steps.
    // With no merges the maximum passed to Begin is still 1.
    for (const auto &[root, members] : groups)
        if (members.size() > 1)
            merges += int(members.size()) - 1;
    if (count > 0) {
        // Hidden before the window shows: welding cannot be interrupted.
        progress.SetCancelAllowed(false);
        progress.Begin(LanguagePropertyDialog().GetText(713), QStringLiteral(" "), std::max(1, merges));
    }

    // Results by the index of their first member.
    std::map<int, std::unique_ptr<TBMObject>> results;
    int position = 0;
    for (const auto &[root, members] : groups) {
        if (members.size() < 2)
            continue;
        ClipperLib::Clipper clipper;
        std::vector<TPolyPoint> strokes;
        for (int k : members) {
            const Candidate &c = candidates[std::size_t(k)];
            clipper.AddPaths(c.area, ClipperLib::ptSubject, true);
            strokes.insert(strokes.end(), c.strokes.begin(), c.strokes.end());
            welded[std::size_t(k)] = 1;
        }
        Paths united;
        // Non-zero is essential: where two members overlap the winding is 2, which even-odd would
        // cut out as a hole.
        clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        results[candidates[std::size_t(members.front())].index] = WeldedObject(united, strokes);
        for (std::size_t m = 1; m < members.size(); ++m)
            progress.SetPosition(++position);
    }

    // Characters that lose their header and stay apart keep their drawn shape.
    for (int k = 0; k < n; ++k) {
        const Candidate &c = candidates[std::size_t(k)];
        TBMObject &o = job.Items(c.index);
        if (!welded[std::size_t(k)] && o.Group != 0
            && std::find(deletedGroups.begin(), deletedGroups.end(), o.Group) != deletedGroups.end())
            BecomePolyline(o, c.drawn);
    }
    // Catches marked characters that were never candidates, such as those with two points. This
    // has to happen while the headers are still in the job, since DrawnOwnPoints takes the
    // placement from there. Characters converted in the loop above are polylines by now and no
    // longer match.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Marked && o.Kind == ObjectKind::Character && o.Group != 0 && o.PointCount() > 0
            && std::find(deletedGroups.begin(), deletedGroups.end(), o.Group) != deletedGroups.end())
            BecomePolyline(o, DrawnOwnPoints(o, job));
    }

    // Members go, the result takes the place of the first; headers go.
    std::vector<char> remove(std::size_t(job.Count()), 0);
    for (int k = 0; k < n; ++k)
        if (welded[std::size_t(k)])
            remove[std::size_t(candidates[std::size_t(k)].index)] = 1;
    for (int i = 1; i < job.Count(); ++i)
        if (job.Items(i).Marked && job.Items(i).Kind == ObjectKind::DataHeader)
            remove[std::size_t(i)] = 1;
    // The old count is kept because the job is emptied down to the plate, while remove and results
    // go on using the old indexes.
    const int total = job.Count();
    std::vector<std::unique_ptr<TBMObject>> all;
    all.reserve(std::size_t(total));
    while (job.Count() > 1)
        all.push_back(job.TakeObject(job.Count() - 1));
    std::reverse(all.begin(), all.end()); // all[i - 1] was at index i
    // With objects 1 to 4 and 2 and 4 welded, the new order is 1, result, 3. The result goes in
    // before the check of remove, which drops the member whose place it takes. Dropped objects
    // stay in all and are destroyed on return, so pointers to them end there.
    for (int i = 1; i < total; ++i) {
        auto found = results.find(i);
        if (found != results.end())
            job.AddObject(std::move(found->second));
        if (!remove[std::size_t(i)])
            job.AddObject(std::move(all[std::size_t(i - 1)]));
    }
    if (count > 0)
        progress.End();
    return count > 0;
}

bool WeldSelectedObjects()
{
    TBMJob *job = CurrentJob.get();
    if (!job || !ObjectSelection)
        return false;
    // Every marked object exists before the step: the undo brings it back.
    for (int i = 1; i < job->Count(); ++i)
        if (job->Items(i).Marked)
            job->Items(i).UndoChange = 0;
    ObjectSelection->SaveUndo();
    // Addresses are enough to tell old from new: the results are allocated while the welded
    // members still exist, so none can reuse an address in this set.
    std::unordered_set<const TBMObject *> before;
    for (int i = 1; i < job->Count(); ++i)
        before.insert(&job->Items(i));
    const bool any = WeldMarkedObjects(*job, CurrentProgress());
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        // Joins the generation that SaveUndo has just opened, so one undo removes the welded shape
        // and brings its members back.
        if (!before.count(&o))
            RecordCreatedInUndoStep(o);
    }
    // Members and headers have left the job, so the bounds taken from the former marks no longer
    // apply.
    ObjectSelection->RecalcBounds();
    return any;
}

} // namespace lx
