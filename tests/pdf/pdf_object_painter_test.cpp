/*
 * Checks how a placed PDF page is turned, positioned, captioned and drawn. Three plain tests
 * compare pure placement calculations with fixed numbers. The others put one object into the
 * current job, point the global paint context at a canvas, call the draw hook and then probe
 * single pixels or count dark ones. Since the painter works through global state, the fixture
 * resets that state before and after each test, and the canvas pointer must be set before a draw
 * and cleared before its canvas is gone.
 */
#include "pdf/pdf_object_painter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "pdf/pdf_renderer.h"
#include "pdf/pdf_tools.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "settings/pdf_options.h"

namespace lx {
namespace {

// A 100 x 50 mm page: black in its top-left quarter, white elsewhere.
QString WriteQuarterPage(const QString &path)
{
    QPdfWriter writer(path);
    // Size, margins and resolution are set before the painter starts, because the first page takes
    // its layout at that moment. At 720 dpi a millimetre is about 28.35 device units, so the black
    // area is about 1417 x 709 units. The painter is destroyed before the writer, which completes
    // the file by the time the caller gets its path.
    writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(720);
    QPainter painter(&writer);
    const double perMm = 720 / 25.4;
    painter.fillRect(QRectF(0, 0, 50 * perMm, 25 * perMm), Qt::black);
    return path;
}

bool Dark(const QImage &image, int x, int y)
{
    // Pure red has a grey value of 255 * 11 / 32 = 87, so with a limit of 80 a red background does
    // not count as dark.
    return qGray(image.pixel(x, y)) < 80;
}

class PdfObjectPainter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        PaintFlags = TPaintFlags();
        PainterSettings = TPainterSettings();
        PaintContext() = TPaintContext();
        ScreenFactors = TScreenFactors();
        // Model units are 1/100 mm, and a pixel is unit * 0.02 + 10. An object from 1000 to 11000
        // therefore spans pixels 30 to 230.
        ScreenFactors.ScaleFactor = 0.02; // 2 pixels per millimetre
        ScreenFactors.OriginX = 10;
        ScreenFactors.OriginY = 10;
        ClearRenderedPdfPages();
        ASSERT_TRUE(m_dir.isValid());
        m_file = WriteQuarterPage(m_dir.filePath(QStringLiteral("quarter.pdf")));
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->SheetWidth = 30000;
        CurrentJob->SheetHeight = 20000;
        m_tools.SetTempFolder(m_dir.path());
        InstallPdfPainterHooks([this] { return &m_tools; });
    }
    void TearDown() override
    {
        // The installed lambda captures this fixture, so the hook tables are replaced while the
        // fixture still exists.
        PdfPaintHooks = TPdfPaintHooks();
        PainterHooks = TPainterHooks();
        PaintFlags = TPaintFlags();
        PaintContext() = TPaintContext();
        ScreenFactors = TScreenFactors();
        CurrentJob.reset();
        ResetProgramState();
    }

    // A PDF object of 100 x 50 mm at (10 mm, 10 mm): pixels (30, 30) to (230, 130).
    TBMObject &AddPdfObject(bool embedded = false)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->FontType = FontKind::PdfPage;
        o->XL = 1000;
        o->YL = 1000;
        o->XR = 11000;
        o->YR = 6000;
        o->Width = 10000;
        o->Height = 5000;
        TPDFData &d = o->PDFData;
        d.Reset();
        d.FileName = m_file;
        // The file name is pointed at a path that does not exist, so a picture can only come from
        // the stored bytes.
        if (embedded) {
            QFile f(m_file);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            d.PDFData = f.readAll();
            d.EmbedPDFData = 1;
            d.FileName = QStringLiteral("/nowhere/quarter.pdf");
        }
        // The part list entries and the preview filter in the tests refer to the object by this
        // name.
        d.PositionName = QStringLiteral("1");
        CurrentJob->AddObject(std::move(o));
        // Ownership has moved to the job, so the reference is fetched from there. It stays the
        // job's own object, which lets tests see what the painter writes back.
        return CurrentJob->Items(CurrentJob->Count() - 1);
    }

    void AddPartListEntry(const QString &name)
    {
        TPDFListEntry e;
        e.PositionName = name;
        e.FilePath = m_file;
        CurrentJob->PDFPartList.push_back(e);
    }

    QImage DrawOnSurface(TBMObject &o, QColor background = Qt::white)
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(background);
        {
            // The inner block ends the canvas before the image is returned, and the global pointer
            // is cleared before that.
            TPaintCanvas canvas(image, CanvasKind::Surface);
            PaintContext().PaintCanvas = &canvas;
            PaintFlags.SurfacePaintActive = true;
            PainterHooks.DrawPdfObject(o);
            PaintFlags.SurfacePaintActive = false;
            PaintContext().PaintCanvas = nullptr;
        }
        return image;
    }

    static int DarkIn(const QImage &image, QRect area)
    {
        int n = 0;
        // QRect's bottom and right are inclusive: QRect(30, 30, 200, 100) covers x 30 to 229 and y
        // 30 to 129. Pixels outside the image are skipped.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.valid(x, y) && Dark(image, x, y))
                    ++n;
        return n;
    }

    // Declared before the tools, so the folder outlives the object that was given it as temporary
    // folder.
    QTemporaryDir m_dir;
    QString m_file;
    TPDFTools m_tools;
};

TEST(PdfObjectPlacement, RotationTurnsWithTheView)
{
    struct Case {
        int rotation, view, turned;
    };
    // Rotations run from 1 to 4 and wrap around. View 5 adds one step (4 becomes 1), view 4 adds
    // two (3 becomes 1) and view 3 takes one away (1 becomes 4). Views 0, 1 and 2 leave the
    // rotation as it is.
    for (const Case &k : std::vector<Case>{{4, 5, 1}, {1, 0, 1}, {1, 3, 4}, {2, 3, 1}, {3, 4, 1}, {2, 4, 4},
                                           {4, 1, 4}, {3, 2, 3}}) {
        EXPECT_EQ(TurnPdfRotation(k.rotation, k.view), k.turned) << k.rotation << " " << k.view;
    }
}

TEST(PdfObjectPlacement, PictureRectanglesByView)
{
    struct Case {
        int view;
        QRectF rect;
        bool mirrorX, mirrorY;
    };
    // Placement (100, 200, 300, 400) on a page of 2000 x 1000.
    const std::vector<Case> cases = {
        {0, QRectF(100, 200, 300, 400), false, false},  {1, QRectF(1600, 200, 300, 400), true, false},
        {2, QRectF(100, 400, 300, 400), false, true},   {3, QRectF(200, 1600, 400, 300), false, false},
        {4, QRectF(1600, 400, 300, 400), false, false}, {5, QRectF(400, 100, 400, 300), false, false},
    };
    for (const Case &k : cases) {
        // View 1 measures from the right edge, 2000 - 100 - 300 = 1600, and view 2 from the
        // bottom, 1000 - 200 - 400 = 400; each mirrors that axis. View 4 does both without
        // mirroring. Views 3 and 5 swap width and height.
        const TPdfPlacement p = PdfPictureRect(k.view, 100, 200, 300, 400, 2000, 1000);
        EXPECT_EQ(p.Rect, k.rect) << k.view;
        EXPECT_EQ(p.MirrorX, k.mirrorX) << k.view;
        EXPECT_EQ(p.MirrorY, k.mirrorY) << k.view;
    }
}

TEST(PdfObjectPlacement, CaptionSides)
{
    const TPDFOptions o = DefaultCaptionOptions();
    const QRectF box(QPointF(10000, 20000), QPointF(30000, 40000));
    const TPdfCaptionPlace left = PdfCaptionPlacement(1, box, o);
    // The frame is 600 deep and 1500 long, 100 away from the box. The text point lies 500 out from
    // the box edge and 750, half the frame's length, along it. Side 7 is out of range and falls
    // back to the left side.
    EXPECT_EQ(left.Frame, QRectF(10000 - 600 - 100, 40000 - 1500, 600, 1500));
    EXPECT_EQ(left.Text, QPointF(10000 - 200 - 300, 40000 - 750));
    EXPECT_EQ(left.Angle, 270);
    EXPECT_EQ(PdfCaptionPlacement(7, box, o).Frame, left.Frame);
    const TPdfCaptionPlace above = PdfCaptionPlacement(3, box, o);
    EXPECT_EQ(above.Frame, QRectF(30000 - 1500, 20000 - 100 - 600, 1500, 600));
    EXPECT_EQ(above.Text, QPointF(30000 - 750, 20000 - 500));
    const TPdfCaptionPlace right = PdfCaptionPlacement(4, box, o);
    EXPECT_EQ(right.Text, QPointF(30000 + 500, 40000 - 750));
    EXPECT_EQ(right.Angle, 90);
}

TEST_F(PdfObjectPainter, SurfaceShowsThePageUnturnedFromFileAndStoredBytes)
{
    for (bool embedded : {false, true}) {
        // Without this the second pass could be served from pages rendered in the first.
        ClearRenderedPdfPages();
        CurrentJob->SendOrientation = 3; // the job is turned; the surface is not
        TBMObject &o = AddPdfObject(embedded);
        o.PDFData.Rotation = 1;
        const QImage image = DrawOnSurface(o, Qt::red);
        // The black quarter is the top-left one; the white rest is transparent.
        EXPECT_TRUE(Dark(image, 60, 50)) << embedded;
        EXPECT_TRUE(Dark(image, 125, 75)) << embedded;
        // Red tells a transparent pixel from a white one. The black quarter ends at x 130, so x
        // 140 must already show the background.
        EXPECT_EQ(image.pixel(200, 110), qRgb(255, 0, 0)) << embedded;
        EXPECT_EQ(image.pixel(140, 50), qRgb(255, 0, 0)) << embedded;
        EXPECT_EQ(o.PDFData.Rotation, 1);
    }
}

TEST_F(PdfObjectPainter, RenderedPagesAreCached)
{
    TBMObject &o = AddPdfObject();
    DrawOnSurface(o);
    // Taken after the first draw has filled the cache, so only further renders count.
    const long renders = PdfPageRenderCount();
    const QImage again = DrawOnSurface(o);
    EXPECT_EQ(PdfPageRenderCount(), renders);
    EXPECT_TRUE(Dark(again, 60, 50));
    // Another rotation is another picture.
    o.PDFData.Rotation = 3;
    const QImage turned = DrawOnSurface(o);
    EXPECT_EQ(PdfPageRenderCount(), renders + 1);
    EXPECT_TRUE(Dark(turned, 200, 110)); // turned by 180 degrees: black now bottom right
    EXPECT_FALSE(Dark(turned, 60, 50));
}

TEST_F(PdfObjectPainter, PreviewsOffLeaveOnlyTheCaption)
{
    AddPartListEntry(QStringLiteral("1"));
    TBMObject &o = AddPdfObject();
    o.PDFData.ShowPositionNo = 1;
    o.PDFData.PositionNoSide = 4; // right of the object
    m_tools.PDFFilePreview = false;
    const QImage image = DrawOnSurface(o);
    EXPECT_EQ(DarkIn(image, QRect(30, 30, 200, 100)), 0);
    EXPECT_GE(DarkIn(image, QRect(232, 30, 30, 101)), 5); // the "1", 6 pixels high

    m_tools.PDFFilePreview = true;
    const QImage shown = DrawOnSurface(o);
    // The black quarter covers 100 x 50 = 5000 pixels; the lower limit leaves room for soft edges.
    EXPECT_GT(DarkIn(shown, QRect(30, 30, 200, 100)), 4000);
}

TEST_F(PdfObjectPainter, FilterNameShowsOnlyItsPosition)
{
    TBMObject &o = AddPdfObject();
    // The object's position is "1", so this filter hides its picture although previews are on.
    m_tools.PdfPreviewFilterName = QStringLiteral("2");
    EXPECT_EQ(DarkIn(DrawOnSurface(o), QRect(30, 30, 200, 100)), 0);
    m_tools.PdfPreviewFilterName = QStringLiteral("1");
    EXPECT_GT(DarkIn(DrawOnSurface(o), QRect(30, 30, 200, 100)), 4000);
}

TEST_F(PdfObjectPainter, CaptionSideOutOfRangeIsDrawnLeftAndStoredAsOne)
{
    AddPartListEntry(QStringLiteral("1"));
    TBMObject &o = AddPdfObject();
    o.PDFData.ShowPositionNo = 1;
    o.PDFData.PositionNoSide = 0;
    m_tools.PDFFilePreview = false;
    const QImage image = DrawOnSurface(o);
    // The painter writes the corrected side back into the object, whereas a rotation is left
    // unchanged by drawing.
    EXPECT_EQ(o.PDFData.PositionNoSide, 1);
    EXPECT_GE(DarkIn(image, QRect(0, 30, 29, 101)), 5);
    EXPECT_EQ(DarkIn(image, QRect(232, 0, 168, 300)), 0);
}

TEST_F(PdfObjectPainter, MissingDocumentShowsACross)
{
    TBMObject &o = AddPdfObject();
    o.PDFData.FileName = m_dir.filePath(QStringLiteral("gone.pdf"));
    const QImage image = DrawOnSurface(o);
    // Both diagonals of the box (30, 30) - (230, 130).
    EXPECT_TRUE(Dark(image, 130, 80));
    // The box is 200 x 100, so a diagonal falls one pixel for every two across: 20 right of the
    // corner is 10 down. The point (130, 40) lies between the arms.
    EXPECT_TRUE(Dark(image, 50, 40));
    EXPECT_TRUE(Dark(image, 210, 40));
    EXPECT_FALSE(Dark(image, 130, 40));
}

TEST_F(PdfObjectPainter, PrintedPageLandsAtItsPlace)
{
    const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
    TBMObject &o = AddPdfObject();
    o.XL = 2000;
    o.YL = 3000;
    o.XR = 12000;
    o.YR = 8000;
    o.PDFData.UsePDFPageSize = 0;
    {
        // The writer lives only in this block, because the PDF is complete only once it is
        // destroyed and the page is read back below.
        QPdfWriter writer(out);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(600);
        TPaintCanvas canvas(writer, CanvasKind::PrinterGraphic);
        PaintContext().PaintCanvas = &canvas;
        PaintFlags.OutputJobActive = true;
        PaintFlags.PrinterOutputActive = true;
        PainterHooks.DrawPdfObject(o);
        PaintFlags = TPaintFlags();
        PaintContext().PaintCanvas = nullptr;
    }
    // 4 pixels per millimetre.
    const QImage page = RenderPdfPage(out, 1, 25.4 * 4);
    ASSERT_FALSE(page.isNull());
    // The object starts at (20 mm, 30 mm), so its black quarter spans 20 to 70 mm by 30 to 55 mm.
    // The light probes lie in the opposite quarter, 2 mm past the black edge and outside the
    // object.
    EXPECT_TRUE(Dark(page, (20 + 25) * 4, (30 + 12) * 4));
    EXPECT_TRUE(Dark(page, (20 + 2) * 4, (30 + 2) * 4));
    EXPECT_FALSE(Dark(page, (20 + 75) * 4, (30 + 37) * 4));
    EXPECT_FALSE(Dark(page, (20 + 52) * 4, (30 + 12) * 4));
    EXPECT_FALSE(Dark(page, 15 * 4, 25 * 4));
}

TEST_F(PdfObjectPainter, PdfOutputRecordsAnOutputPageAndDrawsNothing)
{
    TBMObject &o = AddPdfObject();
    o.PDFData.Rotation = 4;
    CurrentJob->SendOrientation = 5;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TPaintCanvas canvas(image, CanvasKind::Other);
        PaintContext().PaintCanvas = &canvas;
        PaintFlags.OutputJobActive = true;
        PaintFlags.PdfOutputActive = true;
        PainterHooks.DrawPdfObject(o);
        PaintContext().PaintCanvas = nullptr;
    }
    // An assertion that ends the test, since the next line indexes the first recorded page.
    ASSERT_EQ(m_tools.GetOutPageCount(), 1);
    EXPECT_EQ(m_tools.OutPages[0]->Rotation, 1); // 4 turned by view 5
    EXPECT_EQ(o.PDFData.Rotation, 4);            // restored
    EXPECT_EQ(DarkIn(image, image.rect()), 0);
}

} // namespace
} // namespace lx
