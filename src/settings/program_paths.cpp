/*
 * Works out which folders and which settings file the program uses, and fills the user's folders
 * with the shipped files. The program, config and data folders come first from overrides held in
 * function-local statics, so an override has to be set before the paths that depend on it are
 * asked for. Order, article and resource folders are derived from the data folder at each call.
 * ResolveSettingsFileName finds the settings file through the factory file in the program folder,
 * and PrepareSettingsFolder then creates folders and copies what is missing.
 */
#include "settings/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/ini_file.h"

namespace lx {

namespace {

QString &ProgramDirOverride()
{
    static QString dir;
    return dir;
}

QString &ConfigDirOverride()
{
    static QString dir;
    return dir;
}

QString &DataDirOverride()
{
    static QString dir;
    return dir;
}

QString Clean(const QString &dir)
{
    return QDir::cleanPath(QDir(dir).absolutePath());
}

// The first non-empty source wins: override, then environment variable, then Qt's standard
// location. All three end as absolute, cleaned paths.
QString FolderFrom(const QString &override, const char *envName, QStandardPaths::StandardLocation location)
{
    if (!override.isEmpty())
        return Clean(override);
    const QString fromEnv = qEnvironmentVariable(envName);
    if (!fromEnv.isEmpty())
        return Clean(fromEnv);
    return Clean(QStandardPaths::writableLocation(location));
}

// Canonical paths resolve symbolic links, but come back empty for a path that does not exist. If
// either is empty, the cleaned absolute paths are compared instead.
bool SameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return Clean(a) == Clean(b);
}

} // namespace

QString ProgramDir()
{
    if (!ProgramDirOverride().isEmpty())
        return Clean(ProgramDirOverride());
    return Clean(QCoreApplication::applicationDirPath());
}

bool IsInProgramFolder(const QString &path)
{
    const auto canonical = [](const QString &p) {
        const QString c = QFileInfo(p).canonicalFilePath();
        return c.isEmpty() ? Clean(QFileInfo(p).absoluteFilePath()) : c;
    };
    const QString program = canonical(ProgramDir());
    const QString at = canonical(path);
    // The added slash keeps sibling folders out: with the program in /opt/app, /opt/app/x matches
    // but /opt/app2 does not.
    return at == program || at.startsWith(program + QLatin1Char('/'));
}

QString UserConfigDir()
{
    return FolderFrom(ConfigDirOverride(), "LUDEX_CONFIG_DIR", QStandardPaths::AppConfigLocation);
}

QString UserDataDir()
{
    return FolderFrom(DataDirOverride(), "LUDEX_DATA_DIR", QStandardPaths::AppDataLocation);
}

void SetProgramDirOverride(const QString &dir)
{
    ProgramDirOverride() = dir;
}

void SetUserConfigDirOverride(const QString &dir)
{
    ConfigDirOverride() = dir;
}

QString OrderDir() { return QDir(UserDataDir()).filePath(QStringLiteral("Auftrag")); }
QString ArticleDir() { return QDir(OrderDir()).filePath(QStringLiteral("LudexArtikel")); }
QString OrderFileDir() { return QDir(OrderDir()).filePath(QStringLiteral("LudexAuftrag")); }
QString ErpCsvDir() { return QDir(OrderDir()).filePath(QStringLiteral("ZiduruCSV")); }
QString ResourceDir() { return QDir(OrderDir()).filePath(QStringLiteral("Produktion/Ressourcen")); }
QString ProductionArticleDir() { return QDir(OrderDir()).filePath(QStringLiteral("Produktion/Artikel")); }

// Returns a blank setting unchanged and otherwise a configured folder that exists or can be made.
// The user's own Symbols folder takes over when neither holds, or when the missing folder would
// lie in the program folder.
QString SymbolDialogFolder(const QString &configured)
{
    if (configured.trimmed().isEmpty())
        return configured;
    // A dialog told to open a folder that is not there stays where it was.
    // Nothing is made in the program folder (an older settings file named
    // one there).
    if (QFileInfo(configured).isDir() || (!IsInProgramFolder(configured) && QDir().mkpath(configured)))
        return configured;
    const QString own = QDir(UserDataDir()).filePath(QStringLiteral("Symbols"));
    QDir().mkpath(own);
    return own;
}

void SetUserDataDirOverride(const QString &dir)
{
    DataDirOverride() = dir;
}

// Affects only QSettings objects created afterwards, so it has to run before Qt first opens its
// own settings.
void KeepToolkitSettingsIn(const QString &folder)
{
    // Qt writes them as the user-scope "QtProject" settings of both formats.
    const QString dir = Clean(folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
}

QString ExpandPathPlaceholders(const QString &value)
{
    static const struct {
        QLatin1String name;
        QString (*folder)();
    } placeholders[] = {
        {QLatin1String("%PROGRAM%"), &ProgramDir},
        {QLatin1String("%CONFIG%"), &UserConfigDir},
        {QLatin1String("%DATA%"), &UserDataDir},
    };
    QString result = value;
    bool expanded = false;
    for (const auto &p : placeholders) {
        if (result.contains(p.name, Qt::CaseInsensitive)) {
            result.replace(p.name, p.folder(), Qt::CaseInsensitive);
            expanded = true;
        }
    }
    // Only an expanded value is cleaned, so text without placeholders returns exactly as stored.
    // Cleaning also drops a trailing slash: %DATA%/Symbols/ ends in /Symbols.
    return expanded ? QDir::cleanPath(result) : result;
}

QString ResolveSettingsFileName()
{
    const QString programDir = ProgramDir();
    const QString factoryFile =
        FindFileIgnoringCase(QDir(programDir).filePath(QLatin1String(FactorySettingsFileName)));
    QString name;
    {
        const IniFile factory(factoryFile);
        // Without an INSTALL entry the factory file itself is the settings file. An entry that is
        // present but empty gets the same result just below.
        name = ExpandPathPlaceholders(factory.ReadString(QStringLiteral("DIR"), QStringLiteral("INSTALL"), factoryFile));
    }
    if (name.isEmpty())
        name = factoryFile;
    // A relative entry counts from the program folder, not from the current directory, which
    // depends on how the program was started.
    if (QDir::isRelativePath(name))
        name = QDir(programDir).filePath(name);
    return FindFileIgnoringCase(QDir::cleanPath(name));
}

namespace {

// Copies every file of the program folder's shipped folder that target
// lacks; target is made when there is something to copy.
void SeedFolder(const char *shippedFolder, const QString &targetDir)
{
    const QDir shipped(FindFileIgnoringCase(QDir(ProgramDir()).filePath(QLatin1String(shippedFolder))));
    if (!shipped.exists())
        return;
    const QStringList files = shipped.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (files.isEmpty() || !QDir().mkpath(targetDir))
        return;
    const QDir target(targetDir);
    for (const QString &file : files) {
        // A file the user already has, in any spelling, stays as it is.
        if (QFileInfo::exists(FindFileIgnoringCase(target.filePath(file))))
            continue;
        const QString copy = target.filePath(file);
        // The shipped files may be read-only; the user's copy must not be.
        if (QFile::copy(shipped.filePath(file), copy))
            QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace

// Returns false only if settingsDir cannot be made; a file that fails to copy is not reported.
// Repeated calls add only files that are lacking.
bool PrepareSettingsFolder(const QString &settingsDir)
{
    QDir().mkpath(UserDataDir());
    if (!QDir().mkpath(settingsDir))
        return false;
    // The calculation reads its material list from the user's data folder.
    SeedFolder(ShippedResourcesFolder, ResourceDir());
    // When settings live in the program folder itself, the shipped settings are not copied into
    // it. Resources are seeded before this test because they go to the data folder in either case.
    if (SameFolder(settingsDir, ProgramDir()))
        return true;
    SeedFolder(ShippedSettingsFolder, settingsDir);
    return true;
}

} // namespace lx
