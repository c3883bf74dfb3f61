#pragma once
// The drill wizard's layouts: from the wizard's settings and the plate to
// the frames of the holes, and from the frames to drawing objects. The
// wizard window only reads its fields into TDrillWizardInput.
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace lx {

class TBMJob;

// The frame of one hole, model units.
struct TDrillObject {
    std::int32_t X1 = 0;
    std::int32_t Y1 = 0;
    std::int32_t X2 = 0;
    std::int32_t Y2 = 0;
    bool operator==(const TDrillObject &) const = default;
};

namespace DrillShape {
inline constexpr int Point = 0;
inline constexpr int Circle = 1;
inline constexpr int Slot = 2;
} // namespace DrillShape

// Layout buttons 1..5 and the circle.
inline constexpr int kDrillCircleLayout = 6;

// Lengths as typed, in the job's display unit.
struct TDrillWizardInput {
    int Type = 0;              // 0 marking, 1 cut-out, 2 frame (the list item)
    int Shape = DrillShape::Point;
    bool UseToolWidth = false;
    double Tool = 0;
    double Diameter = 0;
    double SlotWidth = 0;
    double SlotHeight = 0;
    bool AutoLayout = true;
    int Layout = 1;            // 1..5 or kDrillCircleLayout
    double Distance = 0;       // edge distance of the automatic layouts
    double DistanceX = 0;      // edge distances of slots
    double DistanceY = 0;
    int CircleCount = 0;
    double CircleRadius = 0;
    std::vector<std::pair<double, double>> Positions; // manual layout, display unit
};

struct TDrillLayout {
    int Shape = DrillShape::Point;
    std::uint8_t EngraveMode = 1;
    std::int32_t Colour = 0;
    std::int32_t ToolWidth = 1;
    std::int32_t CornerRadius = 0; // slots
    std::vector<TDrillObject> Frames;
};

// unitFactor: model units per display unit; width, height: the plate's.
// Colours of the types come from the options (COLOR SUBSTRATE, BREACH,
// OBJDEF ENGBORCOLOR). A circle of 0 or fewer holes makes none.
TDrillLayout ComputeDrillLayout(const TDrillWizardInput &input, double unitFactor, std::int32_t width,
                                std::int32_t height);

// Appends the objects of the layout to the job, marked and named "Drill";
// returns how many were made.
int CreateDrillObjects(TBMJob &job, const TDrillLayout &layout);

} // namespace lx
