// Hatching: scan lines across the marked objects, joined zig-zag, and the
// polygon clean-up before it.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/editor_state.h"
#include "editor/hatch.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "settings/progress_reporter.h"

namespace lx {
namespace {

// A closed outline: flag 0 starts a contour, flag 1 draws to the point, and the first corner is
// repeated at the end to close it.
std::vector<TPolyPoint> SquarePoints(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    return {{l, t, 0}, {r, t, 1}, {r, b, 1}, {l, b, 1}, {l, t, 1}};
}

// A marked rectangle with its own outline points, ready for hatching. The tool width together with
// the overlap share sets the line spacing: 75 percent of 100 gives 75 units.
TBMObject &Shape(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t tool = 100)
{
    TBMObject &o = test::AddRect(l, t, r, b);
    o.Points = SquarePoints(l, t, r, b);
    o.EngraveParams.TOOLWIDTH = tool;
    o.Marked = 1;
    return o;
}

// Finds hatches by their kind alone. The shapes in these tests stay rectangles or characters where
// this is used, otherwise they would be counted too.
std::vector<const TBMObject *> Hatches()
{
    std::vector<const TBMObject *> out;
    for (int i = 1; i < test::Job().Count(); ++i) {
        const TBMObject &o = test::Job().Items(i);
        if (o.Kind == ObjectKind::Polyline)
            out.push_back(&o);
    }
    return out;
}

class Hatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::NewEditor(30000, 20000);
        test::Job().Plate().EngraveParams.TOOLWIDTH = 100;
    }
    void TearDown() override { test::ResetEditor(); }
    QuietProgressReporter progress;
};

TEST_F(Hatch, SquareGetsZigZagLinesEveryOverlapShare)
{
    Shape(0, 0, 10000, 10000);
    ASSERT_TRUE(HatchMarkedObjects(test::Job(), HatchSettings{75, 200}, progress));
    const auto hatches = Hatches();
    ASSERT_EQ(hatches.size(), 1u);
    const std::vector<TPolyPoint> &p = hatches[0]->Points;
    // Lines lie at 75, 150 and so on up to 9975, which makes 133 in a height of 10000, with two
    // points each.
    ASSERT_EQ(p.size(), 2u * 133u);
    for (std::size_t row = 0; row < 133; ++row) {
        const std::int32_t y = 75 * std::int32_t(row + 1);
        const bool ltr = row % 2 == 0;
        // The ends keep 75 units away from the outline, hence 75 and 9925. Every second row runs
        // backwards, and only the very first point has flag 0, so the whole hatch is one unbroken
        // zig-zag.
        EXPECT_EQ(p[2 * row], (TPolyPoint{ltr ? 75 : 9925, y, std::uint8_t(row == 0 ? 0 : 1)})) << row;
        EXPECT_EQ(p[2 * row + 1], (TPolyPoint{ltr ? 9925 : 75, y, 1})) << row;
    }
    // Object by object: the hatch is grouped, the square unmarked and kept.
    EXPECT_NE(hatches[0]->Group, 0);
    EXPECT_TRUE(test::MarkedIndices().empty());
    EXPECT_NE(ObjectSelection->FindGroupHeader(hatches[0]->Group), nullptr);
}

TEST_F(Hatch, RingGivesTwoSpansPerLine)
{
    TBMObject &ring = Shape(0, 0, 3000, 3000);
    const auto hole = SquarePoints(1000, 1000, 2000, 2000);
    // The inner square starts with flag 0, so it becomes a second contour of the same object and
    // not a continuation of the outer one.
    ring.Points.insert(ring.Points.end(), hole.begin(), hole.end());
    ASSERT_TRUE(HatchMarkedObjects(test::Job(), HatchSettings{75, 200}, progress));
    const std::vector<TPolyPoint> &p = Hatches().at(0)->Points;
    int spansAt1500 = 0;
    // Points come in pairs, one pair for each span. The line at 1500 crosses the outlines at 0,
    // 1000, 2000 and 3000, which leaves the spans 75 to 925 and 2075 to 2925 after the inset of
    // 75.
    for (std::size_t i = 0; i + 1 < p.size(); i += 2)
        if (p[i].Y == 1500) {
            ++spansAt1500;
            EXPECT_TRUE(std::max(p[i].X, p[i + 1].X) <= 925 || std::min(p[i].X, p[i + 1].X) >= 2075);
        }
    EXPECT_EQ(spansAt1500, 2);
}

TEST_F(Hatch, TriangleApexOnALineAddsNoCrossing)
{
    const std::vector<TPolyPoint> triangle{{0, 1000, 0}, {500, 150, 1}, {1000, 1000, 1}, {0, 1000, 1}};
    std::vector<TPolyPoint> crossings;
    // The apex at y = 150 lies exactly on the second scan line. The outline only touches the line
    // there and turns back, so counting it would leave a crossing without a partner.
    CollectScanCrossings(triangle, 0, 1000, 75, crossings);
    int at150 = 0, at225 = 0;
    for (const TPolyPoint &c : crossings) {
        at150 += c.Y == 150;
        at225 += c.Y == 225;
    }
    EXPECT_EQ(at150, 0);
    EXPECT_EQ(at225, 2);
    // A vertex the outline passes through counts once.
    const std::vector<TPolyPoint> diamond{{500, 0, 0}, {1000, 150, 1}, {500, 300, 1}, {0, 150, 1}, {500, 0, 1}};
    // Emptied so that the next count holds the diamond's crossings alone.
    crossings.clear();
    CollectScanCrossings(diamond, 0, 300, 75, crossings);
    int at150d = 0;
    for (const TPolyPoint &c : crossings)
        at150d += c.Y == 150;
    // The corners at x = 0 and x = 1000 both lie on this line. Two edges meet at each, yet each
    // gives one crossing, so the pair still spans the inside.
    EXPECT_EQ(at150d, 2);
}

TEST_F(Hatch, OverlappingRectanglesAreOneRegionWithTheCommonAreaEmpty)
{
    test::AddRect(20000, 0, 21000, 1000); // another object, not marked
    Shape(0, 0, 2000, 2000);
    Shape(1000, 1000, 3000, 3000);
    ASSERT_TRUE(HatchMarkedObjects(test::Job(), HatchSettings{75, 200}, progress));
    const auto hatches = Hatches();
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(hatches[0]->Group, 0);
    const std::vector<TPolyPoint> &p = hatches[0]->Points;
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
        const std::int32_t lo = std::min(p[i].X, p[i + 1].X), hi = std::max(p[i].X, p[i + 1].X);
        if (p[i].Y > 1000 && p[i].Y < 2000) {
            // At y = 1500 the two outlines cross the line at 0, 1000, 2000 and 3000. Taken in
            // pairs from the left they leave 1000 to 2000 empty, so no span may cover x = 1500.
            EXPECT_FALSE(lo < 1500 && hi > 1500) << p[i].Y;
        }
    }
}

TEST_F(Hatch, LoneTextIsHatchedPerCharacterAndGrouped)
{
    test::AddFixedText(4, 0, 0, 2000, 1000, 2);
    for (int i = 1; i < test::Job().Count(); ++i)
        test::Job().Items(i).Marked = 1;
    // Index 1 is the text's header, so the two characters are at 2 and 3. Their outlines overlap
    // between 900 and 1100, and still each character has to get a hatch of its own.
    test::Job().Items(2).Points = SquarePoints(0, 0, 1100, 1000);
    test::Job().Items(3).Points = SquarePoints(900, 0, 2000, 1000);
    test::Job().Items(2).EngraveParams.TOOLWIDTH = 100;
    test::Job().Items(3).EngraveParams.TOOLWIDTH = 100;
    ASSERT_TRUE(HatchMarkedObjects(test::Job(), HatchSettings{75, 200}, progress));
    const auto hatches = Hatches();
    ASSERT_EQ(hatches.size(), 2u);
    EXPECT_EQ(hatches[0]->Group, hatches[1]->Group);
    // The hatches share a new group and do not join the text's group 4.
    EXPECT_NE(hatches[0]->Group, 4);
    EXPECT_NE(hatches[0]->Group, 0);
}

TEST_F(Hatch, ZeroSpacingIsSkippedWithANote)
{
    int notes = 0;
    // The hook refers to a local counter, so it must not outlive this test; ResetEditor in
    // TearDown puts the default hooks back.
    PainterHooks.SetStatusText = [&](const QString &) { ++notes; };
    Shape(0, 0, 1000, 1000, 0);
    EXPECT_FALSE(HatchMarkedObjects(test::Job(), HatchSettings{75, 200}, progress));
    EXPECT_EQ(notes, 1);
    EXPECT_TRUE(Hatches().empty());
    EXPECT_FALSE(HatchMarkedObjects(test::Job(), HatchSettings{0, 200}, progress));
}

TEST_F(Hatch, OneUndoStepTakesTheHatchesAway)
{
    TBMObject &square = Shape(0, 0, 1000, 1000);
    square.Kind = ObjectKind::Polyline;
    // The extra point lies in the middle of the straight right edge. The copy of the points is
    // taken after the insertion, so the undo has to bring this point back as well.
    square.Points.insert(square.Points.begin() + 2, TPolyPoint{1000, 500, 1}); // cleaned away
    const auto points = square.Points;
    ASSERT_TRUE(HatchSelectedObjects());
    ASSERT_EQ(test::Job().Count(), 4); // plate, hatch, square, group header
    ObjectSelection->Undo();
    ASSERT_EQ(test::Job().Count(), 2);
    EXPECT_EQ(test::Job().Items(1).Points, points);
}

TEST(CleanPolygon, StraightMiddlesGoTurnsOfFiveDegreesStay)
{
    TBMObject o;
    const double turn = 5.0 * 3.14159265358979323846 / 180.0;
    // Seven points go in and five stay: the repeated (1000, 1000) goes, and so does its twin,
    // because it lies straight between (0, 1000) and (2000, 1000). The point after that is about
    // (2996, 1087), a turn of 5 degrees, so (2000, 1000) is kept as a corner.
    o.Points = {{0, 0, 0},
                {0, 1000, 1},
                {1000, 1000, 1},
                {1000, 1000, 1}, // repeated
                {2000, 1000, 1}, // straight on: the point before goes
                {2000 + std::int32_t(std::lround(1000 * std::cos(turn))),
                 1000 + std::int32_t(std::lround(1000 * std::sin(turn))), 1},
                {2000, 4000, 1}};
    CleanPolygon(o);
    ASSERT_EQ(o.Points.size(), 5u);
    EXPECT_EQ(o.Points[1], (TPolyPoint{0, 1000, 1}));
    EXPECT_EQ(o.Points[2], (TPolyPoint{2000, 1000, 1}));
    EXPECT_EQ(ScanLineX(0, 0, 100, 100, 50), 50);
    // The edge runs from (0, 0) to (5, 2), so at y = 1 the exact x is 2.5.
    EXPECT_EQ(ScanLineX(0, 0, 5, 2, 1), 2); // 2.5 rounds to even
}

} // namespace
} // namespace lx
