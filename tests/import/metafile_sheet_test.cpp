// A metafile on paper: the picture object of a metafile on every label of
// a sheet the composer paints, and a ".wmf" page background of the order
// sheet, rendered back from the PDF.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "editor/editor_test_job.h"
#include "import/import_filter.h"
#include "import/metafile_picture.h"
#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "pdf/order_sheet.h"
#include "pdf/pdf_renderer.h"
#include "printers/matrix_preview.h"
#include "render/painter.h"
#include "wmf_test_writer.h"

namespace lx::test {
namespace {

// 2 x 1 inch: a rectangle on the left, an ellipse on the right with a black
// picture inside it.
QByteArray TwoShapes()
{
    WmfTestWriter w(2880, 1440);
    w.Rectangle(144, 144, 1296, 1296).Ellipse(1584, 144, 2736, 1296);
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    w.StretchDib(1800, 400, 720, 720, black, 8);
    return w.Finish();
}

// Dark within radius pixels of (x, y).
bool InkNear(const QImage &image, int x, int y, int radius = 2)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.valid(x + dx, y + dy) && qGray(image.pixel(x + dx, y + dy)) < 160)
                return true;
    return false;
}

// Labels of 80 x 40 mm, 2 x 2 on a sheet of 160 x 80 mm, each holding the
// metafile as one picture object at (10, 10) mm.
class MetafileSheetTest : public OutputFixture {
protected:
    TEngrave engine;

    void SetUp() override
    {
        OutputFixture::SetUp();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        NewEditor(8000, 4000);
        EngraveEngine = &engine;
        TBMJob &job = *CurrentJob;
        job.UnitFactor = 100;
        job.UnitName = QStringLiteral("mm");
        job.SurfaceColor = 0xFFFFFF;
        job.PrinterLayout.MaterialWidth = 16000;
        job.PrinterLayout.MaterialLength = 8000;
        options->HPGLFactor = 2540;
        options->WMFResolution = 10;
        options->ImportWMFAsBMP = false;
        options->UseGraphicErrorBitmap = false;
        options->MachineProtocol = 0;
        options->CopyCount = 4; // a copy on every label
    }
    void TearDown() override
    {
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        ResetEditor();
        OutputFixture::TearDown();
    }
};

TEST_F(MetafileSheetTest, EveryLabelOfThePaintedSheetShowsThePicture)
{
    const QString path = root.filePath(QStringLiteral("zeichen.wmf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TwoShapes());
    }
    TImportFilter filter;
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
    filter.Fields.PositionX = QStringLiteral("10");
    filter.Fields.PositionY = QStringLiteral("10");
    ASSERT_TRUE(filter.Accept());
    ASSERT_EQ(CurrentJob->Count(), 2);
    ASSERT_EQ(CurrentJob->Items(1).IsMetafile, 1);

    // Five pixels a millimetre.
    QImage raster;
    QSize sheet;
    ASSERT_EQ(PaintMatrixRaster(0.05, raster, sheet), OutputResult::Done);
    ASSERT_EQ(sheet, QSize(16000, 8000));
    ASSERT_EQ(raster.size(), QSize(800, 400));
    if (!qEnvironmentVariableIsEmpty("LUDEX_SHOT_DIR"))
        raster.save(QDir(qEnvironmentVariable("LUDEX_SHOT_DIR")).filePath(QStringLiteral("metafile_sheet.png")));
    const auto px = [](std::int32_t model) { return int(std::lround(model * 0.05)); };
    for (int across = 0; across < 2; ++across) {
        for (int down = 0; down < 2; ++down) {
            SCOPED_TRACE(testing::Message() << "label " << across << ", " << down);
            const std::int32_t left = across * 8000, top = down * 4000;
            EXPECT_TRUE(InkNear(raster, px(left + 1000 + 3810), px(top + 1000 + 1323)));  // the black picture
            EXPECT_TRUE(InkNear(raster, px(left + 1000 + 254), px(top + 1000 + 1323)));   // the rectangle's left edge
            EXPECT_FALSE(InkNear(raster, px(left + 1000 + 1323), px(top + 1000 + 1323))); // inside the rectangle
            EXPECT_FALSE(InkNear(raster, px(left + 7000), px(top + 500)));                 // beside the picture
        }
    }
    // The run leaves the job as it was.
    EXPECT_EQ(CurrentJob->Count(), 2);
    EXPECT_EQ(notifier.count(), 0u);
}

class MetafileOrderSheetTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The page at ten pixels a millimetre.
    static QImage Page(const QString &file)
    {
        std::unique_ptr<PdfRenderer> r = PdfRenderer::Open(file);
        EXPECT_TRUE(r);
        return r ? r->Render(1, 254) : QImage();
    }
};

TEST_F(MetafileOrderSheetTest, AWmfBackgroundIsFittedToThePageAndCentred)
{
    Write(QStringLiteral("hintergrund.wmf"), TwoShapes());
    const QString ini = Write(QStringLiteral("Print_Layout.ini"), "Hintergrund.WMF\n#PV,100,100,500,500\n");
    const QString target = dir.filePath(QStringLiteral("Auftrag.pdf"));
    const TOrderSheetResult r = WriteOrderSheet(target, ini, dir.path(), QImage(), RenderMetafileFitting);
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    EXPECT_FALSE(r.MetafileSkipped);
    const QImage page = Page(target);
    ASSERT_NEAR(page.width(), 2100, 1);
    if (!qEnvironmentVariableIsEmpty("LUDEX_SHOT_DIR"))
        page.save(QDir(qEnvironmentVariable("LUDEX_SHOT_DIR")).filePath(QStringLiteral("order_sheet_wmf.png")));
    // 2 x 1 inch fitted to 210 mm across: 105 mm high, from 96 mm down.
    const auto at = [](double mm) { return int(std::lround(mm * 10)); };
    const auto y = [](double units) { return 96.0 + units / 1440 * 105; };
    const auto x = [](double units) { return units / 2880 * 210; };
    EXPECT_TRUE(InkNear(page, at(x(2160)), at(y(760))));         // the black picture
    EXPECT_TRUE(InkNear(page, at(x(144)), at(y(720)), 8));       // the rectangle's left edge
    EXPECT_TRUE(InkNear(page, at(x(720)), at(y(144)), 8));       // its top edge
    EXPECT_FALSE(InkNear(page, at(x(720)), at(y(720)), 8));      // its white inside
    EXPECT_FALSE(InkNear(page, at(105), at(50), 20));            // the page above it
    EXPECT_FALSE(InkNear(page, at(105), at(250), 20));           // and below it
}

TEST_F(MetafileOrderSheetTest, AMissingOrUnplayableWmfBackgroundWritesNothing)
{
    Write(QStringLiteral("kaputt.wmf"), "\xD7\xCD\xC6\x9A not a metafile");
    const QString target = Write(QStringLiteral("Auftrag.pdf"), "the previous sheet");
    for (const char *background : {"kaputt.wmf", "fehlt.wmf"}) {
        SCOPED_TRACE(background);
        const QString ini = Write(QStringLiteral("Print_Layout.ini"), QByteArray(background) + "\n");
        const TOrderSheetResult r = WriteOrderSheet(target, ini, dir.path(), QImage(), RenderMetafileFitting);
        EXPECT_FALSE(r.Written);
        EXPECT_TRUE(r.Error.contains(QString::fromLatin1(background))) << r.Error.toStdString();
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the previous sheet");
    }
}

} // namespace
} // namespace lx::test
