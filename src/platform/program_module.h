#pragma once
// Modules the program opens on first use (the PDF page reader and engine,
// the network), built beside the program: their libraries stay out of the
// start.
#include <QString>

namespace lx {

// The entry point of module moduleName in file, or null with "The <what>
// <moduleName> cannot be loaded: <reason>" in *error. RTLD_LOCAL: the
// module's libraries keep their symbols out of the program's namespace.
void *OpenModuleEntry(const QString &file, const char *moduleName, const char *entry, const char *what,
                      QString *error);

// The same, looked for in the program's own folder first, then on the
// loader's search path; the error is the first one.
void *OpenProgramModuleEntry(const char *moduleName, const char *entry, const char *what, QString *error);

} // namespace lx
