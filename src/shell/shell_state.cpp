#include "shell/shell_state.h"

namespace lx {

std::uint8_t OutputDeviceMask = 30;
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
