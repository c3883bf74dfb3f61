#pragma once
// Program-wide values of the application shell. The busy byte that the
// key, mouse and command handlers test is PaintFlags.OutputRunning
// (render/paint_flags.h). Everything here lives on the main thread.
#include <QStringList>
#include <cstdint>

#include "editor/zoom_history.h" // TZoomHistory, kept by the main window

namespace lx {

// Kinds of output devices offered: 2 label printer, 4 engraver, 8 laser,
// 16 marker. 30 at start.
namespace OutputDevice {
inline constexpr std::uint8_t LabelPrinter = 2;
inline constexpr std::uint8_t Engraver = 4;
inline constexpr std::uint8_t Laser = 8;
inline constexpr std::uint8_t Marker = 16;
} // namespace OutputDevice
extern std::uint8_t OutputDeviceMask;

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
