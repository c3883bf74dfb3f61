// A small job painted on an image, compared with the picture kept in the
// test data. Set LUDEX_UPDATE_GOLDEN=1 to write the picture anew (and look
// at it before keeping it).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "model/bm_job.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

QImage PaintEveryKindJob()
{
    test::ResetPaintState();
    TBMJob &job = test::NewCurrentJob(30000, 20000);
    test::FillEveryKindJob(job);
    QImage image = test::WhiteImage(600, 400);
    ScreenFactors.FitPlateToScreen(30000, 20000, image.width(), image.height());
    {
        TPaintCanvas canvas(image, CanvasKind::Surface);
        // The plate's edge, as the drawing surface shows it.
        canvas.SetPen(0x808080);
        canvas.SetBrushStyle(BrushStyle::Clear);
        canvas.Rectangle(ScreenFactors.OriginX, ScreenFactors.OriginY,
                         ScreenFactors.OriginX + ModelToPixels(30000), ScreenFactors.OriginY + ModelToPixels(20000));
        TEngrave().PaintJobOnCanvas(canvas);
    }
    test::ResetPaintState();
    return image.convertToFormat(QImage::Format_RGB32);
}

// Pixels whose colour differs by more than a little in some channel.
int DifferentPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > 40)
                ++n;
        }
    }
    return n;
}

} // namespace

TEST(GoldenImage, EveryKindOnTheSurface)
{
    const char *data = std::getenv("LUDEX_TEST_DATA");
    ASSERT_NE(data, nullptr) << "LUDEX_TEST_DATA is not set";
    const QString path = QDir(QString::fromLocal8Bit(data)).filePath(QStringLiteral("render/every_kind_surface.png"));
    const QImage actual = PaintEveryKindJob();

    if (qEnvironmentVariableIsSet("LUDEX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(actual.save(path)) << path.toStdString();
        GTEST_SKIP() << "wrote " << path.toStdString();
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
    ASSERT_EQ(golden.size(), actual.size());
    // Anti-aliasing may differ a little between Qt builds; shapes may not.
    const int allowed = actual.width() * actual.height() / 200;
    const int different = DifferentPixels(golden, actual);
    if (different > allowed)
        actual.save(QDir::temp().filePath(QStringLiteral("every_kind_surface.actual.png")));
    EXPECT_LE(different, allowed) << "actual picture saved in the temporary folder";
}
