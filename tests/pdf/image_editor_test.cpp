/*
 * Checks the picture editor in its two modes, and the naming of converted files. In picture mode a
 * picture is fitted to a frame, painted or cropped, resampled, given a colour format and written
 * as a one-page PDF. In PDF mode a page is loaded as an image, cuts narrow the view while CropLeft
 * to CropBottom keep its place on the page, and CutPdf() writes that region. Start() comes before
 * loading in both. Frame and image sizes are hundredths of a millimetre, crop values are pixels of
 * the 600 dpi page image.
 */
#include "pdf/image_editor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "pdf/pdf_renderer.h"
#include "pdf/pdf_tools.h"
#include "pdf_fixtures.h"

namespace lx::test {
namespace {

// A new QImage holds uninitialised pixels until fill() sets them.
QImage Filled(int w, int h, QColor colour = Qt::white)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ImageEditorTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    TImageEditor editor;

    // With the default name each call overwrites the same file, so a picture has to be loaded
    // before the next call. EXPECT_TRUE is used because the ASSERT macros need a void function.
    QString Picture(const QImage &image, const char *name = "Logo.png")
    {
        const QString path = temp.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(ImageEditorTest, SizesFitTheFrameAndFollowTheTypedSide)
{
    struct Case {
        std::int32_t frameW, frameH;
        int pixelsW, pixelsH;
        std::int32_t wantW, wantH;
    };
    // A picture's own size is pixels / 300 * 25.4 mm, and both sides are then scaled by the
    // smaller frame ratio. Third row: 25.4 x 50.8 mm grows to 40 x 80 mm.
    const Case cases[] = {
        {10000, 5000, 2000, 2000, 5000, 5000}, // 169.33 mm square into 100 x 50 mm
        {10000, 5000, 600, 300, 10000, 5000},  // 50.8 x 25.4 mm grows to the frame
        {4000, 8000, 300, 600, 4000, 8000},
        {50, 50, 300, 150, 2540, 1270}, // a click: no frame to fit, the picture's own size
    };
    for (const Case &c : cases) {
        editor.Start(TImageEditor::PictureMode, c.frameW, c.frameH);
        ASSERT_TRUE(editor.LoadImage(Picture(Filled(c.pixelsW, c.pixelsH))));
        EXPECT_EQ(editor.ImageWidth, c.wantW) << c.pixelsW;
        EXPECT_EQ(editor.ImageHeight, c.wantH) << c.pixelsW;
    }

    // 80 typed into the width of a 100 x 50 picture, then 20 into its height.
    editor.ImageWidth = 10000;
    editor.ImageHeight = 5000;
    // The first argument names the typed side, 1 for width and 2 for height, and the other side
    // keeps the current ratio: 8000 * 5000 / 10000 = 4000, then 2000 * 8000 / 4000 = 4000.
    editor.UpdateImageSize(1, 8000);
    EXPECT_EQ(editor.ImageWidth, 8000);
    EXPECT_EQ(editor.ImageHeight, 4000);
    editor.UpdateImageSize(2, 2000);
    EXPECT_EQ(editor.ImageWidth, 4000);
    EXPECT_EQ(editor.ImageHeight, 2000);

    // Opening again starts from the frame and 300 dpi, without the picture.
    editor.DPI = 72;
    editor.Start(TImageEditor::PictureMode, 3000, 2000);
    EXPECT_EQ(editor.DPI, 300);
    EXPECT_EQ(editor.ImageWidth, 3000);
    EXPECT_FALSE(editor.HasPicture());
    EXPECT_TRUE(editor.ImageFile.isEmpty());
}

TEST_F(ImageEditorTest, BrushCropAndUndoOfTwentySteps)
{
    editor.Start(TImageEditor::PictureMode, 10000, 10000);
    ASSERT_TRUE(editor.LoadImage(Picture(Filled(200, 100))));
    // BeginStroke() makes the undo step and Paint() adds none, so both dabs below are undone
    // together.
    editor.BeginStroke();
    editor.Paint({50, 50}, 20, TImageEditor::RoundBrush, Qt::black);
    editor.Paint({150, 50}, 20, TImageEditor::SquareBrush, Qt::black);
    const QImage &p = editor.Picture();
    EXPECT_EQ(qGray(p.pixel(50, 50)), 0);
    // Size 20 reaches 10 pixels from the centre. This point is 8 across and 8 down, a distance of
    // 11.3: past the circle, but within a square.
    EXPECT_EQ(qGray(p.pixel(58, 58)), 255) << "outside the round brush";
    EXPECT_EQ(qGray(p.pixel(158, 58)), 0) << "inside the square brush";
    EXPECT_EQ(editor.UndoCount(), 1) << "one step per stroke";

    // From (140, 40) only 60 columns and 60 rows of the 200 x 100 picture are left.
    ASSERT_TRUE(editor.CropImage(QRect(140, 40, 500, 500)));
    EXPECT_EQ(editor.Picture().size(), QSize(60, 60)) << "clipped to the picture";
    // Does not touch the 60 x 60 picture at all, so it is refused.
    EXPECT_FALSE(editor.CropImage(QRect(500, 500, 10, 10)));

    for (int i = 0; i < 25; ++i) {
        editor.BeginStroke();
        editor.Paint({i, i}, 2, TImageEditor::SquareBrush, Qt::white);
    }
    // One stroke, the crop and 25 more strokes exceed the limit, so the oldest steps were dropped.
    // Had the crop's step survived, undoing it would bring back 200 x 100.
    EXPECT_EQ(editor.UndoCount(), TImageEditor::UndoLimit);
    int undone = 0;
    while (editor.Undo())
        ++undone;
    EXPECT_EQ(undone, 20);
    EXPECT_EQ(editor.Picture().size(), QSize(60, 60)) << "older steps are gone";
}

TEST_F(ImageEditorTest, ConversionIsAOnePagePdfOfThePictureSizeInItsColourFormat)
{
    // A grey ramp, 2000 x 2000 pixels at 300 dpi, fitted into 100 x 50 mm.
    QImage ramp(2000, 2000, QImage::Format_RGB32);
    // Red and green run from 0 to 255 across while blue stays at 200, so qGray goes from 31 to
    // 246, well beyond the limits of 80 and 180 tested below.
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgb(x * 255 / 1999, x * 255 / 1999, 200));
    const QString file = Picture(ramp);
    struct Case {
        TImageEditor::ColourFormat format;
        QImage::Format want;
    };
    for (const Case &c : {Case{TImageEditor::KeepColours, QImage::Format_RGB32},
                          Case{TImageEditor::BlackAndWhite, QImage::Format_Mono},
                          Case{TImageEditor::GreyLevels, QImage::Format_Grayscale8}}) {
        // Starts over for each format, because resampling and the colour format change the loaded
        // picture.
        editor.Start(TImageEditor::PictureMode, 10000, 5000);
        ASSERT_TRUE(editor.LoadImage(file));
        // Resampling comes before the colour format, so that dithering places its dots at the
        // final pixel size.
        editor.ResampleToDPI();
        // 50 mm at 300 dpi are 590.55 pixels, rounded to 591.
        EXPECT_EQ(editor.Picture().size(), QSize(591, 591));
        editor.ApplyColourFormat(c.format);
        EXPECT_EQ(editor.Picture().format(), c.want);
        const QString pdf = temp.filePath("ImageConvert.pdf");
        QString error;
        ASSERT_TRUE(editor.WritePdf(pdf, &error)) << error.toStdString();
        std::unique_ptr<PdfRenderer> doc = PdfRenderer::Open(pdf);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->PageCount(), 1);
        double w = 0, h = 0;
        ASSERT_TRUE(doc->PageSize(1, &w, &h));
        // Page sizes are in points of 1/72 inch; the tolerance leaves room for rounding to whole
        // pixels.
        EXPECT_NEAR(w * 25.4 / 72, 50.0, 0.4);
        EXPECT_NEAR(h * 25.4 / 72, 50.0, 0.4);
        // Dark on the left, light on the right, at every format.
        const QImage page = doc->Render(1, 100);
        EXPECT_LT(qGray(page.pixel(2, page.height() / 2)), 80);
        EXPECT_GT(qGray(page.pixel(page.width() - 3, page.height() / 2)), 180);
        if (c.format == TImageEditor::BlackAndWhite) {
            // Dithered: the middle holds both black and white.
            int black = 0, white = 0;
            for (int x = 0; x < editor.Picture().width(); ++x) {
                const int g = qGray(editor.Picture().pixel(x, 300));
                black += g == 0;
                white += g == 255;
            }
            // Holds only if the row has no grey between 0 and 255.
            EXPECT_EQ(black + white, editor.Picture().width());
            EXPECT_GT(black, 150);
            EXPECT_GT(white, 150);
        }
    }
}

class ImageEditorPdfTest : public ImageEditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
        // CurrentJob is global and outlives the fixture, so each test gets its own here and
        // TearDown() drops it.
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        CurrentJob->AddObject(std::move(plate));
        tools.SetTempFolder(temp.path());
    }
    void TearDown() override { CurrentJob.reset(); }
    TPDFTools tools;
};

TEST_F(ImageEditorPdfTest, ACutMatchesThatRegionOfTheSourceAndUndoRestoresTheCut)
{
    const QString source = PdfFixtures::Get().Path("a4");
    editor.Start(TImageEditor::PdfMode, 0, 0);
    ASSERT_TRUE(editor.LoadPdf(source));
    // A copy of the whole page for the probes below, since each cut replaces the editor's picture.
    const QImage full = editor.Picture();
    // A4 is 595 x 842 points: 595 / 72 * 600 = 4958 and 842 / 72 * 600 = 7017.
    EXPECT_EQ(full.size(), QSize(4958, 7017));
    // CropRight and CropBottom are the edges just past the last pixel, equal to width and height
    // at first. The QRects only bundle four values into one comparison.
    EXPECT_EQ(QRect(QPoint(editor.CropLeft, editor.CropTop), QPoint(editor.CropRight, editor.CropBottom)),
              QRect(QPoint(0, 0), QPoint(4958, 7017)));

    // Two cuts, the second inside the first view.
    ASSERT_TRUE(editor.CropPdf(QRect(300, 300, 2000, 1500)));
    // The rectangle counts from the current view, not from the page: left is 300 + 100 = 400,
    // right 400 + 1200 = 1600, bottom 400 + 900 = 1300.
    ASSERT_TRUE(editor.CropPdf(QRect(100, 100, 1200, 900)));
    EXPECT_EQ(editor.CropLeft, 400);
    EXPECT_EQ(editor.CropTop, 400);
    EXPECT_EQ(editor.CropRight, 1600);
    EXPECT_EQ(editor.CropBottom, 1300);
    EXPECT_EQ(editor.Picture().size(), QSize(1200, 900));

    // Undo gives back the picture and the cut that went with it.
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Picture().size(), QSize(2000, 1500));
    EXPECT_EQ(editor.CropLeft, 300);
    EXPECT_EQ(editor.CropRight, 2300);
    EXPECT_EQ(editor.CropBottom, 1800);
    // Repeats the undone cut, because CutPdf() writes the current region.
    ASSERT_TRUE(editor.CropPdf(QRect(100, 100, 1200, 900)));

    const QString target = temp.filePath("Ausschnitt.pdf");
    QString error;
    ASSERT_TRUE(editor.CutPdf(tools, target, &error)) << error.toStdString();
    // At the same 600 dpi a pixel of the cut matches one of the page, shifted by 400 both ways.
    const QImage cut = RenderPdfPage(target, 1, 600);
    ASSERT_FALSE(cut.isNull());
    EXPECT_NEAR(cut.width(), 1200, 1);
    EXPECT_NEAR(cut.height(), 900, 1);
    // Probes across the square (black) and around it (white), compared with the source.
    int compared = 0, black = 0;
    // The margin of 20 keeps probes off the borders, and std::min keeps them inside a smaller
    // image, since the size checks above do not end the test. At full size this makes 24 x 29 =
    // 696 probes.
    for (int y = 20; y < std::min(cut.height(), 880); y += 37) {
        for (int x = 20; x < std::min(cut.width(), 1180); x += 41) {
            const int a = qGray(cut.pixel(x, y));
            const int b = qGray(full.pixel(x + 400, y + 400));
            // Smoothed edges may differ in grey between the two renderings; only a swing of more
            // than half the range counts.
            if (std::abs(a - b) > 128)
                ADD_FAILURE() << "probe " << x << "," << y << ": " << a << " vs " << b;
            black += b < 128;
            ++compared;
        }
    }
    EXPECT_GT(black, 20) << "the square lies in the cut";
    EXPECT_GT(compared - black, 20);
}

TEST_F(ImageEditorPdfTest, ConversionNamesCountUpWhileTheJobUsesThem)
{
    const QString marker = QStringLiteral("Bildkonvertierung");
    // Only the last suffix is dropped, so "Logo.v2" stays whole.
    EXPECT_EQ(ImageConversionName(tools, marker, "/bilder/Logo.v2.png"), "Bildkonvertierung-1-Logo.v2.pdf");
    TBMObject *first = tools.NewPDFObject("a");
    first->PDFData.FileName = ImageConversionName(tools, marker, "/bilder/Logo.png");
    EXPECT_EQ(first->PDFData.FileName, "Bildkonvertierung-1-Logo.pdf");
    TBMObject *second = tools.NewPDFObject("b");
    // Folder and suffix do not matter: the base name is "Logo" again and number 1 is taken, so
    // this becomes 2.
    second->PDFData.FileName = ImageConversionName(tools, marker, "/anderswo/Logo.jpg");
    EXPECT_EQ(second->PDFData.FileName, "Bildkonvertierung-2-Logo.pdf");
    first->PDFData.FileName = "frei.pdf";
    // Number 1 is free again and is reused, although second still holds 2.
    EXPECT_EQ(ImageConversionName(tools, marker, "Logo.png"), "Bildkonvertierung-1-Logo.pdf");
}

} // namespace
} // namespace lx::test
