// Weld: overlapping outlines of the selection become one outline each, in
// one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/weld.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/progress_reporter.h"

namespace lx {
namespace {

// Welds small sets of outlines with known areas and checks what remains in the job. A recording
// progress reporter is passed to the weld, and its positions show how many merges took place.
// Helpers build closed point lists and measure results by area and number of sub-outlines, so the
// tests need not depend on where a welded outline starts or which way it runs. The last test goes
// through the selection command instead and takes the result back with a single undo.
class CountingProgress final : public ProgressReporter {
public:
    int begun = 0, ended = 0, maximum = 0;
    std::vector<int> positions;
    void Begin(const QString &, const QString &, int max) override
    {
        ++begun;
        maximum = max;
    }
    void SetAction(const QString &) override {}
    void SetProgressText(const QString &) override {}
    void SetPosition(int p) override { positions.push_back(p); }
    void SetCancelAllowed(bool) override {}
    // Never cancels, so each weld runs to its end.
    bool PollCancel() override { return false; }
    void End() override { ++ended; }
};

// Flag 0 starts a sub-outline and 1 draws a line to the point. The fifth point repeats the first,
// which closes the outline.
std::vector<TPolyPoint> SquarePoints(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    return {{l, t, 0}, {r, t, 1}, {r, b, 1}, {l, b, 1}, {l, t, 1}};
}

// The object keeps the kind Rectangle although it now has points. Tests use this to tell an
// untouched shape from a welded one, which becomes a Polyline.
TBMObject &Shape(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    TBMObject &o = test::AddRect(l, t, r, b);
    o.Points = SquarePoints(l, t, r, b);
    o.Marked = 1;
    return o;
}

// Area of the point list, sub-outlines summed with their signs.
double Area(const std::vector<TPolyPoint> &pts)
{
    // Shoelace sum over the drawn segments. A step to a point with flag 0 is a jump between
    // sub-outlines and is left out. A square of side 1000 adds up to 2,000,000 in size, halved to
    // 1,000,000; a hole running the opposite way would subtract.
    double sum = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        if (pts[i + 1].Flag != 0)
            sum += double(pts[i].X) * pts[i + 1].Y - double(pts[i + 1].X) * pts[i].Y;
    return std::abs(sum) / 2;
}

// Counts starting points, as each sub-outline has one point with flag 0.
int SubOutlines(const std::vector<TPolyPoint> &pts)
{
    return int(std::count_if(pts.begin(), pts.end(), [](const TPolyPoint &p) { return p.Flag == 0; }));
}

class Weld : public ::testing::Test {
protected:
    void SetUp() override { test::NewEditor(); }
    void TearDown() override { test::ResetEditor(); }
    CountingProgress progress;
};

TEST_F(Weld, OverlappingSquaresBecomeOneOutline)
{
    test::AddRect(5000, 5000, 6000, 6000); // not marked, stays in front
    Shape(0, 0, 1000, 1000);
    Shape(500, 500, 1500, 1500);
    ASSERT_TRUE(WeldMarkedObjects(test::Job(), progress));
    // The plate, the unmarked rectangle and the one outline that replaced both squares.
    ASSERT_EQ(test::Job().Count(), 3);
    const TBMObject &w = test::Job().Items(2);
    EXPECT_EQ(w.Kind, ObjectKind::Polyline);
    EXPECT_TRUE(w.Marked);
    EXPECT_EQ(SubOutlines(w.Points), 1);
    // The shared 500 by 500 corner counts once: 2,000,000 - 250,000 = 1,750,000.
    EXPECT_DOUBLE_EQ(Area(w.Points), 2 * 1000.0 * 1000.0 - 500.0 * 500.0);
    EXPECT_EQ(std::tie(w.XL, w.YL, w.XR, w.YR), std::make_tuple(0, 0, 1500, 1500));
    // The enclosing rectangle has to follow the new outline as well, not just the object's own
    // edges.
    EXPECT_EQ(std::tie(w.UXL, w.UYL, w.UXR, w.UYR), std::make_tuple(0, 0, 1500, 1500));
    EXPECT_EQ(w.Points.front().Flag, 0);
    EXPECT_EQ(w.Points.front().X, w.Points.back().X);
    EXPECT_EQ(w.Points.front().Y, w.Points.back().Y);
    // Two outlines need one merge, so one position is reported.
    EXPECT_EQ(progress.positions, (std::vector<int>{1}));
    EXPECT_EQ(progress.ended, 1);
}

TEST_F(Weld, DisjointAndTouchingOutlinesStayApart)
{
    Shape(0, 0, 1000, 1000);
    Shape(2000, 0, 3000, 1000);
    // Starts at x = 3000, exactly where the shape before it ends, so the common area is zero.
    Shape(3000, 0, 4000, 1000); // shares only an edge
    EXPECT_TRUE(WeldMarkedObjects(test::Job(), progress));
    ASSERT_EQ(test::Job().Count(), 4);
    // An unchanged kind shows that the shapes were left alone and not rebuilt as polylines.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(test::Job().Items(i).Kind, ObjectKind::Rectangle);
    EXPECT_TRUE(progress.positions.empty());
}

TEST_F(Weld, CrossOfBarsAndThreeInAChainBecomeOne)
{
    // No corner of either bar lies inside the other.
    Shape(0, 400, 1000, 600);
    // The bars cross in the middle, so a test for corners inside the other shape would miss this
    // overlap; their edges have to be intersected.
    Shape(400, 0, 600, 1000);
    // Three in a chain: the first and the last do not touch.
    Shape(2000, 0, 3000, 1000);
    // Overlaps both neighbours by 200, which links the outer two although they are 600 apart.
    Shape(2800, 0, 3800, 1000);
    Shape(3600, 0, 4600, 1000);
    ASSERT_TRUE(WeldMarkedObjects(test::Job(), progress));
    ASSERT_EQ(test::Job().Count(), 3);
    // Each bar covers 200,000 and the 200 by 200 crossing counts once, giving 360,000.
    EXPECT_DOUBLE_EQ(Area(test::Job().Items(1).Points), 2 * 200000.0 - 200.0 * 200.0);
    // The chain runs from x = 2000 to 4600 at a height of 1000.
    EXPECT_DOUBLE_EQ(Area(test::Job().Items(2).Points), 2600.0 * 1000.0);
    // One merge for the two bars and two for the chain of three, counted on across the groups.
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3}));
}

TEST_F(Weld, OneOutlineMergesNothingButSaysSo)
{
    Shape(0, 0, 1000, 1000);
    // Having nothing to merge still counts as success.
    EXPECT_TRUE(WeldMarkedObjects(test::Job(), progress));
    EXPECT_EQ(test::Job().Count(), 2);
    EXPECT_EQ(test::Job().Items(1).Kind, ObjectKind::Rectangle);
}

TEST_F(Weld, HeaderGoesCharactersAreWeldedOrBecomePolylines)
{
    // The header takes index 1 behind the plate and its three characters follow at 2 to 4.
    TBMObject &header = test::AddFixedText(7, 0, 0, 3000, 1000, 3);
    header.Marked = 1;
    // Characters 1 and 2 overlap, 3 stands apart.
    const std::int32_t xs[3][2] = {{0, 1100}, {1000, 2000}, {2500, 3000}};
    for (int k = 0; k < 3; ++k) {
        TBMObject &c = test::Job().Items(2 + k);
        c.Points = SquarePoints(xs[k][0], 0, xs[k][1], 1000);
        c.Marked = 1;
    }
    ASSERT_TRUE(WeldMarkedObjects(test::Job(), progress));
    // Five objects shrink to three: the plate, the welded pair and the character standing apart.
    // The header is gone.
    ASSERT_EQ(test::Job().Count(), 3);
    const TBMObject &welded = test::Job().Items(1);
    EXPECT_EQ(welded.Kind, ObjectKind::Polyline);
    EXPECT_DOUBLE_EQ(Area(welded.Points), 2000.0 * 1000.0);
    const TBMObject &apart = test::Job().Items(2);
    EXPECT_EQ(apart.Kind, ObjectKind::Polyline);
    // With its header removed the character must not keep the group number 7. It becomes a free
    // polyline with its points unchanged.
    EXPECT_EQ(apart.Group, 0);
    EXPECT_EQ(apart.Points, SquarePoints(2500, 0, 3000, 1000));
}

TEST_F(Weld, OpenStrokesKeepTheirPoints)
{
    TBMObject &stroke = Shape(0, 0, 1000, 1000);
    stroke.Kind = ObjectKind::Polyline;
    // The last point is (0, 1000), not the start, so this is an open stroke. It crosses the area
    // of the square added next, yet neither may be merged.
    stroke.Points = {{0, 0, 0}, {1000, 1000, 1}, {0, 1000, 1}};
    Shape(0, 0, 500, 500);
    EXPECT_TRUE(WeldMarkedObjects(test::Job(), progress));
    EXPECT_EQ(test::Job().Count(), 3);
    EXPECT_EQ(test::Job().Items(1).Points, (std::vector<TPolyPoint>{{0, 0, 0}, {1000, 1000, 1}, {0, 1000, 1}}));
}

TEST_F(Weld, OneUndoStepRestoresObjectsAndHeader)
{
    TBMObject &header = test::AddFixedText(3, 0, 0, 2000, 1000, 2);
    header.Marked = 1;
    test::Job().Items(2).Points = SquarePoints(0, 0, 1100, 1000);
    test::Job().Items(3).Points = SquarePoints(1000, 0, 2000, 1000);
    test::Job().Items(2).Marked = test::Job().Items(3).Marked = 1;
    // Shape marks what it makes, so the mark is taken off again to have an object outside the
    // weld.
    Shape(5000, 0, 6000, 1000).Marked = 0;
    // Reduces each object behind the plate to kind, group, left edge and text. The list is sorted
    // because undo may put objects back in another order.
    auto snapshot = [] {
        std::vector<std::tuple<int, int, int, QString>> s;
        for (int i = 1; i < test::Job().Count(); ++i) {
            const TBMObject &o = test::Job().Items(i);
            s.emplace_back(o.Kind, o.Group, o.XL, o.Lines.join(QString()));
        }
        std::sort(s.begin(), s.end());
        return s;
    };
    const auto before = snapshot();
    ASSERT_TRUE(WeldSelectedObjects());
    // The plate, the welded outline and the unmarked shape.
    ASSERT_EQ(test::Job().Count(), 3);
    ObjectSelection->Undo();
    EXPECT_EQ(snapshot(), before);
    // The plate, the header, its two characters and the unmarked shape. The welded outline must be
    // gone too, not left beside the restored objects.
    EXPECT_EQ(test::Job().Count(), 5);
}

} // namespace
} // namespace lx
