// The floor of bench_startup: the least a Qt widgets program does to show a
// main window. It links only QtWidgets, shows an empty QMainWindow of the
// program's size, says "shown" with its processor time once the window is
// exposed, and ends.
#include <QApplication>
#include <QMainWindow>
#include <QWindow>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("shown %.3f\n", cpuMs);
    std::fflush(stdout);
    return 0;
}
