#pragma once
// Cell counters: "@+CCT" mode "," value "," row "," column "#@" in a
// text-list cell counts once per new row or copy number (mode 1) or once
// per output (mode 2). Around an output the dispatcher collects them into
// CellCounterData, the expansion counts in the table, and the restore
// writes the counts back into the cells, so they carry over to the next
// output and are saved with the text list.
//
// Counting, collecting and writing back use one grid: TLSaveList while the
// selection view shows only marked rows, TextList otherwise (a write into
// TextList reaches TLSaveList too).
#include <QString>

#include <cstdint>
#include <vector>

namespace lx {

struct TFieldContext;
class TTextListGrid;

struct TCellCounterData {
    std::int32_t LastRow = 0; // the row number counted last; 0 at collection
    std::int32_t Row = 0;
    std::int32_t Column = 0;
    QString Field;            // "@+CCT...#@"; its value part is the current count
    bool CountedOnce = false;
};

// In row and column order, as CollectCellCounters fills it (the expansion
// looks entries up by row and column).
std::vector<TCellCounterData> &CellCounterData();

struct TCellCounterField {
    std::int32_t Mode = 0;
    QString StartText;
    std::int32_t StartValue = 0;
    std::int32_t Row = 0;
    std::int32_t Column = 0;
    QString Value; // StartValue with the width of StartText; "0" when a part does not parse
};
TCellCounterField ParseCellCounterField(const QString &field);

// The grid the cell counters live in (see above).
TTextListGrid &CellCounterGrid();
// Cells of that grid holding "@+CCT".
int CountCellCounters();
// Sizes the table by CountCellCounters and fills it row by row; the number
// of entries filled.
int CollectCellCounters();
// Writes each entry's field back into its cell (only the field's own text;
// words around it stay).
void RestoreCellCounters();

// During an output or the sheet preview: counts the table's entry of the
// field's cell for rowNumber and gives the count; empty without an entry.
QString ExpandCellCounterField(const QString &field, int rowNumber, const TFieldContext &context);

} // namespace lx
