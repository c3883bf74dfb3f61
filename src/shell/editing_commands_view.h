#pragma once
// The main window's editing commands: clipboard, alignment, the font,
// text-alignment and property toolbars, text commands, the object popup
// menu, conversions, mirrors, weld, hatch, drawing order, the stamp format
// and the drill wizard. The work is done by the editor's functions; this
// layer reads the controls, asks, reports and repaints.
#include <QString>

class QMimeData;

namespace lx {

class TForm1;

// Installs the handlers and the toolbars' controls (once).
void InstallEditingCommands(TForm1 &form);

// The system clipboard holds something paste turns into a picture or
// vector objects.
bool ClipboardHasPicture(const QMimeData *mime);

} // namespace lx
