#pragma once
// Row marks of the text list ("*" in front of a row header), the selection
// view (TextList shows only the marked rows while TLSaveList keeps the whole
// list), select and deselect all, the internal clipboard of whole rows,
// deleting marked rows and sorting. Works on TextList and keeps TLSaveList
// in step (text_list_model.h).
#include <QString>
#include <QStringList>

namespace lx {

void MarkTextListRow(int row);
void UnmarkTextListRow(int row); // removes the first "*"
bool IsTextListRowMarked(int row);
int CountMarkedTextListRows();
bool AnyTextListRowMarked();
// Unmarks every row; row 1 becomes the current row.
void UnmarkAllTextListRows();
// Marks every row with a data cell equal to value (letters a to z compared
// without regard to case, everything else as it is) and makes the first
// such row current. The number of matching cells; 0 while an output runs.
int MarkTextListRowsMatching(const QString &value);
// Upper-cases a to z only: how text-list searches compare cells.
QString UpperLatin(const QString &text);

// The selection view: on backs the list up, empties the variable texts and
// shows only the marked rows (expanded as plain texts); off restores the
// whole list.
void ReduceTextListToMarkedRows();
void SetTextListSelectionView(bool on);
// Select all: every row marked, the whole list shown, row clicks off until
// deselect all. Deselect all: the whole list back, no row marked.
void SelectAllTextListRows();
void DeselectAllTextListRows();

// Entry 0 "tlcopy" or "tlcut", then one comma text per row (row header
// first). Kept until the next copy or cut.
QStringList &TextListClipboard();
// False (and nothing copied) when no row is marked.
bool CopyMarkedTextListRows(const QString &kind);
// Inserts the clipboard's rows, marked, at the current row; after a cut the
// marked rows are deleted first. False with an empty clipboard.
bool PasteTextListRows();
// Deletes every marked row. A grid keeps one data row: when every row is
// marked, the last one left is emptied and unmarked.
void DeleteMarkedTextListRows();

// Reorders the data rows by the text of one or two columns (without regard
// to case; equal texts by their row headers, then their cells) and numbers
// the rows 1 to last again (marks and header tags are dropped).
void SortTextListByColumn(int col);
void SortTextListByTwoColumns(int col1, int col2);

// A string list's comma text: items separated by ",", an item that is
// empty or holds blanks, control characters, commas or quotes in double
// quotes with inner quotes doubled.
QString ToCommaText(const QStringList &items);
QStringList FromCommaText(const QString &text);

} // namespace lx
