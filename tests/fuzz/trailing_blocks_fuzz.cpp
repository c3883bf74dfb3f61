// libFuzzer target: the blocks after a job's objects. The first byte picks
// the version, the rest are the blocks. What the reader accepts writes back,
// and that reads and writes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/bm_job.h"
#include "model/job_file_versions.h"
#include "model/job_trailing_blocks.h"
#include "platform/byte_stream.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

const int Versions[] = {JobVersion::Build408, JobVersion::Build407, JobVersion::Build406, JobVersion::Build405,
                        JobVersion::Build327, JobVersion::Build194};

std::unique_ptr<TBMJob> NewJob()
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job->AddObject(std::move(plate));
    // A named fixed text, which the Auto-Job block fills.
    auto text = std::make_unique<TBMObject>();
    text->Kind = ObjectKind::DataHeader;
    text->TextFlags.Include(1);
    text->Name = QStringLiteral("Kunde");
    text->Lines = {QStringLiteral("alt")};
    job->AddObject(std::move(text));
    return job;
}

// Null when the reader refuses.
std::unique_ptr<TBMJob> Read(const QByteArray &blocks, int version, TTrailingBlockExtras &extras)
{
    auto job = NewJob();
    ByteReader in(blocks);
    try {
        ReadTrailingBlocks(in, *job, extras, version);
    } catch (const StreamError &) {
        return nullptr;
    } catch (const JobFileFormatError &) {
        return nullptr;
    }
    return job;
}

QByteArray Write(const TBMJob &job, const TTrailingBlockExtras &extras, int version)
{
    ByteWriter out;
    try {
        WriteTrailingBlocks(out, job, extras, job.JobDataFileName, version);
    } catch (const JobFileWriteError &) {
        std::abort(); // what was read must be writable
    }
    return out.take();
}

// The blocks of the job fixtures, behind their last record.
std::vector<std::pair<QString, QByteArray>> FixtureSeeds()
{
    std::vector<std::pair<QString, QByteArray>> seeds;
    const QDir dir(QStringLiteral(LUDEX_SOURCE_DIR "/tests/data/jobfiles"));
    for (const QString &name : dir.entryList({QStringLiteral("*.qxf")}, QDir::Files)) {
        QFile json(dir.filePath(name + QStringLiteral(".json")));
        QFile data(dir.filePath(name));
        if (!json.open(QIODevice::ReadOnly) || !data.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject expect = QJsonDocument::fromJson(json.readAll()).object();
        const int version = expect.value(QStringLiteral("version")).toInt();
        const int end = expect.value(QStringLiteral("recordsEnd")).toInt();
        int pick = -1;
        for (int i = 0; i < int(std::size(Versions)); ++i)
            if (Versions[i] == version)
                pick = i;
        if (pick < 0 || end <= 0)
            continue;
        seeds.push_back({name + QStringLiteral(".blocks"), char(pick) + data.readAll().mid(end)});
    }
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::WriteSeeds(FixtureSeeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int version = Versions[data[0] % std::size(Versions)];
    const QByteArray blocks(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    TTrailingBlockExtras extras;
    const std::unique_ptr<TBMJob> first = Read(blocks, version, extras);
    if (!first)
        return 0;
    const QByteArray once = Write(*first, extras, version);
    TTrailingBlockExtras extras2;
    const std::unique_ptr<TBMJob> second = Read(once, version, extras2);
    if (!second)
        std::abort(); // what was written must read
    if (Write(*second, extras2, version) != once)
        std::abort();
    return 0;
}
