/*
 * Drives the windows that build variable text fields and collect their values, by setting widgets
 * directly and reading back what they show. Each test gets a new fixture with an editor job, a
 * text store in German, a notifier that records messages and a temporary folder. Steps that would
 * need a user, such as a modal run, the clipboard or a file choice, are replaced by callbacks like
 * ShowModal, ClipboardText and PickTextFile. Results are checked where they end up: in a grid, in
 * the returned text or lines, or as a new object in CurrentJob.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "editor_test_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"
#include "texts/system_variables_dialog.h"
#include "texts/text_import_dialog.h"
#include "texts/variable_text_dialog.h"

using namespace lx;
using namespace lx::test;

namespace {

constexpr int EnglishLanguage = 0;

class VariableTextWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor();
        // Has to come before a test constructs its dialog, because several checks compare literal
        // German captions.
        UseProgramLanguage(store, GermanLanguage);
    }
    void TearDown() override
    {
        // The job and the message texts live outside the fixture, so what one test leaves in them
        // would reach the next.
        ResetEditor();
        ResetMessageTexts();
    }

    // Does nothing unless LUDEX_WINDOW_SHOTS names a folder, which must already exist. The window
    // stays shown after the shot.
    void Shot(QWidget &w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
        if (folder.isEmpty())
            return;
        w.show();
        // Lets the pending layout and paint events run, so that the grab sees the finished window.
        QCoreApplication::processEvents();
        w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // Shots in German and then in English.
    void ShotBoth(QWidget &w, const QString &name)
    {
        Shot(w, name + QStringLiteral("_de"));
        // The switch happens even when no shots are saved, so each call also relabels a living
        // dialog in place.
        UseProgramLanguage(store, EnglishLanguage);
        store.ApplyLanguage();
        Shot(w, name + QStringLiteral("_en"));
        // Shot takes whatever language is in force, so German must be back before the next "_de"
        // shot and the checks that follow.
        UseProgramLanguage(store, GermanLanguage);
        store.ApplyLanguage();
    }

    // The name is the same for each call, so a second call replaces the first file. The bytes go
    // out untranslated, keeping "\r\n" as given, and the file is closed when f leaves scope,
    // before a reader opens the path.
    QString WriteFile(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("lines.txt"));
        QFile f(path);
        // An ASSERT would not compile here, as it returns without a value from a function that
        // must return one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    TLanguagePropertyDialog store;
    // Not handed to any dialog: being alive is enough for it to record their messages, so count()
    // grows over the whole test.
    ScriptedNotifier notifier;
    QTemporaryDir dir;
};

TEST_F(VariableTextWindowsTest, BuilderShowsTheCellsAndKindPanels)
{
    TSysVarConfigDlg d(store);
    d.GlobalCounterNames = {"GLOBAL", "Lager"};
    d.AppendRowDirectives = true;
    // Begin splits the text at its field borders into one column per field: row 1 keeps the raw
    // field, row 0 a readable form.
    d.Begin("@#TEXT0_Nr. #@@#CNT0_1_10_1#@@#FN10#@", 1);
    EXPECT_EQ(d.windowTitle(), "Systemvariabale erstellen");
    EXPECT_EQ(d.SystemVarGrid->item(1, 0)->text(), "@#TEXT0_Nr. #@");
    EXPECT_EQ(d.SystemVarGrid->item(1, 1)->text(), "@#CNT0_1_10_1#@");
    EXPECT_EQ(d.SystemVarGrid->item(0, 0)->text(), "Nr. ");
    // "Nr. " comes from the text field and "1" from the counter's start value; the last field adds
    // nothing to see.
    EXPECT_EQ(d.PreviewStrLabel->text(), "Nr. 1");
    EXPECT_EQ(d.SystemVarListBox->count(), SysVarKind::Count);
    EXPECT_EQ(d.SystemVarListBox->currentRow(), SysVarKind::Text);
    EXPECT_EQ(d.TextEdit->text(), "Nr. ");
    // isHidden rather than isVisible: the dialog itself may not be shown, and then isVisible would
    // be false for every child.
    EXPECT_FALSE(d.NoOfCopiesEdit->isHidden());
    EXPECT_TRUE(d.UseNoCounterLimitCheckBox->isHidden());
    ShotBoth(d, "builder_text");

    // The counter cell: its values in the counter panel.
    d.SystemVarGrid->setCurrentCell(1, 1);
    // setCurrentCell does not emit cellClicked, which belongs to the mouse, so the click is sent
    // by hand.
    emit d.SystemVarGrid->cellClicked(1, 1);
    EXPECT_EQ(d.SystemVarListBox->currentRow(), SysVarKind::Counter);
    // In CNT0_1_10_1 the numbers after the kind are start 1, end 10 and step 1.
    EXPECT_EQ(d.EndValueEdit->text(), "10");
    EXPECT_EQ(d.TypesListBox->count(), 3);
    ShotBoth(d, "builder_counter");

    // The condition counter shows its time; the weekly kind its weekday.
    d.SystemVarListBox->setCurrentRow(SysVarKind::ConditionCounter);
    EXPECT_EQ(d.KindPanels->currentWidget(), d.CounterNoEdit->parentWidget());
    EXPECT_FALSE(d.HourComboBox->parentWidget()->isHidden());
    EXPECT_TRUE(d.DayOfWeekComboBox->isHidden());
    EXPECT_GE(d.YearComboBox->count(), 21);
    ShotBoth(d, "builder_condition");
    // Row 2 is the weekly kind, which swaps the time panel for the weekday list.
    d.TypesListBox->setCurrentRow(2);
    EXPECT_TRUE(d.HourComboBox->parentWidget()->isHidden());
    EXPECT_FALSE(d.DayOfWeekComboBox->isHidden());
    d.DayOfWeekComboBox->setCurrentIndex(1);
    // The add button works on the current cell, so column 2 is chosen first and the new field is
    // read back from there. List index 1 is written as 02, because the list counts from 0.
    d.SystemVarGrid->setCurrentCell(1, 2);
    d.AddToSystemVarButton->click();
    EXPECT_TRUE(d.SystemVarGrid->item(1, 2)->text().contains("#w00:02#"));

    // Date kind: the two lists filled.
    d.SystemVarListBox->setCurrentRow(SysVarKind::Date);
    EXPECT_EQ(d.TypesListBox->count(), 4);
    EXPECT_EQ(d.FormatListBox->count(), 8);
    d.TypesListBox->setCurrentRow(3);
    // The formats depend on the chosen type: 8 entries at first, 4 after changing to row 3.
    EXPECT_EQ(d.FormatListBox->count(), 4);
}

TEST_F(VariableTextWindowsTest, BuilderOkAsksAboutAChangeAndRefusesBadCopies)
{
    TSysVarConfigDlg d(store);
    d.AppendRowDirectives = true;
    d.Begin("", 1);
    d.SystemVarListBox->setCurrentRow(SysVarKind::TableColumn);
    d.TlColNoEdit->setText("3");
    // setText emits textChanged but not textEdited, so the signal of a typing user is sent by
    // hand.
    emit d.TlColNoEdit->textEdited("3");
    d.NoOfCopiesEdit->setText("2x");
    // The answer must be waiting before accept() runs, since the question is asked inside that
    // call.
    notifier.answer(MessageButton::No); // "No": the field is added first
    d.accept();
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.boxes()[0].text, store.GetText(30190));
    EXPECT_TRUE(notifier.boxes()[1].text.contains("2x"));
    EXPECT_NE(d.result(), QDialog::Accepted);
    // The field added by the answer stays in the grid although the bad copies count kept the
    // window open.
    EXPECT_EQ(d.SystemVarGrid->item(1, 0)->text(), "@#TLC3#@");

    d.NoOfCopiesEdit->setText("2");
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // Execute hands back the result, or the text as given after Cancel.
    QString text = "@#TLC1#@@#FN1#@";
    // Stands for the modal run; its return value tells Execute whether the window was confirmed.
    // The click changes the dialog's cells, yet the caller's text must stay as given.
    d.ShowModal = [](TSysVarConfigDlg &w) {
        w.AddToSystemVarButton->click();
        return false;
    };
    EXPECT_FALSE(d.Execute(text, 1));
    EXPECT_EQ(text, "@#TLC1#@@#FN1#@");
    d.ShowModal = [](TSysVarConfigDlg &w) {
        w.NoOfCopiesEdit->setText("3");
        w.accept();
        return w.result() == QDialog::Accepted;
    };
    EXPECT_TRUE(d.Execute(text, 1));
    // The copies value 3 shows up twice: FN1 becomes FN3, and a COPY3 field is put behind it.
    EXPECT_EQ(text, "@#TLC1#@@#FN3#@@#COPY3#@");
}

TEST_F(VariableTextWindowsTest, ClipboardSplitsQuantitiesAndRefusesHugeOnes)
{
    TClipboardDlg d(store);
    d.ClipboardText = [] { return QStringLiteral("Schild 12\nTür\n"); };
    d.Prepare();
    // The line end after the last line opens no third row.
    ASSERT_EQ(d.ClipboardGrid->rowCount(), 2);
    EXPECT_EQ(d.ClipboardGrid->item(1, 2)->text(), "1");
    d.CalcQuantityButton->click();
    EXPECT_FALSE(d.CalcQuantityButton->isEnabled());
    // Only the trailing number is cut off, so the blank in front of it stays. "Tür" has no number
    // and gets quantity 0 instead of the 1 it started with.
    EXPECT_EQ(d.ClipboardGrid->item(0, 1)->text(), "Schild ");
    EXPECT_EQ(d.ClipboardGrid->item(0, 2)->text(), "12");
    EXPECT_EQ(d.ClipboardGrid->item(1, 2)->text(), "0");
    ShotBoth(d, "clipboard");

    d.ClipboardGrid->item(1, 2)->setText("999999999");
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(notifier.count(), 1u);
    // The message names the limit and the row counted from 1, so grid row 1 is reported as 2.
    EXPECT_EQ(notifier.last().text, store.GetText(40909).arg(MaxImportLines).arg(2));
    EXPECT_TRUE(d.Lines.isEmpty());

    d.ClipboardGrid->item(1, 2)->setText("1");
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // One line per copy: 12 of "Schild " and 1 of "Tür" make 13.
    EXPECT_EQ(d.Lines.size(), 13);
    EXPECT_EQ(d.Lines.first(), "Schild ");
}

TEST_F(VariableTextWindowsTest, AsciiImportFillsTheRangeAndChecksIt)
{
    TComTxtImDlg reader(store);
    TSelAsciiDlg d(reader, store);
    const QString path = WriteFile("eins\r\nzwei\r\n\r\nvier\r\n");
    d.PathEdit->setText(path);
    d.PathChanged();
    EXPECT_EQ(d.vonEdit->text(), "1");
    // The blank third line counts, while the last line end opens no fifth one.
    EXPECT_EQ(d.bisEdit->text(), "4");
    d.PathEdit->setText(dir.filePath("missing.txt"));
    d.PathChanged();
    EXPECT_EQ(d.bisEdit->text(), "1");
    d.PathEdit->setText(path);
    d.PathChanged();
    ShotBoth(d, "ascii_import");

    d.vonEdit->setText("zwei");
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(1));

    // A file that cannot be read is told; nothing is placed.
    reader.ImportFileName = dir.filePath("missing.txt");
    // The reader is run directly here, without the range dialog, so its message is the second one
    // recorded.
    EXPECT_FALSE(reader.Execute());
    EXPECT_EQ(notifier.count(), 2u);
    EXPECT_TRUE(notifier.last().text.contains("missing.txt"));
}

// The value editor's text files: UTF-8 (with or without its mark),
// Windows-1252 and UTF-16 give the same lines, in every import mode.
TEST_F(VariableTextWindowsTest, TextFilesReadAlikeInEveryEncoding)
{
    const QString text = QStringLiteral("\u00C4rger\r\nK\u00F6ln\r\n");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The same two lines in four forms. In the Windows-1252 bytes 0xC4 is followed by "r", which
    // is not valid UTF-8, so those bytes cannot pass for the first form.
    const std::vector<std::pair<const char *, QByteArray>> files = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"Windows-1252", QByteArray("\xC4rger\r\nK\xF6ln\r\n")},
        {"UTF-16 with its mark", QByteArray(utf16.encode(text))},
    };
    for (const auto &[what, bytes] : files) {
        for (const TextImportMode mode : {TextImportMode::AnsiLines, TextImportMode::UnicodeLines}) {
            SCOPED_TRACE(std::string(what) + (IsUnicodeMode(mode) ? ", Unicode mode" : ", ANSI mode"));
            QString message;
            const auto lines = ReadImportFileLines(WriteFile(bytes), mode, &message);
            ASSERT_TRUE(lines) << message.toStdString();
            EXPECT_EQ(*lines, QStringList({"\u00C4rger", "K\u00F6ln"}));
        }
    }
}

TEST_F(VariableTextWindowsTest, ColumnChoiceTakesTheChosenField)
{
    TComTxtImDlg reader(store);
    reader.ImportMode = TextImportMode::AnsiColumn;
    reader.ImportFileName = WriteFile("a1\tb1\tc1\na2\tb2\tc2\n");
    // Runs once the column list is filled from the tabs; row 1 picks the second column, hence b1
    // and b2.
    reader.ShowModal = [](TComTxtImDlg &w) {
        EXPECT_EQ(w.ColListBox->count(), 3);
        w.ColListBox->setCurrentRow(1);
        return true;
    };
    ASSERT_TRUE(reader.Execute());
    EXPECT_EQ(reader.AnsiLines, QStringList({"b1", "b2"}));

    // Unicode: UTF-16 with its mark.
    QByteArray utf16("\xFF\xFE", 2);
    // Low byte first, matching the mark FF FE: "ü" is U+00FC and becomes FC 00.
    for (QChar c : QStringLiteral("Tür\r\nTor"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    reader.ImportMode = TextImportMode::UnicodeLines;
    reader.ImportFileName = WriteFile(utf16);
    ASSERT_TRUE(reader.Execute());
    EXPECT_EQ(reader.WideLines, QStringList({"Tür", "Tor"}));
    // The reader is used a second time, so b1 and b2 from the first run must be gone.
    EXPECT_TRUE(reader.AnsiLines.isEmpty());
}

TEST_F(VariableTextWindowsTest, ValueEditorCreatesAndKeepsValuesOnABadQuantity)
{
    TVariableTextEditor editor;
    TVTextEingabe d(editor, store);
    editor.EditGroup = 0;
    editor.TextRect = {.Left = 1000, .Top = 1000, .Right = 9000, .Bottom = 3000};
    d.show(); // showing prepares the window
    EXPECT_EQ(d.NoTextLabel->text(), "Kein Textobjekt vorhanden !");
    d.AddRowButton->click();
    d.AddRowButton->click();
    ASSERT_EQ(d.VarTextGrid->rowCount(), 2);
    d.VarTextGrid->item(0, 1)->setText("Tür 1");
    d.VarTextGrid->item(1, 1)->setText("Tür 2");
    d.VarTextGrid->item(1, 2)->setText("zwei");
    EXPECT_EQ(d.NoTextLabel->text(), "2");
    ShotBoth(d, "value_editor");

    const int before = CurrentJob->Count();
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, store.GetText(18517).arg(2));
    // One bad quantity refuses the whole input: no object is made, and the typed values stay for
    // correction.
    EXPECT_EQ(CurrentJob->Count(), before);
    EXPECT_EQ(d.VarTextGrid->item(1, 1)->text(), "Tür 2");

    d.VarTextGrid->item(1, 2)->setText("2");
    bool after = false;
    d.Hooks.AfterConfirm = [&after] { after = true; };
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(after);
    ASSERT_EQ(CurrentJob->Count(), before + 1);
    // Items counts from 0, so the old count is the index of the new object.
    const TBMObject &h = CurrentJob->Items(before);
    EXPECT_EQ(h.Lines, QStringList({"Tür 1", "Tür 2"}));
    // Runs parallel to Lines; the first row was never given a quantity and keeps the 1 of a new
    // row.
    EXPECT_EQ(h.Quantities, QStringList({"1", "2"}));
    EXPECT_EQ(h.Marked, 1);
}

// Enter in the cell being typed, or OK while it is typed, accepts the
// window with the typed text.
TEST_F(VariableTextWindowsTest, TypedValuesSurviveEnterAndOk)
{
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "OK while typing");
        TVariableTextEditor editor;
        TVTextEingabe d(editor, store);
        editor.TextRect = {.Left = 1000, .Top = 1000, .Right = 9000, .Bottom = 3000};
        d.show();
        d.activateWindow();
        d.AddRowButton->click();
        d.VarTextGrid->editItem(d.VarTextGrid->item(0, 1));
        QCoreApplication::processEvents();
        // An item view makes its cell editors children of the viewport, so that is where to
        // search.
        auto *cellEditor = d.VarTextGrid->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(cellEditor);
        QTest::keyClicks(cellEditor, "Halle");
        // Read again in each round, because both rounds add to the same job.
        const int before = CurrentJob->Count();
        if (enter)
            QTest::keyClick(cellEditor, Qt::Key_Return);
        else
            d.OkButton->click();
        EXPECT_EQ(notifier.count(), 0u);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        ASSERT_EQ(CurrentJob->Count(), before + 1);
        EXPECT_EQ(CurrentJob->Items(before).Lines, QStringList({"Halle"}));
        // Gives an Enter still queued the chance to arrive before the count is checked again.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(CurrentJob->Count(), before + 1) << "a late Enter makes no second text";
    }
}

TEST_F(VariableTextWindowsTest, ValueEditorButtons)
{
    TVariableTextEditor editor;
    TVTextEingabe d(editor, store);
    d.Prepare();
    d.Hooks.AutoNumbers = [] { return QStringList({"A-1", "A-2"}); };
    d.AutoNoSpeedButton->click();
    EXPECT_EQ(editor.Values.ValueTexts(), QStringList({"A-1", "A-2"}));

    // "Var" on values without fields: one value, empty after Cancel.
    TSysVarConfigDlg builder(store);
    builder.ShowModal = [](TSysVarConfigDlg &) { return false; };
    d.SysVarDialog = &builder;
    d.SysVarButton->click();
    // The single empty value takes the place of both numbers, even though the builder was
    // cancelled.
    EXPECT_EQ(editor.Values.ValueTexts(), QStringList({""}));
    EXPECT_FALSE(builder.AppendRowDirectives);

    d.VarTextGrid->item(0, 1)->setText(" | a | b | ");
    d.DelimiterSpeedButton->click();
    // Delimiters at either end go, with their blanks; the one between a and b stays.
    EXPECT_EQ(d.VarTextGrid->item(0, 1)->text(), "a | b");

    // The only value deleted: the grid is empty again.
    d.VarTextGrid->setCurrentCell(0, 1);
    d.DeleteRowButton->click();
    EXPECT_EQ(editor.Values.ValueCount(), 0);
    EXPECT_EQ(d.NoTextLabel->text(), "Kein Textobjekt vorhanden !");

    // Lines of a text file are appended with quantity 1.
    TComTxtImDlg reader(store);
    d.TextReader = &reader;
    const QString path = WriteFile("x\ny\n");
    d.Hooks.PickTextFile = [path](const QString &, const QString &) { return std::pair{path, 1}; };
    d.ASCIISpeedButton->click();
    EXPECT_EQ(editor.Values.ValueTexts(), QStringList({"x", "y"}));
    EXPECT_EQ(d.VarTextGrid->item(1, 2)->text(), "1");
}

} // namespace
