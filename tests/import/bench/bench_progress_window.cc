// What the installed progress window costs long work: the median of several
// runs with the program's progress window beside the same work with the
// quiet reporter (the floor), in alternating rounds of one process:
//  - a plot of about 20 MB (random-walk polylines), read by the HPGL import;
//  - a hatch of 5,000 squares, each on its own.
// No test; run it headless (offscreen unless a platform is set).
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <vector>

#include "editor/editor_test_job.h"
#include "editor/hatch.h"
#include "import/bench/bench_timing.h"
#include "import/hpgl_import.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "settings/progress_reporter.h"
#include "settings/progress_window.h"

using namespace lx;
using namespace lx::bench;

namespace {

QByteArray Plot(qsizetype bytes)
{
    QByteArray plot = "IN;SP1;";
    plot.reserve(bytes + 4096);
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 16) % 200 - 100;
    };
    while (plot.size() < bytes) {
        int x = 10000 + next() * 50, y = 10000 + next() * 50;
        plot += "PU" + QByteArray::number(x) + ',' + QByteArray::number(y) + ";PD";
        for (int i = 0; i < 200; ++i) {
            x += next();
            y += next();
            plot += (i ? "," : "") + QByteArray::number(x) + ',' + QByteArray::number(y);
        }
        plot += ";\n";
    }
    return plot;
}

// A job of n marked squares side by side, none overlapping another.
void SquaresJob(int n)
{
    test::NewEditor(200000, 200000);
    test::Job().Plate().EngraveParams.TOOLWIDTH = 100;
    for (int i = 0; i < n; ++i) {
        const std::int32_t l = (i % 100) * 1500, t = (i / 100) * 1500;
        TBMObject &o = test::AddRect(l, t, l + 1000, t + 1000);
        o.Points = {{l, t, 0}, {l + 1000, t, 1}, {l + 1000, t + 1000, 1}, {l, t + 1000, 1}, {l, t, 1}};
        o.EngraveParams.TOOLWIDTH = 100;
        o.Marked = 1;
    }
}

// Medians of the work with each reporter, the reporters taking turns to go
// first; prepare runs untimed before each work.
std::vector<double> Rounds(int runs, const std::vector<ProgressReporter *> &reporters,
                           const std::function<void()> &prepare, const std::function<void(ProgressReporter &)> &work)
{
    std::vector<std::vector<double>> seconds(reporters.size());
    for (int round = 0; round < runs; ++round)
        for (std::size_t k = 0; k < reporters.size(); ++k) {
            const std::size_t r = (k + std::size_t(round)) % reporters.size();
            prepare();
            QElapsedTimer t;
            t.start();
            work(*reporters[r]);
            seconds[r].push_back(t.nsecsElapsed() / 1e9);
        }
    std::vector<double> medians;
    for (const std::vector<double> &s : seconds)
        medians.push_back(Median(s));
    return medians;
}

void Report(const char *what, double quiet, double window, const char *made)
{
    std::printf("%-34s quiet reporter %.3f s  progress window %.3f s  ratio %.2f  %s\n", what, quiet, window,
                window / quiet, made);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = 11;
    InstallProgressWindow();
    QuietProgressReporter quiet;
    ProgressReporter *const window = &CurrentProgress();
    const std::vector<ProgressReporter *> reporters{&quiet, window};

    const QByteArray plot = Plot(20'000'000);
    TBMObject defaults;
    std::size_t objects = 0;
    const std::vector<double> plotTimes = Rounds(runs, reporters, [] {}, [&](ProgressReporter &reporter) {
        ProgressScope scope(QStringLiteral("Import"), QStringLiteral("Plot"), int(plot.size()), reporter);
        objects = ReadHpglPlot(plot, defaults, {}, &reporter).Objects.size();
    });
    const QByteArray plotMade = QByteArray::number(plot.size() / 1e6, 'f', 1) + " MB, "
                                + QByteArray::number(qulonglong(objects)) + " objects";
    Report("HPGL plot", plotTimes[0], plotTimes[1], plotMade.constData());

    const int squares = 5000;
    int made = 0;
    const std::vector<double> hatchTimes = Rounds(runs, reporters, [&] { SquaresJob(squares); },
                                                  [&](ProgressReporter &reporter) {
                                                      HatchMarkedObjects(test::Job(), HatchSettings{75, 200}, reporter);
                                                      made = test::Job().Count() - 1 - squares;
                                                  });
    const QByteArray hatchMade = QByteArray::number(squares) + " squares, " + QByteArray::number(made) + " objects made";
    Report("hatch of squares", hatchTimes[0], hatchTimes[1], hatchMade.constData());

    test::ResetEditor();
    UninstallProgressWindow();
    return 0;
}
