#include "output/print_panel_counts.h"

#include <algorithm>

namespace lx {

namespace {

std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return b <= 0 ? 0 : (a + b - 1) / b;
}

std::int64_t RangeLength(const TPrintPanelCountInput &in)
{
    return std::max<std::int64_t>(0, std::int64_t(in.Last) - in.Start + 1);
}

// The labels of a Pages range: a list's rows end the last page (the print
// takes no position past them); without rows the design fills whole sheets.
std::int64_t PagesLabels(const TPrintPanelCountInput &in, std::int64_t perSheet)
{
    const std::int64_t whole = RangeLength(in) * perSheet;
    if (in.Rows < 1 || whole == 0)
        return whole;
    const std::int64_t first = (std::int64_t(in.Start) - 1) * perSheet;
    return std::max<std::int64_t>(0, std::min<std::int64_t>(std::int64_t(in.Last) * perSheet, in.Rows) - first);
}

} // namespace

std::int64_t CountSheetsToPrint(const TPrintPanelCountInput &in)
{
    if (in.Across <= 0 || in.Down <= 0)
        return 0;
    const std::int64_t perSheet = std::int64_t(in.Across) * in.Down;
    std::int64_t n = 0;
    switch (in.Range) {
    case PrintRange::All: n = in.Rows; break;
    case PrintRange::Pages: n = PagesLabels(in, perSheet); break;
    case PrintRange::Area: n = RangeLength(in); break;
    case PrintRange::Selection: n = in.MarkedRows; break;
    }
    const std::int64_t labels = n * std::max<std::int64_t>(0, in.Copies);
    if (labels <= 0)
        return 0;
    // The positions before the start label stay empty on the first sheet, so
    // a full range from position 2 spills onto one more sheet.
    return CeilDiv(labels + std::max<std::int64_t>(1, in.StartLabel) - 1, perSheet);
}

TPrintPanelCounts CountPrintPanel(const TPrintPanelCountInput &in)
{
    TPrintPanelCounts out;
    out.RangeIsOne = in.Range == PrintRange::Selection;
    if (in.Across < 1 || in.Down < 1)
        return out;
    const std::int64_t perSheet = std::int64_t(in.Across) * in.Down;
    const std::int64_t copies = std::max<std::int64_t>(0, in.Copies);
    switch (in.Range) {
    case PrintRange::All:
        if (in.Rows >= 1) {
            out.Labels = std::int64_t(in.Rows) * copies;
            out.Sheets = CeilDiv(out.Labels, perSheet);
            out.LastIsLabels = true;
        }
        break;
    case PrintRange::Pages:
        // The copies fill the sheets the range's labels leave, as the print lays them out.
        out.Labels = PagesLabels(in, perSheet) * copies;
        out.Sheets = CeilDiv(out.Labels, perSheet);
        break;
    case PrintRange::Area:
        out.Labels = RangeLength(in) * copies;
        out.Sheets = CeilDiv(out.Labels, perSheet);
        break;
    case PrintRange::Selection: break;
    }
    if (in.SheetsPerPage) {
        const std::int64_t perPage = std::int64_t(in.PagesX) * in.PagesY;
        out.Sheets = CeilDiv(out.Sheets, perPage == 0 ? 1 : perPage);
    }
    out.SheetsToPrint = CountSheetsToPrint(in);
    return out;
}

} // namespace lx
