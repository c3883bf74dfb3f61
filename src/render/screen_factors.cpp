#include "render/screen_factors.h"

#include <cmath>
#include <limits>

#include "platform/real6.h"
#include "render/paint_flags.h"

namespace lx {

TScreenFactors ScreenFactors;
int ZoomHistoryDepth = 0;

namespace {

std::int32_t NearestInt32(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(v >= lo))
        return std::numeric_limits<std::int32_t>::min();
    if (v > hi)
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::nearbyint(v));
}

// A factor as the 6-byte real field stores it; values the format cannot
// hold (a zero size gives infinity) are kept as they are.
double StoredFactor(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > MaxReal6())
        return v;
    return RoundToReal6(v);
}

} // namespace

std::int32_t TScreenFactors::PixelsToModel(std::int32_t p) const
{
    if (ScaleFactor == 0)
        return 0; // no scale set yet: nothing to map
    return NearestInt32(double(static_cast<long double>(p) / ScaleFactor));
}

void TScreenFactors::FitPlateToScreen(std::int32_t w, std::int32_t h, std::int32_t boxWidth,
                                      std::int32_t boxHeight)
{
    // The dimensioning sketch keeps its page mapping while it paints.
    if (PaintFlags.OutputJobActive || PaintFlags.PrinterOutputActive || PaintFlags.PdfOutputActive
        || PaintFlags.DimensionSketchActive)
        return;
    if (ZoomHistoryDepth > 0)
        return;
    if (w <= 0 || h <= 0)
        return; // no plate size: keep the view
    const double fx = StoredFactor(double((static_cast<long double>(boxWidth) - 150) / w));
    const double fy = StoredFactor(double((static_cast<long double>(boxHeight) - 150) / h));
    ScaleFactor = fx < fy ? fx : fy;
    OriginX = (boxWidth - ModelToPixels(w)) / 2;
    OriginY = (boxHeight - ModelToPixels(h)) / 2;
}

void TScreenFactors::FitScreenFactors(std::int32_t w, std::int32_t h, std::int32_t targetWidth,
                                      std::int32_t targetHeight)
{
    if (w <= 0 || h <= 0)
        return;
    const double fx = StoredFactor(double(static_cast<long double>(targetWidth) / w));
    const double fy = StoredFactor(double(static_cast<long double>(targetHeight) / h));
    ScaleFactor = fx < fy ? fx : fy;
    OriginX = 0;
    OriginY = 0;
}

} // namespace lx
