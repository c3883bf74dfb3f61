#include "pdf/dimensioning_sketch.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "pdf/cut_fixtures.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_renderer.h"
#include "pdf/pdf_tools.h"
#include "platform/atomic_file.h"
#include "render/dimension_lines.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_paths.h"

namespace lx::test {
namespace {

// A 100 x 50 mm plate with a drilled hole and a cut-out rectangle, on
// 300 x 200 mm material, with the shipped settings of a new user.
class DimensioningSketchTest : public OutputFixture {
protected:
    TPDFTools tools;
    int made = 0;

    void SetUp() override
    {
        OutputFixture::SetUp();
        LoadShippedSettings(QStringLiteral(LUDEX_SOURCE_DIR));
        if (HasFatalFailure())
            return;
        options->DirTemp = root.filePath(QStringLiteral("temp"));
        tools.SetTempFolder(options->DirTemp);
        InstallPdfPainterHooks([this] { return &tools; });
        InstallDimensionLineHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        ScreenFactors = TScreenFactors{};
        ScreenFactors.ScaleFactor = 0.25;

        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 10000;
        job.Plate().Height = job.Plate().YR = 5000;
        job.PrinterLayout.MaterialWidth = 30000;
        job.PrinterLayout.MaterialLength = 20000;
        TBMObject &hole = AddObject(ObjectKind::DrillHole, 2000, 3000, 3);
        hole.YL = 2000;
        hole.YR = 3000;
        hole.Height = 1000;
        hole.AnchorX = 2500;
        hole.AnchorY = 2500;
    }
    void TearDown() override
    {
        PdfPaintHooks = TPdfPaintHooks();
        PainterHooks = TPainterHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        ScreenFactors = TScreenFactors{};
        SketchOpener() = nullptr;
        OutputFixture::TearDown();
    }

    QString Target(const QString &name = QStringLiteral("sketch.pdf")) const { return root.filePath(name); }

    QString Make(const TSketchRequest &r = {})
    {
        QString error;
        EXPECT_TRUE(MakeDimensioningSketch(r, Target(), &error)) << error.toStdString();
        if (!qEnvironmentVariableIsEmpty("LUDEX_SHOT_DIR"))
            QFile::copy(Target(), qEnvironmentVariable("LUDEX_SHOT_DIR") + QStringLiteral("/sketch-%1.pdf").arg(++made));
        return Target();
    }

    // The box of every pixel that is not white, in mm from the top-left corner.
    static QRectF InkMm(const QImage &page, double dpi, auto &&wanted)
    {
        int left = page.width(), top = page.height(), right = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x)
                if (wanted(line[x])) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        const double mm = 25.4 / dpi;
        return right < 0 ? QRectF() : QRectF(left * mm, top * mm, (right - left + 1) * mm, (bottom - top + 1) * mm);
    }
    static bool NotWhite(QRgb c) { return qRed(c) < 240 || qGreen(c) < 240 || qBlue(c) < 240; }
    static bool Silver(QRgb c)
    {
        return std::abs(qRed(c) - 192) <= 3 && std::abs(qGreen(c) - 192) <= 3 && std::abs(qBlue(c) - 192) <= 3;
    }
    static QImage Page(const QString &file, double dpi)
    {
        return RenderPdfPage(file, 1, dpi).convertToFormat(QImage::Format_RGB32);
    }
    static QList<PdfTextBox> Texts(const QString &file)
    {
        std::unique_ptr<PdfRenderer> r = PdfRenderer::Open(file);
        return r ? r->TextBoxes(1) : QList<PdfTextBox>();
    }
};

TEST_F(DimensioningSketchTest, PagesHaveThePaperSizeAndPassQpdf)
{
    const struct {
        int paper, w, h;
    } cases[] = {{0, 595, 842}, {1, 842, 595}, {2, 842, 1191}, {3, 1191, 842}};
    for (const auto &c : cases) {
        EXPECT_EQ(SketchPagePoints(c.paper), QSize(c.w, c.h));
        for (bool label : {true, false}) {
            TSketchRequest r;
            r.PaperIndex = c.paper;
            r.LabelSketch = label;
            const QString file = Make(r);
            std::unique_ptr<PdfRenderer> pdf = PdfRenderer::Open(file);
            ASSERT_TRUE(pdf);
            double w = 0, h = 0;
            ASSERT_TRUE(pdf->PageSize(1, &w, &h));
            EXPECT_NEAR(w, c.w, 0.5) << c.paper;
            EXPECT_NEAR(h, c.h, 0.5) << c.paper;
            QString error;
            EXPECT_TRUE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, nullptr, &error))
                << error.toStdString();
        }
    }
}

TEST_F(DimensioningSketchTest, LabelWithItsDimensioningIsCentredAndScales)
{
    const double dpi = 72;
    // True size: the plate with its chains in the middle of the page.
    QImage page = Page(Make(), dpi);
    QRectF ink = InkMm(page, dpi, NotWhite);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 105, 2.5);
    EXPECT_NEAR(ink.center().y(), 148.5, 2.5);
    EXPECT_GT(ink.width(), 100);  // the plate and the height chain left of it
    EXPECT_LT(ink.width(), 125);
    EXPECT_GT(ink.height(), 50);  // the plate and the width chain below it
    EXPECT_LT(ink.height(), 70);
    EXPECT_TRUE(SketchPainted);
    EXPECT_FALSE(PaintFlags.DimensionSketchActive);

    // Fitted to the page at 50 %: the limiting side (the width) is half of 210 mm.
    options->DimMaximizePrint = true;
    options->DimScaleSize = 0;
    page = Page(Make(), dpi);
    ink = InkMm(page, dpi, NotWhite);
    EXPECT_NEAR(ink.width(), 105, 3);
    EXPECT_NEAR(ink.center().x(), 105, 2.5);
    EXPECT_NEAR(ink.center().y(), 148.5, 2.5);
    // Moved up by the bottom border.
    options->DimBottomBorder = 2000;
    const QRectF up = InkMm(Page(Make(), dpi), dpi, NotWhite);
    EXPECT_NEAR(up.center().y(), ink.center().y() - 20, 1);

    // Every sketch of the run has the plate's outline: its top edge runs
    // from the height chain's top label to above the width chain's last one.
    QRectF top, right;
    QStringList chain;
    for (const PdfTextBox &t : Texts(Target())) {
        chain << t.text;
        if (t.text == QStringLiteral("50.00") && t.rectMm.left() < up.left() + 15)
            top = t.rectMm;
        if (t.text == QStringLiteral("100.00"))
            right = t.rectMm;
    }
    // The sheet's copy of the plate is no step of the chains.
    EXPECT_EQ(chain, (QStringList{"50.00", "25.00", "0.00", "0.00", "25.00", "100.00"})) << chain.join(' ').toStdString();
    ASSERT_FALSE(top.isEmpty());
    ASSERT_FALSE(right.isEmpty());
    const double fine = 150;
    const QImage sharp = Page(Target(), fine);
    const int y = int(top.center().y() / 25.4 * fine);
    int dark = 0;
    for (int x = int((top.right() + 5) / 25.4 * fine); x < int(right.center().x() / 25.4 * fine); ++x)
        for (int dy = -2; dy <= 2; ++dy)
            if (qRed(sharp.pixel(x, y + dy)) < 200) {
                ++dark;
                break;
            }
    EXPECT_GT(dark, int(30 / 25.4 * fine));
}

// A plate that with its chains is wider than the page at true size is
// scaled down to lie inside the page, on A4 upright and A4 across.
TEST_F(DimensioningSketchTest, AWidePlateAtTrueSizeIsScaledToFitThePage)
{
    ASSERT_FALSE(options->DimMaximizePrint) << "the shipped default";
    const double dpi = 72;
    const struct {
        int paper;
        std::int32_t width, height;
        double pageW, pageH;
    } cases[] = {{0, 20000, 5000, 210, 297}, {0, 10000, 32000, 210, 297}, {1, 30000, 8000, 297, 210}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        CurrentJob->Plate().Width = CurrentJob->Plate().XR = c.width;
        CurrentJob->Plate().Height = CurrentJob->Plate().YR = c.height;
        TSketchRequest r;
        r.PaperIndex = c.paper;
        const QRectF ink = InkMm(Page(Make(r), dpi), dpi, NotWhite);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 9);
        EXPECT_GE(ink.top(), 9);
        EXPECT_LE(ink.right(), c.pageW - 9);
        EXPECT_LE(ink.bottom(), c.pageH - 9);
        // Scaled no further than it needs: the limiting side fills the page
        // but for its margins.
        EXPECT_TRUE(ink.width() > c.pageW - 30 || ink.height() > c.pageH - 30) << ink.width() << " x " << ink.height();
        EXPECT_NEAR(ink.center().x(), c.pageW / 2, 2.5);
    }
}

TEST_F(DimensioningSketchTest, MaterialAtFullPageFitFillsTheLimitingSide)
{
    const double dpi = 72;
    TSketchRequest r;
    r.LabelSketch = false;
    options->DimMaximizePrint = true;
    options->DimScaleSize = 5;
    // Margins leave the material's colour left of and right of the copies.
    CurrentJob->PrinterLayout.BorderLeft = CurrentJob->PrinterLayout.BorderTop = 1000;
    // The material across the page's middle row, in mm.
    auto across = [&](const QImage &page) {
        const int y = page.height() / 2;
        int left = -1, right = -1;
        for (int x = 0; x < page.width(); ++x)
            if (Silver(page.pixel(x, y))) {
                if (left < 0)
                    left = x;
                right = x;
            }
        return std::pair<double, double>(left * 25.4 / dpi, (right + 1) * 25.4 / dpi);
    };
    auto [left, right] = across(Page(Make(r), dpi));
    EXPECT_NEAR(left, 0, 0.8);
    EXPECT_NEAR(right, 210, 0.8);
    // The height chain lies left of the material, outside the page.
    for (const PdfTextBox &t : Texts(Target()))
        EXPECT_NE(t.text, QStringLiteral("200.00"));

    options->DimScaleSize = 0; // 50 %: the chains come onto the page
    std::tie(left, right) = across(Page(Make(r), dpi));
    EXPECT_NEAR(right - left, 105, 0.8);
    EXPECT_NEAR(left, 52.5, 0.8);
    QStringList texts;
    for (const PdfTextBox &t : Texts(Target()))
        texts << t.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("200.00"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("300.00"))) << texts.join(' ').toStdString();
}

TEST_F(DimensioningSketchTest, ChainLabelsMarginsAndAlternatingHeights)
{
    TSketchRequest r;
    r.LabelSketch = false;
    // 10 mm gaps: two plates across (2 x 100 + 10 within 300); margins 0 left and right.
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.ColDistance = 1000;
    // At 50 % of the page fit (0.35): the material's top at (297 - 70) / 2 mm,
    // the chain 3 mm above it, the overall width 4.5 text heights higher.
    options->DimMaximizePrint = true;
    options->DimScaleSize = 0;
    struct Case {
        std::int32_t right;
        QStringList chain;
    } cases[] = {
        {0, {"0.00", "100.00", "10.00", "100.00"}},
        {500, {"0.00", "100.00", "10.00", "100.00", "5.00"}},
    };
    for (const Case &c : cases) {
        l.BorderRight = c.right;
        const QString file = Make(r);
        QList<PdfTextBox> chain;
        for (const PdfTextBox &t : Texts(file))
            if (t.rectMm.bottom() < 113.5 && t.rectMm.bottom() > 105)
                chain << t;
        std::sort(chain.begin(), chain.end(),
                  [](const PdfTextBox &a, const PdfTextBox &b) { return a.rectMm.left() < b.rectMm.left(); });
        QStringList texts;
        for (const PdfTextBox &t : chain)
            texts << t.text;
        EXPECT_EQ(texts, c.chain);
        // Successive labels alternate between two heights.
        for (int i = 1; i < chain.size(); ++i)
            EXPECT_GT(std::abs(chain[i].rectMm.top() - chain[i - 1].rectMm.top()), 0.5) << i;
        for (int i = 2; i < chain.size(); ++i)
            EXPECT_NEAR(chain[i].rectMm.top(), chain[i - 2].rectMm.top(), 0.1) << i;
    }
}

TEST_F(DimensioningSketchTest, LegendAndCommentFieldOnAGhostscriptFrame)
{
    const QString frame = root.filePath(QStringLiteral("frame.pdf"));
    QString error;
    ASSERT_TRUE(PdfFromPostScript("%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
                                  "0 0 0 setrgbcolor 10 10 moveto 585 10 lineto 585 832 lineto 10 832 lineto closepath "
                                  "8 setlinewidth stroke\n"
                                  "/Helvetica findfont 12 scalefont setfont 30 30 moveto (FRAMEMARK) show\nshowpage\n",
                                  frame, &error))
        << error.toStdString();
    options->DimUseDrawingFrame = true;
    options->DimUseDrawingMemoField = true;
    options->DimFrameFileName = frame;
    TSketchRequest r;
    r.LabelSketch = false;
    r.Legend = {{"key", "text", "x", "y", "size"},
                {"Auftrag", "Legendentext", "20", "250", "5"},
                {"Datum", "", "20", "260", "5"},
                {"Kaputt", "Nicht gezeichnet", "x", "270", "5"}};
    r.Memo = {QStringLiteral("120"), QStringLiteral("240"), QStringLiteral("4"), QStringLiteral("60"),
              QStringLiteral("30")};
    r.MemoText = QStringLiteral("Kommentar zur Skizze");
    options->DimMaximizePrint = true;
    options->DimScaleSize = 5;
    CurrentJob->PrinterLayout.BorderLeft = CurrentJob->PrinterLayout.BorderTop = 1000;
    const QString file = Make(r);
    QStringList texts;
    QRectF legend, memo;
    for (const PdfTextBox &t : Texts(file)) {
        texts << t.text;
        if (t.text == QStringLiteral("Legendentext"))
            legend = t.rectMm;
        if (t.text == QStringLiteral("Kommentar"))
            memo = t.rectMm;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("FRAMEMARK"))) << texts.join(' ').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Nicht")));
    EXPECT_NEAR(legend.left(), 20, 0.8);
    EXPECT_NEAR(legend.top(), 250, 1.5);
    EXPECT_NEAR(memo.left(), 120, 0.8);
    EXPECT_NEAR(memo.top(), 240, 1.5);
    // The frame's border lies under the sketch: black at the page edge, the
    // material in the middle.
    const double dpi = 72;
    const QImage page = Page(file, dpi);
    EXPECT_LT(qRed(page.pixel(page.width() / 2, 10)), 60);
    // Right of the two copies across: x 0.7 x 250 mm, the material's middle height.
    EXPECT_TRUE(Silver(page.pixel(int(175 / 25.4 * dpi), int(148.5 / 25.4 * dpi))));
    // The comment field is a white box with an outline over the material.
    EXPECT_EQ(page.pixel(int(170 / 25.4 * dpi), int(265 / 25.4 * dpi)), qRgb(255, 255, 255));
}

TEST_F(DimensioningSketchTest, SwitchesComeBackAndAFailedSketchLeavesTheTarget)
{
    TProgramOption &o = *options;
    TBMJob &job = *CurrentJob;
    o.CreateCutData = o.UsePrintMarks = o.UseDegridInPrint = o.UseCutContourInPrint = true;
    o.PdfOptions.USECUTCONTOUR = o.PdfOptions.CREATESUBFOLDER = true;
    job.Plate().EngraveBorder = 2;
    job.PrinterLayout.MultiMatrixBorder = 1;
    SheetMatrix.CopiesAcross = 7;
    const TScreenFactors screen = ScreenFactors;
    auto same = [&] {
        EXPECT_TRUE(o.CreateCutData && o.UsePrintMarks && o.UseDegridInPrint && o.UseCutContourInPrint);
        EXPECT_TRUE(o.PdfOptions.USECUTCONTOUR && o.PdfOptions.CREATESUBFOLDER);
        EXPECT_FALSE(o.DimensioningActive);
        EXPECT_EQ(job.Plate().EngraveBorder, 2);
        EXPECT_EQ(job.PrinterLayout.MultiMatrixBorder, 1);
        EXPECT_EQ(SheetMatrix.CopiesAcross, 7);
        EXPECT_EQ(ScreenFactors, screen);
        EXPECT_FALSE(PaintFlags.OutputRunning.Load());
        EXPECT_EQ(job.Count(), 2);
    };
    // A sketch that cannot be written.
    QString error;
    EXPECT_FALSE(CreateLabelSketch({}, root.filePath(QStringLiteral("no/such/folder/s.pdf")), &error));
    same();
    // A frame that is no PDF: the target keeps its old bytes, the step is named.
    ASSERT_TRUE(WriteFileAtomically(Target(), "old"));
    const QString broken = root.filePath(QStringLiteral("broken.pdf"));
    ASSERT_TRUE(WriteFileAtomically(broken, "no pdf at all"));
    o.DimUseDrawingFrame = true;
    o.DimFrameFileName = broken;
    EXPECT_FALSE(MakeDimensioningSketch({}, Target(), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("(38888)"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("(38890)"))) << error.toStdString();
    QFile old(Target());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();
    same();
    // A frame naming no file: a blank frame page, and the sketch replaces the target.
    o.DimFrameFileName = QStringLiteral("(38851)");
    EXPECT_TRUE(MakeDimensioningSketch({}, Target(), &error)) << error.toStdString();
    EXPECT_TRUE(PdfRenderer::Open(Target()));
    same();
}

TEST_F(DimensioningSketchTest, PaintingTheDimensioningSetsItsRoomBeyondThePlate)
{
    options->DimMode = 1;
    MeasureDimensionExtra(*CurrentJob, DimensionOptions::FromProgramOptions(), 1, false);
    // The height chain with its labels lies left of the plate, the width chain below.
    EXPECT_GT(DimExtraLeft, options->DimLinePos);
    EXPECT_LE(DimExtraTop, options->DimTextSize); // half a label of the height chain
    const std::int32_t top = DimExtraTop;
    EXPECT_GT(DimExtraY, options->DimLinePos + options->DimTextSize);
    EXPECT_GE(DimExtraX, DimExtraLeft);
    const std::int32_t x = DimExtraX, y = DimExtraY;
    // The painter's pass sets the same room, whatever the screen scale.
    DimExtraX = DimExtraY = 0;
    options->DimensioningActive = true;
    QImage surface(800, 600, QImage::Format_RGB32);
    TPaintCanvas canvas(surface, CanvasKind::Other);
    ScreenFactors.ScaleFactor = 0.2;
    ScreenFactors.OriginX = ScreenFactors.OriginY = 100;
    TEngrave engrave;
    engrave.PaintJobOnCanvas(canvas);
    EXPECT_NEAR(DimExtraX, x, 60);
    EXPECT_NEAR(DimExtraY, y, 60);
    // A radius label above the plate adds room on top.
    CurrentJob->Plate().Radius = 500;
    MeasureDimensionExtra(*CurrentJob, DimensionOptions::FromProgramOptions(), 1, true);
    EXPECT_GT(DimExtraTop, top + 100);
}

} // namespace
} // namespace lx::test
