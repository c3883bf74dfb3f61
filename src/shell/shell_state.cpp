/*
 * Holds the shell's global flags and resets them, together with the output device mask, to their
 * start values.
 */
#include "shell/shell_state.h"

namespace lx {

bool StartupAborted = false;
bool MainWindowClosing = false;
bool DrawingSurfaceActive = false;
QString ExportFileVersion;

void ResetShellState()
{
    OutputDeviceMask = 30;
    StartupAborted = false;
    MainWindowClosing = false;
    DrawingSurfaceActive = false;
    ExportFileVersion.clear();
}

} // namespace lx
