#pragma once
// The windows that show or print the drawing outside the job's output
// mode, in the main window: the full-screen preview ("Vorschau"), the
// printing dialog of the screen shot print, and the print order dialog of
// the print layout window.
namespace lx {

class TForm1;

void InstallPrintingWindows(TForm1 &form);

} // namespace lx
