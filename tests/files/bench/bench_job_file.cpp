// Loads and saves jobs of 1,000, 10,000 and 100,000 object records and
// prints the median times beside their baselines measured in the same run:
// reading the same bytes into memory already in use (goal: load within 3x)
// and writing them with fsync and rename (goal: save within 1.5x);
// beside it the same with the folder synced after the rename, as a save
// does to make the rename itself durable. Beside the wall times, the median of each round's ratio in
// processor time of this thread, which other builds on the machine disturb
// far less. Each size has one round first that is not counted: a load that
// grows the process (object pool, read buffer) pays for page faults once.
// Not a test: run build/bin/bench_job_file [objects] [--loads N]; with
// --loads only N loads of the file run after that round (for a profiler).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "support/bench_clock.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "support/bench_large_job.h"
#include "files/job_file.h"

using namespace lx;

namespace {

std::unique_ptr<TBMJob> BigJob(int objects)
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = 60000;
    plate->Height = 40000;
    job->AddObject(std::move(plate));
    bench::AddSignObjects(*job, objects);
    return job;
}

using bench::Median;
using bench::ThreadCpuMs;

// Wall and processor time of one step.
struct Lap {
    QElapsedTimer Wall;
    double Cpu = 0;
    void Start()
    {
        Cpu = ThreadCpuMs();
        Wall.start();
    }
    // Wall milliseconds into wall, processor milliseconds into cpu.
    void Stop(std::vector<double> &wall, std::vector<double> &cpu)
    {
        wall.push_back(Wall.nsecsElapsed() / 1e6);
        cpu.push_back(ThreadCpuMs() - Cpu);
    }
};

// The baseline of a load: the file's bytes read into memory.
bool RawRead(const QString &path, QByteArray &into)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    into = f.readAll();
    return true;
}

// The baseline of a load: the same bytes read into a buffer already in use.
bool InUseRead(const QString &path, std::vector<char> &buffer)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qsizetype size = qsizetype(f.size());
    if (qsizetype(buffer.size()) < size)
        buffer.resize(std::size_t(size)); // touched once, before the first timed read
    return f.read(buffer.data(), size) == size;
}

// The baseline of a save: the same bytes to a temporary file, fsync, rename,
// and with syncFolder the folder synced after it.
bool DurableWrite(const QString &path, const QByteArray &bytes, bool syncFolder)
{
    const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".raw~"));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    if (!syncFolder)
        return true;
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    return synced;
}

// The job read is handed back, so that freeing it is not timed.
bool LoadInto(const QString &fileName, int objects, std::unique_ptr<TBMJob> &read)
{
    read = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    read->AddObject(std::move(plate));
    read->FileName = fileName;
    return LoadFromFile(*read) && read->Count() == objects + 1;
}

// The median of the per-round ratios a[i] / b[i].
double RatioMedian(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    return Median(r);
}

bool Run(const QTemporaryDir &dir, int objects, int runs, int profileLoads)
{
    std::unique_ptr<TBMJob> job = BigJob(objects);
    job->FileName = dir.filePath(QStringLiteral("big%1.qxf").arg(objects));
    const QString rawPath = dir.filePath(QStringLiteral("raw%1.qxf").arg(objects));
    std::vector<double> saves, loads, inUse, writes, folderWrites;
    std::vector<double> saveCpu, loadCpu, inUseCpu, writeCpu, folderWriteCpu;
    std::vector<char> buffer;
    std::unique_ptr<TBMJob> loaded;
    if (profileLoads > 0) {
        if (!SaveToFile(*job, {}) || !LoadInto(job->FileName, objects, loaded))
            return false;
        for (int i = 0; i < profileLoads; ++i) {
            loaded.reset();
            if (!LoadInto(job->FileName, objects, loaded))
                return false;
        }
        return true;
    }
    // Round 0 warms the process up and is not counted.
    for (int run = 0; run <= runs; ++run) {
        Lap t;
        std::vector<double> wall, cpu;
        t.Start();
        if (!SaveToFile(*job, {}))
            return false;
        t.Stop(run ? saves : wall, run ? saveCpu : cpu);

        QByteArray bytes; // what the floors write
        if (!RawRead(job->FileName, bytes))
            return false;

        if (buffer.empty() && !InUseRead(job->FileName, buffer))
            return false;
        t.Start();
        if (!InUseRead(job->FileName, buffer))
            return false;
        t.Stop(run ? inUse : wall, run ? inUseCpu : cpu);

        t.Start();
        if (!DurableWrite(rawPath, bytes, false))
            return false;
        t.Stop(run ? writes : wall, run ? writeCpu : cpu);

        t.Start();
        if (!DurableWrite(rawPath, bytes, true))
            return false;
        t.Stop(run ? folderWrites : wall, run ? folderWriteCpu : cpu);

        loaded.reset();
        t.Start();
        if (!LoadInto(job->FileName, objects, loaded))
            return false;
        t.Stop(run ? loads : wall, run ? loadCpu : cpu);
    }
    const double save = Median(saves), load = Median(loads), write = Median(writes);
    const double warm = Median(inUse);
    std::printf("%d object records, %lld bytes, median of %d runs (wall; processor time of the thread):\n", objects,
                QFileInfo(job->FileName).size(), runs);
    std::printf("  load %8.1f ms   read into memory in use    %7.1f ms   ratio %5.2f (goal 3)   "
                "processor time %7.1f / %6.1f ms, per round %5.2f\n",
                load, warm, load / warm, Median(loadCpu), Median(inUseCpu), RatioMedian(loadCpu, inUseCpu));
    std::printf("  save %8.1f ms   write + fsync + rename     %7.1f ms   ratio %5.2f (goal 1.5)   "
                "processor time %7.1f / %6.1f ms, per round %5.2f\n",
                save, write, save / write, Median(saveCpu), Median(writeCpu), RatioMedian(saveCpu, writeCpu));
    const double folderWrite = Median(folderWrites);
    std::printf("                  and the folder synced      %7.1f ms   ratio %5.2f\n", folderWrite,
                save / folderWrite);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    JobFileHooks.InstalledEngravingFonts = [] { return QStringList{QStringLiteral("Norm West 1L (1451-3).QV2")}; };
    DefaultObject = std::make_unique<TBMObject>();
    int only = 0, profileLoads = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--loads") == 0 && i + 1 < argc)
            profileLoads = std::atoi(argv[++i]);
        else
            only = std::atoi(argv[i]);
    }
    if (only > 0)
        return Run(dir, only, 7, profileLoads) ? 0 : 1;
    for (auto [objects, runs] : {std::pair{1000, 9}, std::pair{10000, 7}, std::pair{100000, 5}})
        if (!Run(dir, objects, runs, profileLoads))
            return 1;
    return 0;
}
