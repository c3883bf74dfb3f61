/*
 * Checks how the property getters sum up a marked selection and how the setters spread a value
 * over it. The fixture builds one fixed mix of shapes, texts and a nested group, and the tests
 * change single items to see which units a getter compares. Getters return whether the units agree
 * and write a value through a reference, and that value on disagreement or an empty selection
 * differs from getter to getter. Setters work on the marked objects or, in those that take a
 * nonzero group number, on that group's objects. The layout test also installs a font and hooks,
 * which is why the teardown resets more than the editor.
 */
#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/object_selection.h"
#include "editor/selection_edit_hooks.h"
#include "editor/selection_properties.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "text_test_font.h"

#include <gtest/gtest.h>

#include <functional>

using namespace lx;
using namespace lx::test;

namespace {

// A selection of every kind of unit, all marked:
//   1 circle, 2 polyline: ungrouped;
//   3 circle, 4 text header (group 5), 5-6 its characters, 7 header: the
//     user group 9 into which text 5 was grouped (5 is nested);
//   8 text header (group 6), 9-10 its characters;
//   11 rectangle with a corner radius.
// Outer units are 1, 2, 7, 8, 11; top-level units 1, 2, 4, 7, 8, 11.
class MixedSelection : public ::testing::Test {
protected:
    // The order of the Add calls fixes the indices that IsOuter, IsTop and the tests use, so a new
    // object belongs at the end.
    void SetUp() override
    {
        NewEditor();
        AddRect(0, 0, 1000, 500).Kind = ObjectKind::Circle;
        AddRect(0, 0, 1000, 500).Kind = ObjectKind::Polyline;
        TBMObject &member = AddRect(0, 0, 123, 45, 9);
        member.Kind = ObjectKind::Circle;
        // Links are written by hand here, without the grouping code, so these tests do not depend
        // on it.
        member.Links = {{0, 1, 0}};
        AddFixedText(5, 0, 0, 400, 100, 2);
        for (int k = 5; k <= 6; ++k) {
            TBMObject &c = Job().Items(k);
            // Saves text 5 and the character's number before Group is overwritten. Header 4 keeps
            // Group 5, which makes the text nested.
            c.Links = {{5, c.GroupIndex, 0}};
            c.Group = 9;
        }
        auto header = std::make_unique<TBMObject>();
        header->Kind = ObjectKind::DataHeader;
        header->Group = 9;
        header->GroupOption = 1;
        // Equal to the anchor of the other objects, so the anchor test starts from agreement.
        header->AnchorPos = 1;
        Job().AddObject(std::move(header));
        AddFixedText(6, 0, 0, 1000, 500, 2);
        AddRect(0, 0, 1000, 500).Radius = 50;
        for (int i = 1; i < Job().Count(); ++i) {
            TBMObject &o = Job().Items(i);
            o.Marked = 1;
            // Inner objects get 400, so a width getter that wrongly included one of them would
            // report disagreement.
            o.Width = IsOuter(i) ? 1000 : 400;
            o.Height = 500;
        }
        // The hand-made links must form a valid job before a test relies on them.
        ASSERT_EQ(GroupInvariantViolations(Job()), QStringList());
    }
    void TearDown() override
    {
        SelectionEditHooks = TSelectionEditHooks{};
        ResetTextMeasuring();
        ResetEditor();
    }

    // Tied to the indices built in SetUp. The two sets differ only in item 4, the header of the
    // nested text.
    static bool IsOuter(int i) { return i == 1 || i == 2 || i == 7 || i == 8 || i == 11; }
    static bool IsTop(int i) { return IsOuter(i) || i == 4; }
    static TBMObject &At(int i) { return Job().Items(i); }
};

} // namespace

TEST_F(MixedSelection, SizeAndAnglesAgreeOverTheOuterUnitsOnly)
{
    // A start value outside the expected results shows that the getter really wrote something.
    std::int32_t v = -1;
    EXPECT_TRUE(GetCommonWidth(Job(), v));
    EXPECT_EQ(v, 1000);
    EXPECT_TRUE(GetCommonHeight(Job(), v));
    EXPECT_EQ(v, 500);

    At(4).Slant = 50; // the nested text's header
    At(5).Rotation = 900;
    EXPECT_TRUE(GetCommonSlant(Job(), v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(GetCommonRotation(Job(), v));

    // An outer unit that differs: not common, and the last one's value.
    At(2).Width = 800;
    EXPECT_FALSE(GetCommonWidth(Job(), v));
    // Item 2 has 800 and item 11 has 1000. The result comes from item 11, the last outer unit.
    EXPECT_EQ(v, 1000);
    At(11).Rotation = 450;
    EXPECT_FALSE(GetCommonRotation(Job(), v));
    EXPECT_EQ(v, 450);
}

TEST_F(MixedSelection, TextPropertiesAgreeOverTheTopLevelUnits)
{
    for (int i = 1; i < Job().Count(); ++i) {
        // Characters and the circle inside group 9 get other values, so agreement proves that they
        // are skipped.
        At(i).Size = IsTop(i) ? 700 : 300;
        At(i).FontName = IsTop(i) ? "X.QV2" : "Other";
        At(i).TrueType = 0;
    }
    // The flag now differs between units, but only the names decide whether the font is common.
    At(11).TrueType = 1;
    std::int32_t size = 0;
    EXPECT_TRUE(GetCommonTextSize(Job(), size));
    EXPECT_EQ(size, 700);
    QString name;
    std::uint8_t trueType = 9;
    EXPECT_TRUE(GetCommonFontName(Job(), name, trueType));
    EXPECT_EQ(name, "X.QV2");
    EXPECT_EQ(trueType, 1); // the last top-level unit's flag

    At(4).Size = 650; // the nested header is a top-level unit
    EXPECT_FALSE(GetCommonTextSize(Job(), size));
    // Size still reports the last unit's 700 on disagreement, whereas the font name below is
    // emptied.
    EXPECT_EQ(size, 700);
    At(4).FontName = "Y.QV2";
    EXPECT_FALSE(GetCommonFontName(Job(), name, trueType));
    EXPECT_EQ(name, "");

    // Texts carry flags and lines, the other units none.
    std::uint32_t flags = 1;
    EXPECT_FALSE(GetCommonFlags(Job(), flags));
    EXPECT_EQ(flags, 0u);
    std::int32_t lines = -1;
    EXPECT_FALSE(GetCommonLineCount(Job(), lines));
    EXPECT_EQ(lines, 0);
    // The rectangle's corner radius is the radius field too.
    std::int32_t radius = -1;
    // Compares the other units as well, whose radius is 0, and ends on the rectangle's 50. The
    // corner radius getter looks at the rectangle alone and so finds agreement.
    EXPECT_FALSE(GetCommonArcRadius(Job(), radius));
    EXPECT_EQ(radius, 50);
    EXPECT_TRUE(GetCommonCornerRadius(Job(), radius));
    EXPECT_EQ(radius, 50);

    std::uint8_t anchor = 9;
    EXPECT_TRUE(GetCommonAnchorPosition(Job(), anchor)); // AddRect and AddFixedText anchor top left
    EXPECT_EQ(anchor, 1);
    At(8).AnchorPos = 5;
    EXPECT_FALSE(GetCommonAnchorPosition(Job(), anchor));
    // On disagreement the anchor becomes 0, not the last unit's value.
    EXPECT_EQ(anchor, 0);

    std::uint8_t kind = 0;
    EXPECT_FALSE(GetCommonKind(Job(), kind));
    // Item 1 is a circle, and its kind is returned although the units disagree.
    EXPECT_EQ(kind, ObjectKind::Circle);
}

TEST_F(MixedSelection, EveryMarkedObjectCountsForColoursAndFontType)
{
    std::int32_t type = 5;
    EXPECT_TRUE(GetCommonFontType(Job(), type));
    EXPECT_EQ(type, 0);
    // A character is below the top level, so this would go unnoticed if only units were compared.
    At(9).FontType = 1; // one character
    EXPECT_FALSE(GetCommonFontType(Job(), type));
    EXPECT_EQ(type, 0);

    At(1).LineColor = 255;
    std::int32_t colour = -1;
    EXPECT_FALSE(GetCommonLineColor(Job(), colour));
    EXPECT_EQ(colour, 0);

    // Headers take no part in the fill type.
    for (int i = 1; i < Job().Count(); ++i)
        At(i).FillType = At(i).Kind == ObjectKind::DataHeader ? 2 : 1;
    std::uint8_t fill = 0;
    EXPECT_TRUE(GetCommonFillType(Job(), fill));
    EXPECT_EQ(fill, 1);

    std::uint8_t mode = 7;
    At(3).EngraveMode = 3;
    EXPECT_FALSE(GetCommonEngravingMode(Job(), mode));
    EXPECT_EQ(mode, 0); // the first object's

    At(1).EngraveParams.SPEED = 10;
    At(1).EngraveParams.START = 3; // not compared
    TEngraveParameters record;
    std::uint16_t mask = 0;
    EXPECT_TRUE(GetCommonParameterBlock(Job(), record, mask));
    // Each bit stands for a field that agrees. Item 1 differs in SPEED, which is bit 1, so 0x7FFF
    // loses 0x0002 and gives 0x7FFD. The call still returns true.
    EXPECT_EQ(mask, 0x7FFD);
    EXPECT_EQ(record.SPEED, 10);

    EXPECT_FALSE(IsLastMarkedText(Job())); // the rectangle
    // Without item 11 the last marked object is item 10, a character of text 6.
    At(11).Marked = 0;
    EXPECT_TRUE(IsLastMarkedText(Job())); // a character
}

TEST_F(MixedSelection, NothingMarked)
{
    for (int i = 1; i < Job().Count(); ++i)
        At(i).Marked = 0;
    std::int32_t type = 5;
    // An empty selection has no common answer: font type reports false with -1, while text size
    // and corner radius report true with 0.
    EXPECT_FALSE(GetCommonFontType(Job(), type));
    EXPECT_EQ(type, -1);
    std::int32_t size = 5;
    EXPECT_TRUE(GetCommonTextSize(Job(), size));
    EXPECT_EQ(size, 0);
    std::int32_t radius = 5;
    EXPECT_TRUE(GetCommonCornerRadius(Job(), radius));
    EXPECT_EQ(radius, 0);
    TEngraveParameters record;
    record.SPEED = 42;
    std::uint16_t mask = 1;
    EXPECT_FALSE(GetCommonParameterBlock(Job(), record, mask));
    // With nothing marked the caller's record is left as it was.
    EXPECT_EQ(record.SPEED, 42);
    EXPECT_FALSE(IsLastMarkedText(Job()));
}

TEST_F(MixedSelection, GroupSettersReachUnmarkedMembersAndNothingElse)
{
    for (int i = 1; i < Job().Count(); ++i)
        At(i).Marked = 0;
    // Gives the character a point so the test can see that setting the size discards its points.
    At(9).AddPoint({1, 1}, 1);
    SetTextSize(Job(), 6, 900);
    // Group 6 is items 8 to 10, header included, and they are reached although nothing is marked.
    for (int i = 1; i < Job().Count(); ++i)
        EXPECT_EQ(At(i).Size, i >= 8 && i <= 10 ? 900 : 0) << i;
    EXPECT_EQ(At(9).PointCount(), 0);

    At(2).Marked = 1;
    // Group 0 selects the marked objects instead. The name of 300 characters is cut to 255.
    SetFontName(Job(), 0, 1, QString(300, QLatin1Char('n')));
    EXPECT_EQ(At(2).FontName.size(), 255);
    EXPECT_EQ(At(2).TrueType, 1);
    EXPECT_EQ(At(1).FontName, "Arial");
}

TEST_F(MixedSelection, ColourAndKindSetters)
{
    SetLineColor(Job(), 0x112233);
    SetEngravingMode(Job(), 2);
    EXPECT_EQ(At(1).LineColor, 0x112233);
    EXPECT_EQ(At(1).LineColorCopy, 0x112233);
    SetEngravingMode(Job(), 0);
    EXPECT_EQ(At(1).EngraveMode, 0);
    // Mode 2 left the chosen colour alone, but mode 0 replaces it with 0xC0C0C0, in the fill copy
    // too.
    EXPECT_EQ(At(1).LineColor, 0xC0C0C0);
    EXPECT_EQ(At(1).FillColorCopy, 0xC0C0C0);

    // Only a barcode also takes the fill colour as its bar background, so item 1 keeps 0 there.
    At(11).FontType = FontKind::Barcode;
    SetFillColor(Job(), 0x0000FF);
    EXPECT_EQ(At(11).BarBackColor, 0x0000FF);
    EXPECT_EQ(At(1).BarBackColor, 0);

    SetFontType(Job(), 10);
    EXPECT_EQ(At(3).TrueType, 1);
    SetFontType(Job(), 0);
    EXPECT_EQ(At(3).TrueType, 0);

    // Border elements 18..23 go only to text headers.
    SetTextBorderFlags(Job(), 0xFFFFFFFFu);
    // 0x3F shifted by 18 is 0x00FC0000, six bits. With bit 1 the header holds 0x00FC0002, and the
    // other bits passed in are dropped.
    EXPECT_EQ(At(8).TextFlags.Bits, 0x2u | (0x3Fu << 18));
    EXPECT_EQ(At(7).TextFlags.Bits, 0u);

    TEngraveParameters record;
    record.SPEED = 5;
    record.DEPTH = 6;
    // The mask lets only bit 1 through, so SPEED is copied and DEPTH stays 0 although the record
    // holds 6.
    SetParameterBlock(Job(), record, 0x0002);
    EXPECT_EQ(At(1).EngraveParams.SPEED, 5);
    EXPECT_EQ(At(1).EngraveParams.DEPTH, 0);
}

TEST_F(MixedSelection, TextAlignmentLaysTheMarkedTextsOutAgain)
{
    // Held in a local so that whatever InstallTestFont returns lives until the test ends.
    auto font = InstallTestFont();
    for (int i = 8; i <= 10; ++i) {
        At(i).FontName = QString::fromLatin1(TestFontName);
        At(i).TrueType = 0;
        At(i).Size = 1000;
        At(i).CharSpacing = 1.0;
    }
    for (int i = 1; i < Job().Count(); ++i)
        At(i).Marked = i >= 8 && i <= 10;
    At(8).TextFlags.Include(5); // keeps its frame, 1000 wide
    At(8).Height = 2000;
    // All three hooks share this counter, so the 3 expected below is their sum.
    int calls = 0;
    SelectionEditHooks.RefillVariableTexts = [&] { ++calls; };
    EditorHooks.RefreshObjectSettings = [&](bool) { ++calls; };
    PainterHooks.RepaintSurface = [&] { ++calls; };

    SetMarkedTextAlignment(Job(), 3); // right
    EXPECT_TRUE(At(8).TextFlags.Has(10));
    EXPECT_TRUE(At(9).TextFlags.Has(10));
    EXPECT_EQ(At(10).XR, 1000); // "AA" ends at the frame's right edge
    // The two letters together are 600 wide, so right alignment in the 1000 wide frame starts the
    // first one at 400.
    EXPECT_EQ(At(9).XL, 400);
    EXPECT_EQ(calls, 3);
}
