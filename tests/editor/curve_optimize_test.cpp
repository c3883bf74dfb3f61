// Curve optimisation: pieces in nearest-neighbour order, joined within the
// tolerance, closed on request; the command's order of parse and change.
#include <gtest/gtest.h>

#include "editor/curve_optimize.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/program_state.h"

namespace lx {
namespace {

using Pts = std::vector<TPolyPoint>;

// Points are x, y and a flag, where 0 starts a piece with the pen up and 1 draws on from the point
// before. In the nearest-piece case the first piece ends at x = 100, so the start at 200 is 100
// away and the one at 5000 is 4900 away. When two pieces are joined, the start of the second is
// dropped: 1010 disappears and the line runs from 1000 to 2000.
TEST(OptimizeCurvePoints, Cases)
{
    struct Case {
        const char *what;
        Pts in;
        // In the units of the points: 20 is 0.2 mm and bridges a gap of 10.
        std::int32_t tolerance;
        bool close;
        Pts expected;
    };
    const Case cases[] = {
        {"one piece is kept, then closed", {{0, 0, 0}, {100, 0, 1}, {100, 100, 1}}, 20, true,
         {{0, 0, 0}, {100, 0, 1}, {100, 100, 1}, {0, 0, 1}}},
        {"no closing point when first = last", {{0, 0, 0}, {100, 0, 1}, {0, 0, 1}}, 20, true,
         {{0, 0, 0}, {100, 0, 1}, {0, 0, 1}}},
        {"a 0.1 mm gap within 0.2 mm is joined", {{0, 0, 0}, {1000, 0, 1}, {1010, 0, 0}, {2000, 0, 1}}, 20, false,
         {{0, 0, 0}, {1000, 0, 1}, {2000, 0, 1}}},
        {"tolerance 0 keeps a gap", {{0, 0, 0}, {1000, 0, 1}, {1010, 0, 0}, {2000, 0, 1}}, 0, false,
         {{0, 0, 0}, {1000, 0, 1}, {1010, 0, 0}, {2000, 0, 1}}},
        {"tolerance 0 joins an exact start", {{0, 0, 0}, {1000, 0, 1}, {1000, 0, 0}, {2000, 0, 1}}, 0, false,
         {{0, 0, 0}, {1000, 0, 1}, {2000, 0, 1}}},
        {"nearest piece first", {{0, 0, 0}, {100, 0, 1}, {5000, 0, 0}, {6000, 0, 1}, {200, 0, 0}, {300, 0, 1}}, 0,
         false, {{0, 0, 0}, {100, 0, 1}, {200, 0, 0}, {300, 0, 1}, {5000, 0, 0}, {6000, 0, 1}}},
        {"a piece ending nearer is taken backwards, pen-up at its former end",
         {{0, 0, 0}, {100, 0, 1}, {900, 0, 0}, {150, 0, 1}}, 0, false,
         {{0, 0, 0}, {100, 0, 1}, {150, 0, 0}, {900, 0, 1}}},
        {"and joined within the tolerance", {{0, 0, 0}, {100, 0, 1}, {900, 0, 0}, {110, 0, 1}}, 20, false,
         {{0, 0, 0}, {100, 0, 1}, {900, 0, 1}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OptimizeCurvePoints(c.in, c.tolerance, c.close), c.expected) << c.what;
}

class OptimizeCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::NewEditor();
        // With 100 units to the millimetre, the typed "0.2" becomes 20 units, enough for the gap
        // of 10 in Curve.
        test::Job().UnitFactor = 100;
    }
    void TearDown() override { test::ResetEditor(); }

    // Adds item 1 of the job, unmarked: two pieces with a gap from 1000 to 1010.
    TBMObject &Curve()
    {
        TBMObject &o = test::AddRect(0, 0, 2000, 100);
        o.Kind = ObjectKind::Polyline;
        o.Points = {{0, 0, 0}, {1000, 0, 1}, {1010, 0, 0}, {2000, 0, 1}};
        return o;
    }
};

TEST_F(OptimizeCommand, NothingMarkedChangesNothing)
{
    TBMObject &o = Curve();
    const Pts before = o.Points;
    // The tolerance is valid, so the missing mark is the only reason to refuse.
    EXPECT_EQ(OptimizeFirstMarkedCurve(QStringLiteral("0.2"), true), OptimizeCurveResult::NothingMarked);
    EXPECT_EQ(o.Points, before);
}

TEST_F(OptimizeCommand, BadToleranceChangesNothing)
{
    TBMObject &o = Curve();
    o.Marked = 1;
    const Pts before = o.Points;
    EXPECT_EQ(OptimizeFirstMarkedCurve(QStringLiteral("abc"), true), OptimizeCurveResult::BadTolerance);
    EXPECT_EQ(o.Points, before);
    // A count of 1 is the undo store with nothing but its item 0, so the text is parsed before any
    // undo copy is made.
    EXPECT_EQ(UndoJob->Count(), 1);
}

TEST_F(OptimizeCommand, JoinsInOneUndoStep)
{
    TBMObject &o = Curve();
    o.Marked = 1;
    const Pts before = o.Points;
    ASSERT_EQ(OptimizeFirstMarkedCurve(QStringLiteral("0.2"), false), OptimizeCurveResult::Done);
    EXPECT_EQ(o.Points, (Pts{{0, 0, 0}, {1000, 0, 1}, {2000, 0, 1}}));
    ObjectSelection->Undo();
    // Fetched from the job again, so the check does not depend on the undo keeping the same object
    // behind o.
    EXPECT_EQ(test::Job().Items(1).Points, before);
}

} // namespace
} // namespace lx
