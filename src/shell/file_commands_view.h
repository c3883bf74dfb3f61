#pragma once
// Connects the file commands to the main window: their handlers under the
// command names of the menus and toolbars, the window steps they ask for,
// the program's file dialogs, the start dialog, files dropped on the
// window, and the job file's hooks into the painter, the grid and the
// drawing surface. Everything is undone when the window goes.
namespace lx {

class TForm1;

void InstallFileCommands(TForm1 &form);

} // namespace lx
