#pragma once
// The text entry window joined to the main window: the fixed-text tool
// opens it in create mode, the object-properties window's edit button in
// edit mode; graphic and symbol fields pick their file through the file
// dialog service.
namespace lx {

class TForm1;
class TTexteingabe;

void InstallTextEntryWindow(TForm1 &form);

} // namespace lx
