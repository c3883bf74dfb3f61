// Layout files: the header with text frames shown, the objects without
// characters and outline points, the texts emptied in the file and in the
// open job, no blocks behind the objects; read again like a job file.
#include "model/job_file_format.h"
#include "files/layout_file.h"

#include "files/job_file_test_fixture.h"

using namespace lx;
using namespace lx::test;

namespace {

class LayoutFile : public JobFileProgram {};

TBMObject &Add(TBMJob &job, std::uint8_t kind, QStringList lines = {}, int textFlag = -1)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->Lines = lines;
    for (int i = 0; i < lines.size(); ++i)
        o->Quantities << QStringLiteral("2");
    if (textFlag >= 0)
        o->TextFlags.Include(textFlag);
    o->Points = {{1, 2, 1}, {3, 4, 1}};
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

TEST_F(LayoutFile, HoldsNoCharactersOrOutlinesAndEmptiesTheTexts)
{
    TBMJob &job = *CurrentJob;
    job.Plate().Width = 12000;
    job.Plate().Height = 3000;
    job.Plate().Lines = {QStringLiteral("Platte")};
    Add(job, ObjectKind::DataHeader, {QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2")}, 0);
    Add(job, ObjectKind::Character, {QStringLiteral("Z")});
    Add(job, ObjectKind::DataHeader, {QStringLiteral("fest")}, 1);
    Add(job, ObjectKind::Outline);
    Add(job, ObjectKind::Polyline, {QStringLiteral("bleibt")});
    Add(job, ObjectKind::DataHeader, {QStringLiteral("Gruppe")});
    job.ShowTextFrames = 0;
    job.FileName = QDir(work).filePath(QStringLiteral("Vorlage.tlf"));
    int infoUpdates = 0;
    JobFileHooks.UpdateFileInfo = [&] { ++infoUpdates; };

    ASSERT_TRUE(SaveAsLayout(job, {}));
    EXPECT_EQ(infoUpdates, 1);
    EXPECT_EQ(job.Saved, 1);
    EXPECT_EQ(job.ShowTextFrames, 0);
    EXPECT_EQ(job.LayoutPlateWidth, 12000);
    // Texts and generated points of the plate and the text headers are gone in the open job.
    for (int i : {0, 1, 3}) {
        EXPECT_TRUE(job.Items(i).Lines.isEmpty()) << i;
        EXPECT_TRUE(job.Items(i).Quantities.isEmpty()) << i;
        EXPECT_TRUE(job.Items(i).Points.empty()) << i;
    }
    EXPECT_EQ(job.Items(5).Lines, QStringList{QStringLiteral("bleibt")});
    EXPECT_EQ(job.Items(6).Lines, QStringList{QStringLiteral("Gruppe")}) << "a user group is no text";
    EXPECT_EQ(job.Count(), 7);

    const QByteArray file = FileBytes(job.FileName);
    EXPECT_FALSE(file.contains("#STARTAJDATA"));
    TBMJob base;
    const std::unique_ptr<TJobFileContent> c = ReadJobFile(file, base, TBMObject(), {});
    EXPECT_EQ(c->Job.ShowTextFrames, 1);
    EXPECT_EQ(c->Job.StoredFileName, job.FileName);
    ASSERT_EQ(c->Job.Count(), 5);
    const std::uint8_t kinds[] = {ObjectKind::Plate, ObjectKind::DataHeader, ObjectKind::DataHeader,
                                  ObjectKind::Polyline, ObjectKind::DataHeader};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c->Job.Items(i).Kind, kinds[i]) << i;
    EXPECT_TRUE(c->Job.Items(1).Lines.isEmpty());
    EXPECT_TRUE(c->Job.Items(2).Lines.isEmpty());
    EXPECT_EQ(c->Job.Items(3).Points.size(), 2u);

    // Opened like a job file.
    auto read = NewJob();
    read->FileName = job.FileName;
    ASSERT_TRUE(LoadFromFile(*read));
    EXPECT_EQ(read->Count(), 5);
    EXPECT_EQ(read->Plate().Width, 12000);
}

TEST_F(LayoutFile, FailedWriteKeepsTheTexts)
{
    TBMJob &job = *CurrentJob;
    Add(job, ObjectKind::DataHeader, {QStringLiteral("Text")}, 1);
    job.FileName = QDir(work).filePath(QStringLiteral("fehlt/Vorlage.tlf"));
    job.Saved = 0;
    QString error;
    EXPECT_FALSE(SaveAsLayout(job, {}, &error));
    EXPECT_EQ(job.Items(1).Lines, QStringList{QStringLiteral("Text")});
    EXPECT_EQ(job.Saved, 0);
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(error.contains(job.FileName));
}

// Item 0 that is no plate would be dropped (kinds 6 and 9) or written as
// the plate; neither file could be read back, so nothing is written.
TEST_F(LayoutFile, JobWithoutPlateAsItemZeroIsNotWritten)
{
    for (std::uint8_t kind : {ObjectKind::Outline, ObjectKind::Character, ObjectKind::Polyline}) {
        TBMJob &job = *CurrentJob;
        job.Clear();
        job.Plate().Kind = kind;
        Add(job, ObjectKind::Polyline, {QStringLiteral("bleibt")});
        job.FileName = QDir(work).filePath(QStringLiteral("Vorlage%1.tlf").arg(kind));
        job.Saved = 0;
        notifier.clear();
        QString error;
        EXPECT_FALSE(SaveAsLayout(job, {}, &error)) << int(kind);
        EXPECT_FALSE(QFile::exists(job.FileName)) << int(kind);
        EXPECT_EQ(job.Saved, 0) << int(kind);
        EXPECT_EQ(notifier.count(), 1u) << int(kind);
        EXPECT_TRUE(error.contains(job.FileName)) << int(kind);
    }
}

} // namespace
