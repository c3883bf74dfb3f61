/*
 * Checks the serial number dialog, in which the user lines up columns of numbers, letters and
 * constants and gets one text per plate. The tests build columns with the buttons, fill the fields
 * through Type and press OK or Cancel. A good input ends with the texts in SerialTexts and the
 * grid back at one column; a bad one must raise a message, keep the dialog open and hand out no
 * texts.
 */
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/message_texts.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"
#include "texts/serial_number_dialog.h"

using namespace lx;
using namespace lx::test;

namespace {

// The dialog is shown without a modal loop, so the tests can click and check in plain sequence. It
// is built after the language is set and destroyed before the message texts are reset.
class SerialNumberDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramLanguage(store, GermanLanguage);
        dialog = std::make_unique<TAutoNoDialog>(store);
        dialog->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        dialog.reset();
        ResetMessageTexts();
    }

    // Types into a field and leaves it, as the user does.
    void Type(QLineEdit *edit, const QString &text)
    {
        // setText does not raise editingFinished, so the signal is sent by hand; without it the
        // dialog would not take the value over.
        edit->setFocus();
        edit->setText(text);
        emit edit->editingFinished();
    }

    void Shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
        QCoreApplication::processEvents();
        if (!folder.isEmpty())
            dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    TLanguagePropertyDialog store;
    ScriptedNotifier notifier;
    std::unique_ptr<TAutoNoDialog> dialog;
};

TEST_F(SerialNumberDialogTest, ThreeColumnsMakeTheSerialTextsOnOk)
{
    TAutoNoDialog &d = *dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Seriennummer"));
    ASSERT_EQ(d.Entries().size(), 1u);
    EXPECT_EQ(d.Entries()[0].Kind, SerialEntryKind::Numeric);
    EXPECT_EQ(d.StartEdit->text(), QStringLiteral("1"));
    EXPECT_FALSE(d.EntryEdit->isEnabled());
    // Built from the right: letters A..C, a constant "-" ahead of them,
    // then a number 1..99 ahead of that (a new column goes in at the current one).
    d.VAlButton->click();
    // A new letters column runs to Z by default; the test shortens it to C so that the sequence
    // wraps within four plates.
    EXPECT_EQ(d.StopEdit->text(), QStringLiteral("Z"));
    Type(d.StopEdit, QStringLiteral("C"));
    d.AddButton->click();
    d.ConstButton->click();
    EXPECT_FALSE(d.StartEdit->isEnabled());
    EXPECT_TRUE(d.EntryEdit->isEnabled());
    Type(d.EntryEdit, QStringLiteral("-"));
    d.AddButton->click();
    d.VNoButton->click();
    EXPECT_TRUE(d.StartEdit->isEnabled());
    Type(d.StopEdit, QStringLiteral("99"));
    // Clicking a column switches the fields to its type.
    d.SelectColumn(2);
    // Grid column 0 holds the captions, so entries start at column 1: number, constant, letters.
    // Column 2 is therefore the constant, which enables the entry field.
    EXPECT_TRUE(d.EntryEdit->isEnabled());
    d.SelectColumn(3);
    EXPECT_EQ(d.StopEdit->text(), QStringLiteral("C"));
    ASSERT_EQ(d.Entries().size(), 3u);
    EXPECT_EQ(d.AutoNoGrid->item(1, 0)->text(), MessageText(265));
    EXPECT_EQ(d.AutoNoGrid->item(2, 0)->text(), QStringLiteral("Max.")) << "row 2 is the stop value";
    EXPECT_EQ(d.AutoNoGrid->item(3, 0)->text(), QStringLiteral("Schritt"));
    // No caption is cut.
    for (int row = 1; row < 4; ++row)
        EXPECT_GE(d.AutoNoGrid->columnWidth(0),
                  d.AutoNoGrid->fontMetrics().horizontalAdvance(d.AutoNoGrid->item(row, 0)->text()))
            << row;
    // Four plates are one more than the three letters, which makes the wrap visible in the result.
    Type(d.PlatesEdit, QStringLiteral("4"));
    Shot(QStringLiteral("serial_number_de"));
    UseProgramLanguage(store, EnglishLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Serial number"));
    EXPECT_EQ(d.AutoNoGrid->item(1, 0)->text(), QStringLiteral("Start value"));
    // The caption column must be measured again after the switch, as the English captions differ
    // in length.
    EXPECT_GE(d.AutoNoGrid->columnWidth(0), d.AutoNoGrid->fontMetrics().horizontalAdvance(QStringLiteral("Start value")));
    Shot(QStringLiteral("serial_number_en"));

    d.OKButton->click();
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Both counting columns advance with each plate. Letters return to A after C, while the
    // number, whose limit is 99, goes on to 4, so the fourth text is "4-A".
    EXPECT_EQ(d.SerialTexts, QStringList({"1-A", "2-B", "3-C", "4-A"}));
    EXPECT_EQ(d.Entries().size(), 1u); // the grid is reset for the next time
}

TEST_F(SerialNumberDialogTest, FaultsKeepTheDialogOpen)
{
    TAutoNoDialog &d = *dialog;
    // The only column stays.
    d.DelButton->click();
    EXPECT_EQ(d.Entries().size(), 1u);

    // A valid 3 goes in first, so that there is a known value to fall back on when "drei" is
    // refused.
    Type(d.PlatesEdit, QStringLiteral("3"));
    Type(d.PlatesEdit, QStringLiteral("drei"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(1));
    EXPECT_EQ(d.PlateCount, 3);
    EXPECT_EQ(d.PlatesEdit->text(), QStringLiteral("3"));

    // A step of 1,5 is refused by the time OK has run, and the message quotes the text as typed.
    Type(d.StepEdit, QStringLiteral("1,5"));
    d.OKButton->click();
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("1,5"))) << notifier.last().text.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.SerialTexts.isEmpty());

    // The step is put right first, so that the third message can only come from the plate count.
    Type(d.StepEdit, QStringLiteral("1"));
    Type(d.PlatesEdit, QStringLiteral("100001"));
    d.OKButton->click();
    ASSERT_EQ(notifier.count(), 3u);
    EXPECT_TRUE(d.isVisible());

    // Cancel closes the dialog in spite of the refused count, and SerialTexts stays empty.
    d.CancelButton->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.SerialTexts.isEmpty());
}

} // namespace
