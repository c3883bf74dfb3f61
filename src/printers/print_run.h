#pragma once
// Printing label sheets: the run over the print panel's range (which text
// rows, how many labels, how many pages, which copy numbers each page
// holds), the printer's resolution and scale, the border shift for the
// printer, and the page loop that lets the sheet composer paint every page
// on a print device. The device is a QPrinter (a system queue or the
// program's own PDF printer) or, in tests, anything that gives a canvas.
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "output/output_services.h"

class QImage;
class QPrinter;

namespace lx {

class PdfPrinterDocument;
class TBMJob;
class TBMObject;
class TMatrixObj;
class TPaintCanvas;
struct TLabelEndState;
struct TPrinterLayout;

// What the print panel and the options ask for.
struct TPrintRunInput {
    PrintRange Range = PrintRange::All;
    std::int32_t StartValue = 1;    // first page or row (Pages, Area)
    std::int32_t LastValue = 1;     // last page or row
    std::int32_t Rows = 0;          // data rows of the text list
    std::int32_t PerSheet = 1;      // copies across x copies down
    std::int32_t StartLabel = 1;    // first label position on the first sheet
    std::int32_t Copies = 1;        // copies of every label
    bool CounterPrint = false;      // counter printing: CounterTotal labels
    std::int32_t CounterTotal = 0;
    // The list holds data rows: a Pages range ends with its last row.
    bool PagesEndWithTheList = false;
};

// The run that follows from it.
struct TPrintRunPlan {
    std::int32_t FirstRow = 1;      // text rows filled into the job
    std::int32_t LastRow = 0;
    std::int32_t SkippedLabels = 0; // empty label positions in front
    std::int32_t TotalCopies = 0;   // labels, before the copies
    std::int32_t Copies = 1;        // copies of every label (counter printing sets it)
    std::int32_t LastCopyLimit = 0; // the last copy number printed
    std::int32_t Pages = 0;
};
TPrintRunPlan PlanPrintRun(const TPrintRunInput &in);
// How far the job's print counter grows when labels labels of the run went
// out (complete: all of them), by the counters the run's fields read
// (PaintFlags.CopiesCounterUsed, LabelCounterUsed).
std::int64_t PrintCounterGrowth(const TPrintRunPlan &plan, std::int64_t labels, bool complete);
// Copy numbers of page p (1-based): a full sheet, the last lowered to the limit.
std::int32_t PageFirstCopy(const TPrintRunPlan &plan, std::int32_t perSheet, std::int32_t page);
std::int32_t PageLastCopy(const TPrintRunPlan &plan, std::int32_t perSheet, std::int32_t page);
// The label position after the last printed label (the start label of the next run).
std::int32_t StartLabelAfterRun(std::int32_t lastCopy, std::int32_t perSheet);

// Pages are drawn in model units scaled by the larger resolution; the
// other axis is corrected by this world transform (identity when equal).
QTransform PrinterWorldTransform(int dpiX, int dpiY);

// A cab printer: its queue name or make and model holds "CAB", any case.
bool IsCabPrinter(const QString &name, const QString &makeAndModel);
// The borders moved for the printer: less its margins, plus the user's
// offsets; a cab printer's correction moves the copies left (right for
// the layout turned by 180 degrees). undo takes the margins and offsets back.
void ShiftBordersForPrinter(TMatrixObj &m, const TPrinterLayout &layout, bool cab, std::uint8_t transform);
void UnshiftBordersForPrinter(TMatrixObj &m, const TPrinterLayout &layout);

// A device the pages are printed on.
class TPrintDevice {
public:
    virtual ~TPrintDevice() = default;
    // Starts the document; false when there is no such printer or device.
    virtual bool Begin(const QString &documentName) = 0;
    virtual TPaintCanvas &Canvas() = 0;
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    // Ends the page; the canvas starts the next one with fresh pen, brush,
    // mode and clip.
    virtual bool NewPage() = 0;
    // Ends the document; true when it was completed.
    virtual bool End() = 0;
    // Ends a document the user stopped. A device that cannot withdraw what
    // it started (a system queue) ends it like End; a file is not written.
    virtual void Abort() { End(); }
    // Ends a document an error stopped while a page was being drawn (a
    // counter file that cannot be read): that page is cut off and is not
    // kept. The default ends it as Abort does.
    virtual void AbortAfterError() { Abort(); }
    // Why Begin or End failed, in the user's language and naming the file;
    // empty: the printer is missing.
    virtual QString FailureMessage() const { return {}; }
    // After End, Abort or AbortAfterError: how many of the begun pages left
    // the program (taken by a queue, placed as a file), counted from the
    // first; the numbers on them are used however the print ends. A device
    // that cannot tell says all of them.
    virtual std::int32_t PagesOut(std::int32_t begun) const { return begun; }
};

// Pen, brush, mode, clip and pen position as a fresh canvas has them.
void ResetCanvasState(TPaintCanvas &canvas);

// A QPrinter as device. The canvas (and its painter) ends before the printer.
// A PDF file is written under a temporary name and takes its own only when
// the document ended well (PdfPrinterDocument); where another program's
// file took that name meanwhile, it takes the one nextPdfName gives.
class TQPrinterDevice : public TPrintDevice {
public:
    explicit TQPrinterDevice(QPrinter &printer, std::function<QString()> nextPdfName = {});
    ~TQPrinterDevice() override;
    bool Begin(const QString &documentName) override;
    TPaintCanvas &Canvas() override;
    int DpiX() const override;
    int DpiY() const override;
    bool NewPage() override;
    bool End() override;
    void Abort() override;
    QString FailureMessage() const override { return m_failure; }
    std::int32_t PagesOut(std::int32_t begun) const override { return m_out ? begun : 0; }

private:
    // Ends the painter: the file is complete, or the print engine gives
    // the document to its queue. False (the reason in m_failure) when the
    // queue did not take it.
    bool EndPainter();

    QPrinter &m_printer;
    std::function<QString()> m_nextPdfName;
    std::unique_ptr<PdfPrinterDocument> m_document;
    std::unique_ptr<TPaintCanvas> m_canvas;
    QString m_failure;
    bool m_out = false;
};

// ---- what a page carries besides the copies ----

// The rectangles of every copy position of the sheet in page pixels
// (ScreenFactors), row by row, placed for the output transform: 1 and 5
// mirror across the sheet, 2 and 3 down it, 4 both. For 3 and 5 the
// label's sides, the two distances and the two borders change places.
std::vector<QRect> SheetCopyRects(const TMatrixObj &m, const TBMObject &plate, std::uint8_t transform);
// The job's material picture (a relative name in the program folder); null
// when the material has none.
QImage MaterialPictureOf(const TBMJob &job);
// The material background: every copy position in the material colour
// with the material picture (MaterialPictureOf, read once per run) tiled
// over it and the background picture stretched over it, in the plate's shape.
void PaintMaterialBackground(TPaintCanvas &canvas, const TBMJob &job, const QImage &materialPicture,
                             const TMatrixObj &m, std::uint8_t transform);
// The page outlined in white, width x length (model units; turned for 3
// and 5), so that the whole page reaches the printer.
void PaintPageFrame(TPaintCanvas &canvas, std::int32_t width, std::int32_t length, std::uint8_t transform);

// Where the label-end marker's text goes: its top-left corner in page
// pixels, turned by Angle degrees (counter-clockwise); for 1, 2 and 4 the
// place of layout 0 mirrored across the page's width and/or length
// (MirrorWidth / MirrorLength in pixels), text included.
struct TLabelEndPlacement {
    int X = 0;
    int Y = 0;
    int Angle = 0;
    bool MirrorX = false;
    bool MirrorY = false;
    int MirrorWidth = 0;
    int MirrorLength = 0;
    bool operator==(const TLabelEndPlacement &) const = default;
};
TLabelEndPlacement LabelEndMarkerPlace(const TLabelEndState &marker, std::int32_t materialWidth,
                                       std::int32_t materialLength, std::uint8_t transform);
void PaintLabelEndMarker(TPaintCanvas &canvas, const TLabelEndState &marker, std::int32_t materialWidth,
                         std::int32_t materialLength, std::uint8_t transform);

// The clock of the control-print file names; empty: the system clock.
std::function<QDateTime()> &PrintRunClock();
// The control-print file: printVarDir/Printed/"dd-mm-yyyy hh-mm-ss name.pdf"
// (the job's name with ".pdf"); the folder is made when missing. Empty
// when it cannot be made.
QString ControlPrintFileName(const QString &printVarDir, const QString &jobFileName, const QDateTime &now);
// The PDF printer's file for a job: the job's name (the untitled name of
// the user's language without one), suffix and ".pdf" in the PDF output folder, or where that
// is no full path in that folder ("PDF" when empty) below the user's data
// folder, never the working directory. The folder is made when missing.
// Never a file that exists (nor one taken says is taken): "name.pdf",
// else a free one of "name 2.pdf", "name 3.pdf", ... after a taken one
// (FreePdfFileName: a few names looked at, no listing of the folder).
QString PdfPrinterFileName(const QString &jobFileName, const QString &suffix = {},
                           const std::function<bool(const QString &path)> &taken = {});
// The message for a PDF printer's file that could not be written, with the
// reason below it.
QString PdfFileFailureText(const QString &file, const QString &reason);
// Before a painter starts on the printer: its PDF file goes to a temporary
// name. False, with the message in failure, when that cannot be made.
bool StartPdfPrinterFile(PdfPrinterDocument &document, QString *failure);
// After a painter on the printer ended well: the document's file is put in
// place. False, with the message in failure, when it was not complete or
// could not be put there.
bool CommitPdfPrinterFile(PdfPrinterDocument &document, QString *failure);

struct TPrintRunResult {
    OutputResult Result = OutputResult::Failed;
    std::int32_t Pages = 0;       // pages printed
    std::int32_t LastCopy = 0;    // last copy number after the run
    std::int32_t PerSheet = 0;    // labels on one sheet
};

struct TPrintRunOptions {
    // A run on a printer: the progress window, the material background and
    // the save after printing (the PDF output has its own).
    bool PrinterRun = false;
    // The two-colour sequence's run: no progress window, page numbers,
    // print marks or card frames; the print counter always grows.
    bool Reduced = false;
    // The progress window without the rest of a printer run (the PDF
    // pages): this headline and caption; Cancel stops after the page.
    bool ShowProgress = false;
    QString ProgressHeadline;
    QString ProgressCaption;
    // Lock and read the global counters the job names before the device
    // starts, once every refusal passed (a printer's queue must not get a
    // blank job for a counter file that cannot be read).
    bool PrepareCounters = false;
};

// Counter printing: the run prints Total labels whose counters come from
// the counter value list, and the print counter ends at LastValue.
struct TCounterPrintState {
    bool Active = false;
    std::int32_t Total = 0;
    std::int32_t LastValue = 0;
};
TCounterPrintState &CounterPrintState();

// Prints the current job's label sheets on the device with the plan of
// the input: normal sheets, module strips copy by copy, or the matrices of
// a multi-matrix page (grid or position list). The selection range prints
// the marked text rows. The job's lines and objects, the text list and its
// selection view, the borders, options and the composer's state are put
// back on every way out. The print counter grows by the labels on the
// pages that went out (PagesOut), however the run ends: a stopped print's
// labels are not numbered again by the next. A Cancel in the progress
// window, pressed before the run or while the document ends, stops it.
TPrintRunResult PrintSheets(TPrintDevice &device, const TPrintRunInput &input, const QString &documentName,
                            const TPrintRunOptions &options = {});

// The input from the print panel, the options and the text list; no value
// (after a message naming the field) when a panel value is no number, when
// the range's "To" lies before its "From", or when the selection range
// has no marked row: a print of no label is refused, not printed blank.
std::optional<TPrintRunInput> PrintRunInputFromPanel(std::int32_t perSheet);
// While CounterPrintState() is active: the copies of every label the counter
// print will run with (PlanPrintRun's, by the panel's range), known before a
// global counter is read, as the print stores them in the options' copies.
// Nothing, after the panel's message, when its fields do not read.
std::optional<std::int32_t> CounterPrintCopies();

// The global numbers a run's labels can take: one a label and copy where a
// counter counts copies, else one a label (counter printing: one a value).
struct TGlobalNumbers {
    std::int64_t WithCopies = 0;
    std::int64_t Labels = 0;
};
TGlobalNumbers GlobalNumbersOfRun(const TPrintRunPlan &plan);

struct TSheetOutputRun {
    TPrintRunInput Input;
    TPrintRunPlan Plan;
};
// What the machine outputs, the script printer and the matrix preview
// share before their sends or the page: the output running, nothing
// marked, the sheet laid out, the print panel's range read. Nothing (after
// the material message) when no copy fits the sheet, with noCopiesCancels
// also OutputState().OutputCancelled; nothing when a panel value is no
// number.
std::optional<TSheetOutputRun> PrepareSheetOutputRun(TBMJob &job, bool noCopiesCancels);

// Fills the job for a run of the plan: the start label, the variable fields
// switched on, the text list's rows applied, the copies expanded and the
// sheet record's copy count.
void ApplyRunPlanToJob(TBMJob &job, TMatrixObj &m, const TPrintRunPlan &plan, std::int32_t startLabel);

// What a run over the print panel's range changes (the job's text lines,
// the sheet record, the screen factors, the start label, the variable
// fields switch, the copy count, the card lines), put back when it ends.
class TPrintRunGuard {
public:
    explicit TPrintRunGuard(TBMJob &job);
    ~TPrintRunGuard();
    TPrintRunGuard(const TPrintRunGuard &) = delete;
    TPrintRunGuard &operator=(const TPrintRunGuard &) = delete;
    // The run completed: the reset counters it counted on stay in the job.
    void Completed();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The printers output path: the job's printer through QPrinter (a system
// queue or the PDF printer), installed into OutputPaths().PrintJobToPrinter.
// The control-print run with CONTROLPRINTTOFILE prints on the PDF printer
// into the Printed folder under PRINTVARDIR.
OutputResult PrintJobToPrinter();
// The two-colour sequence's print: always the job's printer.
OutputResult PrintPagesOnJobPrinter();
void InstallPrinterOutput();

} // namespace lx
