/*
 * Stores the texts, column widths and cursor of a grid and builds its starting contents. SetSize
 * is where an existing grid changes its counts, and it keeps columns, widths and cursor in step,
 * so the other methods need only compare an index with m_cols and m_rows. Reads outside the grid
 * give a default, while writes there throw through OutOfGrid. ResetTextList uses these same
 * methods to turn the option values into columns.
 */
#include "texts/text_list_grid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "settings/program_option.h"

namespace lx {

namespace {

[[noreturn]] void OutOfGrid(int col, int row, int cols, int rows)
{
    throw std::out_of_range("text list cell (" + std::to_string(col) + ", " + std::to_string(row) +
                            ") outside a grid of " + std::to_string(cols) + " x " + std::to_string(rows));
}

} // namespace

TTextListGrid::TTextListGrid()
    : m_columns(2), m_widths(2, DefaultTextListColumnWidth)
{
}

void TTextListGrid::SetSize(int cols, int rows)
{
    cols = std::max(cols, 2);
    rows = std::max(rows, 2);
    if (cols == m_cols && rows == m_rows)
        return;
    // Vectors grow geometrically, so adding one row or column at a time
    // stays linear overall.
    m_columns.resize(std::size_t(cols));
    m_widths.resize(std::size_t(cols), DefaultTextListColumnWidth);
    // Stored texts below the new last row are dropped; otherwise they would show again if the grid
    // grew later.
    if (rows < m_rows)
        for (std::vector<QString> &column : m_columns)
            if (column.size() > std::size_t(rows))
                column.resize(std::size_t(rows));
    m_cols = cols;
    m_rows = rows;
    m_curCol = std::min(m_curCol, cols - 1);
    m_curRow = std::min(m_curRow, rows - 1);
}

void TTextListGrid::SetCurrentCell(int col, int row)
{
    m_curCol = std::clamp(col, 0, m_cols - 1);
    m_curRow = std::clamp(row, 0, m_rows - 1);
}

void TTextListGrid::SetRowCount(int rows) { SetSize(m_cols, rows); }

void TTextListGrid::SetColCount(int cols) { SetSize(cols, m_rows); }

QString TTextListGrid::Cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return {};
    const std::vector<QString> &column = m_columns[std::size_t(col)];
    // A column may store fewer rows than the grid has, so the row is checked against the vector
    // too.
    return std::size_t(row) < column.size() ? column[std::size_t(row)] : QString();
}

void TTextListGrid::SetCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        OutOfGrid(col, row, m_cols, m_rows);
    std::vector<QString> &column = m_columns[std::size_t(col)];
    // Empty text past the stored end changes nothing a reader could see, so no storage is spent on
    // it. Other text extends the column just far enough: row 5 in an empty column stores 6
    // strings.
    if (std::size_t(row) >= column.size()) {
        if (text.isEmpty())
            return;
        column.resize(std::size_t(row) + 1);
    }
    column[std::size_t(row)] = text;
}

void TTextListGrid::ClearCells()
{
    // Swapping with a temporary frees the column's memory, which clear() would keep; the number of
    // columns is untouched.
    for (std::vector<QString> &column : m_columns)
        std::vector<QString>().swap(column);
}

bool TTextListGrid::operator==(const TTextListGrid &other) const
{
    if (m_rows != other.m_rows || m_cols != other.m_cols || m_curCol != other.m_curCol
        || m_curRow != other.m_curRow || m_widths != other.m_widths)
        return false;
    // Compared through Cell, so a stored empty string equals a row that was not stored at all.
    for (int c = 0; c < m_cols; ++c)
        for (int r = 0; r < m_rows; ++r)
            if (Cell(c, r) != other.Cell(c, r))
                return false;
    return true;
}

int TTextListGrid::ColWidth(int col) const
{
    if (col < 0 || col >= m_cols)
        return DefaultTextListColumnWidth;
    return m_widths[std::size_t(col)];
}

void TTextListGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= m_cols)
        OutOfGrid(col, 0, m_cols, m_rows);
    m_widths[std::size_t(col)] = width;
}

TTextListGrid &TextList()
{
    static TTextListGrid grid;
    return grid;
}

TTextListGrid &TLSaveList()
{
    static TTextListGrid grid;
    return grid;
}

QString ColumnLetters(int n)
{
    if (n < 1)
        return {};
    // For n = 28, k is 27: 27 / 26 - 1 = 0 gives A and 27 % 26 = 1 gives B, so the result is "AB".
    const int k = n - 1;
    if (n <= 26)
        return QString(QChar(char16_t(u'A' + k)));
    return QString(QChar(char16_t(u'A' + k / 26 - 1))) + QChar(char16_t(u'A' + k % 26));
}

QString DefaultColumnHeader(int n)
{
    return QString::number(n) + QStringLiteral(" / ") + ColumnLetters(n);
}

TTextListDefaults TextListDefaultsFromOptions()
{
    TTextListDefaults d;
    if (ProgramOptions) {
        if (ProgramOptions->TLDDefaultColWidth > 0)
            d.ColumnWidth = ProgramOptions->TLDDefaultColWidth;
        d.CellWidths = ProgramOptions->TLDDefaultCellWidth;
    }
    return d;
}

void ResetTextList(TTextListGrid &grid, const TTextListDefaults &defaults)
{
    grid.SetSize(2, 2);
    grid.ClearCells();
    grid.SetCell(0, 1, QStringLiteral("1"));
    grid.SetCell(1, 0, DefaultColumnHeader(1));
    grid.SetColWidth(0, DefaultTextListColumnWidth);
    grid.SetColWidth(1, defaults.ColumnWidth);

    // A stored layout: one "#width;" entry per data column.
    const QStringList entries = defaults.CellWidths.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Each entry sets the last column and, unless it is the final entry, adds the next one. With
    // "#60;#90;" column 1 gets 60, column 2 is added with the header "2 / B" and then gets 90. An
    // entry that is no number takes the default width.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QString entry = entries.at(i).trimmed();
        if (entry.startsWith(QLatin1Char('#')))
            entry.remove(0, 1);
        bool ok = false;
        const int width = entry.toInt(&ok);
        const int last = grid.ColCount() - 1;
        grid.SetColWidth(last, ok ? width : defaults.ColumnWidth);
        if (i + 1 < entries.size()) {
            grid.SetColCount(last + 2);
            grid.SetCell(last + 1, 0, DefaultColumnHeader(last + 1));
        }
    }
}

bool HasTextData(const TTextListGrid &grid)
{
    // Whitespace alone does not count as text.
    for (int col = 1; col < grid.ColCount(); ++col)
        for (int row = 1; row < grid.RowCount(); ++row)
            if (!grid.Cell(col, row).trimmed().isEmpty())
                return true;
    return false;
}

} // namespace lx
