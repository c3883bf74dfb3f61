#pragma once
// The dot grid of the drawing surface and the snapping of positions and
// lengths to it while the user draws, moves or resizes objects. The paint
// handler sets origin, size and canvas before each paint; the display
// options and the job file set the steps and the snap switch.
#include <cstdint>

namespace lx {

class TPaintCanvas;
struct TProgramOptionValues;

class TGraphGrid {
public:
    std::int32_t StepX = 500;  // model units
    std::int32_t StepY = 500;
    std::int32_t OriginX = 0;  // pixel column of the grid's zero point
    std::int32_t Width = 0;    // of the drawing surface, pixels
    std::int32_t OriginY = 0;  // pixel row of the zero point: the plate's top, or its bottom with ruler origin 7
    std::int32_t Height = 0;
    TPaintCanvas *Canvas = nullptr;
    std::uint8_t Snap = 0;     // positions snap to the grid

    // From the options (PROGRAM RULERORIGN, GRIDPOINTSIZE; COLOR PROGRAM).
    std::uint8_t RulerOrigin = 1;  // 1 top left, 7 bottom left
    std::uint8_t PointSize = 0;    // dot radius in pixels, 0 to 4
    std::int32_t DotColor = 255;   // a 0x00BBGGRR colour

    // Steps, snap switch, ruler origin, dot size and colour from the options.
    void LoadOptions(const TProgramOptionValues &options);

    // Draws the dots on Canvas, row by row out from the zero point to the
    // surface's edges. Nothing without a canvas, with a step of 0 or less,
    // or with steps closer than a pixel.
    void DrawGrid() const;

    // The pixel position snapped to the nearest grid point while Snap is on.
    void SnapPoint(std::int32_t x, std::int32_t y, std::int32_t &snappedX, std::int32_t &snappedY) const;
    // A model x value to a multiple of StepX: a remainder above half a step
    // rounds up, exactly half rounds down, a negative one never rounds up.
    std::int32_t SnapXModel(std::int32_t a) const;
    // A pixel distance along x, in model units, snapped as SnapXModel.
    std::int32_t SnapXPixels(std::int32_t p) const;
    // A model y value to the grid rows, counted from the plate's top edge,
    // or from its bottom edge with ruler origin 7.
    std::int32_t SnapYModel(std::int32_t a) const;
    std::int32_t SnapYPixels(std::int32_t p) const;
    // A step of 0 or less snaps nothing: the value comes back unchanged.
};

} // namespace lx
