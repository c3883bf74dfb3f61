#pragma once
// The extended text editor joined to the main window: the object popup's
// "ExtendedTextEditor" opens it on the first marked text; its OK is one
// undo step.
namespace lx {

class TForm1;

void InstallExtendedTextEditor(TForm1 &form);

} // namespace lx
