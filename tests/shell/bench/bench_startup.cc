// Start-up time of the program up to its first shown main window: the
// services, the settings, the language files, the window with its menus and
// toolbars, and its first paint. Runs the start several times in one
// process with a settings folder of its own (the first run includes what
// the process loads once: fonts, printer list, plugins; the later ones
// restart inside a warm process), then as fresh processes, each started
// and timed up to its shown main window, beside fresh processes that show
// an empty window (the floor of any Qt program's start). Medians of 5 or more.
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 3 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv);
    QElapsedTimer appTimer;
    appTimer.start();
    QApplication app(argc, argv);
    const double appMs = appTimer.nsecsElapsed() / 1e6;

    QTemporaryDir root;
    lx::bench::LayOutProgramFolders(root.path(), QStringLiteral(LUDEX_PROGRAM_DIR));

    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 7;
    std::vector<double> times;
    std::printf("QApplication: %.1f ms\n", appMs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<lx::TForm1> form = lx::StartProgram({QStringLiteral("ludex")});
        if (!form) {
            std::printf("the start stopped\n");
            return 1;
        }
        if (!QTest::qWaitForWindowExposed(form.get())) {
            std::printf("the window was not shown\n");
            return 1;
        }
        QCoreApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        times.push_back(ms);
        std::printf("run %d: %.1f ms to the shown main window\n", i + 1, ms);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->close();
        form.reset();
        lx::ResetAllServices();
        lx::ResetMessageTexts();
    }
    std::vector<double> later(times.begin() + (times.size() > 1 ? 1 : 0), times.end());
    std::printf("in one process: first start %.1f ms; median of the later (warm) restarts: %.1f ms\n",
                times.front(), Median(later));

    // Fresh processes: the start a user waits for.
    std::vector<double> program, empty;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir folders;
        program.push_back(FreshProcess(argv[0], "program", folders.path()));
        empty.push_back(FreshProcess(argv[0], "window", folders.path()));
        if (program.back() < 0 || empty.back() < 0) {
            std::printf("a fresh process did not show its window\n");
            return 1;
        }
    }
    const double p = Median(program), e = Median(empty);
    std::printf("fresh process to the shown main window: median %.1f ms (first %.1f ms); "
                "empty Qt window: median %.1f ms; ratio %.2f (median of %d)\n",
                p, program.front(), e, p / e, runs);

    // Baseline: the bytes of the files the start reads (settings and language files), read raw.
    const QDir dir(root.path());
    const QStringList files = {dir.filePath(QStringLiteral("program/LudexSettings.ini")),
                               dir.filePath(QStringLiteral("config/Ludex.ini")),
                               dir.filePath(QStringLiteral("program/ENGLISH.INI")),
                               dir.filePath(QStringLiteral("program/GERMAN.INI"))};
    std::vector<double> raw;
    qint64 bytes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        bytes = 0;
        for (const QString &name : files) {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly))
                bytes += f.readAll().size();
        }
        raw.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("baseline, the settings and language files read raw (%lld bytes): median %.2f ms\n",
                static_cast<long long>(bytes), Median(raw));
    return 0;
}
