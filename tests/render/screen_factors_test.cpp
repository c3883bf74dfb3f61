/*
 * Checks the conversion between model units and pixels, and the fitting of a plate into a window.
 * The tests mostly work on the global ScreenFactors, which the free ModelToPixels and
 * PixelsToModel read as well. ZoomHistoryDepth and PaintFlags decide whether a fit may change it.
 */
#include "render/screen_factors.h"

#include <gtest/gtest.h>

#include "platform/real6.h"
#include "render/paint_flags.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

// The mapping and the flags are global, so they are reset on both sides of a test; a failed check
// cannot leak a held view into the next one.
class ScreenMapping : public ::testing::Test {
protected:
    void SetUp() override { test::ResetPaintState(); }
    void TearDown() override { test::ResetPaintState(); }
};

} // namespace

TEST_F(ScreenMapping, HalvesGoToTheEvenNeighbour)
{
    TScreenFactors f;
    f.ScaleFactor = 0.5;
    // The products are 1.5, 2.5, 3.5 and -2.5; plain rounding up of halves would give 3 for the
    // second.
    EXPECT_EQ(f.ModelToPixels(3), 2);
    EXPECT_EQ(f.ModelToPixels(5), 2);
    EXPECT_EQ(f.ModelToPixels(7), 4);
    EXPECT_EQ(f.ModelToPixels(-5), -2);
    EXPECT_EQ(f.PixelsToModel(1), 2);
    EXPECT_EQ(f.PixelsToModel(-3), -6);
    f.ScaleFactor = 0;
    EXPECT_EQ(f.PixelsToModel(10), 0); // no scale yet: no division by zero
}

TEST_F(ScreenMapping, PlateFitsWithMarginsAndIsCentred)
{
    ScreenFactors.FitPlateToScreen(30000, 20000, 1150, 900);
    EXPECT_EQ(ScreenFactors.ScaleFactor, RoundToReal6(1000.0 / 30000.0)); // 1/30 beats 750/20000
    EXPECT_EQ(ModelToPixels(30000), 1000);
    EXPECT_EQ(ModelToPixels(20000), 667);
    EXPECT_EQ(ScreenFactors.OriginX, 75);
    // The margins take 150 pixels each way. The plate is 667 high, and (900 - 667) / 2 = 116.5
    // becomes 116.
    EXPECT_EQ(ScreenFactors.OriginY, 116);
    EXPECT_EQ(PixelsToModel(1000), 30000);
}

TEST_F(ScreenMapping, HeldZoomAndRunningOutputKeepTheView)
{
    ScreenFactors.FitPlateToScreen(30000, 20000, 1150, 900);
    const TScreenFactors fitted = ScreenFactors;

    ZoomHistoryDepth = 1;
    ScreenFactors.FitPlateToScreen(30000, 20000, 500, 400);
    EXPECT_EQ(ScreenFactors, fitted);
    ZoomHistoryDepth = 0;

    // Each flag is set alone and cleared again, so each has to hold the view by itself.
    for (bool TPaintFlags::*flag :
         {&TPaintFlags::OutputJobActive, &TPaintFlags::PrinterOutputActive, &TPaintFlags::PdfOutputActive}) {
        PaintFlags.*flag = true;
        ScreenFactors.FitPlateToScreen(30000, 20000, 500, 400);
        EXPECT_EQ(ScreenFactors, fitted);
        PaintFlags.*flag = false;
    }
    // A plate without a size keeps the view instead of dividing by zero.
    ScreenFactors.FitPlateToScreen(0, 20000, 500, 400);
    EXPECT_EQ(ScreenFactors, fitted);

    // The same window does change the view once nothing holds it, which shows that the equal
    // results above were not chance.
    ScreenFactors.FitPlateToScreen(30000, 20000, 500, 400);
    EXPECT_NE(ScreenFactors, fitted);
}

TEST_F(ScreenMapping, FitScreenFactorsPutsTheOriginAtZero)
{
    ScreenFactors.OriginX = 40;
    ScreenFactors.OriginY = -7;
    ScreenFactors.SecondScale = 2.5;
    ScreenFactors.FitScreenFactors(20000, 10000, 100, 100);
    EXPECT_EQ(ScreenFactors.ScaleFactor, RoundToReal6(100.0 / 20000.0));
    EXPECT_EQ(ScreenFactors.OriginX, 0);
    EXPECT_EQ(ScreenFactors.OriginY, 0);
    EXPECT_EQ(ScreenFactors.SecondScale, 2.5);
}
