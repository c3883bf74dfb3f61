#pragma once
// Dimension lines of the dimensioning sketch: a chain of widths below the
// plate, a chain of heights left of it, size labels of the objects and the
// plate's corner radius, drawn in screen pixels of the screen mapping.
#include <QString>
#include <cstdint>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;
class TPaintCanvas;

// DIMENSIONING values, lengths in model units.
struct DimensionOptions {
    std::int32_t LinePos = 300;
    std::int32_t ObjLinePos = 300;
    std::int32_t TextSize = 200;
    std::int32_t TextSize2 = 100;
    std::int32_t ArrowSize = 200;
    double TWF = 1.1; // label width factor
    double THF = 1.2; // label row factor
    bool GraphObj = true;
    bool TextFrameObj = false;

    // From ProgramOptions; the defaults without them.
    static DimensionOptions FromProgramOptions();
};

// A label as drawn: top-left corner in pixels (for a turned label, the
// corner it turns about) and text.
struct DimensionLabel {
    int X = 0;
    int Y = 0;
    QString Text;
    bool Upward = false; // turned by 90 degrees, reading upward
};
using DimensionLabels = std::vector<DimensionLabel>;

// A length as the dimensioning shows it: in the job's display unit.
QString DimensionLengthText(const TBMJob &job, std::int32_t v);

// Whether the object takes part in the chains, and its reference point.
bool IsChainObject(const TBMObject &o, const DimensionOptions &options);
std::int32_t ChainReferenceX(const TBMObject &o);
std::int32_t ChainReferenceY(const TBMObject &o);

// The steps; each returns the labels it drew. Width and height chains set
// DimensionBottomOffset and DimensionLeftOffset.
DimensionLabels DrawWidthDimensions(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &options);
DimensionLabels DrawHeightDimensions(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &options);
DimensionLabels DrawObjectDimensions(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &options);
DimensionLabels DrawCornerRadiusDimension(TPaintCanvas &canvas, const TBMJob &job, const DimensionOptions &options);

// The painter's DrawDimensionChains and DrawPlateRadiusDimension hooks;
// they set DimExtraX and DimExtraY (painter.h) from what they drew.
void InstallDimensionLineHooks();

// DimExtraX, DimExtraY, DimExtraLeft and DimExtraTop for the job as the
// dimensioning would draw it at true size (mode 1 chains, 2 chains and object
// sizes), without drawing; the screen mapping stays as it was.
void MeasureDimensionExtra(const TBMJob &job, const DimensionOptions &options, int mode, bool plateRadius);

} // namespace lx
