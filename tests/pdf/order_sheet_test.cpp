/*
 * Checks the order sheet from its layout description to the finished PDF. The layout tests call
 * ParseOrderSheetLayout and PreviewPlacement on plain values and need no files. The OrderSheet
 * fixture writes a description into a temporary folder, lets WriteOrderSheet build the PDF,
 * renders that PDF again and probes pixels at positions in millimetres, so a misplaced picture
 * shows up as the wrong colour.
 */
#include "pdf/order_sheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "pdf/pdf_renderer.h"
#include "pdf_fixtures.h"

namespace lx::test {
namespace {

TEST(OrderSheetLayoutTest, LinesGiveTheBackgroundTheTextSizeAndTheBoxes)
{
    // The first line names the background, #f sets the text size, and #PV gives x, y, width and
    // height in tenths of a millimetre. Missing fields, letters or a width of zero each cost a
    // line its box, and the unknown #XX is passed over.
    const TOrderSheetLayout l = ParseOrderSheetLayout(
        {"Hintergrund.PDF", "#f,12", "#PV,1000,200,1000,500", "#PV,1,2", "#XX,1", "#PV,a,b,c,d", "#PV,15,25,1005,495",
         "#PV,0,0,0,100"});
    EXPECT_EQ(l.Background, "Hintergrund.PDF");
    EXPECT_EQ(l.BackgroundKind, OrderBackground::Pdf);
    EXPECT_EQ(l.TextSize, 12);
    // Tenths divided by 10 and rounded, halves to even; broken and empty boxes are left out.
    ASSERT_EQ(l.PreviewBoxes.size(), 2u);
    EXPECT_EQ(l.PreviewBoxes[0], QRectF(100, 20, 100, 50));
    // 1.5 and 2.5 both become 2, 100.5 becomes 100 and 49.5 becomes 50.
    EXPECT_EQ(l.PreviewBoxes[1], QRectF(2, 2, 100, 50));

    struct Case {
        QStringList lines;
        OrderBackground kind;
    };
    // The kind follows the file ending, in capitals too. An empty first line still stands for the
    // background, so the box line after it is not taken for one.
    const Case cases[] = {
        {{"bild.WMF"}, OrderBackground::Metafile},
        {{"leer"}, OrderBackground::None},
        {{}, OrderBackground::None},
        {{"", "#PV,1000,200,1000,500"}, OrderBackground::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseOrderSheetLayout(c.lines).BackgroundKind, c.kind) << c.lines.join('|').toStdString();
}

TEST(OrderSheetLayoutTest, ThePictureIsScaledIntoTheBoxAndCentred)
{
    const QRectF box(100, 20, 100, 50);
    // Factor 50/70 fits the height and gives 50 x 50, moved right by (100 - 50) / 2 to x = 125.
    // The next picture fits the width with factor 0.5 and moves down by 12.5.
    EXPECT_EQ(PreviewPlacement(box, QSizeF(70, 70)), QRectF(125, 20, 50, 50));
    EXPECT_EQ(PreviewPlacement(box, QSizeF(200, 50)), QRectF(100, 32.5, 100, 25));
    EXPECT_TRUE(PreviewPlacement(box, QSizeF()).isNull());
}

class OrderSheet : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QImage red{64, 64, QImage::Format_RGB32};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        red.fill(Qt::red);
    }

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The page at 254 dpi: ten pixels a millimetre.
    static QImage Page(const QString &file)
    {
        std::unique_ptr<PdfRenderer> r = PdfRenderer::Open(file);
        EXPECT_TRUE(r);
        // ASSERT cannot be used in a function that returns a value, so a failed open hands back a
        // null image.
        if (!r)
            return QImage();
        double w = 0, h = 0;
        EXPECT_TRUE(r->PageSize(1, &w, &h));
        EXPECT_NEAR(w, 595.3, 0.5);
        EXPECT_NEAR(h, 841.9, 0.5);
        return r->Render(1, 254);
    }
    static bool IsRed(const QImage &page, double xMm, double yMm)
    {
        // Ten pixels a millimetre make (105, 140) the pixel (1050, 1400). The limits leave room
        // for smoothing and colour conversion.
        const QColor c = page.pixelColor(int(xMm * 10), int(yMm * 10));
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
    static bool IsWhite(const QImage &page, double xMm, double yMm)
    {
        const QColor c = page.pixelColor(int(xMm * 10), int(yMm * 10));
        return c.red() > 240 && c.green() > 240 && c.blue() > 240;
    }
};

TEST_F(OrderSheet, ASquarePreviewIsCentredInAWideBoxOnABlankPage)
{
    const QString ini = Write("Print_Layout.ini", "leer\r\n#f,10\r\n#PV,1000,500,1000,500\r\n");
    const QString target = dir.filePath("Door.pdf");
    const TOrderSheetResult r = WriteOrderSheet(target, ini, dir.path(), red);
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    EXPECT_FALSE(r.MetafileSkipped);
    EXPECT_TRUE(QpdfCheck(target));
    const QImage page = Page(target);
    ASSERT_FALSE(page.isNull());
    // The box is 100 x 50 mm at (100, 50): the picture is 50 mm square at x 125..175.
    for (double x : {126.0, 150.0, 174.0})
        for (double y : {51.0, 75.0, 99.0})
            EXPECT_TRUE(IsRed(page, x, y)) << x << ", " << y;
    // The first two points lie inside the box, 2 mm beside the picture: the free strips stay white
    // because the square is not stretched.
    for (auto [x, y] : {std::pair{123.0, 75.0}, {177.0, 75.0}, {150.0, 48.0}, {150.0, 102.0}, {20.0, 20.0}})
        EXPECT_TRUE(IsWhite(page, x, y)) << x << ", " << y;
}

TEST_F(OrderSheet, TheShippedLayoutDrawsItsBackgroundAndThePreviewInItsBox)
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString ini = QDir(program).filePath(QLatin1String(OrderSheetLayoutFile));
    ASSERT_TRUE(QFile::exists(ini));
    const QString target = dir.filePath("Auftrag.pdf");
    const TOrderSheetResult r = WriteOrderSheet(target, ini, program, red);
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    EXPECT_TRUE(QpdfCheck(target));
    const QImage page = Page(target);
    ASSERT_FALSE(page.isNull());
    // The background's title (drawn as outlines) in the top band, nothing above it.
    int dark = 0;
    // The band runs from 14 to 21 mm down and from 10 to 60 mm across; more than 500 of its 35000
    // pixels must be dark.
    for (int y = 140; y < 210; ++y)
        for (int x = 100; x < 600; ++x)
            dark += qGray(page.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500);
    EXPECT_TRUE(IsWhite(page, 50, 5));
    // Box (10, 75) 190 x 130 mm: a square of 130 mm from x = 40.
    EXPECT_TRUE(IsRed(page, 105, 140));
    EXPECT_TRUE(IsRed(page, 41, 76));
    // Outside the square only red is ruled out, since the background may draw there.
    EXPECT_FALSE(IsRed(page, 38, 140));
    EXPECT_FALSE(IsRed(page, 172, 140));
    // The frame line of the background at the box's left edge.
    EXPECT_FALSE(IsWhite(page, 10, 140));
}

TEST_F(OrderSheet, AMetafileBackgroundLeavesTheSheetBlankAndSaysSo)
{
    // The named metafile is not created in the folder and the picture is null, so the sheet is
    // written with nothing on it.
    const QString ini = Write("Print_Layout.ini", "hintergrund.wmf\n#PV,1000,500,1000,500\n");
    const QString target = dir.filePath("Door.pdf");
    const TOrderSheetResult r = WriteOrderSheet(target, ini, dir.path(), QImage());
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    EXPECT_TRUE(r.MetafileSkipped);
    const QImage page = Page(target);
    for (auto [x, y] : {std::pair{150.0, 75.0}, {20.0, 20.0}, {105.0, 148.0}})
        EXPECT_TRUE(IsWhite(page, x, y));
}

TEST_F(OrderSheet, AMissingDescriptionOrBackgroundWritesNothingAndKeepsTheOldFile)
{
    const QString target = Write("Door.pdf", "the previous sheet");
    TOrderSheetResult r = WriteOrderSheet(target, dir.filePath("missing.ini"), dir.path(), red);
    EXPECT_FALSE(r.Written);
    EXPECT_FALSE(r.Error.isEmpty());

    const QString ini = Write("Print_Layout.ini", "fehlt.pdf\n#PV,1000,500,1000,500\n");
    r = WriteOrderSheet(target, ini, dir.path(), red);
    EXPECT_FALSE(r.Written);
    EXPECT_FALSE(r.Error.isEmpty());

    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the previous sheet"));
    // Just the old sheet and the description: a failed run leaves no extra file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

} // namespace
} // namespace lx::test
