/*
 * Draws on small in-memory images through the canvas and reads single pixels back to pin down its
 * edge, colour, raster and fill rules. The later tests send whole jobs through the painter to a
 * printer-kind canvas, once over an image with a set resolution and once over a PDF writer. There
 * the flags and screen factors have to be set before the paint, because the painter takes them
 * from shared state. Canvases whose output is checked live in an inner block, so that painting has
 * ended before the result is read. The job tests reset the shared paint state at both ends.
 */
#include "render/paint_canvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>

#include "model/bm_job.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

QImage White(int w = 40, int h = 40) { return test::WhiteImage(w, h); }

} // namespace

TEST(PaintCanvas, RectangleEndsBeforeItsRightAndBottomEdge)
{
    QImage image = White();
    {
        TPaintCanvas canvas(image, CanvasKind::Other);
        canvas.SetPen(0x000000);
        // Colours hold red in the lowest byte: 0x0000FF fills red, as the pixel at (15, 15)
        // confirms.
        canvas.SetBrush(0x0000FF);
        canvas.Rectangle(10, 10, 20, 20);
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(19, 19), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    // The right and bottom edges are exclusive: a box from 10 to 20 inks pixels 10 to 19, border
    // included, and leaves 20 white.
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(15, 20), QColor(Qt::white));

    QImage filled = White();
    {
        TPaintCanvas canvas(filled, CanvasKind::Other);
        // Without a border the fill has to cover the same pixels, 10 to 19. A fill that stopped
        // where the border would have been would leave 19 white.
        canvas.SetPenStyle(PenStyle::Clear);
        canvas.SetBrush(0x00FF00);
        canvas.Rectangle(10, 10, 20, 20);
    }
    EXPECT_EQ(filled.pixelColor(19, 19), QColor(Qt::green));
    EXPECT_EQ(filled.pixelColor(20, 20), QColor(Qt::white));
}

TEST(PaintCanvas, XorTwiceRestoresTheImage)
{
    QImage image = White();
    {
        TPaintCanvas canvas(image, CanvasKind::Surface);
        canvas.SetPen(0x0000FF);
        canvas.MoveTo({0, 5});
        canvas.LineTo({39, 5});
    }
    // QImage shares its pixels until one copy is written to, so this copy keeps the state before
    // the second canvas paints.
    const QImage before = image;
    {
        TPaintCanvas canvas(image, CanvasKind::Surface);
        canvas.SetRasterOp(RasterOp::Xor);
        canvas.SetPen(0xFFFFFF);
        // White xor 0xFFFFFF gives black, and the same again gives white. The vertical line also
        // crosses the red one at (5, 5), so a coloured pixel has to come back too.
        for (int i = 0; i < 2; ++i) {
            canvas.MoveTo({5, 0});
            canvas.LineTo({5, 39});
            if (i == 0) {
                // The line must show after the first pass. Without this check an xor pen that drew
                // nothing would pass the test.
                EXPECT_NE(canvas.Image()->pixelColor(5, 20), QColor(Qt::white));
            }
        }
    }
    EXPECT_EQ(image, before);
}

TEST(PaintCanvas, PolyPolygonFillsWithTheWindingRule)
{
    QImage image = White();
    {
        TPaintCanvas canvas(image, CanvasKind::Other);
        canvas.SetPenStyle(PenStyle::Clear);
        canvas.SetBrush(0x000000);
        // Two squares drawn the same way round: the overlap stays filled.
        canvas.PolyPolygon({{5, 5}, {25, 5}, {25, 25}, {5, 25}, {15, 15}, {35, 15}, {35, 35}, {15, 35}}, {4, 4});
    }
    // The point (20, 20) lies in both squares and has winding number 2, so it is filled. The
    // even-odd rule would leave it white.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black));
    // This point is inside the box around both shapes but in neither square, so it also shows that
    // the two point counts split the list into separate polygons.
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::white));
}

TEST(PaintCanvas, NullCanvasDrawsNothingAndKeepsThePenPosition)
{
    QImage image = White();
    {
        TPaintCanvas canvas(image, CanvasKind::Null);
        EXPECT_TRUE(canvas.IsNull());
        EXPECT_EQ(canvas.Painter(), nullptr);
        canvas.SetBrush(0);
        canvas.Rectangle(0, 0, 40, 40);
        canvas.MoveTo({3, 4});
        canvas.LineTo({30, 31});
        // The pen position moves with LineTo even when no line is drawn, so code that reads it
        // back behaves the same on a null canvas.
        EXPECT_EQ(canvas.PenPos(), QPoint(30, 31));
    }
    EXPECT_EQ(image, White());
}

TEST(PaintCanvas, ModelUnitsOnTheReferenceDevice)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    // QImage stores its resolution in dots per metre as a whole number: 600 / 0.0254 is 23622.05
    // and is kept as 23622, which still reads back as 600 dots per inch.
    image.setDotsPerMeterX(qRound(600 / 0.0254));
    image.setDotsPerMeterY(qRound(600 / 0.0254));
    TPaintCanvas canvas(image, CanvasKind::PrinterGraphic);
    EXPECT_EQ(canvas.DpiX(), 600);
    // An inch is 2540 model units.
    EXPECT_NEAR(canvas.ModelUnitTransform().map(QPointF(2540, 1270)).x(), 600.0, 1e-9);
    EXPECT_EQ(ReferenceMeasureDevice().logicalDpiX(), ReferenceMeasureDpi);
}

TEST(PaintCanvas, PrintingDrawsShapesDirectlyInModelUnits)
{
    test::ResetPaintState();
    TBMJob &job = test::NewCurrentJob(25400, 25400);
    // At 96 pixels an inch, 2540 to 5080 units become pixels 96 to 192, with the centre at 144.
    // The circle below runs from 288 to 384, with its centre at 336.
    TBMObject &rect = test::AddShape(job, ObjectKind::Rectangle, 2540, 2540, 5080, 5080, 0x000000);
    rect.FillColor = 0xFF0000;
    rect.UseFillColor = 1;
    TBMObject &circle = test::AddShape(job, ObjectKind::Circle, 7620, 2540, 10160, 5080, 0x000000);
    circle.FillColor = 0x00FF00;
    circle.UseFillColor = 1;
    TBMObject &turned = test::AddShape(job, ObjectKind::Rectangle, 2540, 7620, 5080, 10160);
    // Angles count tenths of a degree, so this is a turn of ten degrees. It is enough to rule out
    // drawing the shape directly as an upright rectangle.
    turned.Rotation = 100;
    PaintFlags.OutputJobActive = true;
    PaintFlags.PrinterOutputActive = true;
    // The scale is in pixels for each model unit, here 96 pixels for the 2540 units of an inch,
    // and matches the resolution given to the image below.
    ScreenFactors.ScaleFactor = 96.0 / 2540;

    QImage image(400, 400, QImage::Format_ARGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    image.fill(Qt::white);
    {
        TPaintCanvas canvas(image, CanvasKind::PrinterGraphic);
        TEngrave().PaintJobOnCanvas(canvas);
    }
    // One inch from the corner is 96 pixels at 96 dots per inch.
    EXPECT_EQ(image.pixelColor(144, 144), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(336, 144), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(144, 80), QColor(Qt::white));
    EXPECT_TRUE(rect.Points.empty());   // drawn directly, no outline
    EXPECT_TRUE(circle.Points.empty());
    EXPECT_EQ(turned.Points.size(), 5u); // a turned shape still goes through its points
    test::ResetPaintState();
}

TEST(PaintCanvas, PdfWriterPaints)
{
    test::ResetPaintState();
    TBMJob &job = test::NewCurrentJob(21000, 29700);
    test::FillEveryKindJob(job);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The canvas is declared after the writer and so is destroyed before it. The document is
        // complete in the buffer only when this block has ended, which is why the buffer is
        // checked below it.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        TPaintCanvas canvas(writer, CanvasKind::PrinterGraphic);
        ASSERT_TRUE(canvas.IsActive());
        // The factors depend on the page size in device dots, so the resolution has to be set and
        // the canvas opened first.
        ScreenFactors.FitScreenFactors(21000, 29700, canvas.Width(), canvas.Height());
        PaintFlags.OutputJobActive = true;
        PaintFlags.PdfOutputActive = true;
        TEngrave().PaintJobOnCanvas(canvas);
    }
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
    EXPECT_GT(buffer.data().size(), 1000);
    EXPECT_EQ(job.Items(2).Points.size(), 0u); // rounded rectangle drawn directly
    test::ResetPaintState();
}
