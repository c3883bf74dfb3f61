/*
 * Drives the extended text editor window through its own controls and checks both what they show
 * and what ends up in the job. The fixture puts one two-line text into a fresh job, gives its
 * seven characters different heights and tool widths, and marks it as the selection. Most tests
 * hand a step to Edit, which runs it while the window is open; once the window has closed they
 * read the characters back through Char and look at the undo counter. The last test opens no
 * window and paints single letter cells into an image. Job, language and measuring settings are
 * shared globals, so TearDown resets them after the window is gone.
 */
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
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
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/program_state.h"
#include "render/painter_settings.h"
#include "platform/message_texts.h"
#include "settings/number_field_check.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"
#include "text_test_font.h"
#include "texts/extended_text_editor_dialog.h"
#include "texts/extended_text_model.h"

using namespace lx;
using namespace lx::test;

namespace {

// A length as the window shows it, in the user's decimal notation.
QString DisplayLength(double value) { return FormatFloat(QStringLiteral("0.00"), value); }

// Serialises the current job, so that a snapshot taken before an edit can be compared byte for
// byte with one taken after it. The header sources are the same on each call, so a difference can
// only come from the job.
QByteArray JobBytes()
{
    TJobFileSources sources;
    sources.Header.MarkerBlock1 = QByteArray(MarkerBlock1Size, '\0');
    return WriteJobFile(*CurrentJob, sources, JobVersion::Current, false);
}

// The window is built on editor and store, so both must exist before it and outlive it. Tests that
// write nothing rely on undoSteps staying 0.
class ExtendedTextEditorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language comes before the window is built, because the tests expect German captions
        // as soon as it opens.
        UseProgramLanguage(store, GermanLanguage);
        NewEditor();
        // The returned temporary folder is kept in a member; QTemporaryDir deletes its folder when
        // destroyed, so a local would take the font away before the test runs.
        m_font = InstallTestFont();
        // With factor 100 a stored 1100 is shown as 11.00, and a typed 5 is stored as 500.
        CurrentJob->UnitFactor = 100;
        LengthFormat = QStringLiteral("0.00");
        // Fixed font lists keep the tests independent of the fonts installed on the machine. The
        // screen fonts are deliberately not in alphabetical order, since one test checks that the
        // window sorts them.
        editor.EngravingFonts = [] { return QStringList{"Other.QV2", QString::fromLatin1(TestFontName)}; };
        editor.ScreenFonts = [] { return QStringList{"DejaVu Serif", "DejaVu Sans"}; };
        TextSpec spec;
        spec.Lines = {"ABCAB", "CB"};
        spec.Left = 1000;
        spec.Top = 1000;
        spec.Right = 9000;
        spec.Bottom = 4000;
        AddText(spec);
        // Characters count through both lines: 1 to 5 are "ABCAB", 6 and 7 are "CB". Each gets its
        // own height and tool width, so a displayed value tells which character is shown:
        // character 4 has 1400, shown as 14.00.
        for (int k = 1; k <= 7; ++k) {
            Char(1, k).Size = 1000 + 100 * k;
            Char(1, k).EngraveParams.TOOLWIDTH = 10 * k;
        }
        // EditSelectedText works on the marked group, so the text has to be marked before any test
        // opens the window.
        ObjectSelection->MarkGroup(1);
        window = std::make_unique<TExtendedTextEditWin>(editor, nullptr, store);
        // The hook counts write operations; a cancelled or refused edit must leave the counter at
        // 0, and one OK raises it to 1.
        window->BeforeWrite = [this] { ++undoSteps; };
    }
    void TearDown() override
    {
        // The window goes first, while the editor and job it was built on are still there.
        window.reset();
        ResetTextMeasuring();
        ResetEditor();
        ResetMessageTexts();
    }

    // Runs step in the open window, then opens it on the job.
    void Edit(std::function<void(TExtendedTextEditWin &)> step)
    {
        // Shows afterwards that the step really ran; otherwise a window that closed at once would
        // let the expectations inside the step pass unseen.
        bool ran = false;
        // The call is queued before the window opens, because EditSelectedText does not return
        // until the window closes. The timer then fires inside that inner event loop.
        QTimer::singleShot(0, [&] {
            ran = true;
            EXPECT_TRUE(window->isVisible());
            step(*window);
            // A step that leaves the window open would keep the loop running forever, so Cancel
            // ends it here. Steps that click OK successfully skip this.
            if (window->isVisible())
                window->CancelButton->click();
        });
        // The result is true after Cancel as well, so it does not tell whether anything was
        // written; the tests look at undoSteps and the job for that.
        ASSERT_TRUE(window->EditSelectedText(*CurrentJob));
        EXPECT_TRUE(ran);
    }

    // Cells count from 0, so cell 3 is character 4 of the line. The click lands 25 pixels in from
    // the cell's left edge; Shift as modifier extends the selection from the cell clicked before.
    static void ClickCell(TExtendedTextEditWin &w, int cell, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(w.LetterDrawGrid, Qt::LeftButton, modifiers,
                          QPoint(cell * TLetterDrawGrid::CellSize + 25, 25));
    }

    void Shot(QWidget &w, const QString &name)
    {
        // Pictures for looking at the window; only when asked for.
        const QString folder = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
        // Pending events are handled even when no picture is wanted, so the window behaves the
        // same with and without the variable set.
        QCoreApplication::processEvents();
        if (!folder.isEmpty())
            w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    TExtendedTextEditor editor;
    std::unique_ptr<TExtendedTextEditWin> window;
    std::unique_ptr<QTemporaryDir> m_font;
    int undoSteps = 0;
};

TEST_F(ExtendedTextEditorDialogTest, OpensOnTheTextWithItsLinesAndTheFirstCharacter)
{
    Edit([&](TExtendedTextEditWin &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Erweiterter Texteditor"));
        ASSERT_EQ(w.TextStringGrid->rowCount(), 2);
        EXPECT_EQ(w.TextStringGrid->item(0, 1)->text(), QStringLiteral("ABCAB"));
        EXPECT_EQ(w.TextStringGrid->item(1, 0)->text(), QStringLiteral("2"));
        // The strip is exactly one cell wide per character, five for "ABCAB", and shrinks to two
        // when the second line is selected below.
        EXPECT_EQ(w.LetterDrawGrid->width(), 5 * TLetterDrawGrid::CellSize);
        EXPECT_TRUE(w.EFSpeedButton->isChecked());
        EXPECT_EQ(w.FontComboBox->currentText(), QString::fromLatin1(TestFontName));
        // Character 1 has height 1000 + 100 * 1 = 1100, shown as 11.00; its tool width of 10 is
        // shown as 0.10.
        EXPECT_EQ(w.TextHeightEdit->text(), DisplayLength(11.00));
        EXPECT_EQ(w.CutterWidthEdit->text(), DisplayLength(0.10));
        EXPECT_FALSE(w.FontPreviewPanel->isVisible());
        // The second line: its characters in the strip, its first one shown.
        w.TextStringGrid->selectRow(1);
        EXPECT_EQ(w.LetterDrawGrid->width(), 2 * TLetterDrawGrid::CellSize);
        // The first character of the second line is number 6 in the text: 1000 + 600 = 1600, shown
        // as 16.00.
        EXPECT_EQ(w.TextHeightEdit->text(), DisplayLength(16.00));
        Shot(w, QStringLiteral("extended-text-editor-de"));
    });
    // Edit closed the window with Cancel, and selecting another line alone must not count as a
    // change.
    EXPECT_EQ(undoSteps, 0);
}

// Characters 2 to 4 selected in the strip and "Fett": exactly those are
// bold, the controls show character 4, OK writes them as one undo step.
TEST_F(ExtendedTextEditorDialogTest, BoldOnASelectedRunAndOk)
{
    Edit([&](TExtendedTextEditWin &w) {
        ClickCell(w, 1);
        ClickCell(w, 3, Qt::ShiftModifier);
        // Selection holds zero-based positions in the line, so 1, 2, 3 stand for characters 2 to
        // 4.
        EXPECT_EQ(w.Editor().Selection(), (std::vector<int>{1, 2, 3}));
        // With several characters selected the fields show the one clicked last, here 1400 as
        // 14.00.
        EXPECT_EQ(w.TextHeightEdit->text(), DisplayLength(14.00)) << "character 4";
        EXPECT_FALSE(w.BoldButton->isChecked());
        w.BoldButton->click();
        // Another character: its own state; back on the run: bold again.
        ClickCell(w, 0);
        EXPECT_FALSE(w.BoldButton->isChecked());
        ClickCell(w, 2);
        EXPECT_TRUE(w.BoldButton->isChecked());
        w.OKButton->click();
    });
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(undoSteps, 1);
    // Bold is bit 1 of FontStyle. The loop runs through all seven characters, so it also proves
    // that neither the neighbours nor the second line were touched.
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(Char(1, k).FontStyle & 1, (k >= 2 && k <= 4) ? 1 : 0) << "character " << k;
}

TEST_F(ExtendedTextEditorDialogTest, SuperscriptAndSubscriptButtonsExcludeEachOther)
{
    Edit([&](TExtendedTextEditWin &w) {
        // Nothing is clicked in the strip first, so both buttons act on the character shown on
        // opening, the first one.
        w.SuperScriptButton->click();
        EXPECT_TRUE(w.SuperScriptButton->isChecked());
        w.SubScriptButton->click();
        EXPECT_TRUE(w.SubScriptButton->isChecked());
        EXPECT_FALSE(w.SuperScriptButton->isChecked());
        const TCharacter *c = w.Editor().Shown();
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->SubScript && !c->SuperScript);
        w.OKButton->click();
    });
    // In the job the subscript state is held in text flag 16 and superscript in flag 15; the
    // button clicked last must win there too.
    EXPECT_TRUE(Char(1, 1).TextFlags.Has(16));
    EXPECT_FALSE(Char(1, 1).TextFlags.Has(15));
}

// Height 5 at unit factor 100 stores 500; a height that is no number gives
// a message naming the field, and the field takes its last value.
TEST_F(ExtendedTextEditorDialogTest, HeightsAndToolWidthsInTheDisplayUnit)
{
    Edit([&](TExtendedTextEditWin &w) {
        w.SelectAllButton->click();
        EXPECT_EQ(w.Editor().Selection().size(), 5u);
        w.TextHeightEdit->setText(QStringLiteral("zwölf"));
        // QLineEdit::setText clears the modified mark, so it is set by hand to make the text count
        // as typed by the user.
        w.TextHeightEdit->setModified(true);
        w.TextHeightEditExit();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Höhe"))) << boxes.last().text.toStdString();
        // All five characters are selected and the field shows the last: 1000 + 100 * 5 = 1500, so
        // 15.00 comes back.
        EXPECT_EQ(w.TextHeightEdit->text(), DisplayLength(15.00)) << "the last value again (character 5)";
        w.TextHeightEdit->setText(QStringLiteral("5"));
        w.TextHeightEdit->setModified(true);
        w.CutterWidthEdit->setText(DisplayLength(0.25));
        w.CutterWidthEdit->setModified(true);
        // OK takes what is typed, as leaving the field would.
        w.OKButton->click();
    });
    // Still the one message from the bad height: the two valid values are taken over by OK without
    // another.
    EXPECT_EQ(boxes.count(), 1u);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(Char(1, k).Size, 500) << k;
        EXPECT_EQ(Char(1, k).EngraveParams.TOOLWIDTH, 25) << k;
    }
    // "Select all" covers only the current line, so character 6 keeps 1000 + 600 = 1600.
    EXPECT_EQ(Char(1, 6).Size, 1600) << "the other line keeps its height";
}

// A value that is no number keeps the window open on OK.
TEST_F(ExtendedTextEditorDialogTest, OkWithAMalformedValueWritesNothing)
{
    const QByteArray before = JobBytes();
    Edit([&](TExtendedTextEditWin &w) {
        // Two decimal commas cannot be read as a number. OK must then refuse, restore the shown
        // 0.10 and leave the window open; Edit closes it with Cancel afterwards.
        w.CutterWidthEdit->setText(QStringLiteral("1,2,3"));
        w.CutterWidthEdit->setModified(true);
        w.OKButton->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(boxes.count(), 1u);
        EXPECT_EQ(w.CutterWidthEdit->text(), DisplayLength(0.10));
    });
    EXPECT_EQ(undoSteps, 0);
    EXPECT_EQ(JobBytes(), before);
}

TEST_F(ExtendedTextEditorDialogTest, CancelLeavesTheJobAsItWas)
{
    // Two hand-made points act as a marker: rebuilding the text's outlines would replace them, so
    // finding two at the end shows that no rebuild took place.
    Char(1, 2).Points = {{1, 2, 0}, {3, 4, 1}};
    const QByteArray before = JobBytes();
    Edit([&](TExtendedTextEditWin &w) {
        w.SelectAllButton->click();
        w.BoldButton->click();
        w.UnderlineButton->click();
        w.SuperScriptButton->click();
        w.TrueTypeSpeedButton->click();
        w.FontComboBox->setCurrentIndex(1);
        // setCurrentIndex does not raise activated, which Qt sends only for a choice by the user,
        // so the signal is sent by hand.
        emit w.FontComboBox->activated(1);
        // Confirms that the edits did reach the window's working copy; without this an unchanged
        // job would prove little.
        EXPECT_FALSE(w.Editor().Shown()->EngravingFont);
        w.TextHeightEdit->setText(QStringLiteral("30"));
        w.TextHeightEdit->setModified(true);
        w.TextHeightEditExit();
        w.CancelButton->click();
    });
    EXPECT_EQ(undoSteps, 0);
    EXPECT_EQ(JobBytes(), before);
    EXPECT_EQ(Char(1, 2).Points.size(), 2u) << "nothing rebuilt either";
}

// The font list's kind follows the buttons; a font picked from it goes to
// the selected characters, engraving fonts with their strokes.
TEST_F(ExtendedTextEditorDialogTest, FontKindAndFontOfTheSelection)
{
    Edit([&](TExtendedTextEditWin &w) {
        ClickCell(w, 0);
        ClickCell(w, 1, Qt::ShiftModifier);
        w.TrueTypeSpeedButton->click();
        EXPECT_EQ(w.FontComboBox->count(), 2);
        // The list was given as Serif, Sans, so showing Sans first proves the sorting.
        EXPECT_EQ(w.FontComboBox->currentText(), QStringLiteral("DejaVu Sans")) << "sorted, the first item";
        EXPECT_TRUE(w.Editor().Shown()->EngravingFont) << "only a pick changes the characters";
        emit w.FontComboBox->activated(0);
        EXPECT_FALSE(w.Editor().Model.Lines[0][0].EngravingFont);
        EXPECT_TRUE(w.Editor().Model.Lines[0][0].Strokes.empty());
        // The third character lies outside the selected pair and keeps its engraving font.
        EXPECT_TRUE(w.Editor().Model.Lines[0][2].EngravingFont);
        w.UnderlineButton->click();
        w.ItalicButton->click();
        // Hovering the dropped-down list previews the item; closing it hides the preview.
        emit w.FontComboBox->PopupShown();
        emit w.FontComboBox->highlighted(1);
        EXPECT_TRUE(w.FontPreviewPanel->isVisible());
        Shot(w, QStringLiteral("extended-text-editor-truetype-de"));
        emit w.FontComboBox->PopupHidden();
        EXPECT_FALSE(w.FontPreviewPanel->isVisible());
        emit w.FontComboBox->highlighted(0);
        EXPECT_FALSE(w.FontPreviewPanel->isVisible()) << "no preview while the list is closed";
        // The language changes while the window is open; title and tool tips must follow without
        // reopening it, and the pending edits must survive until OK.
        store.PlainOptions().languageIndex = 0;
        store.OpenLanguageFiles();
        store.ApplyLanguage();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Extended text editor"));
        EXPECT_EQ(w.BoldButton->toolTip(), QStringLiteral("Bold"));
        Shot(w, QStringLiteral("extended-text-editor-en"));
        w.OKButton->click();
    });
    EXPECT_EQ(Char(1, 1).TrueType, 1);
    EXPECT_EQ(Char(1, 1).FontType, FontKind::TrueType);
    EXPECT_EQ(Char(1, 1).FontName, QStringLiteral("DejaVu Sans"));
    // Underline and italic are separate bits that add up, 4 + 2 = 6; the bold bit stays clear.
    EXPECT_EQ(Char(1, 2).FontStyle, 0x04 | 0x02);
    EXPECT_EQ(Char(1, 3).TrueType, 0);
}

// The letter cell follows the drawing rule: an engraving glyph scaled to
// the cell, halved and raised for superscript; TrueType as text.
TEST_F(ExtendedTextEditorDialogTest, LetterCellsDrawTheGlyphByTheRule)
{
    TExtendedTextStrokes strokes;
    strokes.SetFontFolder(PainterSettings.FontFolder);
    TCharacter a;
    a.Character = u'A';
    a.EngravingFont = 1;
    a.FontName = QString::fromLatin1(TestFontName);
    a.LoadStrokes(strokes);
    ASSERT_FALSE(a.Strokes.empty());
    // Paints one 50 by 50 cell and returns the bounding box of its ink and the colour of its
    // bottom right pixel, which stands for the background. The box stays empty if nothing was
    // drawn.
    const auto inked = [](const TCharacter &c, bool selected) {
        QImage image(50, 50, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter p(&image);
        TLetterDrawGrid::DrawCell(p, QRect(0, 0, 50, 50), c, selected);
        p.end();
        QRect box;
        // Ink is white on a selected cell and black otherwise. The grey fill matches neither, so
        // pixels the cell leaves unpainted are not counted.
        const QRgb ink = selected ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                if (image.pixel(x, y) == ink)
                    box |= QRect(x, y, 1, 1);
        return std::pair{box, image.pixel(49, 49)};
    };
    // "A" of the test font is one stroke from (0, 1000) to (300, 0): s = 0.04.
    auto [box, corner] = inked(a, false);
    // At scale 0.04 the stroke is 300 * 0.04 = 12 wide and 1000 * 0.04 = 40 high, starting 10
    // pixels from the left: x from 10 to 22, y from 0 to 40.
    EXPECT_EQ(box, QRect(QPoint(10, 0), QPoint(22, 40)));
    EXPECT_EQ(corner, qRgb(255, 255, 255));
    a.SuperScript = 1;
    std::tie(box, corner) = inked(a, true);
    // Half the scale gives 6 by 20 pixels, and the foot of the letter moves up from 40 to 25. The
    // selected cell also has a navy background.
    EXPECT_EQ(box, QRect(QPoint(10, 5), QPoint(16, 25)));
    EXPECT_EQ(corner, qRgb(0, 0, 128));
    a.SuperScript = 0;
    a.SubScript = 1;
    std::tie(box, corner) = inked(a, false);
    // Subscript has the same halved size but keeps its foot at 40, so it covers y from 20 to 40.
    EXPECT_EQ(box, QRect(QPoint(10, 20), QPoint(16, 40)));
    a.SubScript = 0;
    a.Underline = 1;
    std::tie(box, corner) = inked(a, false);
    EXPECT_EQ(box, QRect(QPoint(10, 0), QPoint(22, 43))) << "the underline 3 pixels below";
    // A name with a folder part draws nothing.
    TCharacter outside = a;
    // The underline is switched off, as it would leave ink of its own and hide that the glyph is
    // missing.
    outside.Underline = 0;
    outside.FontName = QStringLiteral("..\\") + QString::fromLatin1(TestFontName);
    outside.LoadStrokes(strokes);
    std::tie(box, corner) = inked(outside, false);
    EXPECT_TRUE(box.isEmpty());
    TCharacter t;
    t.Character = u'W';
    // EngravingFont keeps its default and no strokes are loaded, so the cell must take the text
    // path. Exact pixels depend on the installed font; only ink and the left margin of 10 are
    // checked.
    t.FontName = QStringLiteral("DejaVu Sans");
    std::tie(box, corner) = inked(t, false);
    EXPECT_FALSE(box.isEmpty()) << "a TrueType character is written";
    EXPECT_GE(box.left(), 10);
}

} // namespace
