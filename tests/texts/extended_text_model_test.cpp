/*
 * Checks the character-wise editing of a fixed text. BuildTextObject reads a text header and its
 * character objects from the job into a model of lines and characters, TExtendedTextEditor changes
 * the selected characters of that model, and WriteTextObject puts the result back into the objects
 * and lays the text out again. The job therefore shows an edit only after the write, and most
 * tests follow the order open, select, set, write. The job, the selection and the painter settings
 * are global, so the fixture sets them up for each test and resets them afterwards.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "render/text_group_layout.h"
#include "editor_test_job.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/painter_settings.h"
#include "settings/program_texts.h"
#include "text_test_font.h"
#include "texts/extended_text_model.h"

using namespace lx;
using namespace lx::test;

namespace {

// Gives each test a new editor with the small test font installed, and 100 as the unit factor of
// the job.
class ExtendedTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the lines below work on the CurrentJob it provides.
        NewEditor();
        m_font = InstallTestFont();
        CurrentJob->UnitFactor = 100;
        LengthFormat = QStringLiteral("0.00");
    }
    void TearDown() override
    {
        ResetTextMeasuring();
        ResetEditor();
    }

    // A text of group 1 over (1000, 1000, 9000, 4000), marked.
    TBMObject &Text(const QStringList &lines, std::uint8_t trueType = 0)
    {
        TextSpec spec;
        spec.Lines = lines;
        spec.Left = 1000;
        spec.Top = 1000;
        spec.Right = 9000;
        spec.Bottom = 4000;
        spec.TrueType = trueType;
        TBMObject &h = AddText(spec);
        // Open looks for a marked text, so an unmarked one would not be found by the tests.
        ObjectSelection->MarkGroup(h.Group);
        return h;
    }

    TExtendedTextEditor editor;
    // Keeps the temporary font folder on disk while the test runs; the directory is deleted
    // together with this object, after TearDown.
    std::unique_ptr<QTemporaryDir> m_font;
};

// Character objects out of their index order: one walk per line takes a
// character only when it is the next one the line expects.
TEST_F(ExtendedTextTest, OneWalkPerLineTakesOnlyTheNextExpectedCharacter)
{
    struct Case {
        const char *name;
        std::vector<int> order; // character numbers in list order
        QStringList lines;      // what the model holds
    };
    // Characters 1 to 3 belong to "ABC", 4 and 5 to "AB". In the order 2, 1, 3, 4, 5 the first
    // walk waits for 1 and passes over 2, takes 1, then waits for 2, which does not come again, so
    // the line ends as "A". The second walk finds 4 and 5 in order and gives "AB". Reversed, each
    // line gets only its first character.
    const Case cases[] = {
        {"in order", {1, 2, 3, 4, 5}, {"ABC", "AB"}},
        {"second before first", {2, 1, 3, 4, 5}, {"A", "AB"}},
        {"last of the first line first", {3, 1, 2, 4, 5}, {"AB", "AB"}},
        {"second line before the first", {4, 5, 1, 2, 3}, {"ABC", "AB"}},
        {"reversed", {5, 4, 3, 2, 1}, {"A", "A"}},
    };
    for (const Case &c : cases) {
        NewEditor();
        TBMObject &h = Text({"ABC", "AB"});
        // Character k is at list index 1 + k; put them in the case's order.
        std::vector<std::unique_ptr<TBMObject>> chars;
        // The objects behind a removed one move up, so taking index 2 five times yields characters
        // 1 to 5 in turn.
        for (int k = 0; k < 5; ++k)
            chars.push_back(CurrentJob->TakeObject(2));
        for (int k : c.order)
            CurrentJob->AddObject(std::move(chars[std::size_t(k - 1)]));
        TTextObject model;
        BuildTextObject(model, *CurrentJob, h);
        ASSERT_EQ(model.Lines.size(), 2u) << c.name;
        QStringList got;
        for (const TTextLine &line : model.Lines) {
            QString s;
            for (const TCharacter &ch : line) {
                s.append(QChar(ch.Character));
                // Each character keeps the list index of its own object.
                EXPECT_EQ(CurrentJob->Items(ch.ObjectIndex).Lines.value(0), QString(QChar(ch.Character))) << c.name;
            }
            got << s;
        }
        EXPECT_EQ(got, c.lines) << c.name;
        EXPECT_EQ(model.Group, h.Group);
    }
}

TEST_F(ExtendedTextTest, ModelTakesStyleFontAndSizesFromTheObjects)
{
    Text({"AB"});
    TBMObject &a = Char(1, 1);
    a.FontStyle = 0x01 | 0x04; // bold, underline
    // Flag 15 is superscript and flag 16, set on the second character, is subscript.
    a.TextFlags.Include(15);
    a.Size = 750;
    a.EngraveParams.TOOLWIDTH = 30;
    TBMObject &b = Char(1, 2);
    b.FontStyle = 0x02;
    b.TextFlags.Include(16);
    b.TrueType = 1;
    b.FontName = QStringLiteral("DejaVu Sans");
    ASSERT_TRUE(editor.Open(*CurrentJob));
    const TTextLine &line = editor.Model.Lines.at(0);
    ASSERT_EQ(line.size(), 2u);
    const TCharacter &ca = line[0];
    EXPECT_TRUE(ca.Bold && ca.Underline && !ca.Italic && ca.SuperScript && !ca.SubScript);
    // The model's flag is the reverse of the object's TrueType: 1 here, where TrueType is 0, and 0
    // for the second character.
    EXPECT_EQ(ca.EngravingFont, 1);
    EXPECT_EQ(ca.TextHeight, 750);
    EXPECT_EQ(ca.ToolWidth, 30);
    EXPECT_FALSE(ca.Strokes.empty()) << "engraving characters get their glyph";
    // At a height of 750 this is the same 300 that a newly made TCharacter gets from this font in
    // StrokesOnlyFromAPlainFontName.
    EXPECT_EQ(ca.AdvanceWidth, 300);
    const TCharacter &cb = line[1];
    EXPECT_TRUE(!cb.Bold && cb.Italic && cb.SubScript && !cb.SuperScript);
    EXPECT_EQ(cb.EngravingFont, 0);
    EXPECT_EQ(cb.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(cb.Strokes.empty()) << "TrueType characters are drawn as text";
}

// Selecting characters 2 to 4 and pressing "Fett": exactly those are bold,
// the controls show character 4, and OK writes just those style bits.
TEST_F(ExtendedTextTest, BoldOnCharactersTwoToFourOnly)
{
    Text({"ABCAB"});
    Char(1, 3).FontStyle = 0x08; // strike-out stays
    Char(1, 4).Size = 1234;
    ASSERT_TRUE(editor.Open(*CurrentJob));
    ASSERT_EQ(editor.Selection(), std::vector<int>{0}) << "the first character is selected on opening";
    // Selection indexes count from 0, while Char counts from 1, so these are characters 2 to 4.
    editor.Select({1, 2, 3});
    editor.SetBold(true);
    ASSERT_TRUE(editor.Shown());
    // The controls follow the last selected character, index 3, whose height of 1234 tells it
    // apart from the others.
    EXPECT_EQ(editor.Shown(), &editor.Model.Lines[0][3]);
    EXPECT_EQ(editor.Shown()->TextHeight, 1234);
    WriteTextObject(editor.Model, *CurrentJob);
    // Bold is bit 0x01. Character 3 had 0x08 and becomes 0x09, while characters 1 and 5 were not
    // selected and stay 0.
    const std::uint8_t expected[] = {0x00, 0x01, 0x09, 0x01, 0x00};
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(Char(1, k).FontStyle, expected[k - 1]) << "character " << k;
}

TEST_F(ExtendedTextTest, SuperscriptAndSubscriptNeverBoth)
{
    Text({"AB"});
    // Both flags from a damaged file; one choice in the editor clears the other.
    Char(1, 1).TextFlags.Include(15);
    Char(1, 1).TextFlags.Include(16);
    ASSERT_TRUE(editor.Open(*CurrentJob));
    const struct {
        ScriptPosition choice;
        bool super, sub;
    } steps[] = {{ScriptPosition::Superscript, true, false},
                 {ScriptPosition::Subscript, false, true},
                 {ScriptPosition::Normal, false, false}};
    // Open has selected the first character, so SetScript acts on it alone. The first step already
    // has to clear flag 16, which was set beside flag 15, and the second character must never gain
    // either flag.
    for (const auto &s : steps) {
        editor.SetScript(s.choice);
        WriteTextObject(editor.Model, *CurrentJob);
        EXPECT_EQ(Char(1, 1).TextFlags.Has(15), s.super);
        EXPECT_EQ(Char(1, 1).TextFlags.Has(16), s.sub);
        EXPECT_FALSE(Char(1, 2).TextFlags.Has(15) || Char(1, 2).TextFlags.Has(16));
    }
}

TEST_F(ExtendedTextTest, WriteSetsFontSizeToolWidthClearsPointsAndLaysOut)
{
    Text({"AB"});
    ASSERT_TRUE(editor.Open(*CurrentJob));
    // Gives the characters their rectangles first, so that there is a width to compare with.
    RecalcGroupGeometry(*CurrentJob, 1);
    const std::int32_t widthBefore = Char(1, 1).XR - Char(1, 1).XL;
    // With a width of 0 the comparison with twice the width below would prove nothing.
    ASSERT_GT(widthBefore, 0);
    // Stands for an outline from an earlier drawing. The write has to drop it, since it no longer
    // fits the new size.
    Char(1, 1).Points = {{0, 0, 0}, {10, 10, 1}};
    editor.Select({0});
    editor.SetTextHeight(2000);
    editor.SetToolWidth(25);
    WriteTextObject(editor.Model, *CurrentJob);
    EXPECT_TRUE(Char(1, 1).Points.empty());
    // The height goes from 1000 to 2000, and the width of the rectangle doubles with it.
    EXPECT_EQ(Char(1, 1).XR - Char(1, 1).XL, 2 * widthBefore) << "the text is laid out again";
    editor.SetFont(false, QStringLiteral("DejaVu Sans"));
    // SetFont updates the strokes in the model at once, before anything is written to the job.
    EXPECT_TRUE(editor.Model.Lines[0][0].Strokes.empty());
    WriteTextObject(editor.Model, *CurrentJob);
    const TBMObject &a = Char(1, 1);
    EXPECT_EQ(a.Size, 2000);
    EXPECT_EQ(a.EngraveParams.TOOLWIDTH, 25);
    EXPECT_EQ(a.TrueType, 1);
    EXPECT_EQ(a.FontType, FontKind::TrueType) << "drawn as the TrueType character it now is";
    EXPECT_EQ(a.FontName, QStringLiteral("DejaVu Sans"));
    // The second character was not selected and keeps its size, type and font.
    const TBMObject &b = Char(1, 2);
    EXPECT_EQ(b.Size, 1000);
    EXPECT_EQ(b.TrueType, 0);
    EXPECT_EQ(b.FontName, QString::fromLatin1(TestFontName));

    // Back to the engraving font: strokes again, and the type follows.
    editor.SetFont(true, QString::fromLatin1(TestFontName));
    EXPECT_FALSE(editor.Model.Lines[0][0].Strokes.empty());
    WriteTextObject(editor.Model, *CurrentJob);
    EXPECT_EQ(Char(1, 1).TrueType, 0);
    EXPECT_EQ(Char(1, 1).FontType, FontKind::Engraving);
}

// The glyph comes only from a plain font file name of the font folder.
TEST_F(ExtendedTextTest, StrokesOnlyFromAPlainFontName)
{
    TExtendedTextStrokes strokes;
    strokes.SetFontFolder(PainterSettings.FontFolder);
    const struct {
        QString font;
        bool drawn;
    } cases[] = {
        {QString::fromLatin1(TestFontName), true},
        {QStringLiteral("..\\") + QString::fromLatin1(TestFontName), false},
        {QStringLiteral("../") + QString::fromLatin1(TestFontName), false},
        {QStringLiteral("Missing.QV2"), false},
    };
    for (const auto &c : cases) {
        TCharacter ch;
        ch.Character = u'A';
        ch.FontName = c.font;
        ch.LoadStrokes(strokes);
        // Looks for a point with the pen down, so a stroke list holding nothing but pen-up moves
        // would count as not drawn.
        bool penDown = false;
        for (const TStrokePoint &p : ch.Strokes)
            penDown = penDown || p.PenDown;
        EXPECT_EQ(penDown, c.drawn) << c.font.toStdString();
        // A refused name and a missing file end alike: no drawn stroke and an advance of 0, with
        // no error to handle.
        EXPECT_EQ(ch.AdvanceWidth, c.drawn ? 300 : 0) << c.font.toStdString();
        if (c.drawn) {
            // At height 1000: the glyph runs from the bottom (1000) to the top (0).
            std::int32_t minY = 1000, maxY = 0;
            // Both limits start at the opposite end, so each check passes only if the glyph really
            // reaches that edge.
            for (const TStrokePoint &p : ch.Strokes) {
                minY = std::min(minY, p.Y);
                maxY = std::max(maxY, p.Y);
            }
            EXPECT_EQ(minY, 0);
            EXPECT_EQ(maxY, 1000);
        }
    }
}

TEST_F(ExtendedTextTest, OpensOnTheFirstMarkedFixedTextOnly)
{
    EXPECT_FALSE(editor.Open(*CurrentJob)) << "nothing marked";
    TBMObject &rect = AddRect(100, 100, 500, 500);
    rect.Marked = 1;
    EXPECT_FALSE(editor.Open(*CurrentJob)) << "a rectangle is no text";
    TextSpec variable;
    variable.Group = 5;
    variable.Lines = {"AB"};
    // Flag 0 makes the text variable, which rules it out although it is marked.
    variable.Flags = 0x1;
    AddText(variable).Marked = 1;
    EXPECT_FALSE(editor.Open(*CurrentJob)) << "a variable text is not edited here";
    TextSpec fixed;
    fixed.Group = 7;
    fixed.Lines = {"CBA"};
    AddText(fixed);
    ObjectSelection->MarkGroup(7);
    ASSERT_TRUE(editor.Open(*CurrentJob));
    EXPECT_EQ(editor.Model.Group, 7);
    EXPECT_EQ(editor.LineTexts(), QStringList{"CBA"});
}

// A line without character objects leaves nothing to select or set.
TEST_F(ExtendedTextTest, EmptyLineHasNothingToActOn)
{
    Text({"AB", ""});
    ASSERT_TRUE(editor.Open(*CurrentJob));
    // The empty line keeps its place in the model, so line indexes still match the lines of the
    // header.
    ASSERT_EQ(editor.Model.Lines.size(), 2u);
    editor.ChooseLine(1);
    EXPECT_TRUE(editor.Selection().empty());
    EXPECT_EQ(editor.Shown(), nullptr);
    // Indexes 0 and 1 would fit the first line, but they are checked against the chosen one, which
    // has no characters.
    editor.Select({0, 1, 5});
    EXPECT_TRUE(editor.Selection().empty()) << "cells beyond the line are dropped";
    // With nothing selected this has no effect. The checks after the write make sure it does not
    // reach the first line instead.
    editor.SetBold(true);
    editor.SelectAll();
    EXPECT_TRUE(editor.Selection().empty());
    WriteTextObject(editor.Model, *CurrentJob);
    EXPECT_EQ(Char(1, 1).FontStyle, 0);
    EXPECT_EQ(Char(1, 2).FontStyle, 0);
    // The first line again: beyond its end is dropped too.
    editor.ChooseLine(0);
    editor.Select({1, 7});
    EXPECT_EQ(editor.Selection(), std::vector<int>{1});
}

TEST_F(ExtendedTextTest, LengthsAreTypedInTheDisplayUnit)
{
    // ReadLength returns its message as text, so a language is set before the messages are
    // checked.
    UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    const struct {
        const char *text;
        double unit;
        bool height;
        std::int32_t value; // -1: refused
    } cases[] = {
        {"5", 100, true, 500},
        {"0.5", 2540, true, 1270},
        {"0.125", 100, true, 12},
        {"0", 100, false, 0},
        {"0", 100, true, -1},
        {"0.004", 100, true, -1},
        {"-1", 100, false, -1},
        {"abc", 100, true, -1},
        {"", 100, false, -1},
        {"1e12", 100, true, -1},
    };
    // The typed number times the unit gives the stored value: 0.5 * 2540 = 1270, and 0.125 * 100 =
    // 12.5 becomes 12. A height must not end up as 0, so 0.004 * 100 = 0.4 is refused, while a
    // plain 0 is fine where no height is meant. 1e12 * 100 does not fit into 32 bits.
    for (const auto &c : cases) {
        // No case expects -7, so finding it again afterwards shows that a refused input leaves the
        // caller's value alone.
        std::int32_t value = -7;
        const QString error
            = TExtendedTextEditor::ReadLength(QLatin1String(c.text), QStringLiteral("Höhe"), c.unit, c.height, value);
        if (c.value < 0) {
            EXPECT_FALSE(error.isEmpty()) << c.text;
            EXPECT_TRUE(error.contains(QStringLiteral("Höhe"))) << c.text << ": the message names the field";
            EXPECT_EQ(value, -7) << c.text;
        } else {
            EXPECT_TRUE(error.isEmpty()) << c.text << ": " << error.toStdString();
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // The dialog object outlives this test, so its program folder is emptied again for the tests
    // that follow.
    LanguagePropertyDialog().PlainOptions().programFolder.clear();
}

} // namespace
