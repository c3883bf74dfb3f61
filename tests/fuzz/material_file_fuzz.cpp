// libFuzzer target: material files (.lqt, an INI file). Whatever a file
// holds, the values read write out with fresh codes and read back equal, and
// the codes then match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include "files/material_file.h"
#include "model/bm_job.h"
#include "platform/ini_file.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

// Input and read-back jobs both start here, with one plate and otherwise default values, so a
// difference that Same finds comes from the files and not from the starting state.
std::unique_ptr<TBMJob> NewJob()
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job->AddObject(std::move(plate));
    return job;
}

// Exact equality with no tolerance: a value that shifts on its way through the text of the file
// counts as a failure. The codes are computed anew from each job.
bool Same(const TBMJob &a, const TBMJob &b)
{
    const TBMObject &p = a.Plate(), &q = b.Plate();
    return a.MaterialType == b.MaterialType && a.MaterialColor == b.MaterialColor &&
           a.SurfaceColor == b.SurfaceColor && p.Radius == q.Radius && p.BorderKind == q.BorderKind &&
           p.UXL == q.UXL && p.UXR == q.UXR && p.UYL == q.UYL && p.UYR == q.UYR && p.Width == q.Width &&
           p.Height == q.Height && MaterialCode1(a) == MaterialCode1(b) && MaterialCode2(a) == MaterialCode2(b);
}

QByteArray Seed()
{
    auto job = NewJob();
    job->Plate().Width = 80000;
    job->Plate().Height = 30000;
    job->Plate().Radius = 300;
    job->Plate().UXL = 100;
    job->MaterialType = 3;
    const QString path = QDir(fuzz::ScratchDir()).filePath(QStringLiteral("seed.lqt"));
    // An older file of this name goes first, so the seed holds this one write alone.
    QFile::remove(path);
    WriteMaterialFile(*job, path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::WriteSeeds({{"plate.lqt", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString in = QDir(fuzz::ScratchDir()).filePath(QStringLiteral("in.lqt"));
    const QString out = QDir(fuzz::ScratchDir()).filePath(QStringLiteral("out.lqt"));
    {
        // The block ends the QFile's life, which flushes and closes it before ReadMaterialFile
        // opens the same path.
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    auto job = NewJob();
    // The result is left unchecked, because arbitrary bytes need not carry matching codes.
    // Whatever values job holds now are the reference for the round trip.
    ReadMaterialFile(*job, in);
    // The name is the same for each input of this process, so the previous run's file would still
    // be there.
    QFile::remove(out);
    try {
        WriteMaterialFile(*job, out);
    } catch (const IniWriteError &) {
        std::abort();
    }
    auto again = NewJob();
    if (!ReadMaterialFile(*again, out))
        std::abort(); // fresh codes must match the values written
    if (!Same(*job, *again))
        std::abort();
    return 0;
}
