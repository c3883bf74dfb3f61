/*
 * Keeps the text list in two grids: TextList is what is shown, TLSaveList the whole list behind
 * it. Edits pass through SetTextListCell and the insert and delete functions, which repeat them in
 * TLSaveList; while the list is reduced, SelectionRowMap supplies the row there. Backup and
 * restore copy one grid over the other, governed by TextListBackupHeld. Reading a cell goes
 * through ReadCell, which strips header tags and expands fields, following @#AT references to the
 * anchor cell of a run.
 */
#include "texts/text_list_model.h"

#include <algorithm>
#include <optional>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_flags.h"
#include "texts/column_list.h"
#include "texts/variable_fields.h"

namespace lx {

// While set, BackupTextList does nothing. A caller that needs a fresh copy clears it first.
bool TextListBackupHeld = false;
// Set during RestoreTextList, so that SetSaveListCell ignores writes meanwhile.
bool RestoringTextList = false;
// Also on after select all, when no row is hidden; row translation depends on the map, not on this
// flag.
bool SelectionViewActive = false;

// Index is the shown row, value its row in TLSaveList, -1 for a row without one. An empty map
// means that both grids have the same rows. Code that inserts, deletes or reorders shown rows must
// change the map with them.
std::vector<int> &SelectionRowMap()
{
    static std::vector<int> map;
    return map;
}

int SaveListRowOf(int row)
{
    const std::vector<int> &map = SelectionRowMap();
    // Without a map the row comes back unchecked, so callers test it against the size of
    // TLSaveList themselves.
    if (map.empty())
        return row;
    return row >= 0 && std::size_t(row) < map.size() ? map[std::size_t(row)] : -1;
}

namespace {

// Gives "#C255@" for "3#C255@". A tag without its closing "@" is taken to the end of the header.
QString ColorTagOf(const QString &header)
{
    if (!HasHeaderColorTag(header))
        return {};
    const qsizetype at = header.indexOf(QLatin1String("#C"));
    const qsizetype end = header.indexOf(QLatin1Char('@'), at);
    return end < 0 ? header.mid(at) : header.mid(at, end - at + 1);
}

QString WithoutColorTag(const QString &header)
{
    if (!HasHeaderColorTag(header))
        return header;
    // Cuts from the tag to the end, including what follows it, whereas RemoveColorTag keeps the
    // text behind the tag.
    return header.left(header.indexOf(QLatin1String("#C")));
}

// The header of a row moved to number n: its mark and colour tag kept.
QString MovedRowHeader(const QString &old, int n)
{
    // For example, "*4#C255@" moved to row 5 becomes "*5#C255@".
    QString h = QString::number(n);
    if (old.startsWith(QLatin1Char('*')))
        h.prepend(QLatin1Char('*'));
    return h + ColorTagOf(old);
}

// Whether the cells below row hold a run anchored on it (@#AT<row>#@).
bool AnchorsARun(const TTextListGrid &g, int col, int row)
{
    // FillVariableCellRun writes its references from the row right below the anchor, so looking at
    // that one cell is enough.
    return row + 1 < g.RowCount()
        && g.Cell(col, row + 1) == QStringLiteral("@#AT") + QString::number(row) + QStringLiteral("#@");
}

// Fields expanded for a cell: its own fields are on even where the label's
// are off (the grid shows them).
QString ExpandCellFields(QString text, int rowNumber)
{
    TPaintFlags &flags = FieldContext().PaintFlagsRef();
    const bool was = flags.VariableFieldsEnabled;
    flags.VariableFieldsEnabled = true;
    QString dest;
    // The flag is put back on an exception too, because ExpandCell catches FieldNumberError and
    // carries on.
    try {
        ExpandVariableFields(text, dest, rowNumber);
    } catch (...) {
        flags.VariableFieldsEnabled = was;
        throw;
    }
    flags.VariableFieldsEnabled = was;
    return dest;
}

// Expands the cell's own text or, for a reference, the text of its anchor cell, with the row's
// position in the run as the number. If a field number cannot be read, the raw cell is returned.
QString ExpandCell(const TTextListGrid &grid, int col, int row)
{
    const QString cell = grid.Cell(col, row);
    QString text = cell;
    int rowNumber = 1;
    try {
        if (cell.contains(QLatin1String("@#AT"))) {
            // Skips the four characters of "@#AT" at the start of the cell. "@#AT3#@" in row 5
            // gives anchor 3 and row number 5 - 3 + 1 = 3.
            const QString rest = cell.mid(4);
            const qsizetype h = rest.indexOf(QLatin1Char('#'));
            const int anchor = ParseFieldNumber(h < 0 ? rest : rest.left(h));
            text = grid.Cell(col, anchor);
            rowNumber = row - anchor + 1;
        }
        if (text.contains(QLatin1String("@#COPY"))) {
            const TCopyField copy = ParseCopyField(text);
            // Count rows in succession share one number: with a count of 2, rows 1 and 2 give 1,
            // rows 3 and 4 give 2. The max keeps a count of 0 from dividing by zero.
            if (!copy.SortedForm)
                rowNumber = (rowNumber - 1) / std::max(copy.Count, 1) + 1;
        }
        return ExpandCellFields(text, rowNumber);
    } catch (const FieldNumberError &) {
        return cell;
    }
}

// Treats the header row first, then the row headers, then data cells, of which just those with
// fields are expanded. jobEnds says whether the job-end tag is removed from a row header.
QString ReadCell(const TTextListGrid &grid, int col, int row, bool jobEnds)
{
    const QString cell = grid.Cell(col, row);
    if (row == 0) {
        if (HasHeaderColorTag(cell))
            return WithoutColorTag(cell);
        if (cell.contains(QLatin1String("#V")))
            return LanguagePropertyDialog().GetText(94000);
        if (cell.contains(QLatin1String("#P")))
            return LanguagePropertyDialog().GetText(94001);
        return cell;
    }
    if (col == 0) {
        QString h = WithoutColorTag(cell);
        if (jobEnds && h.contains(QLatin1String("#JE"), Qt::CaseInsensitive))
            h.remove(QLatin1String("#JE@"), Qt::CaseInsensitive);
        return h;
    }
    // A cell counter needs the expansion as much as the "@#" fields.
    if (!cell.contains(QLatin1String("@#")) && !cell.contains(QLatin1String("@+CCT"))) {
        // Two of these commands have a caption of their own; a cell with another ":#" text reads
        // as empty.
        if (cell.contains(QLatin1String(":#"))) {
            if (cell.contains(QLatin1String(":#moduleprinting")))
                return LanguagePropertyDialog().GetText(39402);
            if (cell.contains(QLatin1String(":#labelend")))
                return LanguagePropertyDialog().GetText(39403);
            return {};
        }
        return cell;
    }
    return ExpandCell(grid, col, row);
}

// Both grids, or TextList alone.
void InsertRowIn(TTextListGrid &g, int n)
{
    n = std::clamp(n, 1, g.RowCount());
    g.SetCell(0, 0, QString());
    g.SetRowCount(g.RowCount() + 1);
    const int last = g.RowCount() - 1;
    // Runs from the bottom up, so that each row is copied before it is overwritten. With data rows
    // 1 to 3 and n = 2, row 3 moves to 4, then 2 to 3.
    for (int r = last; r > n; --r) {
        for (int c = 1; c < g.ColCount(); ++c)
            g.SetCell(c, r, g.Cell(c, r - 1));
        g.SetCell(0, r, MovedRowHeader(g.Cell(0, r - 1), r));
    }
    for (int c = 1; c < g.ColCount(); ++c)
        g.SetCell(c, n, QString());
    g.SetCell(0, n, QString::number(n));
}

// Refuses, leaving the grid unchanged, when just one data row is left or n is not a data row.
// Callers rely on the result to decide whether the row map must change.
bool DeleteRowIn(TTextListGrid &g, int n)
{
    if (g.RowCount() <= 2 || n < 1 || n >= g.RowCount())
        return false;
    const int last = g.RowCount() - 1;
    // Runs from the top down, the reverse of inserting, since here each row takes the content of
    // the one below.
    for (int r = n; r < last; ++r) {
        for (int c = 1; c < g.ColCount(); ++c)
            g.SetCell(c, r, g.Cell(c, r + 1));
        g.SetCell(0, r, MovedRowHeader(g.Cell(0, r + 1), r));
    }
    g.SetRowCount(last);
    return true;
}

void InsertColumnIn(TTextListGrid &g, int n, int width)
{
    n = std::clamp(n, 1, g.ColCount());
    g.SetCell(0, 0, QString());
    g.SetColCount(g.ColCount() + 1);
    const int last = g.ColCount() - 1;
    for (int c = last; c > n; --c) {
        for (int r = 1; r < g.RowCount(); ++r)
            g.SetCell(c, r, g.Cell(c - 1, r));
        // A moved column gets the default header of its new place; of its old header the colour
        // tag alone is kept.
        g.SetCell(c, 0, DefaultColumnHeader(c) + ColorTagOf(g.Cell(c - 1, 0)));
    }
    for (int r = 1; r < g.RowCount(); ++r)
        g.SetCell(n, r, QString());
    g.SetCell(n, 0, DefaultColumnHeader(n));
    g.SetColWidth(n, width);
    // Widths are not moved along with the columns, so the added last column needs one as well.
    g.SetColWidth(last, width);
}

// Like DeleteRowIn, keeps at least one data column and reports whether anything was removed.
bool DeleteColumnIn(TTextListGrid &g, int n)
{
    if (g.ColCount() <= 2 || n < 1 || n >= g.ColCount())
        return false;
    const int last = g.ColCount() - 1;
    for (int c = n; c < last; ++c) {
        for (int r = 1; r < g.RowCount(); ++r)
            g.SetCell(c, r, g.Cell(c + 1, r));
        g.SetCell(c, 0, DefaultColumnHeader(c) + ColorTagOf(g.Cell(c + 1, 0)));
    }
    g.SetColCount(last);
    return true;
}

void SetHeader(int col, int row, const QString &text)
{
    SetTextListCell(col, row, text);
}

// Reads the number between open and close, for example 255 from "#C255@", and uses the first tag
// if there are several. -1 means there is no tag; without a closing character the rest of the text
// is taken.
std::int32_t TagNumber(const QString &text, const QString &open, QChar close)
{
    const qsizetype at = text.indexOf(open);
    if (at < 0)
        return -1;
    const qsizetype from = at + open.size();
    const qsizetype end = text.indexOf(close, from);
    return ParseFieldNumber(end < 0 ? text.mid(from) : text.mid(from, end - from));
}

QString RemoveColorTag(const QString &header)
{
    if (!HasHeaderColorTag(header))
        return header;
    const qsizetype at = header.indexOf(QLatin1String("#C"));
    const qsizetype end = header.indexOf(QLatin1Char('@'), at);
    QString h = header;
    // Removes the tag alone: "3#C255@#JE@" becomes "3#JE@".
    h.remove(at, end < 0 ? h.size() - at : end - at + 1);
    return h;
}

} // namespace

QString GetTextListCellText(int col, int row)
{
    return ReadCell(TextList(), col, row, true);
}

QString ShownTextListCellText(int col, int row)
{
    TFieldContext &context = FieldContext();
    TPaintFlags &flags = context.PaintFlagsRef();
    // Saves the output state when constructed and puts it back in the destructor, also when the
    // expansion throws. The two references must stay declared first, because the members after
    // them are initialised from them.
    struct Restore {
        TFieldContext &context;
        TPaintFlags &flags;
        bool printer = flags.PrinterOutputActive;
        bool pdf = flags.PdfOutputActive;
        GlobalCounterOutput *output = context.CounterOutput;
        ~Restore()
        {
            flags.PrinterOutputActive = printer;
            flags.PdfOutputActive = pdf;
            context.CounterOutput = output;
        }
    } restore{context, flags};
    // The cell is expanded as if no printer or PDF output were running and without a counter
    // output.
    flags.PrinterOutputActive = false;
    flags.PdfOutputActive = false;
    context.CounterOutput = nullptr;
    return GetTextListCellText(col, row);
}

QString GetSaveListCellText(int col, int row)
{
    // false keeps the job-end tag, so it survives in the headers of a reduced list.
    return ReadCell(TLSaveList(), col, row, false);
}

// Returns the field text when the cell has to be numbered label by label, and nullopt when it can
// be expanded like other cells.
std::optional<QString> CellCounterFields(const TTextListGrid &g, const QString &cell, int col, int row)
{
    const TProgramOptionValues *options = FieldContext().OptionsPtr();
    if (!options || row < 1 || col < 1 || !cell.contains(QLatin1String("@#")))
        return std::nullopt;
    QString text = cell;
    if (cell.contains(QLatin1String("@#AT"))) {
        const QString rest = cell.mid(4);
        const qsizetype h = rest.indexOf(QLatin1Char('#'));
        try {
            // A reference is replaced by its anchor's text, since the anchor row may be absent
            // from a reduced list.
            text = g.Cell(col, ParseFieldNumber(h < 0 ? rest : rest.left(h)));
        } catch (const FieldNumberError &) {
            return std::nullopt;
        }
    }
    if (!GlobalCountersNamedIn(text, *options).empty())
        return text;
    const bool labelCounter = text.contains(QLatin1String("@#CNT")) || text.contains(QLatin1String("@#FCNT"));
    // A label counter stays a field just where it stands alone. If row 3 holds one and row 4 holds
    // "@#AT3#@", both belong to a run and are numbered by their position in it.
    if (labelCounter && !cell.contains(QLatin1String("@#AT")) && !AnchorsARun(g, col, row))
        return text;
    return std::nullopt;
}

// rowNumber counts for cells that CellCounterFields keeps as fields; for the others the position
// in the list decides.
QString GetTextListCellTextForLabel(int col, int row, int rowNumber)
{
    if (const std::optional<QString> fields = CellCounterFields(TextList(), TextList().Cell(col, row), col, row))
        return ExpandCellFields(*fields, rowNumber);
    return GetTextListCellText(col, row);
}

void ResetTextList(bool clearVariableTexts, TTextListGrid &grid)
{
    ResetTextList(grid, TextListDefaultsFromOptions());
    // The map describes the rows of TextList, so resetting another grid must leave it alone.
    if (&grid == &TextList())
        SelectionRowMap().clear();
    if (!clearVariableTexts || !CurrentJob)
        return;
    TBMJob &job = *CurrentJob;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        // Empties the data headers whose text flag 0 is set and whose name is a valid column list;
        // other objects keep their content.
        if (o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(0) && IsValidColumnList(o.Name, false)) {
            o.ClearLines();
            o.ClearQuantities();
        }
    }
}

void BackupTextList()
{
    if (TextListBackupHeld)
        return;
    TextListBackupHeld = true;
    // Copies the whole grid, hence to be reached just while TextList holds every row.
    TLSaveList() = TextList();
}

void RestoreTextList()
{
    RestoringTextList = true;
    // Lets the next BackupTextList take a new copy.
    TextListBackupHeld = false;
    const int curCol = TextList().CurrentCol();
    const int curRow = TextList().CurrentRow();
    TextList() = TLSaveList();
    // The current cell keeps its column and row numbers from before the exchange.
    TextList().SetCurrentCell(curCol, curRow);
    // Both grids have the same rows again, so a leftover map would send later edits to wrong rows.
    SelectionRowMap().clear();
    RestoringTextList = false;
}

void SetSaveListCell(int col, int row, const QString &text)
{
    if (RestoringTextList || col < 0 || row < 0)
        return;
    TTextListGrid &save = TLSaveList();
    int target = SaveListRowOf(row);
    if (target < 0) {
        // A shown row without a row of the full list: it gets a new last row.
        target = std::max(save.RowCount(), 1);
        std::vector<int> &map = SelectionRowMap();
        // Rows between the old end of the map and this one are entered as -1, without a
        // counterpart.
        if (std::size_t(row) >= map.size())
            map.resize(std::size_t(row) + 1, -1);
        map[std::size_t(row)] = target;
    }
    if (col >= save.ColCount() || target >= save.RowCount())
        save.SetSize(std::max(save.ColCount(), col + 1), std::max(save.RowCount(), target + 1));
    save.SetCell(col, target, text);
}

// Writes to both grids and enlarges them as needed. Code that wants to change the shown list alone
// must call SetCell on the grid instead.
void SetTextListCell(int col, int row, const QString &text)
{
    TTextListGrid &list = TextList();
    if (col >= list.ColCount() || row >= list.RowCount())
        list.SetSize(std::max(list.ColCount(), col + 1), std::max(list.RowCount(), row + 1));
    list.SetCell(col, row, text);
    SetSaveListCell(col, row, text);
}

void InsertTextListRow(int row)
{
    TTextListGrid &list = TextList();
    row = std::clamp(row, 1, list.RowCount());
    std::vector<int> &map = SelectionRowMap();
    if (map.empty()) {
        InsertRowIn(list, row);
        InsertRowIn(TLSaveList(), std::min(row, TLSaveList().RowCount()));
        return;
    }
    // In the selection view: in front of the full-list row the shown row came from.
    int target = row < int(map.size()) ? map[std::size_t(row)] : -1;
    // A shown row without a counterpart, or a position past the last shown row, puts the new row
    // at the end of the whole list.
    if (target < 1)
        target = TLSaveList().RowCount();
    InsertRowIn(list, row);
    InsertRowIn(TLSaveList(), target);
    // Raised before the new entry goes in, which must keep target itself. With map 0, 2, 5 and row
    // 2, target is 5: the entries become 0, 2, 6 and then 0, 2, 5, 6.
    for (int &m : map)
        if (m >= target)
            ++m;
    // insert needs a position inside the map or at its end, so a shorter map is filled up first.
    if (std::size_t(row) > map.size())
        map.resize(std::size_t(row), -1);
    map.insert(map.begin() + row, target);
}

void DeleteTextListRow(int row)
{
    TTextListGrid &list = TextList();
    if (list.RowCount() <= 2 || row < 1 || row >= list.RowCount())
        return;
    std::vector<int> &map = SelectionRowMap();
    if (map.empty()) {
        DeleteRowIn(list, row);
        DeleteRowIn(TLSaveList(), row);
        return;
    }
    // Looked up before the map entry is erased. Deleting shown row 1 with map 0, 2, 5 removes row
    // 2 of the whole list and leaves the map 0, 4.
    const int target = SaveListRowOf(row);
    DeleteRowIn(list, row);
    if (std::size_t(row) < map.size())
        map.erase(map.begin() + row);
    if (target >= 1 && DeleteRowIn(TLSaveList(), target)) {
        for (int &m : map)
            if (m > target)
                --m;
    }
}

// Leaves the row map alone: a caller that passes TLSaveList has to correct it, as
// DeleteMarkedTextListRows does.
bool DeleteGridRow(TTextListGrid &grid, int row)
{
    return DeleteRowIn(grid, row);
}

void AppendTextListRow()
{
    InsertTextListRow(TextList().RowCount());
}

// Both grids have the same columns even in a reduced view, so columns need no map.
void InsertTextListColumn(int col)
{
    const int width = TextListDefaultsFromOptions().ColumnWidth;
    InsertColumnIn(TextList(), col, width);
    InsertColumnIn(TLSaveList(), col, width);
}

void DeleteTextListColumn(int col)
{
    if (DeleteColumnIn(TextList(), col))
        DeleteColumnIn(TLSaveList(), col);
}

// Unlike InsertTextListColumn, this touches neither the existing headers nor the corner cell.
void AppendTextListColumn()
{
    const int width = TextListDefaultsFromOptions().ColumnWidth;
    for (TTextListGrid *g : {&TextList(), &TLSaveList()}) {
        const int n = g->ColCount();
        g->SetColCount(n + 1);
        g->SetCell(n, 0, DefaultColumnHeader(n));
        g->SetColWidth(n, width);
    }
}

// The fields #CNT and #COPY begin with "#C" as well, so a header containing one of them counts as
// having no colour.
bool HasHeaderColorTag(const QString &text)
{
    return text.contains(QLatin1String("#C")) && !text.contains(QLatin1String("#CNT")) &&
           !text.contains(QLatin1String("#COPY")) && !text.contains(QLatin1String("#copies"));
}

void SetColumnColor(int col, std::int32_t color)
{
    // The tag is appended, and TagNumber reads the first one, so an earlier colour has to be
    // removed beforehand to let the new one show.
    SetHeader(col, 0, TextList().Cell(col, 0) + QStringLiteral("#C") + QString::number(color) + QLatin1Char('@'));
}

void SetRowColor(int row, std::int32_t color)
{
    SetHeader(0, row, TextList().Cell(0, row) + QStringLiteral("#C") + QString::number(color) + QLatin1Char('@'));
}

std::int32_t GetColumnColor(int col)
{
    const QString h = TextList().Cell(col, 0);
    return HasHeaderColorTag(h) ? TagNumber(h, QStringLiteral("#C"), QLatin1Char('@')) : 0xC0C0C0;
}

std::int32_t GetRowColor(int row)
{
    const QString h = TextList().Cell(0, row);
    return HasHeaderColorTag(h) ? TagNumber(h, QStringLiteral("#C"), QLatin1Char('@')) : 0xC0C0C0;
}

void DeleteColumnColor()
{
    const int col = TextList().CurrentCol();
    SetHeader(col, 0, RemoveColorTag(TextList().Cell(col, 0)));
}

void DeleteRowColor()
{
    const int row = TextList().CurrentRow();
    SetHeader(0, row, RemoveColorTag(TextList().Cell(0, row)));
}

// Cuts the text at the first tag before adding the new one: "Milk#TC255;" with 128 becomes
// "Milk#TC128;". Colour 0 means no tag, which matches what GetTextColorTag returns for an untagged
// text.
void SetTextColorTag(QString &text, std::int32_t color)
{
    const qsizetype at = text.indexOf(QLatin1String("#TC"));
    if (at >= 0)
        text.truncate(at);
    if (color != 0)
        text += QStringLiteral("#TC") + QString::number(color) + QLatin1Char(';');
}

std::int32_t GetTextColorTag(const QString &text)
{
    const std::int32_t v = TagNumber(text, QStringLiteral("#TC"), QLatin1Char(';'));
    return v < 0 ? 0 : v;
}

void RemoveTextColorTags(QString &text)
{
    // Continues at the place of the removed tag, where another may follow directly:
    // "a#TC5;b#TC7;c" ends as "abc". A tag without ";" stays and ends the loop.
    for (qsizetype at = text.indexOf(QLatin1String("#TC")); at >= 0; at = text.indexOf(QLatin1String("#TC"), at)) {
        const qsizetype end = text.indexOf(QLatin1Char(';'), at);
        if (end < 0)
            break;
        text.remove(at, end - at + 1);
    }
}

void ToggleJobEnd(int row)
{
    QString h = TextList().Cell(0, row);
    if (h.contains(QLatin1String("#JE@")))
        h.remove(QLatin1String("#JE@"));
    else
        h += QStringLiteral("#JE@");
    SetHeader(0, row, h);
}

// Fills the cells below an anchor with references to it: down to the last row, or for as many rows
// as an @#FN field states, adding rows where the list is too short.
void FillVariableCellRun(int col, int row)
{
    const QString cell = TextList().Cell(col, row);
    if (!cell.contains(QLatin1String("@#")))
        return;
    const QString ref = QStringLiteral("@#AT") + QString::number(row) + QStringLiteral("#@");
    const qsizetype fn = cell.indexOf(QLatin1String("@#FN"));
    if (fn < 0) {
        for (int r = row + 1; r < TextList().RowCount(); ++r)
            SetTextListCell(col, r, ref);
        return;
    }
    const QString rest = cell.mid(fn + 4);
    const qsizetype h = rest.indexOf(QLatin1Char('#'));
    const int n = ParseFieldNumber(h < 0 ? rest : rest.left(h));
    // The anchor counts as the first row of the run: with row 2 and n = 3 the references go into
    // rows 3 and 4.
    const int lastRunRow = row + n - 1;
    // Determined before the loop, because the appended rows change RowCount.
    const bool grows = lastRunRow >= TextList().RowCount();
    for (int r = row + 1; r <= lastRunRow; ++r) {
        if (r >= TextList().RowCount())
            AppendTextListRow();
        SetTextListCell(col, r, ref);
    }
    if (grows)
        AppendTextListRow(); // one empty row after the run
}

int GetVariableAnchorRow(int col, int row)
{
    const QString cell = TextList().Cell(col, row);
    // A cell that is no reference answers with the list's current row, not with the row passed in.
    if (!cell.contains(QLatin1String("@#AT")))
        return TextList().CurrentRow();
    const QString rest = cell.mid(4);
    const qsizetype h = rest.indexOf(QLatin1Char('#'));
    return ParseFieldNumber(h < 0 ? rest : rest.left(h));
}

// Can start from a referring cell of the run: clears the anchor, then the references below it up
// to the first cell that is none, so a run that follows with its own anchor is kept.
void ClearVariableCellRun(int col, int row)
{
    const int anchor = GetVariableAnchorRow(col, row);
    if (anchor < 1 || anchor >= TextList().RowCount())
        return;
    SetTextListCell(col, anchor, QString());
    for (int r = anchor + 1; r < TextList().RowCount(); ++r) {
        if (!TextList().Cell(col, r).contains(QLatin1String("#AT")))
            break;
        SetTextListCell(col, r, QString());
    }
}

bool IsTextListRowEmpty(int row)
{
    const TTextListGrid &g = TextList();
    for (int c = 1; c < g.ColCount(); ++c)
        if (!g.Cell(c, row).isEmpty())
            return false;
    return true;
}

int TextListRecordCount()
{
    int last = TextList().RowCount() - 1;
    // Just trailing empty rows are left out; gaps count. With six rows and text in rows 1 and 4
    // the result is 4, and an empty list still gives 1.
    while (last > 1 && IsTextListRowEmpty(last))
        --last;
    return std::max(1, last);
}

bool IsTextListEmpty()
{
    // Needs exactly one data row, so a list with two empty rows does not count as empty.
    return TextList().RowCount() == 2 && IsTextListRowEmpty(1);
}

void FillTextListRange(int col1, int row1, int col2, int row2)
{
    // Read once before the loop; the corners may be given in either order, but the text comes from
    // the first.
    const QString text = TextList().Cell(col1, row1);
    for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c)
        for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
            if (c < TextList().ColCount() && r < TextList().RowCount())
                SetTextListCell(c, r, text);
}

} // namespace lx
