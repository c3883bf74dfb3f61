/*
 * Carries the program options into the job, its plate and the default object that new objects
 * copy. ResetJobToDefaults empties the job and gives it a plate of default size;
 * ApplyDisplayOptions then writes units, layout, colours and margins, calls ApplyObjectDefaults on
 * the way, and moves the shown record back to 1. InitialisePrintPage reads the finished plate, so
 * the plate size has to be set before it runs. Besides their arguments, these functions change
 * shared state such as LengthFormat and CurrentSignNumber.
 */
#include "shell/job_defaults.h"

#include "editor/editor_state.h"
#include "editor/graph_grid.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "platform/message_texts.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "texts/text_list_grid.h"

namespace lx {

// The factors all count the same model unit, a hundredth of a millimetre: 100 make a millimetre
// and 2540 an inch, so a length of 5080 is 50.8 mm or 2 inches.
std::optional<TDisplayUnit> DisplayUnitFor(int measuringSystem)
{
    switch (measuringSystem) {
    case 1: return TDisplayUnit{100, MessageText(55), QStringLiteral("mm²"), QStringLiteral("0.00")};
    case 2: return TDisplayUnit{1000, MessageText(56), QStringLiteral("cm²"), QStringLiteral("0.00")};
    case 3: return TDisplayUnit{2540, MessageText(57), QString(), QStringLiteral("0.000")};
    case 4: return TDisplayUnit{10000, QStringLiteral("m"), QStringLiteral("m²"), QStringLiteral("0.00")};
    default: return std::nullopt;
    }
}

void ApplyObjectDefaults(TBMObject &d, TBMJob &job, const TProgramOptionValues &o)
{
    d.AnchorPos = o.RefPoint;
    d.ScaleX = 1.0;
    d.ScaleY = 1.0;
    d.XL = d.YL = d.XR = d.YR = 0;
    // The middle of the plate size in the options, not of the plate the job holds at this moment.
    d.AnchorX = o.PlateWidth / 2;
    d.AnchorY = o.PlateHeight / 2;
    d.Width = 0;
    d.Height = o.FontSize;
    d.Size = o.FontSize;
    d.Rotation = o.RAng;
    d.Slant = o.IAng;
    // The mask drops every style bit of the option other than bold and italic.
    d.FontStyle = o.FontStyle & (FontBold | FontItalic);
    d.TrueType = o.UseTT ? 1 : 0;
    d.FontType = o.UseTT ? 1 : 0;
    // Only the text-fitting flags: every object is made from the default
    // one, and a kind bit here would make each of them a text.
    d.TextFlags.Bits = o.TextFrameFlags & 0xFFFFFFu;
    // Flags 0 and 1 lie inside the 24 bits kept above, so they have to be taken out separately.
    d.TextFlags.Exclude(0);
    d.TextFlags.Exclude(1);
    // The options hold percentages and the object factors: 150 becomes 1.5. Dividing by 100.0
    // keeps the fraction even if the option is an integer.
    d.LineSpacing = o.LineDist / 100.0;
    d.CharSpacing = o.CharDistance / 100.0;
    d.FontName = o.Font;
    d.EngraveParams = o.EngraveParameters;
    d.EngraveMode = o.EType;
    d.IdealWidth = o.IdealWidth;
    d.LineColor = o.BorderCol;
    d.FillColor = o.FillCol;
    d.UseLineColor = o.UseBorderCol ? 1 : 0;
    d.UseFillColor = o.UseFillCol ? 1 : 0;

    job.CondensingMode = o.Condensing;
    job.CondensingFactor = o.IdealWidth;
}

void ApplyDisplayOptions(TBMJob &job, TBMObject &defaultObject, const TProgramOptionValues &o, TGraphGrid *grid,
                         TMatrixObj *sheet)
{
    // With an unknown measuring system the job keeps its unit, factor and area unit, and
    // LengthFormat stays as it was.
    if (const std::optional<TDisplayUnit> unit = DisplayUnitFor(o.MSystem)) {
        job.UnitFactor = unit->factor;
        job.UnitName = unit->unitName;
        if (!unit->areaUnitName.isEmpty())
            job.AreaUnitName = unit->areaUnitName;
        LengthFormat = unit->lengthFormat;
    }

    job.Resolution = o.Resolution;
    job.NoFillMode = o.NoFillMode;
    job.ToolSimulation = o.ToolSim;
    job.ShowTextFrames = o.ShowTextFrames;
    job.XOrigin = o.XOrigin;
    job.YOrigin = o.YOrigin;
    job.RelativeCoordinates = o.Relativ;
    job.LayoutLineCount = o.NumLines;
    job.LayoutTextPercent = o.TxtPerA / 100.0;
    job.LayoutColumnCount = o.NumCol;
    job.TextBlockOffset = o.TBOffset / 100.0;
    job.TextBlockMultiplier = o.TBMultiplier / 100.0;
    job.LayoutMargin = o.LRMargin / 100.0;
    job.LayoutFirstLine = o.FLine;
    job.LayoutLastLine = o.TLine;
    job.ElOption = o.ELOption;
    job.ElFactor = o.ELFactor;
    job.SurfaceColor = o.ColorSurface;
    job.SubstrateColor = o.ColorSubstrate;
    job.BreachColor = o.ColorBreach;
    job.NoEngraveColor = o.ColorNoEngrave;
    job.ProgramColor = o.ColorProgram;
    job.MaterialType = o.MaterialType;
    job.MaterialColor = o.MaterialColor;
    job.EngraveBorderColor = o.EngBorColor;
    job.EngraveBorderTolerance = o.EngBorTolSize;
    job.PrinterLayout.MultiMatrixBorder = o.MultiMBor ? 1 : 0;
    job.PrinterLayout.MultiMatrixBorderColor = o.MultiMBorColor;

    TBMObject &plate = job.Plate();
    plate.UXL = o.DMLeft;
    plate.UXR = o.DMRight;
    plate.UYL = o.DMTop;
    plate.UYR = o.DMBottom;

    ApplyObjectDefaults(defaultObject, job, o);

    plate.XL = 0;
    plate.YL = 0;
    plate.XR = o.PlateWidth;
    plate.YR = o.PlateHeight;
    plate.Width = o.PlateWidth;
    plate.Height = o.PlateHeight;
    plate.EngraveBorder = o.EngBor ? 1 : 0;
    plate.EngraveParams = o.EngraveParameters;

    if (grid)
        grid->LoadOptions(o);
    if (sheet) {
        // One side that does not fit is enough to replace both. With a sheet of 60000 x 30000 and
        // a plate of 20000 x 40000 the height is too large, so the sheet becomes 20000 x 40000. A
        // sheet that holds the plate is left alone.
        if (plate.Width > sheet->SheetWidth || plate.Height > sheet->SheetLength) {
            sheet->SheetWidth = plate.Width;
            sheet->SheetLength = plate.Height;
        }
    }
    // The first record is shown, in the list, the sign number, the print
    // state and the painter alike. A job a running output loads leaves the
    // output its record.
    CurrentSignNumber = 1;
    // CurrentSignNumber has already gone back to 1 in either case; only the output's number and
    // the rows of the painter and the list depend on this test.
    if (!PaintFlags.OutputRunning) {
        OutputState().PresentSignNo = 1;
        PaintFlags.CurrentTextRow = 1;
        PaintFlags.ShownTextRow = 1;
        TextList().SetCurrentCell(TextList().CurrentCol(), 1);
    }
}

void ResetJobToDefaults(TBMJob &job, const TProgramOptionValues &o, TMatrixObj *sheet, const QString &untitledName)
{
    // Clearing comes first, so that it cannot wipe the name, flags and plate values set below.
    job.Clear();
    job.FileName = untitledName;
    job.NewJobMark = 1;
    job.PrintedCount = 0;
    job.ShowCommentHint = 0;
    job.PasswordProtected = 0;
    job.Password.clear();
    job.PasswordLevel = 0;

    TBMObject &plate = job.Plate();
    plate.XL = 0;
    plate.YL = 0;
    plate.XR = o.PlateWidth;
    plate.YR = o.PlateHeight;
    plate.Width = o.PlateWidth;
    plate.Height = o.PlateHeight;
    plate.EngraveParams = o.EngraveParameters;
    plate.Radius = o.BorderRadius;
    // The margins stay 0 only until ApplyDisplayOptions writes those of the options.
    plate.UXL = plate.UXR = plate.UYL = plate.UYR = 0;
    // Unlike in ApplyDisplayOptions the sheet is set without a comparison, so a larger one shrinks
    // to the plate.
    if (sheet) {
        sheet->SheetWidth = o.PlateWidth;
        sheet->SheetLength = o.PlateHeight;
    }
    job.LaserParameters = o.LaserParameters;
    job.Saved = 1;
}

void InitialisePrintPage(TBMJob &job, const TProgramOptionValues &o)
{
    const TBMObject &plate = job.Plate();
    TPrinterLayout layout;
    layout.MaterialWidth = plate.Width;
    layout.MaterialLength = plate.Height;
    layout.MultiMatrixWidth = plate.Width;
    layout.MultiMatrixLength = plate.Height;
    layout.MultiMatrixPos = 1;
    layout.MatrixPerPageX = 1;
    layout.MatrixPerPageY = 1;
    layout.UseCabBorder = o.UseCABBorderCorr ? 1 : 0;
    layout.CabBorderXCorr = o.CABBorderXCorr;
    // Replaces the whole record, including the multi-matrix border and its colour; the values
    // ApplyDisplayOptions writes there survive only if it runs after this.
    job.PrinterLayout = layout;
}

} // namespace lx
