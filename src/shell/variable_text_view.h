#pragma once
// The variable-text windows joined to the main window: the variable-text
// tool opens the value editor in create mode with the drawn frame, the
// object popup's "VariableTextEditor" in edit mode on the first marked text,
// and the text list's "TextListSystemVariable" runs the system-variable
// builder on the current cell.
namespace lx {

class TForm1;

void InstallVariableTextWindows(TForm1 &form);

} // namespace lx
