#pragma once
// The two rulers along the top and the left side of the drawing surface.
// A ruler counts in tenths of the display unit: in millimetres one ruler
// unit is a millimetre labelled in steps of 10, in centimetres and inches
// one unit is a tenth labelled in steps of 1, so a mark always reads the
// position in tenths. Ticks are 4 pixels long per unit, 7 every fifth and
// 11 every tenth unit, drawn inwards from the edge that touches the surface.
#include <QString>
#include <cstdint>
#include <vector>

namespace lx {

class TBMObject;
class TPaintCanvas;

namespace RulerKind {
inline constexpr std::uint8_t Horizontal = 1;
inline constexpr std::uint8_t Vertical = 2;
} // namespace RulerKind

// One tick: its position along the ruler, its length, and the value
// written beside it (empty: none) with the text's top-left corner.
struct TRulerTick {
    std::int32_t Position = 0;
    int Length = 0;
    QString Label;
    int LabelX = 0;
    int LabelY = 0;
};

class TRuler {
public:
    TRuler() = default;
    explicit TRuler(int orientation) : Orientation(std::uint8_t(orientation)) {}

    TPaintCanvas *Canvas = nullptr;
    std::int32_t Offset = 0;      // pixel position of ruler value 0
    std::int32_t StartIndex = 0;  // first unit index painted
    std::int32_t LowIndex = 0;    // lowest index of the backward pass
    std::int32_t EndIndex = 0;    // last index: the plate's extent in ruler units
    std::uint8_t Orientation = 0; // RulerKind
    double PixelsPerUnit = 0;
    std::int16_t RulerHeight = 0; // the panel's size
    std::int16_t RulerWidth = 0;
    std::int32_t LabelStep = 0;   // growth of the written value per unit
    // RULERORIGN 7: a vertical ruler counts upwards from Offset.
    std::uint8_t Origin = 1;

    // The ticks Paint draws: the forward pass from StartIndex to EndIndex,
    // then the backward pass from StartIndex down to LowIndex.
    std::vector<TRulerTick> Ticks() const;
    // Draws ticks and values on Canvas; the background stays as it is.
    void Paint() const;
};

// The view and unit a ruler is set up from.
struct TRulerView {
    std::int32_t PlateExtent = 0;   // plate width (horizontal) or height (vertical), model units
    double UnitFactor = 100;        // model units per display unit
    std::uint8_t MeasuringSystem = 1; // PROGRAM MSYSTEM: 1 mm, 2 cm, 3 inch
    double Scale = 0;               // pixels per model unit
    std::int32_t OriginX = 0;       // screen origin
    std::int32_t OriginY = 0;
    std::uint8_t RulerOrigin = 1;   // PROGRAM RULERORIGN: 1 top, 7 bottom
    std::int32_t YRulerPanelWidth = 0; // the horizontal ruler starts left of the vertical one
    std::int32_t PanelWidth = 0;
    std::int32_t PanelHeight = 0;
};

// Fills the ruler's fields for the view (the canvas stays as it is).
// Values of RULERORIGN other than 7 count from the plate's top edge.
void SetUpRuler(TRuler &ruler, const TRulerView &view);

} // namespace lx
