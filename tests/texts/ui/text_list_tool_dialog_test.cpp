// The text-list tool windows on in-code lists. With LUDEX_SHOT_DIR set, each
// window is saved as a picture in German and English.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "i18n/language_table.h"
#include "model/program_state.h"
#include "platform/base_dialog.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"
#include "texts/texts_test_support.h"
#include "texts/module_editor_dialog.h"
#include "texts/read_scan_dialog.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/text_list_tool_dialog.h"

using namespace lx;
using namespace lx::test;

namespace {

// The text list, its saved copy and the row marks are program-wide, so SetUp empties them before
// each test; the windows under test work on these same grids. Grid cells are addressed as column,
// row, and the data filled in starts at 1, 1.
class TextListToolDialogTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;

    void SetUp() override
    {
        UseProgramLanguage(store, GermanLanguage);
        // The German default locale goes with the decimal comma that the thickness fields expect,
        // as in "1,00". It applies to the whole process, so TearDown puts the C locale back.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        LengthFormat = QStringLiteral("0.00");
        // Clears the selection view, the backup state and the row map, so that nothing from an
        // earlier test decides which rows the windows see.
        SelectionViewActive = false;
        TextListBackupHeld = false;
        SelectionRowMap().clear();
        ResetTextList(TextList(), {});
        ResetTextList(TLSaveList(), {});
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void Fill(const std::vector<QStringList> &rows) { FillTextLists(rows); }

    // Runs step once the modal window is up (or its message box is asked).
    static void WhenShown(QWidget &window, std::function<void()> step)
    {
        // If the window is not up yet, the call queues itself again and tries on the next pass of
        // the event loop; step runs once, as soon as the window is visible. The window is the
        // context object, so a pending call is dropped when it is destroyed.
        QTimer::singleShot(0, &window, [&window, step = std::move(step)] {
            if (!window.isVisible()) {
                WhenShown(window, step);
                return;
            }
            step();
        });
    }

    // Without the folder variable this returns before show, so normal runs do not open the window
    // here. With it, the window is left visible afterwards.
    static void Shot(QWidget &w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (folder.isEmpty())
            return;
        w.show();
        w.adjustSize();
        QCoreApplication::processEvents();
        w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

TEST_F(TextListToolDialogTest, SearchWindowFindsReplacesAndReports)
{
    Fill({{"AB ab", "x"}, {"y", "AB"}});
    TSearchDlg dialog(store);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    // The search window is not modal, so its buttons can be clicked directly without a queued
    // step.
    EXPECT_FALSE(dialog.isModal());
    int changes = 0;
    dialog.Changed = [&] { ++changes; };
    // The start cell itself holds a match. Searching forward must begin behind it and wrap round
    // to the top, which leads to cell 1, 1.
    TextList().SetCurrentCell(2, 2);
    dialog.SearchForEdit->setText(QStringLiteral("ab"));
    dialog.SearchForwardButton->click();
    EXPECT_EQ(std::make_pair(TextList().CurrentCol(), TextList().CurrentRow()), std::make_pair(1, 1));
    // "ab" also finds "AB" in cell 2, 2: in this setting the search ignores case.
    dialog.SearchForwardButton->click();
    EXPECT_EQ(std::make_pair(TextList().CurrentCol(), TextList().CurrentRow()), std::make_pair(2, 2));
    dialog.SearchBackwardButton->click();
    EXPECT_EQ(std::make_pair(TextList().CurrentCol(), TextList().CurrentRow()), std::make_pair(1, 1));
    EXPECT_EQ(boxes.count(), 0u);
    // No cell holds this text, so the search has to stop after one round and say so instead of
    // looping.
    dialog.SearchForEdit->setText(QStringLiteral("fehlt"));
    dialog.SearchForwardButton->click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, store.GetText(45090));
    EXPECT_EQ(boxes.last().caption, store.GetText(45091));

    dialog.SearchForEdit->setText(QStringLiteral("ab"));
    dialog.ReplaceWidthEdit->setText(QStringLiteral("x"));
    dialog.ReplaceAllButton->click();
    // Replacing does mind the case here: "AB ab" becomes "AB x" and the cell "AB" stays, which is
    // why the message below reports 1.
    EXPECT_EQ(TextList().Cell(1, 1), "AB x");
    EXPECT_EQ(TextList().Cell(2, 2), "AB");
    EXPECT_EQ(boxes.last().text, store.GetText(45092) + u'\n' + store.GetText(45094) + QStringLiteral(" 1"));
    // With whole cells compared, "ab" now matches the cell "AB" in spite of its case, and its
    // entire content is replaced.
    dialog.CompleteStrCheck->setChecked(true);
    dialog.ReplaceAllButton->click();
    EXPECT_EQ(TextList().Cell(2, 2), "x");

    // An empty search text: a message, nothing replaced.
    const TTextListGrid before = TextList();
    dialog.SearchForEdit->clear();
    dialog.ReplaceAllButton->click();
    EXPECT_EQ(TextList(), before);
    EXPECT_EQ(boxes.last().text, store.GetText(45095));
    EXPECT_GT(changes, 0);
}

TEST_F(TextListToolDialogTest, SeparatorWindowCleansAndStaysOpen)
{
    // Both cells are in row 1: the first has a separator with spaces around it and at its ends,
    // the second a tab.
    Fill({{" a | b ", "c\td"}});
    TClearSepDialog dialog(store);
    ASSERT_EQ(dialog.LFDelimiterComboBox->count(), 4);
    EXPECT_EQ(dialog.LFDelimiterComboBox->itemText(1), store.GetText(40221));
    // Left over from an imagined earlier use; opening the window must clear it.
    dialog.SepEdit->setText(QStringLiteral("old"));
    WhenShown(dialog, [&] {
        EXPECT_TRUE(dialog.SepEdit->text().isEmpty());
        dialog.SepEdit->setText(QStringLiteral(" | "));
        dialog.ClearSpaceRadioButton->setChecked(false);
        dialog.StartClearSepButton->click();
        EXPECT_TRUE(dialog.isVisible());
        // Taking " | " out of " a | b " leaves " ab ". The outer spaces stay because clearing
        // spaces is switched off for this run.
        EXPECT_EQ(TextList().Cell(1, 1), " ab ");
        dialog.ClearSpaceRadioButton->setChecked(true);
        // A separator chosen from the list replaces the typed one, so the edit field is disabled.
        // This run removes the tab from "c\td" and the remaining spaces from " ab ".
        dialog.LFDelimiterComboBox->setCurrentIndex(1);
        EXPECT_FALSE(dialog.SepEdit->isEnabled());
        dialog.StartClearSepButton->click();
        dialog.CancelButton->click();
    });
    // Cancel only closes the window. Each start changes the list at once, so both runs stay in
    // effect although Execute returns false.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(TextList().Cell(1, 1), "ab");
    EXPECT_EQ(TextList().Cell(2, 1), "cd");
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().caption, store.GetText(40215));
}

TEST_F(TextListToolDialogTest, ColumnCaptionAndInsertCommandAnswers)
{
    TColPropDlg caption(store);
    QString text = QStringLiteral("Name");
    // Types a new name and cancels: the string passed in must keep "Name".
    WhenShown(caption, [&] {
        caption.ColNameEdit->setText(QStringLiteral("Neu"));
        caption.CancelButton->click();
    });
    EXPECT_FALSE(caption.EditColumnName(text));
    EXPECT_EQ(text, "Name");
    WhenShown(caption, [&] {
        // Opening again refills the field from the string, so the "Neu" typed in the cancelled
        // round is gone.
        EXPECT_EQ(caption.ColNameEdit->text(), "Name");
        caption.ColNameEdit->setText(QStringLiteral("Größe"));
        caption.OKButton->click();
    });
    EXPECT_TRUE(caption.EditColumnName(text));
    EXPECT_EQ(text, "Größe");

    TInsertCMDDLG insert(store);
    ASSERT_EQ(insert.CMDComboBox->count(), 4);
    EXPECT_EQ(insert.CMDComboBox->itemText(0), store.GetText(39402));
    // The list order differs from the order of the text numbers: the entry at index 1 is text
    // 39404. The choice made below therefore checks that the shown text, not a number derived from
    // the index, is returned.
    EXPECT_EQ(insert.CMDComboBox->itemText(1), store.GetText(39404));
    EXPECT_EQ(insert.CMDComboBox->itemText(2), store.GetText(39403));
    EXPECT_EQ(insert.OptionEdit->text(), "0");
    WhenShown(insert, [&] {
        insert.CMDComboBox->setCurrentIndex(1);
        insert.OptionEdit->setText(QStringLiteral("3"));
        insert.InsertButton->click();
    });
    EXPECT_TRUE(insert.Execute());
    EXPECT_EQ(insert.CommandText, store.GetText(39404));
    EXPECT_EQ(insert.OptionText, "3");
    // Closing by the title bar is a cancel.
    WhenShown(insert, [&] { insert.close(); });
    // The choice from the round before must not survive a cancel; a caller that looks only at
    // CommandChosen would otherwise insert the old command again.
    EXPECT_FALSE(insert.Execute());
    EXPECT_FALSE(insert.CommandChosen);
}

// The column caption window and the separator lines window are as wide as
// their titles in every language ("Modifica intestazione colonna",
// "Table - functions and properties").
TEST_F(TextListToolDialogTest, WindowsAreAsWideAsTheirTitles)
{
    TProgramOptionValues options;
    for (int language = 0; language < LanguageCount; ++language) {
        SCOPED_TRACE(language);
        UseProgramLanguage(store, language);
        // Both windows are built anew after each language change, so their width is worked out for
        // that language's title.
        TColPropDlg caption(store);
        TSheetPropDlg lines(options, store);
        // The casts give the braced list one common element type; the two dialog classes differ,
        // and it could not be deduced otherwise.
        for (QDialog *window : {static_cast<QDialog *>(&caption), static_cast<QDialog *>(&lines)}) {
            window->show();
            QCoreApplication::processEvents();
            EXPECT_FALSE(window->windowTitle().isEmpty());
            EXPECT_GE(window->width(), WindowTitleWidth(window->windowTitle())) << window->windowTitle().toStdString();
            window->hide();
        }
    }
}

TEST_F(TextListToolDialogTest, DividerLinesStoreHundredthsAndCapTheHeight)
{
    TProgramOptionValues options;
    options.ModuleLineAtStart = false;
    options.ModuleCenterLine = true;
    options.ModuleLineAtEnd = false;
    // Thickness is stored in hundredths: 100 is shown as "1,00", and "0,5" typed below is stored
    // as 50.
    options.ModuleLineThickness = 100;
    options.ModuleLineHeight = 100;
    TSheetPropDlg dialog(options, store);
    // FormShow and OkButtonClick are called directly, so filling and storing are tested without
    // opening the window.
    dialog.FormShow();
    EXPECT_EQ(dialog.LineThicknessEdit->text(), "1,00");
    EXPECT_TRUE(dialog.MiddleLineCheck->isChecked());

    dialog.LineThicknessEdit->setText(QStringLiteral("0,5"));
    dialog.LineHeightEdit->setText(QStringLiteral("150"));
    dialog.LineAtEndCheck->setChecked(true);
    ASSERT_TRUE(dialog.OkButtonClick());
    EXPECT_EQ(options.ModuleLineThickness, 50);
    // The typed 150 is over the limit and is stored as 100 without being refused.
    EXPECT_EQ(options.ModuleLineHeight, 100);
    EXPECT_TRUE(options.ModuleLineAtEnd);
    dialog.FormShow();
    EXPECT_EQ(dialog.LineThicknessEdit->text(), "0,50");

    // A field that is no number is named; nothing is stored.
    const TProgramOptionValues kept = options;
    // One case per number field: the field, a text that is no number, and the text number of the
    // caption that the message has to name.
    struct Case {
        QLineEdit *edit;
        const char *text;
        int captionText;
    } cases[] = {{dialog.LineThicknessEdit, "dünn", 39113}, {dialog.LineHeightEdit, "hoch", 39114}};
    for (const Case &c : cases) {
        // Refills both fields from the options, which removes the bad text of the previous case so
        // that only one field is wrong at a time.
        dialog.FormShow();
        // Changes a valid setting as well. If OK stored the tick before it checked the numbers,
        // ModuleCenterLine would differ from the kept value.
        dialog.MiddleLineCheck->setChecked(false);
        c.edit->setText(QString::fromUtf8(c.text));
        boxes.clear();
        EXPECT_FALSE(dialog.OkButtonClick());
        ASSERT_EQ(boxes.count(), 1u);
        // The caption is compared without its last character, so the message need not repeat that
        // one.
        EXPECT_TRUE(boxes.last().text.contains(store.GetText(c.captionText).chopped(1))) << boxes.last().text.toStdString();
        EXPECT_EQ(options.ModuleCenterLine, kept.ModuleCenterLine);
        EXPECT_EQ(options.ModuleLineThickness, kept.ModuleLineThickness);
        EXPECT_EQ(options.ModuleLineHeight, kept.ModuleLineHeight);
    }
}

TEST_F(TextListToolDialogTest, ModuleEditorWindowWritesWhatItsFieldsSay)
{
    Fill({{"a"}, {"b"}, {"c"}});
    TModuleEditorDlg dialog(store);
    dialog.LoadFromGrid(TextList());
    dialog.PrepareModules();
    // Preparing the modules adds a print command above the three texts and an end command below
    // them, which makes 3 + 2 = 5 rows. Table row r shows grid row r + 1, since the grid has a
    // header row.
    ASSERT_EQ(dialog.ModuleTextList->rowCount(), 5);
    dialog.show();
    QCoreApplication::processEvents();

    // Command cells: green for module printing, yellow for the others, with captions.
    EXPECT_EQ(ModuleCellCaption(QStringLiteral(":#moduleprinting;:#DL2;"), store), store.GetText(39402));
    EXPECT_EQ(ModuleCellCaption(QStringLiteral(":#labelend;:#pause;"), store), store.GetText(39403));
    // A command row with neither the print nor the end command gets no caption.
    EXPECT_EQ(ModuleCellCaption(QStringLiteral(":#copies2;"), store), QString());
    const QImage picture = dialog.ModuleTextList->viewport()->grab().toImage();
    const auto colourAt = [&](int row) {
        // The colour is sampled 3 pixels in from the bottom right corner, away from the caption
        // text and the cell border.
        const QRect cell = dialog.ModuleTextList->visualRect(dialog.ModuleTextList->model()->index(row, 0));
        return QColor(picture.pixel(cell.right() - 3, cell.bottom() - 3));
    };
    EXPECT_EQ(colourAt(0), QColor(Qt::green));
    EXPECT_EQ(colourAt(4), QColor(Qt::yellow));
    EXPECT_NE(colourAt(2), QColor(Qt::yellow));

    // Copies 3, comment ABC at 12/5/8, cut and pause on row "b".
    dialog.SetCurrent(1, 3);
    dialog.NoOfModuleCopiesEdit->setText(QStringLiteral("3"));
    dialog.ShowCommentCheck->setChecked(true);
    dialog.CommentRadio->setChecked(true);
    dialog.MarkerTextEdit->setText(QStringLiteral("ABC"));
    dialog.MarkerTextSizeEdit->setText(QStringLiteral("12"));
    dialog.MarkerXPosEdit->setText(QStringLiteral("5"));
    dialog.MarkerYPosEdit->setText(QStringLiteral("8"));
    dialog.LabelCutCheck->setChecked(true);
    dialog.PauseCheck->setChecked(true);
    dialog.InsertModuleEndButton->click();
    // The marker lists size, x, y and then the text. The parts come in a fixed order: end, copies,
    // marker, cut, pause.
    EXPECT_EQ(dialog.Editor.Grid.Cell(1, 3), ":#labelend;:#copies3;:#marker12,5,8,ABC;:%cutlabel;:#pause;");
    EXPECT_EQ(dialog.ModuleTextList->item(2, 0)->text(), dialog.Editor.Grid.Cell(1, 3));
    // Row numbers count text rows only. "b" is now in table row 3 but is the second text, after
    // the print command, "a" and the new end row.
    EXPECT_EQ(dialog.ModuleTextList->verticalHeaderItem(3)->text(), "2");

    // Clicking into the last module reads its end row back.
    dialog.ModuleTextList->setCurrentCell(4, 0);
    // "c" belongs to the last module, whose end row has no copies command, so the field falls back
    // to 1.
    EXPECT_EQ(dialog.NoOfModuleCopiesEdit->text(), "1");
    EXPECT_FALSE(dialog.ShowCommentCheck->isChecked());
    dialog.ModuleTextList->setCurrentCell(1, 0);
    // "a" belongs to the first module; its settings come from the end row inserted above.
    EXPECT_EQ(dialog.NoOfModuleCopiesEdit->text(), "3");
    EXPECT_TRUE(dialog.CommentRadio->isChecked());

    // Copies that are no number: named in a message, the grid unchanged.
    const TTextListGrid before = dialog.Editor.Grid;
    dialog.NoOfModuleCopiesEdit->setText(QStringLiteral("x"));
    boxes.clear();
    dialog.ChangeModuleSettingsButton->click();
    dialog.InsertModuleEndButton->click();
    // Changing and inserting each refuse the value with a message of their own, and neither
    // touches the grid.
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Kopien")));
    EXPECT_EQ(dialog.Editor.Grid, before);

    // Running number with copies 1 changes the last module.
    dialog.ModuleTextList->setCurrentCell(3, 0);
    dialog.NoOfModuleCopiesEdit->setText(QStringLiteral("1"));
    dialog.ShowCommentCheck->setChecked(true);
    dialog.RunningNumberRadio->setChecked(true);
    dialog.MarkerTextSizeEdit->setText(QStringLiteral("10"));
    dialog.MarkerXPosEdit->setText(QStringLiteral("10"));
    dialog.MarkerYPosEdit->setText(QStringLiteral("10"));
    dialog.LabelCutCheck->setChecked(false);
    dialog.PauseCheck->setChecked(false);
    dialog.ChangeModuleSettingsButton->click();
    // A single copy writes no copies command, and a running number leaves the text at the end of
    // the marker empty.
    EXPECT_EQ(dialog.Editor.Grid.Cell(1, 6), ":#labelend;:#marker10,10,10,;");

    // Enter on the last row appends a row; Right on the last column a column.
    dialog.ModuleTextList->setFocus();
    // Table row 5 is grid row 6, the last. Enter adds row 7 and moves there, giving a row count of
    // 8 with the header row.
    dialog.ModuleTextList->setCurrentCell(5, 0);
    QTest::keyClick(dialog.ModuleTextList, Qt::Key_Return);
    EXPECT_EQ(dialog.Editor.Grid.RowCount(), 8);
    EXPECT_EQ(dialog.CurrentRow(), 7);
    QTest::keyClick(dialog.ModuleTextList, Qt::Key_Right);
    // Right adds a second data column; together with the fixed column 0 the count is 3.
    EXPECT_EQ(dialog.Editor.Grid.ColCount(), 3);
    EXPECT_EQ(dialog.CurrentCol(), 2);

    dialog.VarSizeCheck->setChecked(true);
    dialog.VarSizeColEdit->setText(QStringLiteral("4"));
    // The variable size column is written into the print command in the first row only when the
    // modules are finished: 4 becomes "#DL4".
    dialog.FinishModules();
    EXPECT_EQ(dialog.Editor.Grid.Cell(1, 1), ":#moduleprinting;:#DL4;");
}

TEST_F(TextListToolDialogTest, ModuleEditorCancelLeavesTheListAsItWas)
{
    Fill({{"a"}, {"b"}});
    const TTextListGrid before = TextList();
    TModuleEditorDlg dialog(store);
    // The editor works on its own copy of the list. The step inserts a module end there, so that
    // Cancel has a real change to discard.
    dialog.LoadFromGrid(TextList());
    WhenShown(dialog, [&] {
        dialog.SetCurrent(1, 3);
        dialog.InsertModuleEndButton->click();
        dialog.CancelButton->click();
    });
    EXPECT_FALSE(dialog.EditModules());
    EXPECT_EQ(TextList(), before);
}

TEST_F(TextListToolDialogTest, ScannerModeOneAddsARowPerScan)
{
    TReadScanDlg dialog(store);
    QStringList lines;
    QString separator;
    // Records what the dialog passes on. The scanned line arrives whole, "a#b" included, with the
    // separator beside it, so splitting is left to the receiver.
    dialog.AddScanRow = [&](const QString &line, const QString &sep) {
        lines.append(line);
        separator = sep;
    };
    dialog.VarTextDiv = [] { return QStringLiteral("#"); };
    dialog.ScanMode = 1;
    WhenShown(dialog, [&] {
        // A scanner types like a keyboard, so the field must have the focus from the start or the
        // first scan would be lost.
        EXPECT_EQ(dialog.focusWidget(), dialog.ScanEdit);
        EXPECT_FALSE(dialog.PrintSelectionButton->isVisible());
        for (const char *scan : {"4711", "a#b", "zz"}) {
            QTest::keyClicks(dialog.ScanEdit, QString::fromUtf8(scan));
            QTest::keyClick(dialog.ScanEdit, Qt::Key_Return);
            // The field has to be empty after each Return; otherwise the next scan would be
            // appended to this one.
            EXPECT_TRUE(dialog.ScanEdit->text().isEmpty());
            EXPECT_TRUE(dialog.isVisible());
        }
        dialog.CancelButton->click();
    });
    // This mode ends only by cancelling, so false is the normal result here and says nothing about
    // the rows already added.
    EXPECT_FALSE(dialog.StartScan());
    EXPECT_EQ(lines, (QStringList{"4711", "a#b", "zz"}));
    EXPECT_EQ(separator, "#");
    EXPECT_EQ(dialog.windowTitle(), store.GetText(40100));
}

TEST_F(TextListToolDialogTest, ScannerModeTwoReturnsOneValueOrStops)
{
    TReadScanDlg dialog(store);
    dialog.ScanMode = 2;
    WhenShown(dialog, [&] {
        QTest::keyClicks(dialog.ScanEdit, QStringLiteral("Job17"));
        // The key itself must close the window: the step clicks nothing else, and StartScan would
        // not return. The keypad's Enter is used here, where the mode one test uses Return.
        QTest::keyClick(dialog.ScanEdit, Qt::Key_Enter);
    });
    dialog.StartScan();
    EXPECT_EQ(dialog.ScanValue, "Job17");
    EXPECT_FALSE(dialog.ScanStopped);

    // "Beenden": no value, stopped; so is the title bar's close.
    WhenShown(dialog, [&] {
        EXPECT_TRUE(dialog.ScanEdit->text().isEmpty());
        // Half-typed input must not come back as a value when the user stops.
        QTest::keyClicks(dialog.ScanEdit, QStringLiteral("halb"));
        dialog.CancelButton->click();
    });
    dialog.StartScan();
    EXPECT_TRUE(dialog.ScanValue.isEmpty());
    EXPECT_TRUE(dialog.ScanStopped);
    WhenShown(dialog, [&] { dialog.close(); });
    dialog.StartScan();
    EXPECT_TRUE(dialog.ScanStopped);
}

TEST_F(TextListToolDialogTest, ScannerModeThreeMarksPrintsAndUnmarks)
{
    // "a1" scanned below matches row 1 in its first column and row 2 in its second, whatever the
    // case, so two rows get marked.
    Fill({{"A1", "x"}, {"b", "a1"}, {"c", "d"}});
    TReadScanDlg dialog(store);
    int prints = 0;
    int markedWhilePrinting = 0;
    dialog.PrintSelection = [&] {
        // Runs inside the click on the print button. The marks are counted at this point because
        // the dialog clears them once printing is over.
        ++prints;
        markedWhilePrinting = CountMarkedTextListRows();
        // A scan arriving while the print runs is refused with one notice.
        QTest::keyClicks(dialog.ScanEdit, QStringLiteral("c"));
        QTest::keyClick(dialog.ScanEdit, Qt::Key_Return);
    };
    dialog.ScanMode = 3;
    // In mode three the window is not modal and StartScan returns at once, so the steps follow
    // directly without WhenShown.
    dialog.StartScan();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_TRUE(dialog.PrintSelectionButton->isVisible());
    EXPECT_FALSE(dialog.PrintSelectionButton->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), store.GetText(40101));

    QTest::keyClicks(dialog.ScanEdit, QStringLiteral("a1"));
    QTest::keyClick(dialog.ScanEdit, Qt::Key_Return);
    EXPECT_TRUE(dialog.PrintSelectionButton->isEnabled());
    // The button shows the number of marked rows in brackets and goes back to its plain caption
    // when none is left.
    EXPECT_EQ(dialog.PrintSelectionButton->text(), store.GetText(40110) + QStringLiteral(" (2)"));
    EXPECT_TRUE(IsTextListRowMarked(1));
    EXPECT_TRUE(IsTextListRowMarked(2));
    Shot(dialog, QStringLiteral("read_scan_mode3_de"));

    dialog.PrintSelectionButton->click();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(markedWhilePrinting, 2);
    // Exactly one message: the scan of "c" sent during the print was refused and marked nothing,
    // so the mark count below is 0 as well.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, store.GetText(40111));
    EXPECT_EQ(CountMarkedTextListRows(), 0);
    EXPECT_FALSE(dialog.PrintSelectionButton->isEnabled());
    EXPECT_EQ(dialog.PrintSelectionButton->text(), store.GetText(40110));
    EXPECT_TRUE(dialog.ScanEdit->text().isEmpty());

    // A value no row holds leaves "Drucken" off.
    QTest::keyClicks(dialog.ScanEdit, QStringLiteral("fehlt"));
    QTest::keyClick(dialog.ScanEdit, Qt::Key_Return);
    EXPECT_FALSE(dialog.PrintSelectionButton->isEnabled());
    EXPECT_EQ(dialog.PrintSelectionButton->text(), store.GetText(40110));
    dialog.CancelButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.ScanStopped);
}

TEST_F(TextListToolDialogTest, WindowPictures)
{
    // Without a target folder there is nothing to check, so the test is reported as skipped rather
    // than passed.
    if (qEnvironmentVariableIsEmpty("LUDEX_SHOT_DIR"))
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    // Two finished modules, the first with two copies, so that the module editor picture shows
    // command rows as well as text rows.
    Fill({{":#moduleprinting;"}, {"Erste Zeile", "B"}, {":#labelend;:#copies2;"}, {"Zweite"}, {":#labelend;"}});
    for (int language : {GermanLanguage, EnglishLanguage}) {
        UseProgramLanguage(store, language);
        store.ApplyLanguage();
        const QString suffix = language == GermanLanguage ? QStringLiteral("_de") : QStringLiteral("_en");
        TSearchDlg search(store);
        Shot(search, QStringLiteral("search") + suffix);
        TClearSepDialog clear(store);
        Shot(clear, QStringLiteral("clear_separators") + suffix);
        TColPropDlg caption(store);
        caption.ColNameEdit->setText(QStringLiteral("Artikel"));
        Shot(caption, QStringLiteral("column_caption") + suffix);
        TInsertCMDDLG insert(store);
        Shot(insert, QStringLiteral("insert_command") + suffix);
        TProgramOptionValues options;
        options.ModuleLineThickness = 50;
        options.ModuleLineHeight = 80;
        TSheetPropDlg sheet(options, store);
        Shot(sheet, QStringLiteral("divider_lines") + suffix);
        TModuleEditorDlg editor(store);
        editor.LoadFromGrid(TextList());
        editor.PrepareModules();
        Shot(editor, QStringLiteral("module_editor") + suffix);
        TReadScanDlg scan(store);
        // Mode three does not block in StartScan, so the picture can be taken right after it
        // without a queued step.
        scan.ScanMode = 3;
        scan.StartScan();
        Shot(scan, QStringLiteral("read_scan") + suffix);
        scan.close();
    }
}

} // namespace
