// A job file whose object count or blocks after the objects are damaged is
// refused, in every version the program writes, instead of being read as
// a smaller job: a wrong count, an Auto-Job block without its end, a cut
// marker, a newest-version file that ends before, inside or behind its
// blocks.
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/job_trailing_blocks.h"
#include "platform/byte_stream.h"

#include <limits>

#include "model/job_file_test_support.h"

using namespace lx;
using namespace lx::test;

namespace {

// Every object kind a job holds after its plate, named fixed texts for the
// Auto-Job block and a value in every block after the objects.
void FillDamageJob(TBMJob &job)
{
    FillRichJob(job);
    const std::uint8_t kinds[] = {ObjectKind::DataHeader, ObjectKind::Polyline, ObjectKind::Circle,
                                  ObjectKind::Character,  ObjectKind::Rectangle, ObjectKind::Picture,
                                  ObjectKind::Outline,    ObjectKind::DrillHole, ObjectKind::DrillMark};
    for (int i = 0; i < 27; ++i)
        job.AddObject(RichObject(kinds[i % 9], 10 + i));
    for (const char *name : {"Kunde", "Auftrag"}) {
        auto field = std::make_unique<TBMObject>();
        field->Kind = ObjectKind::DataHeader;
        field->TextFlags.Include(1);
        field->Name = QLatin1String(name);
        field->FieldKind = 1;
        field->Placeholder = QStringLiteral("Wert ✓");
        job.AddObject(std::move(field));
    }
    TPDFListEntry entry;
    entry.PositionName = QStringLiteral("1");
    entry.FilePath = QStringLiteral("C:\\p\\a.pdf");
    entry.Quantity = 2;
    job.PDFPartList = {entry};
    job.PrinterDriverSettings = {QStringLiteral("[Treiber]"), QStringLiteral("Papier=A4")};
    job.PrintMarksHeaderText = 1;
    job.BorderAllowance = 300;
    job.CustomerName = QStringLiteral("Kunde K");
    job.ArticleNo = QStringLiteral("A-1");
    job.JobWorksteps = {QStringLiteral("1#Gravur#5#0#0#0#0")};
}

TJobFileSources DamageSources(const TBMJob &job)
{
    TJobFileSources s;
    s.Header.MarkerBlock1 = QByteArray(MarkerBlock1Size, '\x02');
    s.StoredFileName = QStringLiteral("C:\\Jobs\\damaged.qxf");
    s.Machine.XOrigin = job.XOrigin;
    s.Machine.YOrigin = job.YOrigin;
    s.Trailing.MarkerBlock2 = QByteArray(MarkerBlock2Size, '\x05');
    s.Trailing.Counter = {std::uint8_t(1), 24, std::uint8_t(1)};
    return s;
}

// A saved job and where its parts stand.
struct DamageSavedJob {
    QByteArray file;
    qsizetype countAt = 0;   // the object count
    qsizetype recordsEnd = 0; // where the blocks after the objects begin
};

DamageSavedJob SaveDamageJob(const TBMJob &job, int version)
{
    const TJobFileSources s = DamageSources(job);
    DamageSavedJob saved;
    saved.file = WriteJobFile(job, s, version, true);
    ByteWriter header;
    WriteJobFileHeader(header, job, s, version);
    saved.countAt = header.size();
    saved.recordsEnd = WriteJobFile(job, s, version, false).size();
    return saved;
}

std::unique_ptr<TJobFileContent> ReadDamaged(const QByteArray &data)
{
    const TBMObject baseDefault;
    return ReadJobFile(data, TBMJob(), baseDefault, {});
}

QByteArray DamageWithCount(QByteArray file, qsizetype at, std::int32_t count)
{
    ByteWriter w;
    w.i32(count);
    file.replace(at, 4, w.data());
    return file;
}

// The versions the program writes: Save, Save As "V 2.60" and "V 1.86",
// Export; and the two older tags that carry the part list.
constexpr int DamageVersions[] = {JobVersion::Current, JobVersion::Build407, JobVersion::Build406,
                                   JobVersion::Build405, JobVersion::Build403, JobVersion::Build327};

bool DamageCarriesEveryBlock(int version)
{
    return version >= JobVersion::Build406;
}

TEST(DamagedJobFile, ACountBelowTheRecordsTheFileHoldsIsRefused)
{
    TBMJob job;
    FillDamageJob(job);
    const std::int32_t objects = job.Count();
    for (int v : DamageVersions) {
        const DamageSavedJob saved = SaveDamageJob(job, v);
        ASSERT_EQ(ReadDamaged(saved.file)->Job.Count(), objects) << v;
        ASSERT_EQ(ReadDamaged(DamageWithCount(saved.file, saved.countAt, objects))->Job.Count(), objects) << v;
        const std::int32_t counts[] = {0, -1, std::numeric_limits<std::int32_t>::min(), 1, 2, objects - 1};
        for (std::int32_t count : counts) {
            EXPECT_THROW(ReadDamaged(DamageWithCount(saved.file, saved.countAt, count)), JobFileFormatError)
                << "version " << v << ", count " << count;
        }
    }
    // A job of its plate alone is a count of 1 and reads.
    TBMJob plateOnly;
    plateOnly.AddObject(RichObject(ObjectKind::Plate, 0));
    for (int v : DamageVersions) {
        EXPECT_EQ(ReadDamaged(SaveDamageJob(plateOnly, v).file)->Job.Count(), 1) << v;
        EXPECT_EQ(ReadDamaged(WriteJobFile(plateOnly, DamageSources(plateOnly), v, false))->Job.Count(), 1) << v;
    }
}

TEST(DamagedJobFile, CutBlocksAreRefusedAndWholeOnesRead)
{
    TBMJob job;
    FillDamageJob(job);
    for (int v : DamageVersions) {
        const DamageSavedJob saved = SaveDamageJob(job, v);
        const QByteArray &file = saved.file;
        const qsizetype autoJob = saved.recordsEnd + 5;
        ASSERT_EQ(file.mid(autoJob, 13), QByteArray("\x0c#STARTAJDATA"));
        const qsizetype registry = file.indexOf(QByteArray("\x0aPRINTERREG", 11), saved.recordsEnd);
        const qsizetype jobData = file.indexOf(QByteArray("\x07JobDATA", 8), saved.recordsEnd);
        ASSERT_GT(registry, autoJob);
        ASSERT_GT(jobData, registry);
        struct Cut {
            const char *where;
            qsizetype keep;
            bool everyVersion; // the block is read in every version
        } const cuts[] = {
            {"after the first Auto-Job entry", autoJob + 256 + 256 + 1 + 256, true},
            {"inside the Auto-Job end", file.indexOf("#EOFAJDATA", autoJob) + 100, true},
            {"inside the Auto-Job marker", autoJob + 100, false},
            {"inside the printer-driver marker", registry + 100, false},
            {"right after the printer-driver lines", registry + 256 + 4 + 2 * 256, false},
            {"inside the \"JobDATA\" marker", jobData + 100, false},
            {"right after the \"JobDATA\" marker", jobData + 256, false},
        };
        for (const Cut &cut : cuts) {
            if (!cut.everyVersion && !DamageCarriesEveryBlock(v))
                continue;
            EXPECT_THROW(ReadDamaged(file.left(cut.keep)), JobFileFormatError)
                << "version " << v << ", cut " << cut.where;
        }
        // The whole file and the backup twin, which ends behind its records, read.
        const std::unique_ptr<TJobFileContent> whole = ReadDamaged(file);
        EXPECT_EQ(whole->Job.Items(job.Count() - 1).Placeholder, QStringLiteral("Wert ✓")) << v;
        EXPECT_EQ(whole->Trailing.Counter.StartWith, 24) << v;
        EXPECT_EQ(whole->Job.CustomerName, DamageCarriesEveryBlock(v) ? QStringLiteral("Kunde K") : QString()) << v;
        EXPECT_EQ(whole->Job.PrinterDriverSettings.size(), DamageCarriesEveryBlock(v) ? 2 : 0) << v;
        EXPECT_EQ(ReadDamaged(file.left(saved.recordsEnd))->Job.Count(), job.Count()) << v;
        if (!DamageCarriesEveryBlock(v))
            continue;
        EXPECT_THROW(ReadDamaged(file + QByteArray(1, '\0')), JobFileFormatError) << v << ": a byte behind the blocks";
        // Every cut between the backup twin's end and the file's end.
        int accepted = 0;
        for (qsizetype keep = saved.recordsEnd + 1; keep < file.size(); keep += 37) {
            try {
                ReadDamaged(file.left(keep));
                ++accepted;
                ADD_FAILURE() << "version " << v << ": the file cut to " << keep << " of " << file.size()
                              << " bytes was read";
            } catch (const JobFileFormatError &) {
            }
            if (accepted > 3)
                break;
        }
    }
}

} // namespace
