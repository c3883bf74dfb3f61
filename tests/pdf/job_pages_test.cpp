/*
 * Checks how a job is paged, how pages are added and deleted, and how PDF placeholder headers are
 * locked. TJobPages keeps the current page and a busy flag and reaches the text list through the
 * callbacks in TJobPageRows, which FakeRows backs with a plain vector so that the tests can read
 * the outcome. Row 0 is the header, so page n belongs to row n and the last page is the row count
 * minus one. The object tests work on the global CurrentJob, which the fixture fills before each
 * test and clears after it.
 */
#include "pdf/job_pages.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/pdf_object_lock.h"
#include "pdf/pdf_tools.h"

namespace lx {
namespace {

// A text list of rows of cells; row 0 is the header.
struct FakeRows {
    // Row 1 exists whatever dataRows says, because CopyListCells takes the list name and the date
    // from it.
    std::vector<QStringList> cells;
    int asked = 0;
    bool answer = false;

    explicit FakeRows(int dataRows)
    {
        cells.push_back({"", "Bezeichnung", "Datum"});
        cells.push_back({"1", "Liste Halle 3", "14.12.2026"});
        for (int r = 2; r <= dataRows; ++r)
            cells.push_back({QString::number(r), "", ""});
    }
    TJobPageRows Rows()
    {
        // The callbacks hold the this pointer and change cells in place, so the FakeRows must
        // outlive them and stay where it is.
        TJobPageRows r;
        r.RowCount = [this] { return int(cells.size()); };
        r.AppendRow = [this] { cells.push_back({"", "", ""}); };
        // The header and row 1 are never removed; with two rows left the call changes nothing.
        r.DeleteLastRow = [this] {
            if (cells.size() > 2)
                cells.pop_back();
        };
        r.CopyListCells = [this](int row) {
            cells[std::size_t(row)][1] = cells[1][1];
            cells[std::size_t(row)][2] = cells[1][2];
        };
        r.AskAppendPage = [this] {
            ++asked;
            return answer;
        };
        return r;
    }
};

TEST(JobPages, PreviousNeverGoesBelowPageOne)
{
    TJobPages pages;
    TPageView view;
    EXPECT_TRUE(pages.Previous(view));
    EXPECT_EQ(pages.CurrentPage, 1);
    pages.CurrentPage = 5;
    view.SheetPreview = true;
    // A step in sheet preview is a whole sheet: 5 - 6 would be page -1, so the result is held at
    // 1.
    view.CopiesPerSheet = 6;
    pages.Previous(view);
    EXPECT_EQ(pages.CurrentPage, 1);
    pages.CurrentPage = 3;
    pages.PartListBusy = true;
    EXPECT_FALSE(pages.Previous(view));
    EXPECT_EQ(pages.CurrentPage, 3);
}

TEST(JobPages, NextBehindTheLastPageAsks)
{
    // Page 3 is the last one of FakeRows(3). Declining keeps four rows and page 3; accepting
    // appends row 4 and moves to page 4.
    const struct {
        bool answer, pdfTab;
        int page, rows;
        QString copied;
    } cases[] = {
        {false, true, 3, 4, ""},
        {true, true, 4, 5, "Liste Halle 3"},
        {true, false, 4, 5, ""}, // the text-list tab is shown: nothing copied
    };
    for (const auto &c : cases) {
        FakeRows rows(3);
        rows.answer = c.answer;
        TJobPages pages;
        pages.CurrentPage = 3;
        TPageView view;
        view.TextListPageActive = !c.pdfTab;
        const TJobPages::NextResult result = pages.Next(rows.Rows(), view);
        EXPECT_EQ(rows.asked, 1);
        EXPECT_EQ(result, c.answer ? TJobPages::NextResult::Moved : TJobPages::NextResult::Declined);
        EXPECT_EQ(pages.CurrentPage, c.page);
        EXPECT_EQ(int(rows.cells.size()), c.rows);
        if (c.answer) {
            EXPECT_EQ(rows.cells[4][1], c.copied);
            EXPECT_EQ(rows.cells[4][2], c.copied.isEmpty() ? "" : "14.12.2026");
        }
        // The flag must be down after either answer, or the next step would return Busy.
        EXPECT_FALSE(pages.PartListBusy);
    }

    // Inside the list no question; busy: nothing.
    FakeRows rows(3);
    TJobPages pages;
    EXPECT_EQ(pages.Next(rows.Rows(), {}), TJobPages::NextResult::Moved);
    EXPECT_EQ(pages.CurrentPage, 2);
    EXPECT_EQ(rows.asked, 0);
    pages.PartListBusy = true;
    EXPECT_EQ(pages.Next(rows.Rows(), {}), TJobPages::NextResult::Busy);
    EXPECT_EQ(pages.CurrentPage, 2);
}

TEST(JobPages, SheetPreviewStepsBySheets)
{
    FakeRows rows(8);
    TJobPages pages;
    TPageView view;
    view.SheetPreview = true;
    view.CopiesPerSheet = 2 * 3;
    EXPECT_EQ(pages.Next(rows.Rows(), view), TJobPages::NextResult::Moved);
    // 1 + 6 = 7 lies within the eight pages, so nothing is asked. With six copies a sheet, page 6
    // still shows as sheet 1 and page 7 as sheet 2; without sheet preview the page number itself
    // is shown.
    EXPECT_EQ(pages.CurrentPage, 7);
    EXPECT_EQ(pages.ShownNumber(view), 2);
    EXPECT_EQ(rows.asked, 0);
    EXPECT_EQ(TJobPages::ShownNumber(6, view), 1);
    EXPECT_EQ(TJobPages::ShownNumber(6, TPageView{}), 6);
}

TEST(JobPages, NewPageCopiesTheListCells)
{
    FakeRows rows(2);
    TJobPages pages;
    // The fake would answer no, yet the page is added: AddNew does not depend on the question. The
    // new row's index 3 becomes the current page.
    pages.AddNew(rows.Rows());
    EXPECT_EQ(pages.CurrentPage, 3);
    ASSERT_EQ(rows.cells.size(), 4u);
    EXPECT_EQ(rows.cells[3][1], "Liste Halle 3");
}

class JobPagesObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentJob = std::make_unique<TBMJob>();
        // The plate takes index 0, which is why the loops over the placed objects start at 1.
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 50000;
        plate->Height = 30000;
        CurrentJob->AddObject(std::move(plate));
    }
    void TearDown() override { CurrentJob.reset(); }

    // The job owns the object. Callers keep the reference while they add more objects, so its
    // address must not change.
    TBMObject &AddPdf(int page, const QString &name)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->FontType = FontKind::PdfPage;
        o->Name = name;
        o->PDFData.JobPage = std::int16_t(page);
        o->PDFData.FileName = "/art/" + name + ".pdf";
        CurrentJob->AddObject(std::move(o));
        return CurrentJob->Items(CurrentJob->Count() - 1);
    }
    std::vector<std::pair<QString, int>> Objects() const
    {
        std::vector<std::pair<QString, int>> out;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            out.emplace_back(CurrentJob->Items(i).Name, CurrentJob->Items(i).PDFData.JobPage);
        return out;
    }
};

TEST_F(JobPagesObjects, DeletingAPageMovesTheLaterOnesDown)
{
    AddPdf(1, "a");
    AddPdf(2, "b");
    AddPdf(3, "c");
    AddPdf(0, "alle");
    FakeRows rows(3);
    TJobPages pages;
    pages.CurrentPage = 2;
    TPDFTools tools;
    // Deleting page 2 drops b and moves c from 3 to 2. An object with page 0 is neither removed
    // nor renumbered, so alle stays as it is.
    pages.DeleteCurrent(rows.Rows(), tools);
    const std::vector<std::pair<QString, int>> expected = {{"a", 1}, {"c", 2}, {"alle", 0}};
    EXPECT_EQ(Objects(), expected);
    EXPECT_EQ(rows.cells.size(), 3u) << "two data rows left";
    EXPECT_EQ(pages.CurrentPage, 2);

    // The last page: the current page follows the rows.
    pages.DeleteCurrent(rows.Rows(), tools);
    EXPECT_EQ(pages.CurrentPage, 1);
    EXPECT_EQ(rows.cells.size(), 2u);
    // One data row left: its objects go, the row stays.
    pages.DeleteCurrent(rows.Rows(), tools);
    const std::vector<std::pair<QString, int>> last = {{"alle", 0}};
    EXPECT_EQ(Objects(), last);
    EXPECT_EQ(rows.cells.size(), 2u);
    EXPECT_EQ(pages.CurrentPage, 1);
}

TEST_F(JobPagesObjects, LockTakesTheFirstMarkedPlaceholderHeader)
{
    const struct {
        int flag; // text flag of the header; -1 none (a plain PDF object)
        bool locks;
    } cases[] = {{0, true}, {1, true}, {-1, false}, {2, false}};
    for (const auto &c : cases) {
        SetUp();
        TBMObject &plain = AddPdf(1, "plain");
        TBMObject &header = AddPdf(1, "header");
        if (c.flag >= 0)
            header.TextFlags.Include(c.flag);
        // plain comes first in the job and is marked too, but it has no text flag 0 or 1 and is
        // passed over.
        plain.Marked = 1;
        header.Marked = 1;
        EXPECT_EQ(LockFirstMarkedPlaceholder(*CurrentJob), c.locks) << c.flag;
        EXPECT_EQ(header.PDFData.Locked, c.locks ? 1 : 0);
        EXPECT_EQ(plain.PDFData.Locked, 0);
        EXPECT_EQ(plain.Marked, 0);
        EXPECT_EQ(header.Marked, 0) << "the marks go in any case";
    }

    // Unmarked headers stay open; unlock clears every lock.
    SetUp();
    TBMObject &a = AddPdf(1, "a");
    a.TextFlags.Include(0);
    EXPECT_FALSE(LockFirstMarkedPlaceholder(*CurrentJob));
    a.PDFData.Locked = 1;
    AddPdf(2, "b").PDFData.Locked = 1;
    AddPdf(2, "c");
    // The result counts the locks that were cleared: a and b, not the open c.
    EXPECT_EQ(UnlockPlaceholders(*CurrentJob), 2);
    for (int i = 1; i < CurrentJob->Count(); ++i)
        EXPECT_EQ(CurrentJob->Items(i).PDFData.Locked, 0);
}

} // namespace
} // namespace lx
