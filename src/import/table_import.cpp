#include "import/table_import.h"

#include <algorithm>
#include <vector>

namespace lx {

namespace {

// An empty grid of the given size, made at once (resizing a grid copies it).
TTextListGrid Fresh(int cols, int rows)
{
    TTextListGrid g;
    g.SetSize(cols, rows);
    return g;
}

bool WholeNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

bool Fail(TImportError *error, ImportField field)
{
    if (error)
        *error = {field, false, {}};
    return false;
}

bool TooLarge(TImportError *error, const QString &detail)
{
    if (error)
        *error = {ImportField::None, true, detail};
    return false;
}

// cols and rows of a grid: the header row and the number column are no data.
bool Fits(qint64 cols, qint64 rows, const TImportLimits &limits)
{
    return rows - 1 <= limits.MaxRows && cols - 1 <= limits.MaxCols && rows * cols <= limits.MaxCells;
}

QString Size(qint64 cols, qint64 rows) { return QStringLiteral("%1 x %2").arg(cols).arg(rows); }

// The start row of the sheet combining: counts preview rows.
int CombineStartRow(const TImportOptions &o)
{
    int row = 1;
    if (o.CombineFromRow && WholeNumber(o.CombineRow, row))
        return row;
    return 1;
}

// Copies the given data rows (whole, header cell included) of from into a
// new grid whose header row stays empty.
TTextListGrid KeepRows(const TTextListGrid &from, const std::vector<int> &rows)
{
    TTextListGrid g = Fresh(from.ColCount(), int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < from.ColCount(); ++c)
            g.SetCell(c, int(i) + 1, from.Cell(c, rows[i]));
    return g;
}

// The last data row with a filled cell (0 for none): a sheet's empty rows
// at its end are no records.
int LastFilledRow(const TTextListGrid &g)
{
    for (int r = g.RowCount() - 1; r >= 1; --r)
        for (int c = 1; c < g.ColCount(); ++c)
            if (!g.Cell(c, r).isEmpty())
                return r;
    return 0;
}

void FilterRows(TTextListGrid &preview, const TTextListGrid &copy, TImportCounts &counts,
                const std::function<bool(int row)> &keep)
{
    std::vector<int> rows;
    for (int r = 1; r < copy.RowCount(); ++r) {
        if (keep(r))
            rows.push_back(r);
        else
            --counts.ImportedRows;
    }
    preview = KeepRows(copy, rows);
}

bool Placing(const TTextListGrid &preview, const TImportOptions &o, TTextListGrid &target,
             const TTextListDefaults &defaults, const TImportLimits &limits, TImportError *error)
{
    TTextListGrid base = target;
    if (o.Position == ImportPosition::Replace)
        ResetTextList(base, defaults);
    int startRow = 1;
    int startCol = 1;
    bool empty = base.RowCount() == 2;
    for (int c = 1; empty && c < base.ColCount(); ++c)
        empty = base.Cell(c, 1).isEmpty();
    if (o.Position == ImportPosition::End) {
        startRow = empty ? 1 : base.RowCount();
    } else if (o.Position == ImportPosition::Current) {
        startRow = std::max(base.CurrentRow(), 1);
        startCol = std::max(base.CurrentCol(), 1);
    }
    const int rowsIn = preview.RowCount() - 1;
    const int colsIn = preview.ColCount() - 1;
    // Overwriting fills the existing rows and appends the rest; otherwise
    // every row is inserted at the current row, the rows below move down.
    // The one empty row of an empty table takes the first row: an import
    // leaves no empty record behind.
    const bool fillsEmpty = empty && startRow == 1;
    const int overwritten = o.Overwrite || fillsEmpty ? std::clamp(base.RowCount() - startRow, 0, rowsIn) : 0;
    const int inserted = rowsIn - overwritten;
    const int rows = base.RowCount() + inserted;
    const int cols = std::max(base.ColCount(), startCol + colsIn);
    if (!Fits(cols, rows, limits))
        return TooLarge(error, Size(cols - 1, rows - 1));

    TTextListGrid out = Fresh(cols, rows);
    for (int c = 0; c < cols; ++c)
        if (c < base.ColCount())
            out.SetColWidth(c, base.ColWidth(c));
    // The rows of the target: those before the inserted block stay, those
    // after it move down by the inserted count.
    const int insertAt = startRow + overwritten;
    for (int c = 0; c < base.ColCount(); ++c)
        for (int r = 0; r < base.RowCount(); ++r)
            out.SetCell(c, r < insertAt ? r : r + inserted, base.Cell(c, r));
    for (int c = base.ColCount(); c < cols; ++c)
        out.SetCell(c, 0, DefaultColumnHeader(c));
    if (inserted > 0) {
        for (int r = insertAt; r < rows; ++r)
            out.SetCell(0, r, QString::number(r));
    }
    if (inserted > 0 || cols > base.ColCount())
        out.SetCell(0, 0, QString());
    for (int r = 1; r <= rowsIn; ++r)
        for (int c = 1; c <= colsIn; ++c)
            out.SetCell(startCol + c - 1, startRow + r - 1, preview.Cell(c, r));
    out.SetCurrentCell(base.CurrentCol(), base.CurrentRow());
    target = std::move(out);
    return true;
}

} // namespace

QString TrimControls(const QString &s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s[a].unicode() <= 32)
        ++a;
    while (b > a && s[b - 1].unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

bool MatchesImportCondition(const QString &text, const QString &condition)
{
    const auto parts = QStringView(condition).split(QLatin1Char('|'));
    for (const QStringView part : parts)
        if (!part.isEmpty() && text.contains(part))
            return true;
    return false;
}

qsizetype RecordEntryCount(const QStringList &entries, const QString &delimiter)
{
    qsizetype n = entries.size();
    const auto empty = [&delimiter](const QString &entry) {
        if (delimiter.isEmpty())
            return entry.isEmpty();
        for (qsizetype at = 0; at < entry.size(); at += delimiter.size())
            if (QStringView(entry).mid(at, delimiter.size()) != delimiter)
                return false;
        return true;
    };
    while (n > 0 && empty(entries[n - 1]))
        --n;
    return n;
}

bool SplitEntries(const QStringList &entries, const QString &delimiter, bool firstRowNames, TTextListGrid &preview,
                  const TImportLimits &limits)
{
    const int n = int(RecordEntryCount(entries, delimiter));
    // Calls back with each piece of an entry as QString::split cuts it
    // (delimiters found left to right, not overlapping); returns the count.
    const auto pieces = [&delimiter](const QString &entry, const auto &piece) {
        int count = 0;
        qsizetype from = 0;
        for (qsizetype at; !delimiter.isEmpty() && (at = entry.indexOf(delimiter, from)) >= 0;
             from = at + delimiter.size())
            piece(count++, from, at - from);
        piece(count++, from, entry.size() - from);
        return count;
    };
    int cols = 2;
    for (const QString &entry : entries.first(n)) {
        bool lastEmpty = false;
        const int count = pieces(entry, [&](int, qsizetype, qsizetype size) { lastEmpty = size == 0; });
        // An empty last piece gets no column of its own.
        cols = std::max(cols, count + (count > 1 && lastEmpty ? 0 : 1));
    }
    // With names the first entry is the header row, not a data row.
    const int rows = std::max(2, firstRowNames ? n : n + 1);
    if (!Fits(cols, rows, limits))
        return false;
    preview = Fresh(cols, rows);
    for (int i = 0; i < n; ++i) {
        const int row = firstRowNames ? i : i + 1;
        const QString &entry = entries[i];
        pieces(entry, [&](int c, qsizetype from, qsizetype size) {
            // An entry without a delimiter is its one cell, shared rather than copied.
            if (c + 1 < cols)
                preview.SetCell(c + 1, row, size == entry.size() ? entry : entry.mid(from, size));
        });
    }
    for (int r = 1; r < rows; ++r)
        preview.SetCell(0, r, QString::number(r));
    if (!firstRowNames)
        for (int c = 1; c < cols; ++c)
            preview.SetCell(c, 0, DefaultColumnHeader(c));
    return true;
}

bool AppendAllSheets(int sheetCount, const ReadSheetFn &readSheet, const TImportOptions &options,
                     TTextListGrid &preview, TImportError *error, const TImportLimits &limits)
{
    const int start = CombineStartRow(options);
    std::vector<QStringList> rows;
    int cols = 1;
    qint64 cells = 0;
    for (int s = 0; s < sheetCount; ++s) {
        readSheet(s, preview);
        cols = std::max(cols, preview.ColCount());
        const int last = LastFilledRow(preview);
        for (int r = std::max(start, 1); r <= last; ++r) {
            QStringList row;
            for (int c = 1; c < preview.ColCount(); ++c)
                row.append(preview.Cell(c, r));
            cells += row.size();
            rows.push_back(std::move(row));
        }
        if (!Fits(cols, qint64(rows.size()) + 1, limits) || cells > limits.MaxCells)
            return TooLarge(error, Size(cols - 1, qint64(rows.size())));
    }
    preview = Fresh(cols, int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        preview.SetCell(0, int(r) + 1, QString::number(r + 1));
        for (int c = 0; c < rows[r].size(); ++c)
            preview.SetCell(c + 1, int(r) + 1, rows[r][c]);
    }
    return true;
}

bool MergeSheetsByColumnNames(int sheetCount, const ReadSheetFn &readSheet, const TImportOptions &options,
                              TTextListGrid &preview, TImportError *error, const TImportLimits &limits)
{
    int first = 0;
    if (!WholeNumber(options.StartSheet, first))
        return Fail(error, ImportField::StartSheet);
    first = std::max(first - 1, 0);
    const int start = std::max(CombineStartRow(options), 1);
    QStringList names;
    for (int s = first; s < sheetCount; ++s) {
        readSheet(s, preview);
        for (int c = 1; c < preview.ColCount(); ++c) {
            const QString name = preview.Cell(c, 0);
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
    }
    std::vector<QStringList> rows;
    for (int s = first; s < sheetCount; ++s) {
        readSheet(s, preview);
        std::vector<int> to(size_t(preview.ColCount()), -1);
        for (int c = 1; c < preview.ColCount(); ++c)
            to[size_t(c)] = int(names.indexOf(preview.Cell(c, 0)));
        const int last = LastFilledRow(preview);
        for (int r = start; r <= last; ++r) {
            QStringList row;
            row.resize(names.size());
            for (int c = 1; c < preview.ColCount(); ++c)
                if (to[size_t(c)] >= 0)
                    row[to[size_t(c)]] = preview.Cell(c, r);
            rows.push_back(std::move(row));
        }
        if (!Fits(qint64(names.size()) + 1, qint64(rows.size()) + 1, limits))
            return TooLarge(error, Size(names.size(), qint64(rows.size())));
    }
    preview = Fresh(int(names.size()) + 1, int(rows.size()) + 1);
    for (int c = 0; c < names.size(); ++c)
        preview.SetCell(c + 1, 0, names[c]);
    for (size_t r = 0; r < rows.size(); ++r) {
        preview.SetCell(0, int(r) + 1, QString::number(r + 1));
        for (int c = 0; c < rows[r].size(); ++c)
            preview.SetCell(c + 1, int(r) + 1, rows[r][c]);
    }
    return true;
}

bool RunImport(TTextListGrid &preview, TTextListGrid &copy, const TImportOptions &o, TTextListGrid &target,
               TImportCounts &counts, TImportError *error, const TImportLimits &limits,
               const TTextListDefaults &defaults)
{
    // Every number field first: a field that holds no whole number stops the
    // import before anything is reshaped.
    int from = 1, to = 1, every = 1, conditionCol = 1;
    if (o.Range && !WholeNumber(o.RangeFrom, from))
        return Fail(error, ImportField::RangeFrom);
    if (o.Range && !WholeNumber(o.RangeTo, to))
        return Fail(error, ImportField::RangeTo);
    if (o.LineBreak && (!WholeNumber(o.LineBreakEvery, every) || every < 1))
        return Fail(error, ImportField::LineBreak);
    if (o.ColumnCondition && !WholeNumber(o.ConditionColumn, conditionCol))
        return Fail(error, ImportField::ConditionColumn);

    copy = preview;
    counts.TotalRows = counts.ImportedRows = copy.RowCount() - 1;
    // After a step ran, the working copy follows the preview; a step that
    // did not run leaves them equal.
    bool ran = false;
    const auto sync = [&] {
        if (ran)
            copy = preview;
        ran = false;
    };

    // 1. Trim: data cells only, the headers empty.
    if (o.Trim) {
        ran = true;
        preview = Fresh(copy.ColCount(), copy.RowCount());
        for (int c = 1; c < copy.ColCount(); ++c)
            for (int r = 1; r < copy.RowCount(); ++r)
                preview.SetCell(c, r, TrimControls(copy.Cell(c, r)));
    }
    sync();
    // 2. Empty rows.
    if ((ran = o.DeleteEmptyRows))
        FilterRows(preview, copy, counts, [&](int r) {
            for (int c = 1; c < copy.ColCount(); ++c)
                if (!copy.Cell(c, r).isEmpty())
                    return true;
            return false;
        });
    sync();
    // 3. and 4. Conditions over a row or one column.
    const auto condition = [&](const QString &text, int onlyCol) {
        FilterRows(preview, copy, counts, [&](int r) {
            bool match = false;
            if (onlyCol > 0)
                match = MatchesImportCondition(copy.Cell(onlyCol, r), text);
            for (int c = 1; onlyCol <= 0 && !match && c < copy.ColCount(); ++c)
                match = MatchesImportCondition(copy.Cell(c, r), text);
            return o.ConditionSkips ? !match : match;
        });
    };
    if ((ran = o.RowCondition))
        condition(o.RowConditionText, 0);
    sync();
    if ((ran = o.ColumnCondition))
        condition(o.ColumnConditionText, conditionCol >= 1 && conditionCol < copy.ColCount() ? conditionCol : -1);
    sync();
    // 5. Columns as labels: transposed, headers included.
    if (o.Order == ImportOrder::Columns) {
        ran = true;
        if (!Fits(copy.RowCount(), copy.ColCount(), limits))
            return TooLarge(error, Size(copy.RowCount() - 1, copy.ColCount() - 1));
        preview = Fresh(copy.RowCount(), copy.ColCount());
        for (int c = 0; c < copy.ColCount(); ++c)
            for (int r = 0; r < copy.RowCount(); ++r)
                preview.SetCell(r, c, copy.Cell(c, r));
    }
    sync();
    // 6. Range: rows a to b, rows beyond the copy empty.
    if (o.Range) {
        ran = true;
        from = std::max(from, 1); // row 0 holds the headers
        const qint64 n = std::max(to - from + 1, 0);
        if (!Fits(copy.ColCount(), n + 1, limits))
            return TooLarge(error, Size(copy.ColCount() - 1, n));
        preview = Fresh(copy.ColCount(), int(n) + 1);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < copy.ColCount(); ++c)
                preview.SetCell(c, i + 1, copy.Cell(c, from + i));
    }
    sync();
    // 7. Quantity column: each row as often as its cell says (1 for no number).
    int qtyCol = 0;
    if (o.QuantityColumn && WholeNumber(o.Quantity, qtyCol)) {
        ran = true;
        std::vector<int> times;
        qint64 total = 0;
        for (int r = 1; r < copy.RowCount(); ++r) {
            int n = 1;
            if (!WholeNumber(copy.Cell(qtyCol, r), n))
                n = 1;
            times.push_back(std::max(n, 0));
            total += std::max(n, 0);
        }
        if (!Fits(copy.ColCount(), total + 1, limits))
            return TooLarge(error, Size(copy.ColCount() - 1, total));
        preview = Fresh(copy.ColCount(), int(total) + 1);
        int out = 1;
        for (int r = 1; r < copy.RowCount(); ++r)
            for (int k = 0; k < times[size_t(r - 1)]; ++k, ++out)
                for (int c = 0; c < copy.ColCount(); ++c)
                    preview.SetCell(c, out, copy.Cell(c, r));
    }
    sync();
    // 8. Line break: n cells to a row; each source row begins a new row.
    if (o.LineBreak) {
        ran = true;
        const qint64 cells = copy.ColCount() - 1;
        const qint64 perRow = std::max<qint64>((cells + every - 1) / every, 1);
        const qint64 rows = (copy.RowCount() - 1) * perRow;
        if (!Fits(qint64(every) + 1, rows + 1, limits))
            return TooLarge(error, Size(every, rows));
        preview = Fresh(every + 1, int(rows) + 1);
        int out = 1;
        for (int r = 1; r < copy.RowCount(); ++r) {
            for (qint64 i = 0; i < perRow; ++i, ++out)
                for (int k = 0; k < every && i * every + k < cells; ++k)
                    preview.SetCell(k + 1, out, copy.Cell(int(i * every + k + 1), r));
        }
    }
    sync();
    // 9. Placing.
    TTextListGrid placed = target;
    if (!Placing(preview, o, placed, defaults, limits, error))
        return false;
    // 10. Column names from the working copy's header row.
    if (o.FirstRowNames) {
        for (int c = 1; c < preview.ColCount() && c < placed.ColCount(); ++c) {
            const QString name = copy.Cell(c, 0);
            if (!name.isEmpty())
                placed.SetCell(c, 0, name);
        }
    }
    target = std::move(placed);
    return true;
}

} // namespace lx
