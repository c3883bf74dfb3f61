/*
 * Checks the matrix font from parsing its text lines to placing a string and drawing its dots on
 * an image. The fixture points PainterSettings.FontFolder at a temporary folder, so a drawing test
 * must call WriteFont before DrawAndCount. Drawing takes its canvas and scale from shared state
 * rather than from arguments, which is why that state is reset before and after each test.
 */
#include "render/matrix_font.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "model/bm_object.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

// d is the dot size, g the gap between dots and s the space between characters, in model units. d
// and g are narrowed to 16 bits, s is not.
TBMObject MatrixText(const QString &text, std::int32_t d, std::int32_t g, std::int32_t s)
{
    TBMObject o;
    o.Kind = ObjectKind::DataHeader;
    o.FontType = FontKind::Barcode;
    o.BarcodeFontName = QStringLiteral("MatrixFont");
    o.BarcodeData = text;
    o.ModuleSize = std::int16_t(d);
    o.ModuleSize2 = std::int16_t(g);
    o.BarcodeValue1 = s;
    o.ModuleChoice = 0;
    o.XL = 1000;
    o.YL = 1000;
    o.XR = 3001;
    o.YR = 1500;
    // Must agree with the corners: 3001 - 1000 = 2001. The odd width makes centring leave a half
    // unit to round.
    o.Width = 2001;
    o.Height = 500;
    o.AnchorPos = 1;
    o.UseFillColor = 1;
    o.FillColor = 0;
    o.UseLineColor = 1;
    o.LineColor = 0;
    return o;
}

class MatrixFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResetPaintState();
        // A fatal failure here keeps the test body from running, so no test works with a missing
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        PainterSettings.FontFolder = m_dir.path();
    }
    void TearDown() override { test::ResetPaintState(); }

    // Replaces the whole font. The file is closed when f goes out of scope, so the contents are on
    // disk before anything reads them.
    void WriteFont(const QByteArray &contents)
    {
        QFile f(m_dir.filePath(QLatin1String(MatrixFontFileName)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
    }

    // Dark pixels after drawing the object at 0.1 px per model unit.
    int DrawAndCount(TBMObject &o)
    {
        QImage image = test::WhiteImage(600, 300);
        // A dot of 50 units becomes 5 pixels and a pitch of 60 becomes 6.
        ScreenFactors.ScaleFactor = 0.1;
        TPaintCanvas canvas(image, CanvasKind::Surface);
        PaintContext().PaintCanvas = &canvas;
        DrawMatrixFontText(o);
        // The canvas is local, so the shared pointer must not outlive it.
        PaintContext().PaintCanvas = nullptr;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(MatrixFont, PlacementOfTheText)
{
    TBMObject o = MatrixText(QStringLiteral("abc"), 50, 10, 100);
    TMatrixTextPlacement p = PlaceMatrixText(o);
    EXPECT_EQ(p.Text, QByteArray("ABC"));
    EXPECT_EQ(p.Pitch, 60);
    // Three characters of 4 * 60 + 50 = 290 and two spaces of 100 make 1070.
    EXPECT_EQ(p.Width, 1070);
    EXPECT_EQ(p.Left, 1000);
    // Centred: (2001 - 1070) / 2 = 465.5, truncated.
    o.TextFlags.Include(8);
    EXPECT_EQ(PlaceMatrixText(o).Left, 1000 + 465);
    // Drops flag 8, so that flag 10 alone decides and the text ends at the right edge.
    o.TextFlags.Bits = 0;
    o.TextFlags.Include(10);
    EXPECT_EQ(PlaceMatrixText(o).Left, 3001 - 1070);
    // Umlauts become their capitals in the font's code page.
    o.BarcodeData = QStringLiteral("\u00e4\u00f6\u00fc\u00df");
    // The sharp s has no capital here and keeps its own byte, 0xDF.
    EXPECT_EQ(PlaceMatrixText(o).Text, QByteArray("\xC4\xD6\xDC\xDF"));
}

TEST_F(MatrixFont, ParsingSkipsBadLinesAndKeepsTheFirstDefinition)
{
    const TMatrixFont f = TMatrixFont::Parse("A,1,2,3,4,5,6,7;\r\n"
                                             "B,1,2,x,4,5,6,7;\r\n"
                                             "C,1,2,3;\n"
                                             "A,9,9,9,9,9,9,9;\n"
                                             "D,63;63;63;63;63;63;63;");
    // The second "A" is well formed, so it counts as a glyph beside the first "A" and "D",
    // although Find returns only the first. "B" has a value that is no number and "C" too few
    // values: those are the two bad lines.
    EXPECT_EQ(f.GlyphCount(), 3);
    EXPECT_EQ(f.BadLines(), 2);
    ASSERT_TRUE(f.Find('A'));
    EXPECT_EQ(f.Find('A')->Rows[6], 7);
    EXPECT_EQ(f.Find('B'), nullptr);
    ASSERT_TRUE(f.Find('D')); // the last line counts too
    EXPECT_EQ(f.Find('D')->Rows[0], 63);
}

TEST_F(MatrixFont, DotsAreDrawnAndTheHeightFollows)
{
    WriteFont("X,0,0,0,0,0,0,0;\r\nI,1,1,1,1,1,1,1;");
    TBMObject o = MatrixText(QStringLiteral("i"), 50, 10, 100);
    EXPECT_GT(DrawAndCount(o), 0); // "I" stands only on the last line
    // Seven rows are six pitches and one dot, 410 units. Drawing writes this into the object in
    // place of the 500 it had and moves only the lower edge.
    EXPECT_EQ(o.Height, 6 * 60 + 50);
    EXPECT_EQ(o.YR, 1000 + 6 * 60 + 50);
    EXPECT_EQ(o.YL, 1000);

    // A character without a line takes no room and draws nothing.
    TBMObject missing = MatrixText(QStringLiteral("?"), 50, 10, 100);
    EXPECT_EQ(DrawAndCount(missing), 0);

    // Squares cover more than circles.
    TBMObject round = MatrixText(QStringLiteral("I"), 80, 20, 0);
    TBMObject square = MatrixText(QStringLiteral("I"), 80, 20, 0);
    square.ModuleChoice = 1;
    EXPECT_GT(DrawAndCount(square), DrawAndCount(round));
}

TEST_F(MatrixFont, FileIsReadAgainWhenItChanges)
{
    WriteFont("A,1,1,1,1,1,1,1;");
    auto first = MatrixFontInFolder(m_dir.path());
    ASSERT_TRUE(first);
    // The same object comes back while the file is unchanged, so it is not parsed again.
    EXPECT_EQ(MatrixFontInFolder(m_dir.path()), first);
    WriteFont("A,1,1,1,1,1,1,1;\nB,2,2,2,2,2,2,2;\n");
    auto second = MatrixFontInFolder(m_dir.path());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GlyphCount(), 2);
    // A folder without the font gives null, not the font read before.
    EXPECT_EQ(MatrixFontInFolder(m_dir.filePath("nothing")), nullptr);
}

TEST_F(MatrixFont, ShippedFontHasTheCapitalsDigitsAndUmlauts)
{
    // Reads the font beside the test program, not the fixture's temporary folder.
    QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/") + QLatin1String(MatrixFontFileName));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
    const TMatrixFont font = TMatrixFont::Parse(f.readAll());
    EXPECT_EQ(font.BadLines(), 0);
    for (char c = 'A'; c <= 'Z'; ++c)
        EXPECT_TRUE(font.Find(std::uint8_t(c))) << c;
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_TRUE(font.Find(std::uint8_t(c))) << c;
    for (int c : {0xC4, 0xD6, 0xDC, int('.'), int('-'), int(',')})
        EXPECT_TRUE(font.Find(std::uint8_t(c))) << c;
}
