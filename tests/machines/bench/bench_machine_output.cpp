// Writes QXF, HPGL, G-code and the binary machine file for a job of
// 1,000,000 points and sets the speed beside a plain write of the same
// bytes written the way the send writes them: a file in a fresh folder of
// its own, opened unbuffered, block by block of the writer's size, no sync
// (the send's file is copied to its target afterwards). Both are timed from
// creating the folder to the last block written; removing the file is left
// out of both. The machine file, which the send saves atomically under a
// new name, is set beside an atomic save (write, fsync, rename) of the same
// bytes already in memory; each file is removed after its timing, so that
// neither pays for freeing an earlier one. Each
// round times the send and its floor one after the other, which of them
// first alternating from round to round; besides the medians of wall time
// it prints the median of the rounds' ratios in processor time of this
// thread (user and system), which a machine loaded by others disturbs far
// less. Long QXF and HPGL jobs are formatted on worker threads while this
// one writes, so for them it also prints the ratio in processor time of the
// whole process, and the send on one thread alone (the writer's workers
// turned off) beside the same floor. Not run by ctest; to hold it to one
// core, run it under taskset -c 0.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <time.h>

#include "machines/machine_output_writer.h"
#include "machines/machine_path_writer.h"
#include "machines/tool_grouped_output.h"
#include "platform/atomic_file.h"

using namespace lx;

namespace {

constexpr int PointCount = 1000000;
constexpr int Runs = 9;

std::vector<MachinePathObject> Job()
{
    std::vector<MachinePathObject> objects(1000);
    int k = 0;
    for (MachinePathObject &o : objects) {
        o.Mode = EngraveNormal;
        o.Params.TOOLWIDTH = 50;
        o.Points.reserve(PointCount / 1000);
        for (int i = 0; i < PointCount / 1000; ++i, ++k)
            o.Points.push_back({(k * 37) % 100000, (k * 91) % 50000, std::uint8_t(i % 7 != 0)});
    }
    return objects;
}

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double ThreadCpuSeconds()
{
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessCpuSeconds()
{
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Timing {
    double Wall = -1;
    double Cpu = -1;
    double ProcessCpu = -1;
};

// One send and the bytes it wrote. Without a file the commands are
// formatted and dropped: the time of the formatting alone. With workers
// 0, the send on this thread alone.
Timing Send(std::uint8_t protocol, const std::vector<MachinePathObject> &job, QByteArray *bytes, bool file = true,
            int workers = -1)
{
    const double c0 = ThreadCpuSeconds(), p0 = ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    MachineSendState state;
    state.ProtocolType = protocol;
    state.HpglUnitFactor = 2.54; // as the send sets it for HPGL machines
    MachineOutputWriter out;
    if (file && !out.open())
        return {};
    const MachineOutputTexts texts;
    MachinePathWriter writer(state, out, texts);
    if (workers >= 0)
        writer.setParallel({workers});
    writer.OutputPasses(job, 1, 3, TEngraveParameters{});
    out.flush();
    const Timing timing{t.nsecsElapsed() / 1e9, ThreadCpuSeconds() - c0, ProcessCpuSeconds() - p0};
    if (bytes) {
        QFile f(out.fileName());
        if (f.open(QIODevice::ReadOnly))
            *bytes = f.readAll();
    }
    return timing;
}

// The tool-changing machines: G-code into the output file, the binary
// machine file in memory and then saved as the send saves it. Without a
// file the commands are formatted and dropped (the machine file is built
// but not saved): the time of the formatting alone.
Timing SendGrouped(std::uint8_t protocol, const std::vector<MachinePathObject> &job, const QString &nbfPath,
                   QByteArray *bytes, bool file = true)
{
    const double c0 = ThreadCpuSeconds(), p0 = ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    MachineSendState state;
    state.ProtocolType = protocol;
    MachineOutputWriter out;
    if (file && !out.open())
        return {};
    if (protocol == ProtocolVevazoru)
        state.MachineFile.emplace();
    const MachineOutputTexts texts;
    const ToolGroupedOptions options;
    ToolGroupedWriter writer(state, out, texts, options);
    writer.OutputByToolAndDepth(job, 1, 3, TEngraveParameters{}, int(job.size()));
    if (file)
        out.flush();
    QString saved;
    if (state.MachineFile && file)
        saved = SaveNbfFile(QFileInfo(nbfPath).absolutePath(), state.MachineFile->Data());
    const Timing timing{t.nsecsElapsed() / 1e9, ThreadCpuSeconds() - c0, ProcessCpuSeconds() - p0};
    if (bytes) {
        QFile f(state.MachineFile ? saved : out.fileName());
        if (f.open(QIODevice::ReadOnly))
            *bytes = f.readAll();
    }
    if (!saved.isEmpty())
        QFile::remove(saved);
    return timing;
}

// The machine file's floor: the same bytes, already in memory, saved
// atomically under a new name as the send saves; removed afterwards, as the
// send's file is, outside the timing.
Timing AtomicSave(const QString &path, const QByteArray &bytes)
{
    const double c0 = ThreadCpuSeconds(), p0 = ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    WriteFileAtomically(path, bytes);
    const Timing timing{t.nsecsElapsed() / 1e9, ThreadCpuSeconds() - c0, ProcessCpuSeconds() - p0};
    QFile::remove(path);
    return timing;
}

// The floor: the same bytes written as MachineOutputWriter writes them.
Timing PlainWrite(const QByteArray &bytes)
{
    std::optional<QTemporaryDir> dir; // removed after the timing, as the send's
    const double c0 = ThreadCpuSeconds(), p0 = ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    dir.emplace();
    QFile f(dir->filePath(QStringLiteral("plain.dat")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return {};
    const qsizetype block = qsizetype(MachineOutputWriter::BlockSize);
    for (qsizetype at = 0; at < bytes.size(); at += block)
        if (f.write(bytes.constData() + at, std::min(block, bytes.size() - at)) <= 0)
            return {};
    f.close();
    return {t.nsecsElapsed() / 1e9, ThreadCpuSeconds() - c0, ProcessCpuSeconds() - p0};
}

} // namespace

// Arguments name the dialects to run (qxf, hpgl, gcode, nbf; all when none),
// e.g. to profile one of them alone.
int main(int argc, char **argv)
{
    auto wanted = [&](const char *name) {
        if (argc < 2)
            return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], name) == 0)
                return true;
        return false;
    };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::vector<MachinePathObject> job = Job();
    QTemporaryDir dir;
    for (std::uint8_t protocol : {std::uint8_t(ProtocolQxf), std::uint8_t(ProtocolHpgl)}) {
        if (!wanted(protocol == ProtocolQxf ? "qxf" : "hpgl"))
            continue;
        QByteArray bytes;
        Send(protocol, job, &bytes);
        // The first sends of a process pay for fresh memory and page cache; keep that out.
        for (int w = 0; w < 3; ++w)
            Send(protocol, job, nullptr);
        std::vector<double> send, plain, format, cpuRatio;
        std::vector<double> processRatio, oneThread, oneThreadRatio, oneThreadCpuRatio, oneThreadFormat;
        for (int r = 0; r < Runs; ++r) {
            // Rounds alternate which of the send and its floor goes first.
            Timing p;
            if (r % 2 == 1)
                p = PlainWrite(bytes);
            const Timing s = Send(protocol, job, nullptr);
            if (r % 2 == 0)
                p = PlainWrite(bytes);
            send.push_back(s.Wall);
            plain.push_back(p.Wall);
            cpuRatio.push_back(s.Cpu / p.Cpu);
            processRatio.push_back(s.ProcessCpu / p.ProcessCpu);
            format.push_back(Send(protocol, job, nullptr, false).Wall);
            Timing onePlain;
            if (r % 2 == 0)
                onePlain = PlainWrite(bytes);
            const Timing one = Send(protocol, job, nullptr, true, 0);
            if (r % 2 == 1)
                onePlain = PlainWrite(bytes);
            oneThread.push_back(one.Wall);
            oneThreadRatio.push_back(one.Wall / onePlain.Wall);
            oneThreadCpuRatio.push_back(one.Cpu / onePlain.Cpu);
            oneThreadFormat.push_back(Send(protocol, job, nullptr, false, 0).Wall);
        }
        const double mb = bytes.size() / 1e6;
        const double s = Median(send), p = Median(plain), f = Median(format);
        std::printf("%s, %d points, %.1f MB: send %.1f MB/s (%.2f ms), plain write %.1f MB/s (%.2f ms), ratio %.2f;"
                    " formatting alone %.2f ms; processor time of this thread per round, ratio %.2f\n",
                    protocol == ProtocolQxf ? "QXF" : "HPGL", PointCount, mb, mb / s, s * 1e3, mb / p, p * 1e3, s / p, f * 1e3,
                    Median(cpuRatio));
        std::printf("  processor time of the whole process (all threads) per round, ratio %.2f;"
                    " on one thread: send %.2f ms, ratio %.2f (processor time %.2f), formatting alone %.2f ms\n",
                    Median(processRatio), Median(oneThread) * 1e3, Median(oneThreadRatio), Median(oneThreadCpuRatio),
                    Median(oneThreadFormat) * 1e3);
    }
    for (std::uint8_t protocol : {std::uint8_t(ProtocolGcode), std::uint8_t(ProtocolVevazoru)}) {
        if (!wanted(protocol == ProtocolGcode ? "gcode" : "nbf"))
            continue;
        const QString nbf = dir.filePath(QStringLiteral("job.nbf"));
        const bool machineFile = protocol == ProtocolVevazoru;
        QByteArray bytes;
        SendGrouped(protocol, job, nbf, &bytes);
        for (int w = 0; w < 3; ++w)
            SendGrouped(protocol, job, nbf, nullptr);
        // Rounds alternate the send and its floor: G-code beside a plain
        // write, the machine file (saved atomically, synced and renamed)
        // beside an atomic save of the same bytes.
        std::vector<double> send, floor, format, cpuRatio, processRatio;
        const QString atomicPath = dir.filePath(QStringLiteral("atomic.nbf"));
        for (int r = 0; r < Runs; ++r) {
            const bool floorFirst = r % 2 == 1;
            Timing f;
            if (floorFirst)
                f = machineFile ? AtomicSave(atomicPath, bytes) : PlainWrite(bytes);
            const Timing s = SendGrouped(protocol, job, nbf, nullptr);
            if (!floorFirst)
                f = machineFile ? AtomicSave(atomicPath, bytes) : PlainWrite(bytes);
            send.push_back(s.Wall);
            floor.push_back(f.Wall);
            cpuRatio.push_back(s.Cpu / f.Cpu);
            processRatio.push_back(s.ProcessCpu / f.ProcessCpu);
            format.push_back(SendGrouped(protocol, job, nbf, nullptr, false).Wall);
        }
        const double mb = bytes.size() / 1e6;
        const double s = Median(send), f = Median(floor);
        std::printf("%s, %d points, %.1f MB (one thread): send %.1f MB/s (%.2f ms), %s %.1f MB/s (%.2f ms), ratio %.2f;"
                    " formatting alone %.2f ms\n",
                    machineFile ? "NBF" : "G-code", PointCount, mb, mb / s, s * 1e3,
                    machineFile ? "atomic save of the same bytes" : "plain write", mb / f, f * 1e3, s / f, Median(format) * 1e3);
        std::printf("  processor time per round: this thread, ratio %.2f; whole process, ratio %.2f\n",
                    Median(cpuRatio), Median(processRatio));
    }
    return 0;
}
