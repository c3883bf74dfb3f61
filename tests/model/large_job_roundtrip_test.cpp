// A job of 10,000 objects with every stored field set writes, reads back
// with equal fields and writes again to the same bytes.
#include "model/job_file_format.h"
#include "model/job_file_versions.h"

#include "model/job_file_test_support.h"

using namespace lx;
using namespace lx::test;

namespace {

constexpr int Objects = 10000;

void FillLargeJob(TBMJob &job)
{
    auto plate = RichObject(ObjectKind::Plate, 0);
    plate->Width = 60000;
    plate->Height = 40000;
    job.AddObject(std::move(plate));
    const std::uint8_t kinds[] = {ObjectKind::Polyline, ObjectKind::DataHeader, ObjectKind::Character,
                                  ObjectKind::Rectangle, ObjectKind::Circle, ObjectKind::DrillMark};
    for (int i = 1; i <= Objects; ++i) {
        auto o = RichObject(kinds[i % 6], i % 97);
        o->XL += i;
        o->Group = i / 10;
        if (i % 7 == 0)
            o->Extension.SetInt32(1, i); // a few with extension values of their own
        if (i % 11 == 0)
            o->Extension.SetText(17, QStringLiteral("Wert %1").arg(i));
        job.AddObject(std::move(o));
    }
}

} // namespace

TEST(LargeJobRoundTrip, TenThousandObjectsReadBackEqualAndRewriteToTheSameBytes)
{
    TBMJob job;
    FillLargeJob(job);
    TJobFileSources sources;
    sources.Header.MarkerBlock1 = QByteArray(28, '\x01');
    sources.Header.Preview = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
    sources.Header.Preview.fill(Qt::white);
    const QByteArray data = WriteJobFile(job, sources, JobVersion::Current, true);

    TBMJob base;
    const TBMObject baseDefault;
    const std::unique_ptr<TJobFileContent> c = ReadJobFile(data, base, baseDefault, {});
    ASSERT_EQ(c->Job.Count(), job.Count());
    int differing = 0;
    for (int i = 0; i < job.Count() && differing < 5; ++i) {
        const QJsonObject want = ObjectJson(job.Items(i));
        const QJsonObject got = ObjectJson(c->Job.Items(i));
        if (!SameJson(got, want)) {
            ++differing;
            ADD_FAILURE() << "object " << i << ": " << Show(got) << "\ninstead of " << Show(want);
        }
    }
    EXPECT_EQ(c->Job.Items(9999).Extension.Text(17), QStringLiteral("Wert 9999"));
    EXPECT_EQ(c->Job.Items(9997).Extension, job.Items(9997).Extension); // the rich object's own values
    EXPECT_EQ(c->Job.Items(9996).Extension.Int32(1), 9996);

    TJobFileSources again;
    again.Header = c->Header;
    again.StoredFileName = c->Job.StoredFileName;
    again.Machine = c->Machine;
    again.DefaultObject = &c->DefaultObject;
    again.Trailing = c->Trailing;
    const QByteArray rewritten = WriteJobFile(c->Job, again, JobVersion::Current, true);
    EXPECT_EQ(rewritten.size(), data.size());
    EXPECT_TRUE(rewritten == data);
}
