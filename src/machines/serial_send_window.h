#pragma once
// The send window of a serial delivery: caption and action from the
// language table, the bytes sent against the file's size, and Cancel. While
// it is up the main window and the object-properties window take no input.
class QWidget;

namespace lx {

class TSendProgressWin;

// Installs the window into the machine send's hooks; mainWindow is
// disabled while a file goes out.
void InstallSerialSendWindow(QWidget *mainWindow);
void UninstallSerialSendWindow();
// The window of the current or last serial send (nullptr before the first).
TSendProgressWin *SerialSendWindow();

} // namespace lx
