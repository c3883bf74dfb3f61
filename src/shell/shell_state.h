#pragma once
// Program-wide values of the application shell. The busy byte that the
// key, mouse and command handlers test is PaintFlags.OutputRunning
// (render/paint_flags.h). Everything here lives on the main thread.
#include <QStringList>
#include <cstdint>

#include "editor/zoom_history.h" // TZoomHistory, kept by the main window
#include "output/output_state.h"   // OutputDevice, OutputDeviceMask

namespace lx {

// The printer check at start failed: closing asks nothing.
extern bool StartupAborted;
// The main window accepted closing; resize and repaint do nothing meanwhile.
extern bool MainWindowClosing;
// The mouse went down on the drawing surface since the text list had the
// focus: arrow keys move objects even while the text list is shown.
extern bool DrawingSurfaceActive;

// The job-file version text the Export command writes ("17").
extern QString ExportFileVersion;

// Sets the values above back to their start values.
void ResetShellState();

} // namespace lx
