// Start-up time of the program up to its first shown main window: the
// services, the settings, the language files, the window with its menus and
// toolbars, and its first paint. The headline is the start a user waits
// for: fresh processes, each started and timed up to its shown main window,
// beside fresh processes that show an empty window (the floor of any Qt
// program's start), in alternating rounds, medians of 5 or more. With a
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
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/message_texts.h"
#include "settings/program_paths.h"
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

// The child: "--child program|window root" starts the program (or shows an
// empty window), says "shown" once the window is exposed and ends.
int Child(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ludex"));
    const bool program = QByteArray(argv[2]) == "program";
    std::unique_ptr<QWidget> window;
    if (program) {
        lx::bench::LayOutProgramFolders(QString::fromLocal8Bit(argv[3]), QStringLiteral(LUDEX_PROGRAM_DIR));
        window = lx::StartProgram({QStringLiteral("ludex")});
    } else {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
    }
    if (!window || !QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QCoreApplication::processEvents();
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

// Milliseconds from starting a fresh process to its shown window.
double FreshProcess(const char *self, const char *kind, const QString &root)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--child"), QLatin1String(kind), root});
    while (child.waitForReadyRead(60000))
        if (child.readAll().contains("shown"))
            break;
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(60000);
    return child.exitCode() == 0 ? ms : -1;
}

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
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 7;

    // Fresh processes: the start a user waits for. Rounds alternate which
    // of the two starts first.
    std::vector<double> program, empty;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir folders;
        if (i % 2 == 1)
            empty.push_back(FreshProcess(argv[0], "window", folders.path()));
        program.push_back(FreshProcess(argv[0], "program", folders.path()));
        if (i % 2 == 0)
            empty.push_back(FreshProcess(argv[0], "window", folders.path()));
        if (program.back() < 0 || empty.back() < 0) {
            std::printf("a fresh process did not show its window\n");
            return 1;
        }
    }
    const double p = Median(program), e = Median(empty);
    std::printf("fresh process to the shown main window: median %.1f ms (first %.1f ms); "
                "empty Qt window: median %.1f ms; ratio %.2f (goal 2, median of %d)\n",
                p, program.front(), e, p / e, runs);

    // One start inside this process (QApplication already made), for profiling.
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<lx::TForm1> form = lx::StartProgram({QStringLiteral("ludex")});
    if (!form || !QTest::qWaitForWindowExposed(form.get())) {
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
