/*
 * Checks the layout and the drawing of TrueType text blocks. The layout tests give
 * TTrueTypeTextLayout a measuring function with a fixed width per character, so each expected
 * factor and position can be worked out by hand. The drawing tests render on an image and measure
 * the box of its dark pixels, either by calling DrawTrueTypeText with the canvas set in the paint
 * context or by painting a whole job through the installed hooks. Scale factors, output flags and
 * hooks are global, so the fixture resets the paint state before and after each test.
 */
#include "render/truetype_text_layout.h"
#include "render/truetype_text_painter.h"

#include <gtest/gtest.h>

#include <QImage>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

// Every character 100 wide.
double Hundred(const QString &s) { return 100.0 * s.size(); }

// With size 100 and line spacing 1.5 the lines are 150 apart, so n lines are (n - 1) x 150 + 100
// high: 400 for three. Character spacing 1.0 adds nothing between letters. A frame of 0 x 0 stands
// for no frame.
TBMObject Header(QStringList lines, std::int32_t frameW, std::int32_t frameH, std::int32_t size = 100)
{
    TBMObject h;
    h.Kind = ObjectKind::DataHeader;
    h.FontType = FontKind::TrueType;
    h.TrueType = 1;
    h.TextFlags.Include(1);
    h.Size = size;
    h.LineSpacing = 1.5;
    h.CharSpacing = 1.0;
    h.IdealWidth = 1.0;
    h.XL = 1000;
    h.YL = 2000;
    h.Width = frameW;
    h.Height = frameH;
    h.XR = h.XL + frameW;
    h.YR = h.YL + frameH;
    h.Lines = std::move(lines);
    return h;
}

// The frame size and flag bits go in; the second group of numbers is what the layout must give:
// the frame, the width and height factors, and the vertical offset.
struct FitCase {
    const char *name;
    QStringList lines;
    std::int32_t w, h;
    std::vector<int> bits;
    double frameW, frameH, hf, vf, vOffset;
};

class TrueTypeText : public ::testing::Test {
protected:
    void SetUp() override { test::ResetPaintState(); }
    void TearDown() override { test::ResetPaintState(); }

    // The box of the pixels that are not white.
    static QRect Ink(const QImage &image)
    {
        // The box starts inside out, so the first dark pixel sets all four sides. Only greys below
        // 128 count, which leaves out the faint pixels of smoothed edges.
        int l = image.width(), t = image.height(), r = -1, b = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    l = std::min(l, x);
                    r = std::max(r, x);
                    t = std::min(t, y);
                    b = std::max(b, y);
                }
        // r is still -1 when no dark pixel was found, and the null rectangle reports that. Both
        // corners belong to the box, so its width is r - l + 1.
        return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
    }

    // Draws the header on a white image of the surface at 1 px per model
    // unit x scale.
    static QImage DrawOnScreen(TBMObject &h, double scale = 0.1, int w = 800, int hgt = 600)
    {
        // At the default scale of 0.1 the header's corner at 1000, 2000 falls on pixel 100, 200.
        // The header is not const, since drawing may update its box.
        QImage image = test::WhiteImage(w, hgt);
        ScreenFactors.ScaleFactor = scale;
        ScreenFactors.OriginX = 0;
        ScreenFactors.OriginY = 0;
        TPaintCanvas canvas(image, CanvasKind::Surface);
        PaintContext().PaintCanvas = &canvas;
        DrawTrueTypeText(h, false);
        PaintContext().PaintCanvas = nullptr;
        return image;
    }
};

} // namespace

TEST_F(TrueTypeText, FitTable)
{
    // Block of "ABCD" (400 wide) on one line of height 100.
    const FitCase cases[] = {
        {"no fit bits: the block is the frame", {"ABCD"}, 2000, 900, {}, 400, 100, 1, 1, 0},
        {"shrink height, block taller", {"ABCD", "AB", "A"}, 2000, 200, {5, 14}, 2000, 200, 1, 200.0 / 400, 0},
        {"shrink height, block lower: no change", {"ABCD"}, 2000, 900, {5, 13}, 2000, 900, 1, 1, 0},
        {"stretch height", {"ABCD"}, 2000, 300, {4}, 2000, 300, 1, 3, 0},
        {"both, twice as wide, as high", {"ABCD"}, 200, 100, {5, 6}, 200, 100, 0.5, 0.5, 0},
        {"both alone: the block is the frame", {"ABCD"}, 200, 100, {6}, 400, 100, 1, 1, 0},
        {"stretch width", {"ABCD"}, 800, 100, {2}, 800, 100, 2, 1, 0},
        {"centred vertically", {"ABCD"}, 2000, 900, {2, 12}, 2000, 900, 5, 1, 400},
    };
    for (const FitCase &c : cases) {
        TBMObject h = Header(c.lines, c.w, c.h);
        for (int b : c.bits)
            h.TextFlags.Include(b);
        // Set beforehand so that the check further down can see FitTextBlock clear it.
        h.TextFlags.Include(17);
        TTrueTypeTextLayout layout(h, Hundred, 0, 1.0);
        layout.FitTextBlock();
        EXPECT_DOUBLE_EQ(layout.FrameWidth, c.frameW) << c.name;
        EXPECT_DOUBLE_EQ(layout.FrameHeight, c.frameH) << c.name;
        EXPECT_DOUBLE_EQ(layout.Hf, c.hf) << c.name;
        EXPECT_DOUBLE_EQ(layout.Vf, c.vf) << c.name;
        EXPECT_DOUBLE_EQ(layout.VOffset, c.vOffset) << c.name;
        EXPECT_FALSE(h.TextFlags.Has(17)) << c.name;
        // The frame is the header's own; drawing never changes it.
        EXPECT_EQ(h.Width, c.w) << c.name;
    }
    // Without a frame the fit bits go and the frame follows the text.
    TBMObject h = Header({"AB"}, 0, 0);
    // Without a frame there is nothing to stretch to, so both the stretch bit and the text option
    // must be gone after the call.
    h.TextFlags.Include(4);
    h.TextOption = 1;
    TTrueTypeTextLayout layout(h, Hundred, 0, 1.0);
    layout.FitTextBlock();
    EXPECT_FALSE(h.TextFlags.Has(4));
    EXPECT_EQ(h.TextOption, 0);
}

TEST_F(TrueTypeText, LinesAlignInTheFrameAndSpacesCorrectTheWidth)
{
    EXPECT_DOUBLE_EQ(TTrueTypeTextLayout::SpaceCorrection(QStringLiteral("  ab"), 7), 14);
    EXPECT_DOUBLE_EQ(TTrueTypeTextLayout::SpaceCorrection(QStringLiteral("ab  "), 7), -14);
    EXPECT_DOUBLE_EQ(TTrueTypeTextLayout::SpaceCorrection(QStringLiteral("ab"), 7), 0);
    // Blanks in front count plus one width each and blanks at the end minus one, but a line of
    // blanks alone gives a single -7, not -21.
    EXPECT_DOUBLE_EQ(TTrueTypeTextLayout::SpaceCorrection(QStringLiteral("   "), 7), -7);

    TBMObject h = Header({"ABCD", "AB"}, 2000, 900);
    h.TextFlags.Include(2); // keeps the frame
    h.TextFlags.Include(10);
    h.CharSpacing = 1.5;
    TTrueTypeTextLayout layout(h, Hundred, 50, 1.0);
    // Four letters have three gaps, and each adds 50. The width is still unscaled here; LayoutLine
    // applies the factor.
    EXPECT_DOUBLE_EQ(layout.LineWidth(QStringLiteral("ABCD")), 400 + 3 * 50);
    EXPECT_DOUBLE_EQ(layout.MaxLineWidth(), 550);
    EXPECT_DOUBLE_EQ(layout.TextBlockHeight(), 150 + 100);
    // Lines are numbered from 1. "AB" is 200 + 50 = 250 wide, times 2000 / 550 about 909, and bit
    // 10 sets it against the right edge at 3000, so it starts near 2091.
    const TTrueTypeLineBox second = layout.LayoutLine(2);
    const double hf = 2000.0 / 550;
    EXPECT_DOUBLE_EQ(second.Width, hf * 250);
    EXPECT_DOUBLE_EQ(second.Left, 1000 + 2000 - hf * 250);
    EXPECT_DOUBLE_EQ(second.Top, 2000 + 150);
    EXPECT_DOUBLE_EQ(second.CentreY, 2000 + 150 + 50);
}

TEST_F(TrueTypeText, CapitalIsTheTextHeightOnAPrinterPage)
{
    // 600 dpi, one page unit one model unit: 2540 model units are 600 pixels.
    QImage image = test::WhiteImage(1000, 1000);
    image.setDotsPerMeterX(int(std::lround(600 / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(600 / 0.0254)));
    TBMObject h = Header({"M"}, 0, 0, 2540);
    h.XL = 200;
    h.YL = 200;
    // Filled in black, because Ink counts dark pixels only.
    h.UseFillColor = 1;
    h.FillColor = 0;
    PaintFlags.OutputJobActive = true;
    PaintFlags.PrinterOutputActive = true;
    {
        // The inner block ends the canvas before the image is measured.
        TPaintCanvas canvas(image, CanvasKind::PrinterGraphic);
        PaintContext().PaintCanvas = &canvas;
        DrawTrueTypeText(h, false);
        PaintContext().PaintCanvas = nullptr;
    }
    const QRect ink = Ink(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.height(), 600, 1);
    // The capital's box is centred on the line: top at the line's top.
    EXPECT_NEAR(ink.top(), 200 * 600 / 2540.0, 2);
}

TEST_F(TrueTypeText, EveryLineOfARotatedTextKeepsTheRotation)
{
    // Gives each drawing a fresh header, so that the box the first one leaves behind can't affect
    // the second.
    auto make = [] {
        TBMObject h = Header({"HHHHHHHH", "HHHHHHHH", "HHHHHHHH"}, 0, 0, 400);
        h.XL = 1000;
        h.YL = 1000;
        h.UseFillColor = 1;
        h.FillColor = 0;
        h.LineSpacing = 1.4;
        return h;
    };
    TBMObject straight = make();
    const QRect flat = Ink(DrawOnScreen(straight));
    ASSERT_FALSE(flat.isNull());
    // The block must be clearly wider than high, or a quarter turn could not be told from no turn.
    ASSERT_GT(flat.width(), 2 * flat.height());

    TBMObject turned = make();
    // Its box, as the layout left it, turned a quarter.
    turned.XR = turned.XL + flat.width() * 10;
    // One pixel is ten model units at scale 0.1, so the measured ink times 10 gives the box back
    // in model units.
    turned.YR = turned.YL + flat.height() * 10;
    // Rotation counts tenths of a degree, so 900 is the quarter turn.
    turned.Rotation = 900;
    const QRect ink = Ink(DrawOnScreen(turned));
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.width(), flat.height(), 3);
    EXPECT_NEAR(ink.height(), flat.width(), 3);
}

TEST_F(TrueTypeText, NothingIsDrawnForEmptyLinesOrWithoutCapitals)
{
    TBMObject empty = Header({"", "", ""}, 2000, 900, 400);
    empty.UseFillColor = 1;
    empty.UseLineColor = 1;
    // Fill, line and underline are all switched on, so an empty line must not even leave a rule
    // behind.
    empty.FontStyle = 4;
    EXPECT_TRUE(Ink(DrawOnScreen(empty)).isNull());
    TBMObject none = Header({"AB"}, 0, 0, 0);
    none.UseFillColor = 1;
    EXPECT_TRUE(Ink(DrawOnScreen(none)).isNull());
}

TEST_F(TrueTypeText, OutlinedTextIsStrokedAndUnderlined)
{
    TBMObject h = Header({"Ludex"}, 0, 0, 1000);
    h.UseFillColor = 0;
    h.UseLineColor = 1;
    // The low byte is red, which is why the loop below looks for high red and low green.
    h.LineColor = 0x0000FF;
    h.EngraveParams.TOOLWIDTH = 20;
    h.FontStyle = 4;
    const QImage image = DrawOnScreen(h);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80)
                ++red;
    EXPECT_GT(red, 200);
}

TEST_F(TrueTypeText, PainterDrawsFilledTextThroughItsHook)
{
    TBMJob &job = test::NewCurrentJob();
    auto h = std::make_unique<TBMObject>(Header({"Text"}, 0, 0, 800));
    h->UseFillColor = 1;
    job.AddObject(std::move(h));
    // The hooks must be in place before the job is painted, as the painter reaches the TrueType
    // drawing through them.
    InstallTrueTypeHooks();
    QImage image = test::WhiteImage(400, 300);
    // At 0.05 the text of size 800 is 40 pixels high and fits the small image.
    ScreenFactors.ScaleFactor = 0.05;
    {
        TPaintCanvas canvas(image, CanvasKind::Surface);
        TEngrave().PaintJobOnCanvas(canvas);
    }
    EXPECT_FALSE(Ink(image).isNull());
}
