#pragma once
// The scale and position between model units (1/100 mm) and the pixels of
// the drawing surface. One instance, ScreenFactors; anyone may write its
// fields (the zoom commands do). Everything that turns model lengths into
// pixels or back goes through ModelToPixels and PixelsToModel.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lx {

class TScreenFactors {
public:
    double ScaleFactor = 0;     // pixels per model unit (a 6-byte real)
    double SecondScale = 0;     // kept with the others; the mapping does not use it
    double PrintSizeFraction = 0; // the dimensioning printout's share; not used by the mapping
    std::int32_t OriginX = 0;   // pixel column of model x = 0
    std::int32_t OriginY = 0;   // pixel row of model y = 0

    // A length in model units as pixels, without the origin.
    std::int32_t ModelToPixels(std::int32_t v) const;
    // A length in pixels as model units, without the origin.
    std::int32_t PixelsToModel(std::int32_t p) const;

    // Fits a plate of w x h model units into a paint box of the given pixel
    // size with 75 pixels free on each side and centres it. Does nothing
    // while an output runs, the dimensioning sketch paints, or the zoom
    // history holds a step.
    void FitPlateToScreen(std::int32_t w, std::int32_t h, std::int32_t boxWidth, std::int32_t boxHeight);
    // Scale so that w x h fits targetWidth x targetHeight; origin (0, 0).
    void FitScreenFactors(std::int32_t w, std::int32_t h, std::int32_t targetWidth, std::int32_t targetHeight);

    bool operator==(const TScreenFactors &) const = default;
};

namespace screen_mapping_detail {

// The largest 6-byte real: 40 one bits below 2^127.
inline constexpr double MaxReal6 = 0x1.fffffffffep+126;

// A factor as the 6-byte real field stores it, in bit arithmetic: the
// double's 52 fraction bits rounded to the 39 of the 6-byte real (halves to
// even; a carry moves into the exponent as the byte form's does),
// magnitudes below 2^-128 to zero; values the format cannot hold (NaN,
// infinity, too large) stay as they are.
inline double StoredFactor(double v)
{
    if (!(std::fabs(v) <= MaxReal6))
        return v;
    // Without a branch on the dropped bits (a tie is as likely as not): adding
    // just under a half, plus one when the kept last bit is odd, carries
    // exactly when the value rounds up.
    constexpr std::uint64_t dropped = (std::uint64_t(1) << 13) - 1;
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    bits += (dropped >> 1) + ((bits >> 13) & 1);
    bits &= ~dropped;
    if (((bits >> 52) & 0x7FF) < 1023 - 128)
        return 0.0;
    return std::bit_cast<double>(bits);
}

// Nearest int32, halves to even, clamped; below 2^52 adding and taking away
// 2^52 rounds to an integer in the default rounding mode.
inline std::int32_t NearestInt32(double v)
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

} // namespace screen_mapping_detail

// The product rounds as it always did (extended, then double); the 6-byte
// real rounding of the stored factor and the nearest integer follow in plain
// bit and double arithmetic, equal to going through the byte form
// (RoundToReal6), which cost a third of a repaint.
inline std::int32_t TScreenFactors::ModelToPixels(std::int32_t v) const
{
    const long double product = static_cast<long double>(v) * ScaleFactor;
    return screen_mapping_detail::NearestInt32(screen_mapping_detail::StoredFactor(double(product)));
}

extern TScreenFactors ScreenFactors;

// Steps held by the zoom history of the main window; the zoom commands keep
// it. While it is above 0 the plate is not refitted.
extern int ZoomHistoryDepth;

// The shorthands the drawing code uses: through ScreenFactors.
inline std::int32_t ModelToPixels(std::int32_t v) { return ScreenFactors.ModelToPixels(v); }
inline std::int32_t PixelsToModel(std::int32_t p) { return ScreenFactors.PixelsToModel(p); }

} // namespace lx
