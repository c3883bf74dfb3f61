#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "import/curve_flattening.h"
#include "import/import_error.h"
#include "model/bm_object.h"

using namespace lx;

namespace {

struct Recorded : TPointSink {
    struct P {
        double x, y;
        bool drawn;
    };
    std::vector<P> points;
    void AddPoint(double x, double y, bool drawn) override { points.push_back({x, y, drawn}); }
    int Drawn() const
    {
        int n = 0;
        for (const P &p : points)
            n += p.drawn;
        return n;
    }
};

TEST(CurveFlattening, CircleHasOneMoveAndNPlusOneDrawnPoints)
{
    struct Case {
        double r;
        int drawn;
    };
    // n = trunc(r / 15 + 10)
    for (const Case c : {Case{1000, 77}, Case{15, 12}, Case{1, 11}}) {
        Recorded s;
        FlattenCircle(200, 300, c.r, s);
        ASSERT_EQ(s.Drawn(), c.drawn) << c.r;
        ASSERT_EQ(int(s.points.size()), c.drawn + 1);
        EXPECT_FALSE(s.points[0].drawn);
        EXPECT_EQ(s.points[0].x, 200 + std::trunc(c.r));
        // From the right round to the right again.
        EXPECT_NEAR(s.points[1].x, 200 + c.r, 1e-9);
        EXPECT_NEAR(s.points.back().x, 200 + c.r, 1e-6);
        for (const auto &p : s.points)
            EXPECT_NEAR(std::hypot(p.x - 200, p.y - 300), c.r, 1e-6);
    }
    Recorded none;
    FlattenCircle(0, 0, 0, none);
    EXPECT_TRUE(none.points.empty());
}

TEST(CurveFlattening, ArcStepsAndSweep)
{
    // A quarter (0 to 900 tenths) of radius 1500: n = trunc(3000 / 15 + 15) = 215, 216 points.
    Recorded q;
    FlattenArc(0, 0, 1500, 0, 900, q);
    ASSERT_EQ(q.points.size(), 216u);
    EXPECT_FALSE(q.points[0].drawn);
    EXPECT_EQ(q.Drawn(), 215);
    EXPECT_NEAR(q.points.front().x, 1500, 1);
    EXPECT_NEAR(q.points.front().y, 0, 1);
    // Counter-clockwise with y down: the quarter ends above the centre.
    EXPECT_NEAR(q.points.back().x, 0, 1);
    EXPECT_NEAR(q.points.back().y, -1500, 1);
    for (const auto &p : q.points) {
        EXPECT_EQ(p.x, std::trunc(p.x)); // truncated, not rounded
        EXPECT_LE(p.y, 0);
    }
    // An end below the start goes round through 0: 90° to 0° sweeps 270°.
    Recorded w;
    FlattenArc(0, 0, 1500, 900, 0, w);
    ASSERT_EQ(w.points.size(), 216u);
    EXPECT_NEAR(w.points.front().y, -1500, 1);
    EXPECT_NEAR(w.points.back().x, 1500, 1);
    bool left = false, below = false;
    for (const auto &p : w.points) {
        left = left || p.x < -1400;
        below = below || p.y > 1400;
    }
    EXPECT_TRUE(left && below);
}

TEST(CurveFlattening, BezierSkipsPointsCloserThanOneUnit)
{
    Recorded s;
    const TPointF last = FlattenBezier({0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, s);
    // t = 0 is the start itself (skipped); 0.01 ... 0.99 are all far apart.
    ASSERT_EQ(s.points.size(), 99u);
    for (const auto &p : s.points)
        EXPECT_TRUE(p.drawn);
    EXPECT_NEAR(s.points[49].x, 500, 1e-9); // t = 0.5 is the middle
    EXPECT_NEAR(s.points[49].y, 750, 1e-9);
    EXPECT_EQ(last.X, s.points.back().x);
    // A curve shorter than a unit adds only what is a unit away: nothing.
    Recorded tiny;
    const TPointF start = FlattenBezier({5, 5}, {5.2, 5}, {5.4, 5}, {5.5, 5}, tiny);
    EXPECT_TRUE(tiny.points.empty());
    EXPECT_EQ(start.X, 5);
    // Slow at the ends: points closer than a unit are skipped; the point
    // at 0.99 was far enough, so the curve stops short of its end.
    Recorded slow;
    FlattenBezier({0, 0}, {0, 0}, {100, 0}, {100, 0}, slow);
    EXPECT_LT(slow.points.size(), 99u);
    EXPECT_GT(slow.points.back().x, 99.9);
    EXPECT_LT(slow.points.back().x, 100);
}

TEST(CurveFlattening, PolylinePointsKeepDrawnBoundsAndRefuseHugeValues)
{
    TBMObject o;
    std::int64_t budget = 4;
    TPolylinePoints p(o, &budget);
    p.AddPoint(-5.5, 10.5, false); // rounds half to even: (-6, 10), a move
    p.AddPoint(2.5, 3.5, true);
    EXPECT_EQ(o.GetPoint(1), (TPolyPoint{-6, 10, 0}));
    EXPECT_EQ(o.GetPoint(2), (TPolyPoint{2, 4, 1}));
    EXPECT_EQ(p.MinX, 2);
    EXPECT_EQ(p.MaxY, 4);
    EXPECT_THROW(p.AddPoint(3e9, 0, true), ImportFileError);
    p.AddPoint(1, 1, true);
    EXPECT_THROW(p.AddPoint(1, 1, true), ImportFileError); // the budget is spent
}

} // namespace
