/*
 * Drives the display and editor settings dialogs as a user would. A fixture fills an option record
 * and builds the dialog on it; a test then shows the dialog, edits widgets and clicks a button.
 * Showing copies the record into the widgets and OK copies them back, so a test that prepares the
 * record must do so before show(). Whatever a dialog needs beyond the record, such as column
 * widths or the current grid, passes through callbacks that the fixtures point at their own
 * members.
 */
#include <QLabel>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "settings/display_options_dialog.h"
#include "settings/editor_options_dialog.h"
#include "settings/program_option.h"
#include "settings/ui/settings_job_fixture.h"

namespace lx {
namespace {

using test::SettingsJobTest;

// The callbacks work on columns and written, so a test can read a button's effect on the text list
// without having a real list.
class DisplayOptionsTest : public SettingsJobTest {
protected:
    TProgramOptionValues options;
    std::unique_ptr<TDisplaySetupWin> dialog;
    QList<int> columns{75, 120};
    QList<std::pair<QString, QString>> written;

    void SetUp() override
    {
        SettingsJobTest::SetUp();
        options.MSystem = 1;
        options.DynamicRollupDelay = 700;
        options.TLDDefaultColWidth = 80;
        options.TLCharMapCellSize = 30;
        options.DisplayUnicode = QStringLiteral("Nowhere Sans");
        dialog = std::make_unique<TDisplaySetupWin>(options, store);
        // Neither font is the stored "Nowhere Sans", which forces the fallback to Arial.
        dialog->ScreenFonts = [] { return QStringList{QStringLiteral("Arial"), QStringLiteral("Courier")}; };
        dialog->TextListColumnWidths = [this] { return columns; };
        dialog->SetTextListColumnWidths = [this](const QList<int> &w) { columns = w; };
        dialog->WriteTextListKey = [this](const QString &k, const QString &v) { written.append({k, v}); };
    }
    void TearDown() override
    {
        // The dialog goes first because it was built on the store that the base fixture looks
        // after.
        dialog.reset();
        SettingsJobTest::TearDown();
    }
};

// The option holds milliseconds and the field seconds: 700 shows as 0.70, and 1.25 is stored as
// 1250. NoFillMode is the opposite of the check box, so false shows as checked and unchecking
// stores true.
TEST_F(DisplayOptionsTest, RollUpDelayInSecondsAndTheInvertedOutlineMode)
{
    options.NoFillMode = false;
    dialog->show();
    EXPECT_EQ(dialog->RollUpDelayEdit->text(), QStringLiteral("0.70"));
    EXPECT_TRUE(dialog->ModeCheckBox->isChecked());
    EXPECT_EQ(dialog->TLFontNameComboBox->currentText(), QStringLiteral("Arial")) << "a font not installed shows Arial";
    dialog->RollUpDelayEdit->setText(QStringLiteral("1.25"));
    dialog->ModeCheckBox->setChecked(false);
    dialog->CharMapCellSizeEdit->setText(QStringLiteral("abc"));
    dialog->InchRadioButton->setChecked(true);
    dialog->OKButton->click();
    EXPECT_EQ(options.DynamicRollupDelay, 1250);
    EXPECT_TRUE(options.NoFillMode);
    EXPECT_EQ(options.TLCharMapCellSize, 30) << "a cell size that is no integer is ignored";
    EXPECT_EQ(options.MSystem, 3);
    // OK stores the font on display, so the fallback replaces the stored name although the combo
    // box was not touched.
    EXPECT_EQ(options.DisplayUnicode, QStringLiteral("Arial"));
}

// The value 9 belongs to neither button. With neither checked, OK has no new unit to store and
// must keep the 9 instead of falling back to a default.
TEST_F(DisplayOptionsTest, AnUnknownUnitLeavesTheButtonsAndTheOption)
{
    options.MSystem = 9;
    dialog->show();
    EXPECT_FALSE(dialog->MMRadioButton->isChecked());
    EXPECT_FALSE(dialog->InchRadioButton->isChecked());
    dialog->OKButton->click();
    EXPECT_EQ(options.MSystem, 9);
}

TEST_F(DisplayOptionsTest, TextListButtonsWriteAtOnceWhateverTheEnd)
{
    dialog->show();
    dialog->SaveTextListLayoutAsDefaultButton->click();
    ASSERT_EQ(written.size(), 1);
    // Widths are joined in column order, with # before and ; after the number, so {75, 120}
    // becomes "#75;#120;".
    EXPECT_EQ(written.last(), std::pair(QStringLiteral("TLDDEFAULTCELLWIDTH"), QStringLiteral("#75;#120;")));
    EXPECT_EQ(boxes.last().text, MessageText(224));

    dialog->TLDefaultColWidthEdit->setText(QStringLiteral("90"));
    dialog->SetDefaultToAllButton->click();
    EXPECT_EQ(columns, (QList<int>{90, 90}));
    EXPECT_EQ(written.size(), 1) << "setting all columns writes nothing";
    dialog->SaveColWidthAsDefaultButton->click();
    EXPECT_EQ(written.last(), std::pair(QStringLiteral("TLDDEFAULTCOLWIDTH"), QStringLiteral("90")));

    columns = {10, 20, 30};
    // Reset gives the three columns now present the default width of 90 and clears the stored
    // layout by writing an empty value.
    dialog->ResetTextListLayoutToDefaultButton->click();
    EXPECT_EQ(columns, (QList<int>{90, 90, 90}));
    EXPECT_EQ(written.last(), std::pair(QStringLiteral("TLDDEFAULTCELLWIDTH"), QString()));
    dialog->CancelButton->click();
    // The saved width survives Cancel; it does not go back to the 80 from SetUp.
    EXPECT_EQ(options.TLDDefaultColWidth, 90);

    // Only the title column: an empty layout.
    columns.clear();
    dialog->SaveTextListLayoutAsDefaultButton->click();
    EXPECT_EQ(written.last(), std::pair(QStringLiteral("TLDDEFAULTCELLWIDTH"), QString()));
}

class EditorOptionsTest : public SettingsJobTest {
protected:
    TProgramOptionValues options;
    std::unique_ptr<TEditOptWin> dialog;
    // Sizes are in hundredths of a millimetre, here 2.00 by 3.00 with the grid on. They differ
    // from the 500 in options so that a test can tell which source the dialog used.
    TEditOptWin::TGridState live{200, 300, true};
    int applied = 0;

    void SetUp() override
    {
        SettingsJobTest::SetUp();
        options.GridXSize = 500;
        options.GridYSize = 500;
        // The dialog shows 7 as left/bottom, yet OK must leave the 7 alone while that choice is
        // untouched.
        options.RulerOrigin = 7;
        options.SStepX = 10;
        options.LStepY = 1000;
        dialog = std::make_unique<TEditOptWin>(options, store);
        dialog->LiveGrid = [this] { return std::optional(live); };
        dialog->AfterStore = [this] { ++applied; };
    }
    void TearDown() override
    {
        dialog.reset();
        SettingsJobTest::TearDown();
    }
};

// Item 0 is the free text entry and the one that enables the edit; items 1 and 2 stand for one and
// two tabs. A leading tab without a second one counts as item 1, so "\tx" shows as a plain tab
// with an empty edit.
TEST_F(EditorOptionsTest, DelimitersShowAndStoreAsChosen)
{
    struct Case {
        QString stored;
        int item;
        QString edit;
    };
    const Case cases[] = {
        {QStringLiteral("#"), 0, QStringLiteral("#")},
        {QStringLiteral("\t"), 1, QString()},
        {QStringLiteral("\t\t"), 2, QString()},
        {QStringLiteral("\tx"), 1, QString()},
        {QString(), 0, QString()},
        {QStringLiteral("\n"), 0, QStringLiteral("\n")},
    };
    for (const Case &c : cases) {
        options.VarTextDiv = c.stored;
        dialog->show();
        EXPECT_EQ(dialog->OCDelimiterComboBox->currentIndex(), c.item) << c.stored.toStdString();
        EXPECT_EQ(dialog->ObjektTrennEdit->text(), c.edit);
        EXPECT_EQ(dialog->ObjektTrennEdit->isEnabled(), c.item == 0);
        dialog->CancelButton->click();
    }

    // "Alt-Enter" stores one line feed, shown back as "individuell".
    options.VarTextDiv = QStringLiteral("|");
    options.DivString = QStringLiteral("\t");
    dialog->show();
    dialog->OCDelimiterComboBox->setCurrentIndex(3);
    // Called directly, as Qt emits no activated signal for an index set in code. The handler is
    // what locks the edit for a fixed delimiter.
    dialog->OCDelimiterComboBoxChange();
    EXPECT_FALSE(dialog->ObjektTrennEdit->isEnabled());
    dialog->LFDelimiterComboBox->setCurrentIndex(2);
    dialog->OKButton->click();
    EXPECT_EQ(options.VarTextDiv, QStringLiteral("\n"));
    EXPECT_EQ(options.DivString, QStringLiteral("\t\t"));
    dialog->show();
    EXPECT_EQ(dialog->OCDelimiterComboBox->currentIndex(), 0);
    EXPECT_EQ(dialog->OCDelimiterComboBox->currentText(), QStringLiteral("individuell"));
    EXPECT_EQ(dialog->ObjektTrennEdit->text(), QStringLiteral("\n"));
}

TEST_F(EditorOptionsTest, GridComesFromTheLiveGridAndIsChecked)
{
    dialog->show();
    EXPECT_EQ(dialog->HorEdit->text(), QStringLiteral("2.00"));
    EXPECT_EQ(dialog->VerEdit->text(), QStringLiteral("3.00"));
    EXPECT_TRUE(dialog->RasterCheck->isChecked());
    EXPECT_TRUE(dialog->RulerOrignLeftBottom->isChecked());

    // 0.5 mm is below the 1 mm minimum: refused, back to the grid's size.
    dialog->HorEdit->setText(QStringLiteral("0.5"));
    EXPECT_FALSE(RunLeaveCheck(dialog->HorEdit));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.startsWith(MessageText(2)));
    // The restored text has one decimal, unlike the "2.00" that show() writes.
    EXPECT_EQ(dialog->HorEdit->text(), QStringLiteral("2.0"));
    // The vertical field goes up to the plate's height (200 mm).
    dialog->VerEdit->setText(QStringLiteral("250"));
    EXPECT_FALSE(RunLeaveCheck(dialog->VerEdit));
    dialog->VerEdit->setText(QStringLiteral("12.125"));
    EXPECT_TRUE(RunLeaveCheck(dialog->VerEdit));

    dialog->SStepXEdit->setText(QStringLiteral("0.125"));
    dialog->OKButton->click();
    EXPECT_EQ(applied, 1);
    // The refused 0.5 left the live 2.00 mm in the field, so OK replaces the stored 500 with 200.
    EXPECT_EQ(options.GridXSize, 200);
    EXPECT_EQ(options.GridYSize, 1212) << "rounded half to even";
    // 0.125 mm is 12.5 hundredths, which also goes to the even neighbour, 12.
    EXPECT_EQ(options.SStepX, 12);
    EXPECT_EQ(options.LStepY, 1000);
    EXPECT_TRUE(options.UseGrid);
    EXPECT_EQ(options.RulerOrigin, 7);
}

// The dialog is never shown here, so the new texts must arrive through ApplyLanguage() alone. A
// count of 4 proves that the lists are refilled and not appended to.
TEST_F(EditorOptionsTest, ListsFollowALanguageSwitchWithTheFirstEntry)
{
    test::UseProgramLanguage(store, EnglishLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Editor settings"));
    EXPECT_EQ(dialog->LFDelimiterComboBox->count(), 4);
    EXPECT_EQ(dialog->LFDelimiterComboBox->itemText(1), QStringLiteral("Tab"));
    EXPECT_EQ(dialog->LFDelimiterComboBox->itemText(3), QStringLiteral("Alt-Enter"));
    EXPECT_EQ(dialog->TabbedNotebook1->tabText(2), QStringLiteral("Delimiters"));
}

} // namespace
} // namespace lx
