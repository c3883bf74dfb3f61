/*
 * Fills the marked objects of a job with horizontal lines, built as new polyline objects. The
 * command entry saves an undo step, then a Hatcher decides between one common region and object by
 * object. Either way the outline edges are cut by scan lines into a flat list of crossings, which
 * are paired row by row into lines and chained to save lifts. Outlines are trimmed and cleaned in
 * place before they are cut, so the undo step has to come first. In the point lists Flag 0 starts
 * a contour; another value draws from the previous point.
 */
#include "editor/hatch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/outline_points.h"
#include "editor/undo_steps.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "settings/program_option.h"
#include "settings/progress_reporter.h"

namespace lx {

namespace {

std::int32_t Round(double v)
{
    return std::int32_t(std::nearbyint(v));
}

struct Extents {
    std::int32_t l, t, r, b;
};

// The corners may be stored in either order, so they are sorted here; CornerStrictlyInside relies
// on l <= r and t <= b.
Extents DrawnExtents(const TBMObject &o)
{
    return {std::min(o.UXL, o.UXR), std::min(o.UYL, o.UYR), std::max(o.UXL, o.UXR), std::max(o.UYL, o.UYR)};
}

// Tests the corners of a against the open rectangle b. A corner on b's border does not count, so
// rectangles that only touch are not an overlap.
bool CornerStrictlyInside(const Extents &a, const Extents &b)
{
    const std::int32_t xs[2] = {a.l, a.r};
    const std::int32_t ys[2] = {a.t, a.b};
    for (std::int32_t x : xs)
        for (std::int32_t y : ys)
            if (b.l < x && x < b.r && b.t < y && y < b.b)
                return true;
    return false;
}

class Hatcher {
public:
    Hatcher(TBMJob &job, const HatchSettings &settings, ProgressReporter &progress)
        : m_job(job), m_settings(settings), m_progress(progress)
    {
    }

    bool Run()
    {
        int marked = 0;
        bool any = false;
        for (int i = 1; i < m_job.Count(); ++i) {
            const TBMObject &o = m_job.Items(i);
            if (!o.Marked)
                continue;
            ++marked;
            const Extents e{std::min(o.XL, o.XR), std::min(o.YL, o.YR), std::max(o.XL, o.XR), std::max(o.YL, o.YR)};
            // The first marked object replaces the zero box; otherwise the union would always
            // reach to the origin.
            if (!any)
                m_box = e;
            m_box = {std::min(m_box.l, e.l), std::min(m_box.t, e.t), std::max(m_box.r, e.r), std::max(m_box.b, e.b)};
            any = true;
        }
        if (!any)
            return false;

        if (!IsSingleText() && OverlapAnywhere()) {
            // Set before the call, because HatchRange reads it to decide whether it drives the
            // progress display itself. The spacing comes from the plate's tool width here, not
            // from that of an object.
            m_oneRegion = true;
            HatchRange(1, m_job.Count() - 1, m_job.Plate().EngraveParams.TOOLWIDTH, marked);
        } else {
            // Hidden before the window shows: this work cannot be interrupted.
            m_progress.SetCancelAllowed(false);
            ProgressScope scope(LanguagePropertyDialog().GetText(637), QStringLiteral(" "), marked, m_progress);
            int done = 0;
            // Count() is read anew each time because every inserted hatch makes the list longer.
            for (int i = 1; i < m_job.Count(); ++i) {
                const TBMObject &o = m_job.Items(i);
                if (!o.Marked || o.Kind == ObjectKind::DataHeader)
                    continue;
                if (HatchRange(i, i, o.EngraveParams.TOOLWIDTH, 0))
                    ++i; // the object moved one place on
                m_progress.SetPosition(++done);
            }
            m_progress.SetCancelAllowed(true);
            if (!m_made.empty() && ObjectSelection && CurrentJob.get() == &m_job) {
                // Objects that HatchRange passed over may still be marked. The marks are reset to
                // just the new hatches, so that GroupMarked takes in nothing else.
                for (int i = 1; i < m_job.Count(); ++i)
                    m_job.Items(i).Marked = 0;
                for (TBMObject *h : m_made)
                    h->Marked = 1;
                ObjectSelection->GroupMarked(m_job.NextFreeGroup(), 1);
            }
        }
        for (int i = 1; i < m_job.Count(); ++i)
            m_job.Items(i).Marked = 0;
        if (ObjectSelection && CurrentJob.get() == &m_job)
            ObjectSelection->UnmarkAll();
        return !m_made.empty();
    }

    bool Skipped() const { return m_skipped; }
    const std::vector<TBMObject *> &Made() const { return m_made; }

private:
    // True when objects 1 and up are only characters and headers of one group. Run then hatches
    // each letter on its own, even where their rectangles overlap.
    bool IsSingleText() const
    {
        if (m_job.Count() < 2)
            return false;
        const std::int32_t group = m_job.Items(1).Group;
        for (int i = 1; i < m_job.Count(); ++i) {
            const TBMObject &o = m_job.Items(i);
            if (o.Group != group || (o.Kind != ObjectKind::Character && o.Kind != ObjectKind::DataHeader))
                return false;
        }
        return true;
    }

    bool OverlapAnywhere() const
    {
        std::vector<Extents> all;
        for (int i = 1; i < m_job.Count(); ++i) {
            const TBMObject &o = m_job.Items(i);
            if (o.Marked && o.Kind != ObjectKind::DataHeader)
                all.push_back(DrawnExtents(o));
        }
        // Both orders are tested: a small rectangle within a large one has its corners inside, but
        // the large one has none inside the small.
        for (std::size_t a = 0; a < all.size(); ++a)
            for (std::size_t b = 0; b < all.size(); ++b)
                if (a != b && CornerStrictlyInside(all[a], all[b]))
                    return true;
        return false;
    }

    // Hatches the marked objects a..b into one new object; true when it was inserted.
    bool HatchRange(int a, int b, std::int32_t t, int progressMax)
    {
        // Line spacing, also passed on as the end inset. A tool width of 10 at 75 % gives 7.5,
        // rounded to 8; a width of 1 at 50 % gives 0.5, rounded to 0, and is skipped. This return
        // comes before Begin, so no progress display is left open.
        const std::int32_t s = Round(double(t) * m_settings.Overlap / 100.0);
        if (s < 1) {
            m_skipped = true;
            return false;
        }
        if (m_oneRegion) {
            m_progress.SetCancelAllowed(false);
            m_progress.Begin(LanguagePropertyDialog().GetText(637), QStringLiteral(" "), progressMax);
        }
        auto hatch = std::make_unique<TBMObject>();
        // Fields not set below keep the values of the default object, if there is one.
        if (DefaultObject)
            TBMJob::CopyObject(*DefaultObject, *hatch);
        hatch->Kind = ObjectKind::Polyline;
        hatch->Group = 0;
        hatch->EngraveParams = m_job.Items(a).EngraveParams;
        if (PainterHooks.ProcessPendingMessages)
            PainterHooks.ProcessPendingMessages();

        // One list for the whole range gives the even-odd rule: squares from 0 to 100 and from 50
        // to 150 cross a row at 0, 50, 100 and 150, so 0-50 and 100-150 are filled and the shared
        // part stays empty.
        std::vector<TPolyPoint> crossings;
        int insertAt = -1;
        int done = 0;
        for (int k = a; k <= b && k < m_job.Count(); ++k) {
            TBMObject &o = m_job.Items(k);
            if (!o.Marked || o.Kind == ObjectKind::DataHeader || OwnPointCount(o) <= 1)
                continue;
            if (m_oneRegion)
                m_progress.SetPosition(++done);
            o.TrimPoints(); // contours of the last paint are no part of the shape
            CleanPolygon(o);
            // The scan lines are counted from the top of the box around all marked objects, so
            // objects hatched singly with equal spacing share the same rows.
            CollectScanCrossings(DrawnOwnPoints(o, m_job), m_box.t, m_box.b, s, crossings);
            o.Marked = 0;
            // The first object actually hatched gives both the place in the list and the engraving
            // parameters; the ones taken from object a above are only a start value.
            if (insertAt < 0) {
                insertAt = k;
                hatch->EngraveParams = o.EngraveParams;
            }
        }
        if (PainterHooks.ProcessPendingMessages)
            PainterHooks.ProcessPendingMessages();
        const std::int32_t link = Round(double(t) * m_settings.Optimization / 100.0);
        hatch->Points = ConnectHatchLines(std::move(crossings), s, link);
        if (m_oneRegion) {
            m_progress.End();
            m_progress.SetCancelAllowed(true);
        }
        if (hatch->Points.empty() || insertAt < 0)
            return false;
        hatch->Marked = 1;
        hatch->BoundsFromPoints();
        hatch->UXL = hatch->XL;
        hatch->UXR = hatch->XR;
        hatch->UYL = hatch->YL;
        hatch->UYR = hatch->YR;
        // The address is taken before the move leaves hatch empty; Run needs it later to mark the
        // new objects.
        m_made.push_back(hatch.get());
        m_job.InsertObject(insertAt, std::move(hatch));
        return true;
    }

    TBMJob &m_job;
    const HatchSettings &m_settings;
    ProgressReporter &m_progress;
    Extents m_box{0, 0, 0, 0};
    bool m_oneRegion = false;
    bool m_skipped = false;
    std::vector<TBMObject *> m_made;
};

} // namespace

// y1 and y2 must differ, since their difference is the divisor. The edge (0, 0)-(10, 20) at height
// 5 gives 0 + 5/20 * 10 = 2.5, rounded to 2.
std::int32_t ScanLineX(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t y)
{
    return Round(x1 + double(y - y1) / double(y2 - y1) * double(x2 - x1));
}

// Walks from the last point to the first, so an erase shifts only points already dealt with. For
// each drawn point q the one before it is dropped while the outline hardly turns there.
void CleanPolygon(TBMObject &o)
{
    std::vector<TPolyPoint> &p = o.Points;
    p.erase(std::unique(p.begin(), p.end()), p.end());
    auto erase = [&](std::ptrdiff_t i) { p.erase(p.begin() + i); };
    std::ptrdiff_t q = std::ptrdiff_t(p.size()) - 1;
    while (q >= 2) {
        if (p[std::size_t(q)].Flag == 0) {
            --q;
            continue;
        }
        for (;;) {
            if (q < 2)
                break;
            const TPolyPoint &pq = p[std::size_t(q)];
            const TPolyPoint &p1 = p[std::size_t(q - 1)];
            const TPolyPoint &p2 = p[std::size_t(q - 2)];
            const double ux = double(p1.X) - pq.X, uy = double(p1.Y) - pq.Y;
            const double wx = double(p2.X) - p1.X, wy = double(p2.Y) - p1.Y;
            if (ux == 0 && uy == 0) {
                erase(q - 1);
                --q;
                break;
            }
            // A contour's start point, and the first point after it, are not removed for a small
            // turn.
            if (p1.Flag == 0 || p2.Flag == 0)
                break;
            const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
            // c is the cosine of the turn at p1, or 0 when a length is zero, which then counts as
            // 90 degrees. The measure below is not the angle itself: a turn of 2.5 degrees gives
            // about 1.8 and the point goes, one of 3 degrees gives about 2.1 and it stays.
            const double c = lu == 0 || lw == 0 ? 0.0 : (ux * wx + uy * wy) / (lu * lw);
            const double a = c == 0 ? 90.0 : std::atan(std::sqrt(std::max(0.0, 1 - c))) * 180.0 / 3.14159265358979323846;
            if (a >= 2)
                break;
            erase(q - 1);
            // The erase moved point q down by one, so the index follows it. The same point is then
            // compared with the next earlier one, and a run of slight turns collapses in one go.
            --q;
            if (q <= 3)
                break;
        }
        --q;
    }
}

void CollectScanCrossings(const std::vector<TPolyPoint> &pts, std::int32_t top, std::int32_t bottom,
                          std::int32_t s, std::vector<TPolyPoint> &out)
{
    if (s < 1 || bottom < top || pts.size() < 2)
        return;
    const std::int64_t kmax = (std::int64_t(bottom) - top) / s + 1;
    auto lineY = [&](std::int64_t k) { return std::int64_t(top) + k * s; };
    // Smallest k >= 1 with line above v (strictly), largest k <= kmax with line below v.
    auto firstAbove = [&](std::int64_t v) {
        const std::int64_t d = v - top;
        std::int64_t k = d >= 0 ? d / s + 1 : -((-d) / s) + ((-d) % s == 0 ? 1 : 0);
        return std::max<std::int64_t>(k, 1);
    };
    auto lastBelow = [&](std::int64_t v) {
        const std::int64_t d = v - top;
        std::int64_t k = d > 0 ? (d - 1) / s : -((-d) / s) - 1;
        return std::min(k, kmax);
    };

    const std::size_t n = pts.size();
    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const TPolyPoint &cur = pts[i];
        if (cur.Flag == 0) {
            start = i;
            continue;
        }
        const TPolyPoint &prev = pts[i - 1];
        const std::int64_t lo = std::min(prev.Y, cur.Y), hi = std::max(prev.Y, cur.Y);
        // Only lines strictly between the two ends are cut here; vertices on a line are handled
        // below, so none is counted twice. For a horizontal edge the range is empty, which also
        // keeps ScanLineX from dividing by zero.
        for (std::int64_t k = firstAbove(lo), e = lastBelow(hi); k <= e; ++k) {
            const std::int32_t y = std::int32_t(lineY(k));
            out.push_back(TPolyPoint{ScanLineX(prev.X, prev.Y, cur.X, cur.Y, y), y, 1});
        }
        // The end point on a line: only where the outline passes through.
        const std::int64_t d = std::int64_t(cur.Y) - top;
        if (d <= 0 || d % s != 0 || d / s > kmax)
            continue;
        const std::int32_t y = cur.Y;
        // The neighbour after cur; at the end of a contour it is the point after the start, as the
        // last point is taken to close onto the first.
        std::size_t j = (i + 1 < n && pts[i + 1].Flag != 0) ? i + 1 : start + 1;
        if (j >= n)
            continue;
        // A horizontal edge along the line is stepped over. For (0,0), (0,10), (5,10), (5,20) and
        // the line at 10, the vertex at x = 0 sees 20 beyond and counts; the one at x = 5 has its
        // previous point on the line and does not, so the step gives one crossing.
        if (pts[j].Y == y && j + 1 < n)
            j = j + 1;
        if (pts[j].Flag == 0) {
            out.push_back(TPolyPoint{cur.X, y, 1});
            continue;
        }
        const std::int32_t py = prev.Y, ny = pts[j].Y;
        // A tip has both neighbours on the same side and adds nothing; a single crossing there
        // would upset the pairing of its row.
        if (py != y && ny != y && (py < y) != (ny < y))
            out.push_back(TPolyPoint{cur.X, y, 1});
    }
}

std::vector<TPolyPoint> ConnectHatchLines(std::vector<TPolyPoint> crossings, std::int32_t g, std::int32_t link)
{
    std::vector<TPolyPoint> out;
    if (crossings.empty())
        return out;
    std::stable_sort(crossings.begin(), crossings.end(), [](const TPolyPoint &a, const TPolyPoint &b) {
        return a.Y < b.Y;
    });
    struct Row {
        std::int32_t y;
        std::vector<std::int32_t> xs;
        std::size_t next = 0;
    };
    std::vector<Row> rows;
    for (const TPolyPoint &p : crossings) {
        if (rows.empty() || rows.back().y != p.Y)
            rows.push_back({p.Y, {}, 0});
        rows.back().xs.push_back(p.X);
    }
    for (Row &r : rows)
        std::stable_sort(r.xs.begin(), r.xs.end());

    bool haveLast = false;
    std::int64_t lastX = 0, lastY = 0;
    const std::int64_t link2 = std::int64_t(link) * link;
    // Each pass takes the leftmost unused pair of every row, from the top row down, so one column
    // of spans is finished before the next begins. Every pass uses up two crossings per row, so
    // the loop ends.
    while (!rows.empty()) {
        bool leftToRight = true;
        for (Row &r : rows) {
            if (r.xs.size() - r.next >= 2) {
                const std::int32_t x1 = r.xs[r.next], x2 = r.xs[r.next + 1];
                r.next += 2;
                // Needs room for the inset at both ends: with g = 10, a span 0-100 becomes 10-90,
                // while 0-20 gives no line.
                if (std::int64_t(x1) + g < std::int64_t(x2) - g) {
                    const std::int32_t from = leftToRight ? x1 + g : x2 - g;
                    const std::int32_t to = leftToRight ? x2 - g : x1 + g;
                    const std::int64_t dx = from - lastX, dy = r.y - lastY;
                    // Compared as squares, in 64 bits, to do without a root. In a square 100 wide
                    // with g = 8 and link = 20, the row at 8 runs from 8 to 92 and the row at 16
                    // starts at 92; the gap of 8 is joined.
                    const bool joined = haveLast && dx * dx + dy * dy <= link2;
                    out.push_back(TPolyPoint{from, r.y, std::uint8_t(joined ? 1 : 0)});
                    out.push_back(TPolyPoint{to, r.y, 1});
                    haveLast = true;
                    lastX = to;
                    lastY = r.y;
                } else {
                    // A span too short for a line breaks the chain, so the next line starts with a
                    // lift however near it is.
                    haveLast = false;
                }
            }
            leftToRight = !leftToRight;
        }
        // A row with fewer than two crossings left is done; an odd last crossing has no partner
        // and is dropped.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row &r) { return r.xs.size() - r.next < 2; }),
                   rows.end());
    }
    return out;
}

bool HatchMarkedObjects(TBMJob &job, const HatchSettings &settings, ProgressReporter &progress)
{
    Hatcher hatcher(job, settings, progress);
    const bool made = hatcher.Run();
    // One object with too small a spacing is enough for the note, even if others were hatched and
    // the result is true.
    if (hatcher.Skipped() && PainterHooks.SetStatusText)
        PainterHooks.SetStatusText(LanguagePropertyDialog().GetText(92501));
    return made;
}

bool HatchSelectedObjects()
{
    TBMJob *job = CurrentJob.get();
    if (!job)
        return false;
    HatchSettings settings;
    if (ProgramOptions) {
        settings.Overlap = ProgramOptions->HatchOverlap;
        settings.Optimization = ProgramOptions->HatchOptimize;
    }
    // One undo step: the hatched objects get their points back, the hatches
    // and their group header go.
    for (int i = 1; i < job->Count(); ++i)
        if (job->Items(i).Marked)
            job->Items(i).UndoChange = 0;
    if (ObjectSelection)
        ObjectSelection->SaveUndo();
    // New objects are recognised by address, because an insertion shifts the indexes of those
    // behind it.
    std::unordered_set<const TBMObject *> before;
    for (int i = 1; i < job->Count(); ++i)
        before.insert(&job->Items(i));
    const bool made = HatchMarkedObjects(*job, settings, CurrentProgress());
    for (int i = 1; i < job->Count(); ++i)
        if (!before.count(&job->Items(i)))
            RecordCreatedInUndoStep(job->Items(i));
    return made;
}

} // namespace lx
