#include "render/arc_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace lx;

namespace {

TArcObj Arc(TArcPoint2 s, TArcPoint2 m, TArcPoint2 e, double spacing)
{
    TArcObj a;
    a.StartPoint = s;
    a.MidPoint = m;
    a.EndPoint = e;
    a.Spacing = spacing;
    a.Interpolate();
    return a;
}

struct Stats {
    double minChord = 1e300, maxChord = 0, maxOffCircle = 0;
};

// Chords from the original start through every point; distance of each
// point but the end from the circle about (cx, cy).
Stats Measure(const TArcObj &a, TArcPoint2 start, double cx, double cy, double r)
{
    Stats st;
    double px = start.X, py = start.Y;
    for (int i = 0; i < a.PointCount(); ++i) {
        std::uint8_t flag;
        double x, y;
        a.GetPoint(i, flag, x, y);
        EXPECT_EQ(flag, 1);
        const double chord = std::hypot(x - px, y - py);
        if (i + 1 < a.PointCount()) { // the last chord is whatever is left
            st.minChord = std::min(st.minChord, chord);
            st.maxChord = std::max(st.maxChord, chord);
        }
        st.maxOffCircle = std::max(st.maxOffCircle, std::fabs(std::hypot(x - cx, y - cy) - r));
        px = x;
        py = y;
    }
    return st;
}

} // namespace

TEST(ArcFit, SpacingFollowsTheRequestedChord)
{
    // Half circle of radius 1000 about the origin, counter-clockwise over the top.
    for (double spacing : {60.0, 30.0, 10.0, 5.0}) {
        SCOPED_TRACE(spacing);
        const TArcObj a = Arc({1000, 0}, {0, 1000}, {-1000, 0}, spacing);
        EXPECT_NEAR(a.CenterX, 0, 1e-6);
        EXPECT_NEAR(a.CenterY, 0, 1e-6);
        EXPECT_NEAR(a.Radius, 1000, 1e-6);
        const double step = std::atan(spacing / 1000);
        EXPECT_NEAR(a.PointCount(), std::ceil(std::numbers::pi / step), 1);
        const Stats st = Measure(a, {1000, 0}, 0, 0, 1000);
        EXPECT_NEAR(st.minChord, spacing, 1.5);
        EXPECT_NEAR(st.maxChord, spacing, 1.5);
        EXPECT_LE(st.maxOffCircle, 0.75); // whole-unit offsets from the start
        const TArcPolyPoint &last = a.Points.back();
        EXPECT_EQ(last.X, -1000);
        EXPECT_EQ(last.Y, 0);
        for (const TArcPolyPoint &p : a.Points)
            EXPECT_GE(p.Y, 0); // over the top, where the middle point is
    }
    // With spacing 10 and radius 1000 the step is about 0.573 degrees.
    EXPECT_NEAR(std::atan(10.0 / 1000) * 180 / std::numbers::pi, 0.573, 0.001);
}

TEST(ArcFit, DirectionFollowsTheMiddlePointAndEqualEndsMakeAFullCircle)
{
    const TArcObj under = Arc({1000, 0}, {0, -1000}, {-1000, 0}, 10);
    for (const TArcPolyPoint &p : under.Points)
        EXPECT_LE(p.Y, 0);

    // Start equal to end: the full circle through the middle point, clockwise.
    const TArcObj full = Arc({1000, 0}, {-1000, 0}, {1000, 0}, 10);
    EXPECT_NEAR(full.CenterX, 0, 1e-9);
    EXPECT_NEAR(full.Radius, 1000, 1e-9);
    EXPECT_NEAR(full.PointCount(), std::ceil(2 * std::numbers::pi / std::atan(0.01)), 1);
    ASSERT_GT(full.PointCount(), 2);
    EXPECT_LT(full.Points[0].Y, 0); // clockwise: first below the start (y up)
    const Stats st = Measure(full, {1000, 0}, 0, 0, 1000);
    EXPECT_LE(st.maxOffCircle, 0.75);
}

TEST(ArcFit, RadiusBelowTheSpacingGivesFewPoints)
{
    const TArcObj a = Arc({5, 0}, {0, 5}, {-5, 0}, 10); // step atan(2), about 63 degrees
    EXPECT_EQ(a.PointCount(), 3);                       // two on the arc and the end
}

TEST(ArcFit, PointsWithoutACircleAreDrawnStraight)
{
    struct Case {
        const char *name;
        TArcPoint2 s, m, e;
        std::vector<TArcPoint2> expected;
    };
    const std::vector<Case> cases = {
        {"horizontal", {0, 0}, {50, 0}, {100, 0}, {{100, 0}}},
        {"vertical", {0, 0}, {0, 50}, {0, 100}, {{0, 100}}},
        {"slanted", {10, 20}, {40, 80}, {70, 140}, {{70, 140}}},
        {"middle beyond the end", {0, 0}, {150, 0}, {100, 0}, {{150, 0}, {100, 0}}},
        {"nearly collinear", {0, 0}, {50, 1e-7}, {100, 0}, {{100, 0}}},
        {"nearly collinear, long way", {0, 0}, {-50, 1e-4}, {100, 0}, {{-50, 0}, {100, 0}}},
        {"middle on start", {0, 0}, {0, 0}, {100, 30}, {{100, 30}}},
        {"middle on end", {0, 0}, {100, 30}, {100, 30}, {{100, 30}}},
        {"all on one point", {7, 7}, {7, 7}, {7, 7}, {{7, 7}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TArcObj a = Arc(c.s, c.m, c.e, 5);
        ASSERT_EQ(a.PointCount(), int(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(a.Points[i].X, c.expected[i].X);
            EXPECT_EQ(a.Points[i].Y, c.expected[i].Y);
            EXPECT_EQ(a.Points[i].Flag, 1);
        }
    }
    // A large but genuine arc still is an arc.
    const TArcObj big = Arc({0, 0}, {500, 10}, {1000, 0}, 5);
    EXPECT_GT(big.PointCount(), 150);
    EXPECT_LT(big.PointCount(), 250);
}

TEST(ArcFit, AngleOfPointCoversEveryQuadrant)
{
    TArcObj a;
    a.CenterX = 10;
    a.CenterY = 20;
    const double pi = std::numbers::pi;
    struct Case {
        double x, y, angle;
    };
    for (const Case &c : {Case{11, 20, 0}, Case{11, 21, pi / 4}, Case{10, 21, pi / 2}, Case{9, 21, 3 * pi / 4},
                          Case{9, 20, pi}, Case{9, 19, 5 * pi / 4}, Case{10, 19, 3 * pi / 2},
                          Case{11, 19, 7 * pi / 4}})
        EXPECT_NEAR(a.AngleOfPoint(c.x, c.y), c.angle, 1e-12) << c.x << "," << c.y;
}

TEST(ArcFit, NonPositiveSpacingIsRefused)
{
    TArcObj a;
    a.StartPoint = {1000, 0};
    a.MidPoint = {0, 1000};
    a.EndPoint = {-1000, 0};
    a.Spacing = 0;
    EXPECT_THROW(a.Interpolate(), std::invalid_argument);
}
