// Rendering, vector drawing and text of pages through poppler.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "pdf/pdf_document.h"
#include "pdf/pdf_renderer.h"
#include "pdf_fixtures.h"

namespace lx {
namespace {

using test::InkNear;
using test::IsWhite;
using test::PdfFixtures;

class PdfRendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString(); }
    QString Fixture(const char *name) { return PdfFixtures::Get().Path(name); }
};

TEST_F(PdfRendererTest, RendersA4At150DpiOnWhite)
{
    QString error;
    const QImage img = RenderPdfPage(Fixture("a4"), 1, 150, 0, &error);
    ASSERT_FALSE(img.isNull()) << error.toStdString();
    EXPECT_EQ(img.size(), QSize(1240, 1754));
    // The square from 20 to 40 mm below and right of the top-left corner.
    EXPECT_TRUE(test::IsInk(img, 177, 177));
    EXPECT_TRUE(IsWhite(img, 100, 100));
    EXPECT_TRUE(IsWhite(img, 1200, 1700));
    EXPECT_TRUE(IsWhite(img, 260, 177));

    // A quarter turn clockwise: the square goes to the top right.
    const QImage turned = RenderPdfPage(Fixture("a4"), 1, 150, 1);
    EXPECT_EQ(turned.size(), QSize(1754, 1240));
    EXPECT_TRUE(test::IsInk(turned, 1754 - 177, 177));
    EXPECT_TRUE(IsWhite(turned, 177, 177));

    // From bytes, the same.
    QFile f(Fixture("a4"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(RenderPdfBytes(f.readAll(), 1, 150), img);

    EXPECT_TRUE(RenderPdfPage(Fixture("a4"), 2, 150, 0, &error).isNull());
    EXPECT_TRUE(error.contains("a4.pdf"));
}

TEST_F(PdfRendererTest, CutContourStrokeRendersInPlace)
{
    const QImage img = RenderPdfPage(Fixture("label_100x50"), 1, 150);
    ASSERT_EQ(img.size(), QSize(591, 295));
    // 5 mm inside: 29.5 px at 150 dpi.
    EXPECT_TRUE(InkNear(img, 30, 150));
    EXPECT_TRUE(InkNear(img, 300, 295 - 30));
    EXPECT_TRUE(IsWhite(img, 10, 150));
}

TEST_F(PdfRendererTest, VectorDrawOntoAPdfWriterRendersAlike)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("drawn.pdf");
    {
        QPdfWriter writer(out);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        std::unique_ptr<PdfRenderer> view = PdfRenderer::Open(Fixture("a4"));
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->Draw(&painter, 1, QRectF(0, 0, 595, 842)));
    }
    const QImage direct = RenderPdfPage(Fixture("a4"), 1, 50);
    const QImage viaWriter = RenderPdfPage(out, 1, 50);
    ASSERT_EQ(direct.size(), viaWriter.size());
    int differing = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            if (qAbs(qGray(direct.pixel(x, y)) - qGray(viaWriter.pixel(x, y))) > 96)
                ++differing;
    EXPECT_LT(differing, direct.width() * direct.height() / 200);
    EXPECT_TRUE(test::IsInk(viaWriter, 59, 59));
    // Vectors, not a picture of the page.
    std::unique_ptr<PdfDocument> written = PdfDocument::Open(out);
    ASSERT_TRUE(written);
    for (int n = 1; n <= written->ObjectCount(); ++n)
        EXPECT_FALSE(written->ObjectText(n).contains("/Subtype /Image")) << n;
}

TEST_F(PdfRendererTest, AreaTextAndTextBoxes)
{
    std::unique_ptr<PdfRenderer> view = PdfRenderer::Open(Fixture("a4"));
    ASSERT_TRUE(view);
    // The line's baseline is 400 pt up (141 mm); it lies about 142-152 mm down.
    EXPECT_EQ(view->Text(1, QRectF(10, 140, 190, 16)).simplified(), "Alpha Beta Gamma");
    EXPECT_EQ(view->Text(1, QRectF(10, 10, 190, 50)).simplified(), "");
    const QList<PdfTextBox> boxes = view->TextBoxes(1);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].text, "Alpha");
    EXPECT_EQ(boxes[2].text, "Gamma");
    EXPECT_NEAR(boxes[0].rectMm.left(), 25.4, 0.5);
    EXPECT_GT(boxes[0].rectMm.top(), 140);
    EXPECT_LT(boxes[0].rectMm.bottom(), 160);
}

// Each word's box names its font, as the document has it (Ghostscript puts
// in its own faces for the standard fonts, under a subset prefix).
TEST_F(PdfRendererTest, TextBoxesNameTheirFonts)
{
    for (const bool fromBytes : {false, true}) {
        QFile file(Fixture("fonts"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::unique_ptr<PdfRenderer> view = fromBytes ? PdfRenderer::OpenBytes(file.readAll(), "fonts")
                                                      : PdfRenderer::Open(Fixture("fonts"));
        ASSERT_TRUE(view);
        const QList<PdfTextBox> boxes = view->TextBoxes(1);
        ASSERT_EQ(boxes.size(), 2) << fromBytes;
        EXPECT_EQ(boxes[0].text, "Plain");
        EXPECT_EQ(boxes[1].text, "Heavy");
        EXPECT_FALSE(boxes[0].fontName.isEmpty()) << fromBytes;
        EXPECT_FALSE(boxes[0].fontName.contains("Bold")) << boxes[0].fontName.toStdString();
        EXPECT_TRUE(boxes[1].fontName.contains("Bold")) << boxes[1].fontName.toStdString();
        EXPECT_NE(boxes[0].fontName, boxes[1].fontName);
        EXPECT_TRUE(view->TextBoxes(2).isEmpty()) << "no such page";
    }
}

TEST(PdfPagesModuleTest, AModuleThatCannotServeGivesAMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile text(dir.filePath(QStringLiteral("text.so")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();
    const struct {
        QString file;
        const char *says;
    } cases[] = {
        {dir.filePath(QStringLiteral("absent.so")), "absent.so"},
        {text.fileName(), "text.so"},
        {QStringLiteral("libm.so.6"), "no entry point"}, // a library, but not ours
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(OpenPdfPagesModule(c.file, &error), nullptr) << c.file.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("libludex-pdf-pages.so"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
    }
    // The one beside the program serves.
    EXPECT_NE(PdfPagesModule(), nullptr);
}

} // namespace
} // namespace lx
