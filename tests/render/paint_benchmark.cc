// Paints a job of 2,000 mixed objects on a 1920 x 1080 image and prints how
// long the first paint (points built) and a repaint (points kept) take.
// Not a test: run build/bin/render_benchmark [objects] [picture.png].
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "model/bm_job.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

double PaintMilliseconds(QImage &image, CanvasKind kind)
{
    image.fill(Qt::white);
    QElapsedTimer timer;
    timer.start();
    {
        TPaintCanvas canvas(image, kind);
        TEngrave().PaintJobOnCanvas(canvas);
    }
    return timer.nsecsElapsed() / 1e6;
}

std::size_t TotalPoints(const TBMJob &job)
{
    std::size_t n = 0;
    for (int i = 0; i < job.Count(); ++i)
        n += job.Items(i).Points.size();
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int objects = argc > 1 ? std::atoi(argv[1]) : 2000;

    test::ResetPaintState();
    TBMJob &job = test::NewCurrentJob(60000, 40000);
    test::FillMixedJob(job, objects);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    ScreenFactors.FitPlateToScreen(60000, 40000, image.width(), image.height());

    const double first = PaintMilliseconds(image, CanvasKind::Surface);
    const std::size_t points = TotalPoints(job);
    double repaint = 0;
    const int repaints = 10;
    for (int i = 0; i < repaints; ++i)
        repaint += PaintMilliseconds(image, CanvasKind::Surface);
    if (argc > 2)
        image.save(QString::fromLocal8Bit(argv[2])); // the surface paint, to look at
    job.ClearAllPoints();
    const double geometry = PaintMilliseconds(image, CanvasKind::Null);
    double geometryRepaint = 0;
    for (int i = 0; i < repaints; ++i)
        geometryRepaint += PaintMilliseconds(image, CanvasKind::Null);

    std::printf("objects: %d, points: %zu, image 1920 x 1080\n", objects, points);
    std::printf("first paint (points built):  %8.2f ms\n", first);
    std::printf("repaint (points kept):       %8.2f ms (mean of %d)\n", repaint / repaints, repaints);
    std::printf("null canvas, points built:   %8.2f ms\n", geometry);
    std::printf("null canvas, points kept:    %8.2f ms (mean of %d)\n", geometryRepaint / repaints, repaints);
    return 0;
}
