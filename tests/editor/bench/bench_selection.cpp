// Times of the selection on a job of 10,000 objects: marking, picking,
// frame selection, undo steps of the whole job, grouping and deletion.
// Prints one line per step; the steps with a goal (16 ms for frame
// selection and deletion, 50 ms for an undo copy of the whole job, 1 ms
// for an undo step of one object) print the median of several runs and
// its share of the goal. Runs headless; no pass or fail.
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "editor/group_invariants.h"
#include "editor/object_selection.h"
#include "editor/editor_state.h"
#include "editor/editor_test_job.h"
#include "model/program_state.h"

using namespace lx;
using namespace lx::test;

namespace {

constexpr int Side = 100; // Side x Side objects
constexpr std::int32_t Pitch = 300;

double Millis(const std::function<void()> &step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char *what, double ms)
{
    std::printf("%-52s %10.2f ms\n", what, ms);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// prepare (untimed) then step (timed), runs times; prints the median beside the goal.
void ReportMedian(const char *what, double goal, int runs, const std::function<void()> &prepare,
                  const std::function<void()> &step)
{
    std::vector<double> v;
    for (int r = 0; r < runs; ++r) {
        prepare();
        v.push_back(Millis(step));
    }
    const double m = Median(v);
    std::printf("%-52s %10.2f ms median of %d; goal %.0f ms: %.2f of the goal\n", what, m, runs, goal, m / goal);
}

void FreshUndoJob()
{
    UndoJob = std::make_unique<TBMJob>();
    UndoJob->AddObject(std::make_unique<TBMObject>());
}

void FillRectangles()
{
    NewEditor(Side * Pitch, Side * Pitch);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            TBMObject &o = AddRect(x * Pitch, y * Pitch, x * Pitch + 200, y * Pitch + 200);
            o.UndoChange = 0;
        }
    }
}

void MoveMarkedBy(std::int32_t dx)
{
    TBMJob &job = Job();
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        o.XL += dx;
        o.XR += dx;
        o.UXL += dx;
        o.UXR += dx;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("Selection on a job of %d objects\n", Side * Side);

    FillRectangles();
    TMarkObj &sel = *ObjectSelection;
    Report("MarkAll", Millis([&] { sel.MarkAll(); }));
    int counted = 0;
    Report("CountMarked + CountMarkedObjects", Millis([&] { counted = sel.CountMarked() + sel.CountMarkedObjects(); }));
    std::printf("(%d marked)\n", counted);
    Report("UnmarkAll", Millis([&] { sel.UnmarkAll(); }));
    const std::int32_t last = (Side - 1) * Pitch + 100;
    Report("SelectAtPoint on the last object", Millis([&] {
               sel.SetRect(last - 1, last - 1, last + 1, last + 1);
               sel.SelectAtPoint(false);
           }));
    Report("MarkObjectsInFrame over the whole plate", Millis([&] {
               sel.SetRect(-1, -1, Side * Pitch, Side * Pitch);
               sel.MarkObjectsInFrame(false);
           }));
    ReportMedian("SaveUndo of every object (empty undo store)", 50, 7, FreshUndoJob, [&] { sel.SaveUndo(); });
    FreshUndoJob();
    Report("SaveUndo of every object", Millis([&] { sel.SaveUndo(); }));
    Report("move every object", Millis([&] { MoveMarkedBy(50); }));
    Report("Undo of the move", Millis([&] { sel.Undo(); }));

    const double fill = Millis([&] {
        for (int k = 0; k < 10; ++k) {
            sel.SaveUndo();
            MoveMarkedBy(10);
        }
    });
    Report("10 x (SaveUndo + move), generations filling", fill);
    Report("SaveUndo with ten generations stored (ageing)", Millis([&] { sel.SaveUndo(); }));
    const double undos = Millis([&] {
        for (int k = 0; k < 10; ++k)
            sel.Undo();
    });
    Report("10 x Undo", undos);

    // One object of the 10,000 moved, step by step, the undo store holding
    // ten generations of every object.
    for (int k = 0; k < 10; ++k)
        sel.SaveUndo();
    ReportMedian("SaveUndo + move of one object, store full", 1, 21,
                 [&] {
                     sel.UnmarkAll();
                     Job().Items(Side * Side / 2).Marked = 1;
                 },
                 [&] {
                     sel.SaveUndo();
                     MoveMarkedBy(10);
                 });
    FreshUndoJob();
    ReportMedian("SaveUndo + move of one object, store empty", 1, 21,
                 [&] {
                     sel.UnmarkAll();
                     Job().Items(Side * Side / 2).Marked = 1;
                 },
                 [&] {
                     sel.SaveUndo();
                     MoveMarkedBy(10);
                 });
    sel.MarkAll();

    Report("GroupMarked of every object", Millis([&] { sel.GroupMarked(Job().NextFreeGroup(), 1); }));
    Report("SelectAtPoint on a member of the big group", Millis([&] {
               sel.SetRect(last - 1, last - 1, last + 1, last + 1);
               sel.SelectAtPoint(false);
           }));
    Report("Ungroup", Millis([&] { sel.Ungroup(); }));
    Report("group invariant check", Millis([&] { GroupInvariantViolations(Job()); }));

    sel.MarkAll();
    sel.SaveUndo();
    Report("DeleteMarked of every object", Millis([&] { sel.DeleteMarked(); }));
    Report("Undo of the deletion (10,000 re-added)", Millis([&] { sel.Undo(); }));
    std::printf("objects after the undo: %d\n", Job().Count() - 1);

    // Texts: 1,000 groups of a header and nine characters. A new editor
    // makes a new selection object, so it is reached afresh each time.
    const auto fillTexts = [] {
        NewEditor(Side * Pitch, Side * Pitch);
        for (int k = 0; k < 1000; ++k) {
            const std::int32_t x = (k % 10) * 2700;
            const std::int32_t y = (k / 10) * Pitch;
            AddFixedText(k + 1, x, y, x + 2700, y + 200, 9);
        }
    };
    const auto frameAll = [] {
        ObjectSelection->SetRect(-1, -1, Side * Pitch, Side * Pitch);
        ObjectSelection->MarkObjectsInFrame(false);
    };
    fillTexts();
    ReportMedian("MarkObjectsInFrame over 1,000 texts (10,000 objects)", 16, 7, [] { ObjectSelection->UnmarkAll(); },
                 frameAll);
    Report("GroupMarked of 1,000 texts",
           Millis([&] { ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1); }));
    ReportMedian("DeleteMarked of 1,000 grouped texts", 16, 5,
                 [&] {
                     fillTexts();
                     frameAll();
                     ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
                 },
                 [] { ObjectSelection->DeleteMarked(); });
    std::printf("objects left: %d\n", Job().Count() - 1);

    ResetEditor();
    return 0;
}
