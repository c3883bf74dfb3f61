// The surface's picture: plate shapes, tiles, margin line, drill crosses, grid.
#include "surface_fixture.h"

#include "editor/surface_repaint.h"

namespace lx::test {
namespace {

// Renders into an image in memory and reads single pixels back, so no window is needed. By default
// the view is fitted to the frame, which overwrites the scale and origin set by the fixture;
// positions must therefore be worked out after Render.
class SurfaceRepaintTest : public SurfaceFixture {
protected:
    TSurfaceRenderer renderer;
    QImage frame{800, 600, QImage::Format_RGB32};

    QColor At(int x, int y) const { return frame.pixelColor(x, y); }
    bool Render(bool fit = true) { return renderer.Render(frame, fit, false); }
};

// The 50 rows are filled by tiles of 20, 20 and 10. The last one is cropped in source and target
// alike, so the picture is cut off and not squeezed. Columns work the same way: 250 across leaves
// 50 for the third tile. A picture without width gives no tiles.
TEST(MaterialTilesTest, APictureAsWideAsThePlateIsDrawnOncePerRow)
{
    const std::vector<TTile> tiles = MaterialTiles(QRect(10, 20, 100, 50), 100, 20);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0].Target, QRect(10, 20, 100, 20));
    EXPECT_EQ(tiles[2].Target, QRect(10, 60, 100, 10));
    EXPECT_EQ(tiles[2].Source, QRect(0, 0, 100, 10));
    EXPECT_EQ(MaterialTiles(QRect(0, 0, 250, 10), 100, 10).back().Target, QRect(200, 0, 50, 10));
    EXPECT_TRUE(MaterialTiles(QRect(0, 0, 10, 10), 0, 10).empty());
}

TEST_F(SurfaceRepaintTest, RectanglePlateWithShadowAndMarginLine)
{
    // The plate's outline box holds the margin; moving its left side inwards by 1000 units puts a
    // line about 22 pixels from the plate's edge.
    Job().Plate().UXL = 1000;
    ASSERT_TRUE(Render());
    // Fitted: 650 / 30000 pixels per unit, centred.
    const int left = ScreenFactors.OriginX;
    const int top = ScreenFactors.OriginY;
    const int right = left + ModelToPixels(30000);
    const int bottom = top + ModelToPixels(20000);
    // The plate is 650 pixels wide in a frame of 800, which leaves 75 on each side.
    EXPECT_EQ(left, 75);
    EXPECT_EQ(At(left, top + 50), QColor(Qt::black));
    EXPECT_EQ(At(left + 20, top + 50), QColor(Qt::white));
    EXPECT_EQ(At(right + 2, top + 50), QColor(Qt::black));
    // Just below the bottom left corner the workspace grey still shows, so the shadow does not
    // begin at the plate's left edge.
    EXPECT_EQ(At(left + 1, bottom + 2), QColor(128, 128, 128));
    int red = 0;
    const int margin = left + ModelToPixels(1000);
    for (int y = top + 2; y < bottom - 2; ++y)
        red += At(margin, y) == QColor(Qt::red);
    // Asks for far fewer red pixels than the column has rows, so a broken line passes too.
    EXPECT_GT(red, 20);
    // Both flags must be down again after a paint; a raised OutputRunning makes the next Render
    // refuse.
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_FALSE(PaintFlags.SurfacePaintActive);
}

TEST_F(SurfaceRepaintTest, AnotherPlateShapeLeavesTheWorkspaceShowing)
{
    Job().Plate().BorderKind = 2;
    ASSERT_TRUE(Render());
    EXPECT_EQ(At(ScreenFactors.OriginX, ScreenFactors.OriginY + 50), QColor(128, 128, 128));
    // The middle is checked as well as the edge: for this border kind no plate surface is painted
    // at all.
    EXPECT_EQ(At(400, 300), QColor(128, 128, 128));
}

TEST_F(SurfaceRepaintTest, EllipsePlateIsClippedToItsOutline)
{
    Job().Plate().BorderKind = 1;
    ASSERT_TRUE(Render());
    EXPECT_EQ(At(400, 300), QColor(Qt::white));
    // Two pixels inside the corner of the bounding box lies outside the ellipse, so a missing clip
    // would leave white here.
    EXPECT_NE(At(ScreenFactors.OriginX + 2, ScreenFactors.OriginY + 2), QColor(Qt::white));
}

TEST_F(SurfaceRepaintTest, ObjectsDrillCrossesAndTheGridOrigin)
{
    TEngrave engine;
    // The global pointer refers to a local object, which must live through Render. The fixture
    // clears the pointer in TearDown.
    EngraveEngine = &engine;
    TBMObject &r = AddRect(3000, 3000, 9000, 6000);
    r.EngraveMode = 1;
    auto mark = std::make_unique<TBMObject>();
    mark->Kind = ObjectKind::DrillMark;
    mark->XL = mark->XR = 20000;
    mark->YL = mark->YR = 10000;
    mark->Width = mark->Height = 1;
    Job().AddObject(std::move(mark));
    options->RulerOrigin = 7;
    GraphGrid->RulerOrigin = 7;
    ASSERT_TRUE(Render());

    // The rectangle's top edge.
    int dark = 0;
    // Samples only the inner part of the edge, away from the corners, and accepts dark grey so
    // that smoothing does not matter.
    for (int x = Px(4000); x < Px(8000); ++x)
        dark += At(x, Py(3000)).lightness() < 100;
    EXPECT_GT(dark, (Px(8000) - Px(4000)) / 2);
    // The cross over the drill mark, dotted, 3 mm to each side.
    int red = 0;
    for (int x = Px(19700); x <= Px(20300); ++x)
        red += At(x, Py(10000)) == QColor(Qt::red);
    EXPECT_GT(red, 3);
    // At the fitted scale 300 units are 6.5 pixels and 400 are about 8.7, so this pixel lies just
    // past the arm's end.
    EXPECT_EQ(At(Px(20400), Py(10000)), QColor(Qt::white));
    // Ruler origin 7 puts the grid's zero at the plate's bottom edge, 20000 units below its top.
    EXPECT_EQ(GraphGrid->OriginY, ScreenFactors.OriginY + ModelToPixels(20000));
}

// A repaint gives a group's header the box of its members: a barcode
// grouped with a rectangle is one of them and keeps its own box.
TEST_F(SurfaceRepaintTest, AGroupedBarcodeKeepsItsBoxThroughARepaint)
{
    TEngrave engine;
    EngraveEngine = &engine;
    Job().ShowTextFrames = 1; // group boxes are drawn with the text frames
    AddRect(3000, 3000, 9000, 6000);
    TBMObject &code = AddRect(12000, 3000, 20000, 5000);
    code.Kind = ObjectKind::DataHeader;
    code.Group = 1;
    code.TextFlags.Include(1);
    code.FontType = FontKind::Barcode;
    code.AddLine(QStringLiteral("12345"));
    Selection().MarkAll();
    Selection().GroupMarked(Job().NextFreeGroup(), 1);
    // Grouping appends the header, so it is the job's last object.
    const TBMObject &header = Job().Items(Job().Count() - 1);
    ASSERT_TRUE(Render());
    EXPECT_EQ((TRectL{code.XL, code.YL, code.XR, code.YR}), (TRectL{12000, 3000, 20000, 5000}));
    // The union of both members: left and top are shared, the right side 20000 comes from the
    // barcode and the bottom 6000 from the rectangle.
    EXPECT_EQ((TRectL{header.UXL, header.UYL, header.UXR, header.UYR}), (TRectL{3000, 3000, 20000, 6000}));
}

TEST_F(SurfaceRepaintTest, TheZoomToolKeepsItsViewAndABusyPaintDrawsNothing)
{
    ScreenFactors.ScaleFactor = RoundToReal6(0.1);
    ScreenFactors.OriginX = -500;
    // Without fitting, the view set above has to survive the paint.
    ASSERT_TRUE(Render(false));
    EXPECT_EQ(ScreenFactors.OriginX, -500);
    PaintFlags.OutputRunning = true;
    EXPECT_FALSE(Render());
    PaintFlags.OutputRunning = false;
    EXPECT_FALSE(renderer.Render(frame, true, true));
    // Both refused calls asked for fitting, which would have moved the origin to 75. The old value
    // shows that they returned before touching the view.
    EXPECT_EQ(ScreenFactors.OriginX, -500);
}

} // namespace
} // namespace lx::test
