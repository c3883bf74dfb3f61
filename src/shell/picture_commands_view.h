#pragma once
// The main window's commands on pictures: the laser menu's grey, invert,
// mirrors and stamp relief on the first marked picture.
namespace lx {

class TForm1;

void InstallPictureCommands(TForm1 &form);

} // namespace lx
