#pragma once
// The plate dialog without its window: what its fields show for the current
// job and options, and the apply step of OK, which writes the plate, the
// job, the options, the sheet and the marker sizes. Every number is checked
// before anything is written, so a refused field leaves everything as it
// was. A background picture loaded in the dialog reaches the job on OK.
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "files/material_database.h"
#include "settings/length_fields.h"

namespace lx {

class TBMJob;
class TMarker;
class TMatrixObj;
struct TProgramOptionValues;

// The drawing-area modes (option MARGINEDITTYPE).
namespace MarginMode {
inline constexpr int Absolute = 1;
inline constexpr int Equal = 2;
inline constexpr int Percent = 3;
} // namespace MarginMode

// The numeric fields, in the order OK checks them.
enum class PlateField {
    Width,
    Height,
    Left,
    Right,
    Top,
    Bottom,
    Equal,
    WidthPercent,
    HeightPercent,
    Radius,
    StrokeWidth,
    Allowance,
    Count
};

struct TPlateDialogValues {
    TLengthUnit Unit;
    // "&Format"
    QString Fields[int(PlateField::Count)];
    bool Rectangle = true;
    bool Ellipse = false;
    bool EngraveBorder = false;
    bool ToolCorrection = false;
    std::int32_t BorderColor = 0;
    int Mode = MarginMode::Equal;
    // "&Kommentare"
    QString Customer, Date;
    QString MaterialText, PriceText; // hidden carriers of info lines 2 and 3
    QString Comment, LayoutCode, LayoutCode2;
    QStringList Memo;
    int MaterialTypeNo = 1;
    int MaterialColorNo = 1;
    TMaterialLists Lists;
    bool ShowHint = false;
    // Background picture
    bool UseBackground = false;
    int Alpha = 255;
    QString BackgroundName;
    QImage Background;           // loaded in the dialog, for the job on OK
    bool BackgroundLoaded = false;

    QString &Field(PlateField f) { return Fields[int(f)]; }
    const QString &Field(PlateField f) const { return Fields[int(f)]; }
};

// The dialog's opening: the fields from the job and the options. previous
// keeps the outline buttons for a plate shape the dialog does not offer.
TPlateDialogValues OpenPlateSettings(const TBMJob &job, const TProgramOptionValues &options,
                                     const TMaterialDatabase &db, const TPlateDialogValues *previous = nullptr);

// The lists and remark labels for the values' material and colour numbers.
void RefillMaterialLists(TPlateDialogValues &v, const TMaterialDatabase &db);
// A material chosen (its first colour), a colour chosen; index 0-based.
void ChoosePlateMaterial(TPlateDialogValues &v, int index, const TMaterialDatabase &db);
void ChoosePlateColor(TPlateDialogValues &v, int index, const TMaterialDatabase &db);

// The values a field takes, in the field's own unit and number format:
// plate sides from one model unit, margins and the allowance from 0, each
// up to the model's length limit; percentages 0 to 100; corner radius and
// stroke width in millimetres.
struct TPlateFieldRange {
    double Min = 0;
    double Max = 0;
    QString Format;
};
TPlateFieldRange PlateFieldRange(PlateField field, const TLengthUnit &unit);

// The field that holds no number or one outside its range, or Count when
// every one is fine.
PlateField FirstInvalidPlateField(const TPlateDialogValues &v);

// Where the apply step writes besides the job and the options; each may be null.
struct TPlateApplyTargets {
    TMatrixObj *Sheet = nullptr;
    TMarker *Marker = nullptr;
};

// The apply step of OK. False, with nothing written, when a field holds no
// number or one out of range (FirstInvalidPlateField names it). refusedFile receives a file
// name of the material database that was refused.
bool ApplyPlateSettings(const TPlateDialogValues &v, TBMJob &job, TProgramOptionValues &options,
                        const TMaterialDatabase &db, const TPlateApplyTargets &targets = {},
                        QString *refusedFile = nullptr);

} // namespace lx
