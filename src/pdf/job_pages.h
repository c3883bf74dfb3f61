#pragma once
// The pages of a job that places part-list labels: page n is data row n of
// the text list; a PDF object lies on one page (JobPage) or on every page
// (JobPage 0). Moving between pages, appending and deleting them. The text
// list is reached through TJobPageRows, so this stays free of the windows.
#include <cstdint>
#include <functional>

namespace lx {

class TPDFTools;

struct TJobPageRows {
    std::function<int()> RowCount;        // header row included
    std::function<void()> AppendRow;
    std::function<void()> DeleteLastRow;  // keeps at least one data row
    // Columns 1 and 2 of row 1 (the part list's designation and date) into row.
    std::function<void(int row)> CopyListCells;
    // Yes/No: a page behind the last one is to be appended.
    std::function<bool()> AskAppendPage;
};

struct TPageView {
    int PagesPerRow = 1;
    bool SheetPreview = false;     // a step moves a whole sheet
    int CopiesPerSheet = 1;        // columns x rows of the sheet matrix
    bool TextListPageActive = false;

    int Step() const { return SheetPreview && CopiesPerSheet > 0 ? CopiesPerSheet : 1; }
};

class TJobPages {
public:
    std::int32_t CurrentPage = 1;
    bool PartListBusy = false;       // a sign-set load or a page step is running
    bool PartListRefreshing = false; // the part-list grid is being refilled

    // The number the sign edit shows: the sheet of the current page in the
    // sheet preview, else the page.
    static int ShownNumber(int page, const TPageView &view);
    int ShownNumber(const TPageView &view) const { return ShownNumber(CurrentPage, view); }

    // False (nothing done) while busy.
    bool Previous(const TPageView &view);
    enum class NextResult { Busy, Declined, Moved };
    NextResult Next(const TJobPageRows &rows, const TPageView &view);
    // One row behind the last; it becomes the current page.
    void AddNew(const TJobPageRows &rows);
    // The current page's PDF objects go, later pages move down by one and
    // the last row is deleted (with a single data row only the objects go).
    void DeleteCurrent(const TJobPageRows &rows, TPDFTools &tools);
};

} // namespace lx
