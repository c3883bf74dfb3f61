/*
 * Edits text-list cells in bulk and rewrites the special texts they carry: counters, command rows,
 * file paths and check texts. The functions work on the shared grid from TextList(), reading
 * through Cell and writing through SetTextListCell, and data starts at row 1 and column 1 because
 * row 0 and column 0 are headers. The counter functions are the exception and touch just the
 * string they are given. The path functions share one way of splitting a cell at its last
 * separator and one way of choosing columns, and return how many cells they wrote.
 */
#include "texts/text_list_cell_tools.h"

#include <QDir>
#include <QFileInfo>

#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx {

// The commas are counted from the start of the cell: "@+CCT1,007,5" gives Head "@+CCT1,", Value
// "007" and Rest ",5". Joining the three parts gives the cell back unchanged. On false, parts is
// not touched.
bool SplitCellCounterValue(const QString &cell, TCellCounterParts &parts)
{
    if (!cell.contains(QLatin1String("@+")))
        return false;
    const qsizetype first = cell.indexOf(QLatin1Char(','));
    if (first < 0)
        return false;
    const qsizetype second = cell.indexOf(QLatin1Char(','), first + 1);
    if (second < 0)
        return false;
    parts.Head = cell.left(first + 1);
    parts.Value = cell.mid(first + 1, second - first - 1);
    parts.Rest = cell.mid(second);
    return true;
}

bool SetCellCounterValue(QString &cell, const QString &value)
{
    TCellCounterParts parts;
    if (!SplitCellCounterValue(cell, parts))
        return false;
    // Parsed just as a test; the typed text itself goes into the cell.
    try {
        ParseFieldNumber(value);
    } catch (const FieldNumberError &) {
        return false;
    }
    cell = parts.Head + value + parts.Rest;
    return true;
}

void ToggleJobEndsOfMarkedRows()
{
    TTextListGrid &g = TextList();
    if (!AnyTextListRowMarked()) {
        ToggleJobEnd(g.CurrentRow());
        return;
    }
    for (int r = 1; r < g.RowCount(); ++r)
        if (IsTextListRowMarked(r)) {
            ToggleJobEnd(r);
            UnmarkTextListRow(r);
        }
}

void InsertModulePrintingCommand(InsertedCommand command, int lengthColumn)
{
    // Makes sure row 1 starts with the module-printing command and tells whether a row was
    // inserted for it, which shifts the rows below by one.
    const auto ensureHead = [] {
        if (TextList().Cell(1, 1).contains(QLatin1String(":#moduleprinting")))
            return false;
        InsertTextListRow(1);
        SetTextListCell(1, 1, QStringLiteral(":#moduleprinting"));
        return true;
    };
    switch (command) {
    case InsertedCommand::ModulePrinting:
        ensureHead();
        break;
    case InsertedCommand::ModulePrintingWithLengths:
        // A head command already there is overwritten, not doubled. Length column 3 gives
        // ":#moduleprinting+:#DL3;".
        if (!TextList().Cell(1, 1).contains(QLatin1String(":#moduleprinting")))
            InsertTextListRow(1);
        SetTextListCell(1, 1, QStringLiteral(":#moduleprinting+:#DL") + QString::number(lengthColumn) + u';');
        break;
    // With row 4 current and no head yet, the head takes row 1, the chosen row becomes 5, and
    // ":#labelend" is inserted at 5, just above it. With a head present it goes in at 4.
    case InsertedCommand::LabelEnd: {
        // The row chosen moves down with the inserted head row.
        int row = TextList().CurrentRow();
        if (ensureHead())
            ++row;
        InsertTextListRow(row);
        SetTextListCell(1, row, QStringLiteral(":#labelend"));
        break;
    }
    }
}

namespace {

// Gives -1 without a separator, which CellFolderPart turns into an empty text and CellFileName,
// through mid(0), into the whole cell.
qsizetype LastSeparator(const QString &cell)
{
    return std::max(cell.lastIndexOf(QLatin1Char('\\')), cell.lastIndexOf(QLatin1Char('/')));
}

void SetBoth(int col, int row, const QString &text)
{
    // Outside the selection view SetTextListCell reaches TLSaveList itself.
    SetTextListCell(col, row, text);
}

} // namespace

QString CellFolderPart(const QString &cell)
{
    const qsizetype at = LastSeparator(cell);
    return at < 0 ? QString() : cell.left(at + 1);
}

QString CellFileName(const QString &cell)
{
    return cell.mid(LastSeparator(cell) + 1);
}

// Column 0, or one past the grid, gives an empty list, so the callers change nothing and return 0.
QList<int> FolderColumns(int selectedColumn)
{
    QList<int> cols;
    const int count = TextList().ColCount();
    if (selectedColumn >= 1 && selectedColumn < count)
        cols.append(selectedColumn);
    else if (selectedColumn == -1)
        for (int c = 1; c < count; ++c)
            cols.append(c);
    return cols;
}

int ReplaceCellFolders(const QString &folder, int selectedColumn)
{
    // Trailing slashes go, because one is added again before the file name.
    QString base = QDir::fromNativeSeparators(folder);
    while (base.endsWith(QLatin1Char('/')) && base.size() > 1)
        base.chop(1);
    int n = 0;
    for (int c : FolderColumns(selectedColumn))
        for (int r = 1; r < TextList().RowCount(); ++r) {
            const QString cell = TextList().Cell(c, r);
            if (CellFolderPart(cell).isEmpty())
                continue;
            SetBoth(c, r, base + QLatin1Char('/') + CellFileName(cell));
            ++n;
        }
    return n;
}

// The name is cut at its first dot, so "C:/a/part.v2.pdf" becomes "part". A cell without a folder
// is skipped whole and keeps its extension.
int RemoveCellFolderInfo(int selectedColumn)
{
    int n = 0;
    for (int c : FolderColumns(selectedColumn))
        for (int r = 1; r < TextList().RowCount(); ++r) {
            const QString cell = TextList().Cell(c, r);
            if (CellFolderPart(cell).isEmpty())
                continue;
            QString name = CellFileName(cell);
            if (name.isEmpty())
                continue;
            if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
                name.truncate(dot);
            SetBoth(c, r, name);
            ++n;
        }
    return n;
}

int AddCellFolders(const QString &folder, int selectedColumn)
{
    QString base = QDir::fromNativeSeparators(folder);
    while (base.endsWith(QLatin1Char('/')) && base.size() > 1)
        base.chop(1);
    const QDir dir(base);
    int n = 0;
    // The order decides between files of the same name: a cell filled in the ".pdf" pass now holds
    // a "/" and is skipped by the later passes. Cell "Part1" with files "part1.PDF" and
    // "part1.plt" gets the path of "part1.PDF", and is counted once.
    for (const char *ext : {".pdf", ".plt", ".wmf"}) {
        // Files from Windows: names compared without regard to case.
        QHash<QString, QString> names;
        for (const QString &entry : dir.entryList(QDir::Files))
            names.insert(entry.toLower(), entry);
        for (int c : FolderColumns(selectedColumn))
            for (int r = 1; r < TextList().RowCount(); ++r) {
                const QString cell = TextList().Cell(c, r);
                if (cell.isEmpty() || cell.contains(QLatin1Char('/')) || cell.contains(QLatin1Char('\\'))
                    || cell.contains(QLatin1String("..")))
                    continue;
                const auto it = names.constFind((cell + QLatin1String(ext)).toLower());
                if (it == names.constEnd())
                    continue;
                SetBoth(c, r, base + QLatin1Char('/') + it.value());
                ++n;
            }
    }
    return n;
}

// The sums start before the row loop and are not reset, so a row's text depends on the rows above
// it, and changing their order changes the result. Row 1 with "12" gives 4*1 + 9*2 = 22, so "22";
// row 2 with "3" adds 12 and gives "34". A total of 105 gives "05", and with no digits so far it
// is "00".
void AppendCheckDigitColumn()
{
    AppendTextListColumn();
    TTextListGrid &g = TextList();
    const int last = g.ColCount() - 1;
    std::int64_t odd = 0;
    std::int64_t even = 0;
    for (int r = 1; r < g.RowCount(); ++r) {
        // Stops before the new column, so the check texts do not feed into the sums.
        for (int c = 1; c < last; ++c)
            for (QChar ch : g.Cell(c, r)) {
                // Just "0" to "9" count; letters, signs and other scripts' digits are passed over.
                if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                    continue;
                const int d = ch.unicode() - '0';
                if (d % 2)
                    odd += 4 * d;
                else
                    even += 9 * d;
            }
        const QString total = QString::number(odd + even);
        SetTextListCell(last, r, total.size() < 2 ? QLatin1Char('0') + total : total.right(2));
    }
}

} // namespace lx
