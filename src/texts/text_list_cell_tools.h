#pragma once
// Cell tools of the text list apart from their windows: the value of a
// cell counter, job ends, printer and module-printing command cells, the
// folder parts of file-path cells, and a column of check texts.
#include <QString>
#include <QStringList>

namespace lx {

// ---- cell counters ----
// A cell counter "@+CCT" mode "," value "," ... split at its first two ",".
struct TCellCounterParts {
    QString Head;  // up to and including the first ","
    QString Value; // up to the second ","
    QString Rest;  // from the second "," on
};
// False when the text is no cell counter with two ",".
bool SplitCellCounterValue(const QString &cell, TCellCounterParts &parts);
// The cell with value as typed (so "007" keeps its width); false, and the
// cell unchanged, when value is no whole number or the cell no counter.
bool SetCellCounterValue(QString &cell, const QString &value);

// ---- job ends ----
// Marked rows: each one's job end toggled and the row unmarked; without
// marked rows the current row's job end is toggled.
void ToggleJobEndsOfMarkedRows();

// ---- command cells ----
inline constexpr const char *LabelCutCommand = ":%cutlabel";
// The commands of the insert-command dialog.
enum class InsertedCommand { ModulePrinting, LabelEnd, ModulePrintingWithLengths };
// Writes the command rows (lengthColumn for the label lengths).
void InsertModulePrintingCommand(InsertedCommand command, int lengthColumn);

// ---- file-path cells ----
// The folder part of a cell, split at "\" or "/"; empty without one.
QString CellFolderPart(const QString &cell);
QString CellFileName(const QString &cell);
// The columns acted on: selectedColumn, or every data column for -1.
QList<int> FolderColumns(int selectedColumn);
// Every cell with a folder part gets folder + "/" + its file name; the
// number of cells changed.
int ReplaceCellFolders(const QString &folder, int selectedColumn);
// Every cell with a folder part keeps only its file name up to its first
// "."; cells whose file name is empty stay.
int RemoveCellFolderInfo(int selectedColumn);
// For ".pdf", ".plt" and ".wmf" in turn: a cell t naming an existing file
// folder/t + extension becomes that file's path (its name as found).
int AddCellFolders(const QString &folder, int selectedColumn);

// ---- check texts ----
// Appends a column: for each data row the last two digits of the running
// sums (4 x odd digit, 9 x even digit of the cells before it, carried over
// the rows); a total below 10 gets a leading "0".
void AppendCheckDigitColumn();

} // namespace lx
