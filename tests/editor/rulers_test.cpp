/*
 * Checks which ticks and labels a ruler produces for a given zoom, unit system and origin. Each
 * test takes a base view, alters a few fields, lets SetUpRuler derive the end index, offset and
 * pixels per unit, and then inspects the list from Ticks(). One test also paints the ruler into an
 * image and reads single pixels back, tying the computed tick lengths to what appears on screen.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "editor/rulers.h"
#include "render/paint_canvas.h"

namespace lx {
namespace {

TRuler Ruler(int orientation, const TRulerView &view)
{
    TRuler ruler(orientation);
    SetUpRuler(ruler, view);
    return ruler;
}

// Plate lengths are in hundredths of a millimetre, so 30000 with a unit factor of 100 gives 300
// units. Scale is pixels per hundredth: 0.02 means 2 pixels per millimetre.
TRulerView Millimetres(double scale)
{
    TRulerView v;
    v.PlateExtent = 30000;
    v.UnitFactor = 100;
    v.MeasuringSystem = 1;
    v.Scale = scale;
    v.OriginX = 40;
    v.OriginY = 30;
    v.YRulerPanelWidth = 22;
    v.PanelWidth = 800;
    v.PanelHeight = 20;
    return v;
}

TEST(RulerTest, AtTwoPixelsPerMillimetreFiveAndTenMillimetreTicksAreDrawnAndEveryTenthIsNumbered)
{
    const TRuler ruler = Ruler(RulerKind::Horizontal, Millimetres(0.02));
    EXPECT_EQ(ruler.EndIndex, 300);
    // The horizontal zero lies at OriginX plus the width of the vertical ruler's panel: 40 + 22.
    EXPECT_EQ(ruler.Offset, 62);
    const std::vector<TRulerTick> ticks = ruler.Ticks();
    int fives = 0;
    int tens = 0;
    for (const TRulerTick &t : ticks) {
        EXPECT_NE(t.Length, 4);
        if (t.Length == 7)
            ++fives;
        if (t.Length == 11) {
            ++tens;
            EXPECT_FALSE(t.Label.isEmpty());
        }
    }
    // Of the 60 multiples of five from 5 to 300, half are also multiples of ten and get the long
    // tick.
    EXPECT_EQ(fives, 30);
    EXPECT_EQ(tens, 31 + 1); // the backward pass draws 0 once more
    EXPECT_EQ(ticks[2].Position, 62 + 20);
    EXPECT_EQ(ticks[2].Label, QStringLiteral("100"));
    EXPECT_EQ(ticks[2].LabelX, 62 + 20 - 10);

    // On the picture: 11 pixels up from the bottom edge at 10 mm, 7 at 5 mm, none at 1 mm.
    QImage picture(800, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The canvas is destroyed at the end of this block, before the pixels are read.
        TPaintCanvas canvas(picture, CanvasKind::Other);
        TRuler painted = ruler;
        painted.Canvas = &canvas;
        painted.Paint();
    }
    const auto black = [&](int x, int y) { return picture.pixelColor(x, y) == QColor(Qt::black); };
    EXPECT_TRUE(black(82, 19) && black(82, 9));
    EXPECT_TRUE(black(72, 13));
    EXPECT_FALSE(black(72, 12));
    EXPECT_FALSE(black(64, 19));
}

TEST(RulerTest, FineScalesDropTheUnitTicksFirstAndTheFiveTicksLater)
{
    TRuler ruler = Ruler(RulerKind::Horizontal, Millimetres(0.04));
    int units = 0;
    for (const TRulerTick &t : ruler.Ticks())
        units += t.Length == 4;
    // 300 units less the 60 multiples of five, which have longer ticks.
    EXPECT_EQ(units, 240);
    ruler = Ruler(RulerKind::Horizontal, Millimetres(0.009));
    for (const TRulerTick &t : ruler.Ticks())
        EXPECT_EQ(t.Length, 11);
}

TEST(RulerTest, CentimetresAtOneAndAHalfPixelsPerMillimetreNumberEveryFifthCentimetre)
{
    TRulerView v = Millimetres(0.015);
    v.MeasuringSystem = 2;
    v.UnitFactor = 1000;
    const TRuler ruler = Ruler(RulerKind::Horizontal, v);
    EXPECT_EQ(ruler.EndIndex, 300);
    // The ruler still counts millimetres here: 0.015 * 100, not 0.015 * 1000.
    EXPECT_DOUBLE_EQ(ruler.PixelsPerUnit, 1.5);
    QStringList labels;
    for (const TRulerTick &t : ruler.Ticks())
        if (!t.Label.isEmpty())
            labels << t.Label;
    EXPECT_EQ(labels, (QStringList{"0", "50", "100", "150", "200", "250", "300", "0"}));
}

TEST(RulerTest, RulerOriginSevenCountsUpwardsFromThePlatesBottomEdge)
{
    TRulerView v = Millimetres(0.02);
    v.PlateExtent = 20000;
    v.RulerOrigin = 7;
    v.PanelWidth = 22;
    v.PanelHeight = 600;
    const TRuler ruler = Ruler(RulerKind::Vertical, v);
    // OriginY plus the plate height in pixels, 20000 * 0.02; positions then shrink as the values
    // grow.
    EXPECT_EQ(ruler.Offset, 30 + 400);
    const std::vector<TRulerTick> ticks = ruler.Ticks();
    EXPECT_EQ(ticks[0].Position, 430);
    EXPECT_EQ(ticks[0].Label, QStringLiteral("0"));
    EXPECT_EQ(ticks[2].Position, 410);
    EXPECT_EQ(ticks[2].Label, QStringLiteral("100"));
    EXPECT_EQ(ticks[2].LabelY, 404);

    v.RulerOrigin = 1;
    EXPECT_EQ(Ruler(RulerKind::Vertical, v).Offset, 30);
}

TEST(RulerTest, TheUnitComesFromTheMeasuringSystemAndThePlateIsCountedInWholeUnits)
{
    TRulerView v = Millimetres(0.02);
    v.PlateExtent = 9540;
    EXPECT_EQ(Ruler(RulerKind::Horizontal, v).EndIndex, 95);
    v.MeasuringSystem = 3;
    v.UnitFactor = 2540;
    v.PlateExtent = 30000;
    const TRuler inch = Ruler(RulerKind::Horizontal, v);
    // Inches are counted in tenths: 30000 / 254 is 118.1, cut to 118.
    EXPECT_EQ(inch.EndIndex, 118);
    EXPECT_EQ(inch.LabelStep, 1);
    EXPECT_NEAR(inch.PixelsPerUnit, 5.08, 1e-12);
}

} // namespace
} // namespace lx
