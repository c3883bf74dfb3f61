/*
 * Steps the current page of a job through its rows, appends and deletes pages, and turns a page
 * into the number shown. The row callbacks do the table work and TPDFTools removes the objects,
 * while CurrentPage and PartListBusy carry the state from one call to the next.
 */
#include "pdf/job_pages.h"

#include <algorithm>

#include "pdf/pdf_tools.h"

namespace lx {

int TJobPages::ShownNumber(int page, const TPageView &view)
{
    if (!view.SheetPreview)
        return page;
    const int copies = std::max(view.CopiesPerSheet, 1);
    // Rounds up: with 4 copies per sheet, page 4 gives 7 / 4 = 1 and page 5 gives 8 / 4 = 2.
    return (page + copies - 1) / copies;
}

bool TJobPages::Previous(const TPageView &view)
{
    if (PartListBusy)
        return false;
    CurrentPage = std::max(CurrentPage - view.Step(), 1);
    return true;
}

TJobPages::NextResult TJobPages::Next(const TJobPageRows &rows, const TPageView &view)
{
    if (PartListBusy)
        return NextResult::Busy;
    // Set before the question is asked, so a step triggered while it is open returns Busy; each
    // exit below must clear it.
    PartListBusy = true;
    const int step = view.Step();
    const int page = CurrentPage + step;
    const int pageCount = std::max(view.PagesPerRow, 1) * (rows.RowCount() - 1);
    if (page > pageCount) {
        if (!rows.AskAppendPage || !rows.AskAppendPage()) {
            PartListBusy = false;
            return NextResult::Declined;
        }
        for (int i = 0; i < step; ++i)
            rows.AppendRow();
        if (!view.TextListPageActive && rows.CopyListCells)
            rows.CopyListCells(rows.RowCount() - 1);
    }
    CurrentPage = page;
    PartListBusy = false;
    return NextResult::Moved;
}

void TJobPages::AddNew(const TJobPageRows &rows)
{
    rows.AppendRow();
    const int last = rows.RowCount() - 1;
    if (rows.CopyListCells)
        rows.CopyListCells(last);
    CurrentPage = last;
}

void TJobPages::DeleteCurrent(const TJobPageRows &rows, TPDFTools &tools)
{
    const int page = CurrentPage;
    // The last row goes; DeleteLastRow keeps one data row, whose page is then only emptied.
    if (rows.RowCount() > 1) {
        tools.DeletePageObjects(page, true);
        rows.DeleteLastRow();
    } else {
        tools.DeletePageObjects(page, false);
    }
    const int last = std::max(rows.RowCount() - 1, 1);
    // Deleting page 5 of 5 lands on 4; deleting page 2 stays on 2, now the former page 3.
    CurrentPage = std::clamp(page, 1, last);
}

} // namespace lx
