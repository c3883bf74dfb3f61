/*
 * Exercises the text entry dialog: its field kind buttons, the memo with the lines, OK and Cancel,
 * and the character overview and spell checking opened from it. The dialog works on a TTextEntry,
 * whose template object gives its starting state and whose hooks replace font lists, file picking
 * and the barcode window. The dialog itself is shown modelessly, so tests act on it directly. The
 * overview and spell check windows block the click that opens them, so their steps are queued on a
 * timer beforehand. Results are read from the memo, the message recorder and the current job.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"
#include "text_test_font.h"
#include "texts/char_overview_dialog.h"
#include "texts/spell_check_dialog.h"
#include "texts/text_entry.h"
#include "texts/text_entry_dialog.h"

using namespace lx;
using namespace lx::test;

namespace {

// entry must outlive the dialog, which is built on it. Tests may still change entry after SetUp,
// since its template is read when the dialog is shown and its hooks when they are needed.
class TextEntryDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramLanguage(store, GermanLanguage);
        NewEditor();
        m_font = InstallTestFont();
        // Neutral defaults, so that size and spacing do not depend on what an earlier test left in
        // the default object.
        DefaultObject->Size = 1000;
        DefaultObject->CharSpacing = 1.0;
        DefaultObject->LineSpacing = 1.0;
        DefaultObject->IdealWidth = 1.0;
        CurrentJob->UnitFactor = 100;
        LengthFormat = QStringLiteral("0.00");
        // Fixed lists replace the real font search, so counts and names are the same on every
        // machine.
        entry.Hooks.EngravingFonts = [] { return QStringList{QString::fromLatin1(TestFontName), "Other.QV2"}; };
        entry.Hooks.ScreenFonts = [] { return QStringList{"DejaVu Serif", "DejaVu Sans"}; };
        entry.TemplateObject().FontType = FontKind::Engraving;
        entry.TemplateObject().FontName = QString::fromLatin1(TestFontName);
        entry.TemplateObject().Name = QStringLiteral("-");
        dialog = std::make_unique<TTexteingabe>(entry, nullptr, store);
    }
    void TearDown() override
    {
        dialog.reset();
        ResetTextMeasuring();
        ResetEditor();
        ResetMessageTexts();
    }

    // Shows the dialog modelessly (its handlers are what the tests drive).
    void Open()
    {
        dialog->show();
        QCoreApplication::processEvents();
    }

    void Shot(QWidget &w, const QString &name)
    {
        // Pictures for looking at the window; only when asked for.
        const QString folder = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
        QCoreApplication::processEvents();
        if (!folder.isEmpty())
            w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    TTextEntry entry;
    std::unique_ptr<TTexteingabe> dialog;
    std::unique_ptr<QTemporaryDir> m_font;
};

TEST_F(TextEntryDialogTest, RenderButtonsSwitchLabelAndControls)
{
    // The template is a scanner field before the dialog is shown, so opening must select the scan
    // button; the "#scanloop#" placeholder must tick the loop box.
    entry.TemplateObject().FieldKind = AutoJobField::Scan;
    entry.TemplateObject().Placeholder = QStringLiteral("#scanloop#");
    entry.TemplateObject().Lines = {"#scanloop#", "second"};
    Open();
    EXPECT_TRUE(dialog->AJScanButton->isChecked());
    EXPECT_TRUE(dialog->ScanLoopCheckBox->isVisible());
    EXPECT_TRUE(dialog->ScanLoopCheckBox->isChecked());
    EXPECT_FALSE(dialog->FontComboBox->isVisible());
    EXPECT_EQ(dialog->FontLabel->text(), store.GetText(16024));

    // The loop box rewrites the first line only.
    dialog->ScanLoopCheckBox->click();
    EXPECT_EQ(dialog->MemoLines(), (QStringList{"#scan#", "second"}));

    // Each kind shows its own controls and hides the others; the test walks through them in turn
    // to catch a control left over from the kind before.
    dialog->TTFontButton->click();
    EXPECT_TRUE(dialog->FontComboBox->isVisible());
    EXPECT_FALSE(dialog->ScanLoopCheckBox->isVisible());
    EXPECT_EQ(dialog->FontComboBox->count(), 2);
    EXPECT_EQ(dialog->FontComboBox->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dialog->FontLabel->text(), QStringLiteral("Schriftart"));

    int barcodeWindows = 0;
    // The hook counts its calls and returns true, as if the barcode window had been confirmed.
    entry.Hooks.EditBarcode = [&](TBMObject &) { return ++barcodeWindows > 0; };
    dialog->BCButton->click();
    EXPECT_TRUE(dialog->BarcodePropButton->isVisible());
    EXPECT_FALSE(dialog->FontComboBox->isVisible());
    dialog->BarcodePropButton->click();
    EXPECT_EQ(barcodeWindows, 1);

    std::vector<TFieldFileRequest> requests;
    // Takes the place of the file window: it records each request and answers with a fixed path.
    entry.Hooks.PickFieldFile = [&](const TFieldFileRequest &r) {
        requests.push_back(r);
        return QStringLiteral("/graphics/logo.png");
    };
    dialog->AJGraphicButton->click();
    EXPECT_TRUE(dialog->FileAJButton->isVisible());
    EXPECT_FALSE(dialog->BarcodePropButton->isVisible());
    dialog->FileAJButton->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].FilterText, 16005);
    // The picked path replaces the first memo line only; "second" stays below it.
    EXPECT_EQ(dialog->MemoLines(), (QStringList{"/graphics/logo.png", "second"}));
    dialog->AJSymbolButton->click();
    dialog->FileAJButton->click();
    ASSERT_EQ(requests.size(), 2u);
    // Graphic and symbol fields share one button, so only the filter text number in the request
    // tells them apart.
    EXPECT_EQ(requests[1].FilterText, 16006);

    dialog->EFFontButton->click();
    EXPECT_EQ(dialog->FontComboBox->currentText(), QStringLiteral("Other.QV2"));
}

TEST_F(TextEntryDialogTest, OkRefusesAHeightThatIsNoNumberAndStaysOpen)
{
    // Both values are set before opening: no existing group to edit, and a rectangle for the new
    // text.
    entry.EditGroup = 0;
    entry.TextRect = {1000, 1000, 9000, 4000};
    Open();
    dialog->TextEingabeMemo->setPlainText(QStringLiteral("AB\nC"));
    dialog->FontSizeEdit->setText(QStringLiteral("zehn"));
    dialog->OKButton->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, MessageText(1));
    // The job still holds its single starting object, and the memo below keeps its lines, so the
    // user can correct the height and press OK again.
    EXPECT_EQ(Job().Count(), 1);
    EXPECT_EQ(dialog->TextEingabeMemo->toPlainText(), QStringLiteral("AB\nC"));

    dialog->FontSizeEdit->setText(QStringLiteral("10"));
    dialog->OKButton->click();
    EXPECT_FALSE(dialog->isVisible());
    // The text "AB", "C" adds four objects for its three characters; the one at index 1 carries
    // the lines.
    EXPECT_EQ(Job().Count(), 5);
    EXPECT_EQ(Job().Items(1).Lines, (QStringList{"AB", "C"}));
    EXPECT_TRUE(dialog->TextEingabeMemo->toPlainText().isEmpty()) << "every close clears the memo";
}

TEST_F(TextEntryDialogTest, CancelAndEscapeCloseWithoutChangesAndClearTheMemo)
{
    entry.EditGroup = 0;
    entry.TextRect = {1000, 1000, 9000, 4000};
    // Round 0 uses the Cancel button, round 1 presses Escape inside the memo, where the key must
    // still reach the dialog. The same dialog is opened twice, which also shows that it can be
    // reused after a rejected run.
    for (int way = 0; way < 2; ++way) {
        Open();
        dialog->TextEingabeMemo->setPlainText(QStringLiteral("AB"));
        if (way == 0)
            dialog->CancelButton->click();
        else
            QTest::keyClick(dialog->TextEingabeMemo, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << way;
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(dialog->TextEingabeMemo->toPlainText().isEmpty()) << way;
        EXPECT_EQ(Job().Count(), 1) << way;
    }
}

TEST_F(TextEntryDialogTest, OverviewApplyAddsThePickAsANewLine)
{
    Open();
    dialog->TextEingabeMemo->setPlainText(QStringLiteral("first"));
    dialog->TTFontButton->click();
    // The overview can be fetched before it is opened, which lets the timer refer to it in
    // advance.
    TCharOverviewDlg &overview = dialog->CharOverview();
    int rows = 0;
    // Queued before the click below, because that click returns only once the overview has been
    // closed. With the overview as context object, Qt drops the call if the window is destroyed
    // first.
    QTimer::singleShot(0, &overview, [&] {
        rows = overview.GridModel().rowCount();
        // The arguments are column and row. With nine columns, row 4 and column 1 give 4 * 9 + 1 =
        // 37, and 0x20 + 37 = 0x45 is "E"; the next cell gives "F".
        overview.CharDrawGridDblClick(1, 4); // 0x20 + 37
        overview.CharDrawGridDblClick(2, 4);
        overview.CharDrawGridDblClick(3, 7278); // past the end
        overview.OkButton->click();
    });
    dialog->CharOverviewSpeedButton->click();
    // Fits the characters from 0x20 to 0xFFFF: 65504 = 7278 * 9 + 2. The last row, index 7278,
    // thus has two filled cells, and column 3 picked above lies past them.
    EXPECT_EQ(rows, 7279);
    // Picks made in one visit form a single line, added below the existing text.
    EXPECT_EQ(dialog->MemoLines(), (QStringList{"first", "EF"}));

    // Cancel hands nothing back.
    QTimer::singleShot(0, &overview, [&] {
        // Something is picked before cancelling, so that an unchanged memo really proves the pick
        // was dropped.
        overview.CharDrawGridDblClick(0, 0);
        overview.CancelButton->click();
    });
    dialog->CharOverviewSpeedButton->click();
    EXPECT_EQ(dialog->MemoLines(), (QStringList{"first", "EF"}));
}

TEST_F(TextEntryDialogTest, OverviewOfAnEngravingFontShowsItsGlyphs)
{
    Open();
    dialog->EFFontButton->click();
    dialog->FontComboBox->setCurrentText(QString::fromLatin1(TestFontName));
    TCharOverviewDlg &overview = dialog->CharOverview();
    // The overview is pointed at the fixture's temporary font folder and told which font exists
    // there, so that it loads the test glyphs.
    overview.FontFolder = m_font->path();
    overview.KnownFonts = {QString::fromLatin1(TestFontName)};
    int count = -1;
    QTimer::singleShot(0, &overview, [&] {
        count = overview.Model().CharCount();
        overview.resize(640, 300);
        Shot(overview, QStringLiteral("overview-engraving"));
        // The three glyphs fill columns 0 to 2 of row 0, so column 2 is "C".
        overview.CharDrawGridDblClick(2, 0);
        overview.OkButton->click();
    });
    dialog->CharOverviewSpeedButton->click();
    EXPECT_EQ(count, 3); // A, B, C; the space has no strokes
    // The memo was empty, and the pick becomes its first line without a blank one ahead of it.
    EXPECT_EQ(dialog->MemoLines(), QStringList{"C"});
}

TEST_F(TextEntryDialogTest, SpellCheckWithoutTheDictionaryLeavesTheMemoAlone)
{
    QTemporaryDir empty;
    // Points the dictionary search at an empty folder, so the check fails in the same way even on
    // machines that have dictionaries.
    qputenv("LUDEX_SPELL_DICTIONARIES", empty.path().toUtf8());
    Open();
    dialog->TextEingabeMemo->setPlainText(QStringLiteral("Ein Feler"));
    dialog->SpellCheckingButton->click();
    // Cleared before the first ASSERT, which could leave the test early and pass the setting on to
    // later tests.
    qunsetenv("LUDEX_SPELL_DICTIONARIES");
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.startsWith(store.GetText(95000))) << boxes.last().text.toStdString();
    EXPECT_EQ(dialog->TextEingabeMemo->toPlainText(), QStringLiteral("Ein Feler"));
}

TEST_F(TextEntryDialogTest, SpellCheckLeavesTheCorrectionInTheMemo)
{
    // This test also switches the program-wide language store, not just the fixture's own one. It
    // is set to English again at the end, since TearDown does not touch it.
    LanguagePropertyDialog().PlainOptions().languageIndex = GermanLanguage;
    UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    LanguagePropertyDialog().ApplyLanguage();
    Open();
    dialog->TextEingabeMemo->setPlainText(QStringLiteral("Ein Feler\nim Schild"));
    QString asked;
    QTimer::singleShot(0, dialog.get(), [&] {
        // The spell check window is a child of the dialog and exists only while the click below is
        // running, so it is looked up from within the timer.
        auto *q = dialog->findChild<TSpellCheckDialog *>();
        ASSERT_TRUE(q);
        // The word is copied out here and checked after the window has closed.
        asked = q->WordEdit->text();
        q->ReplaceEdit->setText(QStringLiteral("Fehler"));
        q->ReplaceButton->click();
    });
    dialog->SpellCheckingButton->click();
    EXPECT_EQ(asked, QStringLiteral("Feler"));
    // Only the misspelt word changes; the line break and the second line stay in place.
    EXPECT_EQ(dialog->TextEingabeMemo->toPlainText(), QStringLiteral("Ein Fehler\nim Schild"));
    EXPECT_EQ(boxes.count(), 0u);
    UseProgramLanguage(LanguagePropertyDialog(), EnglishLanguage);
    LanguagePropertyDialog().ApplyLanguage();
}

TEST_F(TextEntryDialogTest, FollowsALanguageSwitch)
{
    Open();
    dialog->TextEingabeMemo->setPlainText(QStringLiteral("Schild 1\nRaum 2"));
    dialog->resize(560, 330);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Texteingabe"));
    EXPECT_EQ(dialog->FieldNameLabel->text(), QStringLiteral("Feldname:"));
    EXPECT_EQ(dialog->CancelButton->text(), QStringLiteral("&Abbrechen"));
    Shot(*dialog, QStringLiteral("text-entry-de"));
    // The scanner kind gives the font label another caption, so the checks after the switch cover
    // a label that depends on both the kind and the language.
    dialog->AJScanButton->click();
    Shot(*dialog, QStringLiteral("text-entry-scan-de"));
    UseProgramLanguage(store, EnglishLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Text entry"));
    EXPECT_EQ(dialog->FieldNameLabel->text(), QStringLiteral("Field name:"));
    EXPECT_EQ(dialog->ScanLoopCheckBox->text(), QStringLiteral("Use loop mode"));
    EXPECT_EQ(dialog->FontLabel->text(), QStringLiteral("Scanner field"));
    EXPECT_EQ(dialog->AJScanButton->toolTip(), QStringLiteral("Field for scanner input (Auto-Job)"));
    Shot(*dialog, QStringLiteral("text-entry-scan-en"));
    dialog->EFFontButton->click();
    Shot(*dialog, QStringLiteral("text-entry-en"));
    // The overview must follow a language switch too: it shows English first and German after the
    // second switch, without being opened.
    TCharOverviewDlg &overview = dialog->CharOverview();
    EXPECT_EQ(overview.OkButton->text(), QStringLiteral("Apply"));
    UseProgramLanguage(store, GermanLanguage);
    store.ApplyLanguage();
    EXPECT_EQ(overview.OkButton->text(), QStringLiteral("Übernehmen"));
    // An engraving font is selected by now, so the label is back to the font caption rather than
    // the scanner one.
    EXPECT_EQ(dialog->FontLabel->text(), QStringLiteral("Schriftart"));
}

} // namespace
