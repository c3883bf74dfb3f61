// Tool compensation and island fill as the painter applies them, and the
// dimension lines of pass 4.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/contour_offsets.h"
#include "render/contour_painter_hooks.h"
#include "render/dimension_lines.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"
#include "settings/program_option.h"

namespace lx {
namespace {

// Checks what the painter hooks add to a polyline's points, first by calling the hooks directly
// and then through whole paints, and after that the dimension chains and labels around a plate.
// The added outlines are appended behind the object's own points: PointMark1 and PointMark2 hold
// the index of the last point before the contour and before the pockets, or -1 if there are none.
// The tests read the appended part back as boxes. Painter state, hooks and options are globals, so
// both fixtures reset the paint state before and after each test.
struct Box {
    std::int32_t l, t, r, b;
    bool operator==(const Box &) const = default;
};

// The sub-outlines of points from index `from` on, as boxes.
std::vector<Box> SubOutlineBoxes(const TBMObject &o, int from)
{
    std::vector<Box> boxes;
    for (int i = from; i < o.PointCount(); ++i) {
        const TPolyPoint &p = o.Points[std::size_t(i)];
        // The second condition opens a box even when `from` lands on a drawn point, so
        // boxes.back() has an entry to work on.
        if (p.Flag == 0 || boxes.empty())
            boxes.push_back({p.X, p.Y, p.X, p.Y});
        Box &b = boxes.back();
        b = {std::min(b.l, p.X), std::min(b.t, p.Y), std::max(b.r, p.X), std::max(b.b, p.Y)};
    }
    return boxes;
}

class ContourHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResetPaintState();
        options = std::make_unique<TProgramOption>();
        // The global only borrows the options; the fixture owns them, which is why TearDown clears
        // the pointer before they are destroyed.
        ProgramOptions = options.get();
        InstallContourPainterHooks();
    }
    void TearDown() override
    {
        ProgramOptions = nullptr;
        test::ResetPaintState();
    }

    // A 1000 square polyline, tool width t.
    static TBMObject Square(std::int32_t t, std::uint8_t correction, std::uint8_t fill)
    {
        TBMObject o;
        o.Kind = ObjectKind::Polyline;
        // Five points with the closing one, so the last own index is 4 and whatever the hooks
        // append starts at 5.
        o.Points = {{0, 0, 0}, {1000, 0, 1}, {1000, 1000, 1}, {0, 1000, 1}, {0, 0, 1}};
        o.EngraveParams.TOOLWIDTH = t;
        o.ToolpathCorrection = correction;
        o.FillType = fill;
        return o;
    }

    // Compensation has to run first: the pockets continue from the contour it adds. With a tool
    // width of 40 the contour lies at 20 and the first pocket at 50, while without a contour the
    // first pocket lies at 30.
    static void Paint(TBMObject &o)
    {
        PainterHooks.ApplyToolCompensation(o);
        PainterHooks.AddPocketContours(o);
    }

    std::unique_ptr<TProgramOption> options;
};

TEST_F(ContourHooks, InsideContourThenPocketsUntilNothingIsLeft)
{
    TBMObject o = Square(40, 1, 1);
    Paint(o);
    ASSERT_EQ(o.PointMark1, 4);
    const auto contour = SubOutlineBoxes(o, 5);
    ASSERT_FALSE(contour.empty());
    // Half the tool width of 40 moves each side in by 20.
    EXPECT_EQ(contour[0], (Box{20, 20, 980, 980}));
    ASSERT_GT(o.PointMark2, o.PointMark1);
    const auto pockets = SubOutlineBoxes(o, o.PointMark2 + 1);
    // 50, 80, 110, ... 470, then the two pen-up points of the empty result.
    ASSERT_EQ(pockets.size(), 15u + 2u);
    for (std::size_t c = 0; c < 15; ++c) {
        const std::int32_t d = 50 + 30 * std::int32_t(c);
        EXPECT_EQ(pockets[c], (Box{d, d, 1000 - d, 1000 - d})) << c;
    }
    EXPECT_EQ(o.Points[o.Points.size() - 1].Flag, 0);
    EXPECT_EQ(o.Points[o.Points.size() - 2].Flag, 0);
}

TEST_F(ContourHooks, GCodeMachineGetsPocketsFromTheOwnOutline)
{
    options->MachineProtocol = 7;
    TBMObject o = Square(40, 1, 1);
    Paint(o);
    // With this protocol no contour is added, so the pockets follow directly on the five own
    // points and the first ring lies at 30 instead of 50.
    EXPECT_EQ(o.PointMark1, -1);
    EXPECT_EQ(o.PointMark2, 4);
    EXPECT_EQ(SubOutlineBoxes(o, 5).front(), (Box{30, 30, 970, 970}));
}

TEST_F(ContourHooks, OutsideContourSuppressesIslandFill)
{
    TBMObject o = Square(40, 2, 1);
    Paint(o);
    EXPECT_EQ(o.PointMark1, 4);
    // Fill type 1 is set, yet the second mark stays -1 and the outer contour is the only outline
    // appended.
    EXPECT_EQ(o.PointMark2, -1);
    const auto boxes = SubOutlineBoxes(o, 5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (Box{-20, -20, 1020, 1020}));
}

TEST_F(ContourHooks, RepaintAfterClearPointsKeepsOneContour)
{
    TBMObject o = Square(40, 1, 1);
    Paint(o);
    const auto first = o.Points;
    Paint(o); // marks set: nothing added
    EXPECT_EQ(o.Points, first);
    // A kerning paint clears all points before painting again.
    o.ClearPoints();
    // Back to the five drawn points. The marks have to be cleared along with them, or the next
    // Paint would take the contour as already there and add nothing.
    EXPECT_EQ(o.PointCount(), 5);
    Paint(o);
    EXPECT_EQ(o.Points, first);
}

TEST_F(ContourHooks, ToolNarrowerThanOneUnitSkipsIslandFillWithANote)
{
    int notes = 0;
    // The lambda counts into a local variable, so this hook may only be called while the test is
    // running.
    PainterHooks.SetStatusText = [&](const QString &) { ++notes; };
    TBMObject o = Square(0, 0, 1);
    Paint(o);
    EXPECT_EQ(o.PointCount(), 5);
    EXPECT_EQ(o.PointMark2, -1);
    EXPECT_EQ(notes, 1);
}

TEST_F(ContourHooks, FewPointsGetNoContour)
{
    TBMObject o = Square(40, 1, 0);
    // Drops the closing point, which leaves four points; the object then stays as it is.
    o.Points.resize(4);
    Paint(o);
    EXPECT_EQ(o.PointCount(), 4);
    EXPECT_EQ(o.PointMark1, -1);
}

TEST_F(ContourHooks, PainterAppliesThemToPolylines)
{
    TBMJob &job = test::NewCurrentJob();
    TBMObject &o = test::AddPolyline(job, {{0, 0, 0}, {1000, 0, 1}, {1000, 1000, 1}, {0, 1000, 1}, {0, 0, 1}});
    o.EngraveParams.TOOLWIDTH = 40;
    o.ToolpathCorrection = 1;
    // Goes through the painter instead of the Paint helper, which shows that a normal paint calls
    // the compensation itself.
    TEngrave().PaintJob();
    EXPECT_EQ(o.PointMark1, 4);
    EXPECT_EQ(SubOutlineBoxes(o, 5).front(), (Box{20, 20, 980, 980}));
}

// The kerning repaint clears every object's points and paints again; a
// polyline must come out of it, and of the next paint, with one contour.
TEST_F(ContourHooks, KerningRepaintsKeepOneContour)
{
    TBMJob &job = test::NewCurrentJob();
    TBMObject &o = test::AddPolyline(job, {{0, 0, 0}, {1000, 0, 1}, {1000, 1000, 1}, {0, 1000, 1}, {0, 0, 1}});
    o.EngraveParams.TOOLWIDTH = 40;
    o.ToolpathCorrection = 1;
    o.FillType = 1;
    PainterSettings.Kerning = true;
    QImage other = test::WhiteImage(100, 100);
    TPaintCanvas otherCanvas(other, CanvasKind::Other);
    // Stands in for the surface repaint by painting the same job on a second canvas. It holds
    // otherCanvas by reference, so that canvas has to outlive both paints below.
    PainterHooks.RepaintSurface = [&] { TEngrave().PaintJobOnCanvas(otherCanvas); };
    QImage image = test::WhiteImage(200, 200);
    TPaintCanvas canvas(image, CanvasKind::Surface);
    TEngrave().PaintJobOnCanvas(canvas);
    const auto once = o.Points;
    ASSERT_EQ(o.PointMark1, 4);
    EXPECT_EQ(SubOutlineBoxes(o, 5).front(), (Box{20, 20, 980, 980}));
    TEngrave().PaintJobOnCanvas(canvas);
    EXPECT_EQ(o.Points, once);
    const auto boxes = SubOutlineBoxes(o, 5);
    // Comparing with `once` would not notice a contour doubled in the first paint already, and
    // front() sees only the first box, so the copies are counted.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), Box{20, 20, 980, 980}), 1);
}

// ---- dimension lines ----

class DimensionLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResetPaintState();
        TBMJob &job = test::NewCurrentJob(10000, 5000);
        // With 100 model units to one displayed unit the 10000 by 5000 plate reads 100.00 by
        // 50.00.
        job.UnitFactor = 100;
        ScreenFactors.ScaleFactor = 0.05;
        ScreenFactors.OriginX = 150;
        ScreenFactors.OriginY = 50;
        // The dimension functions leave their offsets in these globals, 300 after a chain, so each
        // test starts them at 0.
        DimensionBottomOffset = 0;
        DimensionLeftOffset = 0;
    }
    void TearDown() override { test::ResetPaintState(); }

    static TBMObject &At(std::int32_t x, std::int32_t y, std::uint8_t kind = ObjectKind::Rectangle)
    {
        TBMObject &o = test::AddShape(*CurrentJob, kind, x - 200, y - 200, x + 200, y + 200);
        // The chains measure to this anchor in the middle of the 400 wide shape, not to its edges:
        // an object at 3000 is labelled 30.00, not 28.00 or 32.00.
        o.AnchorX = x;
        o.AnchorY = y;
        o.EngraveMode = 1;
        return o;
    }

    static QStringList Texts(const DimensionLabels &labels)
    {
        QStringList t;
        for (const DimensionLabel &l : labels)
            t << l.Text;
        return t;
    }
};

TEST_F(DimensionLines, WidthChainHasOneStepPerReferenceX)
{
    At(3000, 1000);
    At(3000, 2000); // same x: one step
    At(0, 3000);    // at the edge: none
    At(12000, 3000); // beyond the plate: none
    At(6000, 4000);
    TPaintCanvas canvas;
    const DimensionLabels labels = DrawWidthDimensions(canvas, *CurrentJob, DimensionOptions());
    // The plate's two ends are always in the chain; between them comes each different anchor x
    // that lies inside the plate.
    EXPECT_EQ(Texts(labels), (QStringList{"0.00", "30.00", "60.00", "100.00"}));
    EXPECT_EQ(DimensionBottomOffset, 300);
}

TEST_F(DimensionLines, OverlappingLabelsStepDownRowsAndComeBack)
{
    QImage image = test::WhiteImage(800, 600);
    TPaintCanvas canvas(image, CanvasKind::Other);
    At(2000, 1000);
    At(2050, 1000);
    At(2100, 1000);
    At(6000, 1000);
    const DimensionLabels labels = DrawWidthDimensions(canvas, *CurrentJob, DimensionOptions());
    // The labels are 0.00, 20.00, 20.50, 21.00, 60.00 and 100.00. The three around 20 are too
    // close for one row, so indices 2 and 3 move down one row each; index 4 has room again and
    // returns to the first.
    ASSERT_EQ(labels.size(), 6u);
    const int row = ModelToPixels(240); // round(1.2 x 200)
    EXPECT_EQ(labels[2].Y, labels[1].Y + row);
    EXPECT_EQ(labels[3].Y, labels[1].Y + 2 * row);
    EXPECT_EQ(labels[4].Y, labels[1].Y);
    EXPECT_EQ(labels[0].Y, labels[1].Y);
}

TEST_F(DimensionLines, HeightChainCountsFromTheBottom)
{
    At(1000, 2000);
    TPaintCanvas canvas;
    const DimensionLabels labels = DrawHeightDimensions(canvas, *CurrentJob, DimensionOptions());
    // Model y grows downwards, so the anchor at 2000 on a 5000 high plate is 3000 from the bottom.
    EXPECT_EQ(Texts(labels), (QStringList{"0.00", "30.00", "50.00"}));
    EXPECT_EQ(DimensionLeftOffset, 300);
}

TEST_F(DimensionLines, FrameModeDrillHoleInTheChainsButUnlabelled)
{
    TBMObject &hole = At(4000, 2500, ObjectKind::DrillHole);
    hole.EngraveMode = 2;
    TPaintCanvas canvas;
    EXPECT_EQ(DrawWidthDimensions(canvas, *CurrentJob, DimensionOptions()).size(), 3u);
    EXPECT_TRUE(DrawObjectDimensions(canvas, *CurrentJob, DimensionOptions()).empty());
    hole.EngraveMode = 1;
    hole.EngraveParams.TOOLWIDTH = 40;
    // The tool width adds to the shape's box: 400 + 40 = 440, shown as 4.40 for width and height
    // alike.
    EXPECT_EQ(Texts(DrawObjectDimensions(canvas, *CurrentJob, DimensionOptions())),
              (QStringList{"4.40", "4.40"}));
}

TEST_F(DimensionLines, ModeZeroDrawsOnlyTheRadius)
{
    TBMObject &plate = CurrentJob->Plate();
    plate.Radius = 500;
    InstallContourPainterHooks();
    int radiusCalls = 0;
    // Set after the install call, so that installing cannot replace the counting hook.
    PainterHooks.DrawPlateRadiusDimension = [&] { ++radiusCalls; };
    PainterSettings.DimensioningActive = true;
    PainterSettings.DimensioningMode = 0;
    PainterSettings.DimensionPlateRadius = true;
    At(3000, 1000);
    // A value no chain produces, to show that a paint without chains puts both offsets back to 0
    // and does not just leave them alone.
    DimensionBottomOffset = 7;
    DimensionLeftOffset = 7;
    TEngrave().PaintJob();
    EXPECT_EQ(radiusCalls, 1);
    EXPECT_EQ(DimensionBottomOffset, 0);
    EXPECT_EQ(DimensionLeftOffset, 0);
    PainterSettings.DimensioningMode = 2;
    TEngrave().PaintJob();
    EXPECT_EQ(DimensionBottomOffset, 300);
    EXPECT_EQ(DimensionLeftOffset, 300);
}

TEST_F(DimensionLines, DimensionedPlateDrawsLinesAndLabels)
{
    TBMObject &plate = CurrentJob->Plate();
    plate.Radius = 500;
    At(3000, 1500);
    At(7000, 3500).EngraveParams.TOOLWIDTH = 10;
    {
        TPaintCanvas canvas;
        const DimensionLabels r = DrawCornerRadiusDimension(canvas, *CurrentJob, DimensionOptions());
        EXPECT_EQ(r.front().Text, QStringLiteral("R5.00"));
    }
    // The whole paint with dimensioning on, as the dimensioning sketch does it.
    InstallContourPainterHooks();
    PainterSettings.DimensioningActive = true;
    PainterSettings.DimensioningMode = 2;
    PainterSettings.DimensionPlateRadius = true;
    QImage image = test::WhiteImage(800, 500);
    {
        // The inner block ends the canvas before the pixels of the image are read.
        TPaintCanvas canvas(image, CanvasKind::Other);
        TEngrave().PaintJobOnCanvas(canvas);
    }
    EXPECT_EQ(DimensionBottomOffset, 300);
    EXPECT_EQ(DimensionLeftOffset, 300);
    // The width chain's line below the plate and its middle tick.
    const int y = 50 + ModelToPixels(5300);
    EXPECT_NE(image.pixel(150 + ModelToPixels(5000), y), 0xFFFFFFFFu);
    EXPECT_NE(image.pixel(150 + ModelToPixels(3000), y - 2), 0xFFFFFFFFu);
    // x 5000 lies between the anchors at 3000 and 7000, so there is a line but no tick: the pixel
    // two above it must still be white.
    EXPECT_EQ(image.pixel(150 + ModelToPixels(5000), y - 2), 0xFFFFFFFFu);
    // Naming a file in this variable keeps the picture for viewing; it has no influence on the
    // test result.
    const QByteArray png = qgetenv("LUDEX_DIMENSION_PNG");
    if (!png.isEmpty())
        image.save(QString::fromLocal8Bit(png));
}

} // namespace
} // namespace lx
