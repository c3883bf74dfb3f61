/*
 * Tests what happens to files when folder settings change or are reset. A new folder for the
 * global counters takes their counts along, the material folder is refilled from its factory copy,
 * and the main settings return to factory values while the user's folders stay. The tests work on
 * real files below the fixture's root and check both the options in memory and what is on disk.
 */
#include "settings/program_folders.h"

#include <QDir>
#include <QFile>

#include "platform/ini_file.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "settings_fixture.h"

namespace lx {
namespace {

using test::SettingsFolders;

class FoldersTest : public SettingsFolders {
protected:
    // Builds a path below the test root without creating anything.
    QString Folder(const char *name) const { return root.filePath(QLatin1String(name)); }
    static void WriteCounter(const QString &folder, const QString &name, int value)
    {
        TGlobalCounterValues c;
        c.Name = name;
        c.Folder = folder;
        c.StoredValue = value;
        // Several counter folders do not exist yet when their first file is written.
        QDir().mkpath(folder);
        WriteGlobalCounterFile(c);
    }
};

TEST_F(FoldersTest, CountersOfTheOldFolderFollowWithTheirCounts)
{
    TProgramOptionValues o;
    const QString oldDir = Folder("counters");
    const QString newDir = Folder("shared/counters");
    const QString ownDir = Folder("own");
    o.DirGlobalCounter = oldDir;
    // The name decides the file, C0 being kept in C0.ini, so distinct names keep the counters
    // apart within one folder.
    for (int i = 0; i < GlobalCounterCount; ++i)
        o.GlobalCounters[std::size_t(i)].Name = QStringLiteral("C%1").arg(i);
    // The trailing slash makes the two paths differ as text; the counter must still be recognized
    // as living in the old folder.
    o.GlobalCounters[0].Folder = oldDir + u'/'; // the same folder, written otherwise
    // A counter without a folder counts as one of the shared folder and is expected to end up in
    // the new one.
    o.GlobalCounters[1].Folder.clear();
    o.GlobalCounters[2].Folder = ownDir;
    o.GlobalCounters[3].Folder = oldDir;
    WriteCounter(oldDir, QStringLiteral("C0"), 57);
    WriteCounter(oldDir, QStringLiteral("C2"), 99); // not counter 2's file: it lives in its own folder
    WriteCounter(ownDir, QStringLiteral("C2"), 12);
    WriteCounter(oldDir, QStringLiteral("C3"), 5);
    WriteCounter(newDir, QStringLiteral("C3"), 800); // already there: the new folder's count wins
    // Any number other than 0 will do, to show that storing the folders sets the selection back to
    // 0.
    o.CurrentCounter = 4;

    // The folders are edited in a list, and nothing reaches the options or the disk until
    // StoreFolders. It needs the old counter folder still in the options to tell which counters
    // follow.
    TFolderList folders = LoadFolders(o);
    EXPECT_EQ(folders[FolderGlobalCounter], oldDir);
    folders[FolderGlobalCounter] = newDir;
    folders[FolderTemp] = Folder("tmp");
    // Entry 2 of the list is the jobs folder, as the check of DirJobs shows.
    folders[2] = Folder("jobs");
    StoreFolders(o, folders);

    EXPECT_EQ(o.DirGlobalCounter, newDir);
    EXPECT_EQ(o.DirTemp, Folder("tmp"));
    EXPECT_EQ(o.DirJobs, Folder("jobs"));
    EXPECT_EQ(o.CurrentCounter, 0);
    EXPECT_EQ(o.GlobalCounters[0].Folder, newDir);
    EXPECT_EQ(o.GlobalCounters[0].StoredValue, 57);
    EXPECT_EQ(o.GlobalCounters[1].Folder, newDir);
    EXPECT_EQ(o.GlobalCounters[1].StoredValue, 1) << "no file anywhere: a fresh counter";
    EXPECT_EQ(o.GlobalCounters[2].Folder, ownDir);
    EXPECT_EQ(o.GlobalCounters[2].StoredValue, 12);
    // The old folder held 5 and the new one 800. Taking over the 5 would set back a counter that
    // others may already use there.
    EXPECT_EQ(o.GlobalCounters[3].StoredValue, 800);
    EXPECT_FALSE(QFile::exists(QDir(newDir).filePath(QStringLiteral("C2.ini")))) << "a counter of its own folder moved";
    EXPECT_TRUE(QFile::exists(QDir(oldDir).filePath(QStringLiteral("C0.ini")))) << "the old file stays for others";
}

TEST_F(FoldersTest, MaterialResetTouchesOnlyMaterialFiles)
{
    const QString program = Folder("program");
    WriteFile(program + "/Material/Brass.lqt", "old");
    WriteFile(program + "/Material/Steel.LQT", "old");
    WriteFile(program + "/Material/notes.txt", "mine");
    WriteFile(program + "/Material/Sub/Deep.lqt", "deep");
    // Brass exists on both sides and is replaced, Alu is new, and Steel has no factory counterpart
    // and therefore disappears.
    WriteFile(program + "/Default/Material/Brass.lqt", "factory");
    WriteFile(program + "/Default/Material/Alu.lqt", "factory");

    QStringList discarded;
    // Stands in for the trash and records which files it is handed, so the test also sees what was
    // never offered for removal.
    const auto discard = [&](const QString &file) {
        discarded << QFileInfo(file).fileName();
        return QFile::remove(file);
    };
    // Without a usable program folder the reset must fail before it discards anything.
    EXPECT_FALSE(ResetMaterialFolder(QString(), discard));
    EXPECT_FALSE(ResetMaterialFolder(Folder("missing"), discard));
    EXPECT_TRUE(discarded.isEmpty());

    ASSERT_TRUE(ResetMaterialFolder(program, discard));
    // The order in which the files are discarded is not part of the promise, so the names are
    // sorted before comparing.
    discarded.sort();
    EXPECT_EQ(discarded, (QStringList{QStringLiteral("Brass.lqt"), QStringLiteral("Steel.LQT")}));
    EXPECT_EQ(Contents(program + "/Material/Brass.lqt"), "factory");
    EXPECT_EQ(Contents(program + "/Material/Alu.lqt"), "factory");
    EXPECT_FALSE(QFile::exists(program + "/Material/Steel.LQT"));
    EXPECT_EQ(Contents(program + "/Material/notes.txt"), "mine");
    EXPECT_EQ(Contents(program + "/Material/Sub/Deep.lqt"), "deep");
}

// The old material files go to the trash; an account whose data folder
// cannot be made has none, and nothing is made in the working folder in its place.
TEST_F(FoldersTest, MaterialResetWithoutATrashMakesNothingInTheWorkingFolder)
{
    const QString program = Folder("program");
    WriteFile(program + "/Material/Brass.lqt", "old");
    WriteFile(program + "/Default/Material/Brass.lqt", "factory");
    // A plain file stands where a folder would be needed, so blocker/share cannot be created.
    WriteFile(Folder("blocker"), "a file, no folder");
    const QString cwd = Folder("cwd");
    ASSERT_TRUE(QDir().mkpath(cwd));
    // Environment and working folder belong to the whole process, so their old values are kept for
    // restoring.
    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QString workingFolder = QDir::currentPath();
    qputenv("HOME", root.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", Folder("blocker/share").toLocal8Bit());
    ASSERT_TRUE(QDir::setCurrent(cwd));
    // The result is held back and checked after the environment is restored. No discard function
    // is passed, so the built-in way of removing files is tested.
    const bool reset = ResetMaterialFolder(program);
    QDir::setCurrent(workingFolder);
    qputenv("HOME", home);
    // qgetenv gives an empty value both for an unset variable and for an empty one, hence the
    // separate flag.
    if (hadData)
        qputenv("XDG_DATA_HOME", data);
    else
        qunsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(reset);
    EXPECT_EQ(Contents(program + "/Material/Brass.lqt"), "factory");
    // Hidden entries are listed too, since a trash folder made by mistake could have a name that
    // starts with a dot.
    EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(FoldersTest, FactoryResetKeepsFoldersAndNeverWritesTheFactoryFile)
{
    // Folder, grid size and flags differ from what the user's file should hold afterwards, so a
    // value copied over wrongly is noticed.
    const QByteArray factory = "[DIR]\r\nINSTALL=%CONFIG%/Ludex.ini\r\nJOBS=%DATA%/FactoryJobs\r\n"
                               "[PROGRAM]\r\nGRIDXSIZE=250\r\nFINI.OBJ=0\r\nWHTRAB.OBJ=0\r\n";
    WriteFile(QDir(programDir).filePath(QStringLiteral("LudexSettings.ini")), factory);
    TProgramOption options;
    options.LoadSettings();
    options.GridXSize = 999;
    options.DirJobs = Folder("myjobs");
    options.SaveSettings();
    // Written straight into the file under a key that the factory file lacks; the reset has to
    // leave it alone.
    options.Settings().WriteString(QStringLiteral("COLOR"), QStringLiteral("MAINCOLORS2"), QStringLiteral("1,2,3"));

    ASSERT_TRUE(ResetSettingsToFactory(options, programDir));
    EXPECT_EQ(options.GridXSize, 250);
    // The user's folder survives although the factory file names another one.
    EXPECT_EQ(options.DirJobs, Folder("myjobs"));
    // Compared byte for byte, so even a rewrite that changed nothing but the line ends would fail.
    EXPECT_EQ(Contents(QDir(programDir).filePath(QStringLiteral("LudexSettings.ini"))), factory);
    const IniFile main(UserSettingsFile());
    EXPECT_EQ(main.ReadInteger(QStringLiteral("PROGRAM"), QStringLiteral("GRIDXSIZE"), 0), 250);
    EXPECT_EQ(main.ReadString(QStringLiteral("COLOR"), QStringLiteral("MAINCOLORS2"), {}), QStringLiteral("1,2,3"));
    // The factory file has 0 here, yet the flag must be on in the user's file after the reset.
    EXPECT_TRUE(main.ReadBool(QStringLiteral("PROGRAM"), QStringLiteral("FINI.OBJ"), false));
    // The options must be tied to the user's file again, or later saves would go elsewhere.
    EXPECT_EQ(options.Settings().fileName(), UserSettingsFile());
    EXPECT_FALSE(QFile::exists(UserSettingsFile() + QStringLiteral(".factory")));

    EXPECT_FALSE(ResetSettingsToFactory(options, Folder("nowhere")));
}

} // namespace
} // namespace lx
