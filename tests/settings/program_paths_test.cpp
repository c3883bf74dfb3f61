/*
 * Checks how the settings code finds its folders and files: placeholder expansion, the redirect
 * through the factory file, first-start copying and the values given to missing folder keys. The
 * tests run in the temporary program, settings and data folders of SettingsFolders, whose
 * overrides are set before a test body starts. The larger tests lay out files, construct a
 * TProgramOption, which settles SettingsFileName and SettingsDir and prepares the folders, and
 * then call LoadSettings for the values. Files that the first start should see must therefore be
 * written before the constructor runs.
 */
#include "settings/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/ini_file.h"
#include "settings/program_option.h"
#include "settings_fixture.h"

namespace lx::test {
namespace {

using ProgramPathsTest = SettingsFolders;

TEST_F(ProgramPathsTest, PlaceholdersNameTheThreeFolders)
{
    EXPECT_EQ(ExpandPathPlaceholders("%PROGRAM%/Fonts"), programDir + "/Fonts");
    // The lower-case spelling shows that placeholders are matched without regard to case.
    EXPECT_EQ(ExpandPathPlaceholders("%config%/Ludex.ini"), configDir + "/Ludex.ini");
    // Replacing a placeholder also tidies the path: the doubled slash shrinks to one and the
    // trailing slash goes.
    EXPECT_EQ(ExpandPathPlaceholders("%DATA%//Jobs/"), dataDir + "/Jobs");
    EXPECT_EQ(ExpandPathPlaceholders("/srv/jobs//"), "/srv/jobs//"); // without a placeholder: as it stands
    // QString compares null and empty as equal, so this accepts either as the result for a null
    // input.
    EXPECT_EQ(ExpandPathPlaceholders(QString()), QString());
}

TEST_F(ProgramPathsTest, ProductionFoldersLieBelowTheDataFolder)
{
    // The expected paths hang on the overridden data folder, so a function that ignored the
    // override would name a folder outside the temporary root and fail here.
    EXPECT_EQ(OrderDir(), dataDir + "/Auftrag");
    EXPECT_EQ(ArticleDir(), dataDir + "/Auftrag/LudexArtikel");
    EXPECT_EQ(OrderFileDir(), dataDir + "/Auftrag/LudexAuftrag");
    EXPECT_EQ(ErpCsvDir(), dataDir + "/Auftrag/ZiduruCSV");
    EXPECT_EQ(ResourceDir(), dataDir + "/Auftrag/Produktion/Ressourcen");
}

TEST_F(ProgramPathsTest, InstallRedirectsEveryLoadAndSave)
{
    // The target lies outside the program, settings and data folders, so a match cannot come from
    // one of the default places.
    const QString elsewhere = root.filePath("shared/Main.ini");
    WriteFactoryFile(elsewhere.toUtf8());
    WriteFile(elsewhere, "[PROGRAM]\nGRIDXSIZE=321\n");
    const QString factory = QDir(programDir).filePath("LudexSettings.ini");
    // Kept to compare after SaveSettings: the factory file only points to the settings, and saving
    // must not change a byte of it.
    const QByteArray factoryBefore = Contents(factory);

    TProgramOption options;
    // Both names are settled by the constructor, before LoadSettings has read a value. SettingsDir
    // carries a trailing slash.
    EXPECT_EQ(SettingsFileName, elsewhere);
    EXPECT_EQ(SettingsDir, root.filePath("shared") + "/");
    options.LoadSettings();
    EXPECT_EQ(options.GridXSize, 321);
    options.GridXSize = 654;
    options.SaveSettings();

    // A new IniFile reads the value back from disk, so the check does not lean on what options
    // holds in memory. A missing key would give the fallback 0 and fail.
    EXPECT_EQ(IniFile(elsewhere).ReadInteger("PROGRAM", "GRIDXSIZE", 0), 654);
    EXPECT_EQ(Contents(factory), factoryBefore);
    // The usual place in the settings folder must stay empty, or a user would end up with two
    // settings files.
    EXPECT_FALSE(QFileInfo::exists(UserSettingsFile()));
}

TEST_F(ProgramPathsTest, TheFactoryFileIsFoundWithoutRegardToCase)
{
    // File name, section and key all differ in case from what WriteFactoryFile writes, so the
    // lookup has to ignore case at each of the three levels.
    WriteFile(QDir(programDir).filePath("ludexsettings.INI"), "[dir]\ninstall=%CONFIG%/sub/Ludex.ini\n");
    TProgramOption options;
    EXPECT_EQ(SettingsFileName, configDir + "/sub/Ludex.ini");
    EXPECT_TRUE(QFileInfo(configDir + "/sub").isDir()); // made on first start
}

TEST_F(ProgramPathsTest, WithoutTheFactoryFileTheSettingsLiveBesideTheProgram)
{
    // SetUp makes the program folder but puts nothing in it, so the constructor finds no redirect
    // and falls back to the factory file's own name.
    TProgramOption options;
    EXPECT_EQ(SettingsFileName, QDir(programDir).filePath("LudexSettings.ini"));
    EXPECT_EQ(SettingsDir, programDir + "/");
    options.SaveSettings();
    EXPECT_TRUE(QFileInfo::exists(SettingsFileName));
}

TEST_F(ProgramPathsTest, FirstStartCopiesTheShippedDefaultsWithoutOverwriting)
{
    WriteFactoryFile();
    const QDir shipped(QDir(programDir).filePath(ShippedSettingsFolder));
    WriteFile(shipped.filePath("Ludex.ini"), "[PROGRAM]\nGRIDXSIZE=800\n");
    WriteFile(shipped.filePath("machines.ini"), "[GENERAL]\nMACHINES=1\n");
    // WriteFile makes the settings folder here, so copying has to decide file by file; skipping a
    // folder that already exists would leave out Ludex.ini. The upper-case name is the user's
    // version of the shipped machines.ini.
    WriteFile(QDir(configDir).filePath("MACHINES.INI"), "user's own\n");

    TProgramOption options;
    EXPECT_EQ(Contents(UserSettingsFile()), QByteArray("[PROGRAM]\nGRIDXSIZE=800\n"));
    EXPECT_EQ(Contents(QDir(configDir).filePath("MACHINES.INI")), QByteArray("user's own\n"));
    // On a file system that tells case apart, a plain exists check would miss MACHINES.INI and put
    // a second file beside it. Both this and the unchanged contents above are needed to show that
    // the user's file won.
    EXPECT_FALSE(QFileInfo::exists(QDir(configDir).filePath("machines.ini")));
    // The fixture names the data folder without making it, so it exists here because the
    // constructor made it.
    EXPECT_TRUE(QFileInfo(dataDir).isDir());

    options.LoadSettings();
    EXPECT_EQ(options.GridXSize, 800);
    options.GridXSize = 900;
    options.SaveSettings();

    // A second start keeps what the user has.
    TProgramOption again;
    // The shipped file still says 800, so reading 900 proves that the second constructor did not
    // copy it again.
    again.LoadSettings();
    EXPECT_EQ(again.GridXSize, 900);
}

TEST_F(ProgramPathsTest, ACopiedDefaultIsWritableForTheUser)
{
    WriteFactoryFile();
    const QString shippedFile = QDir(programDir).filePath(QString(ShippedSettingsFolder) + "/zavedevi.ini");
    WriteFile(shippedFile, "[ROLAMGEN2]\n");
    // QFile::copy carries the permissions of its source along. Without an added write permission
    // the user's copy would be read-only too, and saving settings to it would fail.
    QFile::setPermissions(shippedFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(PrepareSettingsFolder(configDir));
    EXPECT_TRUE(QFile::permissions(QDir(configDir).filePath("zavedevi.ini")) & QFile::WriteOwner);
}

// The factory file and the defaults the build lays out beside the program:
// a fresh start finds every folder it needs.
TEST_F(ProgramPathsTest, TheShippedFilesGiveAFreshStartItsFolders)
{
    const QDir built(QCoreApplication::applicationDirPath());
    ASSERT_TRUE(QFileInfo::exists(built.filePath("LudexSettings.ini")));
    ASSERT_TRUE(QFile::copy(built.filePath("LudexSettings.ini"), QDir(programDir).filePath("LudexSettings.ini")));
    const QDir builtDefaults(built.filePath(ShippedSettingsFolder));
    // An empty list would let the copy loop below pass without having copied a thing.
    ASSERT_FALSE(builtDefaults.entryList(QDir::Files).isEmpty());
    // QFile::copy does not make missing folders, so the target has to exist first.
    QDir().mkpath(QDir(programDir).filePath(ShippedSettingsFolder));
    for (const QString &file : builtDefaults.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(builtDefaults.filePath(file),
                                QDir(programDir).filePath(QString(ShippedSettingsFolder) + "/" + file)));

    TProgramOption options;
    // Shows that the INSTALL entry of the real factory file leads to the user's settings folder.
    EXPECT_EQ(SettingsDir, configDir + "/");
    options.LoadSettings();
    EXPECT_EQ(options.DirProgram, programDir);
    EXPECT_EQ(options.DirQuvian, programDir + "/fonts");
    EXPECT_EQ(options.DirTemplate, programDir + "/Template");
    EXPECT_EQ(options.DirGraphics, programDir + "/Graphics");
    EXPECT_EQ(options.DirJobs, dataDir + "/Jobs");
    EXPECT_EQ(options.DirTemp, dataDir + "/Temp");
    EXPECT_EQ(options.DirSend, dataDir + "/Output");
    EXPECT_EQ(options.DirPdfOutput, dataDir + "/PDF");
    for (const QString &dir : {options.DirJobs, options.DirTemp + "/PDFComp", options.DirSend, options.DirTemplate})
        EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();

    // The factory file carries the same folders as a new user's file.
    const IniFile factory(QDir(programDir).filePath("LudexSettings.ini"));
    // The first start above copied this file from the shipped defaults, so the comparison is
    // between two files of the build.
    const IniFile user(UserSettingsFile());
    // The loop takes its keys from the user's file. A key the factory file lacks reads as
    // "<missing>", which differs from the user's value and names the key in the failure.
    for (const QString &key : user.ReadSection("DIR"))
        EXPECT_EQ(factory.ReadString("DIR", key, "<missing>"), user.ReadString("DIR", key, {})) << key.toStdString();
}

// A settings file that holds only the language starts like a new user's:
// every folder it lacks is the one the shipped file names.
TEST_F(ProgramPathsTest, MissingFolderKeysTakeTheShippedFolders)
{
    const QDir built(QCoreApplication::applicationDirPath());
    const QString shipped = built.filePath(QString(ShippedSettingsFolder) + "/Ludex.ini");
    ASSERT_TRUE(QFileInfo::exists(shipped));
    WriteFactoryFile();
    // The copy is made by hand before the constructor runs, so the folder must be made by hand as
    // well.
    ASSERT_TRUE(QDir().mkpath(configDir));
    ASSERT_TRUE(QFile::copy(shipped, UserSettingsFile()));
    // The copy may have inherited read-only permissions from the build, and WriteFile has to
    // truncate this file further down.
    QFile::setPermissions(UserSettingsFile(), QFile::ReadOwner | QFile::WriteOwner);
    // Holds the reference values: what a user with the complete shipped file gets.
    TProgramOption full;
    full.LoadSettings();

    WriteFile(UserSettingsFile(), "[PROGRAM]\r\nLANGUAGE=2\r\n");
    TProgramOption bare;
    bare.LoadSettings();
    ASSERT_EQ(bare.DirProgram, programDir) << "the program folder must be known";
    // Pairs a key with a pointer to its member, so the loop can read the same field from both
    // objects. The key serves to name the field in a failure.
    const struct {
        const char *key;
        QString TProgramOptionValues::*field;
    } folders[] = {
        {"PROGRAM", &TProgramOptionValues::DirProgram},
        {"QUVIAN", &TProgramOptionValues::DirQuvian},
        {"JOBS", &TProgramOptionValues::DirJobs},
        {"LAYOUTS", &TProgramOptionValues::DirLayouts},
        {"TEXT", &TProgramOptionValues::DirText},
        {"GRAPHICS", &TProgramOptionValues::DirGraphics},
        {"SEND", &TProgramOptionValues::DirSend},
        {"SYMBOL", &TProgramOptionValues::DirSymbol},
        {"TEMPLATE", &TProgramOptionValues::DirTemplate},
        {"AUTOJOB", &TProgramOptionValues::DirAutoJob},
        {"COMMON", &TProgramOptionValues::DirCommon},
        {"GLOBALCOUNTER", &TProgramOptionValues::DirGlobalCounter},
        {"PARTSLIST", &TProgramOptionValues::DirPartsList},
        {"TEXTLISTIMPORTDIR", &TProgramOptionValues::DirTextListImport},
        {"TEMP", &TProgramOptionValues::DirTemp},
    };
    for (const auto &f : folders) {
        // Two empty values would compare equal, so the reference must first be shown to hold a
        // folder.
        EXPECT_FALSE((full.*f.field).isEmpty()) << f.key;
        EXPECT_EQ(bare.*f.field, full.*f.field) << f.key;
    }
    // A missing PDF folder is the jobs folder, as it always was.
    EXPECT_EQ(bare.DirPdfOutput, bare.DirJobs);
    // Written empty on purpose, a key stays empty.
    WriteFile(UserSettingsFile(), "[DIR]\r\nPROGRAM=\r\n");
    // A key that is present but empty counts as a choice, unlike a missing key, which takes the
    // shipped folder as tested above.
    TProgramOption emptied;
    emptied.LoadSettings();
    EXPECT_EQ(emptied.DirProgram, QString());
}

// Symbols are the user's files: a new user's go into the data folder,
// which is made at the start; a folder the settings name stays theirs, but
// nothing is made in the program folder.
TEST_F(ProgramPathsTest, TheSymbolFolderIsTheDataFoldersUnlessTheSettingsNameOne)
{
    const QDir built(QCoreApplication::applicationDirPath());
    const QByteArray shippedSeed = Contents(built.filePath(QString(ShippedSettingsFolder) + "/Ludex.ini"));
    ASSERT_FALSE(shippedSeed.isEmpty());
    const QString own = root.filePath("my symbols");
    const QString data = dataDir + "/Symbols";
    // The last two columns differ in one case, the older file: the setting keeps its program
    // folder, while the dialogs open the data folder's.
    const struct {
        const char *name;
        QByteArray settings;
        QString setting; // DIR SYMBOL after loading
        QString opened;  // where the symbol dialogs start
    } cases[] = {
        {"the shipped seed", shippedSeed, data, data},
        {"no SYMBOL key", "[PROGRAM]\r\nLANGUAGE=2\r\n", data, data},
        {"a folder of the user's", "[DIR]\r\nSYMBOL=" + own.toUtf8() + "\r\n", own, own},
        {"an older file's program folder", "[DIR]\r\nSYMBOL=%PROGRAM%/Symbols\r\n", programDir + "/Symbols", data},
    };
    WriteFactoryFile();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders go before each case; one left over from the case before would satisfy the
        // check that the start made it.
        QDir(data).removeRecursively();
        QDir(own).removeRecursively();
        WriteFile(UserSettingsFile(), c.settings);
        TProgramOption options;
        options.LoadSettings();
        EXPECT_EQ(options.DirSymbol, c.setting);
        // In the first three cases the setting is also the folder the dialogs open, so it must
        // exist. In the fourth it lies in the program folder and must not.
        EXPECT_EQ(QFileInfo(c.setting).isDir(), c.setting == c.opened) << "made at the start";
        EXPECT_FALSE(QFileInfo::exists(programDir + "/Symbols")) << "nothing made in the program folder";
        // Gone while the program runs: the dialogs make it again.
        QDir(c.opened).removeRecursively();
        // The call does more than return a name: it makes the folder it returns, as the next check
        // shows.
        EXPECT_EQ(SymbolDialogFolder(options.DirSymbol), c.opened);
        EXPECT_TRUE(QFileInfo(c.opened).isDir());
        EXPECT_FALSE(QFileInfo::exists(programDir + "/Symbols"));
    }
    // A folder that cannot be made: the dialogs open the data folder's.
    WriteFile(root.filePath("plain file"), "not a folder");
    QDir(data).removeRecursively();
    // A path below a plain file cannot become a folder, whatever rights the test runs with, so
    // making it fails reliably.
    EXPECT_EQ(SymbolDialogFolder(root.filePath("plain file/Symbols")), data);
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_EQ(SymbolDialogFolder(QString()), QString()) << "no folder set: none";
}

// The calculation's material list and resource files shipped beside the
// program reach the user's resource folder on the first start; the
// user's own copies stay.
TEST_F(ProgramPathsTest, FirstStartSeedsTheMaterialListWithoutOverwriting)
{
    WriteFactoryFile();
    const QDir shipped(QDir(programDir).filePath(ShippedResourcesFolder));
    WriteFile(shipped.filePath("Ludex Materialliste V2.xlsx"), "shipped list");
    WriteFile(shipped.filePath("KS-WS.mc"), "shipped mc");
    // Puts one file in the resource folder before the first start, so the folder already exists
    // and the seeding has to add the missing list without touching this one.
    WriteFile(QDir(ResourceDir()).filePath("KS-WS.mc"), "user's mc");

    TProgramOption options;
    EXPECT_EQ(Contents(QDir(ResourceDir()).filePath("Ludex Materialliste V2.xlsx")), QByteArray("shipped list"));
    EXPECT_EQ(Contents(QDir(ResourceDir()).filePath("KS-WS.mc")), QByteArray("user's mc"));
    EXPECT_TRUE(ResourceDir().startsWith(dataDir));

    // The build's program folder holds the list.
    const QDir built(QCoreApplication::applicationDirPath());
    // The size is tested because an empty file would pass a mere exists check.
    EXPECT_TRUE(QFileInfo(built.filePath(QString(ShippedResourcesFolder) + "/Ludex Materialliste V2.xlsx")).size() > 0);
}

} // namespace
} // namespace lx::test
