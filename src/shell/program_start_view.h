#pragma once
// The program's start: the edition from the command line, the main window
// and its services, the language, the start window, and the main window
// shown. Shared by the program and the start-up benchmark.
#include <QStringList>
#include <memory>

namespace lx {

class TForm1;

// Runs the start up to the shown main window; the deferred start follows
// from the event loop. Null when the start stopped (the reason was shown).
std::unique_ptr<TForm1> StartProgram(const QStringList &arguments);

// The whole program: the start, then the event loop until the main window
// closes. Needs a QApplication.
int RunProgram(const QStringList &arguments);

} // namespace lx
