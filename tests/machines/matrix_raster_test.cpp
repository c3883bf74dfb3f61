// The sheet page of the shown label: the on-screen matrix preview and the
// HPGL raster plot of the page, each painted by the sheet composer from a
// real job, and the plot's stroke format.
#include "machines/hpgl_raster_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "printers/matrix_preview.h"
#include "printers/print_run.h"
#include "render/paint_canvas.h"
#include "render/screen_factors.h"

namespace lx::test {
namespace {

QImage Rows(const QStringList &rows)
{
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x] == QLatin1Char('#') ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

TEST(HpglRasterPlot, StrokesRunChangesAndDirections)
{
    // sx = 40 / 4 = 10, sy = 20 / 2 = 10 model units per pixel.
    EXPECT_EQ(HpglRasterPlot(Rows({"..##", "##.."}), 40, 20),
              "IN,PU8,0,PD16,0,PU16,-4,"   // up to X 20, down to X 40, one row down
              "PU8,-4,PD0,-4,PU0,-8,");   // the next row right to left: the pen never jumps back
    // A white page: one pen-up move across each row and the row change.
    EXPECT_EQ(HpglRasterPlot(Rows({"...", "...", "..."}), 300, 300),
              "IN,PU118,0,PU118,-39,PU0,-39,PU0,-79,PU118,-79,PU118,-118,");
    // Any colour but white is set.
    QImage grey = Rows({"...."});
    grey.setPixel(1, 0, qRgb(255, 255, 254));
    EXPECT_EQ(HpglRasterPlot(grey, 40, 10), "IN,PU4,0,PD8,0,PU16,0,PU16,-4,");
}

TEST(HpglRasterPlot, TheFileIsCompleteOrAbsent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.plt"));
    QString error;
    ASSERT_TRUE(WriteHpglRasterFile(path, Rows({"..##", "##.."}), 40, 20, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), HpglRasterPlot(Rows({"..##", "##.."}), 40, 20));
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/page.plt"));
    EXPECT_FALSE(WriteHpglRasterFile(missing, Rows({"#"}), 10, 10, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"page.plt"})); // no temporary left
}

TEST(MatrixPreview, ScaleAndPages)
{
    EXPECT_DOUBLE_EQ(MatrixPreviewScale(1000, 400, 20000, 10000), std::min(1000.0 / 20150, 400.0 / 10150));
    struct Case {
        int sign, perSheet, page;
    };
    for (const Case c : {Case{10, 10, 1}, Case{11, 10, 2}, Case{13, 12, 2}, Case{12, 12, 1}, Case{1, 12, 1}})
        EXPECT_EQ(MatrixPageOfSign(c.sign, c.perSheet), c.page) << c.sign << " of " << c.perSheet;
    EXPECT_EQ(FirstSignOfMatrixPage(3, 12), 25);
    EXPECT_EQ(FirstSignOfMatrixPage(1, 10), 1);
}

// A job of 50 x 25 mm labels on a sheet of 200 x 100 mm: 4 x 4 on a page.
class MatrixPageTest : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        plate.Width = plate.XR = 5000;
        plate.Height = plate.YR = 2500;
        plate.EngraveBorder = 0;
        job.SurfaceColor = 0xFFFFFF;
        job.EngraveBorderColor = 0x0000FF;
        job.EngraveBorderTolerance = 33;
        job.PrinterLayout.MaterialWidth = 20000;
        job.PrinterLayout.MaterialLength = 10000;
        options->MachineProtocol = 0;
    }
    void TearDown() override
    {
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    void ExpectPutBack() const
    {
        const TBMJob &job = *CurrentJob;
        EXPECT_EQ(job.Plate().EngraveBorder, 0);
        EXPECT_EQ(job.EngraveBorderColor, 0x0000FF);
        EXPECT_EQ(job.EngraveBorderTolerance, 33);
        EXPECT_EQ(job.Count(), 1);
        EXPECT_FALSE(PaintFlags.OutputRunning.Load());
        EXPECT_FALSE(PaintFlags.MatrixToRasterBitmap);
        EXPECT_FALSE(PaintFlags.MachineOutputActive);
    }
    // Columns of row y that are not the workspace grey.
    static std::pair<int, int> SheetColumns(const QImage &image, int y)
    {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(128, 128, 128)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
};

TEST_F(MatrixPageTest, ThePreviewIsCentredAndShowsAGrayFramedLabelThatKeepsNoFrame)
{
    QImage surface(1000, 400, QImage::Format_RGB32);
    surface.fill(qRgb(128, 128, 128));
    OutputState().PresentSignNo = 1;
    {
        TPaintCanvas canvas(surface, CanvasKind::Surface);
        EXPECT_EQ(PaintMatrixPreview(canvas), OutputResult::Done);
    }
    const double s = std::min(1000.0 / 20150, 400.0 / 10150);
    const auto [first, last] = SheetColumns(surface, 200);
    EXPECT_EQ(first, int(std::trunc((1000 - s * 20000) / 2)));
    EXPECT_LE(std::abs((first) - (999 - last)), 2) << first << " " << last;
    if (!qEnvironmentVariableIsEmpty("LUDEX_SHOT_DIR"))
        surface.save(QDir(qEnvironmentVariable("LUDEX_SHOT_DIR")).filePath(QStringLiteral("matrix_preview_page.png")));
    // The first label's frame is drawn, though the label has none; every
    // label position has its black outline.
    const int labelRight = first + int(std::nearbyint(s * 5000));
    int framePixels = 0, outlinePixels = 0;
    for (int y = 10; y < 90; ++y)
        for (int x = labelRight - 1; x <= labelRight + 1; ++x) {
            const QRgb p = surface.pixel(x, y);
            framePixels += std::abs(qRed(p) - 128) < 40 && std::abs(qGreen(p) - 128) < 40
                                   && std::abs(qBlue(p) - 128) < 40
                               ? 1
                               : 0;
            const QRgb q = surface.pixel(x + int(std::nearbyint(s * 10000)), y);
            outlinePixels += q == qRgb(0, 0, 0) ? 1 : 0;
        }
    EXPECT_GT(framePixels, 20);
    EXPECT_GT(outlinePixels, 60);
    ExpectPutBack();
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(MatrixPageTest, NoLabelOnTheSheetGivesTheMessageAndPutsEverythingBack)
{
    CurrentJob->PrinterLayout.MaterialWidth = 4000; // narrower than the label
    QImage surface(200, 100, QImage::Format_RGB32);
    TPaintCanvas canvas(surface, CanvasKind::Surface);
    EXPECT_EQ(PaintMatrixPreview(canvas), OutputResult::Cancelled);
    EXPECT_EQ(Boxes(27700), 1);
    ExpectPutBack();
    QImage raster;
    QSize sheet;
    EXPECT_EQ(PaintMatrixRaster(0.1, raster, sheet), OutputResult::Cancelled);
    EXPECT_TRUE(raster.isNull());
    EXPECT_EQ(Boxes(27700), 2);
    ExpectPutBack();
}

// The preview shares the outputs' sheet preparation: from the shipped
// settings it refuses a sheet without copies with the outputs' message and
// without cancelling an output, and shows the page of a sheet that fits.
TEST_F(MatrixPageTest, FromTheShippedSettingsItRefusesAsTheOutputsDoAndShowsThePage)
{
    LoadShippedSettings(QStringLiteral(LUDEX_SOURCE_DIR));
    TBMJob &job = *CurrentJob;
    job.PrinterLayout.MaterialWidth = 4000; // narrower than the label
    TBMObject &bar = AddObject(ObjectKind::Rectangle, 1000, 4000, 1);
    bar.Marked = 1;
    OutputState().OutputCancelled = false;
    QImage small(200, 100, QImage::Format_RGB32);
    {
        TPaintCanvas canvas(small, CanvasKind::Surface);
        EXPECT_EQ(PaintMatrixPreview(canvas), OutputResult::Cancelled);
    }
    ASSERT_EQ(notifier.count(), 1u);
    const MessageBoxRequest preview = notifier.last();
    EXPECT_FALSE(OutputState().OutputCancelled);
    EXPECT_EQ(bar.Marked, 0);
    EXPECT_FALSE(PaintFlags.OutputRunning.Load());
    // A machine output of the same job is refused with the same box.
    EXPECT_FALSE(PrepareSheetOutputRun(job, true).has_value());
    EXPECT_TRUE(OutputState().OutputCancelled);
    PaintFlags.OutputRunning = false;
    OutputState().OutputCancelled = false;
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(preview.text, notifier.last().text);
    EXPECT_EQ(preview.caption, notifier.last().caption);
    EXPECT_EQ(preview.icon, notifier.last().icon);
    EXPECT_TRUE(preview.text.startsWith(QStringLiteral("(27700)"))) << preview.text.toStdString();
    EXPECT_EQ(preview.caption, QStringLiteral("(27702) "));

    // The sheet that fits: the page with the 4 x 4 label outlines.
    job.PrinterLayout.MaterialWidth = 20000;
    QImage surface(1000, 400, QImage::Format_RGB32);
    surface.fill(qRgb(128, 128, 128));
    OutputState().PresentSignNo = 1;
    {
        TPaintCanvas canvas(surface, CanvasKind::Surface);
        EXPECT_EQ(PaintMatrixPreview(canvas), OutputResult::Done);
    }
    EXPECT_EQ(notifier.count(), 2u);
    const double s = std::min(1000.0 / 20150, 400.0 / 10150);
    const auto [first, last] = SheetColumns(surface, 200);
    EXPECT_EQ(first, int(std::trunc((1000 - s * 20000) / 2)));
    // Every vertical label edge crosses the middle row in black.
    const int y = int(std::trunc((400 - s * 10000) / 2)) + int(std::nearbyint(s * 1250));
    for (int k = 1; k < 4; ++k) {
        const int x = first + int(std::nearbyint(s * 5000 * k));
        bool black = false;
        for (int dx = -1; dx <= 1; ++dx)
            black = black || surface.pixel(x + dx, y) == qRgb(0, 0, 0);
        EXPECT_TRUE(black) << "edge " << k;
    }
    EXPECT_EQ(job.Count(), 2);
    EXPECT_FALSE(PaintFlags.OutputRunning.Load());
}

TEST_F(MatrixPageTest, TheRasterPlotOfTheShownPage)
{
    // A filled black bar on the label.
    TBMObject &bar = AddObject(ObjectKind::Rectangle, 1000, 4000, 1);
    bar.YL = 1000;
    bar.YR = 1500;
    bar.Height = 500;
    bar.UseFillColor = 1;
    bar.FillColor = 0;
    bar.LineColor = 0;
    const QString target = root.filePath(QStringLiteral("page.plt"));
    OutputServices().ChooseSaveFile = [&](const TSaveFileRequest &r) -> std::optional<QString> {
        EXPECT_EQ(r.Filter, QStringLiteral("HPGL |*.plt"));
        EXPECT_EQ(r.DefaultSuffix, QStringLiteral("plt"));
        return target;
    };
    options->MachineProtocol = 5;
    ASSERT_EQ(OutputHpglRaster(0.01), OutputResult::Done);
    EXPECT_EQ(options->MachineProtocol, 5); // the user's machine keeps its protocol
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray plot = f.readAll();
    EXPECT_TRUE(plot.startsWith("IN,")) << plot.left(80).toStdString();
    EXPECT_TRUE(plot.contains("PD")) << plot.left(200).toStdString();
    // 200 x 100 pixels: one row change per row.
    EXPECT_EQ(plot.count(",PU") + (plot.startsWith("IN,PU") ? 1 : 0) >= 100, true);
    EXPECT_EQ(CurrentJob->Count(), 2);
    EXPECT_EQ(CurrentJob->Plate().EngraveBorder, 0);
    EXPECT_FALSE(PaintFlags.OutputRunning.Load());
    EXPECT_FALSE(PaintFlags.MatrixToRasterBitmap);
    EXPECT_FALSE(PaintFlags.MatrixPreviewShown);

    // Cancelled save dialog: nothing happens.
    QFile::remove(target);
    OutputServices().ChooseSaveFile = [](const TSaveFileRequest &) -> std::optional<QString> { return std::nullopt; };
    EXPECT_EQ(OutputHpglRaster(0.01), OutputResult::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
} // namespace lx::test
