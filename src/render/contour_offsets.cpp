/*
 * Cleans outlines and grows or shrinks them with Clipper. An outline is a flat point list in which
 * Draw 0 starts a new sub-outline. The free functions clean a copy, build a ContourOffsetter from
 * it and ask for one distance; the class itself does not clean, but can be asked for several
 * distances from one prepared region. Results come back in the same list form, closed, with a
 * two-point list standing for nothing left.
 */
#include "render/contour_offsets.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>

namespace lx {

namespace {

// Widened to 64 bits before subtracting, since the difference of two 32-bit values may not fit 32
// bits.
std::int64_t Dist2(const OffsetPoint &a, const OffsetPoint &b)
{
    const std::int64_t dx = std::int64_t(b.X) - a.X;
    const std::int64_t dy = std::int64_t(b.Y) - a.Y;
    return dx * dx + dy * dy;
}

bool SamePlace(const OffsetPoint &a, const OffsetPoint &b)
{
    return a.X == b.X && a.Y == b.Y;
}

bool OnAxisLine(const OffsetPoint &a, const OffsetPoint &b, const OffsetPoint &c)
{
    return (a.X == b.X && b.X == c.X) || (a.Y == b.Y && b.Y == c.Y);
}

// dy / dx, a vertical edge divided by 0.00001 instead.
double Slope(const OffsetPoint &a, const OffsetPoint &b)
{
    // A vertical edge's slope grows with its length: 10 up gives 1000000 and 20 up gives 2000000.
    // DropStraightPoints would therefore keep the middle of such a run, which DropAxisRunPoints
    // has removed by then.
    const double dx = double(b.X) - a.X;
    const double dy = double(b.Y) - a.Y;
    return dy / (dx == 0 ? 0.00001 : dx);
}

// Pass 1 and 2: a drawn point close to the one kept before it goes. A pen-up
// point always stays: dropping it would join two sub-outlines.
void DropClosePoints(OffsetList &list)
{
    OffsetList out;
    out.reserve(list.size());
    for (const OffsetPoint &p : list) {
        // Within 5 units, measured from the last kept point and not the last seen one, so small
        // steps cannot add up unnoticed: of 0, 4 and 8 on a line just the 4 goes.
        if (!out.empty() && p.Draw != 0 && Dist2(out.back(), p) <= 25)
            continue;
        out.push_back(p);
    }
    list.swap(out);
}

// Pass 3: the middle of three drawn points on one horizontal or vertical
// line goes; at a sub-outline's end the run is checked across its start.
void DropAxisRunPoints(OffsetList &list)
{
    if (list.size() < 3)
        return;
    OffsetList out;
    out.reserve(list.size());
    out.push_back(list[0]);
    std::size_t start = 0; // index in out of the current sub-outline's first point
    OffsetPoint mid = list[1];
    if (mid.Draw == 0)
        start = 1;
    for (std::size_t k = 2; k <= list.size(); ++k) {
        const bool atEnd = k == list.size();
        const OffsetPoint *next = atEnd ? nullptr : &list[k];
        bool drop = false;
        // A pen-up point is neither dropped nor used as the far end of a run, so runs do not reach
        // across sub-outlines.
        if (next && mid.Draw != 0 && next->Draw != 0 && OnAxisLine(out.back(), mid, *next))
            drop = true;
        else if ((atEnd || next->Draw == 0) && mid.Draw != 0 && start + 1 < out.size()
                 && OnAxisLine(out.back(), mid, out[start + 1]) && SamePlace(mid, out[start]))
            drop = true; // the closing point lies inside the first edge's line
        if (!drop)
            out.push_back(mid);
        if (atEnd)
            break;
        if (next->Draw == 0)
            start = out.size();
        mid = *next;
    }
    list.swap(out);
}

// Pass 4: the middle point goes where the slope changes by less than 0.05;
// after a deletion the earlier edge's slope stays the reference.
void DropStraightPoints(OffsetList &list)
{
    if (list.size() < 3)
        return;
    OffsetList out;
    out.reserve(list.size());
    out.push_back(list[0]);
    OffsetPoint mid = list[1];
    bool deleted = false;
    double s1 = 0;
    for (std::size_t k = 2; k < list.size(); ++k) {
        const OffsetPoint &next = list[k];
        bool drop = false;
        if (mid.Draw != 0 && next.Draw != 0) {
            // Keeping the old reference stops a slow curve from being flattened: after slopes 0
            // and 0.04 the next edge is still compared with 0, so 0.08 keeps its corner.
            if (!deleted)
                s1 = Slope(out.back(), mid);
            const double diff = SamePlace(mid, next) ? 0.0 : Slope(mid, next) - s1;
            drop = -0.05 < diff && diff < 0.05;
        }
        deleted = drop;
        if (!drop)
            out.push_back(mid);
        mid = next;
    }
    out.push_back(mid);
    list.swap(out);
}

// The sub-outlines as Clipper paths, without closing copies; fewer than
// three corners enclose nothing and are left out.
ClipperLib::Paths ToPaths(const OffsetList &list)
{
    ClipperLib::Paths paths;
    ClipperLib::Path path;
    auto flush = [&] {
        if (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() >= 3)
            paths.push_back(std::move(path));
        // A moved-from vector has unspecified contents, so it is cleared before reuse.
        path.clear();
    };
    for (const OffsetPoint &p : list) {
        if (p.Draw == 0)
            flush();
        path.emplace_back(p.X, p.Y);
    }
    flush();
    return paths;
}

// Clipper works in 64 bits, and growing an outline near the edge of the range can pass 32 bits.
std::int32_t Clamp32(ClipperLib::cInt v)
{
    return std::int32_t(std::clamp<ClipperLib::cInt>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void CleanOutline(OffsetList &list)
{
    // The order matters: close points would give wild slopes, and the axis pass handles the
    // vertical runs that the slope test misses.
    DropClosePoints(list);
    DropAxisRunPoints(list);
    DropStraightPoints(list);
}

// Sums the cross products of the first sub-outline alone. (0,0), (10,0), (10,10) gives 100, so
// counter-clockwise holds with y pointing up; a zero area gives false.
bool IsCounterClockwise(const OffsetList &list)
{
    if (list.size() < 3)
        return false;
    std::size_t end = 1;
    while (end < list.size() && list[end].Draw != 0)
        ++end;
    double area = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const OffsetPoint &a = list[i];
        const OffsetPoint &b = list[i + 1 < end ? i + 1 : 0];
        area += double(a.X) * b.Y - double(b.X) * a.Y;
    }
    return area > 0;
}

void ReverseSubpaths(OffsetList &list)
{
    std::size_t s = 0;
    while (s < list.size()) {
        std::size_t e = s + 1;
        while (e < list.size() && list[e].Draw != 0)
            ++e;
        std::reverse(list.begin() + std::ptrdiff_t(s), list.begin() + std::ptrdiff_t(e));
        // The pen-up flag moved to the end with its point, so flags are set anew: A0 B1 C1 becomes
        // C0 B1 A1.
        for (std::size_t i = s; i < e; ++i)
            list[i].Draw = i == s ? 0 : 1;
        s = e;
    }
}

// Matches the pair Offset returns when nothing is left. A real result has at least four points, a
// triangle and its closing one.
bool IsEmptyOffset(const OffsetList &list)
{
    return list.size() == 2 && list[1].Draw == 0;
}

struct ContourOffsetter::Impl {
    ClipperLib::ClipperOffset offset{2.0};
};

ContourOffsetter::ContourOffsetter(const OffsetList &outline) : m_impl(std::make_unique<Impl>())
{
    if (!outline.empty())
        m_first = outline.front();
    m_first.Draw = 0;
    ClipperLib::Paths region;
    // Even-odd filling makes an outline inside another a hole whichever way it runs, and
    // self-crossings are resolved before offsetting.
    ClipperLib::SimplifyPolygons(ToPaths(outline), region, ClipperLib::pftEvenOdd);
    m_impl->offset.AddPaths(region, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
}

// Defined here, where Impl is complete, because unique_ptr needs that to delete it.
ContourOffsetter::~ContourOffsetter() = default;

OffsetList ContourOffsetter::Inner(std::int32_t distance) const
{
    return Offset(-double(distance));
}

OffsetList ContourOffsetter::Outer(std::int32_t distance) const
{
    return Offset(double(distance));
}

OffsetList ContourOffsetter::Offset(double delta) const
{
    ClipperLib::Paths solution;
    m_impl->offset.Execute(solution, delta);
    OffsetList out;
    for (const ClipperLib::Path &path : solution) {
        if (path.size() < 3)
            continue;
        // One step beyond the last corner wraps to the first, so a triangle yields four points
        // with Draw 0, 1, 1, 1.
        for (std::size_t i = 0; i <= path.size(); ++i) {
            const ClipperLib::IntPoint &p = path[i % path.size()];
            out.push_back(OffsetPoint{Clamp32(p.X), Clamp32(p.Y), std::uint8_t(i == 0 ? 0 : 1), 1});
        }
    }
    // Shrinking by more than the shape allows leaves no path; the outline's first point, twice
    // with Draw 0, is what IsEmptyOffset recognises.
    if (out.empty())
        out = {m_first, m_first};
    return out;
}

OffsetList OffsetInner(const OffsetList &outline, std::int32_t distance)
{
    OffsetList cleaned = outline;
    CleanOutline(cleaned);
    return ContourOffsetter(cleaned).Inner(distance);
}

OffsetList OffsetOuter(const OffsetList &outline, std::int32_t distance)
{
    OffsetList cleaned = outline;
    CleanOutline(cleaned);
    return ContourOffsetter(cleaned).Outer(distance);
}

} // namespace lx
