#pragma once
// PDF output of label sheets: every sheet page of the current job becomes a
// numbered PDF file, drawn by the sheet composer on a PDF writer at true
// size (one device unit is one model unit, 1/100 mm). Pages with placed PDF
// pages go through the print-and-cut producer; the print-and-cut passes
// (print, cut and single-card data) and the multi-matrix assembly (sheets
// placed on large pages) run around the page loop.
//
// Work files live in a temporary folder of the run; every output file is
// first written beside its target and then renamed over it, so a failed
// step leaves the previous file of that name as it was. The options and
// the job's print layout that a run switches come back on every way out.
#include <QString>

#include <cstdint>
#include <functional>

#include "output/output_services.h"

namespace lx {

class TPDFTools;

// Model units (1/100 mm) as whole PDF points.
std::int32_t ModelUnitsToPoints(std::int32_t units);
double ModelUnitsToPointsF(std::int32_t units);

// Where the numbered files of one pass go.
struct TPdfOutputNames {
    QString Folder; // with the subfolder named after the output name when asked
    QString Base;   // the output name without its extension, " CUT" or " CARD" added
    // Folder + "/" + Base + " - " + number as three digits + ".pdf"
    QString Numbered(std::int32_t number) const;
    // Whether a file name in Folder is one of the Numbered names.
    bool IsNumbered(const QString &fileName) const;
    // Removes what killed runs left of the numbered files: their temporaries
    // (RemoveStaleTemporaries), with one look at the folder.
    void RemoveStaleTemporaries() const;
};
// outputPath: the PDF output folder and OUTPUTFILENAME. cutSide: the cut
// data of CREATECUTDATA is being written; card: it is named " CARD".
TPdfOutputNames PdfOutputNames(const QString &outputPath, bool createSubfolder, bool cutSide, bool card);

// What the print-and-cut producer gets for a page with placed PDF pages.
struct TPrintAndCutRequest {
    TPDFTools *Tools = nullptr;  // the placed pages of the page (OutPages)
    QString SavedPage;           // the sheet page as drawn
    QString Target;              // the file to make (in the run's work folder)
    QString WorkFolder;          // the run's work folder
    // Where the cut contour extracted from the placed pages goes (in
    // WorkFolder/cut_dir); the cut data of the sheet is overlaid with it.
    QString CutContourFile;
};
// Makes Target from the saved page and the placed pages; false with a
// message in *error. The program's producer is ProducePrintAndCutForOutput
// (print_and_cut.h); CopySavedPageUnchanged copies the saved page as it is.
using PrintAndCutProducer = std::function<bool(const TPrintAndCutRequest &, QString *error)>;
PrintAndCutProducer &PrintAndCutFiles();
bool CopySavedPageUnchanged(const TPrintAndCutRequest &request, QString *error);

// One pass over the print panel's range: the PDF page loop, or the
// multi-matrix output when the layout's multi-matrix switch is set.
OutputResult OutputPdf();
// The dispatcher's PDF path: the print pass, the cut pass and the
// single-card pass as the print-mark options ask.
OutputResult RunPdfOutput();
// What would refuse RunPdfOutput before it writes into the PDF folder (the
// work folder, the print panel's range, a material no plate fits, a
// multi-matrix page without positions or size): Done, else its result after the same message.
OutputResult PdfOutputReady();
// Both as the dispatcher's PDF paths.
void InstallPdfOutput();

// The threads that write the sheets of a PDF output: 0 (the default) takes
// one per core. With one thread the sheets are written as they are drawn;
// with more, each sheet is drawn into a recording on this thread and played
// by a writer thread into a document of several sheets, then split into the
// sheets' files, giving the same pages with each font embedded once a batch.
void SetPdfWriterThreads(int threads);
int PdfWriterThreads();
// Tests only: called on a writer thread with a sheet's number and its
// staged file before the thread writes it.
void SetSheetWriterHook(std::function<void(std::int32_t number, const QString &staged)> hook);

// The usage calculation: the whole PDF output of the job into a folder of
// its own below the jobs folder, only to collect statistics. Output mode,
// PDF options and copies come back on every way out; copies end as 1.
OutputResult CalcUsagePdf();
// The folder whose "*.pdf" files each calculation moves to the trash.
QString CalcUsageFolder();
// What the calculation asks of the statistics: cleared before its pass,
// reported after a completed one. Empty: nothing is cleared, and the report
// says that its window comes later.
struct TUsageCalcHooks {
    std::function<void()> ResetStatistics;
    std::function<void()> ShowReport;
};
TUsageCalcHooks &UsageCalcHooks();

} // namespace lx
