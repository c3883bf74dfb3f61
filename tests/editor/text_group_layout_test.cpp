/*
 * Tests how a text group is measured and laid out: a header holding the lines, font and fitting
 * flags, and usually one object per character. A test builds such a group with AddText, adjusts
 * it, runs RecalcGroupGeometry or a call that works on marked texts or the whole job, and compares
 * frames and factors as numbers. Most of these follow from the test font, whose A, B and C are
 * 300, 200 and 100 wide at size 1000. The job, the font folder and the measuring hooks are
 * globals, so the fixture sets up and clears them around a test.
 */
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/selection_properties.h"
#include "model/group_lookup.h"
#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/real6.h"
#include "render/truetype_strokes.h"
#include "text_test_font.h"

#include <gtest/gtest.h>

using namespace lx;
using namespace lx::test;

namespace {

// Masks for TextFlags.Bits. Bit 0 has no name here: the tests of variable texts pass it as plain
// 0x1.
constexpr std::uint32_t Fixed = 1u << 1;
constexpr std::uint32_t GrowWidth = 1u << 2;
constexpr std::uint32_t IdealWidth = 1u << 3;
constexpr std::uint32_t ShrinkHeight = 1u << 5;
constexpr std::uint32_t Proportional = 1u << 6;
constexpr std::uint32_t Centre = 1u << 8;
constexpr std::uint32_t Left = 1u << 9;
constexpr std::uint32_t Right = 1u << 10;
constexpr std::uint32_t Bottom = 1u << 14;
constexpr std::uint32_t Superscript = 1u << 15;

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor();
        m_font = InstallTestFont();
    }
    void TearDown() override
    {
        ResetTextMeasuring();
        ResetEditor();
    }

    static TRectL FrameOf(const TBMObject &o) { return {o.XL, o.YL, o.XR, o.YR}; }

    // Owns the folder with the font file. QTemporaryDir deletes it when destroyed, so it has to
    // live as long as the test measures; it goes with the fixture, after TearDown has reset the
    // settings.
    std::unique_ptr<QTemporaryDir> m_font;
};

} // namespace

TEST_F(TextLayout, MeasuresWithTheFontAndItsLetterSpacing)
{
    TextSpec spec;
    spec.Lines = {"AB", "CAAB"};
    spec.Size = 500;
    AddText(spec);
    // At size 500 the advances halve to A 150, B 100 and C 50, so "AB" gives 250 and "CAAB" 450.
    // The group is as wide as its widest line.
    EXPECT_EQ(MeasureEngravingLine(Job(), 1, 1), 250);
    EXPECT_EQ(MeasureEngravingLine(Job(), 1, 2), 450);
    EXPECT_EQ(GetGroupTextWidth(Job(), 1), 450);
    EXPECT_EQ(GetGroupLineHeight(Job(), 1, 2), 500);

    // Spacing 1.5 adds half a space (250 at height 1000) after every
    // character but a line's last, and leaves the last one's value alone.
    spec.Group = 2;
    spec.Lines = {"AAB"};
    spec.Size = 1000;
    spec.CharSpacing = 1.5;
    AddText(spec);
    EXPECT_EQ(MeasureEngravingLine(Job(), 2, 1), 550 + 550 + 200);
    EXPECT_EQ(Char(2, 3).CharSpacing, 1.5);

    // A font that cannot be read measures nothing.
    Char(2, 1).FontName = "Missing.QV2";
    EXPECT_EQ(MeasureEngravingChar(Char(2, 1), u'A'), 0);
}

TEST_F(TextLayout, WithoutFittingTheFrameTakesTheTextSizeAroundItsAnchor)
{
    TextSpec spec;
    spec.Lines = {"AB"};
    spec.Left = 0;
    spec.Top = 0;
    spec.Right = 2000;
    spec.Bottom = 2000;
    // Position 5 is the centre of the frame, here (1000, 1000), and it stays put while the frame
    // shrinks to 500 by 1001.
    spec.AnchorPos = 5;
    TBMObject &h = AddText(spec);
    const TTextLayoutResult r = RecalcGroupGeometry(Job(), 1);
    EXPECT_EQ(r.TextWidth, 500);
    // The text height is one more than the sum of the line heights, so the frame ends at 1501 but
    // the characters at 1500.
    EXPECT_EQ(r.TextHeight, 1001);
    EXPECT_EQ(h.TextOption, 0);
    EXPECT_EQ(h.Width, 500);
    EXPECT_EQ(h.Height, 1001);
    // Centred on (1000, 1000): 1000 - 500.5 rounds to the even 500.
    EXPECT_EQ(FrameOf(h), (TRectL{750, 500, 1250, 1501}));
    EXPECT_EQ((TRectL{h.UXL, h.UYL, h.UXR, h.UYR}), FrameOf(h));
    EXPECT_EQ(FrameOf(Char(1, 1)), (TRectL{750, 500, 1050, 1500}));
    EXPECT_EQ(FrameOf(Char(1, 2)), (TRectL{1050, 500, 1250, 1500}));
    EXPECT_EQ(Char(1, 2).AnchorX, 1050);
}

TEST_F(TextLayout, ASingleEmptyLineKeepsItsFrame)
{
    TextSpec spec;
    spec.Lines = {""};
    spec.Right = 2000;
    spec.Bottom = 1000;
    TBMObject &h = AddText(spec);
    RecalcGroupGeometry(Job(), 1);
    EXPECT_EQ(h.TextOption, 1);
    EXPECT_EQ(FrameOf(h), (TRectL{0, 0, 2000, 1000}));

    // A frame of no height cannot be fixed: fitting elements go.
    spec.Group = 2;
    spec.Lines = {"A"};
    spec.Flags = Fixed | GrowWidth | ShrinkHeight;
    spec.Bottom = 0;
    TBMObject &flat = AddText(spec);
    RecalcGroupGeometry(Job(), 2);
    EXPECT_EQ(flat.TextFlags.Bits, Fixed);
    EXPECT_EQ(flat.Height, 1001);
}

TEST_F(TextLayout, HorizontalAlignmentPlacesEachLine)
{
    // "AAA" is 900 wide in a fixed frame 1000 wide starting at 200.
    struct Case {
        std::uint32_t align;
        std::int32_t firstLeft;
    };
    // The 100 units left over in the frame go half to each side when centred (200 + 50) and all
    // before the text when right aligned (200 + 100). No alignment flag means left.
    for (const Case c : {Case{Centre, 250}, Case{Left, 200}, Case{Right, 300}, Case{0, 200}}) {
        // Without a new job the next text would be a second group 1, and lookups take the first
        // object of a number.
        NewEditor();
        TextSpec spec;
        spec.Lines = {"AAA"};
        spec.Flags = Fixed | ShrinkHeight | c.align;
        spec.Left = 200;
        spec.Right = 1200;
        spec.Bottom = 2000;
        TBMObject &h = AddText(spec);
        const TTextLayoutResult r = RecalcGroupGeometry(Job(), 1);
        EXPECT_EQ(h.TextOption, 1);
        EXPECT_EQ(r.FactorX, 1.0);
        EXPECT_EQ(Char(1, 1).XL, c.firstLeft) << c.align;
        EXPECT_EQ(Char(1, 3).XR, c.firstLeft + 900) << c.align;
    }
}

TEST_F(TextLayout, LineSpacingAdvancesAllButTheFirstEngravingLine)
{
    TextSpec spec;
    spec.Lines = {"A", "A", "A"};
    spec.Size = 500;
    spec.LineSpacing = 1.5;
    spec.Top = 100;
    spec.Right = 1000;
    spec.Bottom = 100;
    AddText(spec);
    // A later line is 1.5 x 500 = 750 high with its spacing, the first stays at 500. The
    // characters' frames include the spacing, so the second line runs from 600 to 1350.
    EXPECT_EQ(GetGroupTextHeight(Job(), 1), 1 + 750 + 750 + 500);
    RecalcGroupGeometry(Job(), 1);
    EXPECT_EQ(FrameOf(Char(1, 1)), (TRectL{0, 100, 150, 600}));
    EXPECT_EQ(FrameOf(Char(1, 2)), (TRectL{0, 600, 150, 1350}));
    EXPECT_EQ(FrameOf(Char(1, 3)), (TRectL{0, 1350, 150, 2100}));
}

TEST_F(TextLayout, FittingFactors)
{
    // fx and fy are the expected factors. Shrinking compares text height with frame height: 1 +
    // 999 into 500 gives 0.5. The ideal width of 0.8 gives way when the frame is too narrow, since
    // 900 into 450 needs 0.5. Proportional fitting uses the smaller factor for both directions:
    // 675 / 1350 = 0.5 wins over 1000 / 1500.
    struct Case {
        const char *what;
        std::uint32_t flags;
        std::int32_t size, width, height;
        double idealWidth;
        double fx, fy;
    };
    // "AAA": 900 wide at size 1000 (text height 1001), 1350 at 1499 (height 1500).
    const Case cases[] = {
        {"shrink to half the height", Fixed | ShrinkHeight | Bottom, 999, 2000, 500, 1.0, 1.0, 0.5},
        {"ideal width in a wide frame", Fixed | IdealWidth, 1000, 1000, 2000, 0.8, 0.8, 1.0},
        {"ideal width in a narrow frame", Fixed | IdealWidth, 1000, 450, 2000, 0.8, 0.5, 1.0},
        {"grow to a wider frame", Fixed | GrowWidth, 1000, 1800, 2000, 1.0, 2.0, 1.0},
        {"proportional, twice too wide", Fixed | ShrinkHeight | Proportional, 1499, 675, 1000, 1.0, 0.5, 0.5},
    };
    for (const Case &c : cases) {
        NewEditor();
        TextSpec spec;
        spec.Lines = {"AAA"};
        spec.Size = c.size;
        spec.Flags = c.flags;
        spec.Top = 100;
        spec.Right = c.width;
        spec.Bottom = 100 + c.height;
        TBMObject &h = AddText(spec);
        h.IdealWidth = c.idealWidth;
        const TTextLayoutResult r = RecalcGroupGeometry(Job(), 1);
        // Factors are held as 6-byte reals.
        EXPECT_EQ(r.FactorX, RoundToReal6(c.fx)) << c.what;
        EXPECT_EQ(r.FactorY, RoundToReal6(c.fy)) << c.what;
        EXPECT_EQ(Char(1, 3).ScaleX, r.FactorX) << c.what;
        EXPECT_EQ(Char(1, 3).ScaleY, r.FactorY) << c.what;
        // Fitted texts keep their frame and start at its top.
        EXPECT_EQ(FrameOf(h), (TRectL{0, 100, c.width, 100 + c.height})) << c.what;
        // nearbyint rounds halves to even by default: 0.5 x 999 = 499.5 becomes 500, and 0.5 x
        // 1499 = 749.5 becomes 750.
        EXPECT_EQ(Char(1, 1).YR, 100 + std::int32_t(std::nearbyint(c.fy * c.size))) << c.what;
    }
}

TEST_F(TextLayout, TheJobFactorReplacesTheIdealWidthWhileTextFitIsOn)
{
    TextSpec spec;
    spec.Lines = {"AAA"};
    spec.Flags = Fixed | IdealWidth;
    spec.Right = 2000;
    spec.Bottom = 2000;
    AddText(spec).IdealWidth = 0.8;
    // Mode 1 applies the job's one factor, so the header's 0.8 is ignored and the 300 wide A
    // becomes 0.75 x 300 = 225. The frame of 2000 is wide enough for either factor.
    Job().CondensingMode = 1;
    Job().CondensingFactor = 0.75;
    EXPECT_EQ(RecalcGroupGeometry(Job(), 1).FactorX, 0.75);
    EXPECT_EQ(Char(1, 1).XR, 225);
}

TEST_F(TextLayout, LastCharacterOfALineCountsWithoutSpacingAndKeepsItsOwn)
{
    TextSpec spec;
    spec.Lines = {"AA", "B"};
    spec.CharSpacing = 1.5;
    AddText(spec);
    RecalcGroupGeometry(Job(), 1);
    EXPECT_EQ(FrameOf(Char(1, 1)).Right - FrameOf(Char(1, 1)).Left, 550);
    EXPECT_EQ(FrameOf(Char(1, 2)).Right - FrameOf(Char(1, 2)).Left, 300);
    EXPECT_EQ(FrameOf(Char(1, 3)).Right - FrameOf(Char(1, 3)).Left, 200);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(Char(1, k).CharSpacing, 1.5) << k;
}

TEST_F(TextLayout, SuperscriptTakesTheHeaderSizeInHeightAndItsOwnScaledSizeInWidth)
{
    TextSpec spec;
    spec.Lines = {"AA"};
    AddText(spec);
    TBMObject &raised = Char(1, 2);
    raised.TextFlags.Bits = Superscript;
    raised.Size = 3000; // would make the line 3000 high if it counted itself
    EXPECT_EQ(GetGroupLineHeight(Job(), 1, 1), 1000);
    EXPECT_EQ(MeasureEngravingLine(Job(), 1, 1), 300 + 450); // 0.5 x 3000 high
}

TEST_F(TextLayout, TrueTypeTextsMeasureThroughTheHook)
{
    TextSpec spec;
    spec.Lines = {"AA"};
    spec.TrueType = 1;
    spec.CharSpacing = 1.2;
    spec.Flags = Fixed | Left;
    AddText(spec);
    EXPECT_EQ(GetGroupTextWidth(Job(), 1), 1); // nothing to measure with yet

    TrueTypeMeasureHooks.CharAdvance = [](const QString &face, std::int32_t height, std::uint8_t, char16_t ch) {
        EXPECT_EQ(face, QString::fromLatin1(TestFontName));
        return ch == u' ' ? height / 4 : height * 2 / 5;
    };
    // The measured width leaves letter spacing out, 2 x 400, while the placed frames include 50
    // for both characters, the last one too. With an engraving font a line's last character gets
    // no spacing.
    EXPECT_EQ(GetGroupTextWidth(Job(), 1), 800);
    RecalcGroupGeometry(Job(), 1);
    // Each character adds 0.2 x the header's 250 wide space.
    EXPECT_EQ(FrameOf(Char(1, 1)), (TRectL{0, 0, 450, 1000}));
    EXPECT_EQ(FrameOf(Char(1, 2)), (TRectL{450, 0, 900, 1000}));
}

TEST_F(TextLayout, VariableTextsAndBarcodesPlaceNoCharacters)
{
    TextSpec spec;
    spec.Lines = {"AB"};
    // Bit 0 makes the text variable. Its header still takes the measured width of 300 + 200, but
    // character objects that exist are left where they are.
    spec.Flags = 0x1;
    spec.Right = 3000;
    spec.Bottom = 3000;
    TBMObject &h = AddText(spec);
    Char(1, 1).XL = 77;
    EXPECT_TRUE(RecalcGroupGeometry(Job(), 1).Laid);
    EXPECT_EQ(h.Width, 500);
    EXPECT_EQ(Char(1, 1).XL, 77);

    h.FontType = FontKind::Barcode;
    // For a barcode the layout takes the frame from the header's own width and reports Laid as
    // false. The text width falls back to 1, as it does for TrueType before a hook is set.
    h.Width = 4000;
    EXPECT_FALSE(RecalcGroupGeometry(Job(), 1).Laid);
    EXPECT_EQ(h.XR, 4000);
    EXPECT_EQ(GetGroupTextWidth(Job(), 1), 1);
}

TEST_F(TextLayout, TextFitPerLineHeightKeepsTheSelectionAndTheJobFactor)
{
    // Two texts 500 high share the smaller ideal width; the 300 high one keeps its own.
    const struct {
        std::int32_t size;
        double ideal;
    } texts[] = {{500, 0.8}, {500, 0.6}, {300, 0.9}};
    // A text adds a header and two characters, so the headers lie at indices 1, 4 and 7, which the
    // checks below use.
    for (int g = 1; g <= 3; ++g) {
        TextSpec spec;
        spec.Group = g;
        spec.Lines = {"AB"};
        spec.Size = texts[g - 1].size;
        spec.Flags = Fixed | IdealWidth;
        spec.Top = g * 1000;
        spec.Right = 5000;
        spec.Bottom = g * 1000 + 900;
        AddText(spec).IdealWidth = texts[g - 1].ideal;
    }
    TBMObject &firstHeader = Job().Items(1);
    firstHeader.Marked = 1;
    Job().CondensingMode = 2;
    Job().CondensingFactor = 1.0;
    ApplyJobTextFit(Job());
    EXPECT_EQ(Char(1, 1).ScaleX, RoundToReal6(0.6));
    EXPECT_EQ(Char(2, 1).ScaleX, RoundToReal6(0.6));
    EXPECT_EQ(Char(3, 1).ScaleX, RoundToReal6(0.9));
    EXPECT_EQ(Job().CondensingFactor, 1.0);
    EXPECT_EQ(MarkedIndices(), std::vector<int>{1});

    // Mode 1 takes one minimum over all three texts, min(0.8, 0.6, 0.9) = 0.6, so the 300 high
    // text is narrowed too.
    Job().CondensingMode = 1;
    ApplyJobTextFit(Job());
    EXPECT_EQ(Char(3, 1).ScaleX, RoundToReal6(0.6));
    EXPECT_EQ(GetMinTextFactor(Job()), RoundToReal6(0.6));
    // Still 0.9 although this text's characters were just scaled to 0.6: the minimum does not come
    // from the factors last applied.
    EXPECT_EQ(GetMinTextFactorForHeight(Job(), Job().Items(7)), RoundToReal6(0.9));
}

TEST_F(TextLayout, CharactersAreFoundWhereverTheyLieAndTheFirstOfANumberCounts)
{
    TextSpec spec;
    spec.Lines = {"AB"};
    AddText(spec);                         // 1 header, 2 "A", 3 "B"
    Job().MoveObject(3, 1);                // "B" before its header
    TBMObject &stray = AddRect(0, 0, 5, 5, 1); // a second number 1, later in the list
    stray.GroupIndex = 1;
    stray.XL = 4444;

    // After the move the list reads "B", header, "A", rectangle. Chars.At goes by GroupIndex, not
    // by list position, and gives null past the last character.
    const TTextGroupFound found = FindTextGroup(Job(), 1);
    ASSERT_EQ(found.Header, &Job().Items(2));
    EXPECT_EQ(found.Chars.At(1), &Job().Items(3));
    EXPECT_EQ(found.Chars.At(2), &Job().Items(1));
    EXPECT_EQ(found.Chars.At(3), nullptr);
    const TTextGroupIndex index(Job());
    EXPECT_EQ(index.Header(1), found.Header);
    EXPECT_EQ(index.Chars(1, 2).At(1), found.Chars.At(1));
    EXPECT_EQ(index.Chars(1, 2).At(2), found.Chars.At(2));

    RecalcGroupGeometry(Job(), 1, &index);
    EXPECT_EQ(Job().Items(1).XL, 300);
    EXPECT_EQ(stray.XL, 4444);
}

TEST_F(TextLayout, TrueTypeTextsGetTheirRealWidth)
{
    TextSpec spec;
    spec.Lines = {"II"};
    spec.TrueType = 1;
    spec.Flags = Fixed | Left;
    AddText(spec).FontName = QStringLiteral("Arial");
    Char(1, 1).FontName = QStringLiteral("Arial");
    Char(1, 2).FontName = QStringLiteral("Arial");
    TrueTypeMeasureHooks.CharAdvance = TrueTypeCharAdvance;
    // "I" of Liberation Sans: 569 units wide on an "M" 1409 high.
    const std::int32_t i = TrueTypeCharAdvance(QStringLiteral("Arial"), 1000, 0, u'I');
    EXPECT_NEAR(i, 569.0 * 1000 / 1409, 1);
    EXPECT_EQ(GetGroupTextWidth(Job(), 1), 2 * i);
    RecalcGroupGeometry(Job(), 1);
    EXPECT_EQ(Char(1, 2).XR - Char(1, 1).XL, 2 * i);
}

namespace {

// A variable text "AB" of group 1 over (0, 0, 3000, 3000) and a rectangle,
// grouped into group 9 when `grouped`; returns the text's header.
TBMObject &VariableTextBesideARectangle(bool grouped)
{
    TextSpec spec;
    spec.Lines = {"AB"};
    spec.Flags = 0x1;
    spec.Right = 3000;
    spec.Bottom = 3000;
    TBMObject &h = AddText(spec);
    // A variable text keeps no characters: its header is all of it.
    while (Job().Items(Job().Count() - 1).Kind == ObjectKind::Character)
        Job().DeleteObject(Job().Count() - 1);
    TBMObject &r = AddRect(5000, 0, 6000, 1000);
    if (grouped) {
        h.Marked = r.Marked = 1;
        ObjectSelection->GroupMarked(9, 1);
    }
    // Marks are set again after grouping so that the header alone is selected. The last object is
    // cleared as well, whatever grouping left there; ungrouped, it is the rectangle again.
    h.Marked = 1;
    r.Marked = 0;
    Job().Items(Job().Count() - 1).Marked = 0;
    return h;
}

} // namespace

TEST_F(TextLayout, AGroupedVariableTextIsLaidOutAsWhenItStoodAlone)
{
    const auto frameAfterEdit = [](bool grouped) {
        TBMObject &h = VariableTextBesideARectangle(grouped);
        EXPECT_EQ(IsMemberHeader(h), grouped);
        // A new height for a frame that keeps its size: the frame follows
        // about its anchor.
        h.TextFlags.Bits |= ShrinkHeight;
        h.Height = 2000;
        RecalcMarkedTextGroups(Job());
        return TRectL{h.XL, h.YL, h.XR, h.YR};
    };
    const TRectL alone = frameAfterEdit(false);
    // Guards against an empty match: two frames that both stayed 3000 high would be equal as well.
    EXPECT_EQ(alone.Bottom - alone.Top, 2000);
    ResetEditor();
    NewEditor();
    EXPECT_EQ(frameAfterEdit(true), alone);
}

TEST_F(TextLayout, AGroupedHeaderPlacesOnlyTheCharactersMadeFromIt)
{
    TBMObject &h = VariableTextBesideARectangle(true);
    // Characters as output makes them: the header's group and links.
    for (int k = 1; k <= 2; ++k) {
        auto c = std::make_unique<TBMObject>();
        TBMJob::CopyObject(h, *c);
        c->Kind = ObjectKind::Character;
        c->Lines = QStringList{QStringLiteral("A")};
        c->GroupIndex = k;
        c->Links = h.Links;
        // Zero width stands for a character not yet placed; the layout gives it a real width,
        // which the count below looks for.
        c->XL = c->XR = -5;
        Job().AddObject(std::move(c));
    }
    // A letter of another text of the group, numbered 1 as well.
    TextSpec other;
    other.Group = 4;
    other.Lines = {"A"};
    AddText(other);
    // Looked up while it is still in group 4. It then joins group 9 as another number 1, and its
    // Links are what tell it from the header's own characters.
    TBMObject &foreign = Char(4, 1);
    foreign.Group = 9;
    foreign.Links = {{4, 1, 0}};
    foreign.XL = foreign.XR = -7;
    // Clears the variable bit, because a variable text places no characters. The new line "AA"
    // matches the two character objects made above.
    h.TextFlags.Bits = Fixed;
    h.Lines = QStringList{QStringLiteral("AA")};
    EXPECT_TRUE(RecalcHeaderGeometry(Job(), h).Laid);
    int placed = 0;
    for (int i = 1; i < Job().Count(); ++i) {
        const TBMObject &o = Job().Items(i);
        if (o.Kind == ObjectKind::Character && o.Links == h.Links && o.XR > o.XL)
            ++placed;
    }
    EXPECT_EQ(placed, 2);
    EXPECT_EQ(foreign.XL, -7);
}

TEST_F(TextLayout, AligningAGroupedVariableTextLeavesTheGroupsOtherMembers)
{
    TBMObject &h = VariableTextBesideARectangle(true);
    TBMObject &rect = Job().Items(Job().IndexOf(&h) + 1);
    ASSERT_EQ(rect.Kind, ObjectKind::Rectangle);
    const std::uint32_t before = rect.TextFlags.Bits;
    // Alignment 2 sets the centre bit on the marked header. The rectangle shares its group but is
    // not marked, and must keep its flags.
    SetMarkedTextAlignment(Job(), 2);
    EXPECT_TRUE(h.TextFlags.Bits & Centre);
    EXPECT_EQ(rect.TextFlags.Bits, before);
}
