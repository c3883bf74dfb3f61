#pragma once
// The job's own printer settings. A job keeps the queue it prints on with
// that queue's settings, so that it prints the same way on every machine and
// after the queue's defaults changed. They live in the job's 50,220-byte
// printer block: its first 32 UTF-16 characters name the device, and the
// driver area behind the 220-byte public part holds a tagged settings blob
// (queue, page size, orientation, resolution, CUPS option pairs). A block
// written by the old Windows program carries a Windows device mode there; it
// is left as it is and only its device name is read.
//
// Driver settings (the job's "KEY#"/"STR#"/"INT#" lines) are kept per user
// and printer in the settings folder; label-printer queues named in the
// options' LSOffice list keep their whole settings per user there as well.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

#include "model/job_file_header.h"

class QPrinter;

namespace lx {

class TBMJob;

// The driver area of the printer block: what a settings blob may take (as
// much as a job file keeps of it).
inline constexpr int PrinterSettingsSlotOffset = DevModeWideSize;
inline constexpr int PrinterSettingsSlotSize = DriverDataAreaSize;

struct TPrinterSettings {
    QString Queue;
    std::int32_t PageWidth = 0;   // 1/100 mm; 0: none stored
    std::int32_t PageLength = 0;
    std::uint8_t Orientation = 0; // 0 portrait, 1 landscape
    std::int32_t DpiX = 0;        // 0: the queue's own
    std::int32_t DpiY = 0;
    QList<std::pair<QString, QString>> Options; // CUPS options, given to every job
    bool operator==(const TPrinterSettings &) const = default;
};

// The blob and back. Decoding refuses anything damaged (wrong magic or
// version, a field running past the end, a malformed value).
QByteArray EncodePrinterSettings(const TPrinterSettings &settings);
std::optional<TPrinterSettings> DecodePrinterSettings(const QByteArray &blob);

// The device name of a printer block (its first 32 UTF-16 characters, up to
// the first NUL), whatever the block holds behind it.
QString PrinterChoiceDeviceName(const QByteArray &choice);
// The settings of a block holding a blob; none for an empty block or an old
// Windows device mode.
std::optional<TPrinterSettings> PrinterSettingsFromChoice(const QByteArray &choice);
// Writes the settings into the block (device name, sizes, blob). False when
// the blob does not fit the slot; the block is then unchanged.
bool StorePrinterSettings(QByteArray &choice, const TPrinterSettings &settings);

// The settings a QPrinter pointed at a queue holds now (page size,
// orientation, resolution), with the queue's CUPS options from the print
// system and, over them, the options a print dialog set on the printer.
TPrinterSettings SettingsOfPrinter(const QString &name, const QPrinter &printer);
// Points the page layout, resolution and CUPS options of printer at the
// settings. Options that the printer sets itself (media, copies, sides,
// orientation) and the queue's description attributes are left out.
void ApplySettingsToPrinter(QPrinter &printer, const TPrinterSettings &settings);
// The CUPS options a QPrinter will give its next job.
QStringList PrinterJobOptions(const QPrinter &printer);

enum class CaptureResult { Done, NoPrinter, TooLarge };
// Fills the block and the driver-settings list from the printer's current
// settings (from printer when given, e.g. after a print dialog; else the
// queue's). No such printer: the block is zeroed and the list stays. A blob
// that does not fit: a message, block and list stay as they were.
CaptureResult CapturePrinterSettings(const QString &name, QByteArray &choice, QStringList &driverSettings,
                                     const QPrinter *printer = nullptr);

// Applies the label size (width and length in 1/100 mm; layout kinds 3 and 5
// swap them) to the settings, the driver settings and the per-user settings,
// only when the options' SetPaperSize is on. 32-bit: large labels keep their size.
void ApplyJobPrinterSettings(const QString &name, TPrinterSettings &settings, std::int32_t width,
                             std::uint8_t layoutKind, const QStringList &driverSettings, std::int32_t length);

// 0 printer ready, 1 printer not installed: the result of the last SelectJobPrinter.
int &PrinterCheckResult();
// Checks the named printer (the job's when empty) and points printer at it
// (pdfFile for the PDF printer); applies the job's settings stored for that
// queue, with the label size when SetPaperSize is on, and stores them back
// into the job. False, after the message when showMessage, for a printer
// that is not installed. *applied tells whether a stored page size was used.
bool SelectJobPrinter(QPrinter &printer, bool showMessage, const QString &name = {}, const QString &pdfFile = {},
                      bool *applied = nullptr);

// A queue of the options' LSOffice list (names compared without regard to case).
bool IsLSOfficePrinter(const QString &name);

// The per-user settings of printers: "PrinterDriverSettings.ini" in the
// user's settings folder, one group per printer (make and model and queue
// name with blanks, "/" and "\" removed, as the cab driver key names them).
QString PrinterSettingsFile();
QString CabKeyName(const QString &makeAndModel, const QString &queue);
// A "KEY#" subkey: "\"-separated parts, none empty, "." or "..", none holding
// "/", ":" or characters that break the settings file; not absolute.
bool IsSafeDriverSubkey(const QString &subkey);
// A value name: not empty, no "\", "/", "=", "..", or line breaks.
bool IsSafeDriverValueName(const QString &name);
// The cab driver settings of the printer ("KEY#Stocks\StockItem000#" first,
// then "Options\S\T" keys), empty when the printer has none stored.
QStringList ReadCabSettings(const QString &group);
// Writes the lines into the printer's group: "KEY#" opens a subkey (an unsafe
// one skips the values up to the next "KEY#"); "PaperWidth" and
// "PaperLength" take width and length x 10 whatever the lines say.
void WriteCabSettings(const QString &group, const QStringList &lines, std::int32_t width, std::int32_t length);

} // namespace lx
