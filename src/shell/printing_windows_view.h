#pragma once
// The windows that show or print the drawing outside the job's output
// mode, in the main window: the full-screen preview ("Vorschau"), the
// printing dialog of the screen shot print, and the print order dialog of
// the print layout window.
#include <QImage>

namespace lx {

class TForm1;

// The part of the surface's picture inside the pixel origin on every side,
// which the screen shots take.
QImage PlateArea(const QImage &frame, int originX, int originY);

void InstallPrintingWindows(TForm1 &form);

} // namespace lx
