#pragma once
// The print panel's special runs: the variable text-list print (every run
// of rows with the same layout printed with that layout's job file from the
// layout folder), counter printing with an order list, and printing every
// text row on a page as long as its texts. Each run puts the panel, the
// job, the sizes and the output flags back on every way out.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "output/output_services.h"
#include "platform/file_name_list.h"

namespace lx {

// ---- counter printing ----

// One line of the order memo: value;copies or from-to;copies. Copies
// holding "#" leave the values out (0); any other text that is no number
// counts as one copy.
struct TOrderLine {
    std::int64_t From = 0;
    std::int64_t To = 0;
    std::int32_t Copies = 1;
    QString Text;
};
// Blank lines are skipped. Nothing, with the offending line in *badLine,
// when a line lacks a number before its "-", between "-" and ";" or before
// its ";".
std::optional<std::vector<TOrderLine>> ParseOrderLines(const QStringList &memo, QString *badLine = nullptr);
// The labels the lines add to the values first..last, each of which is
// one label already: copies - 1 for every value a line covers (the first
// line covering it counts; "#" takes its one label away).
std::int64_t CountOrderLabels(const std::vector<TOrderLine> &lines, std::int64_t first, std::int64_t last);
// The copies of the first line covering v; none when no line covers it.
std::optional<std::int32_t> FindOrderLine(const std::vector<TOrderLine> &lines, std::int64_t v);
// The refusal of lines reaching below first or beyond last; empty when
// every line fits.
QString CheckOrderRanges(const std::vector<TOrderLine> &lines, std::int64_t first, std::int64_t last);

// What the counter tab asks for, as typed.
struct TCounterOrderInput {
    bool UpToValue = false; // "Druck bis:" instead of "Anzahl:"
    QString CountText;      // PrintNoCounterEdit
    QString UpToText;       // PrintToCounterEdit
    QString CopiesText;     // PrintCounterCopiesEdit
    QStringList OrderLines; // PrintDocWithOrderMemo
};
struct TCounterOrderPlan {
    std::int64_t First = 0; // the first counter value of the run
    std::int64_t Last = 0;  // its last: the order lines name values between them
    std::int64_t Total = 0; // labels
    std::int32_t Copies = 1;
    std::vector<TOrderLine> Lines;
};
// Checks the input against the print counter; nothing after the message
// naming the field or line that is wrong.
std::optional<TCounterOrderPlan> PlanCounterOrder(std::int32_t printCounter, const TCounterOrderInput &input);
// The counter value of every label in print order (Total entries): each
// value copies times, a line's copies in place of one, "#" values left out.
QStringList BuildCounterValueList(const TCounterOrderPlan &plan);

// ---- variable text-list printing ----

// Rows First..Last printed with one layout (and printer).
struct TVariableRun {
    int First = 0;
    int Last = 0;
    QString Layout;  // the layout column's cell
    QString Printer; // the printer column's cell; empty without one
    bool operator==(const TVariableRun &) const = default;
};
// All and Area: rows first..last cut where the layout (or the printer)
// changes; Selection: every marked row alone. printerCol -1: none.
std::vector<TVariableRun> VariablePrintRuns(PrintRange range, int first, int last, int layoutCol, int printerCol);
// The printer a printer cell names: entry n of the options' printer table
// when it is installed; empty otherwise.
QString PrinterOfCell(const QString &cell);

struct TVariablePrintRequest {
    QString LayoutColumn; // LAYOUTFILENAMECOL
    QString Folder;       // PRINTVARDIR
    bool Sort = false;
    bool UsePrinterColumn = false;
};

// What the runs ask of the main window; each may be empty.
struct TSpecialRunHooks {
    // The label printer's set-up before a variable print; true: cancelled.
    std::function<bool()> LabelPrinterSetup;
    // The printer and marker set-up of "show printer settings"; true: cancelled.
    std::function<bool()> PrinterSetup;
    std::function<void(bool enabled)> EnableMainWindow;
    // The print panel after a run (UpdatePrintPanel).
    std::function<void()> RefreshPanel;
};

struct TVariablePrintResult {
    OutputResult Result = OutputResult::Cancelled;
    std::vector<TVariableRun> Printed;
    QStringList Missing; // the layout of every run not printed, once per run
    // What the printed runs wrote and sent, for the message at the end.
    TFileNameList Written;
    QStringList SentTo;
};
// Prints the text list run by run on the printers path; the job open
// before is back afterwards. A run whose layout is missing or no file name
// in the folder is listed, not printed. A run that fails or is cancelled
// ends the print with its result.
TVariablePrintResult PrintVariableTextList(const TVariablePrintRequest &request, const TSpecialRunHooks &hooks = {});

// Counter printing through the output dispatcher; the print counter ends
// at the last value printed.
OutputResult PrintWithOrder(const TCounterOrderInput &input, const TSpecialRunHooks &hooks = {});

// ---- variable page size ----

// The right edge of the texts drawn for text row row (model units); 0
// when nothing is drawn.
std::int32_t RowTextExtent(int row);
struct TVariablePageResult {
    // Done when rows were output and none failed; a row that fails or is
    // cancelled ends the series with its result (its message shown).
    OutputResult Result = OutputResult::Cancelled;
    int Printed = 0; // rows output
    TFileNameList Written;
    QStringList SentTo;
};
// Every row of the panel's range alone, the plate as wide as its texts and
// the material that plus the sheet's side margins; rows with nothing drawn
// print nothing.
TVariablePageResult PrintWithVariablePageSize(const TSpecialRunHooks &hooks = {});

} // namespace lx
