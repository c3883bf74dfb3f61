/*
 * Adds tool-path contours to a paint object's own point list and registers the functions as
 * painter hooks. The object's points are copied to an offset list, cleaned, moved by a
 * ContourOffsetter and appended behind the originals. PointMark1 and PointMark2 hold the last
 * point before each addition and, by no longer being -1, keep a repaint from adding the same
 * contours again. Pocket filling reads PointMark1, so compensation has to run first where both
 * apply.
 */
#include "render/contour_painter_hooks.h"

#include "i18n/language_text_store.h"
#include "model/bm_object.h"
#include "render/contour_offsets.h"
#include "render/dimension_lines.h"
#include "render/painter.h"
#include "settings/program_option.h"

#include <algorithm>
#include <cmath>

namespace lx {

namespace {

constexpr std::uint8_t GCodeProtocol = 7;

bool OnGCodeMachine()
{
    return ProgramOptions && ProgramOptions->MachineProtocol == GCodeProtocol;
}

// Points 0 .. count - 1 of the object as an offset list.
OffsetList InputList(const TBMObject &o, std::size_t count)
{
    OffsetList list;
    list.reserve(count);
    for (std::size_t i = 0; i < count && i < o.Points.size(); ++i) {
        const TPolyPoint &p = o.Points[i];
        list.push_back(OffsetPoint{p.X, p.Y, std::uint8_t(p.Flag == 0 ? 0 : 1), 1});
    }
    return list;
}

void Append(TBMObject &o, const OffsetList &points)
{
    o.Points.reserve(o.Points.size() + points.size());
    bool first = true;
    for (const OffsetPoint &p : points) {
        // Each appended contour starts pen-up, whatever its first Draw says, so no line joins it
        // to the points before.
        o.Points.push_back(TPolyPoint{p.X, p.Y, std::uint8_t(first ? 0 : p.Draw)});
        first = false;
    }
}

std::int32_t Round(double v)
{
    return std::int32_t(std::nearbyint(v));
}

} // namespace

void ApplyToolCompensation(TBMObject &o)
{
    if (OnGCodeMachine() || o.PointMark1 != -1)
        return;
    // Integer division: a width of 25 moves the outline by 12.
    const std::int32_t half = o.EngraveParams.TOOLWIDTH / 2;
    if (o.ToolpathCorrection == 1 && o.PointCount() > 4) {
        o.TrimPoints(); // pocket points of an earlier paint
        OffsetList input = InputList(o, o.Points.size());
        CleanOutline(input);
        const OffsetList out = ContourOffsetter(input).Inner(half);
        // Set before Append, while the last point is still the object's own; afterwards the index
        // would point into the offset contour.
        o.PointMark1 = o.PointCount() - 1;
        Append(o, out);
    } else if (o.ToolpathCorrection == 2 && o.PointCount() > 4) {
        OffsetList input = InputList(o, o.Points.size());
        CleanOutline(input);
        const OffsetList out = ContourOffsetter(input).Outer(half);
        o.PointMark1 = o.PointCount() - 1;
        Append(o, out);
    }
}

void AddPocketContours(TBMObject &o)
{
    if (o.PointMark2 != -1 || o.ToolpathCorrection == 2 || o.FillType != 1)
        return;
    const std::int32_t t = o.EngraveParams.TOOLWIDTH;
    if (t < 1) {
        // The passes would never move inward.
        if (PainterHooks.SetStatusText)
            PainterHooks.SetStatusText(LanguagePropertyDialog().GetText(92500));
        return;
    }
    o.PointMark2 = o.PointCount() - 1;
    std::size_t n = o.Points.size();
    std::int32_t base = Round(0.75 * t);
    if (o.PointMark1 != -1) {
        // Only the object's own points are offset, not the compensated contour behind them. The
        // first pass therefore starts half a tool width deeper: for t = 100, at 75 + 50 = 125
        // instead of 75.
        n = std::size_t(o.PointMark1) + 1;
        base += t / 2;
    }
    OffsetList input = InputList(o, n);
    if (input.empty())
        return;
    CleanOutline(input);
    const ContourOffsetter offsetter(input);
    // The contours cannot move further inward than half the outline's size;
    // the bound only guards against an engine that never reports "empty".
    std::int64_t extent = 0;
    const auto [minX, maxX] = std::minmax_element(input.begin(), input.end(),
                                                  [](auto &a, auto &b) { return a.X < b.X; });
    const auto [minY, maxY] = std::minmax_element(input.begin(), input.end(),
                                                  [](auto &a, auto &b) { return a.Y < b.Y; });
    extent = std::max<std::int64_t>(std::int64_t(maxX->X) - minX->X, std::int64_t(maxY->Y) - minY->Y);
    // An extent of 1000 with t = 100 allows 1000 / 75 + 3 = 16 passes.
    const std::int64_t maxPasses = extent / std::max<std::int32_t>(1, Round(0.75 * t)) + 3;
    for (std::int64_t c = 0; c < maxPasses; ++c) {
        const double d = double(base) + std::nearbyint(double(c) * t * 0.75);
        // Capped so that the conversion to 32 bits cannot overflow.
        const OffsetList out = offsetter.Inner(std::int32_t(std::min(d, 2.0e9)));
        // Appended before the test, so the two-point empty result ends the list.
        Append(o, out);
        if (IsEmptyOffset(out))
            break;
    }
}

void InstallContourPainterHooks()
{
    PainterHooks.ApplyToolCompensation = [](TBMObject &o) { ApplyToolCompensation(o); };
    PainterHooks.AddPocketContours = [](TBMObject &o) { AddPocketContours(o); };
    InstallDimensionLineHooks();
}

} // namespace lx
