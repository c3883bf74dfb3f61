#pragma once
// The state of the output dispatcher and its helpers, in one object. The
// flags the painter and the variable fields read (OutputRunning,
// OutputJobActive, PrinterOutputActive, PdfOutputActive, UsageCalcActive)
// live in PaintFlags (render/paint_flags.h); MarkerOutputActive in
// model/program_state.h. Everything here is main-thread state.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/file_name_list.h"

namespace lx {

// Kinds of output devices offered: 1 and 2 printers (2 label printer),
// 4 engraver, 8 laser, 16 marker.
namespace OutputDevice {
inline constexpr std::uint8_t Printer = 1;
inline constexpr std::uint8_t LabelPrinter = 2;
inline constexpr std::uint8_t Engraver = 4;
inline constexpr std::uint8_t Laser = 8;
inline constexpr std::uint8_t Marker = 16;
} // namespace OutputDevice
// The devices of this program run; 30 at start. The device buttons of the
// print panel are shown by it, and the dispatcher drives only these.
extern std::uint8_t OutputDeviceMask;

// Output modes of a job (TBMJob::OutputMode).
namespace OutputMode {
inline constexpr std::uint8_t Engraving = 0;
inline constexpr std::uint8_t Laser = 1;
inline constexpr std::uint8_t Printers = 2;
inline constexpr std::uint8_t PrinterScript = 3;
inline constexpr std::uint8_t Marker = 4;
inline constexpr std::uint8_t Pdf = 5;
} // namespace OutputMode

struct TOutputState {
    // Set by an output path or a set-up dialog the user cancelled; the
    // dispatcher clears it at the start and the end of a run.
    bool OutputCancelled = false;
    // Print-and-cut pass of the print flows: 0 the print pass, 1 the cut pass.
    std::uint8_t PrintCutPass = 0;
    // Not empty: the engraving file output writes there without a file dialog.
    QString ForcedOutputFileName;
    // Set while the two-part engraving outputs one part: the engraving
    // output then writes only the objects of that part (ObjectInOutput).
    bool SplitPartActive = false;

    bool ControlPrintRun = false;   // the second printer run of the control print
    bool CardOutputPending = false; // the PDF output's card pass follows: no completion message
    bool MarkerPrintActive = false; // the marker output runs
    std::int32_t PresentSignNo = 1; // the record shown on the drawing surface

    // PDF numbering: 1 asks about earlier numbered files before a PDF
    // output (PreparePdfNumbering), 0 does not ask.
    std::uint8_t PdfNumberingCheck = 1;
    std::int32_t PdfOutputNumber = 1;
    QString PdfOutputNumberText = QStringLiteral("001");

    // The files the run wrote, in order, for the completion message.
    TFileNameList WrittenFiles;
    // The ports the run sent to ("COM1 (/dev/ttyS0)"), for the same message.
    QStringList SentTo;

    // Module printing, read by the sheet composer.
    bool ModulePrintActive = false;
    bool LastModuleLabel = false;       // the last wanted label of a range is printed
    std::int32_t ModuleLabelNumber = 1; // the running label number
};

TOutputState &OutputState();
// Back to the start values (tests, a new program run).
void ResetOutputState();

} // namespace lx
