#pragma once
// Print-and-cut sheets of PDF output. The output flow draws each sheet's
// base print page, base cut page and the job's own drawing; this places every
// recorded PDF page (prepared once: single page, turned, cut paths taken
// out) on the print sheet and its cut lines on the cut sheet, and offers the
// file steps after all sheets: check copies, the merged print file and
// opening the results.
//
// Work files live in a folder of their own below the temporary folder, the
// prepared pages in a cache folder beside it; cleaning touches only these.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace lx {

class TPDFTools;
struct TProgramOptionValues;

struct TPrintAndCutOptions {
    bool CreatePrintData = true;
    bool CreateCutData = false;
    bool UsePrintMarks = false;
    bool UseCutContourInPrint = false;
    bool ExtractCutContourToCutData = false;
    bool UseOverprintFilledCutContour = false;
    std::int32_t OverprintSizeFilledCutContour = 0; // model units
    std::uint8_t DrawOptimizingLevel = 0; // 1: one form per distinct prepared page
    std::uint8_t CutOptimizingLevel = 0;  // 1: only pages with cut lines reach the cut sheet
    bool OpenReaderAfterPrint = false;
    std::int32_t OpenReaderAfterPrintOptions = 0; // 1: only files whose name holds "001"
    bool OpenReaderAfterCheck = false;
    std::int32_t OpenReaderAfterCheckOptions = 0;
    std::int32_t CreateMergePDFOptions = 0; // bit 0: delete the merged files, bit 1: open the result
    std::uint8_t PrintCutPass = 0;          // 1: the cut pass of a print-and-cut run
    bool UsageCalcActive = false;           // measure the cut lines
};

// The print-and-cut options of the program options and UsageCalcActive;
// the caller adds PrintCutPass from the output state.
TPrintAndCutOptions PrintAndCutOptionsFrom(const TProgramOptionValues &values);

// Folders and files of the work (below the tools' temporary folder).
QString PdfOutputWorkFolder(const TPDFTools &tools);
QString PreparedPageCacheFolder(const TPDFTools &tools);
QString BasePrintSheetFile(const TPDFTools &tools); // drawn by the output flow, then the print sheet
QString BaseCutSheetFile(const TPDFTools &tools);   // drawn by the output flow, then the cut sheet
QString JobDrawingFile(const TPDFTools &tools);     // the job's own drawing of the sheet
QString CutCopyFolder(const TPDFTools &tools);

// "R3-2-a.pdf" / "R3cut_2-a.pdf": rotation 1 to 4, page number shown from 2 on.
QString PreparedPageName(const QString &fileName, int pageNo, int rotation, bool cut);
// "Job 12 CARD.pdf" gives "Job CUT 12 CARD.pdf"; "Job.pdf" gives "Job CUT.pdf".
QString CutCopyName(const QString &outputFile);

// The files of one sheet.
struct TPrintAndCutSheet {
    QString JobDrawing;    // the job's own drawing, laid over the placed pages
    QString Output;        // the print sheet to write
    QString BasePrint;     // empty: a blank page of the drawing's size
    QString BaseCut;       // empty: a blank page of the drawing's size
    QString CutSheet;      // where the cut sheet goes
    QString CutCopyFolder; // empty: no copy for the cutter
};

struct TPrintAndCutResult {
    double PrintFileContourLength = 0; // model units, while measuring
    double CutFileContourLength = 0;
    bool CutSheetMade = false;
    QString CutCopy; // the copy in the cut folder, when made
};

// Writes outputFile (the print sheet with the job's drawing laid over it)
// and, when cut data is extracted, the cut sheet over the base cut page.
// Nothing is written when a placed page cannot be prepared; the message
// names the file and the sheet.
bool ProducePrintAndCutFiles(TPDFTools &tools, const TPrintAndCutOptions &options,
                             const TPrintAndCutSheet &sheet, bool processPages,
                             TPrintAndCutResult *result = nullptr, QString *error = nullptr);
// The same with the base pages, the cut sheet and the cutter's copy in the
// work folder (BasePrintSheetFile, BaseCutSheetFile, CutCopyFolder).
bool ProducePrintAndCutFiles(TPDFTools &tools, const TPrintAndCutOptions &options,
                             const QString &jobDrawingFile, const QString &outputFile,
                             bool processPages, TPrintAndCutResult *result = nullptr,
                             QString *error = nullptr);

// The producer of the PDF output flow: the saved sheet page is the job's
// drawing, the cut sheet goes to the request's cut contour file; options
// from the program options and the output state.
struct TPrintAndCutRequest;
bool ProducePrintAndCutForOutput(const TPrintAndCutRequest &request, QString *error);

// Where the cut lengths of a measuring run go (the job statistics).
struct TPrintAndCutHooks {
    std::function<void(double printFileLength, double cutFileLength)> AddContourLengths;
};
TPrintAndCutHooks &PrintAndCutHooks();

// Deletes the work files and prepared pages of earlier runs.
bool CleanOutputFolders(const TPDFTools &tools, QString *error = nullptr);

// "CHECK" beside each produced print file: a copy with its CUT and CARD
// files laid over it; fills CheckFiles.
bool MakeCheckCopies(TPDFTools &tools, QString *error = nullptr);

// One merged file of the produced print files; sets MergedFileName.
bool MergePrintFiles(TPDFTools &tools, const TPrintAndCutOptions &options, QString *error = nullptr);

// Opens the produced files, check copies and the merged file as the
// options ask; open defaults to the system's PDF viewer. Returns how many
// were handed over.
using TFileOpener = std::function<bool(const QString &file)>;
int OpenProducedFiles(const TPDFTools &tools, const TPrintAndCutOptions &options,
                      const TFileOpener &open = {});

} // namespace lx
