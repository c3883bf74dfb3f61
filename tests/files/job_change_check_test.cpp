// The digest that tells whether the user changed a job: what only the
// display changes (the selection's marks and mark numbers, the outline boxes
// a paint leaves, the marks and widths of the text list's columns, the
// text-frame and tool-simulation switches) leaves it as it was, every change
// of the job's content changes it, and a save still writes all of those
// values as before.
#include <algorithm>
#include <array>
#include <functional>

#include "model/job_file_content.h"
#include "model/sheet_matrix.h"
#include "platform/byte_stream.h"
#include "texts/text_table_block.h"

#include "files/job_file_test_fixture.h"

using namespace lx;
using namespace lx::test;

namespace {

class JobChangeCheck : public JobFileProgram {
protected:
    static constexpr int Loose = 1, Header = 2, First = 3, Second = 4;

    // A square, and a group of two squares under its header.
    static std::unique_ptr<TBMJob> Sign()
    {
        std::unique_ptr<TBMJob> job = NewJob();
        job->Plate().Width = job->Plate().XR = 10000;
        job->Plate().Height = job->Plate().YR = 5000;
        const auto square = [&](std::int32_t x, std::int32_t group, std::int32_t index) {
            auto o = std::make_unique<TBMObject>();
            o->Kind = ObjectKind::Polyline;
            o->Points = {{x, 100, 0}, {x + 500, 100, 1}, {x + 500, 600, 1}, {x, 600, 1}, {x, 100, 1}};
            o->BoundsFromPoints();
            o->UXL = o->XL, o->UYL = o->YL, o->UXR = o->XR, o->UYR = o->YR;
            o->Group = group;
            o->GroupIndex = index;
            job->AddObject(std::move(o));
        };
        square(100, 0, 1);
        auto header = std::make_unique<TBMObject>();
        header->Kind = ObjectKind::DataHeader;
        header->Group = 7;
        header->GroupIndex = 0;
        job->AddObject(std::move(header));
        square(1100, 7, 1);
        square(2100, 7, 2);
        job->FileName = QStringLiteral("Schild.qxf");
        return job;
    }

    void SetUp() override
    {
        JobFileProgram::SetUp();
        FreshListAndSheet();
    }

    // A text list with two named columns, one row filled, and the sheet's
    // values as a new program has them.
    static void FreshListAndSheet()
    {
        ResetTextList(TextList(), {});
        TTextListGrid &list = TextList();
        list.SetSize(3, 3);
        list.SetCell(1, 0, QStringLiteral("Name"));
        list.SetCell(2, 0, QStringLiteral("Preis*"));
        list.SetCell(1, 1, QStringLiteral("Anna"));
        list.SetCell(2, 1, QStringLiteral("12"));
        SheetMatrix = TMatrixObj();
    }
};

struct Change {
    const char *what;
    std::function<void(TBMJob &)> make;
};

// As the selection leaves them after a rubber band: every object marked,
// the loose square and the group's header numbered in the order marked.
void MarkEverything(TBMJob &job)
{
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 1;
    job.Items(1).GroupIndex = 2;
    job.Items(2).GroupIndex = 1;
}

const Change DisplayOnly[] = {
    {"a rubber band marks every object", MarkEverything},
    {"a click marks the loose square, mark number 3",
     [](TBMJob &job) {
         job.Items(1).Marked = 1;
         job.Items(1).GroupIndex = 3;
     }},
    {"a paint at another zoom leaves other outline boxes",
     [](TBMJob &job) {
         for (int i = 1; i < job.Count(); ++i) {
             TBMObject &o = job.Items(i);
             o.UXL -= 7, o.UYL -= 7, o.UXR += 9, o.UYR += 9;
         }
     }},
    {"a selected variable text marks the columns it reads",
     [](TBMJob &) {
         TextList().SetCell(1, 0, QStringLiteral("*Name"));
         TextList().SetCell(2, 0, QStringLiteral("*Preis*"));
     }},
    {"a column of the text list widened", [](TBMJob &) { TextList().SetColWidth(1, 140); }},
    {"F2 and F3",
     [](TBMJob &job) {
         job.ShowTextFrames = !job.ShowTextFrames;
         job.ToolSimulation = !job.ToolSimulation;
     }},
};

TEST_F(JobChangeCheck, WhatOnlyTheDisplayChangesIsNoChange)
{
    for (const Change &c : DisplayOnly) {
        SCOPED_TRACE(c.what);
        FreshListAndSheet();
        const std::unique_ptr<TBMJob> job = Sign();
        const QByteArray before = JobContentDigest(*job);
        ASSERT_FALSE(before.isEmpty());
        c.make(*job);
        EXPECT_EQ(JobContentDigest(*job).toHex().toStdString(), before.toHex().toStdString());
    }
}

TEST_F(JobChangeCheck, EveryChangeOfTheContentIsOne)
{
    const Change changes[] = {
        {"the loose square moved",
         [](TBMJob &job) {
             TBMObject &o = job.Items(Loose);
             for (TPolyPoint &p : o.Points)
                 p.X += 10;
             o.XL += 10;
             o.XR += 10;
         }},
        {"only its bounds moved", [](TBMJob &job) { job.Items(Loose).XR += 1; }},
        {"the group's squares swapped in its order",
         [](TBMJob &job) { std::swap(job.Items(First).GroupIndex, job.Items(Second).GroupIndex); }},
        {"the loose square grouped", [](TBMJob &job) { job.Items(Loose).Group = 7; }},
        {"a colour", [](TBMJob &job) { job.Items(Second).FillColor = 0xFF; }},
        {"the header's name", [](TBMJob &job) { job.Items(Header).Name = QStringLiteral("Gruppe"); }},
        {"the plate's width", [](TBMJob &job) { job.Plate().Width = job.Plate().XR = 7700; }},
        {"the plate's left margin", [](TBMJob &job) { job.Plate().UXL = 500; }},
        {"a square deleted", [](TBMJob &job) { job.TakeObject(Loose); }},
        {"a cell of the text list", [](TBMJob &) { TextList().SetCell(1, 1, QStringLiteral("Bernd")); }},
        {"a column's name", [](TBMJob &) { TextList().SetCell(1, 0, QStringLiteral("Vorname")); }},
        {"a row of the text list", [](TBMJob &) { TextList().SetRowCount(4); }},
        {"a sheet value", [](TBMJob &) { SheetMatrix.SetMember(SheetHeaderMembers[0], 3); }},
        {"the customer", [](TBMJob &job) { job.JobInfo[0] = QStringLiteral("Kunde"); }},
        {"the password", [](TBMJob &job) { job.Password = QStringLiteral("geheim"); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        FreshListAndSheet();
        std::unique_ptr<TBMJob> job = Sign();
        // Marked and painted first, as the user's window leaves a job.
        MarkEverything(*job);
        const QByteArray before = JobContentDigest(*job);
        ASSERT_FALSE(before.isEmpty());
        c.make(*job);
        EXPECT_NE(JobContentDigest(*job), before);
    }
}

// Where a job holds nothing that only the display changes, the check reads
// the bytes a save writes: no other field escapes it.
TEST_F(JobChangeCheck, WithNothingOfTheDisplayTheCheckReadsTheBytesASaveWrites)
{
    const JobFixture f = Fixture(QStringLiteral("v38_LUDEX_BM3.0_BUILD-408.qxf"));
    const std::unique_ptr<TJobFileContent> read = ReadJobFile(f.data, *NewJob(), TBMObject(), {});
    TBMJob &job = read->Job;
    ASSERT_GT(job.Count(), 5);
    job.ShowTextFrames = 0;
    job.ToolSimulation = 0;
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        o.Marked = 0;
        if (o.Group == 0 || o.Kind == ObjectKind::DataHeader)
            o.GroupIndex = 0;
        if (o.Kind != ObjectKind::Plate)
            o.UXL = o.UXR = o.UYL = o.UYR = 0;
    }
    TJobFileSources sources;
    sources.Header = read->Header;
    sources.Machine = read->Machine;
    sources.Trailing = read->Trailing;
    ByteWriter content;
    WriteJobFileContent(content, job, sources, read->Version);
    const QByteArray saved = WriteJobFile(job, sources, read->Version, true);
    EXPECT_GT(saved.size(), 20000);
    EXPECT_TRUE(content.data() == saved) << "differs from byte "
                                         << std::mismatch(saved.begin(), saved.end(), content.data().begin(),
                                                          content.data().end())
                                                    .first -
                                                saved.begin();
}

// A save writes the marks, the mark numbers, the outline boxes, the column
// marks and widths and the switches as they stand.
TEST_F(JobChangeCheck, ASaveStillWritesWhatTheCheckLeavesOut)
{
    std::unique_ptr<TBMJob> job = Sign();
    for (const Change &c : DisplayOnly)
        c.make(*job);
    job->FileName = QDir(work).filePath(QStringLiteral("markiert.qxf"));
    ASSERT_TRUE(SaveToFile(*job, {})) << notifier.last().text.toStdString();
    const QByteArray saved = FileBytes(job->FileName);
    const std::unique_ptr<TJobFileContent> read = ReadJobFile(saved, *NewJob(), TBMObject(), {});
    ASSERT_EQ(read->Job.Count(), job->Count());
    for (int i = 1; i < job->Count(); ++i) {
        SCOPED_TRACE(i);
        const TBMObject &o = read->Job.Items(i), &was = job->Items(i);
        EXPECT_EQ(o.Marked, 1);
        EXPECT_EQ(o.GroupIndex, was.GroupIndex);
        EXPECT_EQ((std::array{o.UXL, o.UYL, o.UXR, o.UYR}), (std::array{was.UXL, was.UYL, was.UXR, was.UYR}));
    }
    EXPECT_EQ(read->Job.ShowTextFrames, job->ShowTextFrames);
    EXPECT_EQ(read->Job.ToolSimulation, job->ToolSimulation);
    EXPECT_EQ(read->Header.TextTable, TextTableBlockFromGrid(TextList()));
    EXPECT_TRUE(read->Header.TextTable.Cell(1, 0).startsWith(QStringLiteral("*Name:#140")))
        << read->Header.TextTable.Cell(1, 0).toStdString();
}

} // namespace
