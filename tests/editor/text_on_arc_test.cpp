#include "editor/object_selection.h"
#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "render/text_on_arc.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "text_test_font.h"

#include <gtest/gtest.h>

using namespace lx;
using namespace lx::test;

namespace {

constexpr std::uint32_t Fixed = 1u << 1;
constexpr std::uint32_t Centre = 1u << 8;
constexpr std::uint32_t Start = 1u << 9;
constexpr std::uint32_t End = 1u << 10;

// Radius 4500 and height 1000 put the middle of the band on a circle of
// 5000 around (10000, 8000).
class ArcText : public ::testing::Test {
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

    static TBMObject &AddArcText(std::int32_t group, const QString &text, std::uint32_t align, std::int32_t start,
                                 std::int32_t end, std::uint8_t arcMode = 0)
    {
        TextSpec spec;
        spec.Group = group;
        spec.Lines = {text};
        spec.Flags = Fixed | align;
        TBMObject &h = AddText(spec);
        h.Radius = 4500;
        h.CenterX = 10000;
        h.CenterY = 8000;
        h.ArcStart = start;
        h.ArcEnd = end;
        h.ArcMode = arcMode;
        return h;
    }

    static TRectL FrameOf(const TBMObject &o) { return {o.XL, o.YL, o.XR, o.YR}; }

    std::unique_ptr<QTemporaryDir> m_font;
};

} // namespace

TEST_F(ArcText, CentredOnTheLeftRangeThatPassesZero)
{
    // "Links" runs from 270 over 0 to 90 degrees, that is to 450: its
    // middle, 360, points left of the centre. "B" is the middle of "ABA".
    TBMObject &h = AddArcText(1, "ABA", Centre, 2700, 900);
    Char(1, 1).Slant = 50;
    Char(1, 1).Radius = 7;
    RecalcGroupGeometry(Job(), 1);
    EXPECT_EQ(FrameOf(Char(1, 2)), (TRectL{4900, 7500, 5100, 8500}));
    EXPECT_EQ(Char(1, 2).Rotation, -2700);
    // The outer characters mirror each other about the middle.
    EXPECT_EQ(FrameOf(Char(1, 1)), (TRectL{4856, 7750, 5156, 8750}));
    EXPECT_EQ(FrameOf(Char(1, 3)), (TRectL{4856, 7250, 5156, 8250}));
    EXPECT_EQ(Char(1, 1).Rotation, -2671);
    EXPECT_EQ(Char(1, 3).Rotation, -2729);
    EXPECT_EQ(Char(1, 1).Slant, 0);
    EXPECT_EQ(Char(1, 1).Radius, 0);
    // The header covers the circle it stands on, anchored at the centre.
    EXPECT_EQ(FrameOf(h), (TRectL{5500, 3500, 14500, 12500}));
    EXPECT_EQ((TRectL{h.UXL, h.UYL, h.UXR, h.UYR}), FrameOf(h));
    EXPECT_EQ((TPoint{h.AnchorX, h.AnchorY}), (TPoint{10000, 8000}));
}

TEST_F(ArcText, EndAlignedTextEndsAtTheEndOfTheRange)
{
    // The range ends at 450 degrees, straight above the centre: "AB" ends there.
    AddArcText(1, "AB", End, 2700, 900);
    RecalcGroupGeometry(Job(), 1);
    EXPECT_EQ(FrameOf(Char(1, 1)), (TRectL{9500, 2512, 9800, 3512}));
    EXPECT_EQ(FrameOf(Char(1, 2)), (TRectL{9800, 2501, 10000, 3501}));
    EXPECT_EQ(Char(1, 1).Rotation, -3560);
    EXPECT_EQ(Char(1, 2).Rotation, -3589);
}

TEST_F(ArcText, ReversedTextWalksBackAndTurnsHalfRound)
{
    AddArcText(1, "AB", Start, 0, 1800, 4);
    AddArcText(2, "BA", Start, 0, 1800);
    RecalcGroupGeometry(Job(), 1);
    RecalcGroupGeometry(Job(), 2);
    // Reversed "AB" stands where "BA" stands, each character turned 180 degrees more.
    EXPECT_EQ(FrameOf(Char(1, 2)), FrameOf(Char(2, 1)));
    EXPECT_EQ(FrameOf(Char(1, 1)), FrameOf(Char(2, 2)));
    EXPECT_EQ(FrameOf(Char(2, 1)), (TRectL{4901, 7400, 5101, 8400}));
    EXPECT_EQ(Char(2, 1).Rotation, 889);
    EXPECT_EQ(Char(1, 2).Rotation, 889 + 1800);
    EXPECT_EQ(Char(1, 1).Rotation, Char(2, 2).Rotation + 1800);
}

TEST_F(ArcText, WithoutAlignmentTheTextStartsAtTheRangeStart)
{
    AddArcText(1, "AB", 0, 0, 1800);
    AddArcText(2, "AB", Start, 0, 1800);
    RecalcGroupGeometry(Job(), 1);
    RecalcGroupGeometry(Job(), 2);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(FrameOf(Char(1, k)), FrameOf(Char(2, k))) << k;
        EXPECT_EQ(Char(1, k).Rotation, Char(2, k).Rotation) << k;
    }
}

TEST_F(ArcText, TheLastCharacterOfTheWalkAddsNoSpacing)
{
    // TrueType advances leave letter spacing to the layout.
    TrueTypeMeasureHooks.CharAdvance = [](const QString &, std::int32_t, std::uint8_t, char16_t ch) {
        return ch == u' ' ? 500 : 300;
    };
    auto layout = [](double spacing1, double spacing2) {
        NewEditor();
        AddArcText(1, "AA", End, 1800, 3600);
        for (int k = 1; k <= 2; ++k) {
            Char(1, k).TrueType = 1;
        }
        Char(1, 1).CharSpacing = spacing1;
        Char(1, 2).CharSpacing = spacing2;
        RecalcGroupGeometry(Job(), 1);
        return std::pair{FrameOf(Char(1, 1)), FrameOf(Char(1, 2))};
    };
    const auto plain = layout(1.0, 1.0);
    EXPECT_EQ(layout(1.0, 3.0), plain);
    const auto spaced = layout(1.5, 1.0);
    EXPECT_EQ(spaced.second, plain.second); // still ends at the end of the range
    EXPECT_NE(spaced.first, plain.first);   // half a space further back
}

TEST_F(ArcText, OnlyTheFirstLineIsPlaced)
{
    TextSpec spec;
    spec.Lines = {"A", "B"};
    TBMObject &h = AddText(spec);
    h.Radius = 4500;
    h.CenterX = 10000;
    h.CenterY = 8000;
    Char(1, 2).XL = 123;
    Char(1, 2).Rotation = 45;
    LayoutTextOnArc(Job(), h);
    EXPECT_EQ(Char(1, 2).XL, 123);
    EXPECT_EQ(Char(1, 2).Rotation, 45);
    EXPECT_NE(Char(1, 1).Rotation, 0);
}
