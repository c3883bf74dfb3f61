/*
 * Edits a text list as modules bounded by command rows in column 1. LoadFromGrid copies the list,
 * Prepare wraps a list without modules in an opening command and an end row, the editing calls
 * then change rows and columns, and Finish and SaveToGrid bring the result back, in that order. A
 * module's settings live in the end row below it, so they are found by searching downwards;
 * BuildModuleSettings and ParseModuleSettings turn them into that row's text and back.
 */
#include "texts/module_editor.h"

#include "i18n/language_text_store.h"

namespace lx {

namespace {

bool Has(const QString &text, const char *what)
{
    return text.contains(QLatin1String(what));
}

// The text up to the first occurrence of stop (all of it without one); rest
// becomes what follows that occurrence.
QString TakeUntil(QString &rest, QChar stop)
{
    const qsizetype at = rest.indexOf(stop);
    if (at < 0) {
        const QString all = rest;
        rest.clear();
        return all;
    }
    const QString part = rest.left(at);
    rest = rest.mid(at + 1);
    return part;
}

} // namespace

// The order of the parts matters, as ParseModuleSettings reads copies and marker by position.
// Three copies and a marker of default size and place with comment A give
// ":#copies3;:#marker10,10,10,A;".
std::optional<QString> BuildModuleSettings(const TModuleSettings &s)
{
    bool ok = false;
    const int copies = s.Copies.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    QString text;
    // One copy or fewer is not written; ParseModuleSettings gives "1" when the command is absent.
    if (copies > 1)
        text += QStringLiteral(":#copies") + s.Copies + u';';
    if (s.ShowComment) {
        text += QStringLiteral(":#marker") + s.Size + u',' + s.X + u',' + s.Y + u',';
        if (s.CommentText)
            text += s.Comment;
        text += u';';
    }
    if (s.LabelCut)
        text += QStringLiteral(":%cutlabel;");
    if (s.Pause)
        text += QStringLiteral(":#pause;");
    return text;
}

void ParseModuleSettings(const QString &endRow, TModuleSettings &s)
{
    const qsizetype semi = endRow.indexOf(u';');
    QString rest = semi < 0 ? QString() : endRow.mid(semi + 1);
    if (Has(rest, ":#copies")) {
        // Both ":#copies" and ":#marker" are 8 characters long: ":#copies3;:#marker..." becomes
        // "3;:#marker...", from which TakeUntil returns 3.
        rest = rest.mid(8);
        s.Copies = TakeUntil(rest, u';');
    } else {
        s.Copies = QStringLiteral("1");
    }
    if (Has(rest, ":#marker")) {
        s.ShowComment = true;
        rest = rest.mid(8);
        s.Size = TakeUntil(rest, u',');
        s.X = TakeUntil(rest, u',');
        s.Y = TakeUntil(rest, u',');
        // Only the first three commas split, so the comment may hold commas itself; it ends at the
        // semicolon.
        s.Comment = TakeUntil(rest, u';');
        s.CommentText = !s.Comment.isEmpty();
    } else {
        s.ShowComment = false;
    }
    // rest has been cut by now, so both flags are looked for in the full settings text, wherever
    // they stand.
    s.LabelCut = Has(endRow.mid(semi + 1), ":%cutlabel");
    s.Pause = Has(endRow.mid(semi + 1), ":#pause");
}

QString ModuleCellCaption(const QString &cell, TLanguagePropertyDialog &store)
{
    if (Has(cell, ModulePrintingCommand))
        return store.GetText(39402);
    if (Has(cell, LabelEndCommand))
        return store.GetText(39403);
    return {};
}

TModuleEditor::TModuleEditor(QString newRowText) : NewRowText(std::move(newRowText)) {}

void TModuleEditor::LoadFromGrid(const TTextListGrid &grid)
{
    Grid = TTextListGrid();
    Grid.SetSize(grid.ColCount(), grid.RowCount());
    for (int c = 0; c < grid.ColCount(); ++c) {
        Grid.SetColWidth(c, grid.ColWidth(c));
        for (int r = 0; r < grid.RowCount(); ++r)
            Grid.SetCell(c, r, grid.Cell(c, r));
    }
    Grid.SetCurrentCell(1, 1);
}

void TModuleEditor::SaveToGrid(TTextListGrid &grid) const
{
    grid.ClearCells();
    grid.SetSize(Grid.ColCount(), Grid.RowCount());
    for (int c = 0; c < Grid.ColCount(); ++c) {
        grid.SetColWidth(c, Grid.ColWidth(c));
        for (int r = 0; r < Grid.RowCount(); ++r)
            grid.SetCell(c, r, Grid.Cell(c, r));
    }
}

bool TModuleEditor::IsEndRow(int row) const
{
    return Has(Col1(row), LabelEndCommand);
}

bool TModuleEditor::IsCommandRow(int row) const
{
    return Has(Col1(row), ":#");
}

int TModuleEditor::FindModuleEnd(int row) const
{
    // The search starts with row itself, so on an end row that same row is returned.
    for (int r = std::max(row, 1); r < Grid.RowCount(); ++r)
        if (IsEndRow(r))
            return r;
    return -1;
}

int TModuleEditor::EndRowCount() const
{
    int n = 0;
    for (int r = 1; r < Grid.RowCount(); ++r)
        n += IsEndRow(r) ? 1 : 0;
    return n;
}

// Opens an empty row at row; a row equal to the row count appends. Header cells from there on hold
// plain row indices until NumberModuleRows replaces them with module numbers.
void TModuleEditor::InsertModuleRow(int row)
{
    row = std::clamp(row, 1, Grid.RowCount());
    Grid.SetCell(0, 0, QString());
    Grid.SetRowCount(Grid.RowCount() + 1);
    // Runs from the bottom up so that a row is copied before it is overwritten: inserting at 2
    // into rows 0 to 3 moves 3 to 4, then 2 to 3.
    for (int r = Grid.RowCount() - 1; r > row; --r) {
        for (int c = 1; c < Grid.ColCount(); ++c)
            Grid.SetCell(c, r, Grid.Cell(c, r - 1));
        Grid.SetCell(0, r, QString::number(r));
    }
    for (int c = 1; c < Grid.ColCount(); ++c)
        Grid.SetCell(c, row, QString());
    Grid.SetCell(0, row, QString::number(row));
}

bool TModuleEditor::DeleteModuleRow(int row, bool force)
{
    if (Grid.RowCount() <= 3 || row < 1 || row >= Grid.RowCount())
        return false;
    if (!force && (Has(Col1(row), ModulePrintingCommand) || IsEndRow(row)))
        return false;
    const int last = Grid.RowCount() - 1;
    for (int r = row; r < last; ++r) {
        for (int c = 1; c < Grid.ColCount(); ++c)
            Grid.SetCell(c, r, Grid.Cell(c, r + 1));
        Grid.SetCell(0, r, QString::number(r));
    }
    Grid.SetRowCount(last);
    return true;
}

// Past column 1, contents and widths move right but headings do not: the columns from col on get
// default headings.
void TModuleEditor::InsertModuleColumn(int col)
{
    col = std::clamp(col, 1, Grid.ColCount());
    Grid.SetCell(0, 0, QString());
    Grid.SetColCount(Grid.ColCount() + 1);
    const int last = Grid.ColCount() - 1;
    // The commands stay in column 1: there the grid only grows at the right.
    if (col == 1) {
        Grid.SetCell(last, 0, DefaultColumnHeader(last));
        return;
    }
    for (int c = last; c > col; --c) {
        for (int r = 1; r < Grid.RowCount(); ++r)
            Grid.SetCell(c, r, Grid.Cell(c - 1, r));
        Grid.SetColWidth(c, Grid.ColWidth(c - 1));
    }
    for (int r = 1; r < Grid.RowCount(); ++r)
        Grid.SetCell(col, r, QString());
    Grid.SetColWidth(col, DefaultTextListColumnWidth);
    for (int c = col; c <= last; ++c)
        Grid.SetCell(c, 0, DefaultColumnHeader(c));
}

void TModuleEditor::RemoveLastModuleColumn()
{
    if (Grid.ColCount() > 2)
        Grid.SetColCount(Grid.ColCount() - 1);
}

// Text rows 2 and 3, an end row 4 and a text row 5 get 1, 1, nothing and 2. It must follow a
// change of rows, which leaves other numbers in the header cells.
void TModuleEditor::NumberModuleRows()
{
    Grid.SetCell(0, 1, QString());
    int number = 1;
    for (int r = 2; r < Grid.RowCount(); ++r) {
        if (IsEndRow(r)) {
            Grid.SetCell(0, r, QString());
            ++number;
        } else {
            Grid.SetCell(0, r, QString::number(number));
        }
    }
}

TModuleEditor::TWidthColumn TModuleEditor::Prepare()
{
    if (!Has(Col1(1), ModulePrintingCommand)) {
        // Only a list of the header and one blank row counts as empty; it ends up as opening
        // command, NewRowText and end row.
        bool empty = Grid.RowCount() == 2;
        for (int c = 1; empty && c < Grid.ColCount(); ++c)
            empty = Grid.Cell(c, 1).isEmpty();
        if (empty)
            Grid.SetCell(1, 1, NewRowText);
        InsertModuleRow(1);
        Grid.SetCell(1, 1, QStringLiteral(":#moduleprinting;"));
        InsertModuleRow(Grid.RowCount());
        Grid.SetCell(1, Grid.RowCount() - 1, QStringLiteral(":#labelend;"));
    }
    NumberModuleRows();
    TWidthColumn width;
    const QString head = Col1(1);
    if (Has(head, ":#DL")) {
        constexpr int prefix = 21; // ":#moduleprinting;:#DL"
        // The column is expected directly behind the command: ":#moduleprinting;:#DL3;" without
        // its first 21 characters gives 3.
        QString rest = head.mid(prefix);
        width.Used = true;
        width.Column = TakeUntil(rest, u';');
    }
    return width;
}

void TModuleEditor::Finish(bool used, const QString &column)
{
    if (used)
        Grid.SetCell(1, 1, QStringLiteral(":#moduleprinting;:#DL") + column + u';');
}

bool TModuleEditor::ReadModuleAt(int row, TModuleSettings &settings) const
{
    const int end = FindModuleEnd(row);
    if (end < 0)
        return false;
    ParseModuleSettings(Col1(end), settings);
    return true;
}

bool TModuleEditor::ChangeModule(int row, const QString &settingsText)
{
    const int end = FindModuleEnd(row);
    if (end < 0)
        return false;
    Grid.SetCell(1, end, QStringLiteral(":#labelend;") + settingsText);
    return true;
}

bool TModuleEditor::InsertModuleEnd(int row, const QString &settingsText)
{
    if (row <= 1 || row >= Grid.RowCount())
        return false;
    const QString end = QStringLiteral(":#labelend;") + settingsText;
    const QString above = Col1(row - 1);
    // Text stands above, so the new end row closes it off, and the old content of row starts the
    // next module.
    if (!Has(above, LabelEndCommand) && !Has(above, ModulePrintingCommand)) {
        const bool wasEnd = IsEndRow(row);
        InsertModuleRow(row);
        Grid.SetCell(1, row, end);
        // The row pushed down was an end row itself; without a text row between them its module
        // would be empty.
        if (wasEnd) {
            InsertModuleRow(row + 1);
            Grid.SetCell(1, row + 1, NewRowText);
        }
    } else {
        // Directly below a command the new module has no text yet, so it gets a row first.
        InsertModuleRow(row);
        Grid.SetCell(1, row, NewRowText);
        InsertModuleRow(row + 1);
        Grid.SetCell(1, row + 1, end);
    }
    NumberModuleRows();
    return true;
}

bool TModuleEditor::DeleteModule(int row, int *newCurrentRow)
{
    if (row < 2 || row >= Grid.RowCount() || EndRowCount() <= 1)
        return false;
    int start = row;
    // Climbs to the command that bounds the module above, the opening one or an end row; the
    // module starts one row below it.
    while (start >= 1 && !IsEndRow(start) && !Has(Col1(start), ModulePrintingCommand))
        --start;
    const int first = start + 1;
    // A module without its end row below is left alone.
    if (FindModuleEnd(first) < 0)
        return false;
    // Each deletion moves the next row up to first, so the index stays. A refused deletion must
    // leave the loop, or it would never end.
    while (first < Grid.RowCount() && !IsEndRow(first))
        if (!DeleteModuleRow(first, true))
            break;
    if (first < Grid.RowCount() && IsEndRow(first))
        DeleteModuleRow(first, true);
    // Deleting a module in rows 4 and 5, the last of the grid, leaves rows 0 to 3, so row 3
    // becomes current.
    if (newCurrentRow)
        *newCurrentRow = std::min(first, Grid.RowCount() - 1);
    NumberModuleRows();
    return true;
}

bool TModuleEditor::InsertTextRow(int row)
{
    if (row <= 1 || row >= Grid.RowCount())
        return false;
    InsertModuleRow(row);
    NumberModuleRows();
    return true;
}

bool TModuleEditor::DeleteTextRow(int row)
{
    if (row < 1 || row >= Grid.RowCount())
        return false;
    // A text row goes only when another one touches it, so that its module keeps at least one.
    const bool aboveText = row > 1 && !IsCommandRow(row - 1);
    const bool belowText = row + 1 < Grid.RowCount() && !IsCommandRow(row + 1);
    bool done = false;
    if (aboveText || belowText)
        done = DeleteModuleRow(row, false);
    NumberModuleRows();
    return done;
}

void TModuleEditor::InsertTextColumn(int col)
{
    InsertModuleColumn(col);
    NumberModuleRows();
}

void TModuleEditor::DeleteTextColumn(int col)
{
    // Column 1 holds the commands; from another column it is the last one that is removed.
    if (col != 1)
        RemoveLastModuleColumn();
    NumberModuleRows();
}

} // namespace lx
