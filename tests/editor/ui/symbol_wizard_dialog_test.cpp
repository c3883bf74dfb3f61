// The symbol wizard and the debug window over a small job.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "editor/debug_window.h"
#include "editor/editor_state.h"
#include "editor/editor_test_job.h"
#include "editor/object_selection.h"
#include "editor/symbol_wizard_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/debug_aids.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Runs the symbol wizard and the debug window against a small job with known units and a known
// default text height. The wizard tests open the window once through Prepare, then set its
// controls and call the create handler directly, reading the new objects from the job. The debug
// window test compares table rows and protocol text with the job and the debug calls. The fixture
// lends its own options object to the global ProgramOptions, so the pointer has to be cleared
// before the fixture goes away.
class SymbolWizardWindow : public ::testing::Test {
protected:
    TProgramOption options;
    void SetUp() override
    {
        NewEditor(20000, 10000);
        // A length typed in mm is multiplied by 100 to get job units, so 10 becomes 1000.
        Job().UnitFactor = 100;
        Job().UnitName = QStringLiteral("mm");
        LengthFormat = QStringLiteral("0.00");
        ProgramOptions = &options;
        // In job units: 600 / 100 gives the 6.00 mm expected in the height field.
        options.FontSize = 600;
    }
    void TearDown() override
    {
        ProgramOptions = nullptr;
        ResetEditor();
    }
    // Execute blocks in a modal loop, so the reject is queued beforehand and runs once that loop
    // handles events. The wizard has then been through a full opening and was cancelled, hence the
    // false result, and its controls can be used without a user.
    static void Prepare(TSymbolWizWin &w)
    {
        QMetaObject::invokeMethod(&w, [&w] { w.reject(); }, Qt::QueuedConnection);
        EXPECT_FALSE(w.Execute());
    }
};

TEST_F(SymbolWizardWindow, TheListTheCodesAndTheHeight)
{
    TSymbolWizWin w;
    Prepare(w);
    EXPECT_EQ(w.HeightEdit->text(), QLocale().toString(6.0, 'f', 2)) << "the default text height";
    EXPECT_EQ(w.MassLabel->text(), "mm");
    EXPECT_EQ(w.SymbolFontComboBox->currentText(), DefaultSymbolFont());
    // Codes 33 to 255 inclusive: 255 - 33 + 1 = 223 rows.
    ASSERT_EQ(w.SymbolListBox->count(), 223);
    // Without a chosen row the code falls one below the first entry, which is the space character.
    EXPECT_EQ(w.ChosenCode(), 32) << "nothing chosen";
    w.SymbolListBox->setCurrentRow(0);
    // The code is the row plus 33, so row 0 gives 33 and row 222 gives 255.
    EXPECT_EQ(w.ChosenCode(), 33);
    w.SymbolListBox->setCurrentRow(222);
    EXPECT_EQ(w.ChosenCode(), 255);

    // "10" at mm.
    w.SymbolListBox->setCurrentRow(65 - 33);
    w.SymbolFontComboBox->setCurrentText(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(w.SymbolListBox->font().family(), "DejaVu Sans");
    w.HeightEdit->setText(QStringLiteral("10"));
    EXPECT_TRUE(w.CreateButtonClick());
    EXPECT_FALSE(w.isVisible());
    // The plate at index 0 plus two objects for one symbol; both carry the height and both end up
    // marked.
    ASSERT_EQ(Job().Count(), 3);
    EXPECT_EQ(Job().Items(1).Height, 1000);
    EXPECT_EQ(Job().Items(2).Size, 1000);
    EXPECT_EQ(Job().Items(2).GetLine(1), "A");
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2}));

    // "0.5" at inch.
    Job().UnitFactor = 2540;
    w.HeightEdit->setText(QStringLiteral("0.5"));
    EXPECT_TRUE(w.CreateButtonClick());
    ASSERT_EQ(Job().Count(), 5);
    // 0.5 * 2540 = 1270 job units, so the factor is read at the click and not kept from the
    // opening.
    EXPECT_EQ(Job().Items(3).Height, 1270);
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{3, 4})) << "the earlier symbol is unmarked";
}

TEST_F(SymbolWizardWindow, AHeightThatIsNoNumberAddsNothing)
{
    ScriptedNotifier notifier;
    TSymbolWizWin w;
    Prepare(w);
    w.SymbolListBox->setCurrentRow(0);
    // The last value is a readable number, but far beyond what an integer length can hold, so it
    // must be refused like the word.
    for (const char *bad : {"zehn", "", "1e300"}) {
        w.HeightEdit->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(w.CreateButtonClick()) << bad;
    }
    // One message for each refused height.
    EXPECT_EQ(notifier.count(), 3u);
    EXPECT_EQ(Job().Count(), 1);
}

TEST_F(SymbolWizardWindow, TheDebugWindowFollowsTheJobAndShowsTheProtocol)
{
    TBMObject &r = AddRect(100, 200, 300, 400);
    ObjectSelection->MarkObject(r);
    ObjectSelection->RecalcBounds();
    TDebugFenster w;
    w.show();
    // One row per job object, the plate included, and a closing row for the selection: 2 + 1 = 3.
    ASSERT_EQ(w.DebugTab->rowCount(), 3);
    // The object's index, with a star because it is marked.
    EXPECT_EQ(w.DebugTab->item(1, 0)->text(), "1*");
    EXPECT_EQ(w.DebugTab->item(1, 1)->text(), "Rechteck");
    EXPECT_EQ(w.DebugTab->item(2, 1)->text(), "Selection");
    AddRect(0, 0, 10, 10);
    // Calling FormShow again brings the table up to the changed job; the third object makes it
    // four rows.
    w.FormShow();
    EXPECT_EQ(w.DebugTab->rowCount(), 4);

    DebugProtocol(QStringLiteral("EPS: 3 paths"));
    EXPECT_TRUE(w.Memo1->toPlainText().endsWith(QStringLiteral("EPS: 3 paths")));
    // A new import starts its protocol afresh, on the page too.
    ClearDebugProtocol();
    DebugProtocol(QStringLiteral("Move,0"));
    // Compared as a whole, unlike the check above, so a leftover line from the earlier protocol
    // would fail.
    EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("Move,0"));
}

// Pictures of both windows in German and English.
TEST_F(SymbolWizardWindow, WindowPictures)
{
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    AddRect(100, 200, 300, 400);
    LanguagePropertyDialog().SetShowTextIds(false);
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        const QString suffix = language ? QStringLiteral("de") : QStringLiteral("en");
        TSymbolWizWin wizard;
        const QString file = QDir(shots).filePath(QStringLiteral("symbol_wizard_%1.png").arg(suffix));
        // Queued before Execute because that call blocks; the picture is taken from inside its
        // modal loop.
        QMetaObject::invokeMethod(
            &wizard,
            [&wizard, file] {
                // 'n' is 110, so this is row 77.
                wizard.SymbolListBox->setCurrentRow('n' - 33);
                // Lets pending updates from the new selection be handled before the window is
                // grabbed.
                QCoreApplication::processEvents();
                wizard.grab().save(file);
                // Ends the modal loop; without it Execute below would not return.
                wizard.reject();
            },
            Qt::QueuedConnection);
        wizard.Execute();
        TDebugFenster debug;
        debug.show();
        DebugProtocol(QStringLiteral("EPS: 3 paths"));
        QCoreApplication::processEvents();
        debug.grab().save(QDir(shots).filePath(QStringLiteral("debug_window_%1.png").arg(suffix)));
    }
}

} // namespace
} // namespace lx::test
