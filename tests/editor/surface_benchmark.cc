// Repaints jobs of 2,000 and 10,000 mixed objects through the drawing
// surface at 1920 x 1080 and prints the median time per frame beside the
// goal of a frame (16 ms for 2,000 objects, linear: 80 ms for 10,000): the
// picture drawn afresh (plate, objects through the painter, drill crosses,
// grid) and the paint event that copies it and draws the handles over it.
// Runs headless. Not a test: run build/bin/bench_surface [objects] [picture.png].
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/graph_grid.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

template <typename Step>
double MedianMilliseconds(int runs, Step step)
{
    std::vector<double> v;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        step();
        v.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Run(QApplication &app, int objects, const char *picture)
{
    test::ResetPaintState();
    TBMJob &job = test::NewCurrentJob(60000, 40000);
    test::FillMixedJob(job, objects);
    job.SurfaceColor = 0xFFFFFF;
    UndoJob = std::make_unique<TBMJob>();
    UndoJob->AddObject(std::make_unique<TBMObject>());
    DefaultObject = std::make_unique<TBMObject>();
    ObjectSelection = std::make_unique<TMarkObj>();
    GraphGrid = std::make_unique<TGraphGrid>();
    TEngrave engine;
    EngraveEngine = &engine;

    TDrawingSurfaceWidget surface;
    surface.resize(1920, 1080);
    surface.show();
    app.processEvents();

    QElapsedTimer timer;
    timer.start();
    surface.RenderFrameNow();
    const double first = timer.nsecsElapsed() / 1e6;
    const int frames = 11;
    const double render = MedianMilliseconds(frames, [&] { surface.RenderFrameNow(); });

    // A selection of a few objects, so that the paint draws handles too.
    for (int i = 1; i < job.Count() && i <= 20; ++i)
        job.Items(i).Marked = 1;
    ObjectSelection->RecalcBounds();
    const int paints = 51;
    const double paint = MedianMilliseconds(paints, [&] { surface.repaint(); });

    if (picture)
        surface.Composed().save(QString::fromLocal8Bit(picture));
    const double goal = 16.0 * objects / 2000.0;
    std::printf("objects: %d, surface 1920 x 1080\n", objects);
    std::printf("  first frame (points built):   %8.2f ms\n", first);
    std::printf("  frame redrawn (points kept):  %8.2f ms median of %d; goal %.0f ms: %.2f of the goal\n", render,
                frames, goal, render / goal);
    std::printf("  paint event (copy, handles):  %8.2f ms median of %d\n", paint, paints);
    EngraveEngine = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char *picture = argc > 2 ? argv[2] : nullptr;
    if (argc > 1) {
        Run(app, std::atoi(argv[1]), picture);
        return 0;
    }
    for (int objects : {2000, 10000})
        Run(app, objects, objects == 2000 ? picture : nullptr);
    return 0;
}
