/*
 * Turns a job and the program options into the texts and choices of a plate dialog, and writes the
 * edited values back. OpenPlateSettings fills a TPlateDialogValues, the material functions update
 * it while the user picks, and ApplyPlateSettings checks it and writes it to the job, the options
 * and the optional sheet and marker. Lengths travel as text in the job's unit and are stored as
 * whole model units, text times Unit.factor. Both the field check and the test for a changed job
 * run before the first write, because the writes alter the data they compare with.
 */
#include "shell/plate_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/bm_job.h"
#include "model/sheet_matrix.h"
#include "output/output_device.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "shell/later_services.h"

namespace lx {

namespace {

// Rounds to a whole number in the current rounding mode, by default with ties to even: 2.5 gives 2
// and 3.5 gives 4.
std::int32_t Round(double v)
{
    return std::int32_t(std::nearbyint(v));
}

// Reads past the end give an empty text, so a job with a short info list still opens. The index
// must not be negative.
QString Line(const QStringList &lines, int i)
{
    return i < lines.size() ? lines.at(i) : QString();
}

// What OK makes of the values, the way the job keeps it: lengths in model
// units whatever their spelling, the margins of the chosen mode.
struct TPlateChoice {
    // The chosen mode itself is no member, so equal margins entered through different modes
    // compare as the same choice.
    std::int32_t Width = 0, Height = 0, Left = 0, Right = 0, Top = 0, Bottom = 0;
    std::int32_t Radius = 0, StrokeWidth = 0, Allowance = 0;
    bool Rectangle = false, Ellipse = false, EngraveBorder = false, ToolCorrection = false;
    std::int32_t BorderColor = 0;
    QString Customer, Date, Memo;
    int MaterialTypeNo = 0, MaterialColorNo = 0;
    bool ShowHint = false, UseBackground = false, BackgroundLoaded = false;
    int Alpha = 0;
    // Compares all members. A new setting counts towards a changed job once it is a member here
    // and PlateChoice fills it.
    bool operator==(const TPlateChoice &) const = default;
};

// The values must have passed FirstInvalidPlateField.
TPlateChoice PlateChoice(const TPlateDialogValues &v)
{
    // Dereferences the parse result without a test, which is why the fields must be checked first.
    const auto number = [&](PlateField f) { return *ReadFloatText(v.Field(f)); };
    const auto model = [&](PlateField f) { return Round(number(f) * v.Unit.factor); };
    TPlateChoice c;
    c.Width = model(PlateField::Width);
    c.Height = model(PlateField::Height);
    switch (v.Mode) {
    case MarginMode::Absolute:
        c.Left = model(PlateField::Left);
        c.Right = model(PlateField::Right);
        c.Top = model(PlateField::Top);
        c.Bottom = model(PlateField::Bottom);
        break;
    case MarginMode::Percent:
        // The percentage is taken of the side already rounded to model units, so Width and Height
        // have to be set before the switch. With a width of 20000 and 10 percent, left and right
        // become 2000 each.
        c.Left = c.Right = Round(number(PlateField::WidthPercent) * c.Width / 100);
        c.Top = c.Bottom = Round(number(PlateField::HeightPercent) * c.Height / 100);
        break;
    // Any mode number other than Absolute and Percent is treated as Equal, as in
    // ApplyPlateSettings.
    default: c.Left = c.Right = c.Top = c.Bottom = model(PlateField::Equal); break;
    }
    // Hundredths of a millimetre, so the unit factor stays out: 5 gives 500 in any unit.
    c.Radius = Round(number(PlateField::Radius) * 100);
    c.StrokeWidth = Round(number(PlateField::StrokeWidth) * 100);
    c.Allowance = model(PlateField::Allowance);
    c.Rectangle = v.Rectangle;
    c.Ellipse = v.Ellipse;
    c.EngraveBorder = v.EngraveBorder;
    c.ToolCorrection = v.ToolCorrection;
    c.BorderColor = v.BorderColor;
    c.Customer = v.Customer;
    c.Date = v.Date;
    // The memo's lines as its field shows them: no line and one empty line look alike.
    c.Memo = v.Memo.join(QLatin1Char('\n'));
    c.MaterialTypeNo = v.MaterialTypeNo;
    c.MaterialColorNo = v.MaterialColorNo;
    c.ShowHint = v.ShowHint;
    c.UseBackground = v.UseBackground;
    c.BackgroundLoaded = v.BackgroundLoaded;
    c.Alpha = v.Alpha;
    return c;
}

} // namespace

// Expects the material and colour numbers to be set. It replaces the remark, both layout codes and
// the hint flag with those of the list, so earlier values of these are lost.
void RefillMaterialLists(TPlateDialogValues &v, const TMaterialDatabase &db)
{
    v.Lists = FillMaterialLists(db, v.MaterialTypeNo, v.MaterialColorNo);
    v.Comment = v.Lists.Comment;
    v.LayoutCode = v.Lists.Comment2;
    v.LayoutCode2 = v.Lists.Comment3;
    v.ShowHint = v.Lists.ShowHint;
}

void ChoosePlateMaterial(TPlateDialogValues &v, int index, const TMaterialDatabase &db)
{
    v.MaterialTypeNo = index + 1;
    // The old colour number belonged to the previous material's list, so the choice restarts at
    // the first colour.
    v.MaterialColorNo = 1;
    RefillMaterialLists(v, db);
}

void ChoosePlateColor(TPlateDialogValues &v, int index, const TMaterialDatabase &db)
{
    v.MaterialColorNo = index + 1;
    RefillMaterialLists(v, db);
}

TPlateDialogValues OpenPlateSettings(const TBMJob &job, const TProgramOptionValues &o, const TMaterialDatabase &db,
                                     const TPlateDialogValues *previous)
{
    TPlateDialogValues v;
    if (previous) {
        // Border kinds other than 0, 1 and 3 set neither button in step 4, so the outline carried
        // over here is what remains for them.
        v.Rectangle = previous->Rectangle;
        v.Ellipse = previous->Ellipse;
    }
    // 1.
    v.Unit.factor = job.UnitFactor > 0 ? job.UnitFactor : 100;
    v.Unit.name = job.UnitName.isEmpty() ? QStringLiteral("mm") : job.UnitName;
    v.Unit.format = v.Unit.factor == 2540 ? QStringLiteral("0.000") : QStringLiteral("0.00");
    const auto length = [&](double value) { return LengthText(value, v.Unit); };
    // 2.
    const TBMObject &plate = job.Plate();
    v.Field(PlateField::Width) = length(plate.Width);
    v.Field(PlateField::Height) = length(plate.Height);
    v.Field(PlateField::Left) = length(plate.UXL);
    v.Field(PlateField::Right) = length(plate.UXR);
    v.Field(PlateField::Top) = length(plate.UYL);
    v.Field(PlateField::Bottom) = length(plate.UYR);
    // 3. Stroke width and corner radius are millimetres whatever the unit.
    v.EngraveBorder = plate.EngraveBorder != 0;
    v.BorderColor = job.EngraveBorderColor;
    v.Field(PlateField::StrokeWidth) = FormatFloat(v.Unit.format, job.EngraveBorderTolerance / 100.0);
    v.Field(PlateField::Radius) = FormatFloat(v.Unit.format, plate.Radius / 100.0);
    v.Field(PlateField::Allowance) = length(job.BorderAllowance);
    v.ToolCorrection = plate.ToolpathCorrection != 0;
    // 4.
    if (plate.BorderKind == 0 || plate.BorderKind == 3) {
        v.Rectangle = true;
        v.Ellipse = false;
    } else if (plate.BorderKind == 1) {
        v.Rectangle = false;
        v.Ellipse = true;
    }
    // 5. Only the lines the job has.
    const QStringList &info = job.JobInfo;
    v.Customer = Line(info, 0);
    v.Date = Line(info, 1);
    v.MaterialText = Line(info, 2);
    v.PriceText = Line(info, 3);
    if (info.size() >= 7)
        v.LayoutCode = info.at(6);
    // Entries 0 to 6 are fixed lines and the memo starts at 7: a list of nine entries gives two
    // memo lines. ApplyPlateSettings writes the same layout.
    for (int i = 7; i < info.size(); ++i)
        v.Memo << info.at(i);
    // 6.
    v.Field(PlateField::WidthPercent) = FormatFloat(QStringLiteral("0.00"), o.MWidthPercent / 100.0);
    v.Field(PlateField::HeightPercent) = FormatFloat(QStringLiteral("0.00"), o.MHeightPercent / 100.0);
    v.Field(PlateField::Equal) = length(o.MEqual);
    // 7.
    if (plate.UXL == plate.UXR && plate.UXL == plate.UYL && plate.UXL == plate.UYR) {
        v.Mode = MarginMode::Equal;
        v.Field(PlateField::Equal) = length(plate.UXL);
    } else {
        v.Mode = MarginMode::Absolute;
    }
    // 8.
    v.MaterialTypeNo = job.MaterialType == 0 ? 1 : job.MaterialType;
    v.MaterialColorNo = job.MaterialColor == 0 ? 1 : job.MaterialColor;
    RefillMaterialLists(v, db);
    // 9.
    v.UseBackground = job.BackgroundVisible != 0;
    v.BackgroundName = job.BackgroundFileName;
    v.Alpha = std::clamp(job.BackgroundAlpha, 0, 255);
    return v;
}

TPlateFieldRange PlateFieldRange(PlateField field, const TLengthUnit &unit)
{
    const double longest = MaxModelUnits / unit.factor;
    switch (field) {
    case PlateField::Width:
    // The smallest side is one model unit: with factor 100 that is 0.01, which converts back to 1.
    case PlateField::Height: return {1 / unit.factor, longest, unit.format};
    case PlateField::WidthPercent:
    case PlateField::HeightPercent: return {0, 100, QStringLiteral("0.00")};
    // Millimetres in hundredths, whatever the unit.
    case PlateField::Radius:
    case PlateField::StrokeWidth: return {0, MaxModelUnits / 100, QStringLiteral("0.00")};
    default: return {0, longest, unit.format};
    }
}

PlateField FirstInvalidPlateField(const TPlateDialogValues &v)
{
    // Goes through all fields in enum order, including those of margin modes not chosen. A bad
    // percentage thus refuses OK in Absolute mode too, and later code can read any field.
    for (int f = 0; f < int(PlateField::Count); ++f) {
        const TPlateFieldRange r = PlateFieldRange(PlateField(f), v.Unit);
        if (CheckFloatText(v.Fields[f], r.Min, r.Max) != FloatCheck::Valid)
            return PlateField(f);
    }
    return PlateField::Count;
}

// Works on a checked copy of the values in model units, then writes step by step. A refused field
// returns before refusedFile is touched.
bool ApplyPlateSettings(const TPlateDialogValues &v, TBMJob &job, TProgramOptionValues &o,
                        const TMaterialDatabase &db, const TPlateApplyTargets &targets, QString *refusedFile)
{
    if (FirstInvalidPlateField(v) != PlateField::Count)
        return false;
    // The job needs saving when OK takes other values than the dialog showed
    // for it; what OK only tidies (lines and colours from the material
    // list) is no change of the user's.
    const TPlateChoice chosen = PlateChoice(v);
    // Has to run before the writes below, since it reads the job as it still is. Passing v as
    // previous keeps an outline the dialog does not offer from counting as a change.
    const TPlateDialogValues shown = OpenPlateSettings(job, o, db, &v);
    // The validity test comes first because PlateChoice may only read checked fields. Reopened
    // values never have BackgroundLoaded set, so a newly loaded picture always counts as a change.
    const bool changed = FirstInvalidPlateField(shown) != PlateField::Count || PlateChoice(shown) != chosen;
    const auto number = [&](PlateField f) { return *ReadFloatText(v.Field(f)); };
    TBMObject &plate = job.Plate();

    // 1.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &obj = job.Items(i);
        if (obj.Kind == ObjectKind::Character || obj.Kind == ObjectKind::Outline)
            obj.ClearPoints();
    }
    // 2.
    const std::int32_t w = chosen.Width;
    const std::int32_t h = chosen.Height;
    plate.XL = 0;
    plate.YL = 0;
    plate.XR = w;
    plate.YR = h;
    plate.Width = w;
    plate.Height = h;
    // 3. The plate keeps the sums in its two spare values.
    plate.SpareInt1 = Round((number(PlateField::Left) + number(PlateField::Right)) * v.Unit.factor);
    plate.SpareInt2 = Round((number(PlateField::Top) + number(PlateField::Bottom)) * v.Unit.factor);
    // 4.
    plate.UXL = chosen.Left;
    plate.UXR = chosen.Right;
    plate.UYL = chosen.Top;
    plate.UYR = chosen.Bottom;
    switch (v.Mode) {
    case MarginMode::Absolute: o.MarginEditType = MarginMode::Absolute; break;
    case MarginMode::Percent:
        o.MarginEditType = MarginMode::Percent;
        // Kept in hundredths of a percent: 12.5 is stored as 1250, and OpenPlateSettings divides
        // by 100 again.
        o.MWidthPercent = Round(number(PlateField::WidthPercent) * 100);
        o.MHeightPercent = Round(number(PlateField::HeightPercent) * 100);
        break;
    default:
        o.MarginEditType = MarginMode::Equal;
        // In this mode all four margins are the same, so the left one stands for them.
        o.MEqual = chosen.Left;
        break;
    }
    // 5. and 6.
    plate.Radius = chosen.Radius;
    if (v.Rectangle)
        plate.BorderKind = plate.Radius >= 1 ? 3 : 0;
    else if (v.Ellipse)
        plate.BorderKind = 1;
    // 7.
    plate.EngraveBorder = v.EngraveBorder ? 1 : 0;
    plate.ToolpathCorrection = v.ToolCorrection ? 1 : 0;
    // 8.
    job.EngraveBorderColor = v.BorderColor;
    job.EngraveBorderTolerance = chosen.StrokeWidth;
    o.EngBorColor = job.EngraveBorderColor;
    o.EngBorTolSize = job.EngraveBorderTolerance;
    o.BorderRadius = plate.Radius;
    // 9. A colour number without a list entry gives an empty colour name.
    QString colorName;
    // Tested before the list lookup, so the costing material takes its fixed text whatever its
    // colour number.
    if (v.MaterialTypeNo == CostingMaterialNumber)
        colorName = CostingText();
    else if (v.MaterialColorNo >= 1 && v.MaterialColorNo <= v.Lists.Colors.size())
        colorName = v.Lists.Colors.at(v.MaterialColorNo - 1);
    // The order is the one OpenPlateSettings reads by index; the memo must follow these seven
    // entries.
    job.JobInfo = QStringList{v.Customer, v.Date, v.MaterialText, v.PriceText, v.Comment, colorName, v.LayoutCode};
    job.JobInfo << v.Memo;
    // 10.
    job.ShowCommentHint = v.ShowHint ? 1 : 0;
    // 11.
    if (targets.Sheet) {
        // The sheet grows but does not shrink: a width of 30000 stays when the plate is 20000
        // wide.
        targets.Sheet->SheetWidth = std::max(targets.Sheet->SheetWidth, w);
        targets.Sheet->SheetLength = std::max(targets.Sheet->SheetLength, h);
    }
    // 12.
    const QString refused = LoadMaterialColors(job, o, db, v.MaterialTypeNo, v.MaterialColorNo);
    if (refusedFile)
        *refusedFile = refused;
    // 13.
    o.DMLeft = plate.UXL;
    o.DMRight = plate.UXR;
    o.DMTop = plate.UYL;
    o.DMBottom = plate.UYR;
    o.PlateHeight = h;
    o.PlateWidth = w;
    o.MaterialType = std::int16_t(v.MaterialTypeNo);
    o.MaterialColor = std::int16_t(v.MaterialColorNo);
    // 14.
    job.BorderAllowance = chosen.Allowance;
    // 15.
    if (v.Rectangle)
        o.PlateType = plate.Radius != 0 ? 3 : 0;
    else if (v.Ellipse)
        o.PlateType = 1;
    o.EngBor = v.EngraveBorder;
    // 16.
    o.ColorSurface = job.SurfaceColor;
    o.ColorSubstrate = job.SubstrateColor;
    o.BorderCol = job.SubstrateColor;
    o.FillCol = job.SubstrateColor;
    job.MaterialType = std::int16_t(v.MaterialTypeNo);
    job.MaterialColor = std::int16_t(v.MaterialColorNo);
    // 17.
    if (targets.Marker) {
        targets.Marker->LabelWidth = w;
        targets.Marker->LabelLength = h;
        // Computed after the label's width and length are set, so that it can use the new size.
        targets.Marker->Diameter = targets.Marker->GetDiameterFromLength();
    }
    // 19. The picture loaded in the dialog comes in now.
    if (v.BackgroundLoaded) {
        job.BackgroundBitmap = v.Background;
        job.BackgroundFileName = v.BackgroundName.left(255);
    }
    job.BackgroundVisible = v.UseBackground ? 1 : 0;
    // Stays behind the assignment above, so a picture loaded but switched off is not kept in the
    // job.
    if (!v.UseBackground)
        job.BackgroundBitmap = QImage();
    job.BackgroundAlpha = std::clamp(v.Alpha, 0, 255);
    // 20.
    if (o.AdjustMaterialSizeToPlateSize)
        ResetLayoutToSinglePlate(job);
    // Saved is only ever cleared here; an OK without changes leaves a job that already needs
    // saving as it is.
    if (changed)
        job.Saved = 0;
    return true;
}

} // namespace lx
