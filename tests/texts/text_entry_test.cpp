/*
 * Checks how lines typed in a text entry dialog become objects in the job, and how the same dialog
 * changes a text that is already there. A text is one header object holding the lines, with one
 * Character object per letter for the engraving and TrueType fonts and none for a barcode. Tests
 * call CreateTextGroup directly or go through OpenForNewText, OpenForEdit and Confirm, with a
 * callback in place of the window. The template object carries the font type and barcode settings
 * between these steps. Editor state is global, so the fixture builds it before a test and clears
 * it afterwards, and loops that need an empty job build it anew.
 */
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "editor/editor_state.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_model.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "render/barcode_objects.h"
#include "render/engraving_text_strokes.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "platform/message_texts.h"
#include "support/scripted_notifier.h"
#include "text_test_font.h"
#include "texts/right_to_left.h"
#include "settings/program_option.h"
#include "texts/text_entry.h"

using namespace lx;
using namespace lx::test;

namespace {

// Gives a test an empty job, a known font and fixed text defaults, so that expected sizes can be
// worked out by hand.
class TextEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor();
        m_font = InstallTestFont();
        // With the unit factor of 100 below, this default equals a typed height of 10, which is
        // also what Input() types.
        DefaultObject->Size = 1000;
        DefaultObject->CharSpacing = 1.0;
        DefaultObject->LineSpacing = 1.0;
        DefaultObject->IdealWidth = 1.0;
        DefaultObject->FontName = QString::fromLatin1(TestFontName);
        DefaultObject->TrueType = 0;
        CurrentJob->UnitFactor = 100;
        entry.TemplateObject() = TBMObject{};
    }
    void TearDown() override
    {
        // The edit fixture points this global at its own model member. TearDown runs before the
        // members are destroyed, so clearing it here keeps it from pointing at a dead model.
        ObjektSettings = nullptr;
        ResetTextMeasuring();
        ResetEditor();
    }

    // Stands for the state of the dialog's controls at OK. The height is text, as typed: "10" at a
    // unit factor of 100 becomes a size of 1000.
    static TTextEntryInput Input(QStringList lines, TextRenderChoice choice = TextRenderChoice::EngravingFont)
    {
        TTextEntryInput in;
        in.Lines = std::move(lines);
        in.Choice = choice;
        in.FontName = QString::fromLatin1(TestFontName);
        in.HeightText = QStringLiteral("10");
        in.FieldName = QStringLiteral("-");
        return in;
    }

    // Collects the letters in job order, so the tests can check order and position by index. Item
    // 0 is skipped because a new job already holds one object. The match is on Group alone, so
    // letters of a text nested in another group, which carry the outer number, are not found by
    // the text's own number.
    static std::vector<TBMObject *> Characters(std::int32_t group)
    {
        std::vector<TBMObject *> out;
        for (int i = 1; i < Job().Count(); ++i)
            if (Job().Items(i).Kind == ObjectKind::Character && Job().Items(i).Group == group)
                out.push_back(&Job().Items(i));
        return out;
    }

    // Skips Confirm and its checks and returns the header of the new group. The default frame is
    // 8000 by 3000, large enough to count as drawn; a test that needs a click passes a rectangle
    // without size.
    TBMObject &Create(const TTextEntryInput &in, TRectL rect = {1000, 1000, 9000, 4000})
    {
        return CreateTextGroup(Job(), rect, in, entry.TemplateObject());
    }

    TTextEntry entry;
    // Owns the folder of the test font. QTemporaryDir deletes its folder when destroyed, so it has
    // to live as long as the fixture.
    std::unique_ptr<QTemporaryDir> m_font;
};

TEST_F(TextEntryTest, EmptyMemoGivesThePlaceholderAndNothingElse)
{
    TBMObject &h = Create(Input({}));
    EXPECT_EQ(h.Placeholder, QStringLiteral("#textfield_placeholder"));
    EXPECT_EQ(h.FieldKind, AutoJobField::Text);
    EXPECT_EQ(h.LineCount(), 0);
    EXPECT_TRUE(Characters(h.Group).empty());
    // One object is in the job from the start and the header is the second, so no letter was
    // added.
    EXPECT_EQ(Job().Count(), 2);
}

TEST_F(TextEntryTest, EmptyLinesBecomeOneBlankInHeaderAndCharacters)
{
    // The three lines give four characters: A, B, a blank for the empty line, and C. The blank
    // takes index 2, which is why "C" is chars[3] below.
    TBMObject &h = Create(Input({"AB", "", "C"}));
    EXPECT_EQ(h.Lines, (QStringList{"AB", " ", "C"}));
    EXPECT_EQ(h.Kind, ObjectKind::DataHeader);
    // Bit 1 marks a fixed text, as opposed to a variable one with bit 0.
    EXPECT_TRUE(h.TextFlags.Bits & 0x2);
    // A text with content uses its first line as placeholder.
    EXPECT_EQ(h.Placeholder, QStringLiteral("AB"));
    const auto chars = Characters(h.Group);
    ASSERT_EQ(chars.size(), 4u);
    const QString expected[] = {"A", "B", " ", "C"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(chars[k]->GroupIndex, k + 1);
        EXPECT_EQ(chars[k]->Lines, QStringList{expected[k]});
        EXPECT_TRUE(chars[k]->Marked);
        EXPECT_EQ(chars[k]->FontName, h.FontName);
        EXPECT_EQ(chars[k]->FontType, FontKind::Engraving);
        EXPECT_EQ(chars[k]->PointCount(), 0);
    }
    // Laid out: "A" and "B" side by side on the first line, "C" below them.
    EXPECT_LT(chars[0]->XL, chars[1]->XL);
    EXPECT_GT(chars[0]->XR, chars[0]->XL);
    EXPECT_GT(chars[3]->YL, chars[0]->YL);
    EXPECT_TRUE(h.Marked);
    // The header and its four letters are all marked, yet the group counts as one.
    EXPECT_EQ(ObjectSelection->CountMarked(), 1);
}

// A side of 100 or less makes the frame too small, and one such side is enough. At 101 by 101 the
// frame is kept as it is.
TEST_F(TextEntryTest, SmallFrameKeepsNoSizeAndTheFrameFollowsTheText)
{
    struct Case {
        TRectL rect;
        bool small;
    } cases[] = {
        {{1000, 1000, 1100, 4000}, true},  // 100 wide
        {{1000, 1000, 9000, 1100}, true},  // 100 high
        {{1000, 1000, 1101, 1101}, false}, // 101 by 101
    };
    for (const Case &c : cases) {
        // A new editor per case keeps the barcode of the case before out of the job. The defaults
        // are set again because they belong to the editor's global state.
        NewEditor();
        DefaultObject->Size = 1000;
        DefaultObject->CharSpacing = 1.0;
        DefaultObject->LineSpacing = 1.0;
        DefaultObject->IdealWidth = 1.0;
        DefaultObject->FontName = QString::fromLatin1(TestFontName);
        DefaultObject->TrueType = 0;
        DefaultObject->TextOption = 1;
        TTextEntryInput in = Input({"AB"});
        // Laid out without characters (a barcode), the frame shows what the
        // dialog gave it. Too small a frame counts as a click: Code 11 cannot
        // encode "AB", so the bars get a row of the text height typed, four
        // times as wide, to be seen and marked.
        in.Choice = TextRenderChoice::Barcode;
        TBMObject &h = Create(in, c.rect);
        if (c.small) {
            // The typed "10" is 1000 in model units, and four times that is 4000. For the first
            // case this means that the drawn height of 3000 is dropped as well, although only the
            // width was too small.
            EXPECT_EQ(h.Width, 4000) << c.rect.Right;
            EXPECT_EQ(h.Height, 1000) << c.rect.Right;
        } else {
            EXPECT_EQ(h.Width, 101);
            EXPECT_EQ(h.Height, 101);
        }
        // After the layout the frame is fixed.
        EXPECT_EQ(h.TextOption, 1);
    }
}

// A barcode made by a click has no frame to stretch into: it takes the size
// of its bars, growing from the click by the reference point. A frame
// drawn keeps its size.
TEST_F(TextEntryTest, AClickGivesABarcodeTheSizeOfItsBars)
{
    // Built by hand with the same symbology, module size and line as the template below, so the
    // expected frames come from measured bars and not from fixed numbers.
    TBMObject qr;
    qr.FontType = FontKind::Barcode;
    qr.Symbology = 34;
    qr.ModuleSize = 20;
    qr.AddLine(QStringLiteral("HELLO"));
    const std::optional<QSize> bars = BarcodeNaturalSize(qr);
    // The case table dereferences this optional, so the test has to stop here if nothing could be
    // measured.
    ASSERT_TRUE(bars);
    ASSERT_GT(bars->height(), 0);

    struct Case {
        const char *what;
        TRectL rect;
        // Says which point of the frame stays at the click: 1 grows right and down, 5 to both
        // sides, 9 left and up. For 5 the half is subtracted first and the full width added to
        // that, so an odd width is not lost in the division: a width of 421 would run from 4790 to
        // 5211.
        std::uint8_t anchor;
        TRectL frame;
    } cases[] = {
        {"click, top left", {5000, 3000, 5000, 3000}, 1, {5000, 3000, 5000 + bars->width(), 3000 + bars->height()}},
        {"click, centre",
         {5000, 3000, 5000, 3000},
         5,
         {5000 - bars->width() / 2, 3000 - bars->height() / 2, 5000 - bars->width() / 2 + bars->width(),
          3000 - bars->height() / 2 + bars->height()}},
        {"click, bottom right", {5000, 3000, 5000, 3000}, 9, {5000 - bars->width(), 3000 - bars->height(), 5000, 3000}},
        {"100 wide, top left", {5000, 3000, 5100, 6000}, 1, {5000, 3000, 5000 + bars->width(), 3000 + bars->height()}},
        {"drawn", {1000, 1000, 9000, 4000}, 1, {1000, 1000, 9000, 4000}},
        {"drawn, centre", {1000, 1000, 9000, 4000}, 5, {1000, 1000, 9000, 4000}},
    };
    for (const Case &c : cases) {
        NewEditor();
        // The reference point is read from the default object and has to be set after NewEditor
        // and before Create.
        DefaultObject->AnchorPos = c.anchor;
        entry.TemplateObject().Symbology = 34;
        entry.TemplateObject().ModuleSize = 20;
        TBMObject &h = Create(Input({"HELLO"}, TextRenderChoice::Barcode), c.rect);
        EXPECT_EQ((TRectL{h.XL, h.YL, h.XR, h.YR}), c.frame) << c.what;
        EXPECT_EQ(h.Width, c.frame.Right - c.frame.Left) << c.what;
        EXPECT_EQ(h.Height, c.frame.Bottom - c.frame.Top) << c.what;
        EXPECT_EQ(h.TextOption, 1) << c.what;
    }

    // Content the symbology refuses has no bars to measure: a row of the
    // text height typed, four times as wide, where the painter shows the
    // reason; never a frame of no size that cannot be marked.
    NewEditor();
    entry.TemplateObject().Symbology = 8;
    TBMObject &refused = Create(Input({"ABC"}, TextRenderChoice::Barcode), {5000, 3000, 5000, 3000});
    EXPECT_GT(refused.Height, 0);
    // Only the ratio is checked, so the test does not depend on which model height the typed text
    // gives.
    EXPECT_EQ(refused.Width, 4 * refused.Height);
}

// A scan field ignores the typed line: "Other text" still gives "#scan#", and the loop option
// alone switches to "#scanloop#". A graphic field keeps a typed path and falls back to its
// placeholder without one. For the symbol field a single empty line counts as no content.
TEST_F(TextEntryTest, AutoJobFieldsTakeTheirTexts)
{
    struct Case {
        TextRenderChoice choice;
        QStringList lines;
        bool loop;
        std::uint8_t kind;
        const char *text;
    } cases[] = {
        {TextRenderChoice::ScanField, {"Other text"}, false, AutoJobField::Scan, "#scan#"},
        {TextRenderChoice::ScanField, {"#scan#"}, true, AutoJobField::Scan, "#scanloop#"},
        {TextRenderChoice::GraphicField, {}, false, AutoJobField::Graphic, "#graphicfield_placeholder"},
        {TextRenderChoice::GraphicField, {"/pictures/logo.png"}, false, AutoJobField::Graphic, "/pictures/logo.png"},
        {TextRenderChoice::SymbolField, {""}, false, AutoJobField::Symbol, "#symbolfield_placeholder"},
        {TextRenderChoice::TrueType, {"Hi"}, false, AutoJobField::Text, "Hi"},
    };
    for (const Case &c : cases) {
        TTextEntryInput in = Input(c.lines, c.choice);
        in.ScanLoop = c.loop;
        // The same text must come from the helper and end up as the header's placeholder, so both
        // are compared with one expected value.
        EXPECT_EQ(AutoJobFieldText(in), QString::fromLatin1(c.text));
        TBMObject &h = Create(in);
        EXPECT_EQ(h.FieldKind, c.kind) << c.text;
        EXPECT_EQ(h.Placeholder, QString::fromLatin1(c.text));
        // Auto-Job fields are TrueType texts.
        EXPECT_EQ(h.FontType, c.choice == TextRenderChoice::EngravingFont ? 0 : 1);
        EXPECT_EQ(h.TrueType, 1);
        // Create also writes the chosen font type back to the template, which is passed by
        // reference.
        EXPECT_EQ(entry.TemplateObject().FontType, h.FontType);
    }
}

// The settings are put on the template alone; finding them on the header shows that Create copies
// them. The values are arbitrary but differ from one another, so two swapped fields would be
// noticed.
TEST_F(TextEntryTest, BarcodeHasNoCharactersAndTheTemplatesSettings)
{
    TBMObject &t = entry.TemplateObject();
    t.Symbology = 58;
    t.ModuleSize = 77;
    t.ModuleSize2 = 33;
    t.BarcodeValue1 = 250;
    t.BarColor = 0x0000FF;
    t.BarcodeFontName = QStringLiteral("DejaVu Sans");
    t.Extension.SetEci(26);
    TBMObject &h = Create(Input({"4711", "0815"}, TextRenderChoice::Barcode));
    EXPECT_TRUE(Characters(h.Group).empty());
    EXPECT_EQ(h.FontType, FontKind::Barcode);
    EXPECT_EQ(h.TrueType, 1);
    // The lines stay text, so the leading zero of "0815" survives.
    EXPECT_EQ(h.Lines, (QStringList{"4711", "0815"}));
    EXPECT_EQ(h.Symbology, 58);
    EXPECT_EQ(h.ModuleSize, 77);
    EXPECT_EQ(h.ModuleSize2, 33);
    EXPECT_EQ(h.BarcodeValue1, 250);
    EXPECT_EQ(h.BarColor, 0x0000FF);
    EXPECT_EQ(h.BarcodeFontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(h.Extension.Eci(), 26);
    // The test never set this; the barcode choice in the input did.
    EXPECT_EQ(t.FontType, FontKind::Barcode);
}

TEST_F(TextEntryTest, OneUndoStepRemovesTheNewText)
{
    AddRect(100, 100, 500, 500);
    const int before = Job().Count();
    TBMObject &h = Create(Input({"AB", "C"}));
    // The number is copied because Undo takes the header out of the job, after which h must not be
    // used.
    const std::int32_t group = h.Group;
    // One header and the letters A, B and C make four new objects.
    EXPECT_EQ(Job().Count(), before + 4);
    ObjectSelection->Undo();
    EXPECT_EQ(Job().Count(), before);
    for (int i = 1; i < Job().Count(); ++i)
        EXPECT_NE(Job().Items(i).Group, group);
}

// The edit button of the object-properties window, with the dialog's OK
// standing in for the window.
class TextEntryEditTest : public TextEntryTest {
protected:
    void SetUp() override
    {
        // The base comes first: it builds the editor and installs the font that is named in the
        // model's list below.
        TextEntryTest::SetUp();
        ObjektSettings = &model;
        model.SetEngravingFonts({QString::fromLatin1(TestFontName)});
        // Follows the order of the real window. OpenForEdit loads the text into the template and
        // runs the callback; the callback notes what would be shown, lets inDialog act, and then
        // confirms. Its result tells OpenForEdit whether the user pressed OK, so returning false
        // stands for Cancel.
        model.Hooks.EditFixedText = [this](TBMObject &source) {
            return entry.OpenForEdit(source, [this] {
                // Stored lines are in visual order, and LinesToShow turns them into reading order
                // for the memo. They are noted before inDialog runs, so shown is what the dialog
                // opened with.
                shown = LinesToShow(entry.TemplateObject().Lines);
                if (inDialog)
                    inDialog();
                const QStringList lines = typed ? *typed : shown;
                return entry.Confirm(lines, controls, {QString::fromLatin1(TestFontName)}, 0);
            });
        };
        // Lines may stay empty here, since Confirm gets the typed lines as its own argument. Tests
        // change the choice or height before they click.
        controls = Input({});
    }

    // Finds the header afresh after an edit, so that no test relies on a reference from before it.
    // The group must exist, as the result is dereferenced.
    TBMObject &Header(std::int32_t group) { return *ObjectSelection->FindGroupHeader(group); }

    TObjectPropertiesModel model;
    TTextEntryInput controls;
    // Left unset, it means OK without typing, and the lines that were shown are confirmed.
    std::optional<QStringList> typed;
    QStringList shown;
    // What the user does in the window before OK.
    std::function<void()> inDialog;
};

TEST_F(TextEntryEditTest, NewLinesAreLaidOut)
{
    const std::int32_t group = Create(Input({"AB"})).Group;
    // With 0, Confirm makes a new text. Clearing it here shows that the edit button's own path
    // finds the group to change.
    entry.EditGroup = 0;
    typed = QStringList{"CAB", "BA"};
    model.EditButtonClick();
    TBMObject &h = Header(group);
    EXPECT_EQ(h.Lines, (QStringList{"CAB", "BA"}));
    const auto chars = Characters(group);
    // "CAB" and "BA" have five letters. The two letters of the old "AB" must not be left beside
    // them, and the indices run on from 1 to 5 across both lines.
    ASSERT_EQ(chars.size(), 5u);
    for (std::size_t k = 0; k < chars.size(); ++k)
        EXPECT_EQ(chars[k]->GroupIndex, int(k) + 1);
    EXPECT_LT(chars[0]->XL, chars[1]->XL);
    EXPECT_LT(chars[1]->XL, chars[2]->XL);
    EXPECT_GT(chars[3]->YL, chars[0]->YL);
    EXPECT_GT(chars[4]->XR, chars[4]->XL);
}

// What the barcode window sets while the text entry is open reaches the
// barcode: the module size, module width and text height too.
TEST_F(TextEntryEditTest, SwitchingToBarcodeKeepsAllTheBarcodeWindowSet)
{
    const std::int32_t group = Create(Input({"AB"})).Group;
    typed = QStringList{"12345"};
    controls.Choice = TextRenderChoice::Barcode;
    // Runs after the template was loaded and before Confirm reads it, which is when a barcode
    // window opened from the dialog would write its values.
    inDialog = [this] {
        TBMObject &t = entry.TemplateObject();
        t.Symbology = 20;
        t.ModuleSize = 45;
        t.ModuleSize2 = 90;
        t.BarcodeValue1 = 320;
    };
    model.EditButtonClick();
    const TBMObject &h = Header(group);
    EXPECT_EQ(h.FontType, FontKind::Barcode);
    EXPECT_EQ(h.Symbology, 20);
    EXPECT_EQ(h.ModuleSize, 45);
    EXPECT_EQ(h.ModuleSize2, 90);
    EXPECT_EQ(h.BarcodeValue1, 320);
}

TEST_F(TextEntryEditTest, SwitchingToBarcodeRemovesTheCharacters)
{
    const std::int32_t group = Create(Input({"AB", "C"})).Group;
    entry.TemplateObject().Symbology = 71;
    typed = QStringList{"12345"};
    controls.Choice = TextRenderChoice::Barcode;
    model.EditButtonClick();
    TBMObject &h = Header(group);
    EXPECT_TRUE(Characters(group).empty());
    EXPECT_EQ(h.FontType, FontKind::Barcode);
    EXPECT_EQ(h.Lines, QStringList{"12345"});
    // Turning a text into a barcode changes its font type but does not make it an Auto-Job field.
    EXPECT_EQ(h.FieldKind, AutoJobField::Text);
}

// What a new barcode or text made by a click is drawn as is what its
// handles surround: after the window's OK and after another click on it.
TEST_F(TextEntryEditTest, TheHandlesOfANewBarcodeOrTextSurroundWhatIsDrawn)
{
    const struct Case {
        const char *what;
        TextRenderChoice choice;
        QStringList lines;
        std::uint32_t flags;
    } cases[] = {
        {"Code 128 at x 10", TextRenderChoice::Barcode, {"ABC12345"}, 0},
        {"centred text at x 10", TextRenderChoice::EngravingFont, {"ABCAB", "CA"}, 0x100},
    };
    // Paints the whole job on a white image of fixed size, so two calls can be compared pixel by
    // pixel. The inner block ends the canvas before the image is returned, as nothing may still be
    // painting on it then.
    const auto paint = [] {
        QImage image(2000, 1400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            TPaintCanvas canvas(image, CanvasKind::Surface);
            TEngrave().PaintJobOnCanvas(canvas);
        }
        return image;
    };
    // Converts a model rectangle to image pixels. At a scale of 0.05 and an origin of 400 and 300,
    // the click at (1000, 3000) lands on pixel (450, 450).
    const auto pixels = [](const TRectL &r) {
        return QRect(QPoint(ModelToPixels(r.Left) + ScreenFactors.OriginX, ModelToPixels(r.Top) + ScreenFactors.OriginY),
                     QPoint(ModelToPixels(r.Right) + ScreenFactors.OriginX,
                            ModelToPixels(r.Bottom) + ScreenFactors.OriginY));
    };
    // Compares the four edges one by one, so a frame of the right size in the wrong place fails as
    // well.
    const auto near = [](const QRect &a, const QRect &b) {
        constexpr int Slack = 2; // pixels: rounding and the pen
        return std::abs(a.left() - b.left()) <= Slack && std::abs(a.right() - b.right()) <= Slack
               && std::abs(a.top() - b.top()) <= Slack && std::abs(a.bottom() - b.bottom()) <= Slack;
    };
    const auto text = [](const QRect &r) {
        return testing::PrintToString(std::vector<int>{r.left(), r.top(), r.right(), r.bottom()});
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewEditor();
        DefaultObject->Size = 1000;
        DefaultObject->CharSpacing = 1.0;
        DefaultObject->LineSpacing = 1.0;
        DefaultObject->IdealWidth = 1.0;
        DefaultObject->FontName = QString::fromLatin1(TestFontName);
        CurrentJob->UnitFactor = 100;
        // Five pixels a millimetre, the plate's corner at (400, 300).
        ScreenFactors.ScaleFactor = 0.05;
        ScreenFactors.OriginX = 400;
        ScreenFactors.OriginY = 300;
        InstallBarcodeHooks();
        InstallEngravingFontHooks();
        // Without variable fields the code holds its line.
        PainterHooks.BuildBarcodeText = [](TBMObject &o) { return o.BarcodeData = o.Lines.value(0); };
        // Centre as reference point makes the object grow to both sides of the click, which the
        // check on the left edge relies on.
        DefaultObject->AnchorPos = 5;
        DefaultObject->UseLineColor = 1;
        DefaultObject->TextFlags.Bits = c.flags;
        entry.TemplateObject().Symbology = 11; // Code 128
        entry.TemplateObject().ModuleSize = 50;
        entry.TemplateObject().ModuleSize2 = 50;
        controls = Input({}, c.choice);
        controls.HeightText = QStringLiteral("8");
        // Taken before the new object exists. Whatever differs in the second picture was drawn by
        // that object, so the plate and background need no special handling.
        const QImage before = paint();
        TBMObject prepared;
        prepared.FontName = QString::fromLatin1(TestFontName);
        prepared.Name = QStringLiteral("-");
        // A rectangle without size is a click, so the frame has to come from the content.
        entry.OpenForNewText({1000, 3000, 1000, 3000}, prepared, [&] {
            return entry.Confirm(c.lines, controls, {QString::fromLatin1(TestFontName)}, 0);
        });
        ASSERT_EQ(ObjectSelection->CountMarked(), 1);
        const QImage after = paint();
        // Starts as a null rectangle, which does not affect a union, and grows by one changed
        // pixel at a time into the box around what was drawn.
        QRect drawn;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y))
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty()) << "something is drawn";
        EXPECT_LT(drawn.left(), ModelToPixels(1000) + ScreenFactors.OriginX)
            << "drawn around the click, by the reference point";
        const QRect handles = pixels(ObjectSelection->Rect());
        EXPECT_TRUE(near(handles, drawn)) << "handles " << text(handles) << ", drawn " << text(drawn);

        // The marks from creation are removed so that the second comparison depends on the click
        // alone.
        ObjectSelection->UnmarkAll();
        const QPoint centre = drawn.center();
        // Goes back from pixels to model units: pixel 450 less the origin of 400 is 50, which at
        // 0.05 is 1000.
        const std::int32_t x = PixelsToModel(centre.x() - ScreenFactors.OriginX);
        const std::int32_t y = PixelsToModel(centre.y() - ScreenFactors.OriginY);
        // The click is a square of two model units around the centre of what was drawn.
        ObjectSelection->SetRect(x - 1, y - 1, x + 1, y + 1);
        ASSERT_TRUE(ObjectSelection->SelectAtPoint(false));
        // Takes the bounds from what the click marked, in place of the small click square set
        // above.
        ObjectSelection->RecalcBounds();
        const QRect clicked = pixels(ObjectSelection->Rect());
        EXPECT_TRUE(near(clicked, drawn)) << "after a click: handles " << text(clicked) << ", drawn " << text(drawn);
    }
}

// The same for a text grouped with a circle, made before or after it: the
// letters carry the group's number and name their text in their links.
TEST_F(TextEntryEditTest, SwitchingAGroupedTextToBarcodeRemovesItsLetters)
{
    // Both orders are run because the position of the letters in the job, and so which objects
    // precede them, differs between the two.
    for (const bool circleFirst : {false, true}) {
        SCOPED_TRACE(circleFirst ? "circle, then text" : "text, then circle");
        NewEditor();
        DefaultObject->Size = 1000;
        DefaultObject->FontName = QString::fromLatin1(TestFontName);
        CurrentJob->UnitFactor = 100;
        // The circle lies well to the right of the text, so a click at its centre cannot hit the
        // text itself.
        const auto circle = [] { AddRect(10000, 0, 11000, 1000).Kind = ObjectKind::Circle; };
        if (circleFirst)
            circle();
        const std::int32_t text = Create(Input({"AB", "C"})).Group;
        if (!circleFirst)
            circle();
        ObjectSelection->MarkAll();
        ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
        // Makes sure the text really is nested in the outer group; without that the rest would
        // only repeat the plain case.
        ASSERT_TRUE(IsNestedGroup(Job(), text));

        inDialog = [this] { entry.TemplateObject().Symbology = 11; };
        typed = QStringList{"12345"};
        controls.Choice = TextRenderChoice::Barcode;
        model.EditButtonClick();
        // Looks for letters by kind and not by group number, because after grouping they no longer
        // carry the text's number in Group.
        for (int i = 1; i < Job().Count(); ++i)
            EXPECT_NE(Job().Items(i).Kind, ObjectKind::Character) << "a letter is left at " << i;
        const TBMObject *h = nullptr;
        // Group now holds the outer number, so the header is found by the number the text keeps
        // for itself.
        for (int i = 1; i < Job().Count(); ++i)
            if (Job().Items(i).Kind == ObjectKind::DataHeader && OwnTextNumber(Job().Items(i)) == text)
                h = &Job().Items(i);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->FontType, FontKind::Barcode);
        EXPECT_EQ(h->Symbology, 11);
        EXPECT_EQ(h->Lines, QStringList{"12345"});
        // The barcode stays in the circle's group.
        ObjectSelection->UnmarkAll();
        // The circle spans 10000 to 11000 and 0 to 1000, so this square lies around its centre at
        // (10500, 500).
        ObjectSelection->SetRect(10499, 499, 10501, 501);
        ASSERT_TRUE(ObjectSelection->SelectAtPoint(false));
        EXPECT_TRUE(h->Marked) << "a click on the circle marks the barcode";
    }
}

TEST_F(TextEntryEditTest, ARightToLeftLineConfirmedUnchangedStaysAsStored)
{
    const QString hebrew = LogicalToVisual(QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD 12"));
    const QString arabic = LogicalToVisual(QStringLiteral(u"\u0645\u0631\u062D\u0628\u0627"));
    // If the conversion left the string as it was, the round trip below would pass without proving
    // anything.
    ASSERT_NE(hebrew, QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD 12")) << "stored in visual order";
    const std::int32_t group = Create(Input({"AB"})).Group;
    // Written straight to the header, past the dialog, so the stored visual order is known
    // exactly. The edit turns it into reading order to show it, and Confirm has to turn it back.
    Header(group).Lines = {hebrew, arabic};
    typed.reset(); // OK on what the dialog showed
    model.EditButtonClick();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.first(), QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD 12"));
    EXPECT_EQ(Header(group).Lines, (QStringList{hebrew, arabic}));
}

TEST_F(TextEntryEditTest, CancelChangesNothing)
{
    const std::int32_t group = Create(Input({"AB"})).Group;
    // Replaces the fixture's hook with a callback that returns false. Confirm is not called, so
    // loading the template must leave both the header and its letters as they were.
    model.Hooks.EditFixedText = [this](TBMObject &source) { return entry.OpenForEdit(source, [] { return false; }); };
    model.EditButtonClick();
    EXPECT_EQ(Header(group).Lines, QStringList{"AB"});
    EXPECT_EQ(Characters(group).size(), 2u);
}

// The choice made in the dialog decides, not the font type the template had.
TEST_F(TextEntryTest, ApplyDeletesCharactersByTheNewChoiceOnly)
{
    // The font type left in the template contradicts the choice in the first two rows. A barcode
    // in the template must not remove letters when an engraving font is chosen, and an engraving
    // font there must not keep them when a barcode is chosen.
    struct Case {
        std::int32_t templateFontType;
        TextRenderChoice choice;
        std::size_t characters;
    } cases[] = {
        {FontKind::Engraving, TextRenderChoice::Barcode, 0},
        {FontKind::Barcode, TextRenderChoice::EngravingFont, 2},
        {FontKind::TrueType, TextRenderChoice::TrueType, 2},
    };
    for (const Case &c : cases) {
        NewEditor();
        DefaultObject->Size = 1000;
        DefaultObject->CharSpacing = 1.0;
        DefaultObject->LineSpacing = 1.0;
        DefaultObject->IdealWidth = 1.0;
        const std::int32_t group = Create(Input({"AB"})).Group;
        entry.TemplateObject().FontType = c.templateFontType;
        entry.TemplateObject().Symbology = 20;
        // Create leaves the new text marked, so nothing has to be selected first.
        ApplyToMarkedTexts(Job(), Input({"XY"}, c.choice), entry.TemplateObject());
        const auto chars = Characters(group);
        ASSERT_EQ(chars.size(), c.characters);
        for (TBMObject *ch : chars) {
            // Characters keep their one character and take no barcode settings.
            EXPECT_EQ(ch->LineCount(), 1);
            // Symbology 20 was set on the template and is meant for the header; a letter showing
            // it would have been treated like one.
            EXPECT_NE(ch->Symbology, 20);
            EXPECT_EQ(ch->FontType, FontTypeOf(c.choice));
        }
        // The new lines are also written back to the template.
        EXPECT_EQ(entry.TemplateObject().Lines, QStringList{"XY"});
    }
}

TEST_F(TextEntryTest, AHeightThatIsNoNumberStopsEverything)
{
    // Receives the message in place of a window and has to exist before Confirm is called.
    ScriptedNotifier notifier;
    TTextEntryInput in = Input({"AB"});
    // The second character is a capital O, not a zero, so this is no number.
    in.HeightText = QStringLiteral("1O,5");
    // Confirm is called without opening the dialog, so the test supplies what opening would: no
    // group to edit, and the drawn frame.
    entry.EditGroup = 0;
    entry.TextRect = {1000, 1000, 9000, 4000};
    EXPECT_FALSE(entry.Confirm({"AB"}, in, {}, -1));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(1));
    EXPECT_EQ(Job().Count(), 1);

    // The same entry is confirmed again, so the refused attempt must leave its frame and edit
    // state usable. Header, A and B then bring the count from 1 to 4.
    in.HeightText = QStringLiteral("12.5");
    EXPECT_TRUE(entry.Confirm({"AB"}, in, {}, -1));
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(Job().Count(), 4);
}

TEST_F(TextEntryTest, OpeningShowsTheTemplate)
{
    QStringList fonts{"zeta.QV2", "Alpha.QV2", "tiny.qv2"};
    // Refers to the local list above, so this hook may run only while the test body does.
    entry.Hooks.EngravingFonts = [&] { return fonts; };
    entry.Hooks.ScreenFonts = [] { return QStringList{"Serif", "Arial"}; };
    TBMObject &t = entry.TemplateObject();
    t.FontType = FontKind::Engraving;
    t.FontName = QStringLiteral("TINY.QV2");
    t.Name = QStringLiteral("Title");
    t.Lines = {LogicalToVisual(QStringLiteral(u"\u05D0\u05D1")), "x"};
    DefaultObject->Size = 650;
    TTextEntryView v = entry.FormShow();
    EXPECT_EQ(v.Choice, TextRenderChoice::EngravingFont);
    EXPECT_EQ(v.FontItems, (QStringList{"Alpha.QV2", "tiny.qv2", "zeta.QV2"}));
    // "TINY.QV2" is found as "tiny.qv2": case is ignored both for sorting and for looking up the
    // name, and the index counts in the sorted list.
    EXPECT_EQ(v.FontIndex, 1);
    // Nothing is marked yet, so the default size is shown: 650 divided by 100, with two decimals.
    EXPECT_EQ(v.HeightText, QStringLiteral("6.50"));
    EXPECT_EQ(v.FieldName, QStringLiteral("Title"));
    EXPECT_EQ(v.MemoLines, (QStringList{QStringLiteral(u"\u05D0\u05D1"), "x"}));
    EXPECT_TRUE(v.Controls.FontBox);

    // A marked text's common size wins over the default.
    Create(Input({"AB"}));
    // In a job that was empty, item 1 is the header just created, and it is still marked.
    Job().Items(1).Size = 1250;
    EXPECT_EQ(entry.FormShow().HeightText, QStringLiteral("12.50"));

    // The field kind is looked at before the font type, so the scan field is shown whatever font
    // the template has.
    t.FieldKind = AutoJobField::Scan;
    t.Placeholder = QStringLiteral("#scanloop#");
    v = entry.FormShow();
    EXPECT_EQ(v.Choice, TextRenderChoice::ScanField);
    EXPECT_TRUE(v.ScanLoop);
    EXPECT_TRUE(v.Controls.ScanLoopBox);
    EXPECT_FALSE(v.Controls.FontBox);
    EXPECT_EQ(v.Controls.LabelText, 16024);

    // Must go back to Text, or the dialog would still show the scan field and not the barcode.
    t.FieldKind = AutoJobField::Text;
    t.FontType = FontKind::Barcode;
    v = entry.FormShow();
    EXPECT_EQ(v.Choice, TextRenderChoice::Barcode);
    EXPECT_TRUE(v.Controls.BarcodeButton);
    // A barcode offers the screen fonts, sorted, in place of the engraving fonts.
    EXPECT_EQ(v.FontItems, (QStringList{"Arial", "Serif"}));

    // A TrueType name kept with its foundry shows as its family, so OK
    // does not leave the text without a font.
    t.FontType = FontKind::TrueType;
    t.FontName = QStringLiteral("Serif [UKWN]");
    EXPECT_EQ(entry.FormShow().FontIndex, 1);
}

TEST_F(TextEntryTest, TheLettersTakeTheHeightTypedBeforeTheFrameIsMadeFromThem)
{
    // "10" matches the default size of 1000. With "2.5" and "25" a layout that used the default
    // before the typed height was set would give a wrong frame.
    for (const char *height : {"2.5", "10", "25"}) {
        TTextEntryInput in = Input({"AB", "C"});
        in.HeightText = QLatin1String(height);
        // "2.5" gives 250 and "25" gives 2500. Rounding keeps an inexact product from being cut to
        // one unit less.
        const std::int32_t size = std::int32_t(std::nearbyint(std::stod(height) * 100));
        // A click: no frame drawn.
        TBMObject &h = Create(in, {2000, 2000, 2000, 2000});
        EXPECT_EQ(h.Size, size) << height;
        // Starts at the header's corner and moves out to the farthest letter edges, which the
        // frame must meet within one unit of rounding.
        std::int32_t right = h.XL, bottom = h.YL;
        for (const TBMObject *c : Characters(h.Group)) {
            EXPECT_EQ(c->Size, size) << height;
            right = std::max(right, c->XR);
            bottom = std::max(bottom, c->YR);
        }
        EXPECT_NEAR(h.XL + h.Width, right, 1) << height << ": the frame ends with the letters";
        EXPECT_NEAR(h.YL + h.Height, bottom, 1) << height;
        // Line spacing is 1.0, so two lines are twice the size: 500 for "2.5".
        EXPECT_NEAR(h.Height, 2 * size, 1) << height << ": two lines at the height typed";
    }
}

// A line break ends a line and does not open another, so "AB\n" is one line. Empty text has no
// line, while a lone break gives one empty line, and a carriage return with a line feed counts as
// one break.
TEST(TextEntryMemo, LinesAreCountedAsAMemoCountsThem)
{
    struct Case {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"AB", {"AB"}},
        {"AB\n", {"AB"}},
        {"AB\n\nC", {"AB", "", "C"}},
        {"\n", {""}},
        {"A\r\nB", {"A", "B"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoTextToLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(TextEntryFiles, GraphicAndSymbolFieldsStartInTheirFolders)
{
    TProgramOption options;
    options.DirGraphics = QStringLiteral("/data/graphics");
    options.DirSymbol = QStringLiteral("/data/symbols");
    // The global is pointed at a local object, so the old pointer is kept and put back right after
    // the two calls, before any check and before the local goes out of scope.
    TProgramOption *previous = ProgramOptions;
    ProgramOptions = &options;
    const TFieldFileRequest g = TTextEntry::FieldFileRequest(TextRenderChoice::GraphicField);
    const TFieldFileRequest s = TTextEntry::FieldFileRequest(TextRenderChoice::SymbolField);
    ProgramOptions = previous;
    EXPECT_EQ(g.FilterText, 16005);
    EXPECT_EQ(g.Folder, QStringLiteral("/data/graphics"));
    EXPECT_EQ(s.FilterText, 16006);
    EXPECT_EQ(s.Folder, QStringLiteral("/data/symbols"));
}

} // namespace
