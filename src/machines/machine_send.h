#pragma once
// The machine send: the current job's sheet pages as machine commands
// (QXF, HPGL; VBI writes no paths), page by page through the sheet
// composer, delivered to a plot file, a network target or a serial port.
// Spooler (DML2) and GGIS machines go to their drivers.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "machines/bitmap_engraving.h"
#include "machines/machine_path_writer.h"
#include "machines/serial_link.h"
#include "machines/tool_grouped_output.h"
#include "output/output_services.h"
#include "settings/machine_config.h"

namespace lx {

class TEngrave;
class SplitPlate;
class TBMJob;
class TProgramOption;
class TMatrixObj;

// What one send reads from the options and the current machine.
struct MachineSendSettings {
    std::uint8_t Protocol = ProtocolQxf;
    QString MachineName;             // without the leading tab of the settings file
    bool SendToFile = false;
    bool UseNetwork = false;
    int Port = 0;                    // 0..3: COM1..COM4
    QStringList SerialDevices;       // device names of COM1..COM4
    bool AutoFeeder = false;
    bool BufferedMultiple = false;   // all pages in one file
    bool AdvancedCommands = false;
    bool AutoZ = false;
    bool RotaryUnit = false;
    std::int32_t RotaryRadius = 0;
    double TrumpfScale = 10000;
    QString SendFolder;
    std::int32_t TravelX = 500000;
    std::int32_t TravelY = 500000;
    TMachineToolArray Tools{};
    bool ColorForToolChanger = false;
    bool InchDisplay = false;
    bool BarcodesAsPaths = true;
    bool PicturesAsRaster = true;
    std::uint8_t BarcodeEngraveMode = 1;
    RasterLineSettings RasterLines;
    bool ToolChanger = false;
    // QXF2, VEVAZORU, G-code: grouping, pauses and the G-code dialect.
    ToolGroupedOptions Grouped;
    bool GCodeCooling = false;
    bool GCodeSprayCooling = false;
    bool GCodeSwarfRemoval = false;
    // Spooler and GGIS machines.
    std::int32_t SpoolerCom = 1;
    std::int32_t SpoolerCopies = 1;
    bool Notify = true;
    std::int32_t StepsPerInch = 1000;
    std::int32_t ZStepsPerInch = 1000;
    bool InchSystem = false; // measurement system inch
    std::int32_t Baud = 9600;
    std::uint8_t GgisHandshake = 0; // 0 RTS/CTS, 1 XON/XOFF, 2 none
    std::uint8_t GgisParity = 0;    // 0 none, 1 even, 2 odd
    QString ProgramFolder;

    bool Trumpf() const { return MachineName.contains(QLatin1String("Trumpf")); }
    bool ToolGrouped() const
    {
        return Protocol == ProtocolQxf2 || Protocol == ProtocolVevazoru || Protocol == ProtocolGcode;
    }
};
MachineSendSettings MachineSendSettingsFromOptions(const TProgramOption &options);

// Where the send reaches outside. Empty members fall back to the real thing.
struct MachineSendHooks {
    // A serial line for a device name; empty: QSerialPort.
    std::function<std::unique_ptr<SerialLink>(const QString &device)> OpenSerialLink;
    std::function<std::int64_t()> NowMs;         // monotonic clock; empty: QElapsedTimer
    std::function<bool()> SerialCancelled;       // the send window's cancel button
    // The send window of a serial delivery: shown with the file's size and
    // the port it goes to, told the bytes sent, closed on every way out.
    std::function<void(qint64 size, const QString &port)> SerialSendStarted;
    std::function<void(qint64 sent)> SerialProgress;
    std::function<void()> SerialSendEnded;
    // The network file of the laser control; empty: none is set.
    std::function<QString()> NetworkTarget;
    // The split-plate window: divides the job into steps of at most travelY
    // (split.Split); false when cancelled or stopped. Empty: no window, the
    // send says so and writes nothing.
    std::function<bool(TBMJob &job, std::int32_t travelY, SplitPlate &split)> SplitPlateDialog;
    // After each page (the progress window).
    std::function<void(int page, int pages)> PageDone;
    // The send dialog of a spooler machine: true after OK (the options
    // then hold its choices). Empty: the options as they are.
    std::function<bool(TBMJob &job, std::int32_t totalCopies)> SendDialog;
};
MachineSendHooks &MachineSendHooksRef();

// ---- pieces of the send, each checkable on its own ----

// The painter that builds the point lists of machine output.
TEngrave &MachinePainter();
// The box before plate page (page >= 2) when the pages go out one by one;
// where: the port or file the finished plate went to (empty: not named).
void ShowNextPlateNotice(int page, const QString &where = QString());
// "COM1 (/dev/ttyS0)": the port of index 0..3 with its device; empty for
// an index outside 0..3.
QString SerialPortLabel(int portIndex, const QStringList &deviceNames);

// The part of a W x H sheet that lies beyond the origin for start point 0..8.
TPoint StartPointExtent(int start, std::int32_t width, std::int32_t height);
// The origin moved for start point 0..8.
TPoint OriginForStartPoint(int start, TPoint origin, std::int32_t width, std::int32_t height);
// True when the sheet fits the travel from the origin, or the user goes on anyway (text 241).
bool CheckMachineTravel(int start, TPoint origin, std::int32_t width, std::int32_t height, std::int32_t travelX,
                        std::int32_t travelY);

// The QXF native line: optional "z1,"/"z0,", "k1,", the rotary unit, the "P" line.
QByteArray QxfNativeLine(const MachineSendSettings &settings, const TEngraveParameters &p);
// The trailer after each page's return move.
QByteArray QxfJobLine(const TEngraveParameters &p, std::int32_t plateWidth, std::int32_t plateHeight);
QByteArray HpglHeader(bool trumpf);
// The page-change prompt "W0,S0,D..." between buffered pages.
QByteArray QxfPageChange(int page, int pages, const QString &start, const QString &end, const QString &secondLine);
// Target of delivery number counter (0: the destination itself): the name
// cut before its ".plt" (".hpg") plus the counter.
QString DeliveryFileName(const QString &destination, int counter, bool trumpf);

// The texts the dialects write, from the language table.
MachineOutputTexts MachineTextsFromLanguage();

// The longest file sent over a serial line: days of sending at its speeds.
inline constexpr qint64 kSentFileMaxBytes = qint64(256) << 20;

// Delivers a finished output file over the serial port of the settings,
// byte by byte, with the send window of the hooks; Cancel sends one ";".
// line: how the port is set up (empty: 9600 8N1 with RTS/CTS). A name that
// is no regular file, or a file longer than kSentFileMaxBytes, is refused
// with a message naming it before the port opens.
OutputResult SendOutputFile(const MachineSendSettings &settings, const QString &fileName,
                            const SerialLineSettings *line = nullptr);

// The send of the current job, whose sheet (SheetMatrix) is laid out:
// totalCopies labels over pages of across x down copies. A plate beyond
// the machine's travel is sent in steps instead (one step per page, the
// plate's own objects, each step moved to the machine's origin).
OutputResult SendJobToMachine(const MachineSendSettings &settings, std::int32_t totalCopies);

} // namespace lx
