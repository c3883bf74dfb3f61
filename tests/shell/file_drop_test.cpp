// Files dropped on the main window: into the text list's cells, or as PDF
// pages into the part list.
#include <gtest/gtest.h>

#include <map>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "shell/file_commands.h"
#include "support/scripted_notifier.h"

using namespace lx;

namespace {

// A text-list grid of cells.
struct FakeGrid {
    int rows = 7; // the header row and six data rows
    // Keyed by column, then row. Only cells that were written appear, so comparing the whole map
    // also shows stray writes.
    std::map<std::pair<int, int>, QString> cells;
    std::pair<int, int> current{-1, -1};
    int appended = 0;

    TTextListDropTarget Target()
    {
        // The callbacks hold a pointer to this grid, so the target must not outlive it.
        TTextListDropTarget t;
        t.RowCount = [this] { return rows; };
        t.SetCurrentCell = [this](int c, int r) { current = {c, r}; };
        t.SetCell = [this](int c, int r, const QString &text) {
            // A failed ASSERT leaves only this lambda, so the text is not stored but the test runs
            // on.
            ASSERT_LT(r, rows) << "a cell beyond the grid";
            cells[{c, r}] = text;
        };
        t.AppendRow = [this] {
            ++rows;
            ++appended;
        };
        return t;
    }
};

class FileDrop : public ::testing::Test {
protected:
    test::ScriptedNotifier notifier;
    FakeGrid grid;
    std::map<QString, int> pages;
    int partListRefreshed = 0;

    void SetUp() override
    {
        // CurrentJob is global, so each test gets a new job with a plate and TearDown() resets the
        // program state for the next one.
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        CurrentJob->AddObject(std::move(plate));
    }
    void TearDown() override { ResetProgramState(); }

    // Without targets both service callbacks stay empty, which is the case the last test needs.
    TFileCommands Commands(bool withTargets)
    {
        TFileCommandWindow window;
        window.RefreshPartList = [this] { ++partListRefreshed; };
        TFileCommandServices services;
        if (withTargets) {
            services.TextListDropTarget = [this] { return grid.Target(); };
            // The count() check keeps operator[] from adding unknown paths to the map; such a file
            // has 0 pages.
            services.PdfPageCount = [this](const QString &path) { return pages.count(path) ? pages[path] : 0; };
        }
        return TFileCommands(window, services);
    }

    QStringList PartNames() const
    {
        QStringList names;
        for (const TPDFListEntry &e : CurrentJob->PDFPartList)
            names << e.PositionName;
        return names;
    }
};

TEST_F(FileDrop, FilesFillTheColumnDownwardsAndAddRowsOnlyAsNeeded)
{
    TFileCommands commands = Commands(true);
    // The drop place is column 2, row 5. Rows 0 to 6 exist, so the first two files fit and only
    // the third, for row 7, needs a new row.
    commands.HandleDropFiles({"/a/1.pdf", "/a/2.pdf", "/a/3.pdf"}, {true, 2, 5});
    const std::map<std::pair<int, int>, QString> filled = {
        {{2, 5}, "/a/1.pdf"}, {{2, 6}, "/a/2.pdf"}, {{2, 7}, "/a/3.pdf"}};
    EXPECT_EQ(grid.cells, filled);
    EXPECT_EQ(grid.appended, 1);
    EXPECT_EQ(grid.rows, 8);

    // Headers and places outside the cells take nothing.
    grid.cells.clear();
    // The row number column, the header row and a place outside any cell, in this order.
    for (const TDropPlace place : {TDropPlace{true, 0, 3}, TDropPlace{true, 2, 0}, TDropPlace{true, -1, -1}})
        commands.HandleDropFiles({"/a/1.pdf"}, place);
    EXPECT_TRUE(grid.cells.empty());
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(FileDrop, PdfPagesEnterThePartListUnderTheirPositions)
{
    TFileCommands commands = Commands(true);
    pages = {{"/p/one.pdf", 1}, {"/p/four.pdf", 4}, {"/p/two.pdf", 2}};
    CurrentJob->AddPDFEntry("/p/four.pdf", 1, false, {}, {}, "12#1", {});
    CurrentJob->AddPDFEntry("/p/other.pdf", 1, false, {}, {}, "14", {});

    // The single page of one.pdf gets "--" and notes.txt adds nothing. The pages of four.pdf reuse
    // position 12 from its existing entry, and two.pdf takes 15, the number after 14.
    commands.HandleDropFiles({"/p/one.pdf", "/p/notes.txt", "/p/four.pdf", "/p/two.pdf"}, {false, 0, 0});
    EXPECT_EQ(PartNames(), (QStringList{"12#1", "14", "--", "12#1", "12#2", "12#3", "12#4", "15#1", "15#2"}));
    // One refresh for the whole drop, not one for each file or page.
    EXPECT_EQ(partListRefreshed, 1);
}

TEST_F(FileDrop, WithoutTheListsTheDropSaysSo)
{
    TFileCommands commands = Commands(false);
    commands.HandleDropFiles({"/a/1.pdf"}, {true, 1, 1});
    commands.HandleDropFiles({"/a/1.pdf"}, {false, 0, 0});
    // One message for each drop, whether it was aimed at the text list or the part list.
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.boxes()[0].icon, MessageIcon::Information);
    EXPECT_TRUE(CurrentJob->PDFPartList.empty());
}

} // namespace
