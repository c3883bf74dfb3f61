#pragma once
// The cursors of the drawing surface. The program's own drawing cursors
// (10 to 18) are small pictures kept here as text: a cross-hair whose
// centre is the hot spot, with the tool's symbol below right of it.
#include <QCursor>
#include <QImage>

#include "editor/tool_selection.h"

namespace lx {

// The picture of a drawing cursor (10 to 18); null for the standard shapes.
QImage DrawingCursorPicture(SurfaceCursor cursor);
// The cursor to show for a surface cursor.
QCursor SurfaceQCursor(SurfaceCursor cursor);

} // namespace lx
