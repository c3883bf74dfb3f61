// Offset outlines: inner and outer offsets, the clean-up before them and
// the list conventions the painter relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "render/contour_offsets.h"

namespace lx {
namespace {

// Checks the offsets of closed outlines, the point clean-up and the reversal on small hand-made
// lists whose results can be worked out on paper. Square and Join build the input, SubOutlines
// cuts a list at its pen-up points, and BoxOf, Area and Corners reduce a result to values that do
// not depend on where an outline starts. ExpectConventions checks the form of a list apart from
// its geometry. Square closes its outline by repeating the first point, and Area relies on such a
// closing point.
OffsetList Square(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, bool clockwise = false)
{
    OffsetList s{{l, t, 0}, {r, t, 1}, {r, b, 1}, {l, b, 1}, {l, t, 1}};
    if (clockwise)
        ReverseSubpaths(s);
    return s;
}

OffsetList Join(OffsetList a, const OffsetList &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<OffsetList> SubOutlines(const OffsetList &list)
{
    std::vector<OffsetList> out;
    for (const OffsetPoint &p : list) {
        // A pen-up point opens a new sub-outline, so the list has to begin with one: out.back()
        // below needs an open entry.
        if (p.Draw == 0)
            out.emplace_back();
        out.back().push_back(p);
    }
    return out;
}

struct Box {
    std::int32_t l, t, r, b;
    bool operator==(const Box &) const = default;
};

Box BoxOf(const OffsetList &list)
{
    // The limits start inside out so that the first point replaces all four; an empty list returns
    // them unchanged.
    Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const OffsetPoint &p : list) {
        box.l = std::min(box.l, p.X);
        box.t = std::min(box.t, p.Y);
        box.r = std::max(box.r, p.X);
        box.b = std::max(box.b, p.Y);
    }
    return box;
}

// Area enclosed, holes counting negative by the even-odd rule as long as
// they run the other way round (which the offsets guarantee).
double Area(const OffsetList &list)
{
    double sum = 0;
    for (const OffsetList &sub : SubOutlines(list)) {
        double a = 0;
        // Shoelace sum over neighbouring points; the closing point supplies the last edge, so
        // there is no wrap-around. The 1000 square gives 2,000,000 here and 1,000,000 after
        // halving.
        for (std::size_t i = 0; i + 1 < sub.size(); ++i)
            a += double(sub[i].X) * sub[i + 1].Y - double(sub[i + 1].X) * sub[i].Y;
        sum += a / 2;
    }
    return std::abs(sum);
}

// The set drops the repeated closing point and forgets order, so two outlines compare equal
// whatever their start and direction.
std::set<std::pair<int, int>> Corners(const OffsetList &list)
{
    std::set<std::pair<int, int>> s;
    for (const OffsetPoint &p : list)
        s.emplace(p.X, p.Y);
    return s;
}

// Every sub-outline starts pen-up, is drawn from there and ends where it began.
void ExpectConventions(const OffsetList &list)
{
    for (const OffsetList &sub : SubOutlines(list)) {
        // The smallest closed outline is a triangle plus its closing point. A failure here leaves
        // only this helper; the calling test goes on.
        ASSERT_GE(sub.size(), 4u);
        EXPECT_EQ(sub.front().Draw, 0);
        for (std::size_t i = 1; i < sub.size(); ++i)
            EXPECT_EQ(sub[i].Draw, 1);
        EXPECT_EQ(sub.front().X, sub.back().X);
        EXPECT_EQ(sub.front().Y, sub.back().Y);
    }
}

TEST(ContourOffsets, SquareInsideAndMitredOutside)
{
    const OffsetList inner = OffsetInner(Square(0, 0, 1000, 1000), 50);
    ExpectConventions(inner);
    EXPECT_EQ(BoxOf(inner), (Box{50, 50, 950, 950}));
    EXPECT_EQ(Corners(inner), (std::set<std::pair<int, int>>{{50, 50}, {950, 50}, {950, 950}, {50, 950}}));

    const OffsetList outer = OffsetOuter(Square(0, 0, 1000, 1000), 50);
    ExpectConventions(outer);
    // Mitred: four sharp corners, nothing rounded.
    EXPECT_EQ(Corners(outer), (std::set<std::pair<int, int>>{{-50, -50}, {1050, -50}, {1050, 1050}, {-50, 1050}}));
}

TEST(ContourOffsets, DirectionDoesNotMatter)
{
    const OffsetList ccw = OffsetInner(Square(0, 0, 1000, 1000), 50);
    const OffsetList cw = OffsetInner(Square(0, 0, 1000, 1000, true), 50);
    EXPECT_EQ(Corners(ccw), Corners(cw));
    // Makes sure the two inputs really run in opposite directions; otherwise the comparison above
    // would prove nothing.
    EXPECT_NE(IsCounterClockwise(Square(0, 0, 1000, 1000)), IsCounterClockwise(Square(0, 0, 1000, 1000, true)));
}

TEST(ContourOffsets, NothingLeftIsTwoPointsTheSecondPenUp)
{
    // At 60 the left edge would move to x 60 and the right one to x 40, past each other. At 40,
    // below, a square from 40 to 60 remains.
    const OffsetList out = OffsetInner(Square(0, 0, 100, 100), 60);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].Draw, 0);
    EXPECT_TRUE(IsEmptyOffset(out));
    EXPECT_FALSE(IsEmptyOffset(OffsetInner(Square(0, 0, 100, 100), 40)));
}

TEST(ContourOffsets, NarrowNotchIsCutOut)
{
    // A 40-wide notch from the top edge down to y 600; at 50 the tool cannot
    // enter it, so the offset keeps 50 away from its walls and its bottom.
    const OffsetList notched{{0, 0, 0},     {480, 0, 1},    {480, 600, 1}, {520, 600, 1},
                             {520, 0, 1},   {1000, 0, 1},   {1000, 1000, 1}, {0, 1000, 1}, {0, 0, 1}};
    const OffsetList out = OffsetInner(notched, 50);
    ExpectConventions(out);
    EXPECT_EQ(SubOutlines(out).size(), 1u);
    // The notch grows to x 430 to 570, 140 wide, and down to y 650, which is 600 below the inner
    // top edge at 50: 810,000 - 84,000 = 726,000.
    EXPECT_DOUBLE_EQ(Area(out), 900.0 * 900.0 - 140.0 * 600.0);
    for (const OffsetPoint &p : out)
        EXPECT_FALSE(p.X > 430 && p.X < 570 && p.Y < 650) << p.X << "," << p.Y;
}

TEST(ContourOffsets, LetterWithHoleOffsetsBothOutlines)
{
    const OffsetList ring = Join(Square(0, 0, 1000, 1000), Square(300, 300, 700, 700));
    const OffsetList out = OffsetInner(ring, 50);
    ExpectConventions(out);
    const auto subs = SubOutlines(out);
    ASSERT_EQ(subs.size(), 2u);
    std::vector<Box> boxes{BoxOf(subs[0]), BoxOf(subs[1])};
    // The order of the two outlines is not part of the check, so they are sorted by left edge: 50
    // for the outside, 250 for the hole.
    std::sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) { return a.l < b.l; });
    EXPECT_EQ(boxes[0], (Box{50, 50, 950, 950}));
    EXPECT_EQ(boxes[1], (Box{250, 250, 750, 750}));
    // 810,000 - 250,000 = 560,000 comes out only if the hole runs against the outside; run the
    // same way, the two areas would add up.
    EXPECT_DOUBLE_EQ(Area(out), 900.0 * 900.0 - 500.0 * 500.0);
    // The same hole drawn the same way round as the outside gives the same.
    const OffsetList sameWay = Join(Square(0, 0, 1000, 1000), Square(300, 300, 700, 700, true));
    EXPECT_EQ(Corners(OffsetInner(sameWay, 50)), Corners(out));
}

TEST(ContourOffsets, CleanOutlineMergesCloseAndStraightPoints)
{
    struct Case {
        const char *what;
        OffsetList in;
        std::size_t expected;
    };
    // The cases come in pairs on either side of a limit: a distance of 5 (3 across, 4 down) merges
    // and 6 does not, a slope going from 0 to 0.04 loses its middle point and one going to 0.06
    // keeps it. In the last case the points 2 apart both stay because the second starts a
    // sub-outline.
    const Case cases[] = {
        {"5 apart merge", {{0, 0, 0}, {3, 4, 1}, {1000, 4, 1}, {1000, 1000, 1}}, 3},
        {"6 apart stay", {{0, 0, 0}, {6, 0, 1}, {6, 1000, 1}, {1000, 1000, 1}}, 4},
        {"slope change 0.04 drops the middle", {{0, 0, 0}, {1000, 0, 1}, {2000, 40, 1}, {2000, 2000, 1}}, 3},
        {"slope change 0.06 keeps it", {{0, 0, 0}, {1000, 0, 1}, {2000, 60, 1}, {2000, 2000, 1}}, 4},
        {"vertical run", {{0, 0, 0}, {0, 500, 1}, {0, 1000, 1}, {1000, 1000, 1}}, 3},
        {"repeated point", {{0, 0, 0}, {1000, 0, 1}, {1000, 0, 1}, {1000, 1000, 1}}, 3},
        {"a pen-up point stays however close",
         {{0, 0, 0}, {1000, 0, 1}, {1000, 1000, 1}, {1002, 1000, 0}, {2000, 1000, 1}, {2000, 3000, 1}}, 6},
    };
    for (const Case &c : cases) {
        OffsetList list = c.in;
        CleanOutline(list);
        EXPECT_EQ(list.size(), c.expected) << c.what;
    }
}

TEST(ContourOffsets, ReverseKeepsEachSubOutlinePenUpFirst)
{
    OffsetList ring = Join(Square(0, 0, 1000, 1000), Square(300, 300, 700, 700));
    ReverseSubpaths(ring);
    ASSERT_EQ(ring.size(), 10u);
    EXPECT_EQ(ring[0].Draw, 0);
    EXPECT_EQ(ring[5].Draw, 0);
    EXPECT_EQ(ring[4].Draw, 1);
    // The old fourth point now comes second. The pen flags do not travel with the points: index 0
    // stays pen-up and index 4, the old start, is drawn.
    EXPECT_EQ((std::pair{ring[1].X, ring[1].Y}), (std::pair{0, 1000}));
}

} // namespace
} // namespace lx
