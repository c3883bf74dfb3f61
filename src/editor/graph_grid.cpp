#include "editor/graph_grid.h"
#include "platform/int32_math.h"

#include <cmath>
#include <limits>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// a to a multiple of step: q := a div step, r := a mod step (sign of a);
// one step more when r is above half a step.
std::int64_t SnapToStep(std::int64_t a, std::int32_t step)
{
    const std::int64_t q = a / step;
    const std::int64_t r = a % step;
    return q * step + (double(r) > step * 0.5 ? step : 0);
}

std::int32_t PlateHeight()
{
    return CurrentJob && CurrentJob->Count() > 0 ? CurrentJob->Plate().Height : 0;
}

} // namespace

void TGraphGrid::LoadOptions(const TProgramOptionValues &options)
{
    StepX = options.GridXSize;
    StepY = options.GridYSize;
    Snap = options.UseGrid ? 1 : 0;
    RulerOrigin = options.RulerOrigin;
    PointSize = options.GridPointSize;
    DotColor = options.ColorProgram;
}

void TGraphGrid::DrawGrid() const
{
    if (!Canvas || StepX <= 0 || StepY <= 0)
        return;
    // Steps closer than a pixel would put dots on every pixel, and many
    // times over; the grid says nothing at that zoom.
    if (ScreenFactors.ScaleFactor * StepX < 1.0 || ScreenFactors.ScaleFactor * StepY < 1.0)
        return;
    TPaintCanvas &canvas = *Canvas;
    canvas.SetPen(DotColor, 0, PenStyle::Solid);
    canvas.SetBrush(DotColor, BrushStyle::Solid);
    const int s = PointSize;
    const auto column = [](std::int64_t x) { return ModelToPixels(ClampToInt32(x)); };
    const auto inRange = [](std::int64_t v) {
        return v > std::numeric_limits<std::int32_t>::min() && v < std::numeric_limits<std::int32_t>::max();
    };
    const auto dot = [&](std::int32_t px, std::int32_t py) {
        if (s > 4)
            return;
        // A dot of radius s covers 2s + 1 pixels each way.
        canvas.Ellipse(px - s, py - s, px + s + 1, py + s + 1);
    };
    const auto row = [&](std::int64_t y) {
        const std::int32_t py = ModelToPixels(ClampToInt32(y)) + OriginY;
        for (std::int64_t x = 0; inRange(x) && column(x) + OriginX > 0; x -= StepX)
            dot(column(x) + OriginX, py);
        for (std::int64_t x = 0; inRange(x) && column(x) + OriginX < Width; x += StepX)
            dot(column(x) + OriginX, py);
    };
    for (std::int64_t y = 0; inRange(y) && column(y) + OriginY > 0; y -= StepY)
        row(y);
    for (std::int64_t y = 0; inRange(y) && column(y) + OriginY < Height; y += StepY)
        row(y);
}

void TGraphGrid::SnapPoint(std::int32_t x, std::int32_t y, std::int32_t &snappedX, std::int32_t &snappedY) const
{
    snappedX = x;
    snappedY = y;
    if (!Snap || StepX <= 0 || StepY <= 0)
        return;
    const std::int32_t mx = PixelsToModel(x - OriginX);
    const std::int32_t my = PixelsToModel(y - OriginY);
    snappedX = ModelToPixels(ClampToInt32(std::int64_t(RoundToInt32(double(mx) / StepX)) * StepX)) + OriginX;
    snappedY = ModelToPixels(ClampToInt32(std::int64_t(RoundToInt32(double(my) / StepY)) * StepY)) + OriginY;
}

std::int32_t TGraphGrid::SnapXModel(std::int32_t a) const
{
    if (StepX <= 0)
        return a;
    return ClampToInt32(SnapToStep(a, StepX));
}

std::int32_t TGraphGrid::SnapXPixels(std::int32_t p) const
{
    return SnapXModel(PixelsToModel(p));
}

std::int32_t TGraphGrid::SnapYModel(std::int32_t a) const
{
    if (StepY <= 0)
        return a;
    if (RulerOrigin != 7)
        return ClampToInt32(SnapToStep(a, StepY));
    // Rows counted from the plate's bottom edge lie at r0 + k * step: snap
    // the distance from the row at r0 and add r0 back, so the value goes
    // to the row that is nearest, as the dots show it.
    const std::int64_t r0 = PlateHeight() % StepY;
    const std::int64_t d = std::int64_t(a) - r0;
    std::int64_t q = d / StepY;
    if (d % StepY < 0)
        --q; // rows above the one at r0 count down from it as well
    const std::int64_t r = d - q * StepY;
    return ClampToInt32(r0 + q * StepY + (double(r) > StepY * 0.5 ? StepY : 0));
}

std::int32_t TGraphGrid::SnapYPixels(std::int32_t p) const
{
    return SnapYModel(PixelsToModel(p));
}

} // namespace lx
