#pragma once
// What the print panel counts for the range it shows: the labels of the
// range, the sheets they fill, and the sheets a print of it takes from
// the first label position on.
#include <cstdint>

#include "output/output_services.h"

namespace lx {

struct TPrintPanelCountInput {
    PrintRange Range = PrintRange::All;
    std::int32_t Rows = 0;        // data rows of the text list
    std::int32_t MarkedRows = 0;  // marked text list rows
    std::int32_t Start = 1;       // first value of the range
    std::int32_t Last = 1;        // last value of the range
    std::int32_t Copies = 1;
    std::int32_t StartLabel = 1;  // position of the first label on the first sheet
    std::int32_t Across = 0;      // labels across and down the material
    std::int32_t Down = 0;
    // Several sheets share one page: sheets are counted in pages of
    // PagesX x PagesY sheets.
    bool SheetsPerPage = false;
    std::int32_t PagesX = 0;
    std::int32_t PagesY = 0;
};

struct TPrintPanelCounts {
    std::int64_t Labels = 0;
    std::int64_t Sheets = 0;
    std::int64_t SheetsToPrint = 0;
    // "Alles" with rows: the range shows 1 to the label count.
    bool LastIsLabels = false;
    // "Auswahl": both range values show 1.
    bool RangeIsOne = false;
};

// Sheets the range needs from StartLabel on; 0 when no label fits.
std::int64_t CountSheetsToPrint(const TPrintPanelCountInput &in);
TPrintPanelCounts CountPrintPanel(const TPrintPanelCountInput &in);

} // namespace lx
