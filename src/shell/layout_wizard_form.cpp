/*
 * Holds the wizard's values and the rules that tie them together, without any widgets. Each value
 * exists as a number in job units and as the text of its field; SetText runs a field's change
 * handler and Leave its exit handler. These pass a change on through Recalculate, RebuildLineSizes
 * and FillColumns, which set margins, row heights and parts and may call each other again. Equal
 * texts and the m_depth limit bring that to an end. The finished layout is read back from the grid
 * cells with RowWeight, RowHeight, PartLeft and PartWidth.
 */
#include "shell/layout_wizard_form.h"

#include <algorithm>
#include <cmath>

#include "model/bm_job.h"
#include "platform/notifier.h"
#include "platform/message_texts.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

std::int32_t Round(double v)
{
    // nearbyint follows the current rounding mode, by default halves to the even number: 2.5 gives
    // 2 and 3.5 gives 4.
    return std::int32_t(std::nearbyint(v));
}

// The coupling of the fields can call back into itself; deeper than this it
// would only repeat the same values.
constexpr int kMaxDepth = 12;

// A count typed into a field: checked against the range, then refused with
// text 1 when it has a fraction. The field is reset to def when refused.
std::optional<std::int32_t> WholeCount(QString &text, double def, double min, double max)
{
    if (!ValidateFloatText(text, QStringLiteral("0"), def, min, max))
        return std::nullopt;
    const double v = *ReadFloatText(text);
    if (std::floor(v) != v) {
        ShowError(MessageText(1));
        text = FormatFloat(QStringLiteral("0"), def);
        return std::nullopt;
    }
    return std::int32_t(v);
}

} // namespace

QString ShareText(double percent)
{
    return FormatFloat(QStringLiteral("0.##"), percent);
}

QString TLayoutWizardForm::Length(double value) const
{
    return LengthText(value, Unit);
}

// A cell that cannot be read counts as 0, so sums and row heights treat it as empty.
double TLayoutWizardForm::CellValue(const QString &text) const
{
    return ReadFloatText(text).value_or(0.0);
}

// Loads everything from the job and the options. The order matters: numbers come first, then the
// texts made from them, and last the handlers that work out margins and row heights from both.
void TLayoutWizardForm::Open(const TBMJob &job, const TProgramOptionValues &o)
{
    // 1.
    Page = 0;
    Ready = true;
    // The factor is the number of job units in one displayed unit: with 100, a width of 21000 is
    // shown as 210.
    Unit.factor = job.UnitFactor > 0 ? job.UnitFactor : 100;
    Unit.name = job.UnitName.isEmpty() ? QStringLiteral("mm") : job.UnitName;
    Unit.format = Unit.factor == 2540 ? QStringLiteral("0.000") : QStringLiteral("0.00");
    // A maximum of 0 or less in the options leaves the form's own limit in place.
    if (o.MaxWorkingWidth > 0)
        MaxPlateW = o.MaxWorkingWidth;
    if (o.MaxWorkingHeight > 0)
        MaxPlateH = o.MaxWorkingHeight;

    // 2.
    const TBMObject &plate = job.Plate();
    PlateW = plate.Width;
    PlateH = plate.Height;
    // Both sides start from the larger of the plate's two margins. With 300 and 600 on a plate
    // 30000 wide, both become 600 and the share is 0.02, which is also the lowest share the
    // percent field accepts.
    LeftMargin = RightMargin = std::max(plate.UXL, plate.UXR);
    SideShare = PlateW > 0 ? double(LeftMargin) / PlateW : 0;
    MinSideShare = SideShare;
    // 3.
    const bool wizardJob = job.LayoutWizardUsed != 0;
    // The stored or preset margin applies only where it exceeds the plate's own share: a preset of
    // 5 percent gives 0.05 here, not 0.02.
    SideShare = std::max(SideShare, wizardJob ? job.LayoutMargin : o.LRMargin / 100.0);
    // 4.
    MinTop = plate.UYL;
    MinBottom = plate.UYR;
    MinLeft = plate.UXL;
    MinRight = plate.UXR;
    TopMargin = plate.UYL;
    BottomMargin = plate.UYR;
    // 5.
    QString colSpace = Text[int(WizardField::ColSpace)];
    // A wizard job brings its own values as plain factors. The options hold scaled numbers: a
    // TBOffset of 500 becomes 0.05 and a TBMultiplier of 150 becomes 1.5.
    if (wizardJob) {
        Rows = job.LayoutLineCount;
        TextShare = job.LayoutTextPercent;
        Cols = job.LayoutColumnCount;
        FirstColRow = job.LayoutFirstLine;
        LastColRow = job.LayoutLastLine;
        TBOffset = job.TextBlockOffset;
        TBMultiplier = job.TextBlockMultiplier;
    } else {
        Rows = o.NumLines;
        TextShare = o.TxtPerA / 100.0;
        Cols = o.NumCol;
        TBOffset = o.TBOffset / 10000.0;
        TBMultiplier = o.TBMultiplier / 100.0;
        FirstColRow = o.FLine;
        LastColRow = o.TLine;
        colSpace = QStringLiteral("0");
    }
    // Both are divisors further down, so a stored 0 is raised to 1.
    Rows = std::max(1, Rows);
    Cols = std::max(1, Cols);
    // The Stored values are what WholeCount puts back into a field when it refuses the input.
    StoredRows = wizardJob ? job.LayoutLineCount : Rows;
    StoredCols = wizardJob ? job.LayoutColumnCount : Cols;
    StoredFirstRow = job.LayoutFirstLine;
    StoredLastRow = job.LayoutLastLine;
    if (colSpace.isEmpty())
        colSpace = QStringLiteral("0");
    // 6.
    AvgTextHeight = Round(TextShare * PlateH / Rows);
    SizesAbsolute = true;
    // 7. The texts are set directly; the handlers run in step 8.
    Text[int(WizardField::AnzRow)] = QString::number(Rows);
    ShowSize();
    Text[int(WizardField::LeftMargin)] = Length(LeftMargin);
    Text[int(WizardField::RightMargin)] = Length(RightMargin);
    Text[int(WizardField::TopMargin)] = Length(TopMargin);
    Text[int(WizardField::BottomMargin)] = Length(BottomMargin);
    Text[int(WizardField::TBOffset)] = ShareText(TBOffset * 100);
    Text[int(WizardField::TBMultiplier)] = ShareText(TBMultiplier);
    Text[int(WizardField::AnzCol)] = QString::number(Cols);
    Text[int(WizardField::ColSpace)] = colSpace;
    // Needs the ColSpace text set just above, since it reads the spacing from there.
    FillColumns(true);
    Text[int(WizardField::FirstRow)] = QString::number(FirstColRow);
    Text[int(WizardField::LastRow)] = QString::number(LastColRow);
    Text[int(WizardField::Schwaerzung)] = ShareText(TextShare * 100);
    Text[int(WizardField::BegrenzungX)] = ShareText(SideShare * 100);
    PercentFrame = true;
    // 8.
    TextShare = 0;
    RunExit(WizardField::Schwaerzung);
    ShowRelativeSizes();
    ShowAbsoluteSizes();
    RebuildLineSizes();
    // 9.
    AbsoluteSizes = true;
    VariableTexts = true;
}

void TLayoutWizardForm::SetText(WizardField field, const QString &text)
{
    QString &current = Text[int(field)];
    // The coupling relies on this: a handler that writes back the text already there causes no
    // further round.
    if (current == text)
        return;
    current = text;
    RunChange(field);
}

// Returns false when the handler rewrote the text, whether it refused the input or only put it
// into the usual format.
bool TLayoutWizardForm::Leave(WizardField field)
{
    const QString before = Text[int(field)];
    RunExit(field);
    return Text[int(field)] == before;
}

// Switches the mode only; the margins keep their values until the next recalculation.
void TLayoutWizardForm::SetPercentFrame(bool percent)
{
    PercentFrame = percent;
}

// Sets the texts directly, so no change handler runs.
void TLayoutWizardForm::ShowSize()
{
    Text[int(WizardField::Breite)] = Length(PlateW);
    Text[int(WizardField::Hoehe)] = Length(PlateH);
}

void TLayoutWizardForm::ShowTextShare()
{
    // Without the flag, the change handler would rebuild the rows at equal height and wipe out the
    // size just typed in EditLineSize.
    m_ignoreTextShare = true;
    SetText(WizardField::Schwaerzung, ShareText(TextShare * 100));
    m_ignoreTextShare = false;
}

// Goes through SetText, so a changed margin runs its handler and checks the text share again.
// Recalculate has set all four numbers by then, so these nested calls see the final margins.
void TLayoutWizardForm::ShowMargins()
{
    SetText(WizardField::LeftMargin, Length(LeftMargin));
    SetText(WizardField::RightMargin, Length(RightMargin));
    SetText(WizardField::TopMargin, Length(TopMargin));
    SetText(WizardField::BottomMargin, Length(BottomMargin));
}

// Works in two directions: from the percent values to the four margins, or from typed margins to
// the text share. Either way the parts are laid out again afterwards.
void TLayoutWizardForm::Recalculate(bool fromPercent)
{
    if (++m_depth > kMaxDepth) {
        --m_depth;
        return;
    }
    if (fromPercent) {
        // The height left free by the text: a share of 0.6 on 20000 leaves 8000.
        const double g = (1 - TextShare) * PlateH;
        LeftMargin = RightMargin = Round(SideShare * PlateW);
        if (Rows <= 1) {
            TopMargin = BottomMargin = Round(g / 2);
        } else {
            // The free height is split into Rows - 1 equal gaps and two margins of TBMultiplier
            // gaps each. With 8000 free, 5 rows and a multiplier of 2, a gap is 8000 / (4 + 4) =
            // 1000 and each margin 2000. From two rows on the divisor is at least 1, even with a
            // multiplier of 0.
            const double u = g / (2 * TBMultiplier + Rows - 1);
            TopMargin = BottomMargin = Round(TBMultiplier * u);
        }
        // Moves the text block up without changing its height: an offset of 0.05 on 20000 is a
        // shift of 500, turning 2000 and 2000 into 1500 and 2500.
        const std::int32_t shift = Round(TBOffset * PlateH / 2);
        TopMargin -= shift;
        BottomMargin += shift;
        // The plate's minimum margins are applied last, so that the shift cannot push a margin
        // below them.
        LeftMargin = std::max(LeftMargin, MinLeft);
        RightMargin = std::max(RightMargin, MinRight);
        TopMargin = std::max(TopMargin, MinTop);
        BottomMargin = std::max(BottomMargin, MinBottom);
        ShowMargins();
    } else if (PlateH > 0) {
        // Typed margins can lower the text share but not raise it. Margins of 5000 and 5000 on
        // 20000 leave 0.5, so a share of 0.6 drops to 0.5 and the rows are rebuilt, while a share
        // of 0.4 stays.
        const double left = double(PlateH - TopMargin - BottomMargin) / PlateH;
        if (left < TextShare) {
            TextShare = std::max(0.0, left);
            ShowTextShare();
            RebuildLineSizes();
        }
    }
    FillColumns(false);
    --m_depth;
}

// Gives all rows the same height again, so sizes typed by hand are lost. An AnzRow text that is
// not a number of at least 1 leaves the previous count in force.
void TLayoutWizardForm::RebuildLineSizes()
{
    if (const auto rows = WholeFromText(Text[int(WizardField::AnzRow)]); rows && *rows >= 1)
        Rows = *rows;
    AvgTextHeight = Round(TextShare * PlateH / Rows);
    RelativeSizes.clear();
    LineSizes.clear();
    for (int r = 1; r <= Rows; ++r) {
        RelativeSizes << QStringLiteral("1");
        LineSizes.push_back(Length(AvgTextHeight));
    }
    // SizesAbsolute says what the cells of LineSizes contain, AbsoluteSizes which of the two views
    // is chosen. Fresh cells hold lengths, so both are set.
    SizesAbsolute = true;
    AbsoluteSizes = true;
    Recalculate(PercentFrame);
}

// Replaces the whole grid, including cells typed by hand. Without withSpacing the parts lie edge
// to edge.
void TLayoutWizardForm::FillColumns(bool withSpacing)
{
    double s = 0;
    if (withSpacing)
        s = LengthFromText(Text[int(WizardField::ColSpace)], Unit).value_or(0);
    const int cols = std::max(1, Cols);
    // The width between the margins, less the gaps, shared equally. A plate of 30000 with margins
    // of 1500, a spacing of 600 and 3 parts gives (27000 - 1200) / 3 = 8600, with left edges at
    // 1500, 10700 and 19900.
    const double w = (PlateW - LeftMargin - RightMargin - s * (cols - 1)) / cols;
    ColGrid.assign(std::size_t(cols), {});
    for (int i = 1; i <= cols; ++i) {
        ColGrid[std::size_t(i - 1)][0] = Length(w);
        ColGrid[std::size_t(i - 1)][1] = Length(LeftMargin + (i - 1) * (w + s));
    }
}

void TLayoutWizardForm::ShowAbsoluteSizes()
{
    AbsoluteSizes = true;
    // Cells that already hold lengths must not be multiplied by the average a second time.
    if (SizesAbsolute)
        return;
    SizesAbsolute = true;
    for (int r = 0; r < int(LineSizes.size()); ++r) {
        const double rel = r < RelativeSizes.size() ? CellValue(RelativeSizes.at(r)) : 1.0;
        LineSizes[std::size_t(r)] = Length(rel * AvgTextHeight);
    }
}

void TLayoutWizardForm::ShowRelativeSizes()
{
    AbsoluteSizes = false;
    if (!SizesAbsolute)
        return;
    SizesAbsolute = false;
    // The factors come from RelativeSizes and are not worked out from the lengths shown before; a
    // row without an entry counts as 1.
    for (int r = 0; r < int(LineSizes.size()); ++r)
        LineSizes[std::size_t(r)] = r < RelativeSizes.size() ? RelativeSizes.at(r) : QStringLiteral("1");
}

// Takes one cell from the grid, with rows counted from 1. An empty text or a row outside the list
// is ignored and reported as true, so the old value reappears; false means the input was refused
// and the cell reset.
bool TLayoutWizardForm::EditLineSize(int row, const QString &text)
{
    if (row < 1 || row > int(LineSizes.size()) || text.isEmpty())
        return true;
    QString cell = text;
    if (!ValidateFloatText(cell, Unit.format, AvgTextHeight / Unit.factor, 0, PlateH / Unit.factor)) {
        LineSizes[std::size_t(row - 1)] = cell;
        return false;
    }
    LineSizes[std::size_t(row - 1)] = cell;
    double sum = 0;
    for (int r = 0; r < Rows && r < int(LineSizes.size()); ++r)
        sum += CellValue(LineSizes[std::size_t(r)]);
    if (!SizesAbsolute) {
        if (sum > 0)
            AvgTextHeight = Round(TextShare * PlateH / sum);
        while (RelativeSizes.size() < row)
            RelativeSizes << QStringLiteral("1");
        RelativeSizes[row - 1] = cell;
    } else if (PlateH > 0) {
        // With lengths it is the other way round: the rows decide the share. Rows of 30, 30 and 40
        // on a plate 200 high, in displayed units, give 0.5.
        TextShare = sum / (PlateH / Unit.factor);
    }
    ShowTextShare();
    if (PercentFrame)
        Recalculate(true);
    return true;
}

// Column 1 is the part's width and column 2 its left position. Each is checked against the plate
// width alone, not against the neighbouring parts, and the text is stored even after a refusal,
// since the check may have reset it.
bool TLayoutWizardForm::EditColCell(int part, int column, const QString &text)
{
    if (part < 1 || part > int(ColGrid.size()) || column < 1 || column > 2 || text.isEmpty())
        return true;
    QString cell = text;
    const double plateW = PlateW / Unit.factor;
    const double width = plateW / std::max(1, Cols);
    const bool ok = column == 1 ? ValidateFloatText(cell, Unit.format, width, 1, plateW)
                                : ValidateFloatText(cell, Unit.format, width * (part - 1), 0, plateW);
    ColGrid[std::size_t(part - 1)][std::size_t(column - 1)] = cell;
    return ok;
}

// Reacts to a text while it is being typed. An empty field is left alone, so that the operator can
// clear it and start again.
void TLayoutWizardForm::RunChange(WizardField field)
{
    if (++m_depth > kMaxDepth) {
        --m_depth;
        return;
    }
    // A reference to the stored text, so that a check which refuses the input corrects the field
    // itself.
    QString &text = Text[int(field)];
    const auto marginChange = [&](std::int32_t &margin, std::int32_t min, std::int32_t plateSide) {
        if (text.isEmpty())
            return;
        // The lower limit is 0 here and not the plate's minimum: someone typing 12 passes through
        // 1 first. The real minimum is enforced on leaving the field.
        if (!ValidateFloatText(text, Unit.format, min / Unit.factor, 0, plateSide / Unit.factor))
            return;
        margin = LengthFromText(text, Unit).value_or(margin);
        Recalculate(false);
    };
    switch (field) {
    case WizardField::LeftMargin: marginChange(LeftMargin, MinLeft, PlateW); break;
    case WizardField::RightMargin: marginChange(RightMargin, MinRight, PlateW); break;
    case WizardField::TopMargin: marginChange(TopMargin, MinTop, PlateH); break;
    case WizardField::BottomMargin: marginChange(BottomMargin, MinBottom, PlateH); break;
    case WizardField::Schwaerzung:
        // Ignored before Open has set Ready, and while ShowTextShare is only displaying the value.
        if (!text.isEmpty() && Ready && !m_ignoreTextShare) {
            if (const auto v = ReadFloatText(text)) {
                TextShare = *v / 100;
                RebuildLineSizes();
                if (PercentFrame)
                    Recalculate(true);
            }
        }
        break;
    case WizardField::AnzRow:
        if (!text.isEmpty() && WholeCount(text, StoredRows, 1, 10000))
            RebuildLineSizes();
        break;
    case WizardField::ColSpace:
        if (!text.isEmpty() && ValidateFloatText(text, QStringLiteral("0"), 0, 0, PlateW / Unit.factor))
            RunExit(WizardField::AnzCol);
        break;
    // The three percent fields of the frame take effect as typed.
    case WizardField::BegrenzungX:
        if (!text.isEmpty() && ValidateFloatText(text, QStringLiteral("0.##"), SideShare * 100, MinSideShare * 100, 100)) {
            SideShare = *ReadFloatText(text) / 100;
            Recalculate(true);
        }
        break;
    case WizardField::TBOffset:
        if (!text.isEmpty() && ValidateFloatText(text, QStringLiteral("0.##"), 0, 0, 10)) {
            TBOffset = *ReadFloatText(text) / 100;
            Recalculate(true);
        }
        break;
    case WizardField::TBMultiplier:
        if (!text.isEmpty() && ValidateFloatText(text, QStringLiteral("0.##"), 1, 0, 50)) {
            TBMultiplier = *ReadFloatText(text);
            Recalculate(true);
        }
        break;
    default: break; // width and height act on leaving
    }
    // The cases leave by break, so this is reached each time. A return inside the switch would
    // leave the depth too high and in the end block all changes.
    --m_depth;
}

// The check made on leaving a field. Unlike RunChange it enforces the plate's minimum margins, and
// it is where width, height and the number of parts take effect.
void TLayoutWizardForm::RunExit(WizardField field)
{
    QString &text = Text[int(field)];
    const auto whole = [&](double def, double min, double max) { return WholeCount(text, def, min, max); };
    switch (field) {
    case WizardField::Breite:
        // The smallest side is 500 job units, which is 5 with a factor of 100; the largest comes
        // from the options.
        if (ValidateFloatText(text, QStringLiteral("0.0"), PlateW / Unit.factor, 500 / Unit.factor,
                              MaxPlateW / Unit.factor)) {
            PlateW = LengthFromText(text, Unit).value_or(PlateW);
            Recalculate(PercentFrame);
            ShowSize();
        }
        break;
    case WizardField::Hoehe:
        if (ValidateFloatText(text, QStringLiteral("0.0"), PlateH / Unit.factor, 500 / Unit.factor,
                              MaxPlateH / Unit.factor)) {
            PlateH = LengthFromText(text, Unit).value_or(PlateH);
            // The average row height depends on the plate height, so the rows are built again
            // before the new size is shown.
            RebuildLineSizes();
            Recalculate(PercentFrame);
            ShowSize();
        }
        break;
    case WizardField::LeftMargin:
    case WizardField::RightMargin:
    case WizardField::TopMargin:
    case WizardField::BottomMargin: {
        const bool horizontal = field == WizardField::LeftMargin || field == WizardField::RightMargin;
        const std::int32_t min = field == WizardField::LeftMargin    ? MinLeft
                                 : field == WizardField::RightMargin ? MinRight
                                 : field == WizardField::TopMargin   ? MinTop
                                                                     : MinBottom;
        std::int32_t &margin = field == WizardField::LeftMargin    ? LeftMargin
                               : field == WizardField::RightMargin ? RightMargin
                               : field == WizardField::TopMargin   ? TopMargin
                                                                   : BottomMargin;
        if (ValidateFloatText(text, Unit.format, min / Unit.factor, min / Unit.factor,
                              (horizontal ? PlateW : PlateH) / Unit.factor)) {
            margin = LengthFromText(text, Unit).value_or(margin);
            Recalculate(false);
        } else {
            // A refused margin falls back to the plate's minimum, the same default the check was
            // given for the text, so number and field agree.
            margin = min;
            Recalculate(false);
        }
        break;
    }
    case WizardField::Schwaerzung:
        // Compares whole percents only, as typing has already applied the exact value: 60.4
        // against a share of 0.6 changes nothing here.
        if (const auto v = ReadFloatText(text); v && Round(*v) != Round(TextShare * 100)) {
            TextShare = *v / 100;
            RebuildLineSizes();
            if (PercentFrame)
                Recalculate(true);
        }
        break;
    case WizardField::AnzRow:
        // An empty count is tolerated while typing but not on leaving; the last count in use comes
        // back.
        if (text.isEmpty()) {
            ShowError(MessageText(1));
            text = QString::number(Rows);
        }
        break;
    case WizardField::AnzCol:
        if (!text.isEmpty()) {
            // The upper limit is the plate width in displayed units: a plate 210 wide takes at
            // most 210 parts.
            if (const auto v = whole(StoredCols, 1, PlateW / Unit.factor)) {
                Cols = *v;
                FillColumns(true);
            }
        }
        break;
    case WizardField::FirstRow:
        // The row range is limited by the current number of rows, and a refused value goes back to
        // the one stored in the job.
        if (const auto v = whole(StoredFirstRow, 1, Rows))
            FirstColRow = *v;
        break;
    case WizardField::LastRow:
        if (const auto v = whole(StoredLastRow, 1, Rows))
            LastColRow = *v;
        break;
    case WizardField::BegrenzungX:
        if (!text.isEmpty()
            && ValidateFloatText(text, QStringLiteral("0.##"), SideShare * 100, MinSideShare * 100, 100)) {
            SideShare = *ReadFloatText(text) / 100;
            Recalculate(true);
        }
        break;
    default: break;
    }
}

// The row's height as a multiple of the average, whichever way the cells are shown. A cell of 24
// with factor 100 and an average of 1200 gives 2; a row outside the list gives 0.
double TLayoutWizardForm::RowWeight(int row) const
{
    if (row < 1 || row > int(LineSizes.size()))
        return 0;
    const double cell = CellValue(LineSizes[std::size_t(row - 1)]);
    if (!SizesAbsolute)
        return cell;
    return AvgTextHeight != 0 ? cell * Unit.factor / AvgTextHeight : 0;
}

// The height in job units. A row outside the list gets the average height, not 0 as in RowWeight.
std::int32_t TLayoutWizardForm::RowHeight(int row) const
{
    if (row < 1 || row > int(LineSizes.size()))
        return AvgTextHeight;
    const double cell = CellValue(LineSizes[std::size_t(row - 1)]);
    return SizesAbsolute ? Round(cell * Unit.factor) : Round(cell * AvgTextHeight);
}

// Read from the cell, so a position typed by hand counts; a part outside the grid starts at the
// left margin.
std::int32_t TLayoutWizardForm::PartLeft(int part) const
{
    if (part < 1 || part > int(ColGrid.size()))
        return LeftMargin;
    return Round(CellValue(ColGrid[std::size_t(part - 1)][1]) * Unit.factor);
}

// A part outside the grid gets the full width between the margins, matching the position PartLeft
// returns for it.
std::int32_t TLayoutWizardForm::PartWidth(int part) const
{
    if (part < 1 || part > int(ColGrid.size()))
        return PlateW - LeftMargin - RightMargin;
    return Round(CellValue(ColGrid[std::size_t(part - 1)][0]) * Unit.factor);
}

} // namespace lx
