// "Grafikimport" offscreen over the shipped settings: the machine list and
// its preselection, OK taking the tools and making the chosen machine
// current, OK without a usable machine, Cancel storing nothing. With
// LUDEX_SHOT_DIR set it saves pictures of the window in German and English.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "i18n/language_text_store.h"
#include "import/import_options_dialog.h"
#include "import/import_tools.h"
#include "model/program_state.h"
#include "pdf/ui/window_shot.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"

namespace lx::test {
namespace {

// Runs on the shipped settings but with the user's config and data folders moved into a temporary
// one. The paths, the language and the options pointer are program-wide, so SetUp sets them for
// each test and TearDown takes them back.
class ImportOptionsDialogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TProgramOption> options;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetProgramDirOverride(QCoreApplication::applicationDirPath());
        SetUserConfigDirOverride(dir.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(dir.filePath(QStringLiteral("data")));
        UseProgramLanguage(LanguagePropertyDialog(), 0);
        // Made after the path overrides, so that nothing the options look up can come from the
        // real user folders.
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        options->LoadSettings();
        options->LoadMachineList();
        // The machine list has to be loaded first, as the index refers to it. The index counts
        // from 1.
        options->SelectMachine(options->MachineDefaultIndex);
    }
    void TearDown() override
    {
        ProgramOptions = nullptr;
        // A test may end in German; the next one expects English.
        LanguagePropertyDialog().PlainOptions().languageIndex = 0;
        LanguagePropertyDialog().ApplyLanguage();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }
    // Three machines of the shipped one's kind; the second is current.
    void ThreeMachines(bool firstActive, bool secondActive, bool thirdActive)
    {
        // front() of an empty list would be undefined behaviour.
        ASSERT_FALSE(options->MachineList.empty());
        // A copy and not a reference, because the next statement replaces the list it is taken
        // from.
        const TMachineConfigBlock m = options->MachineList.front();
        options->MachineList = {m, m, m};
        const bool active[] = {firstActive, secondActive, thirdActive};
        for (int i = 0; i < 3; ++i) {
            TMachineConfigBlock &b = options->MachineList[std::size_t(i)];
            b.Active = active[i];
            // The tab belongs to the stored name; it is gone from MachineName once the machine is
            // selected.
            b.Name = QStringLiteral("\tEngraver %1").arg(i + 1);
            // Sizes of 100, 200 and 300 tell the machines apart, so a test can see whose tools are
            // in use.
            b.Tools[0].Size = 100 * (i + 1);
        }
        // Counted from 1, so this is the list's element 1, "Engraver 2".
        options->MachineDefaultIndex = 2;
        options->SelectMachine(2);
    }
    // Execute with step run on the open window.
    bool Run(TImportFilterDlg &w, TImportTools &tools, const std::function<void(TImportFilterDlg &)> &step)
    {
        bool shown = false;
        // Execute returns only after the window is closed, so the step is queued beforehand and
        // runs from the window's own event loop. The step must end with OK or Cancel, or Execute
        // would not come back.
        QTimer::singleShot(0, &w, [&] {
            shown = w.isVisible();
            step(w);
        });
        const bool ok = w.Execute(tools, *options);
        // If the step never ran, its own expectations would be skipped without notice; this
        // catches that.
        EXPECT_TRUE(shown);
        return ok;
    }
};

TEST_F(ImportOptionsDialogTest, ListsTheShippedMachineAndShowsTheToolsInBothLanguages)
{
    TImportFilterDlg w;
    w.Prepare(*options);
    ASSERT_EQ(w.MachineComboBox->count(), 1);
    EXPECT_EQ(w.MachineComboBox->itemText(0), QStringLiteral("Ludex LX Engraver >1"));
    EXPECT_EQ(w.MachineComboBox->currentIndex(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Graphics import"));
    // The arrays count from 0 and the captions from 1.
    EXPECT_EQ(w.ToolCheckBoxes[7]->text(), QStringLiteral("Tool 8:"));
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(w.ToolCheckBoxes[i]->isChecked());
        EXPECT_EQ(w.ToolModeComboBoxes[i]->currentText(), QStringLiteral("Engraving"));
    }
    // Tool 2 leaves the default before the language changes, to show below that refilling the
    // texts keeps the selection.
    w.ToolModeComboBoxes[1]->setCurrentIndex(1);
    Shot(w, QStringLiteral("import_options_en"));

    // The language switch re-translates the open window.
    LanguagePropertyDialog().PlainOptions().languageIndex = GermanLanguage;
    // Setting the index alone does not change the window; this call brings the new texts into it.
    LanguagePropertyDialog().ApplyLanguage();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Grafikimport"));
    EXPECT_EQ(w.ToolCheckBoxes[0]->text(), QStringLiteral("Werkzeug 1:"));
    EXPECT_EQ(w.ToolModeComboBoxes[1]->currentText(), QStringLiteral("Durchbruch"));
    EXPECT_EQ(w.MachineLabel->text(), QStringLiteral("Aktuelle Maschine:"));
    EXPECT_EQ(w.CancelButton->text(), QStringLiteral("Abbrechen"));
    Shot(w, QStringLiteral("import_options_de"));
}

TEST_F(ImportOptionsDialogTest, PreselectsTheCurrentOrTheActiveMachineBeforeIt)
{
    // current counts machines from 1, while selected counts items of the box from 0, and the box
    // lists active machines only. With the second machine inactive, current 2 falls back to
    // machine 1, which is item 0.
    struct Case {
        const char *name;
        bool active[3];
        int current;
        int selected; // item index, -1 none
    };
    // The search for a substitute goes towards the front only: in the third case machine 3 is
    // active and listed, yet nothing is selected. An index beyond the list, such as 7, takes the
    // first item, here "Engraver 2".
    const Case cases[] = {
        {"current active", {true, true, true}, 2, 1},
        {"current inactive: the one before", {true, false, true}, 2, 0},
        {"current inactive, none before", {false, false, true}, 2, -1},
        {"current names no machine", {false, true, true}, 7, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThreeMachines(c.active[0], c.active[1], c.active[2]);
        // Replaces the 2 that ThreeMachines has set; the box must go by this index.
        options->MachineDefaultIndex = c.current;
        // A new window for each case, so that no selection is left over from the one before.
        TImportFilterDlg w;
        w.Prepare(*options);
        EXPECT_EQ(w.MachineComboBox->currentIndex(), c.selected);
    }
}

TEST_F(ImportOptionsDialogTest, OkTakesTheToolsAndMakesTheChosenMachineCurrent)
{
    ThreeMachines(true, true, true);
    TImportTools tools;
    TImportFilterDlg w;
    const bool ok = Run(w, tools, [](TImportFilterDlg &d) {
        EXPECT_EQ(d.MachineComboBox->count(), 3);
        EXPECT_EQ(d.MachineComboBox->currentIndex(), 1);
        // Box 2 belongs to Tool(3), and in the next line list entry 1 of box 4 becomes mode 2 of
        // Tool(5): both tools and modes count from 1 outside the window.
        d.ToolCheckBoxes[2]->setChecked(false);
        d.ToolModeComboBoxes[4]->setCurrentIndex(1);
        // Item 2 is the third machine, stored as index 3 because all three are active and listed.
        d.MachineComboBox->setCurrentIndex(2);
        d.OKButton->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(tools.Tool(3).Enabled);
    EXPECT_EQ(tools.Tool(5).Mode, 2);
    EXPECT_TRUE(tools.Tool(5).Enabled);
    EXPECT_EQ(tools.Tool(1).Mode, 1);
    EXPECT_EQ(options->MachineDefaultIndex, 3);
    EXPECT_EQ(options->MachineName, QStringLiteral("Engraver 3"));
    EXPECT_EQ(options->MachineTools[0].Size, 300); // the import's tool sizes follow

    // Cancel stores nothing, but the window keeps what was set.
    TImportTools untouched;
    // The same window opens again, this time with fresh tools: tool 3 is still unticked in the
    // window but enabled in the fresh set, so storing on Cancel would show at once.
    const bool cancelled = Run(w, untouched, [](TImportFilterDlg &d) {
        EXPECT_FALSE(d.ToolCheckBoxes[2]->isChecked());
        d.ToolCheckBoxes[0]->setChecked(false);
        d.MachineComboBox->setCurrentIndex(0);
        d.CancelButton->click();
    });
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(untouched.Tool(1).Enabled);
    EXPECT_TRUE(untouched.Tool(3).Enabled);
    // Item 0 was chosen before Cancel, and the machine from the earlier OK stays current.
    EXPECT_EQ(options->MachineDefaultIndex, 3);
    EXPECT_FALSE(w.ToolCheckBoxes[0]->isChecked());
}

TEST_F(ImportOptionsDialogTest, OkWithoutAUsableMachineKeepsTheCurrentOne)
{
    // Machine 2 is made current although it is inactive, so the box stays empty while the options
    // still have a machine.
    ThreeMachines(false, false, false);
    TImportTools tools;
    TImportFilterDlg w;
    const bool ok = Run(w, tools, [](TImportFilterDlg &d) {
        EXPECT_EQ(d.MachineComboBox->count(), 0);
        d.ToolModeComboBoxes[0]->setCurrentIndex(1);
        d.OKButton->click();
    });
    // An empty machine list does not block OK: the tools are taken as usual, and just the change
    // of machine is left out.
    EXPECT_TRUE(ok);
    EXPECT_EQ(tools.Tool(1).Mode, 2);
    EXPECT_EQ(options->MachineDefaultIndex, 2);
    EXPECT_EQ(options->MachineName, QStringLiteral("Engraver 2"));
    // 200 is the size given to "Engraver 2", so its tools are still in use along with its name and
    // index.
    EXPECT_EQ(options->MachineTools[0].Size, 200);
}

} // namespace
} // namespace lx::test
