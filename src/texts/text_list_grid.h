#pragma once
// The text list: the job's table of variable data, kept as a grid of wide
// cells addressed (column, row). Row 0 holds the column headers, column 0
// the row headers, data cells start at (1, 1). A grid has at least two rows
// and two columns. Two grids live for the program's run: TextList, which
// the user sees and edits, and its hidden twin TLSaveList, which holds the
// whole list while TextList shows a reduced view.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace lx {

inline constexpr int DefaultTextListColumnWidth = 75; // pixels

class TTextListGrid {
public:
    TTextListGrid();

    int RowCount() const { return m_rows; }
    int ColCount() const { return m_cols; }
    // Counts below 2 become 2. Cells that stay keep their text; new cells
    // are empty, new columns take the default width.
    void SetRowCount(int rows);
    void SetColCount(int cols);
    void SetSize(int cols, int rows);

    // A cell outside the grid reads as empty.
    QString Cell(int col, int row) const;
    // Writing outside the grid throws std::out_of_range.
    void SetCell(int col, int row, const QString &text);
    // Empties every cell; counts and widths stay.
    void ClearCells();

    // Column width in pixels; outside the grid: the default width.
    int ColWidth(int col) const;
    // Outside the grid throws std::out_of_range.
    void SetColWidth(int col, int width);

    // The current cell (the grid's cursor); kept inside the grid.
    int CurrentCol() const { return m_curCol; }
    int CurrentRow() const { return m_curRow; }
    void SetCurrentCell(int col, int row);

    // Equal counts, cursor, widths and cell texts.
    bool operator==(const TTextListGrid &other) const;

private:
    int m_rows = 2;
    int m_cols = 2;
    int m_curCol = 1;
    int m_curRow = 1;
    // One vector per column, holding its rows only up to the last one
    // written (the rest read as empty): a row or column added costs no copy
    // of the grid, and a far column with a few rows costs a few cells.
    std::vector<std::vector<QString>> m_columns;
    std::vector<int> m_widths;
};

// The main window's grid and its hidden twin.
TTextListGrid &TextList();
TTextListGrid &TLSaveList();

// True when a data cell (column and row from 1 on) holds text; the headers
// alone are no content.
bool HasTextData(const TTextListGrid &grid);

// Column letters for column n (1 = "A", 26 = "Z", 27 = "AA", 702 = "ZZ");
// empty for n < 1.
QString ColumnLetters(int n);
// The default header of column n: "n / letters".
QString DefaultColumnHeader(int n);

// What a fresh grid takes from the options (TEXTLIST TLDDEFAULTCOLWIDTH and
// TLDDEFAULTCELLWIDTH).
struct TTextListDefaults {
    int ColumnWidth = DefaultTextListColumnWidth;
    QString CellWidths; // "#w;#w;..." for columns 1.., empty for none
};
// The options' values; the built-in ones without options.
TTextListDefaults TextListDefaultsFromOptions();

// Empties the grid to its fresh state: 2 x 2, (0, 1) "1", (1, 0) "1 / A",
// widths 75 and the default; a stored default layout adds its columns.
void ResetTextList(TTextListGrid &grid, const TTextListDefaults &defaults);

} // namespace lx
