// Paints jobs of 1,000, 2,000 and 10,000 mixed objects on a 1920 x 1080
// image and prints the first paint (points built) and the median repaint
// (points kept) beside the goal of a frame: 16 ms for 2,000 objects,
// growing linearly (80 ms for 10,000). Runs headless.
// Not a test: run build/bin/render_benchmark [objects] [picture.png].
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/bm_job.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

// An odd count gives the median one middle element: of 9 sorted times it is v[4].
constexpr int Runs = 9;

// Times one paint in milliseconds. The white fill is left out, while setting up the canvas and
// closing it are counted, because the canvas scope ends before the timer is read.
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

// Sorts the times and takes the middle one, so a single paint slowed by the system does not move
// the result as it would an average.
double MedianPaint(QImage &image, CanvasKind kind)
{
    std::vector<double> v;
    for (int i = 0; i < Runs; ++i)
        v.push_back(PaintMilliseconds(image, kind));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Adds up the outline points held by the objects. It has to run after a paint, since the painter
// builds most of the points then.
std::size_t TotalPoints(const TBMJob &job)
{
    std::size_t n = 0;
    for (int i = 0; i < job.Count(); ++i)
        n += job.Items(i).Points.size();
    return n;
}

// Runs four timings on one job, in a fixed order: the first paint builds the points and the
// repaints reuse them.
void Run(int objects, const char *picture)
{
    test::ResetPaintState();
    TBMJob &job = test::NewCurrentJob(60000, 40000);
    test::FillMixedJob(job, objects);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    ScreenFactors.FitPlateToScreen(60000, 40000, image.width(), image.height());

    const double first = PaintMilliseconds(image, CanvasKind::Surface);
    const std::size_t points = TotalPoints(job);
    const double repaint = MedianPaint(image, CanvasKind::Surface);
    if (picture)
        image.save(QString::fromLocal8Bit(picture)); // the surface paint, to look at
    // Dropping the points makes the null canvas build them again. Otherwise its first timing would
    // be a second repaint.
    job.ClearAllPoints();
    const double geometry = PaintMilliseconds(image, CanvasKind::Null);
    const double geometryRepaint = MedianPaint(image, CanvasKind::Null);
    // The goal scales with the object count: 1,000 objects give 8 ms and 10,000 give 80 ms.
    const double goal = 16.0 * objects / 2000.0;

    std::printf("objects: %d, points: %zu, image 1920 x 1080\n", objects, points);
    std::printf("  first paint (points built):  %8.2f ms\n", first);
    std::printf("  repaint (points kept):       %8.2f ms median of %d; goal %.0f ms: %.2f of the goal\n", repaint,
                Runs, goal, repaint / goal);
    std::printf("  null canvas, points built:   %8.2f ms\n", geometry);
    std::printf("  null canvas, points kept:    %8.2f ms median of %d\n", geometryRepaint, Runs);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable has to be
    // set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const char *picture = argc > 2 ? argv[2] : nullptr;
    if (argc > 1) {
        Run(std::atoi(argv[1]), picture);
        return 0;
    }
    for (int objects : {1000, 2000, 10000})
        Run(objects, objects == 2000 ? picture : nullptr);
    return 0;
}
