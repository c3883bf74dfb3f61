/*
 * Keeps a star in the row headers of both TextList and TLSaveList and builds the selection,
 * clipboard, delete and sort operations on it. SaveListRowOf translates a shown row into its row
 * of the whole list. Whether TextList is reduced is read from the row map, not from
 * SelectionViewActive, because select all sets that flag and leaves the map empty. Building the
 * reduced view needs a fresh backup first, since its rows are read from TLSaveList. Paste and
 * delete finish by bringing the backup state up to date.
 */
#include "texts/text_list_marks.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

#include "render/paint_flags.h"
#include "texts/text_list_model.h"

namespace lx {

QString UpperLatin(const QString &text)
{
    QString out = text;
    // Works by code unit: "a" (97) becomes "A" (65), while an accented letter falls outside the
    // range and stays.
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(char16_t(c.unicode() - 32));
    return out;
}

namespace {

// Goes through SetTextListCell so that the whole list receives the header too.
void SetRowHeader(int row, const QString &header)
{
    SetTextListCell(0, row, header);
}

// Row 0 holds the column headers and is skipped, so a result above 0 is a data row and -1 means no
// mark.
int FirstMarkedRow()
{
    for (int r = 1; r < TextList().RowCount(); ++r)
        if (IsTextListRowMarked(r))
            return r;
    return -1;
}

// The twins are identical outside a reduced view: the back-up may be
// refreshed. In a reduced view it would overwrite the whole list.
void RefreshBackup()
{
    // BackupTextList returns at once while the flag is set, so it is cleared first. Either branch
    // leaves it set again.
    TextListBackupHeld = false;
    if (SelectionRowMap().empty())
        BackupTextList();
    else
        TextListBackupHeld = true;
}

} // namespace

void MarkTextListRow(int row)
{
    // Each call adds another star, while UnmarkTextListRow takes one away, so callers that may
    // meet a marked row check or unmark it first.
    TextList().SetCell(0, row, QLatin1Char('*') + TextList().Cell(0, row));
    // The header of the whole list keeps its own tags.
    const int saveRow = SaveListRowOf(row);
    // SaveListRowOf gives -1 for a shown row without a counterpart; then the shown grid alone
    // carries the mark.
    if (saveRow >= 0 && saveRow < TLSaveList().RowCount())
        TLSaveList().SetCell(0, saveRow, QLatin1Char('*') + TLSaveList().Cell(0, saveRow));
}

void UnmarkTextListRow(int row)
{
    auto unmark = [](TTextListGrid &g, int r) {
        QString h = g.Cell(0, r);
        const qsizetype at = h.indexOf(QLatin1Char('*'));
        if (at >= 0) {
            h.remove(at, 1);
            g.SetCell(0, r, h);
        }
    };
    if (!TextList().Cell(0, row).contains(QLatin1Char('*')))
        return;
    unmark(TextList(), row);
    const int saveRow = SaveListRowOf(row);
    if (saveRow >= 0 && saveRow < TLSaveList().RowCount())
        unmark(TLSaveList(), saveRow);
}

bool IsTextListRowMarked(int row)
{
    return TextList().Cell(0, row).contains(QLatin1Char('*'));
}

int CountMarkedTextListRows()
{
    int n = 0;
    for (int r = 0; r < TextList().RowCount(); ++r)
        if (IsTextListRowMarked(r))
            ++n;
    return n;
}

bool AnyTextListRowMarked()
{
    return FirstMarkedRow() > 0;
}

void UnmarkAllTextListRows()
{
    for (int r = 1; r < TextList().RowCount(); ++r)
        if (IsTextListRowMarked(r))
            UnmarkTextListRow(r);
    TextList().SetCurrentCell(TextList().CurrentCol(), 1);
}

int MarkTextListRowsMatching(const QString &value)
{
    if (PaintFlags.OutputRunning)
        return 0;
    // Comes before the search, so a search without a hit also drops the earlier marks and leaves
    // row 1 current.
    UnmarkAllTextListRows();
    const QString wanted = UpperLatin(value);
    const TTextListGrid &g = TextList();
    int matches = 0;
    int first = -1;
    for (int r = 1; r < g.RowCount(); ++r) {
        // Cells are counted but a row is marked once: two hits in one row and one in another
        // return 3 with two rows marked. Marking changes column 0 alone, which this search does
        // not read.
        int inRow = 0;
        for (int c = 1; c < g.ColCount(); ++c)
            if (UpperLatin(g.Cell(c, r)) == wanted)
                ++inRow;
        if (inRow == 0)
            continue;
        matches += inRow;
        MarkTextListRow(r);
        if (first < 0)
            first = r;
    }
    if (first > 0)
        TextList().SetCurrentCell(TextList().CurrentCol(), first);
    return matches;
}

void ReduceTextListToMarkedRows()
{
    // The marks are read from TLSaveList, which must therefore hold the whole list with its
    // current marks.
    const TTextListGrid &save = TLSaveList();
    TTextListGrid &list = TextList();
    std::vector<int> rows;
    for (int r = 1; r < save.RowCount(); ++r)
        if (save.Cell(0, r).contains(QLatin1Char('*')))
            rows.push_back(r);

    list.SetSize(save.ColCount(), int(rows.size()) + 1);
    for (int c = 0; c < save.ColCount(); ++c) {
        list.SetCell(c, 0, save.Cell(c, 0));
        list.SetColWidth(c, save.ColWidth(c));
    }
    std::vector<int> &map = SelectionRowMap();
    // Entry 0 maps the header row to itself, so the index into the map equals the shown row
    // number.
    map.assign(1, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < save.ColCount(); ++c) {
            // A counter each label numbers itself stays a field: expanded
            // here, every marked label would print the one number of now.
            const std::optional<QString> fields =
                c > 0 ? CellCounterFields(save, save.Cell(c, rows[i]), c, rows[i]) : std::nullopt;
            // Read by the row number of the whole list, because an @#AT cell names its anchor in
            // that numbering. Written with SetCell, not SetTextListCell, so the expanded text does
            // not reach TLSaveList, which keeps the fields.
            list.SetCell(c, int(i) + 1, fields ? *fields : GetSaveListCellText(c, rows[i]));
        }
        map.push_back(rows[i]);
    }
    if (rows.empty()) {
        list.SetCell(0, 1, QStringLiteral("1"));
        // The placeholder row has no row in the whole list. SetSaveListCell gives it one on the
        // first write.
        map.push_back(-1);
    }
    list.SetCurrentCell(list.CurrentCol(), 1);
}

void SetTextListSelectionView(bool on)
{
    if (on) {
        // A second backup from here would copy the reduced list over the whole one.
        if (SelectionViewActive)
            return;
        SelectionViewActive = true;
        TextListBackupHeld = false;
        // The backup has to come before ResetTextList, which empties the grid that is being
        // copied.
        BackupTextList();
        ResetTextList(true, TextList());
        ReduceTextListToMarkedRows();
        return;
    }
    RestoreTextList();
    SelectionViewActive = false;
}

void SelectAllTextListRows()
{
    // A reduced list is exchanged for the whole one first, so that hidden rows get marked as well.
    if (SelectionViewActive) {
        RestoreTextList();
        SelectionViewActive = false;
    }
    for (int r = 1; r < TextList().RowCount(); ++r)
        if (!IsTextListRowMarked(r))
            MarkTextListRow(r);
    BackupTextList();
    // The map stays empty here: shown and saved rows have the same numbers although the flag is
    // on.
    SelectionViewActive = true;
}

void DeselectAllTextListRows()
{
    // Restoring first brings back the hidden rows and clears the map, so the loop below reaches
    // every data row in both grids.
    RestoreTextList();
    SelectionViewActive = false;
    for (int r = 1; r < TextList().RowCount(); ++r)
        if (IsTextListRowMarked(r))
            UnmarkTextListRow(r);
}

QStringList &TextListClipboard()
{
    static QStringList clipboard;
    return clipboard;
}

bool CopyMarkedTextListRows(const QString &kind)
{
    if (!AnyTextListRowMarked())
        return false;
    QStringList &clip = TextListClipboard();
    // Cleared after the check for marks, so a failed copy leaves the earlier clipboard as it was.
    clip.clear();
    clip.append(kind);
    const TTextListGrid &g = TextList();
    for (int r = 1; r < g.RowCount(); ++r) {
        if (!IsTextListRowMarked(r))
            continue;
        QStringList cells;
        for (int c = 0; c < g.ColCount(); ++c)
            cells.append(g.Cell(c, r));
        clip.append(ToCommaText(cells));
    }
    return true;
}

bool PasteTextListRows()
{
    QStringList &clip = TextListClipboard();
    if (clip.isEmpty())
        return false;
    int n = std::clamp(TextList().CurrentRow(), 1, TextList().RowCount() - 1);
    if (clip.first() == QLatin1String("tlcopy")) {
        RestoreTextList();
        SelectionViewActive = false;
        // Old marks go, so that afterwards just the pasted rows are marked.
        for (int r = 1; r < TextList().RowCount(); ++r)
            if (IsTextListRowMarked(r))
                UnmarkTextListRow(r);
    } else if (clip.first() == QLatin1String("tlcut")) {
        // Deleting marked rows up to n moves the insertion point up. With n = 5 and rows 2 and 4
        // marked, above is 2 and n becomes 3, where the former row 5 now stands.
        int above = 0;
        for (int r = 1; r <= n && r < TextList().RowCount(); ++r)
            if (IsTextListRowMarked(r))
                ++above;
        DeleteMarkedTextListRows();
        n = std::max(1, n - above);
    }
    n = std::min(n, TextList().RowCount());
    // Runs backwards because each row is inserted at the same n and pushes the earlier ones down:
    // with rows A and B and n = 3, B goes in at 3, then A at 3 moves B to 4. Entry 0 is the kind
    // and is not a row.
    for (qsizetype i = clip.size() - 1; i >= 1; --i) {
        const QStringList cells = FromCommaText(clip.at(i));
        InsertTextListRow(n);
        while (TextList().ColCount() < cells.size())
            AppendTextListColumn();
        // Starts at 1: the copied row header, with its old number and tags, is replaced by a star
        // and the new number.
        for (qsizetype c = 1; c < cells.size(); ++c)
            SetTextListCell(int(c), n, cells.at(c));
        SetRowHeader(n, QLatin1Char('*') + QString::number(n));
    }
    RefreshBackup();
    return true;
}

void DeleteMarkedTextListRows()
{
    // Searches again after each deletion, since the rows below have moved up and been renumbered.
    for (int r = FirstMarkedRow(); r > 0; r = FirstMarkedRow()) {
        if (TextList().RowCount() > 2) {
            DeleteTextListRow(r);
            continue;
        }
        // The last data row stays: emptied and unmarked, and the loop ends.
        std::vector<int> &map = SelectionRowMap();
        if (map.empty()) {
            for (int c = 1; c < TextList().ColCount(); ++c)
                SetTextListCell(c, r, QString());
            UnmarkTextListRow(r);
            break;
        }
        // In the selection view its row of the whole list goes, unless it
        // is the last one there too.
        const int saveRow = SaveListRowOf(r);
        TTextListGrid &save = TLSaveList();
        if (saveRow >= 1 && DeleteGridRow(save, saveRow)) {
            // This is the one data row left in the shown list, so no other map entry has to be
            // lowered. From here on SetCell is used, because SetTextListCell would see the -1 and
            // append a new row to the whole list.
            map[std::size_t(r)] = -1;
            for (int c = 1; c < TextList().ColCount(); ++c)
                TextList().SetCell(c, r, QString());
            QString h = TextList().Cell(0, r);
            h.remove(h.indexOf(QLatin1Char('*')), 1);
            TextList().SetCell(0, r, h);
        } else {
            for (int c = 1; c < TextList().ColCount(); ++c)
                SetTextListCell(c, r, QString());
            UnmarkTextListRow(r);
        }
        break;
    }
    RefreshBackup();
}

namespace {

// Sorts row numbers by prepared keys, then rebuilds the grid from a copy. In a reduced view the
// whole list keeps its order and the map is rearranged instead.
void SortRows(const std::function<QString(int)> &columnText)
{
    TTextListGrid &g = TextList();
    const int rows = g.RowCount();
    std::vector<int> order(static_cast<std::size_t>(rows - 1));
    std::iota(order.begin(), order.end(), 1);
    std::vector<QString> keys(static_cast<std::size_t>(rows));
    for (int r = 1; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < g.ColCount(); ++c)
            cells.append(g.Cell(c, r));
        // The joined cells start with the row header and settle ties. They compare as text, so
        // among equal texts row 10 comes before row 2, and a marked row before an unmarked one.
        keys[std::size_t(r)] = columnText(r) + QLatin1Char('@') + cells.join(QLatin1Char('\n'));
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return QString::compare(keys[std::size_t(a)], keys[std::size_t(b)], Qt::CaseInsensitive) < 0;
    });
    // Rows are overwritten while they are filled, so the sources must come from a copy; the same
    // holds for the map.
    const TTextListGrid before = g;
    std::vector<int> &map = SelectionRowMap();
    const std::vector<int> mapBefore = map;
    for (int r = 1; r < rows; ++r) {
        const int from = order[std::size_t(r - 1)];
        for (int c = 1; c < g.ColCount(); ++c)
            g.SetCell(c, r, before.Cell(c, from));
        g.SetCell(0, r, QString::number(r));
        // The map entry travels with its row: with map 0, 2, 5 and the two rows swapped it becomes
        // 0, 5, 2.
        if (!mapBefore.empty() && std::size_t(from) < mapBefore.size() && std::size_t(r) < map.size())
            map[std::size_t(r)] = mapBefore[std::size_t(from)];
    }
    if (map.empty()) {
        // The flag is lowered just to force the copy of the sorted rows into TLSaveList, then gets
        // its former value back.
        const bool held = TextListBackupHeld;
        TextListBackupHeld = false;
        BackupTextList();
        TextListBackupHeld = held;
    }
}

} // namespace

void SortTextListByColumn(int col)
{
    SortRows([col](int r) { return TextList().Cell(col, r); });
}

void SortTextListByTwoColumns(int col1, int col2)
{
    // The texts are joined with a blank into one key, so the second column decides where the first
    // ones are equal.
    SortRows([col1, col2](int r) { return TextList().Cell(col1, r) + QLatin1Char(' ') + TextList().Cell(col2, r); });
}

QString ToCommaText(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        // Quoting an empty item keeps a list with one empty item apart from an empty list, whose
        // text is empty.
        bool quote = item.isEmpty();
        for (const QChar c : item)
            if (c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"'))
                quote = true;
        if (quote) {
            QString q = item;
            // For example, the item 5" is written as "5""".
            q.replace(QLatin1Char('"'), QLatin1String("\"\""));
            out.append(QLatin1Char('"') + q + QLatin1Char('"'));
        } else {
            out.append(item);
        }
    }
    return out.join(QLatin1Char(','));
}

// Reads one item per pass. A blank outside quotes ends an item just as a comma does, so a b gives
// two items; an unclosed quote runs to the end of the text.
QStringList FromCommaText(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).unicode() <= 0x20)
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char(',') && text.at(i).unicode() > 0x20)
                item += text.at(i++);
        }
        items.append(item);
        while (i < n && text.at(i).unicode() <= 0x20)
            ++i;
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            while (i < n && text.at(i).unicode() <= 0x20)
                ++i;
            // A comma at the very end stands for one more empty item: a, gives "a" and "". The
            // loop would end without adding it.
            if (i == n)
                items.append(QString());
        }
    }
    return items;
}

} // namespace lx
