// The check that tells whether the user changed a script's job before the
// next script replaces it, for layouts of 1,000 and 10,000 objects:
// (a) the check as a script's run makes it (the job's digest when the run
// ends and again when the next script comes) over one serialisation of the
// same job into memory already in use, goal 2.5x; (b) a script's run (the
// layout loaded, one print on a fake device, the check) over the same work
// done straight: the layout loaded into the job and the print. Medians of
// several runs, wall time and the processor time of this thread, each
// size's first round not counted. Not a test: run
// build/bin/bench_change_check [objects].
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "autojob/auto_job_process.h"
#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/program_state.h"
#include "support/bench_large_job.h"
#include "platform/byte_stream.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/bench_clock.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/text_table_block.h"

using namespace lx;
using bench::Median;
using bench::ThreadCpuMs;

namespace {

// Texts, outlines, text headers and TrueType characters, as a large sign
// holds them.
void FillLayout(TBMJob &job, int objects)
{
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = 60000;
    plate->Height = plate->YR = 40000;
    job.AddObject(std::move(plate));
    bench::AddSignObjects(job, objects);
}

// The floor of (a): the job written once, as a save writes it, into memory
// already in use (a buffer grown to the job's size before the first round).
qsizetype Serialise(const TBMJob &job, std::vector<char> &memory)
{
    TJobFileSources s;
    s.Header.Preview = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
    s.Header.Preview.fill(Qt::white);
    s.Header.TextTable = TextTableBlockFromGrid(TextList());
    s.Header.TextTablePresent = true;
    s.Header.MarkerBlock1 = QByteArray(MarkerBlock1Size, '\0');
    std::size_t at = 0;
    ByteWriter out;
    out.setSink([&](const char *data, qsizetype size) {
        if (memory.size() < at + std::size_t(size))
            memory.resize(at + std::size_t(size));
        std::memcpy(memory.data() + at, data, std::size_t(size));
        at += std::size_t(size);
    });
    WriteJobFile(out, job, s, JobTargetVersion(QString()), true);
    out.flush();
    return qsizetype(at);
}

// Wall and processor milliseconds of one step.
struct Lap {
    QElapsedTimer wall;
    double cpu = 0;
    void Start()
    {
        cpu = ThreadCpuMs();
        wall.start();
    }
    void Stop(bool counted, std::vector<double> &wallMs, std::vector<double> &cpuMs) const
    {
        if (!counted)
            return;
        wallMs.push_back(double(wall.nsecsElapsed()) / 1e6);
        cpuMs.push_back(ThreadCpuMs() - cpu);
    }
};

bool Run(const QString &jobs, int objects, int runs)
{
    const QString layout = QDir(jobs).filePath(QStringLiteral("gross%1.qxf").arg(objects));
    {
        TBMJob job;
        FillLayout(job, objects);
        job.FileName = layout;
        QString error;
        if (!SaveToFile(job, QString(), &error)) {
            std::fprintf(stderr, "the layout was not saved: %s\n", qPrintable(error));
            return false;
        }
    }
    const QString script = QDir(jobs).filePath(QStringLiteral("s.lpj"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral(":#layoutfile#%1;\r\n:#print#;\r\n:#eof#;\r\n").arg(QFileInfo(layout).fileName()).toUtf8());
    f.close();

    TAutoJobProcess process;
    int prints = 0;
    process.Services.Output = [&prints] {
        ++prints;
        return OutputResult::Done;
    };
    TBMJob &job = *CurrentJob;
    std::vector<double> checkMs, checkCpu, serialMs, serialCpu, runMs, runCpu, straightMs, straightCpu;
    qsizetype bytes = 0;
    std::vector<char> memory;
    // Round 0 grows the process (object pool, buffers) and is not counted.
    for (int round = 0; round <= runs; ++round) {
        const bool counted = round > 0;
        Lap t;
        // (b) the script's run: the check of the job the last run left, the
        // layout loaded, the print, the check when it ends.
        t.Start();
        if (!process.ProcessJobFile(script, true)) {
            std::fprintf(stderr, "the run failed: %s\n", qPrintable(process.StatusLines().join(u'\n')));
            return false;
        }
        t.Stop(counted, runMs, runCpu);

        // ... and the same done straight.
        t.Start();
        job.Clear();
        job.FileName = layout;
        const bool missing = ShowMissingFonts;
        ShowMissingFonts = false;
        const bool loaded = LoadFromFile(job);
        ShowMissingFonts = missing;
        if (!loaded || job.Count() != objects + 1)
            return false;
        process.Services.Output();
        t.Stop(counted, straightMs, straightCpu);

        // (a) the two digests of a run.
        t.Start();
        const QByteArray ended = JobContentDigest(job);
        const QByteArray next = JobContentDigest(job);
        t.Stop(counted, checkMs, checkCpu);
        if (ended.isEmpty() || ended != next)
            return false;

        if (memory.empty())
            Serialise(job, memory);
        t.Start();
        bytes = Serialise(job, memory);
        t.Stop(counted, serialMs, serialCpu);
    }
    if (prints != 2 * (runs + 1))
        return false;
    const QString kept = QDir(UserDataDir()).filePath(QStringLiteral("Wiederherstellung"));
    if (!QDir(kept).isEmpty()) {
        std::fprintf(stderr, "the unchanged job was kept\n");
        return false;
    }
    const double check = Median(checkMs), serial = Median(serialMs), run = Median(runMs),
                 straight = Median(straightMs);
    std::printf("%d objects, a job of %.1f MB, medians of %d runs (wall; processor time of the thread):\n", objects,
                double(bytes) / 1e6, runs);
    std::printf("  (a) the check per script %8.1f ms   one serialisation into memory %7.1f ms   ratio %5.2f "
                "(goal 2.5)   processor time %7.1f / %6.1f ms\n",
                check, serial, check / serial, Median(checkCpu), Median(serialCpu));
    std::printf("  (b) the script's run      %8.1f ms   load and print straight       %7.1f ms   ratio %5.2f"
                "             processor time %7.1f / %6.1f ms\n",
                run, straight, run / straight, Median(runCpu), Median(straightCpu));
    return true;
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
    const QString jobs = home.filePath(QStringLiteral("jobs"));
    QDir().mkpath(jobs);
    TProgramOption options;
    ProgramOptions = &options;
    options.DirJobs = jobs;
    options.DirAutoJob = home.filePath(QStringLiteral("autojob"));
    options.AutoJobCreateProtocolFile = false;
    options.AutoJobCreateJobFile = false;
    options.AutoJobHaltOnError = false;
    JobFileHooks.InstalledEngravingFonts = [] { return QStringList{QStringLiteral("Norm West 1L (1451-3).QV2")}; };
    DefaultObject = std::make_unique<TBMObject>();
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    CurrentJob->AddObject(std::move(plate));
    ResetTextList(TextList(), {});
    ResetTextList(TLSaveList(), {});

    bool ok = true;
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    if (only > 0)
        ok = Run(jobs, only, 7);
    else
        ok = Run(jobs, 1000, 9) && Run(jobs, 10000, 7);
    ProgramOptions = nullptr;
    CurrentJob.reset();
    DefaultObject.reset();
    return ok ? 0 : 1;
}
