/*
 * Keeps running counters that live as "@+CCT" fields inside text-list cells. CollectCellCounters
 * copies the fields into one static table, ExpandCellCounterField raises the counts there, and
 * RestoreCellCounters writes them back into the cells. Until the restore, the cells still hold the
 * old counts. All three go through CellCounterGrid, so the selection view must not be switched
 * between collecting and restoring, or row numbers would refer to another grid.
 */
#include "texts/cell_counters.h"

#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

#include <algorithm>
#include <utility>

namespace lx {

std::vector<TCellCounterData> &CellCounterData()
{
    static std::vector<TCellCounterData> data;
    return data;
}

namespace {

const QLatin1String kCct("@+CCT");

// Span of the first cell-counter field in text: start and length; -1 none.
std::pair<qsizetype, qsizetype> FieldSpan(const QString &text)
{
    // The length includes the closing "#@"; a field without one reaches to the end of the text. In
    // "No. @+CCT1,007,3,2#@ x" the span starts at 4 and is 16 long.
    const qsizetype at = text.indexOf(kCct);
    if (at < 0)
        return {-1, 0};
    const qsizetype end = text.indexOf(QLatin1String("#@"), at);
    return {at, (end < 0 ? text.size() : end + 2) - at};
}

} // namespace

// Splits what lies between "@+CCT" and the next "#" at its commas. "@+CCT1,007,3,2#@" gives mode
// 1, start text "007", start value 7, row 3 and column 2; parts after the fourth are ignored.
TCellCounterField ParseCellCounterField(const QString &field)
{
    TCellCounterField f;
    const qsizetype at = field.indexOf(kCct);
    QString rest = at < 0 ? QString() : field.mid(at + 5);
    const qsizetype h = rest.indexOf(QLatin1Char('#'));
    if (h >= 0)
        rest.truncate(h);
    const QStringList parts = rest.split(QLatin1Char(','));
    try {
        if (parts.size() < 4)
            throw FieldNumberError("cell counter");
        f.Mode = ParseFieldNumber(parts.at(0));
        f.StartText = parts.at(1);
        f.StartValue = ParseFieldNumber(parts.at(1));
        f.Row = ParseFieldNumber(parts.at(2));
        f.Column = ParseFieldNumber(parts.at(3));
        f.Value = PadNumber(f.StartValue, int(f.StartText.size()));
    } catch (const FieldNumberError &) {
        // Parts parsed before the failure are dropped as well, so a caller gets either a whole
        // field or defaults with the value "0".
        f = TCellCounterField();
        f.Value = QStringLiteral("0");
    }
    return f;
}

TTextListGrid &CellCounterGrid()
{
    return SelectionViewActive ? TLSaveList() : TextList();
}

// Counts cells, not fields: a cell with two counters adds one, matching CollectCellCounters, which
// takes the first field of a cell.
int CountCellCounters()
{
    const TTextListGrid &g = CellCounterGrid();
    int n = 0;
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 1; c < g.ColCount(); ++c)
            if (g.Cell(c, r).contains(kCct))
                ++n;
    return n;
}

int CollectCellCounters()
{
    std::vector<TCellCounterData> &data = CellCounterData();
    // Replaces every entry, which also clears LastRow and CountedOnce, so each collection starts a
    // new output for mode 2.
    data.assign(std::size_t(CountCellCounters()), TCellCounterData());
    const TTextListGrid &g = CellCounterGrid();
    std::size_t filled = 0;
    // Rows outside, columns inside: this gives the sort order the binary search in
    // ExpandCellCounterField depends on.
    for (int r = 1; r < g.RowCount() && filled < data.size(); ++r)
        for (int c = 1; c < g.ColCount() && filled < data.size(); ++c) {
            const QString cell = g.Cell(c, r);
            const auto [at, length] = FieldSpan(cell);
            if (at < 0)
                continue;
            TCellCounterData &e = data[filled++];
            e.Row = r;
            e.Column = c;
            e.Field = cell.mid(at, length);
        }
    return int(filled);
}

void RestoreCellCounters()
{
    TTextListGrid &g = CellCounterGrid();
    // TextList is written through SetTextListCell, so that TLSaveList follows; in the selection
    // view the grid is TLSaveList itself and is written directly.
    const bool mirror = &g == &TextList();
    for (const TCellCounterData &e : CellCounterData()) {
        // The grid may have shrunk since the collection; entries whose cell is gone, or no longer
        // holds a counter, are passed over.
        if (e.Field.isEmpty() || e.Column >= g.ColCount() || e.Row >= g.RowCount())
            continue;
        QString cell = g.Cell(e.Column, e.Row);
        const auto [at, length] = FieldSpan(cell);
        if (at < 0)
            continue;
        cell.replace(at, length, e.Field);
        if (mirror)
            SetTextListCell(e.Column, e.Row, cell);
        else
            g.SetCell(e.Column, e.Row, cell);
    }
}

QString ExpandCellCounterField(const QString &field, int rowNumber, const TFieldContext &)
{
    const TCellCounterField f = ParseCellCounterField(field);
    std::vector<TCellCounterData> &data = CellCounterData();
    // Expansion also works without a collection beforehand: the table is filled on first need. The
    // reference stays valid, as it names the same static vector.
    if (data.empty() && CountCellCounters() > 0)
        CollectCellCounters();
    // The table stands in row and column order: a label finds its entry
    // without walking the entries of every row before it.
    const auto at = std::lower_bound(data.begin(), data.end(), std::pair{f.Row, f.Column},
                                     [](const TCellCounterData &e, const std::pair<std::int32_t, std::int32_t> &key) {
                                         return std::pair{e.Row, e.Column} < key;
                                     });
    if (at != data.end() && at->Row == f.Row && at->Column == f.Column) {
        TCellCounterData &e = *at;
        const TCellCounterField stored = ParseCellCounterField(e.Field);
        std::int64_t count = stored.StartValue;
        // Counts once per change of row number. From "007" with row numbers 1, 1, 2, mode 1 gives
        // 008, 008, 009 and mode 2 gives 008, 008, 008, since CountedOnce stops it after the
        // first.
        if (e.LastRow != rowNumber && (stored.Mode != 2 || !e.CountedOnce))
            ++count;
        const QString value = PadNumber(count, int(stored.StartText.size()));
        e.CountedOnce = true;
        e.LastRow = rowNumber;
        // The new count becomes the field's start value, so the next expansion and the restore
        // both go on from it. Its width is that of the old value, which keeps leading zeros.
        e.Field = QStringLiteral("@+CCT") + QString::number(stored.Mode) + QLatin1Char(',') + value + QLatin1Char(',') +
                  QString::number(e.Row) + QLatin1Char(',') + QString::number(e.Column) + QStringLiteral("#@");
        return value;
    }
    return {};
}

} // namespace lx
