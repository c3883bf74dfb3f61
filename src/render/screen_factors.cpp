#include "render/screen_factors.h"

#include <bit>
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

// The largest 6-byte real: 40 one bits below 2^127.
constexpr double kMaxReal6 = 0x1.fffffffffep+126;

// StoredFactor in bit arithmetic: the double's 52 fraction bits rounded to
// the 39 of the 6-byte real (halves to even; a carry moves into the
// exponent as the byte form's does), magnitudes below 2^-128 to zero.
inline double StoredFactorBits(double v)
{
    if (!(std::fabs(v) <= kMaxReal6))
        return v; // NaN, infinity and magnitudes the format cannot hold
    constexpr std::uint64_t dropped = (std::uint64_t(1) << 13) - 1;
    constexpr std::uint64_t half = std::uint64_t(1) << 12;
    constexpr std::uint64_t unit = std::uint64_t(1) << 13;
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t low = bits & dropped;
    bits &= ~dropped;
    if (low > half || (low == half && (bits & unit)))
        bits += unit;
    if (((bits >> 52) & 0x7FF) < 1023 - 128)
        return 0.0;
    return std::bit_cast<double>(bits);
}

// NearestInt32 without the library call: below 2^52 adding and taking away
// 2^52 rounds to an integer, halves to even, in the default rounding mode.
inline std::int32_t NearestInt32Fast(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(v >= lo))
        return std::numeric_limits<std::int32_t>::min();
    if (v > hi)
        return std::numeric_limits<std::int32_t>::max();
    constexpr double two52 = 4503599627370496.0;
    const double a = std::fabs(v);
    const double r = (a + two52) - two52;
    return std::int32_t(v < 0 ? -r : r);
}

} // namespace

std::int32_t TScreenFactors::ModelToPixels(std::int32_t v) const
{
    // The product rounds as it always did (extended, then double); the
    // 6-byte-real rounding of the stored factor and the nearest integer
    // follow in plain bit and double arithmetic, equal to going through the
    // byte form (RoundToReal6), which cost a third of a repaint.
    const long double product = static_cast<long double>(v) * ScaleFactor;
    return NearestInt32Fast(StoredFactorBits(double(product)));
}

std::int32_t TScreenFactors::PixelsToModel(std::int32_t p) const
{
    if (ScaleFactor == 0)
        return 0; // no scale set yet: nothing to map
    return NearestInt32(double(static_cast<long double>(p) / ScaleFactor));
}

void TScreenFactors::FitPlateToScreen(std::int32_t w, std::int32_t h, std::int32_t boxWidth,
                                      std::int32_t boxHeight)
{
    if (PaintFlags.OutputJobActive || PaintFlags.PrinterOutputActive || PaintFlags.PdfOutputActive)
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
