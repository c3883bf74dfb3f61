#pragma once
// Where the program finds its files. The program folder is the folder the
// executable runs from and holds what the program ships; the user's
// configuration folder holds the settings the program writes; the user's
// data folder holds jobs, temporary and output files.
//
// Settings files may name folders through placeholders, expanded on reading:
//   %PROGRAM%  the program folder
//   %CONFIG%   the user's configuration folder
//   %DATA%     the user's data folder
#include <QString>

namespace lx {

// Beside the program: [DIR] INSTALL names the main settings file; the rest
// of it is the factory settings.
inline constexpr const char *FactorySettingsFileName = "LudexSettings.ini";
// Below the program folder: the files a new settings folder starts with.
inline constexpr const char *ShippedSettingsFolder = "Default/Settings";
// Below the program folder: the material list and its resource files a new
// resource folder (ResourceDir) starts with.
inline constexpr const char *ShippedResourcesFolder = "Default/Ressourcen";

// QCoreApplication::applicationDirPath() unless overridden.
QString ProgramDir();
// LUDEX_CONFIG_DIR, else the application's configuration location.
QString UserConfigDir();
// LUDEX_DATA_DIR, else the application's data location.
QString UserDataDir();

// The production folders: fixed below the user's data folder, read from no
// settings file.
QString OrderDir();     // "Auftrag"
QString ArticleDir();   // "Auftrag/LudexArtikel"
QString OrderFileDir(); // "Auftrag/LudexAuftrag"
QString ErpCsvDir();    // "Auftrag/ZiduruCSV"
QString ResourceDir();  // "Auftrag/Produktion/Ressourcen"
QString ProductionArticleDir(); // "Auftrag/Produktion/Artikel"

// The folder the symbol dialogs open: configured (DIR SYMBOL), made when
// missing; where it cannot be made, or would be made in the program folder,
// the data folder's "Symbols", made too. An empty setting stays empty.
QString SymbolDialogFolder(const QString &configured);

// Whether path is the program folder or lies below it (links resolved):
// an installed program folder may be read-only, and nothing is written there.
bool IsInProgramFolder(const QString &path);

// For tests: an empty string returns to the normal folder.
void SetProgramDirOverride(const QString &dir);
void SetUserConfigDirOverride(const QString &dir);
void SetUserDataDirOverride(const QString &dir);

// Qt's own settings (what the file dialogs remember: last folder, history,
// view) go into folder as "QtProject.conf" instead of the desktop's
// configuration folder. Applies to settings opened afterwards.
void KeepToolkitSettingsIn(const QString &folder);

// Replaces the placeholders above; a value without one is returned as is.
QString ExpandPathPlaceholders(const QString &value);

// The main settings file that the factory file's [DIR] INSTALL names
// (placeholders expanded, relative paths taken from the program folder,
// found without regard to case); without that file or key, the factory
// file itself.
QString ResolveSettingsFileName();

// First start: creates the settings folder and the user's data folder when
// missing and copies into the settings folder every shipped default that is
// not there yet, and into the resource folder the shipped material list.
// Never overwrites; does nothing to the program folder itself.
// Returns false when the settings folder does not exist afterwards.
bool PrepareSettingsFolder(const QString &settingsDir);

} // namespace lx
