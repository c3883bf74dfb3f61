// Start-up time of the program up to its first shown main window: the
// services, the settings, the language files, the window with its menus and
// toolbars, and its first paint. Runs the start several times in one
// process with a settings folder of its own; the first run includes what
// the process loads once (fonts, printer list, plugins).
#include <QApplication>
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

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer appTimer;
    appTimer.start();
    QApplication app(argc, argv);
    const double appMs = appTimer.nsecsElapsed() / 1e6;

    QTemporaryDir root;
    lx::bench::LayOutProgramFolders(root.path(), QStringLiteral(LUDEX_PROGRAM_DIR));

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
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
    std::sort(later.begin(), later.end());
    std::printf("first run: %.1f ms; median of the later runs: %.1f ms\n", times.front(), later[later.size() / 2]);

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
    std::sort(raw.begin(), raw.end());
    std::printf("baseline, the settings and language files read raw (%lld bytes): median %.2f ms\n",
                static_cast<long long>(bytes), raw[raw.size() / 2]);
    return 0;
}
