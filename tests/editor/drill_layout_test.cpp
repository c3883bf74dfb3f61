// The drill wizard's layouts on a 200 x 100 mm plate, millimetres shown.
#include <gtest/gtest.h>

#include "editor/drill_layout.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/program_state.h"

namespace lx {
namespace {

using Frames = std::vector<TDrillObject>;

// Sizes here are millimetres; with the factor 100 that the tests pass to ComputeDrillLayout, the 3
// mm hole becomes 300 model units and the 5 mm distance becomes 500. Tests change single fields of
// the copy they get back.
TDrillWizardInput Holes(int type, int layout)
{
    TDrillWizardInput in;
    in.Type = type;
    in.Shape = DrillShape::Circle;
    in.Diameter = 3;
    in.Distance = 5;
    in.Layout = layout;
    return in;
}

TEST(DrillLayout, AutomaticLayoutsOfRoundHoles)
{
    struct Case {
        int layout;
        Frames frames;
    };
    // The distance runs from the plate edge to the centre of a hole: 500 less and plus the radius
    // of 150 gives 350 to 650. From the right edge it is 20000 - 500 = 19500, so 19350 to 19650.
    // Layouts 3 to 5 also use the plate's centre lines, at y = 5000 and x = 10000.
    const Case cases[] = {
        {1, {{350, 350, 650, 650}, {19350, 350, 19650, 650}, {350, 9350, 650, 9650}, {19350, 9350, 19650, 9650}}},
        {2, {{350, 350, 650, 650}, {19350, 350, 19650, 650}}},
        {3, {{350, 4850, 650, 5150}, {19350, 4850, 19650, 5150}}},
        {4, {{9850, 350, 10150, 650}, {9850, 9350, 10150, 9650}}},
        {5, {{9850, 350, 10150, 650}}},
    };
    for (const Case &c : cases) {
        const TDrillLayout out = ComputeDrillLayout(Holes(0, c.layout), 100, 20000, 10000);
        EXPECT_EQ(out.Frames, c.frames) << c.layout;
        EXPECT_EQ(out.EngraveMode, 1);
        // Without an allowance for the tool, the width handed on is 1, not 0.
        EXPECT_EQ(out.ToolWidth, 1);
    }
}

TEST(DrillLayout, CutOutAllowsForTheTool)
{
    TDrillWizardInput in = Holes(1, 1);
    in.UseToolWidth = true;
    in.Tool = 1;
    const TDrillLayout out = ComputeDrillLayout(in, 100, 20000, 10000);
    ASSERT_EQ(out.Frames.size(), 4u);
    // Half of the 100 unit tool comes off each side: 350 + 50 = 400 and 650 - 50 = 600. The tool's
    // outer edge then still meets the 3 mm circle.
    EXPECT_EQ(out.Frames[0], (TDrillObject{400, 400, 600, 600}));
    EXPECT_EQ(out.Frames[3], (TDrillObject{19400, 9400, 19600, 9600}));
    EXPECT_EQ(out.ToolWidth, 100);
    EXPECT_EQ(out.EngraveMode, 3);
    EXPECT_EQ(out.Colour, 0x800000);
    // Marking never allows for the tool.
    in.Type = 0;
    EXPECT_EQ(ComputeDrillLayout(in, 100, 20000, 10000).Frames[0], (TDrillObject{350, 350, 650, 650}));
}

TEST(DrillLayout, CircleOfHoles)
{
    TDrillWizardInput in = Holes(0, kDrillCircleLayout);
    in.CircleCount = 4;
    in.CircleRadius = 25;
    in.Shape = DrillShape::Point;
    const TDrillLayout out = ComputeDrillLayout(in, 100, 20000, 10000);
    // The ring is centred on the plate at (10000, 5000) with a radius of 2500. The first hole lies
    // at the largest Y and the rest follow in quarter turns. A point has no size, so both corners
    // of its frame coincide.
    EXPECT_EQ(out.Frames, (Frames{{10000, 7500, 10000, 7500},
                                  {7500, 5000, 7500, 5000},
                                  {10000, 2500, 10000, 2500},
                                  {12500, 5000, 12500, 5000}}));
    for (int n : {0, -3}) {
        in.CircleCount = n;
        EXPECT_TRUE(ComputeDrillLayout(in, 100, 20000, 10000).Frames.empty()) << n;
    }
}

TEST(DrillLayout, SlotsAndTheirCornerRadius)
{
    TDrillWizardInput in;
    in.Shape = DrillShape::Slot;
    in.SlotWidth = 5;
    in.SlotHeight = 3;
    in.DistanceX = 3;
    in.DistanceY = 3;
    in.Layout = 3;
    TDrillLayout out = ComputeDrillLayout(in, 100, 20000, 10000);
    // DistanceX puts the first centre at x = 300, and half the slot width of 500 on either side
    // gives 50 to 550. On the right the centre is 20000 - 300 = 19700.
    EXPECT_EQ(out.Frames, (Frames{{50, 4850, 550, 5150}, {19450, 4850, 19950, 5150}}));
    EXPECT_EQ(out.CornerRadius, 150);
    in.SlotWidth = 3;
    in.SlotHeight = 5; // upright: the radius is half the width
    EXPECT_EQ(ComputeDrillLayout(in, 100, 20000, 10000).CornerRadius, 150);
    in.Layout = kDrillCircleLayout;
    EXPECT_TRUE(ComputeDrillLayout(in, 100, 20000, 10000).Frames.empty());
}

TEST(DrillLayout, ManualPositionsAndPointsShiftedByTheTool)
{
    TDrillWizardInput in;
    in.Shape = DrillShape::Point;
    in.Type = 2;
    in.UseToolWidth = true;
    in.Tool = 0.4;
    in.AutoLayout = false;
    in.Positions = {{10, 20}, {12.5, 0}};
    const TDrillLayout out = ComputeDrillLayout(in, 100, 20000, 10000);
    // A point has no size to shrink, so taking half the tool, 20 units, off each side turns its
    // frame inside out: 1000 becomes left 1020 and right 980.
    EXPECT_EQ(out.Frames, (Frames{{1020, 2020, 980, 1980}, {1270, 20, 1230, -20}}));
}

TEST(DrillLayout, ObjectsAreMarkedNamedAndUndoneInOneStep)
{
    test::NewEditor(20000, 10000);
    test::AddRect(0, 0, 10, 10);
    ObjectSelection->SaveUndo();
    TDrillWizardInput in = Holes(1, 1);
    in.UseToolWidth = true;
    in.Tool = 1;
    ASSERT_EQ(CreateDrillObjects(test::Job(), ComputeDrillLayout(in, 100, 20000, 10000)), 4);
    ASSERT_EQ(test::Job().Count(), 6);
    // The plate is at index 0 and the rectangle at 1, so the first hole is at 2. The undo further
    // down takes this object out of the job, so the reference must not be read after it.
    const TBMObject &hole = test::Job().Items(2);
    EXPECT_EQ(hole.Kind, ObjectKind::DrillHole);
    EXPECT_EQ(hole.Width, 200);
    EXPECT_EQ(hole.EngraveParams.TOOLWIDTH, 100);
    EXPECT_EQ(hole.EngraveMode, 3);
    EXPECT_EQ(hole.Name, QStringLiteral("Drill"));
    EXPECT_TRUE(hole.Marked);
    EXPECT_EQ(hole.UseFillColor, 0);

    // The caller saves one undo step of the marked holes; undoing it removes them.
    ObjectSelection->SaveUndo();
    ObjectSelection->Undo();
    EXPECT_EQ(test::Job().Count(), 2);

    in.Shape = DrillShape::Point;
    CreateDrillObjects(test::Job(), ComputeDrillLayout(in, 100, 20000, 10000));
    const TBMObject &mark = test::Job().Items(2);
    EXPECT_EQ(mark.Kind, ObjectKind::DrillMark);
    ASSERT_EQ(mark.PointCount(), 2);
    // The first point is the near corner of the turned frame: centre 500 plus half the tool, 50.
    EXPECT_EQ(mark.Points[0].X, 550);
    EXPECT_EQ(mark.Points[1].Flag, 1);
    test::ResetEditor();
}

} // namespace
} // namespace lx
