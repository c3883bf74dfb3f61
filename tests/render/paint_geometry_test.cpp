/*
 * Checks the pure geometry behind the painter with tables of worked values: turning and slanting a
 * point, mapping points and boxes to a print orientation, and building outlines for rectangles,
 * arcs and ellipses. The outline functions append to the point list of the object they are given,
 * starting with a move and going on with drawing points. Coordinates are whole model units with y
 * growing down the page, so the expected values also fix how each function rounds. The point
 * counts matter as much as the positions, because they show how finely a curve is split.
 */
#include "render/paint_geometry.h"

#include <gtest/gtest.h>

#include <numbers>

#include "model/bm_object.h"

using namespace lx;

namespace {

constexpr double Pi = std::numbers::pi;

// Makes an object with just the fields the outline functions are tested on. Its point list starts
// empty, so the sizes checked later count the appended points alone.
TBMObject ObjectOfKind(std::uint8_t kind, std::int32_t radius = 0)
{
    TBMObject o;
    o.Kind = kind;
    o.Radius = radius;
    return o;
}

} // namespace

// The point is changed in place. A positive angle turns it counter-clockwise as seen on the page,
// because y grows downwards.
TEST(SlantRotatePoint, Table)
{
    struct Case {
        std::int32_t x, y;
        double slant, rotation;
        std::int32_t cx, cy;
        std::int32_t ex, ey;
    };
    // Angles are in radians here, and results round to the nearest whole number with halves going
    // to the even one. In the fifth row the offset 1 turned by 60 degrees gives x 100.5, so 100,
    // and y 50 - 0.87 = 49.13, so 49.
    const Case cases[] = {
        {110, 50, 0, Pi / 2, 100, 50, 100, 40},   // a quarter turn goes up the page
        {110, 60, 0, Pi, 100, 50, 90, 40},        // half a turn
        {100, 0, Pi / 4, 0, 0, 100, 171, 29},     // leans right by 70.71, drops by 29.29
        {0, 90, Pi / 2, Pi / 2, 0, 100, 0, 90},   // slant first, then the turn
        {101, 50, 0, Pi / 3, 100, 50, 100, 49},   // x 100.5 goes to the even 100
        {103, 50, 0, Pi / 3, 100, 50, 102, 47},   // x 101.5 goes to the even 102
        {-7, 3, 0, 0, 5, 5, -7, 3},               // nothing to do
    };
    for (const Case &c : cases) {
        std::int32_t x = c.x, y = c.y;
        SlantRotatePoint(x, y, c.slant, c.rotation, c.cx, c.cy);
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
    }
}

TEST(PrintOrientation, PointTable)
{
    struct Case {
        std::uint8_t orientation;
        std::int32_t ex, ey;
    };
    // The sheet is 1000 x 500 and the point (10, 20). Orientation 1 mirrors x (1000 - 10 = 990), 2
    // mirrors y (500 - 20 = 480) and 4 does both. Orientation 3 swaps the axes and gives (20, 500
    // - 10), and 5 gives (1000 - 20, 10). Codes 0 and 6 leave the point alone.
    const Case cases[] = {{0, 10, 20}, {1, 990, 20}, {2, 10, 480}, {3, 20, 490},
                          {4, 990, 480}, {5, 980, 10}, {6, 10, 20}};
    for (const Case &c : cases) {
        std::int32_t x = 10, y = 20;
        OrientPoint(c.orientation, 1000, 500, x, y);
        EXPECT_EQ(x, c.ex) << int(c.orientation);
        EXPECT_EQ(y, c.ey) << int(c.orientation);
    }
}

TEST(PrintOrientation, BoundsTableAgreesWithTheCorners)
{
    struct Case {
        std::uint8_t orientation;
        std::int32_t l, t, r, b;
    };
    // (10, 20, 110, 70) on a 1000 x 1000 sheet.
    const Case cases[] = {{0, 10, 20, 110, 70},    {1, 890, 20, 990, 70},  {2, 10, 930, 110, 980},
                          {3, 20, 890, 70, 990},   {4, 890, 930, 990, 980}, {5, 930, 10, 980, 110},
                          {9, 10, 20, 110, 70}};
    // A mirrored axis also swaps which edge is the lower one, so the box stays ordered: under
    // orientation 1, left becomes 1000 - 110 = 890 and right 1000 - 10 = 990. Orientation 3 trades
    // width for height.
    for (const Case &c : cases) {
        std::int32_t l = 10, t = 20, r = 110, b = 70;
        OrientBounds(c.orientation, 1000, 1000, l, t, r, b);
        EXPECT_EQ(l, c.l) << int(c.orientation);
        EXPECT_EQ(t, c.t) << int(c.orientation);
        EXPECT_EQ(r, c.r) << int(c.orientation);
        EXPECT_EQ(b, c.b) << int(c.orientation);
        // The new box holds exactly the images of the old corners.
        for (auto [x, y] : {std::pair{10, 20}, {110, 20}, {110, 70}, {10, 70}}) {
            // Each corner goes through the point function on its own, which ties the two functions
            // together: a change to one of them alone fails here.
            std::int32_t px = x, py = y;
            OrientPoint(c.orientation, 1000, 1000, px, py);
            EXPECT_TRUE((px == l || px == r) && (py == t || py == b)) << int(c.orientation);
        }
    }
}

TEST(RectangleOutline, SquareCornersGiveFivePointsClosed)
{
    TBMObject o = ObjectOfKind(ObjectKind::Rectangle);
    AppendRectangleOutline(o, 10, 20, 110, 70);
    ASSERT_EQ(o.Points.size(), 5u);
    EXPECT_EQ(o.Points[0], (TPolyPoint{10, 20, PointMove}));
    EXPECT_EQ(o.Points[1], (TPolyPoint{110, 20, PointDraw}));
    EXPECT_EQ(o.Points[2], (TPolyPoint{110, 70, PointDraw}));
    EXPECT_EQ(o.Points[3], (TPolyPoint{10, 70, PointDraw}));
    // The fifth point repeats the first, so the outline is closed by its own points and needs no
    // separate closing step.
    EXPECT_EQ(o.Points[4], (TPolyPoint{10, 20, PointDraw}));
}

TEST(RectangleOutline, RoundedCornersRunClockwise)
{
    TBMObject o = ObjectOfKind(ObjectKind::Rectangle, 100);
    AppendRectangleOutline(o, 0, 0, 1000, 500);
    // 4 arcs of 29 points and 5 edge points, the move included.
    ASSERT_EQ(o.Points.size(), 4u * 29 + 5);
    // The path starts on the left edge, one radius below the top corner, and ends at the same
    // point.
    EXPECT_EQ(o.Points.front(), (TPolyPoint{0, 100, PointMove}));
    EXPECT_EQ(o.Points.back(), (TPolyPoint{0, 100, PointDraw}));
    // The first arc starts on the left edge (up to the truncation) and ends on the top edge.
    EXPECT_EQ(o.Points[1].X, 0);
    // Arc points are cut to whole numbers, so a computed 99.99 would become 99. That is why one
    // unit of difference is allowed.
    EXPECT_NEAR(o.Points[1].Y, 100, 1);
    EXPECT_EQ(o.Points[29].X, 100);
    EXPECT_EQ(o.Points[29].Y, 0);
    // Index 0 is the move and 1 to 29 are the first arc, so 30 is the end of the top edge, one
    // radius short of the right corner.
    EXPECT_EQ(o.Points[30], (TPolyPoint{900, 0, PointDraw}));
    for (std::size_t i = 1; i < o.Points.size(); ++i)
        EXPECT_EQ(o.Points[i].Flag, PointDraw);
}

TEST(RectangleOutline, InwardCornersKeepTheRadius)
{
    TBMObject o = ObjectOfKind(ObjectKind::Rectangle, -100);
    AppendRectangleOutline(o, 0, 0, 1000, 500);
    // The builder must leave the sign in the object, since a later build reads the radius again to
    // choose between outward and inward corners.
    EXPECT_EQ(o.Radius, -100);
    // The size of the radius sets the number of arc points, not its sign: the count is the same
    // 121 as for +100.
    ASSERT_EQ(o.Points.size(), 4u * 29 + 5);
    EXPECT_EQ(o.Points.front(), (TPolyPoint{100, 0, PointMove}));
    // Counter-clockwise: the left edge comes second, after the top-left quarter circle.
    EXPECT_EQ(o.Points[30], (TPolyPoint{0, 400, PointDraw}));
    EXPECT_EQ(o.Points.back(), (TPolyPoint{100, 0, PointDraw}));
    // Every point stays inside the box: the corners bulge inwards.
    for (const TPolyPoint &p : o.Points) {
        EXPECT_GE(p.X, 0);
        EXPECT_LE(p.X, 1000);
        EXPECT_GE(p.Y, 0);
        EXPECT_LE(p.Y, 500);
    }
}

// The radius of 250 is ignored for this kind: five points are built, without any arcs.
TEST(RectangleOutline, DataHeaderGetsSquareCorners)
{
    TBMObject o = ObjectOfKind(ObjectKind::DataHeader, 250);
    AppendRectangleOutline(o, 0, 0, 1000, 500);
    EXPECT_EQ(o.Points.size(), 5u);
}

TEST(ArcPoints, SegmentsFollowTheRadius)
{
    // The count grows by about one segment for each 7.5 units of radius: going from 100 to 1000
    // adds 120 segments. A zero radius still gives 15, and a negative one is held at 1, so there
    // is always something to divide the angle by in these cases.
    EXPECT_EQ(ArcSegmentCount(100), 28);
    EXPECT_EQ(ArcSegmentCount(1000), 148);
    EXPECT_EQ(ArcSegmentCount(0), 15);
    EXPECT_EQ(ArcSegmentCount(-1000), 1);

    TBMObject o;
    // The angles are in tenths of a degree, so 0 to 900 is a quarter circle. It has one point more
    // than it has segments, because both ends are included.
    AppendArcPath(o, 1000, 1000, 150, 0, 900);
    ASSERT_EQ(o.Points.size(), 36u); // 35 segments
    EXPECT_EQ(o.Points.front().X, 850); // angle 0 points to -x
    EXPECT_NEAR(o.Points.front().Y, 1000, 1);
    EXPECT_EQ(o.Points.front().Flag, PointMove);
    EXPECT_NEAR(o.Points.back().X, 1000, 1);
    EXPECT_NEAR(o.Points.back().Y, 850, 1);                          // 90 degrees: above the centre
    EXPECT_EQ(o.Points[1].Flag, PointDraw);
}

TEST(EllipsePoints, CircleOfTenMillimetres)
{
    TBMObject o;
    AppendEllipsePoints(o, 1000, 2000, 1000, 1000, 5);
    // n = trunc(1000 / 5 + 15) = 215: one move and 216 drawing points.
    ASSERT_EQ(o.Points.size(), 217u);
    // The path starts at the middle of the left edge: x 1000, and y 2000 plus half the height.
    EXPECT_EQ(o.Points[0], (TPolyPoint{1000, 2500, PointMove}));
    // The first drawing point repeats the start, so the steps 0 to 215 give 216 points. None may
    // leave the box, even by a rounding step.
    for (std::size_t i = 1; i < o.Points.size(); ++i) {
        EXPECT_EQ(o.Points[i].Flag, PointDraw);
        EXPECT_GE(o.Points[i].X, 1000);
        EXPECT_LE(o.Points[i].X, 2000);
    }
    // A quarter of the way round (215 / 4 = 53.75 steps) the points pass the top.
    EXPECT_EQ(o.Points[1 + 54].Y, 2000);

    // A larger resolution value gives fewer points: trunc(1000 / 10 + 15) = 115, against 215 with
    // 5.
    TBMObject coarse;
    AppendEllipsePoints(coarse, 0, 0, 1000, 1000, 10);
    EXPECT_EQ(coarse.Points.size(), 1u + 116); // n = 115
}

TEST(EllipsePoints, ZeroCircleSitsOnItsCorner)
{
    TBMObject o;
    AppendEllipsePoints(o, 300, 400, 0, 0, 5);
    // A size of zero leaves the fixed 15 steps, so one move and 16 drawing points land on the same
    // spot.
    ASSERT_EQ(o.Points.size(), 17u);
    for (const TPolyPoint &p : o.Points) {
        EXPECT_EQ(p.X, 300);
        EXPECT_EQ(p.Y, 400);
    }
}

TEST(AppendPoint, TruncatesTowardZero)
{
    TBMObject o;
    AppendPoint(o, 2.9, -2.9, PointDraw);
    // Values outside the 32-bit range stop at its limits. A plain conversion of such a double to
    // an integer is undefined in C++.
    AppendPoint(o, 1e12, -1e12, PointMove);
    EXPECT_EQ(o.Points[0], (TPolyPoint{2, -2, PointDraw}));
    // The lowest value is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(o.Points[1], (TPolyPoint{2147483647, -2147483647 - 1, PointMove}));
}
