// The print panel's totals and the sheets a print takes, for each range.
#include <gtest/gtest.h>

#include "output/print_panel_counts.h"

namespace lx {
namespace {

// One row of the table. sheets and toPrint can differ: empty positions before the start label add
// to toPrint alone, and grouping sheets into pages lowers sheets alone.
struct CountCase {
    const char *name;
    TPrintPanelCountInput in;
    std::int64_t labels, sheets, toPrint;
    bool lastIsLabels;
};

// The defaults give 3 x 4 = 12 labels to a sheet; the table's sheet counts rest on that unless a
// row passes its own grid.
TPrintPanelCountInput Input(PrintRange range, int rows, int start, int last, int copies, int startLabel,
                            int across = 3, int down = 4)
{
    TPrintPanelCountInput in;
    in.Range = range;
    in.Rows = rows;
    in.Start = start;
    in.Last = last;
    in.Copies = copies;
    in.StartLabel = startLabel;
    in.Across = across;
    in.Down = down;
    return in;
}

TEST(PrintPanelCounts, TotalsAndSheetsOfEachRange)
{
    // 13 marked rows at 12 to a sheet take 2 sheets. Start and Last play no part for a selection,
    // and its Labels and Sheets stay 0.
    TPrintPanelCountInput marked = Input(PrintRange::Selection, 10, 3, 7, 1, 1);
    marked.MarkedRows = 13;
    TPrintPanelCountInput paged = Input(PrintRange::Area, 0, 1, 60, 1, 1);
    paged.SheetsPerPage = true;
    paged.PagesX = 2;
    paged.PagesY = 1;
    // 60 labels fill 5 sheets. With 2 x 1 sheets to a page, Sheets is 5 / 2 rounded up = 3, while
    // SheetsToPrint stays 5; a grid of 0 leaves both at 5.
    TPrintPanelCountInput pagedZero = paged;
    pagedZero.PagesX = 0;
    // With start label 10, nine empty positions and 5 labels make 14, hence 2 sheets to print but
    // 1 in Sheets. Pages 2 to 3 at 2 x 2 cover rows 5 to 10, so 6 labels; two copies make 12 and
    // fill 3 sheets.
    const CountCase cases[] = {
        {"all rows, two copies", Input(PrintRange::All, 10, 1, 1, 2, 1), 20, 2, 2, true},
        {"area with a late start label", Input(PrintRange::Area, 10, 5, 9, 1, 10), 5, 1, 2, false},
        {"whole sheets without rows, two copies", Input(PrintRange::Pages, 0, 1, 2, 2, 1), 48, 4, 4, false},
        // The list's rows end the last page, as the print takes them.
        {"pages past the list's rows", Input(PrintRange::Pages, 10, 1, 2, 2, 1), 20, 2, 2, false},
        {"pages 2 to 3 of 10 rows, 2 x 2", Input(PrintRange::Pages, 10, 2, 3, 1, 1, 2, 2), 6, 2, 2, false},
        // The sheets shown are those the print makes: the copies fill the range's sheets.
        {"page 3 of 10 rows, 2 x 2, two copies", Input(PrintRange::Pages, 10, 3, 3, 2, 1, 2, 2), 4, 1, 1, false},
        {"pages 2 to 3 of 10 rows, 2 x 2, two copies", Input(PrintRange::Pages, 10, 2, 3, 2, 1, 2, 2), 12, 3, 3, false},
        {"pages 3 to 5 of 10 rows, 2 x 2", Input(PrintRange::Pages, 10, 3, 5, 1, 1, 2, 2), 2, 1, 1, false},
        {"a page wholly past the list", Input(PrintRange::Pages, 10, 4, 4, 1, 1, 2, 2), 0, 0, 0, false},
        {"all without rows", Input(PrintRange::All, 0, 1, 1, 2, 1), 0, 0, 0, false},
        {"no label across", Input(PrintRange::All, 10, 1, 1, 2, 1, 0, 4), 0, 0, 0, false},
        {"no label down", Input(PrintRange::Area, 10, 1, 5, 1, 1, 3, 0), 0, 0, 0, false},
        {"full sheet from the start label 2", Input(PrintRange::Area, 10, 1, 12, 1, 2), 12, 1, 2, false},
        {"no label from a late start label", Input(PrintRange::Area, 10, 5, 4, 1, 7), 0, 0, 0, false},
        {"selection counts the marked rows", marked, 0, 0, 2, false},
        {"two sheets to a page", paged, 60, 3, 5, false},
        {"a page grid of 0 counts sheets", pagedZero, 60, 5, 5, false},
    };
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TPrintPanelCounts r = CountPrintPanel(c.in);
        EXPECT_EQ(r.Labels, c.labels);
        EXPECT_EQ(r.Sheets, c.sheets);
        EXPECT_EQ(r.SheetsToPrint, c.toPrint);
        // The sheet count can also be asked for on its own, and both ways have to agree for the
        // same input.
        EXPECT_EQ(CountSheetsToPrint(c.in), c.toPrint);
        EXPECT_EQ(r.LastIsLabels, c.lastIsLabels);
        EXPECT_EQ(r.RangeIsOne, c.in.Range == PrintRange::Selection);
    }
}

} // namespace
} // namespace lx
