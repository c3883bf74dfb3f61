#pragma once
// The scale and position between model units (1/100 mm) and the pixels of
// the drawing surface. One instance, ScreenFactors; anyone may write its
// fields (the zoom commands do). Everything that turns model lengths into
// pixels or back goes through ModelToPixels and PixelsToModel.
#include <cstdint>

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
    // while an output runs or while the zoom history holds a step.
    void FitPlateToScreen(std::int32_t w, std::int32_t h, std::int32_t boxWidth, std::int32_t boxHeight);
    // Scale so that w x h fits targetWidth x targetHeight; origin (0, 0).
    void FitScreenFactors(std::int32_t w, std::int32_t h, std::int32_t targetWidth, std::int32_t targetHeight);

    bool operator==(const TScreenFactors &) const = default;
};

extern TScreenFactors ScreenFactors;

// Steps held by the zoom history of the main window; the zoom commands keep
// it. While it is above 0 the plate is not refitted.
extern int ZoomHistoryDepth;

// The shorthands the drawing code uses: through ScreenFactors.
inline std::int32_t ModelToPixels(std::int32_t v) { return ScreenFactors.ModelToPixels(v); }
inline std::int32_t PixelsToModel(std::int32_t p) { return ScreenFactors.PixelsToModel(p); }

} // namespace lx
