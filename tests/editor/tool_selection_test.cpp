// Choosing tools, the drill toolbar's checks, Tab, and the cursor pictures.
#include "surface_fixture.h"

#include "editor/tool_cursors.h"
#include "editor/tool_selection.h"

namespace lx::test {
namespace {

using ToolSelectionTest = SurfaceFixture;

// The second argument of ChooseTool tells whether an output is running. The marks are set only
// once, so the choice that clears them, Circle with no output, has to follow the three that keep
// them.
TEST_F(ToolSelectionTest, DrawingToolsClearTheSelectionUnlessAnOutputRuns)
{
    TSurfaceTools tools;
    TBMObject &a = AddRect(1000, 1000, 2000, 2000);
    TBMObject &b = AddRect(3000, 1000, 4000, 2000);
    const auto markBoth = [&] {
        a.Marked = 1;
        b.Marked = 1;
    };
    SurfaceCursor cursor = SurfaceCursor::Arrow;
    tools.Hooks.SetCursor = [&](SurfaceCursor c) { cursor = c; };

    markBoth();
    tools.ChooseTool(Tool::Mark, false);
    EXPECT_EQ(MarkedCount(), 2);
    EXPECT_EQ(cursor, SurfaceCursor::Cross);
    tools.ChooseTool(Tool::Drill, false);
    EXPECT_EQ(MarkedCount(), 2);
    EXPECT_EQ(cursor, SurfaceCursor::Drill);
    tools.ChooseTool(Tool::Rectangle, true);
    EXPECT_EQ(MarkedCount(), 2);
    EXPECT_EQ(tools.ToolInUse(), Tool::Rectangle);
    tools.ChooseTool(Tool::Circle, false);
    EXPECT_EQ(MarkedCount(), 0);
    EXPECT_EQ(cursor, SurfaceCursor::Circle);
    // The zoom tool is not chosen while an output runs.
    tools.ChooseTool(Tool::ZoomIn, true);
    EXPECT_EQ(tools.ToolInUse(), Tool::Circle);
}

// Both functions take the diameter first and the tool width second, and the field just left wins:
// a width of 6 raises the diameter 5 to 6, a diameter of 3 lowers the width 4 to 3. Message 228
// goes with a changed diameter, 229 with a changed width, 0 with neither.
TEST(DrillToolbarTest, LeavingAnEditKeepsTheDiameterAtLeastTheToolWidth)
{
    TDrillEditCheck c = ToolWidthExit(QStringLiteral("5"), QStringLiteral("6"));
    EXPECT_EQ(c.Diameter, QStringLiteral("6"));
    EXPECT_EQ(c.Message, 228);
    c = DrillDiameterExit(QStringLiteral("3"), QStringLiteral("4"));
    EXPECT_EQ(c.ToolWidth, QStringLiteral("3"));
    EXPECT_EQ(c.Message, 229);
    // Text that is no number, or an empty field, is replaced by the value of the other field.
    c = DrillDiameterExit(QStringLiteral("abc"), QStringLiteral("1"));
    EXPECT_EQ(c.Diameter, QStringLiteral("1"));
    EXPECT_EQ(c.Message, 228);
    c = ToolWidthExit(QStringLiteral("5"), QStringLiteral(""));
    EXPECT_EQ(c.ToolWidth, QStringLiteral("5"));
    EXPECT_EQ(c.Message, 229);
    c = ToolWidthExit(QStringLiteral("5"), QStringLiteral("1.5"));
    EXPECT_EQ(c.Message, 0);
    EXPECT_EQ(c.Diameter, QStringLiteral("5"));
    EXPECT_EQ(c.ToolWidth, QStringLiteral("1.5"));
}

TEST_F(ToolSelectionTest, TabMarksTheNextObjectAndWholeGroups)
{
    // The plate holds index 0, so the rectangles get the indices 1 to 5.
    for (int i = 0; i < 5; ++i)
        AddRect(1000 * i, 0, 1000 * i + 500, 500);
    const auto marked = [&] {
        std::vector<int> out;
        for (int i = 1; i < Job().Count(); ++i)
            if (Job().Items(i).Marked)
                out.push_back(i);
        return out;
    };
    ASSERT_TRUE(StepSelection(Selection(), Job()));
    EXPECT_EQ(marked(), std::vector<int>{1});
    Job().Items(1).Marked = 0;
    Job().Items(3).Marked = 1;
    StepSelection(Selection(), Job());
    EXPECT_EQ(marked(), std::vector<int>{4});
    Job().Items(4).Marked = 0;
    // From the last object the step wraps round to index 1, past the plate.
    Job().Items(5).Marked = 1;
    StepSelection(Selection(), Job());
    EXPECT_EQ(marked(), std::vector<int>{1});

    // A character of a text brings its header and the other characters.
    for (int i = 1; i <= 3; ++i) {
        // The header becomes index 6 with x from 0 to 900, the characters 7 and 8 with 0 to 300
        // and 300 to 600.
        TBMObject &o = i == 1 ? AddRect(0, 1000, 900, 1500) : AddRect(300 * (i - 2), 1000, 300 * (i - 1), 1500);
        o.Group = 7;
        o.Kind = i == 1 ? ObjectKind::DataHeader : ObjectKind::Character;
    }
    Selection().UnmarkAll();
    Job().Items(5).Marked = 1;
    // The step from 5 reaches 6, and group 7 brings 7 and 8 along.
    StepSelection(Selection(), Job());
    EXPECT_EQ(marked(), (std::vector<int>{6, 7, 8}));
}

TEST_F(ToolSelectionTest, TabOnAnEmptyPlateDoesNothing)
{
    EXPECT_FALSE(StepSelection(Selection(), Job()));
}

TEST(ToolCursorTest, EveryDrawingCursorIsAPictureWithItsHotSpotOnTheCross)
{
    // The numbers are cast straight to the enum, so the drawing cursors must keep the values 10 to
    // 18 without a gap.
    for (int n = 10; n <= 18; ++n) {
        const QImage picture = DrawingCursorPicture(SurfaceCursor(n));
        ASSERT_FALSE(picture.isNull()) << n;
        EXPECT_EQ(picture.pixelColor(6, 6), QColor(Qt::black)) << n;
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << n;
    }
    EXPECT_TRUE(DrawingCursorPicture(SurfaceCursor::Cross).isNull());
    EXPECT_EQ(ToolCursor(Tool::ZoomIn), SurfaceCursor::Zoom);
    EXPECT_EQ(ToolCursor(Tool::NodeEdit), SurfaceCursor::Cross);
    EXPECT_EQ(HandleDragCursor(3), SurfaceCursor::SizeNS);
}

} // namespace
} // namespace lx::test
