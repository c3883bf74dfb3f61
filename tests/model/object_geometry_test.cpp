#include "model/bm_job.h"
#include "model/group_lookup.h"
#include "model/program_state.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace lx;

namespace {

constexpr double Pi = std::numbers::pi;

class Geometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
    }
    void TearDown() override { ResetProgramState(); }

    TBMObject &Add(std::uint8_t kind, std::int32_t group)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = kind;
        o->Group = group;
        TBMObject &ref = *o;
        job.AddObject(std::move(o));
        return ref;
    }

    TBMObject &Header(std::int32_t group, TPoint anchor, std::int32_t rotation = 0, std::int32_t slant = 0)
    {
        TBMObject &h = Add(ObjectKind::DataHeader, group);
        h.AnchorX = anchor.X;
        h.AnchorY = anchor.Y;
        h.Rotation = rotation;
        h.Slant = slant;
        return h;
    }

    static TPoint Transformed(const TBMObject &o, const TBMJob &j)
    {
        TPoint p;
        std::uint8_t flag = 0;
        EXPECT_TRUE(o.GetTransformedPoint(1, p, flag, &j));
        return p;
    }

    static TPoint Painted(const TBMObject &o, const TBMJob &j)
    {
        TPoint p;
        std::uint8_t flag = 0;
        o.GetTransformedPointNoLinks(1, p, flag, &j);
        return p;
    }

    TBMJob job;
};

} // namespace

TEST_F(Geometry, AnchorPointFromBounds)
{
    struct Case { std::uint8_t pos; std::int32_t xl, xr, yl, yr; TPoint expected; };
    const Case cases[] = {
        {5, 0, 101, 0, 11, {50, 5}},
        {5, 0, -101, 0, -11, {-50, -5}}, // halves truncate towards zero
        {1, 10, 20, 30, 40, {10, 30}},
        {6, 10, 20, 30, 40, {20, 35}},
        {8, 10, 20, 30, 40, {15, 40}},
        {0, 10, 20, 30, 40, {-7, -9}},   // no position: unchanged
        {10, 10, 20, 30, 40, {-7, -9}},
    };
    for (const Case &c : cases) {
        TBMObject o;
        o.AnchorPos = c.pos;
        o.XL = c.xl, o.XR = c.xr, o.YL = c.yl, o.YR = c.yr;
        o.AnchorX = -7, o.AnchorY = -9;
        o.UpdateAnchorPoint();
        EXPECT_EQ((TPoint{o.AnchorX, o.AnchorY}), c.expected) << int(c.pos);
    }
}

TEST_F(Geometry, BoundsFromAnchor)
{
    struct Case {
        std::uint8_t pos;
        std::int32_t xl, xr, yl, yr; // before
        std::int32_t ax, ay, w, h;
        std::int32_t exl, exr, eyl, eyr;
    };
    const Case cases[] = {
        {5, 0, 0, 0, 0, 100, 100, 51, 50, 74, 125, 75, 125},  // nearest(74.5) = 74
        {5, 0, 0, 0, 0, 100, 100, 53, 50, 74, 127, 75, 125},  // nearest(73.5) = 74
        {1, 0, 0, 0, 0, 10, 20, 5, 6, 10, 15, 20, 26},
        {9, 0, 0, 0, 0, 10, 20, 5, 6, 5, 10, 14, 20},
        {1, 200, 100, 0, 10, 200, 0, 100, 10, 300, 200, 0, 10}, // reversed x stays reversed
        {0, 200, 100, 30, 40, 1, 1, 1, 1, 100, 200, 30, 40},    // no position: only the swap
    };
    for (const Case &c : cases) {
        TBMObject o;
        o.AnchorPos = c.pos;
        o.XL = c.xl, o.XR = c.xr, o.YL = c.yl, o.YR = c.yr;
        o.AnchorX = c.ax, o.AnchorY = c.ay, o.Width = c.w, o.Height = c.h;
        o.BoundsFromAnchor();
        EXPECT_EQ(o.XL, c.exl) << int(c.pos);
        EXPECT_EQ(o.XR, c.exr) << int(c.pos);
        EXPECT_EQ(o.YL, c.eyl) << int(c.pos);
        EXPECT_EQ(o.YR, c.eyr) << int(c.pos);
    }
}

TEST_F(Geometry, BoundsFromPoints)
{
    TBMObject o;
    o.AnchorPos = 5;
    o.XL = 1, o.XR = 2, o.Width = 9;
    o.BoundsFromPoints(); // no points: nothing changes
    EXPECT_EQ(o.XL, 1);
    EXPECT_EQ(o.Width, 9);

    for (TPoint p : {TPoint{10, -5}, TPoint{-4, 8}, TPoint{3, 2}})
        o.AddPoint(p, 0);
    o.BoundsFromPoints();
    EXPECT_EQ((std::array{o.XL, o.XR, o.YL, o.YR, o.Width, o.Height}), (std::array{-4, 10, -5, 8, 14, 13}));
    EXPECT_EQ((TPoint{o.AnchorX, o.AnchorY}), (TPoint{3, 1}));
}

TEST_F(Geometry, TransformAbout)
{
    struct Case { TPoint in, ref; double slant, rotation; TPoint out; };
    const Case cases[] = {
        {{10, 0}, {0, 0}, 0, Pi / 2, {0, -10}},
        {{0, 10}, {0, 0}, 0, Pi / 2, {10, 0}},
        {{3, 5}, {0, 0}, Pi, 0, {3, -5}},      // mirror about the reference line
        {{110, 120}, {100, 100}, 0, Pi, {90, 80}},
        {{0, -5}, {0, 0}, Pi / 4, 0, {4, -4}}, // nearest(3.54) = 4, nearest(1.46) = 1
    };
    for (const Case &c : cases) {
        std::int32_t x = c.in.X, y = c.in.Y;
        TransformAbout(x, y, c.ref.X, c.ref.Y, c.slant, c.rotation);
        EXPECT_EQ((TPoint{x, y}), c.out) << c.in.X << "," << c.in.Y;
    }
}

TEST_F(Geometry, MirrorFlagsOfTheGroupHeader)
{
    struct Case { std::uint8_t mirror; TPoint expected; };
    const Case cases[] = {
        {0, {110, 120}},
        {1, {90, 120}}, // left-right about the reference point
        {2, {110, 80}}, // upside down
        {3, {90, 80}},  // both: turned by pi
    };
    for (const Case &c : cases) {
        TBMJob j;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        j.AddObject(std::move(plate));
        auto header = std::make_unique<TBMObject>();
        header->Kind = ObjectKind::DataHeader;
        header->Group = 4;
        header->AnchorX = header->AnchorY = 100;
        header->MirrorFlags = c.mirror;
        j.AddObject(std::move(header));
        auto member = std::make_unique<TBMObject>();
        member->Kind = ObjectKind::Polyline;
        member->Group = 4;
        member->AddPoint({110, 120}, 5);
        const TBMObject &m = *member;
        j.AddObject(std::move(member));
        EXPECT_EQ(Transformed(m, j), c.expected) << int(c.mirror);
    }
}

TEST_F(Geometry, LinksApplyInOrderBeforeTheGroup)
{
    Header(1, {0, 0}, 900);
    Header(2, {100, 0}, 900);
    Header(3, {0, 0}, 1800);
    TBMObject &character = Add(ObjectKind::Character, 3);
    character.TrueType = 1;
    character.Links = {{1, 1, 0}, {2, 1, 0}};
    character.AddPoint({10, 0}, 7);

    // Link 1 turns (10, 0) into (0, -10), link 2 into (90, 100), the group into (-90, -100).
    TPoint p;
    std::uint8_t flag = 0;
    ASSERT_TRUE(character.GetTransformedPoint(1, p, flag, &job));
    EXPECT_EQ(p, (TPoint{-90, -100}));
    EXPECT_EQ(flag, 7);

    // Any other kind skips its first link.
    TBMObject &poly = Add(ObjectKind::Polyline, 3);
    poly.Links = {{1, 1, 0}, {2, 1, 0}};
    poly.AddPoint({10, 0}, 0);
    EXPECT_EQ(Transformed(poly, job), (TPoint{-100, -90}));

    // The painter's variant applies no links.
    EXPECT_EQ(Painted(character, job), (TPoint{-10, 0}));

    // The current job serves when none is given.
    EXPECT_THROW(character.GetTransformedPoint(1, p, flag), std::logic_error);
}

TEST_F(Geometry, FixedTextHeaderOfANestedGroupHasNoResult)
{
    TBMObject &header = Header(5, {0, 0});
    header.TextFlags.Include(1);
    header.AddPoint({1, 1}, 0);
    TPoint p;
    std::uint8_t flag = 0;
    EXPECT_TRUE(header.GetTransformedPoint(1, p, flag, &job));

    TBMObject &member = Add(ObjectKind::Character, 6);
    member.Links = {{5, 1, 0}};
    EXPECT_TRUE(IsNestedGroup(job, 5));
    EXPECT_FALSE(header.GetTransformedPoint(1, p, flag, &job));
}

TEST_F(Geometry, CharacterScaleAndSlantRounding)
{
    // An engraving-font character: its stretch along the text about XL to
    // the nearest integer, its strokes already at their height; the painter
    // scales x about UXL and truncates.
    TBMObject c;
    c.Kind = ObjectKind::Character;
    c.TrueType = 0;
    c.ScaleX = c.ScaleY = 1.5;
    c.AddPoint({5, 7}, 0);
    EXPECT_EQ(Transformed(c, job), (TPoint{8, 7})); // 7.5 -> 8
    EXPECT_EQ(Painted(c, job), (TPoint{7, 7}));

    TBMObject slanted;
    slanted.Kind = ObjectKind::Polyline;
    slanted.Slant = 450;
    slanted.AddPoint({0, -5}, 0);
    EXPECT_EQ(Transformed(slanted, job), (TPoint{4, -4}));
    EXPECT_EQ(Painted(slanted, job), (TPoint{3, -4})); // offsets 3.54 and 1.46 truncated
}

TEST_F(Geometry, OwnAnglesInsideAGroup)
{
    Header(2, {0, 0});
    // Grouped members lose their own angles in the painter's variant unless they are text headers.
    TBMObject &member = Add(ObjectKind::Polyline, 2);
    member.Rotation = 900;
    member.AddPoint({10, 0}, 0);
    EXPECT_EQ(Painted(member, job), (TPoint{10, 0}));
    EXPECT_EQ(Transformed(member, job), (TPoint{0, -10}));

    // A data header drops its own angles in GetTransformedPoint but keeps them as a text header in the painter's.
    TBMObject &text = Add(ObjectKind::DataHeader, 3);
    text.Rotation = 900;
    text.TextFlags.Include(0);
    text.AddPoint({10, 0}, 0);
    EXPECT_EQ(Transformed(text, job), (TPoint{0, -10})); // group 3's header is itself, with rotation 900
    TBMObject &member3 = Add(ObjectKind::Polyline, 3);
    member3.AddPoint({10, 0}, 0);
    EXPECT_EQ(Transformed(member3, job), (TPoint{0, -10}));
    EXPECT_EQ(Painted(text, job), (TPoint{-10, 0})); // own turn, then the group's
}

TEST_F(Geometry, GroupLookupSurvivesMissesAndMoves)
{
    Add(ObjectKind::Polyline, 0);
    Header(9, {1, 2});
    TPoint ref;
    double slant = 0, rotation = 0;
    const TBMObject probe;
    ASSERT_TRUE(probe.GetGroupTransform(9, ref, slant, rotation, &job));
    EXPECT_EQ(ref, (TPoint{1, 2}));
    EXPECT_EQ(GroupLookupGroup, 9);
    EXPECT_EQ(GroupLookupIndex, 2);

    EXPECT_FALSE(probe.GetGroupTransform(8, ref, slant, rotation, &job));
    EXPECT_EQ(GroupLookupGroup, 9);
    ASSERT_TRUE(probe.GetGroupTransform(9, ref, slant, rotation, &job));
    EXPECT_EQ(ref, (TPoint{1, 2}));

    // The header moves two places earlier; another job at the remembered place has a different header.
    job.Items(2).AnchorX = 3;
    job.MoveObject(2, 0);
    ASSERT_TRUE(probe.GetGroupTransform(9, ref, slant, rotation, &job));
    EXPECT_EQ(ref, (TPoint{3, 2}));
    EXPECT_EQ(GroupLookupIndex, 0);

    // A circle text header refers to its centre; rotation in radians.
    TBMJob other;
    other.AddObject(std::make_unique<TBMObject>());
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    header->Group = 9;
    header->Radius = 50;
    header->CenterX = 7;
    header->CenterY = 8;
    header->Rotation = 900;
    other.AddObject(std::move(header));
    ASSERT_TRUE(probe.GetGroupTransform(9, ref, slant, rotation, &other));
    EXPECT_EQ(ref, (TPoint{7, 8}));
    EXPECT_NEAR(rotation, Pi / 2, 1e-11);
}
