/*
 * Checks that the drawing grid snaps model and pixel positions to its steps and paints its dots in
 * the right places. The fixture makes a new editor for each test, and the grid reads the global
 * ScreenFactors to turn pixels into model units. A test that works in pixels therefore sets the
 * scale before it calls the grid. The plate is 10300 high, no multiple of the 500 unit step, so
 * that rows counted from the top and from the bottom differ.
 */
#include "editor/graph_grid.h"
#include "editor_test_job.h"
#include "render/paint_canvas.h"
#include "render/screen_factors.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace lx;
using namespace lx::test;

namespace {

class GraphGridTest : public ::testing::Test {
protected:
    void SetUp() override { NewEditor(30000, 10300); }
    void TearDown() override { ResetEditor(); }
    TGraphGrid grid;
};

} // namespace

TEST_F(GraphGridTest, SnapsXToTheNearestStepWithHalfAndNegativesRoundingDown)
{
    // A tie goes to the lower step, so 750 gives 500 and only 751 gives 1000. Below zero the
    // result is cut towards zero: -751 gives -500, although -1000 is 2 units nearer.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {749, 500}, {750, 500}, {751, 1000}, {-751, -500}, {0, 0}, {1250, 1000}, {1251, 1500},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(grid.SnapXModel(in), out) << in;
    ScreenFactors.ScaleFactor = 0.5;
    EXPECT_EQ(grid.SnapXPixels(376), 1000); // 752 model units
}

TEST_F(GraphGridTest, SnapsYFromThePlateTopOrItsBottomEdge)
{
    grid.RulerOrigin = 1;
    EXPECT_EQ(grid.SnapYModel(1000), 1000);
    EXPECT_EQ(grid.SnapYModel(1251), 1500);

    // Rows counted from the bottom of a plate 10300 high lie at 300, 800, 1300 ...
    grid.RulerOrigin = 7;
    // Distances count from the bottom edge: 1050 is 9250 above it, halfway between 9000 and 9500,
    // and the tie goes to the row with the smaller y, 800. One unit further, 1051 gives 1300.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1000, 800}, {1050, 800}, {1051, 1300}, {1100, 1300}, {800, 800}, {100, 300}, {10300, 10300},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(grid.SnapYModel(in), out) << in;
    ScreenFactors.ScaleFactor = 0.5;
    EXPECT_EQ(grid.SnapYPixels(550), 1300); // 1100 model units
}

TEST_F(GraphGridTest, SnapPointOnlyWhileSnapIsOn)
{
    ScreenFactors.ScaleFactor = 0.05;
    grid.OriginX = 75;
    grid.OriginY = 116;
    std::int32_t x = 0, y = 0;
    grid.Snap = 0;
    grid.SnapPoint(88, 128, x, y);
    EXPECT_EQ(x, 88);
    EXPECT_EQ(y, 128);
    grid.Snap = 1;
    grid.SnapPoint(88, 128, x, y); // 260, 240 model units from the zero point
    // At 0.05 pixels per unit a step is 25 pixels. 260 units are nearer to 500 than to 0, so x
    // becomes 75 + 25 = 100, while 240 units fall back to the origin.
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 116);
    grid.SnapPoint(62, 104, x, y); // -260, -240
    // Left of the origin SnapPoint goes by distance as well: -260 goes to -500, which is 75 - 25 =
    // 50.
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 116);
}

TEST_F(GraphGridTest, AStepOfZeroSnapsAndDrawsNothing)
{
    grid.StepX = 0;
    grid.StepY = -5;
    grid.Snap = 1;
    grid.RulerOrigin = 7;
    EXPECT_EQ(grid.SnapXModel(749), 749);
    EXPECT_EQ(grid.SnapYModel(749), 749);
    std::int32_t x = 0, y = 0;
    grid.SnapPoint(13, 17, x, y);
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 17);

    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QImage shares its pixels until one copy is written to, so this copy stays white whatever is
    // painted into image.
    const QImage blank = image;
    TPaintCanvas canvas(image, CanvasKind::Surface);
    ScreenFactors.ScaleFactor = 1;
    grid.Canvas = &canvas;
    grid.Width = grid.Height = 50;
    grid.DrawGrid();
    EXPECT_EQ(image, blank);
}

TEST_F(GraphGridTest, DotsEveryStepOutToAllFourEdges)
{
    QImage image(300, 250, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPaintCanvas canvas(image, CanvasKind::Surface);
    ScreenFactors.ScaleFactor = 0.05;
    grid.Canvas = &canvas;
    grid.OriginX = 75;
    grid.OriginY = 116;
    grid.Width = 300;
    grid.Height = 250;
    grid.PointSize = 1;
    // Colours hold red in the lowest byte.
    grid.DotColor = 0x0000FF; // red
    grid.DrawGrid();

    const QColor dot(Qt::red);
    const QColor none(Qt::white);
    // Columns 25, 50, ..., 275 and rows 16, 41, ..., 241: each dot 3 x 3.
    for (int px = 25; px < 300; px += 25) {
        for (int py = 16; py < 250; py += 25) {
            ASSERT_EQ(image.pixelColor(px, py), dot) << px << "," << py;
            EXPECT_EQ(image.pixelColor(px - 1, py), dot);
            EXPECT_EQ(image.pixelColor(px + 1, py), dot);
            EXPECT_EQ(image.pixelColor(px, py - 1), dot);
            EXPECT_EQ(image.pixelColor(px, py + 1), dot);
            EXPECT_EQ(image.pixelColor(px + 2, py), none);
            EXPECT_EQ(image.pixelColor(px, py + 2), none);
        }
    }
    // This pixel lies midway between the columns 75 and 100 and the rows 116 and 141.
    EXPECT_EQ(image.pixelColor(87, 128), none);

    // A dot size above 4 draws nothing.
    image.fill(Qt::white);
    grid.PointSize = 5;
    grid.DrawGrid();
    EXPECT_EQ(image.pixelColor(75, 116), none);
}
