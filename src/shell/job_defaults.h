#pragma once
// How the settings reach the current job, its plate and the default object:
// the display unit, the header copies of the display, layout and colour
// options, the default plate, and the object defaults new objects copy.
#include <QString>
#include <cstdint>
#include <optional>

namespace lx {

class TBMJob;
class TBMObject;
class TGraphGrid;
class TMatrixObj;
struct TProgramOptionValues;

struct TDisplayUnit {
    double factor;        // model units per display unit
    QString unitName;
    QString areaUnitName; // empty: the job keeps its own
    QString lengthFormat;
};

// PROGRAM MSYSTEM 1 mm, 2 cm, 3 inch, 4 m; nothing for any other value.
std::optional<TDisplayUnit> DisplayUnitFor(int measuringSystem);

// The display unit, the header copies of the options, the plate's margins,
// default size, border and parameters, the object defaults, the grid and
// the sheet size (at least the plate); the first record of the text list
// becomes the current and shown one. grid and sheet may be null.
void ApplyDisplayOptions(TBMJob &job, TBMObject &defaultObject, const TProgramOptionValues &options,
                         TGraphGrid *grid, TMatrixObj *sheet);

// The object defaults into defaultObject, and the condensing of the job.
void ApplyObjectDefaults(TBMObject &defaultObject, TBMJob &job, const TProgramOptionValues &options);

// The model part of a new job: the job cleared to its plate and header
// flags, the plate at the default size, parameters, corner radius and
// margins 0, the sheet at the plate's size, the file name untitledName.
// The caller then reloads the settings and applies them.
void ResetJobToDefaults(TBMJob &job, const TProgramOptionValues &options, TMatrixObj *sheet,
                        const QString &untitledName);

// The print-page record a shown window starts with: both size pairs the
// plate's, the three counts 1, the label printer's border correction from
// the options, everything else 0.
void InitialisePrintPage(TBMJob &job, const TProgramOptionValues &options);

} // namespace lx
