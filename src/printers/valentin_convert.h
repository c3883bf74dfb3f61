#pragma once
// Valentin label printers: their command language of short records, each
// SOH, the command text, ETB, CR LF, and label pages sent as 1-bit PCX
// files behind a fixed image record head. Everything goes as one RAW
// document through the spooler (raw_print.h) to the job's printer.
//
// A label output renders the sheet pages (the sheet composer's Valentin
// bitmap target) at the resolution the print system reports for the job's
// queue, label by label: one plate-size image record and three closing
// records per label of a page. The last label image is kept as
// "valentin.bmp" and the converted stream as "valentin.txt" in the user's
// data folder, byte for byte what the printer gets.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "model/bm_job.h"
#include "output/output_services.h"

namespace lx {

class TLanguagePropertyDialog;
class TSpooler;

namespace ValentinCommand {
inline constexpr const char *ImageRecordHead = "\001AX0000014240050001\027"; // 20 bytes
inline constexpr const char *AfterImage1 = "FBAA--r0";
inline constexpr const char *AfterImage2 = "FBBA--r00001";
inline constexpr const char *AfterImage3 = "FBC---r";
inline constexpr const char *CutLabel = "FCDD--r1-------";
inline constexpr const char *TestPage = "FF----r--------";
inline constexpr const char *FormFeed = "FE----r--------";
inline constexpr const char *MeasureLabel = "FCB---r--------";
inline constexpr const char *WarmStart = "FCDW--r1-------";
} // namespace ValentinCommand

// SOH, text, ETB, CR LF.
QByteArray ValentinCommandRecord(const QByteArray &text);

class TValentinConvert {
public:
    // The last label image, 1 bit, black and white.
    QImage Bitmap;
    // Sheet pages to convert; set before ConvertJob / PrintJob.
    std::int32_t PageCount = 0;
    // The run's last copy number: a page's copy range never goes past it.
    std::int32_t LastCopyLimit = INT32_MAX;
    // After each converted page (the output's progress); may be empty.
    std::function<void(std::int32_t page)> PageDone;

    // Appends one command record to the spooler.
    void AddCommand(const QByteArray &text);
    // Draws the labels of the sheet composer's current page on Bitmap, one
    // after the other (Bitmap ends as the last), advances the copy range and
    // writes valentin.bmp. False after a message.
    bool RenderPage();
    // Empties the spooler and writes the records of every label of PageCount
    // pages. On a failure (message shown) the spooler is emptied again.
    bool ConvertJob();
    // ConvertJob, valentin.txt, then the spooler to the job's printer.
    OutputResult PrintJob();

    // Maintenance commands: each sends its one record; FeedAndCut(n) sends
    // n pairs feed, cut as one document. False when it was not sent.
    bool CutLabel();
    bool PrintTestPage();
    bool FormFeed();
    bool MeasureLabel();
    bool WarmStart();
    bool FeedAndCut(int n);

    // The files in the user's data folder.
    static QString BitmapFileName();
    static QString SpoolFileName();

private:
    // Each label of the current page on Bitmap, labelDone after each (false
    // from it ends the page), then the next page's copy range.
    bool PaintPage(const std::function<bool()> &labelDone);
    bool SaveBitmapFile() const;
    bool SendCommands(const QList<QByteArray> &texts);
};

// The program's converter, created by the start-up.
extern std::unique_ptr<TValentinConvert> ValentinConverter;
// The converter, created when the start-up has not made one (tools, tests).
TValentinConvert &ValentinConverterRef();
// The program's spooler, likewise.
TSpooler &SpoolerRef();

// Dots per inch of the job's queue as the print system reports them
// (PrinterService::Resolution); 300 x 300 when it reports none.
std::pair<int, int> ValentinResolution(const QString &printerName);

// Any file byte for byte as one RAW document to the job's printer. Files
// over MaxRawFileSize, and names of no regular file (a pipe, a device), are
// refused with a message.
inline constexpr qint64 MaxRawFileSize = qint64(64) * 1024 * 1024;
OutputResult SendFileToPrinter(const QString &fileName);

// What the Valentin properties dialog shows and reads back.
struct TValentinPropertyTexts {
    QString Contrast;
    QString Speed;
    QString XOffset; // display units
    QString YOffset;
    int LabelAlignment = 1;
    int LabelType = 0;
    bool operator==(const TValentinPropertyTexts &) const = default;
};
TValentinPropertyTexts ValentinPropertyTexts(const TValentinSettings &s, double unitFactor, const QString &lengthFormat);
// The settings with the typed values; no value and the message naming the
// first field that is no number (or contrast / speed above 255) in *error.
std::optional<TValentinSettings> ReadValentinPropertyTexts(const TValentinSettings &old,
                                                           const TValentinPropertyTexts &texts, double unitFactor,
                                                           const TLanguagePropertyDialog &language, QString *error);

// The printer-script output of the dispatcher: the print panel's range as
// Valentin labels, an image each, to the job's printer; the print counter
// grows by the labels including the skipped start positions (sent blank)
// when the document was sent.
OutputResult OutputScriptPrinter();
void InstallScriptPrinterOutput();

} // namespace lx
