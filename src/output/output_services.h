#pragma once
// What the output dispatcher hands work to and reads from outside: the
// output paths of the devices, the print panel's controls, the raw printer
// output, and the desktop services (clock, save dialog, trash, event pump).
//
// Each device path (engraving, laser, printers, printer script, marker,
// PDF) is a function returning Done, Cancelled or Failed; the main window
// installs every one of them. A path reports its own failures to the user.
//
// Message boxes go through the notifier (platform/notifier.h). The main
// window installs the print panel and the save dialog; without them (tests,
// tools) an in-memory panel and a cancelled dialog stand in.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lx {

enum class OutputResult { Done, Cancelled, Failed };

using OutputPath = std::function<OutputResult()>;

struct TOutputPaths {
    // Engraving data to the current machine (file, port or spooler);
    // honours OutputState().ForcedOutputFileName and ObjectInOutput.
    OutputPath EngravingData;
    OutputPath Laser;
    // One printer run of the current job over the print panel's range.
    OutputPath PrintJobToPrinter;
    OutputPath ScriptPrinter;
    // The marker output: the two-colour job, or with the cable transport.
    OutputPath MarkerJob;
    OutputPath MarkerWithRolam;
    // The PDF files of the current job (numbering from OutputState()).
    OutputPath Pdf;
    // Whatever would refuse the PDF output before it writes into the PDF
    // folder, checked before the numbering question may move earlier files:
    // Done, else the output's result after the message it would show.
    // Empty: Done.
    OutputPath PdfReady;
    // The marker's command lists before a marker output; empty: nothing.
    std::function<void()> PrepareMarkerCommands;
    // True when the marker drives the cable transport; empty: false.
    std::function<bool()> MarkerUsesRolam;
};

// The paths in use. An empty one (a tool or test without the main
// window) outputs nothing on its device: Cancelled, no message.
TOutputPaths &OutputPaths();
// path(), or Cancelled when it is empty.
OutputResult RunOutputPath(const OutputPath &path);

// Range choice of the print panel.
enum class PrintRange { All, Selection, Pages, Area };

// The print panel's controls that the output reads and writes.
class TPrintPanel {
public:
    virtual ~TPrintPanel() = default;
    virtual PrintRange Range() const = 0;
    virtual void SetRange(PrintRange range) = 0;
    // StartPrintValueEdit and LastPrintValueEdit.
    virtual QString StartValueText() const = 0;
    virtual void SetStartValueText(const QString &text) = 0;
    virtual QString LastValueText() const = 0;
    virtual void SetLastValueText(const QString &text) = 0;
    // PrintedEdit and PrintedLabel.
    virtual void ShowPrintedCount(const QString &text) = 0;
    virtual void RepaintTextList() = 0;
    // After a device button chose an output mode (UpdatePrintPanel).
    virtual void OutputModeChanged() = 0;
    // The print panel is being filled: the device buttons do not update it.
    virtual bool Updating() const = 0;
    // Leaves the material layout view when it is shown (ShowSingleLabelView).
    virtual void ShowSingleLabelView() = 0;
    // Enters the marker's material layout view (nothing when it is shown).
    virtual void ShowMaterialLayoutView() {}
    // After a marker output: the single-sign preview with the sign number.
    virtual void ShowSignNumber(std::int32_t number) = 0;
    // The first label position of the first sheet, and whether it follows
    // the last printed label after a print. A panel without them: 1, no.
    virtual QString StartLabelText() const { return QStringLiteral("1"); }
    virtual void SetStartLabelText(const QString &) {}
    virtual bool RefreshStartLabel() const { return false; }
};

// A list or a job that came in anew (an import, Open, New) prints all its
// rows: the range fields start again from 1 (To shows the rows), not at
// the range chosen for the list before; a new job also starts on its
// sheet's first label (an opened one has its own in its file).
void ShowAllRowsOfANewList(TPrintPanel &panel, bool newJob);

// The panel without a window: holds the values, does nothing else.
class TMemoryPrintPanel : public TPrintPanel {
public:
    PrintRange range = PrintRange::All;
    QString startValue = QStringLiteral("1");
    QString lastValue = QStringLiteral("1");
    QString printed = QStringLiteral("0");
    bool updating = false;
    int modeChanges = 0;
    int textListRepaints = 0;
    int singleLabelViews = 0;
    int materialLayoutViews = 0;
    std::int32_t signNumber = 0;
    QString startLabel = QStringLiteral("1");
    bool refreshStartLabel = false;

    PrintRange Range() const override { return range; }
    void SetRange(PrintRange r) override { range = r; }
    QString StartValueText() const override { return startValue; }
    void SetStartValueText(const QString &text) override { startValue = text; }
    QString LastValueText() const override { return lastValue; }
    void SetLastValueText(const QString &text) override { lastValue = text; }
    void ShowPrintedCount(const QString &text) override { printed = text; }
    void RepaintTextList() override { ++textListRepaints; }
    void OutputModeChanged() override { ++modeChanges; }
    bool Updating() const override { return updating; }
    void ShowSingleLabelView() override { ++singleLabelViews; }
    void ShowMaterialLayoutView() override { ++materialLayoutViews; }
    void ShowSignNumber(std::int32_t number) override { signNumber = number; }
    QString StartLabelText() const override { return startLabel; }
    void SetStartLabelText(const QString &text) override { startLabel = text; }
    bool RefreshStartLabel() const override { return refreshStartLabel; }
};

// One RAW document for a printer: its name in the spooler and its lines,
// sent as they stand (each carries its own framing).
struct TRawDocument {
    QString Name;
    QList<QByteArray> Lines;
    bool operator==(const TRawDocument &) const = default;
};

// Raw output to label printers (printers/raw_print.h installs the CUPS one).
// Without a sink no printer counts as an LSOffice printer, so nothing is sent.
class TRawPrinterSink {
public:
    virtual ~TRawPrinterSink() = default;
    virtual bool IsLSOfficePrinter(const QString &printerName) = 0;
    // False (after a message) when the printer is missing or a step failed.
    virtual bool SendLinesToPrinterRaw(const QString &printerName, const TRawDocument &document) = 0;
    // Loads the LS value of the material colour before an LSOffice print.
    virtual void LoadMaterialColorLS() = 0;
    // Empties the spool list before an output (TSpooler.Clear).
    virtual void ClearSpooler() = 0;
};

class TNoRawPrinterSink : public TRawPrinterSink {
public:
    bool IsLSOfficePrinter(const QString &) override { return false; }
    bool SendLinesToPrinterRaw(const QString &, const TRawDocument &) override { return true; }
    void LoadMaterialColorLS() override {}
    void ClearSpooler() override {}
};

struct TSaveFileRequest {
    QString DefaultSuffix; // without the dot
    QString Folder;
    QString Filter;        // "PlotFile|*.plt"
};

struct TOutputServices {
    // Today's date; empty: the system clock.
    std::function<QDate()> Today;
    // The save dialog; no value when cancelled. Empty: cancelled.
    std::function<std::optional<QString>(const TSaveFileRequest &)> ChooseSaveFile;
    // Moves a file to the desktop's trash; false when it cannot. Empty:
    // the program's trash (model/number_text.h).
    std::function<bool(const QString &path)> MoveToTrash;
    // Dispatches pending window events; empty: QCoreApplication::processEvents.
    std::function<void()> PumpMessages;
    // Set while an output runs with nobody at the screen (Auto-Job): takes a
    // line for the run's protocol. Questions that have an answer for that
    // case take it without a box and say so here.
    std::function<void(const QString &line)> UnattendedNote;
    // Not owned; empty: an in-memory panel.
    TPrintPanel *Panel = nullptr;
    // Not owned; empty: no raw output.
    TRawPrinterSink *RawSink = nullptr;

    QDate CurrentDate() const;
    std::optional<QString> SaveFileName(const TSaveFileRequest &request) const;
    // inTrash: the file's place in the trash, to put it back from (empty
    // where the MoveToTrash hook moved it).
    bool Trash(const QString &path, QString *inTrash = nullptr) const;
    // A file Trash moved back under path (model/number_text.h).
    bool PutBack(const QString &inTrash, const QString &path) const;
    void Pump() const;
    TPrintPanel &PanelRef() const;
    TRawPrinterSink &Sink() const;
};

TOutputServices &OutputServices();
// Paths and services back to their defaults (tests).
void ResetOutputServices();

} // namespace lx
