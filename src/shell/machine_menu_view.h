#pragma once
// The sends of the output menu in the main window: "&Senden", the send
// transforms with the chosen one checked, and the machine menu with one
// entry per active machine.
namespace lx {

class TForm1;

void InstallSendCommands(TForm1 &form);
// Fills the machine menu from the machine list; at start and after the
// configuration.
void RebuildMachineMenu(TForm1 &form);

} // namespace lx
