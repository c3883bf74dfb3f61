/*
 * Keeps the job's texts as five grids of strings, one row per text, and carries edits from those
 * strings back into the job objects. LoadRows fills the cells from the text headers; StoreRows
 * goes the other way in three steps: check the number cells, write the rows, lay the characters
 * out. Row r stands for the r-th text header of the job, and row 0 holds the captions. Choice
 * cells hold translated names, so storing compares them with the current language, and a language
 * change rewrites them in place. Some choices change the object at once, others only the cell
 * until the next store. LoadRows discards cells not yet stored, so the methods that must keep
 * edits store first.
 */
#include "texts/text_table.h"

#include <algorithm>
#include <cmath>

#include "editor/editor_state.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "editor/properties/engraving_font_files.h"
#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/int32_math.h"
#include "render/text_line_heights.h"
#include "render/truetype_font_list.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "texts/right_to_left.h"
#include "texts/variable_text_values.h"

namespace lx {

namespace {

namespace F = TextTableFlag;

// Indexed by the numeric value of TextGrid, and equal to the number of captions WriteHeaders puts
// into each grid. A new column needs a change in both places.
constexpr std::array<int, TextGridCount> kColumns = {5, 8, 6, 4, 6};

// The cells that hold numbers, by grid; the two height cells may be empty.
// A height or a width of 0 or less inverts the frame and throws the
// characters far off; depths and the arc radius are not negative; positions
// and angles take either sign.
using Bound = TTextTable::CellBound;
// One entry of the check in CheckRows: a blank cell passes only with mayBeEmpty, and bound is
// judged on the rounded model value, not on the typed number.
struct TNumericCell {
    TextGrid grid;
    int column;
    bool mayBeEmpty;
    Bound bound;
};
// CheckRows takes the entries in this order for each row, so the first failing entry is the one
// reported. A number column left out here would go unchecked, and CellModel would turn an
// unreadable text into 0.
constexpr TNumericCell kNumericCells[] = {
    {TextGrid::Text, 3, true, Bound::AboveZero},       {TextGrid::Layout, 1, false, Bound::AboveZero},
    {TextGrid::Layout, 2, true, Bound::AboveZero},     {TextGrid::Layout, 3, false, Bound::Any},
    {TextGrid::Layout, 4, false, Bound::Any},          {TextGrid::Parameter, 1, false, Bound::NotNegative},
    {TextGrid::Parameter, 2, false, Bound::NotNegative}, {TextGrid::Parameter, 4, false, Bound::NotNegative},
    {TextGrid::Effects, 1, false, Bound::Any},         {TextGrid::Effects, 2, false, Bound::Any},
    {TextGrid::Arc, 0, false, Bound::NotNegative},     {TextGrid::Arc, 1, false, Bound::Any},
    {TextGrid::Arc, 2, false, Bound::Any},             {TextGrid::Arc, 3, false, Bound::Any},
    {TextGrid::Arc, 4, false, Bound::Any},
};

// Angles are shown in degrees and stored in tenths, so these cells are scaled by 10 and not by the
// length unit: "45.50" is stored as 455.
bool IsAngleCell(TextGrid grid, int column)
{
    return (grid == TextGrid::Effects && (column == 1 || column == 2))
           || (grid == TextGrid::Arc && (column == 3 || column == 4));
}

// A text with neither the Variable nor the Fixed bit counts as fixed throughout this table.
bool IsVariable(const TBMObject &o)
{
    return (o.TextFlags.Bits & F::Variable) != 0;
}

// The position in this list is the row number less one. Object 0 is the plate and is left out. The
// pointers are borrowed from the job and must not be kept once texts may have been deleted.
std::vector<TBMObject *> TextHeaders(TBMJob &job)
{
    std::vector<TBMObject *> headers;
    for (int i = 1; i < job.Count(); ++i)
        if (IsTextGroupHeader(job.Items(i)))
            headers.push_back(&job.Items(i));
    return headers;
}

// Without a selection object the marks are cleared directly in the job, including that of object
// 0.
void UnmarkDrawing()
{
    if (ObjectSelection) {
        ObjectSelection->UnmarkAll();
    } else if (CurrentJob) {
        for (int i = 0; i < CurrentJob->Count(); ++i)
            CurrentJob->Items(i).Marked = 0;
    }
}

// Adds to the marks already set, so callers that want a single marked text call UnmarkDrawing
// first. A header and its characters share the group number and are marked together.
void MarkGroupOnDrawing(std::int32_t group)
{
    if (ObjectSelection) {
        ObjectSelection->MarkGroup(group);
    } else if (CurrentJob) {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Group == group)
                CurrentJob->Items(i).Marked = 1;
    }
}

// The fit state name index: 140 full, 143 horizontal, 144 vertical, 142 none, 141 partly.
int FitText(std::uint32_t flags)
{
    const std::uint32_t fit = flags & F::FitMask;
    if (fit == F::FitMask)
        return 140;
    if (fit == (F::StretchX | F::LimitX))
        return 143;
    if (fit == (F::StretchY | F::LimitY))
        return 144;
    if (fit == 0)
        return 142;
    // One bit of a pair is not enough for a named state: StretchX without LimitX ends here as
    // partly fitted.
    return 141;
}

} // namespace

int TextGridColumnCount(TextGrid grid)
{
    return kColumns[std::size_t(grid)];
}

// The arc grid shares page 3 with the effects grid; the others use their enum value. CellError
// picks the page caption by this number.
int TextGridPage(TextGrid grid)
{
    return grid == TextGrid::Arc ? 3 : int(grid);
}

// Has to name the same columns for which SelectCell returns a panel other than None.
bool IsChoiceColumn(TextGrid grid, int column)
{
    switch (grid) {
    case TextGrid::Text: return column == 2 || column == 4;
    case TextGrid::Layout: return column >= 5 && column <= 7;
    case TextGrid::Parameter: return column == 3 || column == 5;
    case TextGrid::Effects: return column == 3;
    case TextGrid::Arc: return column == 5;
    }
    return false;
}

// The translation callback holds this object's address, so the table must stay where it was built.
// The marks get one entry more than MaxMarkedRow, so that a row number indexes them directly.
TTextTable::TTextTable(TLanguagePropertyDialog &store)
    : m_store(store)
    , m_marks(MaxMarkedRow + 1, false)
    , m_translation(store, TranslationSlot::TextEdit, [this] { TranslateNames(); })
{
    // A caption row and one blank row: the grids have a first data row even without any text, and
    // the placeholder is written there.
    for (std::size_t g = 0; g < m_grids.size(); ++g)
        m_grids[g].assign(2, QStringList(kColumns[g], QString()));
    WriteHeaders();
    m_names = NameCaptions();
}

// ---- cells ----

QString TTextTable::Cell(TextGrid grid, int column, int row) const
{
    const auto &rows = m_grids[std::size_t(grid)];
    // Reading outside a grid gives an empty text instead of failing. Row 0 is allowed, as
    // CellError reads the column caption from it.
    if (row < 0 || row >= int(rows.size()) || column < 0 || column >= rows[std::size_t(row)].size())
        return {};
    return rows[std::size_t(row)].at(column);
}

// For positions known to exist: a bad row throws from at(), while the column is left to the
// caller. Row 0 is reachable, which WriteHeaders needs.
QString &TTextTable::CellRef(TextGrid grid, int column, int row)
{
    return m_grids[std::size_t(grid)].at(std::size_t(row))[column];
}

// Unlike CellRef it ignores positions outside the data rows, so a caption cannot be overwritten
// through it.
void TTextTable::SetCell(TextGrid grid, int column, int row, const QString &text)
{
    if (row < 1 || row >= RowCount() || column < 0 || column >= TextGridColumnCount(grid))
        return;
    CellRef(grid, column, row) = text;
}

void TTextTable::WriteHeaders()
{
    // Whole captions: the editor sizes its columns to them.
    auto t = [this](int number, int) { return m_store.GetText(number); };
    // Writes the captions from column 0 on without a check of the column, so a list must not be
    // longer than the grid's entry in kColumns.
    auto set = [this](TextGrid g, std::initializer_list<QString> headers) {
        int c = 0;
        for (const QString &h : headers)
            CellRef(g, c++, 0) = h;
    };
    set(TextGrid::Text, {t(108, 10), t(109, 10), t(164, 10), t(88755, 10), t(204, 10)});
    set(TextGrid::Layout, {t(108, 10), t(110, 10), t(111, 10), t(112, 10), t(113, 10), t(114, 10), t(115, 15),
                           t(139, 15)});
    set(TextGrid::Parameter, {t(108, 10), t(146, 10), t(145, 15), t(149, 10), t(147, 15), t(148, 10)});
    set(TextGrid::Effects, {t(108, 10), t(116, 10), t(117, 10), t(118, 10)});
    set(TextGrid::Arc, {t(119, 10), t(120, 10), t(121, 10), t(122, 10), t(123, 10), t(124, 15)});
}

// Model units per displayed length unit. The fallback of 100 also covers a factor of 0 or less, so
// that Length does not divide by zero.
double TTextTable::Unit() const
{
    return CurrentJob && CurrentJob->UnitFactor > 0 ? CurrentJob->UnitFactor : 100.0;
}

// The reverse of CellModel for lengths, apart from the digits LengthFormat drops: with a unit of
// 100, 1250 is shown as 12.5.
QString TTextTable::Length(double modelUnits) const
{
    return FormatFloat(LengthFormat, modelUnits / Unit());
}

QString TTextTable::Angle(double tenths) const
{
    return FormatFloat(QStringLiteral("0.00"), tenths / 10.0);
}

// An unreadable cell silently counts as 0 here. Code that writes the result into the job has to
// check the cells first.
double TTextTable::CellNumber(TextGrid grid, int column, int row) const
{
    return ReadFloatText(Cell(grid, column, row)).value_or(0.0);
}

// With a unit of 100 the length cell "12.5" gives 1250; the angle cell "12.5" gives 125. CheckRows
// holds the scaled value within MaxModelUnits before the rows are stored.
std::int32_t TTextTable::CellModel(TextGrid grid, int column, int row) const
{
    return RoundToInt32(CellNumber(grid, column, row) * (IsAngleCell(grid, column) ? 10.0 : Unit()));
}

bool TTextTable::IsEngravingFont(const QString &name) const
{
    return EngravingFontFiles().contains(name, Qt::CaseInsensitive);
}

// ---- names ----

QString TTextTable::AnchorName(int position) const
{
    // Positions 1 to 9 use texts 125 to 133. The cut to 15 characters must agree with NameColumns,
    // or a language change would no longer recognise the cell.
    return position >= 1 && position <= 9 ? m_store.GetText(124 + position).left(15) : QString();
}

// Works on the names of the current language only. 0 means no match: StoreRow then leaves the
// anchor position alone, and ApplyEasyLayout treats the row like positions 1 to 3. If two cut
// names were equal, the lower position would win.
int TTextTable::AnchorNameToPosition(const QString &name) const
{
    for (int p = 1; p <= 9; ++p)
        if (name == AnchorName(p))
            return p;
    return 0;
}

QString TTextTable::AlignmentName(int index) const
{
    // 0 left, 1 centred, 2 right, 3 block, from texts 134 to 137; any other index gives an empty
    // name.
    return index >= 0 && index <= 3 ? m_store.GetText(134 + index).left(15) : QString();
}

QString TTextTable::FitName(std::uint32_t flags) const
{
    const int number = FitText(flags);
    // Texts 141, 143 and 144 keep 15 characters, 140 and 142 keep 10, the same lengths as listed
    // in NameColumns.
    return m_store.GetText(number).left(number == 143 || number == 144 || number == 141 ? 15 : 10);
}

QString TTextTable::MirrorName(int mirror) const
{
    // Values 1 to 3 give texts 1023 to 1025; 0 and anything above 3 show text 1022.
    return m_store.GetText(mirror >= 1 && mirror <= 3 ? 1022 + mirror : 1022);
}

QString TTextTable::ArcSideName(bool inside) const
{
    return m_store.GetText(inside ? 1015 : 1016);
}

QString TTextTable::CleaningName(bool on) const
{
    // A loaded row shows text 58 or 59, while ChooseCleaning writes 1032 or 1031. Both pairs
    // therefore have to be known to StoreRow and NameColumns.
    return m_store.GetText(on ? 58 : 59);
}

QString TTextTable::PauseName(int mode) const
{
    switch (mode) {
    case 0: return m_store.GetText(142);
    case 1: return m_store.GetText(88751);
    case 2: return m_store.GetText(88752);
    default: return m_store.GetText(88753);
    }
}

namespace {

// The choice cells and the text numbers (with the length the cell keeps)
// of the names each may show.
struct NameColumn {
    TextGrid grid;
    int column;
    std::vector<std::pair<int, int>> numbers; // number, length (0: whole)
};

// The order of these entries is fixed by use: NameCaptions flattens them into one list, and
// TranslateNames walks the columns again in the same order to find each column's section of that
// list.
const std::vector<NameColumn> &NameColumns()
{
    static const std::vector<NameColumn> columns = {
        {TextGrid::Text, 4, {{205, 10}, {206, 10}}},
        {TextGrid::Layout, 5, {{125, 15}, {126, 15}, {127, 15}, {128, 15}, {129, 15}, {130, 15}, {131, 15},
                               {132, 15}, {133, 15}}},
        {TextGrid::Layout, 6, {{134, 15}, {135, 15}, {136, 15}, {137, 15}}},
        {TextGrid::Layout, 7, {{140, 10}, {141, 15}, {142, 10}, {143, 15}, {144, 15}}},
        {TextGrid::Parameter, 3, {{58, 0}, {59, 0}, {1031, 0}, {1032, 0}}},
        {TextGrid::Parameter, 5, {{142, 0}, {88751, 0}, {88752, 0}, {88753, 0}, {1033, 0}, {1034, 0}, {1035, 0}}},
        {TextGrid::Effects, 3, {{1022, 0}, {1023, 0}, {1024, 0}, {1025, 0}}},
        {TextGrid::Arc, 5, {{1015, 0}, {1016, 0}}},
    };
    return columns;
}

} // namespace

// The placeholder caption 138 has to stay the last entry, because TranslateNames reaches it
// through back().
std::vector<std::pair<int, QString>> TTextTable::NameCaptions() const
{
    std::vector<std::pair<int, QString>> names;
    for (const NameColumn &c : NameColumns())
        for (const auto &[number, length] : c.numbers)
            names.emplace_back(number, length > 0 ? m_store.GetText(number).left(length) : m_store.GetText(number));
    names.emplace_back(138, m_store.GetText(138).left(30));
    return names;
}

void TTextTable::TranslateNames()
{
    // m_names still holds the captions the cells were written with, while NameCaptions already
    // delivers the new language. Both lists have the same order, so an index found in the old one
    // gives the new words.
    const std::vector<std::pair<int, QString>> before = m_names;
    const std::vector<std::pair<int, QString>> now = NameCaptions();
    WriteHeaders();
    // The same text number in the new words: the choice stays.
    std::size_t at = 0;
    for (const NameColumn &c : NameColumns()) {
        // The section of this column in the flat list: the kind column takes entries 0 and 1, the
        // anchor column 2 to 10, the alignment column 11 to 14.
        const std::size_t first = at;
        at += c.numbers.size();
        for (int row = 1; row < RowCount(); ++row) {
            QString &cell = CellRef(c.grid, c.column, row);
            for (std::size_t i = first; i < at; ++i) {
                if (!cell.isEmpty() && cell == before[i].second) {
                    cell = now[i].second;
                    // Stops at the first match; otherwise the new word could equal another old
                    // caption and be translated a second time.
                    break;
                }
            }
        }
    }
    // Only the placeholder row is translated here. With texts present, a cell that happens to read
    // like the placeholder is the user's own text.
    if (TextCount == 0 && RowCount() > 1 && Cell(TextGrid::Text, 1, 1) == before.back().second)
        CellRef(TextGrid::Text, 1, 1) = now.back().second;
    m_names = now;
}

// ---- loading ----

QString TTextTable::HeightText(const TBMObject &o) const
{
    // For a fixed, straight text stretched in height the letter height follows from the frame:
    // with 3 lines and a spacing of 1.5 the divisor is 1 + 1.5 * 2 = 4, so a frame of 4000 gives
    // letters of 1000. Variable texts, arc texts and a divisor of 0 or less show the stored Size.
    const int n = o.LineCount();
    if (!IsVariable(o) && (o.TextFlags.Bits & (F::StretchY | F::LimitY)) == (F::StretchY | F::LimitY) && n >= 1
        && o.Radius == 0) {
        const double f = 1.0 + o.LineSpacing * (n - 1);
        if (f > 0)
            return Length(o.Height / f);
    }
    return Length(o.Size);
}

// The row must already exist in all five grids. An anchor position or alignment the object does
// not have leaves its cell as it was, so the row should be blank beforehand.
void TTextTable::FillRow(int row, TBMObject &o)
{
    const QString number = QString::number(row);
    const QString sep = TextSeparator();
    // Text grid.
    QString text;
    if (IsVariable(o)) {
        // A variable text shows the line of the current plate; with fewer lines the cell stays
        // empty.
        if (o.LineCount() >= PlateNumber)
            text = VisualToLogical(o.GetLine(PlateNumber), sep);
    } else {
        // The separator follows the last line too: lines A and B with the separator | become
        // "A|B|". StoreFixedText stops once nothing is left, so the trailing separator adds no
        // line when the text is read back.
        for (const QString &line : o.Lines)
            text += VisualToLogical(line, sep) + sep;
    }
    CellRef(TextGrid::Text, 0, row) = number;
    CellRef(TextGrid::Text, 1, row) = text;
    CellRef(TextGrid::Text, 2, row) = o.FontName;
    CellRef(TextGrid::Text, 3, row) = HeightText(o);
    CellRef(TextGrid::Text, 4, row) = m_store.GetText(IsVariable(o) ? 206 : 205).left(10);
    // Layout grid.
    CellRef(TextGrid::Layout, 0, row) = number;
    CellRef(TextGrid::Layout, 1, row) = Length(o.Width);
    CellRef(TextGrid::Layout, 2, row) = Length(o.Height);
    CellRef(TextGrid::Layout, 3, row) = Length(o.AnchorX);
    CellRef(TextGrid::Layout, 4, row) = Length(o.AnchorY);
    if (o.AnchorPos >= 1 && o.AnchorPos <= 9)
        CellRef(TextGrid::Layout, 5, row) = AnchorName(o.AnchorPos);
    const std::uint32_t flags = o.TextFlags.Bits;
    // The first bit found in this order decides if several are set.
    if (flags & F::Left)
        CellRef(TextGrid::Layout, 6, row) = AlignmentName(0);
    else if (flags & F::Centred)
        CellRef(TextGrid::Layout, 6, row) = AlignmentName(1);
    else if (flags & F::Right)
        CellRef(TextGrid::Layout, 6, row) = AlignmentName(2);
    else if (flags & F::Block)
        CellRef(TextGrid::Layout, 6, row) = AlignmentName(3);
    CellRef(TextGrid::Layout, 7, row) = FitName(flags);
    // Parameter grid.
    CellRef(TextGrid::Parameter, 0, row) = number;
    // With EngraveMode 3 the depth is kept in BTHICKNESS, otherwise in DEPTH. StoreRow makes the
    // same distinction when writing it back.
    CellRef(TextGrid::Parameter, 1, row)
        = Length(o.EngraveMode == 3 ? o.EngraveParams.BTHICKNESS : o.EngraveParams.DEPTH);
    CellRef(TextGrid::Parameter, 2, row) = Length(o.EngraveParams.BGDEPTH);
    CellRef(TextGrid::Parameter, 3, row) = CleaningName(o.CleaningPass != 0);
    CellRef(TextGrid::Parameter, 4, row) = Length(o.CleaningDepth);
    CellRef(TextGrid::Parameter, 5, row) = PauseName(o.PauseMode);
    // Effects grid.
    CellRef(TextGrid::Effects, 0, row) = number;
    CellRef(TextGrid::Effects, 1, row) = Angle(o.Rotation);
    CellRef(TextGrid::Effects, 2, row) = Angle(o.Slant);
    CellRef(TextGrid::Effects, 3, row) = MirrorName(o.MirrorFlags);
    // Arc grid.
    CellRef(TextGrid::Arc, 0, row) = Length(o.Radius);
    CellRef(TextGrid::Arc, 1, row) = Length(o.CenterX);
    CellRef(TextGrid::Arc, 2, row) = Length(o.CenterY);
    CellRef(TextGrid::Arc, 3, row) = Angle(o.ArcStart);
    CellRef(TextGrid::Arc, 4, row) = Angle(o.ArcEnd);
    CellRef(TextGrid::Arc, 5, row) = ArcSideName(o.ArcMode >= 4);
}

// Deleting a row or changing the plate calls LoadRows alone, so settings typed but not yet applied
// survive that.
void TTextTable::Load()
{
    LoadSettings();
    LoadRows();
}

void TTextTable::LoadSettings()
{
    if (const TBMJob *job = CurrentJob.get()) {
        // The factor is shown as a percentage, 0.8 as 80, and Apply divides by 100 again. Without
        // a job the fields of this block keep their former values.
        IdealWidthText = FormatFloat(LengthFormat, job->CondensingFactor * 100);
        // Modes 0 and 2 are kept; any other stored value becomes 1. In the same way a layout
        // option outside 1 to 3 falls back to 1.
        TextFitMode = job->CondensingMode == 2 ? 2 : job->CondensingMode == 0 ? 0 : 1;
        UseEasyLayout = job->ElOption != 0;
        EasyLayoutOption = job->ElOption >= 1 && job->ElOption <= 3 ? job->ElOption : 1;
        // ElFactor counts hundredths of a percent: 12500 is shown as 125.00.
        EasyLayoutFactorText = FormatFloat(QStringLiteral("0.00"), job->ElFactor / 100.0);
    }
    TrueTypeFonts = ProgramOptions ? ProgramOptions->UseTT : TrueTypeFonts;
}

// Rebuilds the grids from the job. Cell changes not yet stored are lost and the row marks are
// cleared, so callers that want to keep them store before or mark again after.
void TTextTable::LoadRows()
{
    m_names = NameCaptions();
    std::fill(m_marks.begin(), m_marks.end(), false);
    // While this is set SelectCell returns at once, so a selection reported by the window during
    // the filling changes neither marks nor current row.
    Loading = true;
    for (std::size_t g = 0; g < m_grids.size(); ++g)
        m_grids[g].assign(2, QStringList(kColumns[g], QString()));
    WriteHeaders();
    CurrentRow = 1;
    CurrentCol = 1;
    TextCount = 0;
    ScrollRow = 0;
    TextGridEnabled = false;
    if (TBMJob *job = CurrentJob.get()) {
        for (TBMObject *o : TextHeaders(*job)) {
            ++TextCount;
            TextGridEnabled = true;
            // The first text takes over the blank row made above, later ones add a row each; the
            // size is the text count plus the caption row.
            for (std::size_t g = 0; g < m_grids.size(); ++g)
                m_grids[g].resize(std::size_t(TextCount) + 1, QStringList(kColumns[g], QString()));
            // The first marked text becomes the current row. ScrollRow stays 0 when none is
            // marked, and it doubles as the sign that one was already found.
            if (o->Marked && ScrollRow == 0) {
                CurrentRow = TextCount;
                ScrollRow = TextCount;
                // Unmarks the drawing: the texts after this one are no longer marked.
                UnmarkDrawing();
                MarkGroupOnDrawing(o->Group);
            }
            FillRow(TextCount, *o);
        }
    }
    Loading = false;
    if (TextCount == 0)
        CellRef(TextGrid::Text, 1, 1) = m_store.GetText(138).left(30);
    // Does nothing without texts, so the placeholder row is never taken for an object.
    SelectRow(CurrentRow);
}

// Null for a row outside 1 to TextCount or without a job, so the result has to be tested. The
// second bound below guards against a job that holds fewer headers than TextCount says.
TBMObject *TTextTable::RowObject(int row) const
{
    if (row < 1 || row > TextCount || !CurrentJob)
        return nullptr;
    if (ObjectSelection)
        return ObjectSelection->SelectTextGroup(row);
    const std::vector<TBMObject *> headers = TextHeaders(*CurrentJob);
    return row <= int(headers.size()) ? headers[std::size_t(row) - 1] : nullptr;
}

// Leaves just this text's group marked on the drawing; the row marks of the multi-selection are
// not touched. A row without an object only clears the drawing's marks.
void TTextTable::SelectRow(int row)
{
    if (TextCount == 0)
        return;
    CurrentRow = row;
    UnmarkDrawing();
    if (TBMObject *o = RowObject(row))
        MarkGroupOnDrawing(o->Group);
}

void TTextTable::SelectRowOfRestoredJob(int row)
{
    // The rows counted afresh: texts added or deleted in the window are gone.
    TextCount = CurrentJob ? int(TextHeaders(*CurrentJob).size()) : 0;
    // The row is brought into range: row 5 of a job with 3 texts selects row 3. The test for texts
    // comes first because std::clamp needs an upper bound not below the lower one.
    if (TextCount > 0)
        SelectRow(std::clamp(row, 1, TextCount));
}

// ---- write-back ----

TTextTableCellError TTextTable::CellError(TextGrid grid, int column, int row) const
{
    return CellError(grid, column, row, 88750);
}

TTextTableCellError TTextTable::CellError(TextGrid grid, int column, int row, int message) const
{
    TTextTableCellError e;
    e.Grid = grid;
    e.Column = column;
    e.Row = row;
    // All four values go into one call of arg, which fills the places in a single pass. In
    // separate calls a % sequence typed into the cell could be taken for a place to fill.
    e.Message = m_store.GetText(message).arg(m_store.GetText(1002 + TextGridPage(grid)), QString::number(row),
                                             Cell(grid, column, 0).trimmed(), Cell(grid, column, row));
    return e;
}

// Returns the first bad cell, row by row, and changes nothing. It stops at TextCount, so the
// placeholder row is not checked.
std::optional<TTextTableCellError> TTextTable::CheckRows() const
{
    for (int r = 1; r <= TextCount && r < RowCount(); ++r) {
        for (const TNumericCell &c : kNumericCells) {
            const QString text = Cell(c.grid, c.column, r);
            if (c.mayBeEmpty && text.trimmed().isEmpty())
                continue;
            const std::optional<double> v = ReadFloatText(text);
            const double scale = IsAngleCell(c.grid, c.column) ? 10.0 : Unit();
            // The limit is tested on the scaled value before it is rounded to an integer, so that
            // the rounding below only gets numbers within MaxModelUnits.
            if (!v || std::fabs(*v * scale) > MaxModelUnits)
                return CellError(c.grid, c.column, r);
            // Judged as stored: 0.001 mm is 0 model units.
            const std::int32_t stored = RoundToInt32(*v * scale);
            // An empty text may keep the width 0: Apply gives it its frame
            // height as width.
            const bool emptyText = c.grid == TextGrid::Layout && c.column == 1 && stored == 0
                                   && Cell(TextGrid::Text, 1, r).isEmpty();
            if (c.bound == Bound::AboveZero && stored <= 0 && !emptyText)
                return CellError(c.grid, c.column, r, 99430);
            if (c.bound == Bound::NotNegative && stored < 0)
                return CellError(c.grid, c.column, r, 99431);
        }
    }
    return std::nullopt;
}

void TTextTable::StoreFixedText(TBMObject &obj, QString s) const
{
    QStringList lines;
    const QString sep = TextSeparator();
    // The loop runs at least once, so an empty cell still gives one empty line. "A|B|" with the
    // separator | gives A and B; an empty separator keeps the whole text as one line.
    do {
        const qsizetype at = sep.isEmpty() ? -1 : s.indexOf(sep);
        if (at >= 0) {
            lines << s.left(at);
            s = s.mid(at + sep.size());
        } else {
            lines << s;
            s.clear();
        }
    } while (!s.isEmpty());
    StoreFixedLines(obj, lines);
}

// Replaces the lines of the header and builds one character object per QChar. lines must not be a
// reference to obj.Lines, because ClearLines empties that list before it is read.
void TTextTable::StoreFixedLines(TBMObject &obj, const QStringList &lines) const
{
    TBMJob &job = RequireCurrentJob();
    // The old letters are taken out before the new ones are added, and the place noted here is
    // handed to ReturnLettersOfText at the end. The two calls belong together, with only this
    // text's characters added in between.
    const TLetterPlace place = ObjectSelection ? ObjectSelection->TakeLettersOfText(obj) : TakeLettersOfText(job, obj);
    const std::int32_t g = obj.Group;
    // Counts on across the lines: "AB" and "C" give the indexes 1, 2 and 3. A header made by
    // AddRow has index 0.
    std::int32_t k = 1;
    obj.ClearLines();
    for (const QString &piece : lines) {
        obj.AddLine(piece);
        for (QChar ch : piece) {
            auto c = std::make_unique<TBMObject>();
            // The character starts with everything the header has, so the header's lines,
            // quantities, slant and rotation have to be cleared or zeroed again.
            TBMJob::CopyObject(obj, *c);
            c->ClearLines();
            c->ClearQuantities();
            c->Kind = ObjectKind::Character;
            c->Marked = 1;
            c->Group = g;
            c->GroupIndex = k++;
            c->Slant = 0;
            c->Rotation = 0;
            c->AddLine(QString(ch));
            job.AddObject(std::move(c));
            job.Items(job.Count() - 1).ClearPoints();
        }
    }
    ReturnLettersOfText(job, obj, place);
}

// Adds one line at most. For a typed text beyond the last line EditCell first fills up with empty
// lines, so that the line of the current plate exists here.
void TTextTable::StoreVariableLine(TBMObject &obj, const QString &text) const
{
    if (obj.LineCount() < PlateNumber) {
        obj.AddLine(text);
        obj.SetQuantity(obj.LineCount(), 1);
    } else {
        obj.SetLine(PlateNumber, text);
    }
}

// Writes one row into its header without checking it, so CheckRows must have passed. The order of
// the steps matters: the heights may rewrite each other's cells, and the characters are built from
// the header as it stands in step 3.
bool TTextTable::StoreRow(int r, TBMObject &o)
{
    const double u = Unit();
    const auto model = [&](TextGrid g, int c) { return CellModel(g, c, r); };
    const int n = o.LineCount();
    // Frame height divided by letter height: 3 lines with a spacing of 1.5 give 4, a single line
    // gives 1.
    const double f = n >= 2 ? 1.0 + o.LineSpacing * (n - 1) : 1.0;
    // 1. Heights.
    const QString hText = Cell(TextGrid::Text, 3, r);
    const QString hFrame = Cell(TextGrid::Layout, 2, r);
    // If either height cell is blank, the heights are not coupled and Size keeps its value; step 4
    // still stores a filled frame height.
    if (!hText.trimmed().isEmpty() && !hFrame.trimmed().isEmpty()) {
        const bool fitted = (o.TextFlags.Bits & (F::StretchY | F::LimitY)) == (F::StretchY | F::LimitY);
        const bool coupled = (fitted || UseEasyLayout) && !IsVariable(o) && o.Radius == 0;
        if (coupled) {
            const std::int32_t t = model(TextGrid::Text, 3);
            // A changed letter height wins over a frame height changed at the same time, because
            // the frame cell is rewritten here. With a factor of 4 and a unit of 100, typing 12
            // gives Size 1200, Height 4800 and 48 in the frame cell.
            if (t != o.Size) {
                o.Size = t;
                o.Height = n >= 2 ? RoundToInt32(t * f) : t;
                CellRef(TextGrid::Layout, 2, r) = Length(n >= 2 ? o.Size * f : o.Size);
            }
            const std::int32_t frame = model(TextGrid::Layout, 2);
            // Reached with matching values after the step above or when nothing was changed.
            // Otherwise the frame height was edited and the letters follow: a frame of 4000 with a
            // factor of 4 gives Size 1000.
            if (!(RoundToInt32(CellNumber(TextGrid::Text, 3, r) * u * f) == o.Height && frame == o.Height)) {
                o.Height = frame;
                o.Size = n >= 2 ? RoundToInt32(frame / f) : frame;
                CellRef(TextGrid::Text, 3, r) = Length(o.Size);
            }
        } else {
            o.Size = model(TextGrid::Text, 3);
            o.Height = model(TextGrid::Layout, 2);
        }
    }
    // 2. Font; barcodes and PDF pages keep their kind.
    o.FontName = Cell(TextGrid::Text, 2, r).left(255);
    if (o.FontType < FontKind::Barcode) {
        // A name not among the engraving font files counts as TrueType. TrueType repeats the same
        // value as FontType, so both must be set together.
        const int type = IsEngravingFont(o.FontName) ? FontKind::Engraving : FontKind::TrueType;
        o.FontType = type;
        o.TrueType = std::uint8_t(type);
    }
    // 3. Text.
    const QString text = LogicalToVisual(Cell(TextGrid::Text, 1, r), TextSeparator());
    if (IsVariable(o))
        StoreVariableLine(o, text);
    else
        StoreFixedText(o, text);
    // 4. Frame.
    o.Width = model(TextGrid::Layout, 1);
    // A blank frame height keeps the stored one, where CellModel would deliver 0.
    if (!Cell(TextGrid::Layout, 2, r).trimmed().isEmpty())
        o.Height = model(TextGrid::Layout, 2);
    o.AnchorX = model(TextGrid::Layout, 3);
    o.AnchorY = model(TextGrid::Layout, 4);
    o.BoundsFromAnchor();
    o.UpdateAnchorPoint();
    // An empty or unknown name gives 0 and keeps the old position.
    if (const int p = AnchorNameToPosition(Cell(TextGrid::Layout, 5, r)))
        o.AnchorPos = std::uint8_t(p);
    // 5. Alignment.
    const QString align = Cell(TextGrid::Layout, 6, r);
    // Any name other than the first three is stored as block. The old alignment bits are masked
    // out below, so exactly one remains.
    std::uint32_t bit = F::Block;
    if (align == AlignmentName(0))
        bit = F::Left;
    else if (align == AlignmentName(1))
        bit = F::Centred;
    else if (align == AlignmentName(2))
        bit = F::Right;
    o.TextFlags.Bits = (o.TextFlags.Bits & ~F::AlignMask) | bit;
    // 6. Engraving parameters.
    const std::int32_t depth = model(TextGrid::Parameter, 1);
    const std::int32_t passDepth = model(TextGrid::Parameter, 2);
    // Several passes are needed when one pass does not reach the full depth: depth 100 with a pass
    // depth of 40 sets 1, a pass depth of 100 sets 0.
    o.MultiPass = passDepth < depth ? 1 : 0;
    if (o.EngraveMode == 3)
        o.EngraveParams.BTHICKNESS = depth;
    else
        o.EngraveParams.DEPTH = depth;
    o.EngraveParams.BGDEPTH = passDepth;
    const QString clean = Cell(TextGrid::Parameter, 3, r);
    // Text 58 comes from loading, text 1032 from ChooseCleaning; any other content means off.
    o.CleaningPass = clean == m_store.GetText(58) || clean == m_store.GetText(1032) ? 1 : 0;
    o.CleaningDepth = model(TextGrid::Parameter, 4);
    const QString pause = Cell(TextGrid::Parameter, 5, r);
    // The panel's captions and the grid's names both count, in either language.
    if (pause == m_store.GetText(142) || pause == m_store.GetText(1033))
        o.PauseMode = 0;
    else if (pause == m_store.GetText(88751) || pause == m_store.GetText(1034) || pause == QStringLiteral("immer"))
        o.PauseMode = 1;
    else
        o.PauseMode = 2;
    // 7. Effects.
    o.Rotation = model(TextGrid::Effects, 1);
    o.Slant = model(TextGrid::Effects, 2);
    // 8. Arc.
    o.Radius = model(TextGrid::Arc, 0);
    o.CenterX = model(TextGrid::Arc, 1);
    o.CenterY = model(TextGrid::Arc, 2);
    o.ArcStart = model(TextGrid::Arc, 3);
    o.ArcEnd = model(TextGrid::Arc, 4);
    return true;
}

// All or nothing: one bad cell in any row refuses the store before an object is touched. The error
// is reset first, so that a caller does not see the one of an earlier call. Without texts there is
// nothing to store and the result is true.
bool TTextTable::StoreRows(std::optional<TTextTableCellError> *error)
{
    if (error)
        error->reset();
    if (!CurrentJob || TextCount == 0)
        return true;
    if (std::optional<TTextTableCellError> bad = CheckRows()) {
        if (error)
            *error = std::move(bad);
        return false;
    }
    WriteRows();
    // The characters were made as copies of their header, all on one spot.
    LayOutRows();
    return true;
}

// Stores without checking or laying out. It is separate from StoreRows because Apply has to give
// empty texts a width between writing and laying out.
void TTextTable::WriteRows()
{
    if (!CurrentJob)
        return;
    const std::vector<TBMObject *> headers = TextHeaders(*CurrentJob);
    for (int r = 1; r <= TextCount && r <= int(headers.size()); ++r)
        StoreRow(r, *headers[std::size_t(r) - 1]);
    CurrentJob->Saved = 0;
}

// An empty list stands for every row, not for none. Rows out of range, variable texts and texts
// without any line are skipped.
void TTextTable::LayOutRows(const std::vector<int> &rows)
{
    if (!CurrentJob)
        return;
    TBMJob &job = *CurrentJob;
    const std::vector<TBMObject *> headers = TextHeaders(job);
    // Built once for the whole run and passed to every text laid out in it, so no objects may be
    // added or removed while the loop runs.
    const TTextGroupIndex index(job);
    const auto layOut = [&](int r) {
        if (r < 1 || r > TextCount || r > int(headers.size()))
            return;
        TBMObject &o = *headers[std::size_t(r) - 1];
        // An empty text without width has no character to place; Apply
        // gives it a width first.
        if (o.Width == 0 && o.LineCount() == 1 && o.GetLine(1).isEmpty())
            return;
        if (!IsVariable(o) && o.LineCount() >= 1)
            RecalcHeaderGeometry(job, o, &index);
    };
    if (rows.empty())
        for (int r = 1; r <= TextCount; ++r)
            layOut(r);
    else
        for (int r : rows)
            layOut(r);
}

// ---- rows ----

void TTextTable::AddRow()
{
    TBMJob &job = RequireCurrentJob();
    auto o = std::make_unique<TBMObject>();
    // The new text starts from the default object if there is one. Kind, frame height, group and
    // the fixed flag are then set regardless of what was copied.
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *o);
    o->Kind = ObjectKind::DataHeader;
    o->Height = o->Size;
    o->Group = job.NextFreeGroup();
    o->GroupIndex = 0;
    o->TextFlags.Bits = (o->TextFlags.Bits & ~F::Variable) | F::Fixed;
    // The reference is taken before the pointer is moved, as o is empty afterwards while the
    // object lives on in the job.
    TBMObject &added = *o;
    job.AddObject(std::move(o));
    // Drops the placeholder row. Resizing keeps existing rows, so the new text would otherwise not
    // start from blank cells.
    if (TextCount == 0)
        for (std::size_t g = 0; g < m_grids.size(); ++g)
            m_grids[g].resize(1);
    ++TextCount;
    TextGridEnabled = true;
    for (std::size_t g = 0; g < m_grids.size(); ++g)
        m_grids[g].resize(std::size_t(TextCount) + 1, QStringList(kColumns[g], QString()));
    FillRow(TextCount, added);
    const TBMObject &plate = job.Plate();
    CellRef(TextGrid::Text, 1, TextCount).clear();
    // The new row proposes the plate width less SpareInt1: 20000 and 500 with a unit of 100 give
    // 195. These values stand only in the cells until the rows are stored.
    CellRef(TextGrid::Layout, 1, TextCount) = Length(double(plate.Width) - plate.SpareInt1);
    CellRef(TextGrid::Arc, 1, TextCount) = Length(added.AnchorX);
    CellRef(TextGrid::Arc, 2, TextCount) = Length(added.AnchorY);
    CellRef(TextGrid::Parameter, 1, TextCount)
        = Length(added.EngraveMode == 3 || added.MultiPass ? added.EngraveParams.BTHICKNESS
                                                            : added.EngraveParams.DEPTH);
    CurrentRow = TextCount;
}

void TTextTable::DeleteRow()
{
    // Deletion goes by the marks on the drawing, so just this text's group must be marked. Without
    // this call other marked objects would be deleted too.
    SelectRow(CurrentRow);
    const int count = TextCount;
    if (count > 0 && CurrentJob) {
        if (ObjectSelection) {
            ObjectSelection->DeleteMarked();
        } else {
            // Object 0, the plate, is skipped by the loop and so stays unflagged.
            std::vector<bool> gone(std::size_t(CurrentJob->Count()), false);
            for (int i = 1; i < CurrentJob->Count(); ++i)
                gone[std::size_t(i)] = CurrentJob->Items(i).Marked != 0;
            CurrentJob->DeleteObjects(gone);
        }
    }
    if (count > 1) {
        int row = 1;
        // Of 5 rows, deleting row 3 selects the text that moves up into row 3; deleting row 5
        // selects row 4.
        if (CurrentRow >= 2 && CurrentRow <= count - 1)
            row = CurrentRow;
        else if (CurrentRow == count)
            row = count - 1;
        // Lowered before SelectRow, because RowObject tests against it. The mark set there is what
        // LoadRows finds as the first marked text, which keeps the row current after the reload.
        TextCount = count - 1;
        SelectRow(row);
    }
    LoadRows();
}

// ---- plate number ----

QString TTextTable::SetPlateNumberText(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Returns the message to show; an empty text means the number was taken. A refused number
    // leaves both plate and cells as they are.
    if (!ok || n < 1)
        return m_store.GetText(88754);
    PlateNumber = n;
    LoadRows();
    return {};
}

// The rows are stored first because LoadRows fills the cells from the job and would drop the
// edits. On plate 1 they are stored and the plate stays.
bool TTextTable::PreviousPlate(std::optional<TTextTableCellError> *error)
{
    if (!StoreRows(error))
        return false;
    if (PlateNumber > 1) {
        --PlateNumber;
        LoadRows();
    }
    return true;
}

bool TTextTable::NextPlate(std::optional<TTextTableCellError> *error)
{
    if (!StoreRows(error))
        return false;
    // There is no upper limit: beyond the last line of a variable text its cell is simply empty.
    ++PlateNumber;
    LoadRows();
    return true;
}

// ---- arrangement ----

bool TTextTable::PlaceHorizontally(HorizontalPlacement placement, std::optional<TTextTableCellError> *error)
{
    if (error)
        error->reset();
    if (!CurrentJob || TextCount == 0)
        return true;
    // Width and height are read from the cells: check them first.
    for (int r = 1; r <= TextCount; ++r)
        for (int c : {1, 2})
            if (!ReadFloatText(Cell(TextGrid::Layout, c, r))) {
                if (error)
                    *error = CellError(TextGrid::Layout, c, r);
                return false;
            }
    TBMJob &job = *CurrentJob;
    // 64-bit values, so that sums and differences cannot overflow before ClampToInt32 brings them
    // back.
    const std::int64_t w = job.Plate().Width;
    const std::int64_t m = job.Plate().SpareInt1;
    const std::vector<TBMObject *> headers = TextHeaders(job);
    for (int r = 1; r <= TextCount && r <= int(headers.size()); ++r) {
        TBMObject &o = *headers[std::size_t(r) - 1];
        o.Width = CellModel(TextGrid::Layout, 1, r);
        o.Height = CellModel(TextGrid::Layout, 2, r);
        std::int64_t left = 0, right = 0;
        // With a plate width of 20000, a margin of 500 and a text width of 6000: left gives 500 to
        // 6500, centre 7000 to 13000, right 13500 to 19500.
        switch (placement) {
        case HorizontalPlacement::Left:
            left = m;
            right = left + o.Width;
            break;
        case HorizontalPlacement::Centre:
            left = (w - o.Width) / 2;
            right = (w + o.Width) / 2;
            break;
        case HorizontalPlacement::Right:
            left = w - m - o.Width;
            right = w - m;
            break;
        }
        o.XL = ClampToInt32(left);
        o.XR = ClampToInt32(right);
        if (!IsVariable(o))
            RecalcHeaderGeometry(job, o);
        o.UpdateAnchorPoint();
        // The position cells must follow the object, because the next StoreRow writes X and Y back
        // from them.
        CellRef(TextGrid::Layout, 3, r) = Length(o.AnchorX);
        CellRef(TextGrid::Layout, 4, r) = Length(o.AnchorY);
    }
    job.Saved = 0;
    return true;
}

bool TTextTable::SpreadVertically()
{
    if (!CurrentJob || TextCount == 0)
        return false;
    TBMJob &job = *CurrentJob;
    const std::vector<TBMObject *> headers = TextHeaders(job);
    const int rows = std::min(TextCount, int(headers.size()));
    // A text with any fit bit counts with its frame height, the others with the letter height.
    auto used = [](const TBMObject &o) { return (o.TextFlags.Bits & F::FitMask) ? o.Height : o.Size; };
    std::int64_t total = 0;
    for (int r = 0; r < rows; ++r)
        total += used(*headers[std::size_t(r)]);
    const TBMObject &plate = job.Plate();
    // Equal gaps above, between and below the texts, hence rows + 1. Plate height 10000, margins
    // of 500 and three texts of 1000: (9000 - 3000) / 4 = 1500, so the tops lie at 2000, 4500 and
    // 7000. If the texts need more than the room, the gap turns negative.
    const std::int64_t gap = (std::int64_t(plate.Height) - plate.UYR - plate.UYL - total) / (rows + 1);
    std::int64_t y = plate.UYL;
    for (int r = 1; r <= rows; ++r) {
        TBMObject &o = *headers[std::size_t(r) - 1];
        const std::int64_t top = y + gap;
        o.YL = ClampToInt32(top);
        o.YR = ClampToInt32(top + used(o));
        if (!IsVariable(o))
            RecalcHeaderGeometry(job, o);
        o.UpdateAnchorPoint();
        CellRef(TextGrid::Layout, 3, r) = Length(o.AnchorX);
        CellRef(TextGrid::Layout, 4, r) = Length(o.AnchorY);
        // Read back from the object, so the next text starts from the bottom edge as it stands
        // after the geometry was recalculated.
        y = o.YR;
    }
    job.Saved = 0;
    return true;
}

// One gap for each pair of neighbours, so TextCount - 1 entries: entry 0 lies between rows 1 and
// 2. Sizes and fonts come from the cells, not from the objects, and sum is set anew on each call.
std::vector<std::int32_t> TTextTable::ComputeEasyLayoutGaps(double factor, std::int32_t &sum) const
{
    std::vector<std::int32_t> gaps;
    sum = 0;
    TEasyLayoutMetric m;
    // The option numbers differ from the metric's modes: option 1 is mode 1, 2 is mode 0 and 3 is
    // mode 2.
    m.Mode = EasyLayoutOption == 2 ? 0 : EasyLayoutOption == 3 ? 2 : 1;
    m.FixedValue = CellModel(TextGrid::Text, 3, 1);
    m.Factor = factor;
    for (int r = 2; r <= TextCount; ++r) {
        m.Size1 = CellModel(TextGrid::Text, 3, r - 1);
        m.Size2 = CellModel(TextGrid::Text, 3, r);
        m.FontName1 = Cell(TextGrid::Text, 2, r - 1);
        m.FontName2 = Cell(TextGrid::Text, 2, r);
        m.IsEngravingFont1 = IsEngravingFont(m.FontName1);
        m.IsEngravingFont2 = IsEngravingFont(m.FontName2);
        gaps.push_back(EvaluateLayoutMetric(m));
        sum += gaps.back();
    }
    return gaps;
}

// Stacks the texts by changing only the Y cells; the objects follow when the rows are written. The
// height cells must have been checked, since a bad one would count as 0.
void TTextTable::ApplyEasyLayout()
{
    if (!CurrentJob || TextCount == 0)
        return;
    const TBMObject &plate = CurrentJob->Plate();
    double factor = ReadFloatText(EasyLayoutFactorText).value_or(100.0) / 100.0;
    const std::int64_t space = std::int64_t(plate.Height) - plate.UYL - plate.UYR;
    std::int64_t heights = 0;
    for (int r = 1; r <= TextCount; ++r)
        heights += CellModel(TextGrid::Text, 3, r);
    std::int32_t sum = 0;
    std::vector<std::int32_t> gaps = ComputeEasyLayoutGaps(factor, sum);
    bool fromTop = false;
    if (space < heights + sum) {
        if (sum != 0) {
            // Shrinks the factor to the room left: space 5000, heights 4000 and gaps of 2000 at
            // factor 1.0 give 1000 / 2000 = 0.5, shown as 50.00. The gaps are then computed again
            // with it.
            factor = double(space - heights) / sum * factor;
            EasyLayoutFactorText = FormatFloat(QStringLiteral("0.00"), factor * 100);
            gaps = ComputeEasyLayoutGaps(factor, sum);
        } else {
            // No gap to shrink: the stack starts at the top margin.
            fromTop = true;
        }
    }
    // The stack is centred between the margins: space 9000, heights 4000 and gaps 2000 leave 3000,
    // so it starts 1500 below the top margin.
    std::int64_t y = fromTop ? plate.UYL : RoundToInt32(double(space - sum - heights) * 0.5) + std::int64_t(plate.UYL);
    for (int r = 1; r <= TextCount; ++r) {
        const int p = AnchorNameToPosition(Cell(TextGrid::Layout, 5, r));
        const std::int32_t h = CellModel(TextGrid::Text, 3, r);
        std::int64_t offset = 0;
        // The Y cell holds the anchor, not the top edge: positions 1 to 3 add nothing, 4 to 6 half
        // the letter height, 7 to 9 all of it.
        if (p >= 4 && p <= 6)
            offset = RoundToInt32(CellNumber(TextGrid::Text, 3, r) * Unit() / 2);
        else if (p >= 7)
            offset = h;
        CellRef(TextGrid::Layout, 4, r) = Length(double(y + offset));
        // No step after the last row, which has no gap entry.
        if (r < TextCount)
            y += h + gaps[std::size_t(r) - 1];
    }
}

// ---- multi-selection ----

bool TTextTable::IsRowMarked(int row) const
{
    return row >= 1 && row <= MaxMarkedRow && m_marks[std::size_t(row)];
}

void TTextTable::Mark(int row)
{
    // Rows beyond MaxMarkedRow are left unmarked without notice, so copying into marked rows does
    // not reach them.
    if (row >= 1 && row <= MaxMarkedRow)
        m_marks[std::size_t(row)] = true;
}

// Clears the marks on the drawing as well; SelectCell marks the clicked text again through
// SelectRow afterwards.
void TTextTable::ClearRowMarks()
{
    std::fill(m_marks.begin(), m_marks.end(), false);
    UnmarkDrawing();
}

ChoicePanel TTextTable::SelectCell(TextGrid grid, int column, int row)
{
    if (Loading || TextCount == 0)
        return ChoicePanel::None;
    PreviousRow = CurrentRow;
    CurrentRow = row;
    CurrentCol = column;
    if (!ShiftDown && !CtrlDown) {
        ClearRowMarks();
    } else {
        // The marks belong to one column of one grid, as one cell is later copied into the same
        // column of the marked rows. Another column or grid therefore starts a new selection.
        if (column != MarkColumn || grid != MarkGrid)
            ClearRowMarks();
        MarkColumn = column;
        MarkGrid = grid;
        // Ctrl goes before Shift when both are held. It also marks the row left behind, so a plain
        // click on row 2 and a Ctrl click on row 5 mark both.
        if (CtrlDown) {
            Mark(PreviousRow);
            Mark(row);
        } else {
            // Shift works in either direction: from row 5 to row 2 it marks 2, 3, 4 and 5.
            const int a = std::min(PreviousRow, row);
            const int b = std::max(PreviousRow, row);
            PreviousRow = a;
            for (int i = a; i <= b; ++i)
                Mark(i);
        }
    }
    SelectRow(row);
    switch (grid) {
    case TextGrid::Text: return column == 2 ? ChoicePanel::Font : column == 4 ? ChoicePanel::Kind : ChoicePanel::None;
    case TextGrid::Layout:
        return column == 5 ? ChoicePanel::Anchor
               : column == 6 ? ChoicePanel::Alignment
               : column == 7 ? ChoicePanel::Fit
                             : ChoicePanel::None;
    case TextGrid::Parameter:
        return column == 3 ? ChoicePanel::Cleaning : column == 5 ? ChoicePanel::Pause : ChoicePanel::None;
    case TextGrid::Effects: return column == 3 ? ChoicePanel::Mirror : ChoicePanel::None;
    case TextGrid::Arc: return column == 5 ? ChoicePanel::ArcSide : ChoicePanel::None;
    }
    return ChoicePanel::None;
}

// Changes cells only; storing is left to the caller. The loop is bounded by the size of the marks
// as well as by the rows.
void TTextTable::CopyIntoMarked(TextGrid grid, int column, int row)
{
    const QString text = Cell(grid, column, row);
    for (int i = 1; i <= MaxMarkedRow && i < RowCount(); ++i)
        if (i != row && m_marks[std::size_t(i)])
            CellRef(grid, column, i) = text;
}

bool TTextTable::EditCell(TextGrid grid, int column, int row, const QString &text,
                          std::optional<TTextTableCellError> *error)
{
    if (error)
        error->reset();
    if (TextCount == 0 || row < 1 || row > TextCount)
        return true;
    SetCell(grid, column, row, text);
    // While Shift or Ctrl is held the rows are still being selected, so an edit stays in its own
    // cell.
    const bool copy = !ShiftDown && !CtrlDown && !CopyBlocked;
    switch (grid) {
    case TextGrid::Text:
        if (column == 1 && !text.isEmpty())
            if (TBMObject *o = RowObject(row); o && IsVariable(*o))
                while (o->LineCount() < PlateNumber) {
                    o->AddLine(QString());
                    o->SetQuantity(o->LineCount(), 1);
                }
        if (copy)
            CopyIntoMarked(grid, column, row);
        return StoreRows(error);
    case TextGrid::Layout:
        // An emptied layout cell stays in the grid unstored, which also keeps it from being copied
        // into the marked rows.
        if (text.isEmpty())
            return true;
        if (copy)
            CopyIntoMarked(grid, column, row);
        return StoreRows(error);
    default:
        // The parameter, effects and arc cells wait in the grid for the next store; text and
        // layout cells are stored at once.
        if (copy)
            CopyIntoMarked(grid, column, row);
        return true;
    }
}

// ---- choice panels ----

bool TTextTable::ChooseAnchor(int position, std::optional<TTextTableCellError> *error)
{
    if (TextCount == 0)
        return true;
    // A position outside 1 to 9 gives an empty name, which StoreRow passes over.
    CellRef(TextGrid::Layout, 5, CurrentRow) = AnchorName(position);
    CopyIntoMarked(TextGrid::Layout, 5, CurrentRow);
    return StoreRows(error);
}

bool TTextTable::ChooseAlignment(int index, std::optional<TTextTableCellError> *error)
{
    if (TextCount == 0)
        return true;
    CellRef(TextGrid::Layout, 6, CurrentRow) = AlignmentName(index);
    CopyIntoMarked(TextGrid::Layout, 6, CurrentRow);
    return StoreRows(error);
}

// The bits go straight into the objects, because StoreRow does not read the fit column; its cell
// only shows the state.
void TTextTable::ToggleFit(std::uint32_t bit, bool on)
{
    TBMObject *o = CurrentTextObject();
    if (!o)
        return;
    bit &= F::FitMask;
    if (on)
        o->TextFlags.Bits |= bit;
    else
        o->TextFlags.Bits &= ~bit;
    CellRef(TextGrid::Layout, 7, CurrentRow) = FitName(o->TextFlags.Bits);
    // Marked rows take over the whole fit state of the current text, not just the bit that was
    // switched.
    const std::uint32_t fit = o->TextFlags.Bits & F::FitMask;
    // Holds at least the current row, so LayOutRows does not take the list for a request to lay
    // out every text.
    std::vector<int> changed{CurrentRow};
    for (int i = 1; i <= MaxMarkedRow && i <= TextCount; ++i) {
        if (i == CurrentRow || !m_marks[std::size_t(i)])
            continue;
        CellRef(TextGrid::Layout, 7, i) = Cell(TextGrid::Layout, 7, CurrentRow);
        if (TBMObject *other = RowObject(i)) {
            other->TextFlags.Bits = (other->TextFlags.Bits & ~F::FitMask) | fit;
            changed.push_back(i);
        }
    }
    // The fit decides how the characters fill the frame.
    LayOutRows(changed);
}

void TTextTable::ChooseMirror(int mirror)
{
    if (TBMObject *o = CurrentTextObject()) {
        // Written to the object here because StoreRow does not read the mirror column.
        o->MirrorFlags = std::uint8_t(mirror);
        CellRef(TextGrid::Effects, 3, CurrentRow) = MirrorName(mirror);
    }
}

void TTextTable::ChooseArcSide(bool inside)
{
    if (TBMObject *o = CurrentTextObject()) {
        // Modes 0 to 3 are the outside forms and 4 to 7 the inside forms of the same four: 2
        // becomes 6 and back. A mode already on the chosen side is left alone, so choosing twice
        // does not add 4 twice.
        if (inside && o->ArcMode <= 3)
            o->ArcMode += 4;
        else if (!inside && o->ArcMode >= 4 && o->ArcMode <= 7)
            o->ArcMode -= 4;
        CellRef(TextGrid::Arc, 5, CurrentRow) = ArcSideName(inside);
        LayOutRows({CurrentRow});
    }
}

void TTextTable::ChooseCleaning(bool on)
{
    // Only the cell changes; the object gets the choice with the next store, where text 1032
    // counts as on.
    if (TextCount > 0)
        CellRef(TextGrid::Parameter, 3, CurrentRow) = m_store.GetText(on ? 1032 : 1031);
}

void TTextTable::ChoosePause(int mode)
{
    // Modes 0 to 2 give texts 1033 to 1035. StoreRow knows the first two by name and takes the
    // third as its remaining case, mode 2.
    if (TextCount > 0)
        CellRef(TextGrid::Parameter, 5, CurrentRow) = m_store.GetText(1033 + std::clamp(mode, 0, 2));
}

void TTextTable::ChooseFont(const QString &name)
{
    if (TextCount == 0)
        return;
    // The font reaches the objects with the next store.
    CellRef(TextGrid::Text, 2, CurrentRow) = name;
    CopyIntoMarked(TextGrid::Text, 2, CurrentRow);
}

void TTextTable::MakeVariable()
{
    TBMObject *o = CurrentTextObject();
    if (!o)
        return;
    // A text that already is purely variable keeps its lines; the row is only loaded again.
    if ((o->TextFlags.Bits & (F::Variable | F::Fixed)) != F::Variable) {
        o->ClearLines();
        TBMJob &job = RequireCurrentJob();
        // No characters are added between the two calls, unlike in StoreFixedLines, so the text is
        // left without any.
        const TLetterPlace place = ObjectSelection ? ObjectSelection->TakeLettersOfText(*o) : TakeLettersOfText(job, *o);
        ReturnLettersOfText(job, *o, place);
        o->TextFlags.Bits = (o->TextFlags.Bits | F::Variable) & ~F::Fixed;
        o->Name = m_store.GetText(990);
    }
    // LoadRows makes the first marked text current, so the row is remembered and selected again.
    const int row = CurrentRow;
    LoadRows();
    SelectRow(row);
}

void TTextTable::MakeFixed()
{
    TBMObject *o = CurrentTextObject();
    if (!o)
        return;
    if ((o->TextFlags.Bits & (F::Variable | F::Fixed)) != F::Fixed) {
        o->Name = QStringLiteral("-");
        // The text is left without a line, and LayOutRows skips it in that state. The next store
        // adds at least one line, even for an empty cell.
        o->ClearLines();
        o->TextFlags.Bits = (o->TextFlags.Bits | F::Fixed) & ~F::Variable;
    }
    const int row = CurrentRow;
    LoadRows();
    SelectRow(row);
}

QStringList TTextTable::FontChoices() const
{
    // ScreenFonts, when set, replaces the TrueType list; the engraving fonts do not go through it.
    QStringList list = TrueTypeFonts ? (ScreenFonts ? ScreenFonts() : TrueTypeFontList()) : EngravingFontFiles();
    list.sort(Qt::CaseInsensitive);
    return list;
}

// ---- tool bar ----

void TTextTable::CleanSeparators()
{
    if (!CurrentJob)
        return;
    const QString sep = TextSeparator();
    const std::vector<TBMObject *> headers = TextHeaders(*CurrentJob);
    std::vector<int> rebuilt;
    for (std::size_t r = 0; r < headers.size(); ++r) {
        TBMObject &o = *headers[r];
        const QStringList before = o.Lines;
        for (int i = 1; i <= o.LineCount(); ++i)
            o.SetLine(i, CleanTextSeparators(o.GetLine(i), sep));
        // A fixed text's characters follow its lines at once.
        if (o.Lines != before && !IsVariable(o)) {
            // A copy is needed: StoreFixedLines clears the object's own list before it goes
            // through the lines it was given.
            const QStringList cleaned = o.Lines;
            StoreFixedLines(o, cleaned);
            rebuilt.push_back(int(r) + 1);
        }
    }
    // The cells are filled from the cleaned lines first, which also renews TextCount, the limit
    // LayOutRows tests its rows against.
    LoadRows();
    LayOutRows(rebuilt);
}

// Entry r - 1 belongs to row r, the same order TakeTextColumn expects. Without texts the list
// holds the first data row's placeholder.
QStringList TTextTable::TextColumn() const
{
    QStringList lines;
    for (int r = 1; r < RowCount(); ++r)
        lines << Cell(TextGrid::Text, 1, r);
    return lines;
}

// Surplus lines are ignored and rows without a line keep their text. Only cells change; the
// objects follow with the next store.
void TTextTable::TakeTextColumn(const QStringList &lines)
{
    for (int r = 1; r < RowCount() && r <= lines.size(); ++r)
        if (lines.at(r - 1) != Cell(TextGrid::Text, 1, r))
            CellRef(TextGrid::Text, 1, r) = lines.at(r - 1);
}

// ---- Apply ----

TTextTable::ApplyResult TTextTable::Apply(std::optional<TTextTableCellError> *error)
{
    if (error)
        error->reset();
    TBMJob &job = RequireCurrentJob();
    // Tested before anything is read or written, so a protected job loses only its marks on the
    // drawing.
    if (job.PasswordProtected) {
        UnmarkDrawing();
        return ApplyResult::Locked;
    }
    // Everything is checked before the first change.
    const std::optional<double> ideal = ReadFloatText(IdealWidthText);
    const std::optional<double> elFactor = ReadFloatText(EasyLayoutFactorText);
    if (!ideal || !elFactor) {
        if (error) {
            TTextTableCellError e;
            // Names the first unreadable setting, the width before the factor. It belongs to no
            // cell, so grid, column and row are not filled in.
            e.Message = m_store.GetText(88756).arg(!ideal ? IdealWidthText : EasyLayoutFactorText);
            *error = e;
        }
        return ApplyResult::Refused;
    }
    if (std::optional<TTextTableCellError> bad = CheckRows()) {
        if (error)
            *error = std::move(bad);
        return ApplyResult::Refused;
    }
    job.CondensingFactor = Real6Precision(*ideal / 100);
    job.CondensingMode = std::uint8_t(TextFitMode);
    // Has to come after CheckRows, whose numbers it relies on, and before WriteRows, which carries
    // the new Y cells into the objects.
    if (UseEasyLayout && TextCount > 0)
        ApplyEasyLayout();
    job.ElOption = UseEasyLayout ? EasyLayoutOption : 0;
    // Read again from the text, because ApplyEasyLayout may have shrunk the factor: 50.00 is
    // stored as 5000.
    job.ElFactor = RoundToInt32(ReadFloatText(EasyLayoutFactorText).value_or(*elFactor) * 100);
    if (ProgramOptions) {
        ProgramOptions->ELOption = job.ElOption;
        ProgramOptions->ELFactor = job.ElFactor;
    }
    // Laid out below, once the empty texts have their width.
    WriteRows();
    const std::vector<TBMObject *> headers = TextHeaders(job);
    for (TBMObject *o : headers) {
        if (o->Width == 0 && o->LineCount() == 1 && o->GetLine(1).isEmpty()) {
            // An empty text has no characters to give it a width, so its frame becomes a square.
            // This comes after WriteRows, which stored the 0 from the cell.
            o->Width = o->Height;
            // An empty text without any fit takes its flags from the default object, but stays
            // variable or fixed as it was.
            if ((o->TextFlags.Bits & F::FitMask) == 0 && DefaultObject)
                o->TextFlags.Bits = (DefaultObject->TextFlags.Bits & ~(F::Variable | F::Fixed))
                                    | (o->TextFlags.Bits & (F::Variable | F::Fixed));
        }
    }
    LayOutRows();
    // Comes last, as it works on the job after the texts were laid out; condensing mode 0 skips
    // it.
    if (job.CondensingMode != 0)
        ApplyJobTextFit(job);
    return ApplyResult::Done;
}

} // namespace lx
