// Start-up time of the program up to its first shown main window: the
// services, the settings, the language files, the window with its menus,
// toolbars and icons, and its first paint. The headline is the start a user
// waits for: fresh processes, each started and timed up to its shown main
// window, beside two floors in alternating rounds, medians of 5 or more:
// bench_startup_floor, a program of its own that links only QtWidgets and
// shows an empty main window (the honest floor), and this program showing
// an empty window (which already pays for loading all the program's
// libraries). Each child also reports its own processor time up to the
// shown window, which a busy machine disturbs less than wall time. With a
// display (run it under xvfb-run) the windows are real X windows; without
// one it says so and draws offscreen. After the headline, one start inside
// this process, for profiling what the start itself does.
#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "platform/message_texts.h"
#include "settings/program_paths.h"
#include "platform/early_font_setup.h"
#include "platform/early_printer_check.h"
#include "platform/session_bus_launch.h"
#include "platform/start_memory.h"
#include "shell/main_window.h"
#include "shell/program_start_view.h"
#include "shell/startup_services.h"
#include "support/bench_program_folders.h"

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ProcessorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The toolbar pictures and engraving fonts the program folder ships, as a
// user's start loads them.
void CopyShippedFolders(const QString &root)
{
    for (const QString &folder : {QStringLiteral("icons"), QStringLiteral("fonts")}) {
        const QDir from(QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(folder));
        const QDir to(QDir(root).filePath(QStringLiteral("program/") + folder));
        to.mkpath(QStringLiteral("."));
        for (const QString &name : from.entryList(QDir::Files))
            QFile::copy(from.filePath(name), to.filePath(name));
    }
}

// Waits as the floor does (the program links no test library, so the bench
// does not either): until the window is exposed, at most 30 s.
bool WaitExposed(QWidget *window)
{
    QElapsedTimer waited;
    waited.start();
    while (!window->windowHandle() || !window->windowHandle()->isExposed()) {
        if (waited.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The child: "--child program|window root" starts the program (or shows an
// empty window), says "shown" and its processor time once the window is
// exposed and ends.
int Child(int argc, char **argv)
{
    // As the program's main does: the heap taken at once, no futile bus
    // launch, the font configuration read and the printers checked while
    // the application connects to the display.
    std::optional<lx::EarlyFontSetup> fonts;
    std::optional<lx::EarlyPrinterCheck> printers;
    if (QByteArray(argv[2]) == "program") {
        lx::PrepareStartHeap();
        lx::SkipUnreachableSessionBus();
        fonts.emplace();
        printers.emplace();
    }
    QApplication app(argc, argv);
    if (fonts)
        fonts->Wait();
    QApplication::setApplicationName(QStringLiteral("Ludex"));
    const bool program = QByteArray(argv[2]) == "program";
    std::unique_ptr<QWidget> window;
    if (program) {
        // The parent laid the folders out before starting the clock.
        lx::bench::UseProgramFolders(QString::fromLocal8Bit(argv[3]));
        window = lx::StartProgram({QStringLiteral("ludex")});
    } else {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
    }
    if (!window || !WaitExposed(window.get()))
        return 1;
    QCoreApplication::processEvents();
    std::printf("shown %.3f\n", ProcessorMs());
    std::fflush(stdout);
    return 0;
}

// The machine's load average, printed beside the figures it disturbs.
QByteArray LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine(64).trimmed() : QByteArray("unknown");
}

struct Start {
    double wallMs = -1;      // from starting the process to its shown window
    double processorMs = -1; // the child's own processor time up to then
};

// A fresh process of program with arguments, timed to its shown window.
Start FreshProcess(const QString &program, const QStringList &arguments)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    QByteArray out;
    Start start;
    while (child.waitForReadyRead(60000)) {
        out += child.readAll();
        const int at = out.indexOf("shown ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            start.wallMs = timer.nsecsElapsed() / 1e6;
            start.processorMs = out.mid(at + 6, out.indexOf('\n', at) - at - 6).trimmed().toDouble();
            break;
        }
    }
    child.waitForFinished(60000);
    return child.exitCode() == 0 ? start : Start{};
}

struct Series {
    const char *name;
    std::vector<double> wall, processor;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 3 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv);
    QElapsedTimer appTimer;
    appTimer.start();
    QApplication app(argc, argv);
    const double appMs = appTimer.nsecsElapsed() / 1e6;
    const QString platform = QGuiApplication::platformName();
    std::printf("platform: %s%s\n", qPrintable(platform),
                platform == QLatin1String("offscreen")
                    ? " (no display: windows are drawn into memory, not as a user starts the program;"
                      " run under xvfb-run for that)"
                    : "");

    QTemporaryDir root;
    lx::bench::LayOutProgramFolders(root.path(), QStringLiteral(LUDEX_PROGRAM_DIR));
    CopyShippedFolders(root.path());
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 7;

    // Fresh processes: the start a user waits for. Rounds rotate which of
    // the three starts first.
    const QString self = QString::fromLocal8Bit(argv[0]);
    Series program{"the program to its shown main window", {}, {}};
    Series floor{"floor: a QtWidgets-only program, empty main window", {}, {}};
    Series empty{"this program's binary, empty window", {}, {}};
    for (int i = 0; i < runs; ++i) {
        // Fresh settings and data folders each round, laid out before the
        // clock starts: a user's program folder is there before the start.
        QTemporaryDir folders;
        lx::bench::LayOutProgramFolders(folders.path(), QStringLiteral(LUDEX_PROGRAM_DIR));
        CopyShippedFolders(folders.path());
        for (int k = 0; k < 3; ++k) {
            const int which = (i + k) % 3;
            Series &series = which == 0 ? program : which == 1 ? floor : empty;
            const Start start =
                which == 0   ? FreshProcess(self, {QStringLiteral("--child"), QStringLiteral("program"), folders.path()})
                : which == 1 ? FreshProcess(QStringLiteral(LUDEX_STARTUP_FLOOR), {})
                             : FreshProcess(self, {QStringLiteral("--child"), QStringLiteral("window"), folders.path()});
            if (start.wallMs < 0) {
                std::printf("a fresh process did not show its window (%s)\n", series.name);
                return 1;
            }
            series.wall.push_back(start.wallMs);
            series.processor.push_back(start.processorMs);
        }
    }
    std::printf("fresh processes, median of %d, alternating (load average %s):\n", runs, LoadAverage().constData());
    for (const Series *series : {&program, &floor, &empty})
        std::printf("  %-52s wall %6.1f ms  processor %6.1f ms\n", series->name, Median(series->wall),
                    Median(series->processor));
    const double pw = Median(program.wall), pp = Median(program.processor);
    std::printf("ratio to the floor: wall %.2f, processor %.2f (goal 2); to this binary's empty window: wall "
                "%.2f, processor %.2f\n",
                pw / Median(floor.wall), pp / Median(floor.processor), pw / Median(empty.wall),
                pp / Median(empty.processor));

    // One start inside this process (QApplication already made), for profiling.
    lx::bench::UseProgramFolders(root.path());
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<lx::TForm1> form = lx::StartProgram({QStringLiteral("ludex")});
    if (!form || !WaitExposed(form.get())) {
        std::printf("the start in this process did not show its window\n");
        return 1;
    }
    QCoreApplication::processEvents();
    std::printf("in this process: QApplication %.1f ms, then the start to the shown main window %.1f ms\n", appMs,
                timer.nsecsElapsed() / 1e6);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->close();
    form.reset();
    lx::ResetAllServices();
    lx::ResetMessageTexts();

    // Baseline: the bytes of the files the start reads (settings and language files), read raw.
    const QDir dir(root.path());
    const QStringList files = {dir.filePath(QStringLiteral("program/LudexSettings.ini")),
                               dir.filePath(QStringLiteral("config/Ludex.ini")),
                               dir.filePath(QStringLiteral("program/ENGLISH.INI")),
                               dir.filePath(QStringLiteral("program/GERMAN.INI"))};
    std::vector<double> raw;
    qint64 bytes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer rawTimer;
        rawTimer.start();
        bytes = 0;
        for (const QString &name : files) {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly))
                bytes += f.readAll().size();
        }
        raw.push_back(rawTimer.nsecsElapsed() / 1e6);
    }
    std::printf("baseline, the settings and language files read raw (%lld bytes): median %.2f ms\n",
                static_cast<long long>(bytes), Median(raw));
    return 0;
}
