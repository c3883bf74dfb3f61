#pragma once
// The print panel's tabs of the special runs: the variable text-list print
// (layout column, sorting, printer column, layout folder, missing layouts)
// and the counter print with its order memo, and the menu command that
// prints every row on a page of its own size.
namespace lx {

class TForm1;

// Wires the commands and controls for the lifetime of the main window.
void InstallSpecialPrintRuns(TForm1 &form);

// The layout column box: the text list's column headers (a leading "*"
// removed), the saved column chosen, else the first.
void FillColumnNameCombo(TForm1 &form);

} // namespace lx
