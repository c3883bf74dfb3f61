// Repaints a job of 2,000 mixed objects through the drawing surface at
// 1920 x 1080 and prints the time per frame: the picture drawn afresh
// (plate, objects through the painter, drill crosses, grid) and the paint
// event that copies it and draws the handles over it.
// Not a test: run build/bin/bench_surface [objects] [picture.png].
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/graph_grid.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "render_test_jobs.h"

using namespace lx;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int objects = argc > 1 ? std::atoi(argv[1]) : 2000;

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

    const int frames = 10;
    timer.restart();
    for (int i = 0; i < frames; ++i)
        surface.RenderFrameNow();
    const double render = timer.nsecsElapsed() / 1e6 / frames;

    // A selection of a few objects, so that the paint draws handles too.
    for (int i = 1; i < job.Count() && i <= 20; ++i)
        job.Items(i).Marked = 1;
    ObjectSelection->RecalcBounds();
    const int paints = 50;
    timer.restart();
    for (int i = 0; i < paints; ++i)
        surface.repaint();
    const double paint = timer.nsecsElapsed() / 1e6 / paints;

    if (argc > 2)
        surface.Composed().save(QString::fromLocal8Bit(argv[2]));
    std::printf("objects: %d, surface 1920 x 1080\n", objects);
    std::printf("first frame (points built):   %8.2f ms\n", first);
    std::printf("frame redrawn (points kept):  %8.2f ms per frame (mean of %d)\n", render, frames);
    std::printf("paint event (copy, handles):  %8.2f ms per paint (mean of %d)\n", paint, paints);
    EngraveEngine = nullptr;
    return 0;
}
