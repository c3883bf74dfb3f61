#pragma once
// The text table editor joined to the main window: "TextEditor" leaves the
// sheet preview, writes a safety copy of the job, shows the editor modally
// and reads the copy back unless the editor was left with Apply (Cancel, Esc
// and closing the window all give the job back as it was).
namespace lx {

class TForm1;

void InstallTextTableEditor(TForm1 &form);

} // namespace lx
