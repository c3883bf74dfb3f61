/*
 * Checks the operations that change the marked objects together: moving, scaling by factors or by
 * a dragged handle, turning on the plate, aligning and setting rotations, with the anchor and
 * interpolation helpers beside them. A typical case adds objects to a fresh editor with a 1000 x
 * 800 plate, marks them, calls the operation and compares the resulting frames. Marks live on the
 * objects while the bounding rectangle lives in the global selection, so both must be set before a
 * call. The current job owns the objects; the tests keep plain references, taken anew after a
 * further NewEditor.
 */
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/selection_edit_hooks.h"
#include "editor/selection_transforms.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/screen_factors.h"
#include "text_test_font.h"

#include <gtest/gtest.h>

using namespace lx;
using namespace lx::test;

namespace {

class Transforms : public ::testing::Test {
protected:
    void SetUp() override { NewEditor(1000, 800); }
    void TearDown() override
    {
        // This global holds a lambda that captures a test's local counter by reference. It has to
        // be emptied before another test runs, or a later call would write to a dead variable.
        SelectionEditHooks = TSelectionEditHooks{};
        ResetTextMeasuring();
        ResetEditor();
    }

    TMarkObj &sel() { return *ObjectSelection; }
    static TRectL FrameOf(const TBMObject &o) { return {o.XL, o.YL, o.XR, o.YR}; }

    // Marks the objects as units marked in this order (mark numbers 1, 2, ...)
    // and makes the selection rectangle their frames' union.
    void Select(std::initializer_list<TBMObject *> objects)
    {
        int n = 0;
        for (TBMObject *o : objects) {
            o->Marked = 1;
            // Numbering starts at 1, so the first object listed becomes the reference that
            // AlignMarked aligns the others to.
            o->GroupIndex = ++n;
        }
        sel().RecalcBoundsFromFrames();
    }
};

// Copies the box computed from the points into the outline box too, so BoundsFromPoints has to run
// first. The returned reference stays valid after the move because only ownership passes to the
// job, not the object's address.
TBMObject &AddPolyline(std::initializer_list<TPoint> points)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Polyline;
    for (TPoint p : points)
        o->AddPoint(p, 1);
    o->BoundsFromPoints();
    o->UXL = o->XL;
    o->UYL = o->YL;
    o->UXR = o->XR;
    o->UYR = o->YR;
    o->AnchorPos = 1;
    o->UpdateAnchorPoint();
    TBMObject &ref = *o;
    Job().AddObject(std::move(o));
    return ref;
}

} // namespace

TEST_F(Transforms, MoveShiftsTheSelectionAndItsMarkedObjectsOnly)
{
    TBMObject &a = AddRect(100, 100, 200, 200);
    TBMObject &line = AddPolyline({{300, 300}, {400, 350}});
    TBMObject &loose = AddRect(500, 500, 600, 600);
    Select({&a, &line});
    int refreshed = 0;
    EditorHooks.RefreshObjectSettings = [&](bool) { ++refreshed; };
    SelectionEditHooks.UpdatePrintPanel = [&] { ++refreshed; };

    MoveMarked(sel(), 100, -50, 0, true);
    // The union before the move is 100,100 to 400,350; adding 100 and -50 gives 200,50 to 500,300.
    EXPECT_EQ(sel().Rect(), (TRectL{200, 50, 500, 300}));
    EXPECT_EQ(FrameOf(a), (TRectL{200, 50, 300, 150}));
    EXPECT_EQ((TPoint{a.AnchorX, a.AnchorY}), (TPoint{200, 50}));
    EXPECT_EQ(line.GetPoint(2), (TPolyPoint{500, 300, 1}));
    EXPECT_EQ(FrameOf(loose), (TRectL{500, 500, 600, 600}));
    EXPECT_EQ((TRectL{a.UXL, a.UYL, a.UXR, a.UYR}), (TRectL{100, 100, 200, 200})); // painter's business
    // Each of the two hooks adds one, so 2 means both panels were refreshed once.
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(UndoJob->Count(), 3); // an undo step of the two marked objects

    // Only object 3, and only while it is marked.
    MoveMarked(sel(), 10, 0, 3);
    // The loose rectangle was added third and is still unmarked, so naming it by number is not
    // enough to move it.
    EXPECT_EQ(loose.XL, 500);
    loose.Marked = 1;
    MoveMarked(sel(), 10, 0, 3);
    EXPECT_EQ(loose.XL, 510);
    EXPECT_EQ(a.XL, 200);
}

// The anchor is the point that stays put: 1 the top left, 5 the centre, 9 the bottom right. With 5
// the centre 200,300 stays and the 200 x 200 frame grows by 100 on each side, to 0,100 and
// 400,500.
TEST_F(Transforms, ScalingAboutAnAnchorOfTheSelection)
{
    struct Case {
        std::uint8_t anchor;
        TRectL frame;
    };
    // The rectangle 100..300 x 200..400 is the whole selection; doubled.
    for (const Case c : {Case{1, {100, 200, 500, 600}}, Case{5, {0, 100, 400, 500}}, Case{9, {-100, 0, 300, 400}}}) {
        NewEditor(1000, 800);
        TBMObject &r = AddRect(100, 200, 300, 400);
        r.ScaleX = 3;
        Select({&r});
        ScaleMarked(sel(), c.anchor, false, 2.0, 2.0);
        EXPECT_EQ(FrameOf(r), c.frame) << int(c.anchor);
        EXPECT_EQ(r.Width, 400);
        // The object's own factor of 3 does not survive: the new size goes into Width and the
        // factor returns to 1.
        EXPECT_EQ(r.ScaleX, 1.0);
    }
}

TEST_F(Transforms, ScalingATurnedObjectScalesItsOwnAxes)
{
    TBMObject &r = AddRect(0, 0, 100, 50);
    // Angles are in tenths of a degree, so this is a quarter turn. The horizontal factor 2 then
    // falls on the object's height, 50 to 100, and the width keeps its 100.
    r.Rotation = 900;
    Select({&r});
    ScaleMarked(sel(), 1, false, 2.0, 1.0);
    EXPECT_EQ(r.Width, 100);
    EXPECT_EQ(r.Height, 100);
}

TEST_F(Transforms, ScalingLeavesArcTextsAndCharactersAndScalesPolylinePoints)
{
    auto font = InstallTestFont();
    TextSpec spec;
    spec.Lines = {"A"};
    spec.Right = 300;
    spec.Bottom = 1000;
    TBMObject &arc = AddText(spec);
    arc.Radius = 500;
    TBMObject &c = Char(1, 1);
    c.XR = 300;
    TBMObject &line = AddPolyline({{0, 0}, {100, 40}});
    Select({&arc, &line});
    // Marked after Select, so the character gets no mark number of its own and does not count
    // towards the selection rectangle.
    c.Marked = 1;
    ScaleMarked(sel(), 1, true, 2.0, 0.5);
    EXPECT_EQ(arc.Width, 300);
    EXPECT_EQ(c.XR, 300);
    EXPECT_EQ(line.GetPoint(2), (TPolyPoint{200, 20, 1}));
    EXPECT_EQ(FrameOf(line), (TRectL{0, 0, 200, 20}));
}

TEST_F(Transforms, HandleDragsScaleAboutTheOppositeHandle)
{
    ScreenFactors.OriginX = 10; // pixels of model 0
    TBMObject &r = AddRect(0, 0, 100, 100);
    Select({&r});
    // Bottom-right handle (tool 13) dragged to (210, 160): about the top left.
    ScaleByHandleDrag(sel(), 13, 10, 0, 210, 160);
    // Taking off the origin of 10 pixels, the pointer is at 200,160. Measured from the fixed
    // corner 0,0 against a size of 100 x 100, that makes factors of 2 and 1.6.
    EXPECT_EQ(FrameOf(r), (TRectL{0, 0, 200, 160}));
    // The centre handle does nothing.
    ScaleByHandleDrag(sel(), 9, 10, 0, 500, 500);
    EXPECT_EQ(FrameOf(r), (TRectL{0, 0, 200, 160}));

    // A vertical line has no width to divide by: only its height changes.
    NewEditor(1000, 800);
    ScreenFactors.OriginX = 0;
    TBMObject &v = AddPolyline({{50, 0}, {50, 100}});
    Select({&v});
    ScaleByHandleDrag(sel(), 13, 50, 0, 80, 300);
    // The height goes from 100 to 300. The 30 pixels of sideways drag are ignored, so both points
    // stay at x 50.
    EXPECT_EQ(FrameOf(v), (TRectL{50, 0, 50, 300}));
    EXPECT_EQ(v.GetPoint(2), (TPolyPoint{50, 300, 1}));
}

TEST_F(Transforms, TurningOnThePlateMirrorsFramesThroughItsCentre)
{
    TBMObject &r = AddRect(100, 200, 300, 400);
    r.Rotation = 150;
    TBMObject &line = AddPolyline({{0, 0}, {100, 50}});
    Select({&r, &line});
    TurnMarkedOnPlate(sel(), 1800);
    // Half a turn about the centre of the 1000 x 800 plate: the new left is 1000 - 300 = 700 and
    // the new top 800 - 400 = 400.
    EXPECT_EQ(FrameOf(r), (TRectL{700, 400, 900, 600}));
    EXPECT_EQ((TRectL{r.UXL, r.UYL, r.UXR, r.UYR}), FrameOf(r));
    EXPECT_EQ(r.Rotation, 1950);
    EXPECT_EQ((TPoint{r.AnchorX, r.AnchorY}), (TPoint{700, 400}));
    // A polyline's points go with its frame.
    EXPECT_EQ(FrameOf(line), (TRectL{900, 750, 1000, 800}));
    // The points are shifted by the frame's own offset of 900,750 and not turned one by one;
    // turning would have put this first point at 1000,800.
    EXPECT_EQ(line.GetPoint(1), (TPolyPoint{900, 750, 1}));
}

TEST_F(Transforms, AligningToTheReference)
{
    struct Case {
        std::uint8_t h, v;
        TRectL moved;
    };
    // Reference 0..10 x 0..20; the other object is 5 x 6.
    const Case cases[] = {
        {1, 0, {0, 50, 5, 56}}, {2, 0, {3, 50, 8, 56}}, {3, 0, {5, 50, 10, 56}},
        {0, 1, {100, 0, 105, 6}}, {0, 2, {100, 7, 105, 13}}, {0, 3, {100, 14, 105, 20}},
    };
    for (const Case &c : cases) {
        NewEditor(1000, 800);
        TBMObject &ref = AddRect(0, 0, 10, 20);
        TBMObject &o = AddRect(100, 50, 105, 56);
        Select({&ref, &o});
        AlignMarked(sel(), c.h, c.v, false);
        EXPECT_EQ(FrameOf(o), c.moved) << int(c.h) << int(c.v);
        EXPECT_EQ(FrameOf(ref), (TRectL{0, 0, 10, 20}));
    }
}

TEST_F(Transforms, AligningOnThePlateCentresEveryUnitKeepingItsSize)
{
    TBMObject &a = AddRect(0, 0, 10, 20);
    TBMObject &b = AddRect(100, 50, 105, 57);
    const TBMObject &text = AddFixedText(4, 300, 300, 400, 340, 2);
    Select({&a, &b, &Job().Items(3)});
    // The text's members are marked without going through Select, which would number each as a
    // unit to be centred by itself.
    for (int k = 4; k <= 5; ++k)
        Job().Items(k).Marked = 1;
    AlignMarked(sel(), 0, 0, true);
    EXPECT_EQ(FrameOf(a), (TRectL{495, 390, 505, 410}));
    // The exact corner would be 497.5,396.5. The expected values are 498 and 396, the even
    // neighbour in both directions, so a change of rounding shows here.
    EXPECT_EQ(FrameOf(b), (TRectL{498, 396, 503, 403}));
    EXPECT_EQ(FrameOf(text), (TRectL{450, 380, 550, 420}));
    EXPECT_EQ(Job().Items(4).XL, 450); // the group moves with its header
}

TEST_F(Transforms, WithoutMarkNumberOneTheFirstMarkedUnitIsTheReference)
{
    TBMObject &a = AddRect(40, 0, 50, 10);
    TBMObject &b = AddRect(100, 50, 105, 56);
    sel().MarkAll(); // marks without numbering
    // With both numbers at 0 no unit holds number 1, and the reference falls to the rectangle
    // added first.
    a.GroupIndex = 0;
    b.GroupIndex = 0;
    AlignMarked(sel(), 1, 1, false);
    EXPECT_EQ(FrameOf(b), (TRectL{40, 0, 45, 6}));
}

TEST_F(Transforms, SetRotationByMode)
{
    TBMObject &loose = AddRect(0, 0, 10, 10);
    TBMObject &header = AddFixedText(3, 0, 0, 20, 10, 2);
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    // Mode 0 turns the marked text members but neither the loose rectangle nor the header,
    // although those are marked as well.
    SetRotation(Job(), 0, 900, 0);
    EXPECT_EQ(loose.Rotation, 0);
    EXPECT_EQ(header.Rotation, 0);
    EXPECT_EQ(Job().Items(3).Rotation, 900);
    // Mode 1 with 3, the number the text was made with, reaches the header; the loose rectangle
    // and member 4 keep their angles.
    SetRotation(Job(), 3, 450, 1);
    EXPECT_EQ(header.Rotation, 450);
    EXPECT_EQ(loose.Rotation, 0);
    EXPECT_EQ(Job().Items(4).Rotation, 900);
}

TEST_F(Transforms, PredominantAnchor)
{
    struct Case {
        std::vector<std::uint8_t> anchors;
        std::uint8_t expected;
    };
    // A tie goes to the higher anchor, as 1 against 9 gives 9 and 4 against 6 gives 6. With
    // nothing marked the answer is 9.
    const Case cases[] = {{{1, 1, 9}, 1}, {{1, 9}, 9}, {{}, 9}, {{2, 3, 5, 5}, 5}, {{4, 6}, 6}};
    for (const Case &c : cases) {
        NewEditor(1000, 800);
        for (std::uint8_t a : c.anchors) {
            TBMObject &o = AddRect(0, 0, 10, 10);
            o.AnchorPos = a;
            o.Marked = 1;
        }
        // Matters most in the empty case, where counting this rectangle would give 2 and not 9.
        AddRect(0, 0, 10, 10).AnchorPos = 2; // not marked: not counted
        EXPECT_EQ(GetPredominantAnchor(Job()), c.expected) << c.anchors.size();
    }
    sel().SetRect(10, 20, 31, 61);
    // Relies on the job left by the last case, whose predominant anchor is 6, the middle of the
    // right side. Hence x is 31, and y is (20 + 61) / 2 = 40.5, cut to 40.
    EXPECT_EQ(GetAnchorX(sel(), Job()), 31);
    EXPECT_EQ(GetAnchorY(sel(), Job()), 40);
}

TEST_F(Transforms, InterpolateXAtY)
{
    TPoint p{-1, -1};
    EXPECT_TRUE(InterpolateXAtY({0, 0}, {10, 3}, 2, p));
    // The exact x is 10 * 2 / 3 = 6.67. Together with -6 for the mirrored line, this fixes
    // rounding towards zero.
    EXPECT_EQ(p, (TPoint{6, 2}));
    EXPECT_TRUE(InterpolateXAtY({0, 0}, {-10, 3}, 2, p));
    EXPECT_EQ(p, (TPoint{-6, 2}));
    p = {7, 7};
    // A horizontal line has no single x at a given y: the call returns false and leaves the output
    // point untouched.
    EXPECT_FALSE(InterpolateXAtY({0, 5}, {10, 5}, 5, p));
    EXPECT_EQ(p, (TPoint{7, 7}));
}
