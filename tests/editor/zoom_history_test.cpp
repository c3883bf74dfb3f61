// The zoom history and the zoom commands on ScreenFactors.
#include "surface_fixture.h"

#include "editor/zoom_history.h"

namespace lx::test {
namespace {

// Zooms in by frame or to all objects, then steps back out, scrolls or returns to the full page,
// comparing ScreenFactors, the history and the scroll state after each command. The commands work
// on the fixture's history and scroll through the context, while the scale and origin are global,
// so a test copies a view it wants to compare before the next command overwrites it.
class ZoomTest : public SurfaceFixture {
protected:
    TZoomHistory history;
    TSurfaceScroll scroll;

    TZoomContext Context(int w = 800, int h = 600) { return TZoomContext{history, scroll, w, h}; }
};

TEST_F(ZoomTest, ScaleTextGivesTheScaleBackExactly)
{
    // Rounding comes first and the rounded value is also what is expected, so only the way through
    // text is tested, and it must lose nothing: stepping back compares views with ==.
    for (double v : {0.0216666666666667, 0.02, 1.75, 123.456789})
        EXPECT_EQ(ZoomScaleFromText(ZoomScaleText(RoundToReal6(v))), RoundToReal6(v)) << v;
}

TEST_F(ZoomTest, TwoStepsInAndTwoOutGiveBackTheFirstView)
{
    TZoomContext zoom = Context();
    const TScreenFactors first = ScreenFactors;
    // The pixel frame is 100 x 75, the same 4:3 shape as the 800 x 600 view.
    ASSERT_TRUE(ZoomInToFrame(zoom, {3000, 3500, 8000, 7250}, 100, 100, 200, 175));
    const TScreenFactors second = ScreenFactors;
    const TSurfaceScroll secondScroll = scroll;
    ASSERT_TRUE(ZoomInToFrame(zoom, {4000, 4000, 5000, 5000}, 300, 250, 500, 400));
    EXPECT_EQ(ZoomHistoryDepth, 2);
    EXPECT_NE(ScreenFactors, second);

    ASSERT_TRUE(ZoomOut(zoom));
    EXPECT_EQ(ScreenFactors, second);
    EXPECT_EQ(scroll.LastHScrollPos, secondScroll.LastHScrollPos);
    EXPECT_EQ(scroll.HLargeChange, secondScroll.HLargeChange);
    // One zoom is still in effect here; the scrolling goes only with the last step out.
    EXPECT_TRUE(scroll.Shown);
    ASSERT_TRUE(ZoomOut(zoom));
    EXPECT_EQ(ScreenFactors, first);
    EXPECT_FALSE(scroll.Shown);
    EXPECT_EQ(ZoomHistoryDepth, 0);
    EXPECT_FALSE(ZoomOut(zoom));
}

TEST_F(ZoomTest, ScrollingTenPositionsMovesATenthOfThePlate)
{
    TZoomContext zoom = Context();
    ASSERT_TRUE(ZoomInToFrame(zoom, {3000, 3500, 8000, 7250}, 100, 100, 200, 175));
    const int origin = ScreenFactors.OriginX;
    // Measured after the zoom, because the plate's size in pixels depends on the scale.
    const int plate = ModelToPixels(30000);
    EXPECT_TRUE(ScrollHorizontally(zoom, scroll.LastHScrollPos + 10));
    EXPECT_EQ(ScreenFactors.OriginX, origin - plate / 10);
    // Scrolling to the position already held reports that nothing moved.
    EXPECT_FALSE(ScrollHorizontally(zoom, scroll.LastHScrollPos));
}

TEST_F(ZoomTest, AllObjectsZoomsOnlyWhereItMakesSense)
{
    // A full-page fit of 750 x 600 pixels gives 0.02 pixels per unit.
    TBMObject &thin = AddRect(5000, 5000, 5010, 9000);
    TZoomContext zoom = Context(750, 600);
    // A refused zoom must leave no history entry and keep the marks; only a zoom that happens
    // clears them.
    EXPECT_FALSE(ZoomAllObjects(zoom));
    EXPECT_TRUE(history.Empty());
    EXPECT_TRUE(thin.Marked);

    // r = 200: 0.02 x 100 x 200 reaches 300.
    thin.UXR = thin.UXL + 150;
    thin.UYR = thin.UYL + 100;
    EXPECT_FALSE(ZoomAllObjects(zoom));
    EXPECT_TRUE(history.Empty());
    EXPECT_TRUE(thin.Marked);

    // r = 100: factor 2, the box's corner where the plate's corner was.
    thin.UXR = thin.UXL + 300;
    thin.UYR = thin.UYL + 200;
    // Read before the zoom, which replaces the origin.
    const int plateX = ScreenFactors.OriginX;
    ASSERT_TRUE(ZoomAllObjects(zoom));
    EXPECT_NEAR(ScreenFactors.ScaleFactor, 2.0, 1e-9);
    EXPECT_EQ(ModelToPixels(5000) + ScreenFactors.OriginX, plateX);
    EXPECT_FALSE(thin.Marked);
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(history.ScrollX.first(), QStringLiteral("0"));
    EXPECT_EQ(history.ScrollY.first(), QStringLiteral("0"));
}

TEST_F(ZoomTest, AllObjectsOnAHorizontalLineZoomsByItsWidth)
{
    AddRect(5000, 8000, 15000, 8000);
    TZoomContext zoom = Context(750, 600);
    ASSERT_TRUE(ZoomAllObjects(zoom));
    // The height is 0, so the width decides: 30000 / 10000 = 3, and 0.02 x 3 = 0.06.
    EXPECT_NEAR(ScreenFactors.ScaleFactor, 0.06, 1e-9);
    EXPECT_EQ(history.Count(), 1);
}

TEST_F(ZoomTest, FullPageEmptiesTheHistoryAndClearsTheSelection)
{
    TBMObject &r = AddRect(5000, 5000, 9000, 9000);
    TZoomContext zoom = Context();
    ASSERT_TRUE(ZoomInToFrame(zoom, {3000, 3500, 8000, 7250}, 100, 100, 200, 175));
    ASSERT_TRUE(ZoomInToFrame(zoom, {4000, 4000, 5000, 5000}, 300, 250, 500, 400));
    // Marked after the zooms, so that only the full-page command can have cleared it.
    Selection().MarkObject(r);
    ZoomFullPage(zoom);
    EXPECT_TRUE(history.Empty());
    EXPECT_FALSE(scroll.Shown);
    EXPECT_FALSE(r.Marked);
    EXPECT_NEAR(ScreenFactors.ScaleFactor, 650.0 / 30000, 1e-9);
}

} // namespace
} // namespace lx::test
