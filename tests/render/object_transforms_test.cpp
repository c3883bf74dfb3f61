/*
 * Checks the helpers that resize, move and mirror objects and set their alignment flags.
 * ResizeObjectByFactors finds its object by index in the current job, so each test makes a job
 * first and adds objects in the order of the indexes it uses, from 1 on. The results are read back
 * through the references kept from adding them. The point helpers and the flag setter work on an
 * object passed in and need no job.
 */
#include "render/object_transforms.h"

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

class ObjectTransforms : public ::testing::Test {
protected:
    void SetUp() override { test::ResetPaintState(); }
    void TearDown() override { test::ResetPaintState(); }
};

// The anchor point depends on AnchorPos, so it is brought up to date after the position is
// changed.
TBMObject &AddAnchored(TBMJob &job, std::uint8_t kind, std::int32_t l, std::int32_t t, std::int32_t r,
                       std::int32_t b, std::uint8_t anchorPos)
{
    TBMObject &o = test::AddShape(job, kind, l, t, r, b);
    o.AnchorPos = anchorPos;
    o.UpdateAnchorPoint();
    return o;
}

} // namespace

TEST_F(ObjectTransforms, ScalePointAboutAnchorTable)
{
    struct Case {
        std::uint8_t pos;
        TPoint point;
        double fx, fy;
        TPoint expected;
    };
    const TPoint lo{0, 0};
    const TPoint hi{10, 20};
    // Positions count row by row from 1 at the top left to 9 at the bottom right. A point moves to
    // reference + (point - reference) * factor: for position 3 the reference is (10, 0), so x = 10
    // + (4 - 10) * 0.5 = 7.
    const Case cases[] = {
        {1, {1, 3}, 1.5, 1.5, {2, 4}},     // 1.5 -> 2 and 4.5 -> 4: halves to even
        {5, {5, 10}, 3, 3, {5, 10}},       // the centre stays
        {5, {7, 14}, 2, 0.5, {9, 12}},
        {9, {0, 0}, 2, 2, {-10, -20}},     // about the bottom-right corner
        {3, {4, 4}, 0.5, 1, {7, 4}},
        {0, {4, 4}, 3, 3, {4, 4}},         // no anchor position: unchanged
        {10, {4, 4}, 3, 3, {4, 4}},
    };
    for (const Case &c : cases) {
        TPoint p = c.point;
        ScalePointAboutAnchor(p, lo, hi, c.fx, c.fy, c.pos);
        EXPECT_EQ(p, c.expected) << int(c.pos);
    }
    // The centre halves toward zero: -3 .. 0 has its middle at -1.
    TPoint ref;
    // The middle is -1.5. Rounding down would give -2, so a change from truncating division shows
    // here.
    ASSERT_TRUE(AnchorReference({-3, -3}, {0, 0}, 5, ref));
    EXPECT_EQ(ref, (TPoint{-1, -1}));
}

TEST_F(ObjectTransforms, ResizeKeepsTheAnchor)
{
    TBMJob &job = test::NewCurrentJob();
    TBMObject &centred = AddAnchored(job, ObjectKind::Rectangle, 100, 100, 300, 200, 5);
    TBMObject &topLeft = AddAnchored(job, ObjectKind::Circle, 100, 100, 300, 200, 1);
    // Planted so that the check at the end can see the resize drop it.
    topLeft.Points.push_back({1, 1, 0});
    ResizeObjectByFactors(1, 2, 2);
    ResizeObjectByFactors(2, 2, 2);
    // The centre (200, 150) stays while the half sizes grow from 100 and 50 to 200 and 100. The
    // other object keeps its corner (100, 100) and grows only right and down.
    EXPECT_EQ(centred.XL, 0);
    EXPECT_EQ(centred.YL, 50);
    EXPECT_EQ(centred.XR, 400);
    EXPECT_EQ(centred.YR, 250);
    EXPECT_EQ(topLeft.XL, 100);
    EXPECT_EQ(topLeft.YL, 100);
    EXPECT_EQ(topLeft.XR, 500);
    EXPECT_EQ(topLeft.YR, 300);
    EXPECT_TRUE(topLeft.Points.empty()); // rebuilt when next drawn
}

TEST_F(ObjectTransforms, ResizeScalesPolylinePointsAndSetsPictureFlag)
{
    TBMJob &job = test::NewCurrentJob();
    TBMObject &line = test::AddPolyline(job, {{0, 0, 0}, {100, 0, 1}, {100, 50, 1}});
    line.AnchorPos = 1;
    line.UpdateAnchorPoint();
    // A scale left from before must go back to 1 once the points themselves carry the new size, or
    // it would count twice.
    line.ScaleX = 3;
    TBMObject &picture = AddAnchored(job, ObjectKind::Picture, 0, 0, 10, 10, 1);
    picture.NeedsRefresh = 0;
    ResizeObjectByFactors(1, 2, 2);
    ResizeObjectByFactors(2, 1.5, 1);
    // A polyline's points are its shape, so they are scaled rather than dropped, and their flags
    // stay as they were.
    EXPECT_EQ(line.Points, (std::vector<TPolyPoint>{{0, 0, 0}, {200, 0, 1}, {200, 100, 1}}));
    EXPECT_EQ(line.Width, 200);
    EXPECT_EQ(line.ScaleX, 1.0);
    EXPECT_EQ(picture.Width, 15);
    EXPECT_EQ(picture.NeedsRefresh, 1);
}

TEST_F(ObjectTransforms, ResizeInAGroupKeepsThePlaceInTheGroupBox)
{
    TBMJob &job = test::NewCurrentJob();
    TBMObject &header = AddAnchored(job, ObjectKind::DataHeader, 0, 0, 1000, 1000, 1);
    header.Group = 4;
    TBMObject &member = AddAnchored(job, ObjectKind::Rectangle, 100, 100, 300, 200, 1);
    member.Group = 4;
    TBMObject &orphan = test::AddPolyline(job, {{100, 100, 0}, {200, 100, 1}});
    orphan.AnchorPos = 1;
    orphan.UpdateAnchorPoint();
    orphan.Group = 9; // its group has no header

    // The member is scaled about the corner of the header's box at (0, 0), so its left edge goes
    // from 100 to 200. About its own corner it would have stayed at 100.
    ResizeObjectByFactors(2, 2, 2);
    EXPECT_EQ(member.XL, 200);
    EXPECT_EQ(member.YL, 200);
    EXPECT_EQ(member.XR, 600);
    EXPECT_EQ(member.YR, 400);

    // Without a header the object falls back to its own anchor: 100 stays and 200 becomes 100 +
    // 100 * 2 = 300.
    ResizeObjectByFactors(3, 2, 1);
    EXPECT_EQ(orphan.Points, (std::vector<TPolyPoint>{{100, 100, 0}, {300, 100, 1}}));
    EXPECT_EQ(header.XR, 1000); // the header is not touched
}

TEST_F(ObjectTransforms, SomeObjectsAreNotResized)
{
    TBMJob &job = test::NewCurrentJob(5000, 4000);
    TBMObject &rounded = AddAnchored(job, ObjectKind::Rectangle, 0, 0, 100, 100, 5);
    // The radius is what rules this rectangle out; one without a radius is resized in the tests
    // above.
    rounded.Radius = 10;
    TBMObject &character = AddAnchored(job, ObjectKind::Character, 0, 0, 100, 100, 5);
    // Index 0 is the plate and 7 lies past the last object. Both calls must leave the job as it
    // is.
    ResizeObjectByFactors(0, 2, 2);
    ResizeObjectByFactors(1, 2, 2);
    ResizeObjectByFactors(2, 2, 2);
    ResizeObjectByFactors(7, 2, 2);
    EXPECT_EQ(job.Plate().Width, 5000);
    EXPECT_EQ(rounded.Width, 100);
    EXPECT_EQ(character.Width, 100);
}

TEST_F(ObjectTransforms, MoveAndMirrorPoints)
{
    TBMObject line;
    line.Kind = ObjectKind::Polyline;
    line.XL = 0;
    line.XR = 100;
    line.YL = 10;
    line.YR = 30;
    line.Points = {{0, 10, 0}, {30, 25, 1}, {100, 30, 1}};
    const auto original = line.Points;

    // Mirroring uses the object's box, not the extent of its points: x becomes XL + XR - x, so 30
    // becomes 70, and y = 25 becomes 10 + 30 - 25 = 15. The box itself stays, so mirroring twice
    // restores the points.
    MirrorObjectPointsHorizontal(line);
    EXPECT_EQ(line.Points, (std::vector<TPolyPoint>{{100, 10, 0}, {70, 25, 1}, {0, 30, 1}}));
    MirrorObjectPointsHorizontal(line);
    EXPECT_EQ(line.Points, original);
    MirrorObjectPointsVertical(line);
    EXPECT_EQ(line.Points, (std::vector<TPolyPoint>{{0, 30, 0}, {30, 15, 1}, {100, 10, 1}}));
    MirrorObjectPointsVertical(line);
    EXPECT_EQ(line.Points, original);
    EXPECT_EQ(line.XR, 100);

    MoveObjectPoints(line, 5, -5);
    EXPECT_EQ(line.Points[1], (TPolyPoint{35, 20, 1}));
    TBMObject circle;
    circle.Kind = ObjectKind::Circle;
    circle.Points = {{1, 1, 0}};
    // Only the polyline's points follow a move; the circle's stay where they were.
    MoveObjectPoints(circle, 5, 5);
    EXPECT_EQ(circle.Points[0], (TPolyPoint{1, 1, 0}));
}

TEST_F(ObjectTransforms, AlignmentFlagsTable)
{
    struct Case {
        int type;
        std::uint32_t before, after;
    };
    // Types 1 to 3 choose one of the bits 0x100 to 0x400, types 4 to 6 one of 0x1000 to 0x4000.
    // The other two bits of the same axis are cleared: type 1 turns 0x500 into 0x200. Types
    // outside 1 to 6 change nothing.
    const Case cases[] = {
        {1, 0x0500, 0x0200}, {2, 0x0600, 0x0100}, {3, 0x0300, 0x0400},
        {4, 0x5000, 0x2000}, {5, 0x6000, 0x1000}, {6, 0x3000, 0x4000},
        {0, 0x0700, 0x0700}, {7, 0x0700, 0x0700},
        {2, 0x7003, 0x7103}, // the other axis and other flags stay
    };
    for (const Case &c : cases) {
        TBMObject o;
        o.TextFlags.Bits = c.before;
        SetObjectAlignmentFlags(o, c.type);
        EXPECT_EQ(o.TextFlags.Bits, c.after) << c.type;
    }
    TBMObject o;
    SetObjectAlignmentFlags(o, 1);
    // The second choice replaces the first instead of adding to it.
    SetObjectAlignmentFlags(o, 2);
    EXPECT_EQ(o.TextFlags.Bits & 0x700, 0x100u);
}
