// Unattended throughput: 500 one-label scripts renamed into the watched
// folder one every 20 ms (the device's own pace, so any overhead queues up)
// and one every 25 ms (room to keep up, so the latency is the pick-up
// delay), a fake device taking 20 ms a print, STARTDELAY = RESTART = 0,
// INTERVAL 1000 ms; with the folder watcher and without it.
// Prints scripts per second and the mean and maximum latency from a
// script's arrival to the start of its run, the median of several runs,
// beside the device alone doing 500 prints of 20 ms. With the argument
// "data" it times long data blocks instead (see RunDataBlocks).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "autojob/auto_job_process.h"
#include "autojob/auto_job_thread.h"
#include "texts/text_list_model.h"
#include "texts/text_list_grid.h"
#include "autojob/script_text.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

using namespace lx;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Scripts = 500;
constexpr int DeviceMs = 20;
constexpr int Runs = 3;

struct Result {
    double totalSeconds = 0;
    double scriptsPerSecond = 0;
    double meanLatencyMs = 0;
    double maxLatencyMs = 0;
};

void Device() { std::this_thread::sleep_for(std::chrono::milliseconds(DeviceMs)); }

Result RunOnce(bool watcher, int spacingMs)
{
    QTemporaryDir root;
    const QString watched = root.filePath(QStringLiteral("autojob"));
    const QString outbox = root.filePath(QStringLiteral("outbox"));
    QDir().mkpath(watched);
    QDir().mkpath(outbox);
    ProgramOptions->DirAutoJob = watched;
    ProgramOptions->DirJobs = root.filePath(QStringLiteral("jobs"));
    ProgramOptions->AutoJobDeleteJobFile = true;

    // Written in advance, then renamed in: the way senders should deliver.
    for (int i = 0; i < Scripts; ++i) {
        QFile f(outbox + QStringLiteral("/s%1.lpj").arg(i, 4, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(":#print#;\r\n:#eof#;\r\n");
    }
    QThread::msleep(150);

    TAutoJobProcess process;
    int printed = 0;
    process.Services.Output = [&] {
        Device();
        ++printed;
        return OutputResult::Done;
    };
    std::mutex mutex;
    std::map<QString, Clock::time_point> arrived;
    std::vector<double> latencies;
    TAutoJobThread thread([&](const QString &name) {
        const auto start = Clock::now();
        {
            std::lock_guard lock(mutex);
            const auto it = arrived.find(name);
            if (it != arrived.end())
                latencies.push_back(std::chrono::duration<double, std::milli>(start - it->second).count());
        }
        process.JobFile = name;
        process.ProcessNextJob();
    });
    process.BusyFlag = &thread.Busy;
    thread.SetWatcherEnabled(watcher);
    TAutoJobControl control;
    control.Folder = watched;
    control.StartDelay = 0;
    control.Interval = 1000;
    control.Restart = 0;
    thread.Resume(control);

    const auto begin = Clock::now();
    std::thread sender([&] {
        for (int i = 0; i < Scripts; ++i) {
            const QString name = QStringLiteral("s%1.lpj").arg(i, 4, 10, QLatin1Char('0'));
            {
                std::lock_guard lock(mutex);
                arrived[name] = Clock::now();
            }
            QFile::rename(outbox + QLatin1Char('/') + name, watched + QLatin1Char('/') + name);
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(spacingMs * (i + 1)));
        }
    });
    while (printed < Scripts)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto end = Clock::now();
    sender.join();
    thread.Stop();

    Result r;
    r.totalSeconds = std::chrono::duration<double>(end - begin).count();
    r.scriptsPerSecond = Scripts / r.totalSeconds;
    for (double l : latencies) {
        r.meanLatencyMs += l;
        r.maxLatencyMs = std::max(r.maxLatencyMs, l);
    }
    if (!latencies.empty())
        r.meanLatencyMs /= double(latencies.size());
    return r;
}

template <class T> double Median(std::vector<T> values, double T::*field)
{
    std::vector<double> v;
    for (const T &x : values)
        v.push_back(x.*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray Script(const char *head, int lines, const char *line)
{
    QByteArray s(head);
    for (int i = 0; i < lines; ++i)
        s += QByteArray(line) + '\n';
    return s + ":#enddata#;\n:#print#;\n:#eof#;\n";
}

double RunScript(TAutoJobProcess &process, const QString &path)
{
    ResetTextList(TextList(), {});
    ResetTextList(TLSaveList(), {});
    const auto t = Clock::now();
    if (!process.ProcessJobFile(path, true))
        std::fprintf(stderr, "run failed: %s\n", qPrintable(process.StatusLines().join(QLatin1Char('\n'))));
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The floor: the script read and split into lines, the data lines put into
// the grid's column straight.
double Straight(const QString &path, int column)
{
    ResetTextList(TextList(), {});
    const auto t = Clock::now();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QStringList lines = SplitScriptLines(DecodeScriptBytes(f.readAll()));
    TTextListGrid &grid = TextList();
    const int rows = int(lines.size()) - 4;
    grid.SetSize(column + 1, rows + 2);
    for (int r = 1; r <= rows; ++r) {
        const QStringList parts = lines[r].split(QStringLiteral(" | "));
        for (int k = 0; k < parts.size() && column + k < grid.ColCount(); ++k)
            grid.SetCell(column + k, r, parts[k]);
    }
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Data blocks ("bench_autojob data"): ":#exttextCol#16384;" with 150,
// 1,500 and 15,000 data lines and ":#textdata" with 5,000 and 50,000 rows,
// each followed by one print on a fake device. Prints the median of several
// runs and the time per line (flat when the growth is linear), and beside
// it the floor: the same lines split and put straight into a text list grid.
void RunDataBlocks(const QTemporaryDir &home)
{
    ProgramOptions->DivString = QStringLiteral(" | ");
    TAutoJobProcess process;
    process.Services.Output = [] { return OutputResult::Done; };

    struct Case {
        const char *what;
        const char *head;
        int lines;
        const char *line;
        int column;
    };
    const Case cases[] = {
        {":#exttextCol#16384;", ":#exttextCol#16384;\n", 150, "x", 16384},
        {":#exttextCol#16384;", ":#exttextCol#16384;\n", 1500, "x", 16384},
        {":#exttextCol#16384;", ":#exttextCol#16384;\n", 15000, "x", 16384},
        {":#textdata", ":#textdata#;\n", 5000, "Name | 4711 | Stahl", 1},
        {":#textdata", ":#textdata#;\n", 50000, "Name | 4711 | Stahl", 1},
    };
    for (const Case &c : cases) {
        const QString path = home.filePath(QStringLiteral("s.lpj"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Script(c.head, c.lines, c.line));
        f.close();
        std::vector<double> run, floor;
        for (int i = 0; i < Runs; ++i) {
            run.push_back(RunScript(process, path));
            floor.push_back(Straight(path, c.column));
        }
        const double t = MedianOf(run), b = MedianOf(floor);
        std::printf("%-20s %6d lines: %8.1f ms (%6.2f us a line); straight into the grid %7.1f ms; %.1fx "
                    "(medians of %d)\n",
                    c.what, c.lines, t * 1e3, t * 1e6 / c.lines, b * 1e3, t / std::max(b, 1e-9), Runs);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramDirOverride(home.filePath(QStringLiteral("program")));
    SetUserConfigDirOverride(home.filePath(QStringLiteral("config")));
    SetUserDataDirOverride(home.filePath(QStringLiteral("data")));
    QDir().mkpath(home.filePath(QStringLiteral("program")));
    TProgramOption options;
    ProgramOptions = &options;
    options.AutoJobCreateProtocolFile = false;
    options.AutoJobCreateJobFile = false;
    options.AutoJobHaltOnError = false;
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    CurrentJob->AddObject(std::move(plate));
    if (argc > 1 && QByteArray(argv[1]) == "data") {
        RunDataBlocks(home);
        ProgramOptions = nullptr;
        CurrentJob.reset();
        return 0;
    }

    // Baseline: the device alone, 500 prints back to back.
    std::vector<double> base;
    for (int run = 0; run < Runs; ++run) {
        const auto t = Clock::now();
        for (int i = 0; i < Scripts; ++i)
            Device();
        base.push_back(std::chrono::duration<double>(Clock::now() - t).count());
    }
    std::sort(base.begin(), base.end());
    const double baseline = base[base.size() / 2];
    std::printf("baseline: %d prints x %d ms on the fake device: %.2f s (%.1f prints/s), median of %d\n", Scripts,
                DeviceMs, baseline, Scripts / baseline, Runs);

    for (int spacing : {20, 25})
    for (bool watcher : {true, false}) {
        std::vector<Result> results;
        for (int run = 0; run < Runs; ++run)
            results.push_back(RunOnce(watcher, spacing));
        const double total = Median(results, &Result::totalSeconds);
        std::printf("watcher %-3s: %d scripts (one every %d ms) in %.2f s = %.1f scripts/s, %.3fx the baseline; "
                    "latency mean %.1f ms, max %.1f ms (medians of %d runs)\n",
                    watcher ? "on" : "off", Scripts, spacing, total, Median(results, &Result::scriptsPerSecond),
                    total / baseline, Median(results, &Result::meanLatencyMs),
                    Median(results, &Result::maxLatencyMs), Runs);
    }
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return 0;
}
