#pragma once
// The edition the program runs as, chosen once at start from the first
// command-line parameter, and the titles and captions that go with it.
#include <QString>
#include <QStringList>

namespace lx {

// 0 "OEM0", 1 "OEM1" (also when the parameter is absent or anything else), 2 "OEM2".
extern int EditionState;
// The program version as shown to the user.
extern const QString ProgramVersionText;

// The edition of the first parameter, compared whole and case-sensitively.
int EditionFromArguments(const QStringList &arguments);
// True for "OEM0", "OEM1" and "OEM2" exactly.
bool IsEditionWord(const QString &parameter);
// The first parameter when it names a file to open: any non-empty first
// parameter but an edition word ("oem0" and "OEM3" are file names).
QString CommandLineFileArgument(const QStringList &arguments);

// The application's title (task bar, message boxes).
QString ApplicationTitleForEdition(int edition);
// The main window's caption.
QString MainWindowCaptionForEdition(int edition);
// The number of the language text that names the symbol files in the file
// dialogs of the edition.
int SymbolFileTypeTextForEdition(int edition);

} // namespace lx
