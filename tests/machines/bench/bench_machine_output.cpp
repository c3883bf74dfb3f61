// Writes QXF, HPGL, G-code and the binary machine file for a job of
// 1,000,000 points and sets the speed beside a plain write of the same
// bytes to a file. Each round times the send and the plain write one after
// the other; besides the medians of wall time it prints the median of the
// rounds' ratios in processor time of this thread (user and system), which
// a machine loaded by others disturbs far less. Not run by ctest.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <time.h>

#include "machines/machine_output_writer.h"
#include "machines/machine_path_writer.h"
#include "machines/tool_grouped_output.h"
#include "platform/atomic_file.h"

using namespace lx;

namespace {

constexpr int PointCount = 1000000;
constexpr int Runs = 5;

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

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Returns the seconds of one send and the bytes it wrote. Without a file
// the commands are formatted and dropped: the time of the formatting alone.
double Send(std::uint8_t protocol, const std::vector<MachinePathObject> &job, QByteArray *bytes, bool file = true)
{
    QElapsedTimer t;
    t.start();
    MachineSendState state;
    state.ProtocolType = protocol;
    MachineOutputWriter out;
    if (file && !out.open())
        return -1;
    const MachineOutputTexts texts;
    MachinePathWriter writer(state, out, texts);
    writer.OutputPasses(job, 1, 3, TEngraveParameters{});
    out.flush();
    const double s = t.nsecsElapsed() / 1e9;
    if (bytes) {
        QFile f(out.fileName());
        if (f.open(QIODevice::ReadOnly))
            *bytes = f.readAll();
    }
    return s;
}

// The tool-changing machines: G-code into the output file, the binary
// machine file in memory and then saved as the send saves it.
double SendGrouped(std::uint8_t protocol, const std::vector<MachinePathObject> &job, const QString &nbfPath,
                   QByteArray *bytes)
{
    QElapsedTimer t;
    t.start();
    MachineSendState state;
    state.ProtocolType = protocol;
    MachineOutputWriter out;
    if (!out.open())
        return -1;
    if (protocol == ProtocolVevazoru)
        state.MachineFile.emplace();
    const MachineOutputTexts texts;
    const ToolGroupedOptions options;
    ToolGroupedWriter writer(state, out, texts, options);
    writer.OutputByToolAndDepth(job, 1, 3, TEngraveParameters{}, int(job.size()));
    out.flush();
    if (state.MachineFile)
        WriteFileAtomically(nbfPath, state.MachineFile->Data());
    const double s = t.nsecsElapsed() / 1e9;
    if (bytes) {
        QFile f(state.MachineFile ? nbfPath : out.fileName());
        if (f.open(QIODevice::ReadOnly))
            *bytes = f.readAll();
    }
    return s;
}

double PlainWrite(const QByteArray &bytes, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    f.write(bytes);
    f.close();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::vector<MachinePathObject> job = Job();
    QTemporaryDir dir;
    for (std::uint8_t protocol : {std::uint8_t(ProtocolQxf), std::uint8_t(ProtocolHpgl)}) {
        QByteArray bytes;
        Send(protocol, job, &bytes);
        // The first sends of a process pay for fresh memory and page cache; keep that out.
        for (int w = 0; w < 3; ++w)
            Send(protocol, job, nullptr);
        std::vector<double> send, plain, format, cpuRatio;
        for (int r = 0; r < Runs; ++r) {
            const double c0 = ThreadCpuSeconds();
            send.push_back(Send(protocol, job, nullptr));
            const double c1 = ThreadCpuSeconds();
            plain.push_back(PlainWrite(bytes, dir.filePath(QStringLiteral("plain.dat"))));
            const double c2 = ThreadCpuSeconds();
            cpuRatio.push_back((c1 - c0) / (c2 - c1));
            format.push_back(Send(protocol, job, nullptr, false));
        }
        const double mb = bytes.size() / 1e6;
        const double s = Median(send), p = Median(plain), f = Median(format);
        std::printf("%s, %d points, %.1f MB: send %.1f MB/s (%.3f s), plain write %.1f MB/s (%.3f s), ratio %.2f;"
                    " formatting alone %.3f s; processor time per round, ratio %.2f\n",
                    protocol == ProtocolQxf ? "QXF" : "HPGL", PointCount, mb, mb / s, s, mb / p, p, s / p, f,
                    Median(cpuRatio));
    }
    for (std::uint8_t protocol : {std::uint8_t(ProtocolGcode), std::uint8_t(ProtocolVevazoru)}) {
        const QString nbf = dir.filePath(QStringLiteral("job.nbf"));
        QByteArray bytes;
        SendGrouped(protocol, job, nbf, &bytes);
        for (int w = 0; w < 3; ++w)
            SendGrouped(protocol, job, nbf, nullptr);
        std::vector<double> send, plain, atomic;
        for (int r = 0; r < Runs; ++r) {
            send.push_back(SendGrouped(protocol, job, nbf, nullptr));
            plain.push_back(PlainWrite(bytes, dir.filePath(QStringLiteral("plain.dat"))));
            // The machine file is saved atomically (synced, renamed): its own floor.
            QElapsedTimer t;
            t.start();
            WriteFileAtomically(dir.filePath(QStringLiteral("atomic.nbf")), bytes);
            atomic.push_back(t.nsecsElapsed() / 1e9);
        }
        const double mb = bytes.size() / 1e6;
        const double s = Median(send), p = Median(plain), a = Median(atomic);
        std::printf("%s, %d points, %.1f MB: send %.1f MB/s (%.3f s), plain write %.1f MB/s (%.3f s), ratio %.2f",
                    protocol == ProtocolGcode ? "G-code" : "NBF", PointCount, mb, mb / s, s, mb / p, p, s / p);
        if (protocol == ProtocolVevazoru)
            std::printf("; atomic save of the same bytes %.1f MB/s (%.3f s), ratio %.2f", mb / a, a, s / a);
        std::printf("\n");
    }
    return 0;
}
