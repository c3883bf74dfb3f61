/*
 * Drives the configuration dialog: its tree, the folder list with the counter folder change, the
 * buttons that open folders, the factory reset and a language switch. The dialog reaches the rest
 * of the program through function members, which the fixture replaces with lambdas that note their
 * names in calls, so a test can compare what was started and in which order. Folder choices come
 * from SetFolderChooser and answers from the scripted notifier. Node 12 opens a dialog that waits,
 * so clicks for it are queued with a timer before OpenNode.
 */
#include "settings/configuration_dialog.h"

#include <QLabel>
#include <QTabWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <optional>

#include "settings/browse_folder_dialog.h"
#include "settings/folder_property_dialog.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "settings/user_data.h"
#include "settings/settings_fixture.h"
#include "support/hostile_files.h"
#include "support/unwritable_folder.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

// The objects are held by pointer so that they can be built in SetUp, once the folder overrides
// are set, and released in TearDown in a chosen order.
class ConfigurationTest : public test::SettingsFolders {
protected:
    TLanguagePropertyDialog store;
    std::unique_ptr<test::ScriptedNotifier> boxes;
    std::unique_ptr<TProgramOption> options;
    std::unique_ptr<TUserData> user;
    std::unique_ptr<TPrgConfigDialog> dialog;
    QStringList calls;

    void SetUp() override
    {
        // Has to come first: it sets the folder overrides, and a TProgramOption built before them
        // would look in the real folders.
        SettingsFolders::SetUp();
        test::UseProgramLanguage(store, test::GermanLanguage);
        boxes = std::make_unique<test::ScriptedNotifier>();
        // Must precede the TProgramOption, whose constructor reads the factory file to settle
        // where the settings live.
        WriteFactoryFile();
        options = std::make_unique<TProgramOption>();
        options->LoadSettings();
        for (int i = 0; i < 3; ++i) {
            TMachineConfigBlock m;
            m.Maker = QStringLiteral("Maker");
            m.Name = QStringLiteral("M%1").arg(i + 1);
            // The machine in the middle starts inactive, so the tree has both states to show.
            m.Active = i != 1;
            options->MachineList.push_back(m);
        }
        user = std::make_unique<TUserData>(root.filePath(QStringLiteral("UsrMan.ini")));
        // Assigns the rights part of the user alone, with everything granted; a test takes single
        // rights away again.
        static_cast<TUserRights &>(*user) = TUserRights::All(true);
        UserData = user.get();
        dialog = std::make_unique<TPrgConfigDialog>(*options, store);
        dialog->ManageUsers = [this] { calls << QStringLiteral("users"); };
        dialog->EditMachine = [this](int i) {
            calls << QStringLiteral("machine %1").arg(i);
            // Flips the state and reports a change, so a test can see whether the tree node is
            // brought up to date afterwards.
            options->MachineList[std::size_t(i)].Active = !options->MachineList[std::size_t(i)].Active;
            return true;
        };
        dialog->EditGgisSettings = [this] { calls << QStringLiteral("ggis"); };
        dialog->SelectLanguage = [this] { calls << QStringLiteral("language"); };
        dialog->SpellCheckSetup = [this] { calls << QStringLiteral("spelling"); };
        dialog->TwoColourPrinterSetup = [this] { calls << QStringLiteral("marker"); };
        dialog->EndProgram = [this] { calls << QStringLiteral("end"); };
        dialog->OpenFolder = [this](const QString &f) { calls << QStringLiteral("open ") + f; };
        // Deletes the file at once, so a test can check the result on disk.
        dialog->DiscardFile = [](const QString &f) { return QFile::remove(f); };
    }
    void TearDown() override
    {
        // The chooser outlives the test, while the lambdas put there refer to variables of the
        // test body. It is cleared so that no later test calls into them.
        SetFolderChooser({});
        // The dialog was built on the options, so it goes before them. UserData is cleared while
        // the user it points to still exists.
        dialog.reset();
        UserData = nullptr;
        options.reset();
        boxes.reset();
        ResetMessageTexts();
        SettingsFolders::TearDown();
    }
};

TEST_F(ConfigurationTest, TreeNodesAreDispatchedByTheirAbsoluteIndex)
{
    // With three machines, nodes 2 to 4 are the machines and the fixed nodes behind them start at
    // 5. The numbers below hold for this count; a fourth machine would move GGIS from 7 to 8.
    EXPECT_EQ(dialog->MachineCount(), 3);
    EXPECT_EQ(dialog->NodeAt(3)->text(0), QStringLiteral("Maker [M2]"));
    EXPECT_EQ(dialog->NodeAt(7)->text(0), QStringLiteral("GGIS"));
    EXPECT_EQ(dialog->NodeAt(11)->text(0), QStringLiteral("Sprache"));
    EXPECT_EQ(dialog->NodeAt(12)->text(0), QStringLiteral("Verzeichnisse"));
    // The value stored under UserRole tells the state: 5 for an inactive machine, 4 for an active
    // one.
    EXPECT_EQ(dialog->NodeAt(3)->data(0, Qt::UserRole).toInt(), 5) << "an inactive machine";

    // Node 12 is left out, as it opens the folder dialog and would wait for input. Of the twelve
    // nodes opened, 1, 5, 6 and 8 start nothing, which leaves the eight calls expected below.
    for (int node : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14})
        dialog->OpenNode(node);
    EXPECT_EQ(calls, (QStringList{"users", "machine 0", "machine 1", "machine 2", "ggis", "language", "spelling",
                                  "marker"}));
    EXPECT_EQ(dialog->NodeAt(3)->data(0, Qt::UserRole).toInt(), 4) << "the node follows the machine's state";
    EXPECT_EQ(boxes->count(), 0u);

    // Without the rights: the no-right box, except for GGIS, which says nothing.
    calls.clear();
    // The dialog has to look up the rights when a node is opened, since they are withdrawn after
    // it was built. Five nodes are tried and four boxes come: GGIS is the silent one.
    user->Machine = user->Language = user->Directory = user->ManageRights = false;
    for (int node : {0, 2, 7, 11, 12})
        dialog->OpenNode(node);
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(boxes->count(), 4u);
    EXPECT_EQ(boxes->last().text, MessageText(225));
}

TEST_F(ConfigurationTest, FolderNodeEditsTheFoldersThroughThePicker)
{
    const QString chosen = root.filePath(QStringLiteral("newjobs"));
    SetFolderChooser([&](const QString &caption, const QString &start) -> std::optional<QString> {
        calls << caption << start;
        return chosen;
    });
    // Queued before OpenNode(12), which does not return until the folder dialog is closed.
    QTimer::singleShot(0, [&] {
        TFolderPropertyDialog &folders = dialog->FolderPropertyDialog();
        ASSERT_TRUE(folders.isVisible());
        EXPECT_EQ(folders.ListView->count(), 12);
        EXPECT_TRUE(folders.ListView->item(2)->text().startsWith(QStringLiteral("Aufträge [")));
        EXPECT_TRUE(folders.ListView->item(10)->text().startsWith(QStringLiteral("Globaler Zähler: [")));
        folders.ListView->setCurrentRow(2);
        folders.SearchButton->click();
        // The row shows the new folder as soon as it is chosen, before OK has taken it into the
        // options.
        EXPECT_EQ(folders.ListView->item(2)->text(), QStringLiteral("Aufträge [") + QDir::toNativeSeparators(chosen) + u']');
        folders.OKButton->click();
    });
    // Saved now, because OK replaces DirJobs and the check below needs the folder from which the
    // choice started.
    const QString oldJobs = options->DirJobs;
    dialog->OpenNode(12);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Verzeichnis auswählen"), oldJobs}));
    EXPECT_EQ(options->DirJobs, chosen);
}

// The old counter folder may be shared: a pipe or a device link there in
// the counter's place is refused with its name when the folder changes,
// within a second, and the folders and counters stay as they were.
TEST_F(ConfigurationTest, ACounterFileThatIsNoFileStopsTheCounterFolderChange)
{
    const QString oldDir = root.filePath(QStringLiteral("counters"));
    const QString newDir = root.filePath(QStringLiteral("shared"));
    QDir().mkpath(oldDir);
    options->DirGlobalCounter = oldDir;
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    // The counter's file is found from its folder and name: GLOBAL in oldDir is GLOBAL.ini there,
    // the path put together below.
    options->GlobalCounters[0].Folder = oldDir;
    options->GlobalCounters[0].StoredValue = 4242;
    options->CurrentCounter = 3;
    SetFolderChooser([&](const QString &, const QString &) -> std::optional<QString> { return newDir; });
    const QString counterFile = QDir(oldDir).filePath(QStringLiteral("GLOBAL.ini"));
    for (const test::HostileCase &c : test::kHostileCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(counterFile);
        test::HostileFile file(counterFile, c.kind);
        ASSERT_TRUE(file.Made());
        boxes->clear();
        // Starts as false, so the test also fails if the queued action never runs; elapsed at -1
        // alone would pass the time limit.
        bool stayedOpen = false;
        qint64 elapsed = -1;
        QTimer::singleShot(0, [&] {
            TFolderPropertyDialog &folders = dialog->FolderPropertyDialog();
            folders.ListView->setCurrentRow(FolderGlobalCounter);
            folders.SearchButton->click();
            const test::HangGuard hang("the counter folder change");
            QElapsedTimer clock;
            // The clock starts after the folder was chosen, so it measures the OK click alone,
            // which is where the old counter file is read.
            clock.start();
            folders.OKButton->click();
            elapsed = clock.elapsed();
            // Read before Cancel, which closes the dialog and lets OpenNode return.
            stayedOpen = folders.isVisible();
            folders.CancelButton->click();
        });
        dialog->OpenNode(12);
        EXPECT_LT(elapsed, test::kAtOnceMs);
        EXPECT_TRUE(stayedOpen) << "the dialog stays open with the folders as chosen";
        boxes->expectOneNaming(counterFile);
        EXPECT_EQ(options->DirGlobalCounter, oldDir);
        EXPECT_EQ(options->GlobalCounters[0].Folder, oldDir);
        EXPECT_EQ(options->GlobalCounters[0].StoredValue, 4242);
        EXPECT_EQ(options->CurrentCounter, 3);
        // No counter may have been started in the new folder, since the change was refused.
        EXPECT_FALSE(QFileInfo::exists(QDir(newDir).filePath(QStringLiteral("GLOBAL.ini"))));
    }
}

// A counter file already in the new folder wins over the count that would
// go along, so it is read before anything changes: a pipe, a link to
// /dev/zero, a folder, a link that leads nowhere (a share not mounted) or
// round in a circle in its place there stops the change with its name, and
// so does a new folder the count cannot be copied into (read-only, as a
// share may be): the counter would start again at 1 there. The window
// stays, and the settings, the counters and both folders stay as they were.
TEST_F(ConfigurationTest, ACounterTheNewFolderCannotTakeStopsTheChange)
{
    const QString oldDir = root.filePath(QStringLiteral("counters"));
    const QString newDir = root.filePath(QStringLiteral("shared"));
    const QString oldFile = QDir(oldDir).filePath(QStringLiteral("GLOBAL.ini"));
    const QString newFile = QDir(newDir).filePath(QStringLiteral("GLOBAL.ini"));
    const QString loop = QDir(newDir).filePath(QStringLiteral("loop.ini"));
    // Holds the same number as StoredValue below, so file and options agree before the change is
    // tried.
    const QByteArray count = "[COUNTER]\r\nCOUNTER=4242\r\n";
    WriteFile(oldFile, count);
    options->DirGlobalCounter = oldDir;
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    options->GlobalCounters[0].Folder = oldDir;
    options->GlobalCounters[0].StoredValue = 4242;
    options->CurrentCounter = 3;
    // Writes the settings to disk first, so the byte comparison after each case would show a
    // refused change that was saved all the same.
    options->SaveSettings();
    const QByteArray settings = Contents(options->Settings().fileName());
    ASSERT_FALSE(settings.isEmpty());
    SetFolderChooser([&](const QString &, const QString &) -> std::optional<QString> { return newDir; });

    enum class InPlace { Fifo, ZeroLink, Folder, DanglingLink, LinkLoop, ReadOnlyFolder };
    struct Case {
        const char *name;
        InPlace what;
    };
    for (const Case &c : {Case{"fifo", InPlace::Fifo}, Case{"zero link", InPlace::ZeroLink},
                          Case{"folder", InPlace::Folder}, Case{"link that leads nowhere", InPlace::DanglingLink},
                          Case{"link loop", InPlace::LinkLoop}, Case{"read-only folder", InPlace::ReadOnlyFolder}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(newDir));
        // Both are optional because a case needs at most one of them, and each has to be undone at
        // its own moment: the read-only state right after the dialog, the odd file after the
        // checks.
        std::optional<test::HostileFile> file;
        std::optional<test::UnwritableFolder> readOnly;
        switch (c.what) {
        case InPlace::Fifo:
        case InPlace::ZeroLink:
            file.emplace(newFile, c.what == InPlace::Fifo ? test::HostileKind::Fifo : test::HostileKind::ZeroLink);
            ASSERT_TRUE(file->Made());
            break;
        case InPlace::Folder: ASSERT_TRUE(QDir().mkpath(newFile)); break;
        case InPlace::DanglingLink:
            // The target folder is not made anywhere in this test, so the link exists but leads to
            // nothing.
            ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("unmounted/GLOBAL.ini")), newFile));
            break;
        case InPlace::LinkLoop:
            // Two links that name each other: GLOBAL.ini leads to loop.ini and back again, so
            // following them does not end at a file.
            ASSERT_TRUE(QFile::link(loop, newFile));
            ASSERT_TRUE(QFile::link(newFile, loop));
            break;
        case InPlace::ReadOnlyFolder:
            readOnly.emplace(root.path(), newDir);
            // Some accounts may write whatever the permissions say. The case would prove nothing
            // there, so it is left out instead of failing.
            if (!readOnly->Unwritable()) {
                std::printf("the folder cannot be made read-only here; left out\n");
                continue;
            }
            break;
        }
        boxes->clear();
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            TFolderPropertyDialog &folders = dialog->FolderPropertyDialog();
            folders.ListView->setCurrentRow(FolderGlobalCounter);
            folders.SearchButton->click();
            {
                const test::HangGuard hang("the counter folder change");
                folders.OKButton->click();
            }
            // Taken before Cancel closes the dialog; after that it would read false in either
            // outcome.
            stayedOpen = folders.isVisible();
            folders.CancelButton->click();
        });
        dialog->OpenNode(12);
        // Releases the read-only state before the new folder is examined and cleared below.
        readOnly.reset();
        EXPECT_TRUE(stayedOpen) << "the window stays with the folders as chosen";
        boxes->expectOneNaming(newFile);
        // This case has a text of its own, so its beginning is compared as well: the part of text
        // 93056 before the %1. The count is tested first because last() needs a box.
        if (c.what == InPlace::ReadOnlyFolder && boxes->count() == 1) {
            const QString lead = store.GetText(93056).section(QStringLiteral("%1"), 0, 0);
            ASSERT_FALSE(lead.isEmpty());
            EXPECT_TRUE(boxes->last().text.startsWith(lead)) << boxes->last().text.toStdString();
        }
        EXPECT_EQ(options->DirGlobalCounter, oldDir);
        EXPECT_EQ(options->GlobalCounters[0].Folder, oldDir);
        EXPECT_EQ(options->GlobalCounters[0].StoredValue, 4242);
        EXPECT_EQ(options->CurrentCounter, 3);
        // Memory, settings file and old counter file are compared one by one, since a change that
        // stopped halfway could have altered just one of them.
        EXPECT_EQ(Contents(options->Settings().fileName()), settings);
        EXPECT_EQ(Contents(oldFile), count);
        // isFile follows links, so it is false for what the cases put there, and true if a real
        // counter file had been written in its place.
        EXPECT_FALSE(QFileInfo(newFile).isFile()) << "what stands in the new folder is left there";
        file.reset();
        // Removing as a file handles the pipe and the links; the folder case fails there and is
        // removed as a folder. A loop.ini that was not made in this case does no harm.
        for (const QString &made : {newFile, loop})
            if (!QFile::remove(made))
                QDir(made).removeRecursively();
        // exists follows links and is false for one that leads nowhere, so a leftover link has to
        // be asked for separately.
        ASSERT_FALSE(QFileInfo::exists(newFile) || QFileInfo(newFile).isSymLink());
        // The System filter also lists pipes and broken links, and Hidden lists dot files, so a
        // temporary file left by the refused copy would show up here.
        EXPECT_EQ(QDir(newDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList()) << "nothing was left in the new folder";
    }
}

TEST_F(ConfigurationTest, OpenInTheFileManagerNamesTheFolder)
{
    // Set after the dialog was built, so the button must read the folder from the options at the
    // click.
    options->DirTemplate = root.filePath(QStringLiteral("templates"));
    dialog->CopyIniFileDirButton->click();
    dialog->CopyResourceFileDirButton->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("open ") + QDir(configDir).absolutePath(),
                                  QStringLiteral("open ") + options->DirTemplate}));
}

TEST_F(ConfigurationTest, FactoryResetAsksStepByStepAndEndsTheProgram)
{
    // No at the first question: nothing happens.
    boxes->answer(MessageButton::No);
    dialog->ResetDefaultButtonClick();
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_TRUE(calls.isEmpty());

    // Yes, the job is saved, settings kept, material reset, then the end.
    bool saved = false;
    // With an unsaved job, one more question comes before the others: whether to save it.
    dialog->JobUnsaved = [] { return true; };
    dialog->SaveJob = [&] { saved = true; };
    options->GridXSize = 777;
    options->DirProgram = programDir;
    const QString material = QDir(options->DirProgram).filePath(QStringLiteral("Material"));
    // Two files of different kinds show what the material reset takes: the .lqt file goes and the
    // text file stays.
    WriteFile(material + QStringLiteral("/Old.lqt"), "x");
    WriteFile(material + QStringLiteral("/keep.txt"), "x");
    boxes->clear();
    // The answers are used up in order: start the reset, save the job, keep the settings, reset
    // the material. The fifth box is the closing message, which brings the count to 5.
    for (MessageButton b : {MessageButton::Yes, MessageButton::Yes, MessageButton::No, MessageButton::Yes})
        boxes->answer(b);
    dialog->ResetDefaultButtonClick();
    EXPECT_TRUE(saved);
    EXPECT_EQ(options->GridXSize, 777) << "the settings question was answered No";
    EXPECT_FALSE(QFile::exists(material + QStringLiteral("/Old.lqt")));
    EXPECT_TRUE(QFile::exists(material + QStringLiteral("/keep.txt")));
    ASSERT_EQ(boxes->count(), 5u);
    EXPECT_EQ(boxes->last().text, store.GetText(45030));
    // The list holds a single entry, so the program was told to end once and nothing else was
    // started.
    EXPECT_EQ(calls, QStringList{QStringLiteral("end")});
}

TEST_F(ConfigurationTest, FollowsALanguageSwitch)
{
    test::UseProgramLanguage(store, EnglishLanguage);
    // The dialog was built with German texts, so the checks below show that the title, the tree
    // nodes and the buttons of an existing dialog are rewritten.
    store.ApplyLanguage();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Configuration"));
    EXPECT_EQ(dialog->NodeAt(1)->text(0), QStringLiteral("Machines"));
    EXPECT_EQ(dialog->NodeAt(11)->text(0), QStringLiteral("Language"));
    EXPECT_EQ(dialog->NodeAt(14)->text(0), QStringLiteral("Two-colour printing/Rolam"));
    EXPECT_EQ(dialog->ResetDefaultButton->text(), QStringLiteral("Restore defaults"));
}

} // namespace
} // namespace lx
