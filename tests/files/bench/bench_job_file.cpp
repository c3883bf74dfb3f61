// Loads and saves jobs of 1,000, 10,000 and 100,000 object records and
// prints the median times beside their baselines measured in the same run:
// reading the same bytes into memory already in use (goal: load within 3x;
// the read into a fresh buffer, which pays for its page faults, is shown
// too) and writing them durably, with fdatasync and rename (goal: save
// within 1.5x).
// Not a test: run build/bin/bench_job_file [objects].
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "model/bm_job.h"
#include "model/program_state.h"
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
    for (int i = 0; i < objects; ++i) {
        auto o = std::make_unique<TBMObject>();
        switch (i % 10) {
        case 0: case 1: case 2: case 3:
            o->Kind = ObjectKind::Character;
            o->TrueType = 0;
            o->FontName = QStringLiteral("Norm West 1L (1451-3).QV2");
            o->Lines = {QString(QChar(u'A' + i % 26))};
            break;
        case 4: case 5: case 6: {
            o->Kind = ObjectKind::Polyline;
            for (int p = 0; p < 20; ++p)
                o->Points.push_back({i + p * 10, i - p * 10, std::uint8_t(p % 2)});
            break;
        }
        case 7: case 8:
            o->Kind = ObjectKind::DataHeader;
            o->TextFlags.Include(1);
            o->TrueType = 0;
            o->FontName = QStringLiteral("Norm West 1L (1451-3).QV2");
            o->Lines = {QStringLiteral("Zeile %1").arg(i), QStringLiteral("zwei"), QStringLiteral("drei")};
            break;
        default:
            o->Kind = ObjectKind::Character;
            o->TrueType = 1;
            o->FontName = QStringLiteral("Arial");
            o->Lines = {QStringLiteral("x")};
            break;
        }
        o->XL = i;
        o->XR = i + 100;
        o->Group = i / 10;
        job->AddObject(std::move(o));
    }
    return job;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Millis(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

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

// The baseline of a save: the same bytes to a temporary file, fdatasync, rename.
bool DurableWrite(const QString &path, const QByteArray &bytes)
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
    const bool ok = ::fdatasync(fd) == 0;
    ::close(fd);
    return ok && ::rename(tmp.constData(), QFile::encodeName(path).constData()) == 0;
}

bool Run(const QTemporaryDir &dir, int objects, int runs)
{
    std::unique_ptr<TBMJob> job = BigJob(objects);
    job->FileName = dir.filePath(QStringLiteral("big%1.qxf").arg(objects));
    const QString rawPath = dir.filePath(QStringLiteral("raw%1.qxf").arg(objects));
    std::vector<double> saves, loads, reads, inUse, writes;
    std::vector<char> buffer;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        if (!SaveToFile(*job, {}))
            return false;
        saves.push_back(Millis(t));

        QByteArray bytes;
        t.restart();
        if (!RawRead(job->FileName, bytes))
            return false;
        reads.push_back(Millis(t));

        if (buffer.empty() && !InUseRead(job->FileName, buffer))
            return false;
        t.restart();
        if (!InUseRead(job->FileName, buffer))
            return false;
        inUse.push_back(Millis(t));

        t.restart();
        if (!DurableWrite(rawPath, bytes))
            return false;
        writes.push_back(Millis(t));

        auto read = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        read->AddObject(std::move(plate));
        read->FileName = job->FileName;
        t.restart();
        if (!LoadFromFile(*read) || read->Count() != objects + 1)
            return false;
        loads.push_back(Millis(t));
    }
    const double save = Median(saves), load = Median(loads), read = Median(reads), write = Median(writes);
    const double warm = Median(inUse);
    std::printf("%d object records, %lld bytes, median of %d runs:\n", objects, QFileInfo(job->FileName).size(), runs);
    std::printf("  load %8.1f ms   read into memory in use    %7.1f ms   ratio %5.2f (goal 3)\n", load, warm,
                load / warm);
    std::printf("                  read into a fresh buffer   %7.1f ms   ratio %5.2f\n", read, load / read);
    std::printf("  save %8.1f ms   write + fdatasync + rename %7.1f ms   ratio %5.2f (goal 1.5)\n", save, write,
                save / write);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    JobFileHooks.InstalledEngravingFonts = [] { return QStringList{QStringLiteral("Norm West 1L (1451-3).QV2")}; };
    DefaultObject = std::make_unique<TBMObject>();
    if (argc > 1)
        return Run(dir, std::atoi(argv[1]), 7) ? 0 : 1;
    for (auto [objects, runs] : {std::pair{1000, 9}, std::pair{10000, 7}, std::pair{100000, 3}})
        if (!Run(dir, objects, runs))
            return 1;
    return 0;
}
