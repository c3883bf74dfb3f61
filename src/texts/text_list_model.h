#pragma once
// The text list as the program works on it: the grid TextList the user
// sees and edits and its twin TLSaveList, which holds the whole list while
// TextList shows a reduced view (only the marked rows).
//
// The twins never drift apart: outside the selection view every change of
// TextList (typed edits, rows, columns) reaches TLSaveList as well; inside
// it, each shown row knows the row of the full list it came from
// (SelectionRowMap), and edits and row changes go there. Model code lets no
// window messages run; the panel repaints after calling it.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "texts/text_list_grid.h"

namespace lx {

// A back-up of TextList into TLSaveList is held (a second back-up keeps it).
extern bool TextListBackupHeld;
// Set while RestoreTextList copies; typed-edit mirroring is off meanwhile.
extern bool RestoringTextList;
// TextList shows only the marked rows (or all rows marked after select all).
extern bool SelectionViewActive;

// While the selection view shows a reduced list: entry r is the TLSaveList
// row that TextList row r came from (-1: none yet). Empty: the rows are the
// same in both grids.
std::vector<int> &SelectionRowMap();
// The TLSaveList row that TextList row r stands for; -1 when it has none.
int SaveListRowOf(int row);

// The text of a TextList cell as shown and output: header tags cut off,
// command cells as their captions, variable fields expanded (an "@#AT" run
// cell with the anchor's text and its position below the anchor). A field
// whose number does not parse shows the stored text. Cells keep the text
// as typed (no right-to-left reordering).
QString GetTextListCellText(int col, int row);
// A TextList cell as the grid on screen shows it: as GetTextListCellText
// reads it outside an output. A repaint while an output runs or waits on
// its message must not lock the output's global counters nor take their
// numbers.
QString ShownTextListCellText(int col, int row);
// The same for TLSaveList, without the job-end handling of row headers.
QString GetSaveListCellText(int col, int row);

// The fields of a cell that each label expands itself, as its own number:
// a global counter (the anchor's cell for a cell of an anchored run), or a
// label counter standing in a cell of its own (no run anchored on it or
// below it). Shown in the grid, such a cell has row number 1; every reader
// that puts a cell on a label (a column assignment, a table-column field)
// expands these instead. Nothing for any other cell.
// cell is the grid's cell at col, row, as the caller holds it already.
std::optional<QString> CellCounterFields(const TTextListGrid &grid, const QString &cell, int col, int row);
// A TextList cell as a label with row number rowNumber shows it: the
// fields above expanded for that label, any other cell as
// GetTextListCellText gives it.
QString GetTextListCellTextForLabel(int col, int row, int rowNumber);

// Empties grid to its fresh state (see the grid's ResetTextList); with
// clearVariableTexts every variable text of the current job whose column
// list is valid loses its lines and quantities.
void ResetTextList(bool clearVariableTexts, TTextListGrid &grid);

// Copies TextList into TLSaveList unless a back-up is held, and marks one
// held.
void BackupTextList();
// TextList becomes a copy of TLSaveList; the back-up is released and the
// selection view's row map dropped.
void RestoreTextList();
// A typed edit of TextList cell (col, row) reaching TLSaveList (the row it
// came from in the selection view); TLSaveList grows to hold it. Ignored
// while RestoringTextList is set.
void SetSaveListCell(int col, int row, const QString &text);
// A typed edit: the TextList cell and its twin.
void SetTextListCell(int col, int row, const QString &text);

// Rows and columns, on both grids. Moved rows keep their "*" mark and
// colour tag under their new number (a job-end mark is dropped); moved
// columns get default headers with their colour tag.
void InsertTextListRow(int row);
void DeleteTextListRow(int row);   // nothing with one data row
void AppendTextListRow();
// Deletes a data row of one grid alone (headers renumbered as above); false
// when the grid has one data row or row is outside it.
bool DeleteGridRow(TTextListGrid &grid, int row);
void InsertTextListColumn(int col);
void DeleteTextListColumn(int col); // nothing with one data column
void AppendTextListColumn();

// Colour tags: "#C" colour "@" on headers, "#TC" colour ";" at the end of
// cell texts.
bool HasHeaderColorTag(const QString &text);
void SetColumnColor(int col, std::int32_t color);
void SetRowColor(int row, std::int32_t color);
// Silver (C0C0C0 hex) without a tag; throws FieldNumberError for a tag
// that is no number.
std::int32_t GetColumnColor(int col);
std::int32_t GetRowColor(int row);
// The current cell's column or row loses its colour tag.
void DeleteColumnColor();
void DeleteRowColor();
void SetTextColorTag(QString &text, std::int32_t color);
std::int32_t GetTextColorTag(const QString &text); // 0 without a tag
void RemoveTextColorTags(QString &text);

// Adds "#JE@" (a job end after the row) or removes every one.
void ToggleJobEnd(int row);

// Runs of a variable text placed in a cell: the cells below refer to it
// with "@#AT" row "#@".
void FillVariableCellRun(int col, int row);
void ClearVariableCellRun(int col, int row);
// The anchor of an "@#AT" cell; the grid's current row for any other.
int GetVariableAnchorRow(int col, int row);

bool IsTextListRowEmpty(int row);
bool IsTextListEmpty();
// The records an output takes from the text list: the data rows up to the
// last one with a cell filled in (empty rows before it stay records), at
// least one, so that a job without list data is output once.
int TextListRecordCount();
// The text of (col1, row1) into every cell of the rectangle up to (col2, row2).
void FillTextListRange(int col1, int row1, int col2, int row2);

} // namespace lx
