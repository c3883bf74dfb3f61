/*
 * Turns the current job into machine commands and delivers them. SendJobToMachine builds one
 * MachineSend, whose Run fills the send state, settles the destination, origin and copy range, and
 * then goes page by page: header, passes, tail, delivery. The path writer and the tool-grouped
 * writer work on the same MachineSendState, so machine positions carry on from one page to the
 * next until ResetPositions clears them. SheetMatrix, PaintFlags and the composer's MachinePasses
 * hook are shared with the rest of the program and are changed during a send. DML2 and GGIS jobs
 * leave for their own drivers before the page loop.
 */
#include "machines/machine_send.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include "editor/group_operations.h"
#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "machines/dml2_driver.h"
#include "machines/ggis_driver.h"
#include "machines/machine_job_paths.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_send_scope.h"
#include "machines/serial_link.h"
#include "machines/split_plate.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "platform/user_file_read.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "settings/machine_list.h"
#include "settings/program_option.h"

namespace lx {
namespace {

QString Text(int n)
{
    return LanguagePropertyDialog().GetText(n);
}

QByteArray Num(std::int64_t v)
{
    return QByteArray::number(qlonglong(v));
}

// Gives one byte per Latin-1 character, which the byte counts in QxfPageChange and WritePageTail
// rely on; characters outside Latin-1 are lost.
QByteArray Latin(const QString &s)
{
    return s.toLatin1();
}

// A message with the name put in; a wording without its place gets the name appended.
QString WithName(const QString &message, const QString &name)
{
    return message.contains(QLatin1String("%1")) ? message.arg(name) : message + QLatin1Char(' ') + name;
}

// Only shows the box. The caller still has to set its stop flag and return its own result.
void MachineError(const QString &text)
{
    ShowMessage({text, Text(51), MessageIcon::Error, MessageButton::Ok});
}

} // namespace

MachineSendSettings MachineSendSettingsFromOptions(const TProgramOption &o)
{
    MachineSendSettings s;
    s.Protocol = o.MachineProtocol;
    // The stored name can start with a tab. It is dropped here so that comparisons such as the one
    // with "K7" in Run match, while the lookups in machines.ini below get the name as stored.
    s.MachineName = o.MachineName.startsWith(QLatin1Char('\t')) ? o.MachineName.mid(1) : o.MachineName;
    s.SendToFile = o.MachineSendToFile;
    s.UseNetwork = o.MachineUseNetwork;
    s.Port = o.MachinePort;
    // COM1..COM4 name devices of this computer: [MACHINE] COM1DEVICE..COM4DEVICE.
    for (int i = 0; i < 4; ++i) {
        // The key counts from 1 and the device from 0: i = 2 reads COM3DEVICE and falls back to
        // /dev/ttyS2.
        const QString fallback = QStringLiteral("/dev/ttyS%1").arg(i);
        const QString device =
            o.Settings().ReadString(QStringLiteral("MACHINE"), QStringLiteral("COM%1DEVICE").arg(i + 1), fallback);
        // A key holding only blanks also takes the fallback, so no port is skipped and the order
        // of the list follows the port numbers.
        s.SerialDevices << (device.trimmed().isEmpty() ? fallback : device.trimmed());
    }
    s.AutoFeeder = o.MachineAutoFeeder;
    s.BufferedMultiple = o.MachineBufferedMultiple;
    s.AdvancedCommands = o.UseAdvancedMachineCommands;
    s.AutoZ = o.UseAutoZ;
    s.RotaryUnit = o.UseRotaryUnit;
    s.RotaryRadius = o.RotaryRadius;
    // Run divides this by 10000.0, so the default stands for a unit factor of exactly 1.
    s.TrumpfScale = o.TrumpfScale > 0 ? o.TrumpfScale : 10000;
    s.SendFolder = o.DirSend;
    // Without a default, an unset travel of 0 would make CheckMachineTravel ask its question for
    // practically every plate.
    s.TravelX = o.MaxWorkingWidth > 0 ? o.MaxWorkingWidth : 500000;
    s.TravelY = o.MaxWorkingHeight > 0 ? o.MaxWorkingHeight : 500000;
    s.Tools = o.MachineTools;
    s.ColorForToolChanger = o.MachineColorForToolChanger;
    // Taken from the global length format and not from the options passed in, so it reflects the
    // display format at the moment of this call.
    s.InchDisplay = LengthFormat == QLatin1String("0.000");
    s.BarcodesAsPaths = o.BarcodeEngraveAsVector;
    s.PicturesAsRaster = o.BmpEngraveAsRaster;
    s.BarcodeEngraveMode = o.BarcodeEngraveMode;
    s.RasterLines = {o.EngraveRasterResMode, o.EngraveRasterResolution};
    s.ToolChanger = o.MachineToolChanger;
    ToolGroupedOptions &g = s.Grouped;
    g.SortByToolWidth = o.MachineSortCutterWidth;
    g.PauseBeforeCutOut = o.PauseEngravingOnCut;
    g.SortCutOutsByColour = o.SortUseCutout;
    // Stops at the shorter of the two arrays, so either can change its size without the loop
    // running past the other.
    for (std::size_t k = 0; k < g.SortColours.size() && k < o.SortColors.size(); ++k)
        g.SortColours[k] = {o.SortColors[k].Color, o.SortColors[k].Use};
    g.GCodeToolChangeMode = o.GCodeToolChangeMode;
    // A value without a coordinate block of its own is read as the default.
    g.GCodeCoor = o.GCodeCoor <= 3 ? o.GCodeCoor : 1;
    g.GCodeTableWidth = o.GCodeTableWidth;
    g.GCodeTableHeight = o.GCodeTableHeight;
    g.UseZForPower = o.GCodeUseZForPower;
    s.GCodeCooling = o.GCodeCooling;
    s.GCodeSprayCooling = o.GCodeSprayCooling;
    s.GCodeSwarfRemoval = o.GCodeSwarfRemoval;
    s.SpoolerCom = o.SpoolerCom;
    s.SpoolerCopies = o.SpoolerCopies;
    s.Notify = o.MachineNotify;
    const QString machines = FindFileIgnoringCase(SettingsDir + QStringLiteral("machines.ini"));
    const std::int32_t spi = GetStepsPerInch(machines, o.MachineManufactor, o.MachineName);
    const std::int32_t zspi = GetZStepsPerInch(machines, o.MachineManufactor, o.MachineName);
    // A lookup that gives zero or less is replaced by 1000, for each of the two values on its own.
    s.StepsPerInch = spi > 0 ? spi : 1000;
    s.ZStepsPerInch = zspi > 0 ? zspi : 1000;
    s.InchSystem = o.MSystem == 3;
    s.Baud = o.MachineBaud;
    s.GgisHandshake = o.GgisHandshake;
    s.GgisParity = o.GgisParity;
    s.ProgramFolder = o.DirProgram;
    return s;
}

// Uses the global engine when there is one, otherwise a private one that is built on the first
// such call and kept until the program ends. Ask again each time instead of keeping the reference,
// since the answer changes once EngraveEngine is set or cleared.
TEngrave &MachinePainter()
{
    if (EngraveEngine)
        return *EngraveEngine;
    static TEngrave own;
    return own;
}

// Takes the number of the page about to start and names the one before it: called with 3, the box
// speaks of plate 2. The carriage returns separate the lines of the box.
void ShowNextPlateNotice(int page, const QString &where)
{
    QString text = Text(217).left(15) + QStringLiteral(" ") + QString::number(page - 1) + QStringLiteral(" ")
                   + Text(218).left(50);
    // Without the place, a send into a port with nothing on it reads as done.
    if (!where.isEmpty())
        text += QStringLiteral("\r") + WithName(Text(88250), where);
    text += QStringLiteral("\r\r") + Text(219).left(50);
    ShowMessage({text, Text(51), MessageIcon::Information, MessageButton::Ok});
}

// Index 0 with device /dev/ttyS0 gives "COM1 (/dev/ttyS0)". A port without a device gives an empty
// string, which ShowNextPlateNotice takes as a sign to leave the place out.
QString SerialPortLabel(int portIndex, const QStringList &deviceNames)
{
    const QString device = SerialDeviceForPort(portIndex, deviceNames);
    if (device.isEmpty())
        return {};
    return QStringLiteral("COM%1 (%2)").arg(portIndex + 1).arg(device);
}

// One set of hooks for the whole process. MachineSend keeps a reference, so a hook changed during
// a send takes effect at its next use. Hooks may be empty, but without SplitPlateDialog a plate
// that has to be split ends the send as cancelled.
MachineSendHooks &MachineSendHooksRef()
{
    static MachineSendHooks hooks;
    return hooks;
}

// Tells how far the plate reaches beyond its start point in X and Y. It is the counterpart of
// OriginForStartPoint: for even sizes the extent is the plate size less the shift made there. With
// w = 300, h = 200 and start 4, the origin moves down by 100 and the extent is 300 by 100. Change
// both tables together.
TPoint StartPointExtent(int start, std::int32_t w, std::int32_t h)
{
    switch (start) {
    case 1: return {w / 2, h};
    case 2: return {w / 2, h / 2};
    case 3: return {0, h};
    case 4: return {w, h / 2};
    case 5: return {0, h / 2};
    case 6: return {w, 0};
    case 7: return {w / 2, 0};
    case 8: return {0, 0};
    default: return {w, h};
    }
}

// Moves the origin from the chosen start point to the corner the plate coordinates count from.
// With origin (1000, 1000), w = 300, h = 200 and start 8, the result is (700, 800). Values without
// a case leave the origin as it is, matching the full extent in the default of StartPointExtent.
TPoint OriginForStartPoint(int start, TPoint o, std::int32_t w, std::int32_t h)
{
    switch (start) {
    case 1: o.X -= w / 2; break;
    case 2: o.X -= w / 2; o.Y -= h / 2; break;
    case 3: o.X -= w; break;
    case 4: o.Y -= h / 2; break;
    case 5: o.X -= w; o.Y -= h / 2; break;
    case 6: o.Y -= h; break;
    case 7: o.X -= w / 2; o.Y -= h; break;
    case 8: o.X -= w; o.Y -= h; break;
    default: break;
    }
    return o;
}

// Returns true when the plate stays within the travel or when the user answers Yes to going on
// regardless, so true does not prove that the plate fits. The origin must be the one before
// OriginForStartPoint, because the extent is measured from the start point.
bool CheckMachineTravel(int start, TPoint origin, std::int32_t w, std::int32_t h, std::int32_t travelX,
                        std::int32_t travelY)
{
    const TPoint e = StartPointExtent(start, w, h);
    // Widened before the addition, as the sum of two 32-bit values could overflow. A plate that
    // ends exactly at the travel passes without a question.
    if (std::int64_t(origin.X) + e.X > travelX || std::int64_t(origin.Y) + e.Y > travelY)
        return ShowMessage({Text(241), Text(51), MessageIcon::Question, MessageButton::Yes | MessageButton::No})
               == MessageButton::Yes;
    return true;
}

// With advanced commands and auto Z on, no rotary unit and radius 0, the line starts "z1,k1,a0,"
// and goes on with the parameter block. Without advanced commands the z command is left out
// entirely, not sent as z0. Run puts the leading colon in front.
QByteArray QxfNativeLine(const MachineSendSettings &s, const TEngraveParameters &p)
{
    QByteArray line;
    if (s.AdvancedCommands)
        line += s.AutoZ ? "z1," : "z0,";
    line += "k1,";
    line += s.RotaryUnit ? "k0,a1," : "a0,";
    if (s.RotaryRadius > 0)
        line += "r" + Num(s.RotaryRadius) + ",";
    line += QxfParameterBlock(p.HEIGHT, p.DEPTH, p);
    return line;
}

QByteArray QxfJobLine(const TEngraveParameters &p, std::int32_t plateWidth, std::int32_t plateHeight)
{
    // The literal is in two pieces because a hex escape takes in as many hex digits as follow:
    // written as one, the D and 1 would become part of the character code.
    QByteArray line("\x03" "D1,1,0,");
    line += QxfParameterBlock(p.HEIGHT, p.DEPTH, p);
    // The block ends with a comma and the next piece begins with one, so keeping both would add an
    // empty field and shift the parameters behind it.
    line.chop(1); // the parameter list goes on after S
    line += ",B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S" + Num(plateWidth) + "," + Num(plateHeight)
            + ",;;;;;;;;;;;;;";
    return line;
}

// The Trumpf form sets its own scaling with IP and SC. It goes together with the HpglUnitFactor
// that Run picks by the same Trumpf() test, so change the two as a pair.
QByteArray HpglHeader(bool trumpf)
{
    return trumpf ? QByteArray("IN;IP0,0,100,100;SC0,10000,0,10000;SP1;PA;") : QByteArray("IN;SP1;PA;");
}

QByteArray QxfPageChange(int page, int pages, const QString &start, const QString &end, const QString &secondLine)
{
    // The commands in front take 7 bytes, which leaves 16 characters of the start text. The cut
    // comes before the page numbers are added, so a long translation cannot push them or the
    // closing S1 out of the line.
    QByteArray c = ("W0,S0,D" + Latin(start)).left(23);
    c += " " + Num(page) + "/" + Num(pages) + " " + Latin(end) + ",t4,D" + Latin(secondLine) + ",S1,";
    return c;
}

// Counter 0 keeps the chosen name; with 2, "job.plt" becomes "job2.plt". A name without the suffix
// gets number and suffix appended, so "part" with 1 becomes "part1.plt".
QString DeliveryFileName(const QString &destination, int counter, bool trumpf)
{
    if (counter <= 0)
        return destination;
    const QString suffix = trumpf ? QStringLiteral(".hpg") : QStringLiteral(".plt");
    // Searches from the end and without regard to case, so an earlier ".plt" within the name
    // stays: "a.plt.PLT" with 1 becomes "a.plt1.plt".
    const qsizetype at = destination.lastIndexOf(suffix, -1, Qt::CaseInsensitive);
    const QString base = at >= 0 ? destination.left(at) : destination;
    return base + QString::number(counter) + suffix;
}

// Makes a copy of the texts, taken once when a MachineSend is built, so all pages of a send use
// the same wording. The numbers must agree with those noted beside the fields of
// MachineOutputTexts.
MachineOutputTexts MachineTextsFromLanguage()
{
    MachineOutputTexts t;
    t.FrameLine = Text(49);
    t.CutOutLine = Text(50);
    t.ToolChange = Text(234);
    t.SecondLine = Text(235);
    t.CutOutPass = Text(236);
    t.BetweenPasses = Text(237);
    t.NormalTool = Text(245);
    t.CutOutTool = Text(246);
    t.FrameTool = Text(247);
    t.Progress = Text(248);
    return t;
}

namespace {

// One send: its state, writer and delivery.
class MachineSend {
public:
    // Members are initialised in the order they are declared, not in the order of this list. The
    // writers take references to state, out, texts and groupedOptions, so those must stay declared
    // above them. The references also mean that the object must not be copied or moved, and that
    // settings and job have to outlive it.
    MachineSend(const MachineSendSettings &settings, TBMJob &job)
        : s(settings), job(job), hooks(MachineSendHooksRef()), texts(MachineTextsFromLanguage()),
          out([] { OutputServices().Pump(); }), writer(state, out, texts), groupedOptions(settings.Grouped),
          grouped(state, out, texts, groupedOptions)
    {
    }

    OutputResult Run(std::int32_t totalCopies);

private:
    bool Qxf() const { return s.Protocol == ProtocolQxf; }
    // The native command dialects share header, page change and tail.
    bool QxfLike() const { return s.Protocol == ProtocolQxf || s.Protocol == ProtocolQxf2; }
    bool Hpgl() const { return s.Protocol == ProtocolHpgl; }
    bool Vevazoru() const { return s.Protocol == ProtocolVevazoru; }
    bool Gcode() const { return s.Protocol == ProtocolGcode; }
    // A fresh binary machine file with its header records.
    void StartMachineFile();
    // Forgets how far the machine has moved. WritePageTail works out the way back from MachineX
    // and MachineY, so call this only after the tail has been written.
    void ResetPositions()
    {
        state.MachineX = state.MachineY = 0;
        state.LastMachineX = state.LastMachineY = 0;
    }
    // Passes first..last over the objects from fromIndex; with step, only the
    // objects of that step of a split plate.
    void WritePasses(int first, int last, int fromIndex, int step = 0);
    void WritePageTail(int page, int pages);
    void OutputMultiMatrixCutOuts(int page, int pages);
    OutputResult Deliver(int page, int pages, bool &stop, bool &delivered);
    OutputResult DeliverToUsbMachine(bool &stop);

    const MachineSendSettings &s;
    TBMJob &job;
    MachineSendHooks &hooks;
    MachineOutputTexts texts;
    MachineSendState state;
    MachineOutputWriter out;
    MachinePathWriter writer;
    ToolGroupedOptions groupedOptions;
    ToolGroupedWriter grouped;
    // Summed over all calls of WritePasses and reported once at the end of Run, instead of one box
    // per page.
    int leftOutCutOuts = 0;
    // Built once in Run and written again at the start of each new file.
    QByteArray gcodeHeader;
    // Set in Run before the headers are built; StartMachineFile, the page tails and the
    // first-object comparison without a DefaultObject all read it.
    TEngraveParameters plateParams;
    QString destination;
    // Counts copies to a file or network target. It is read before it is raised, so the first file
    // keeps the plain name and the second gets number 1.
    int deliveries = 0;
    // Multi-matrix sheets: pages (cards) per multi-matrix group.
    bool multiMatrix = false;
    // At least 1, because WritePageTail, Deliver and Run use it as a divisor.
    int pagesPerMatrix = 1;
    // Held in 64 bits, since the copies across times the copies down can exceed 32.
    std::int64_t perPage = 1;
    std::int32_t totalCopies = 0;
    int passFirst = 1, passLast = 3; // what the composer's machine passes write
    SplitPlate split;
    bool paged = false;
    QString lastPlace; // where the last delivery went, for the next-plate box
};

// Collects the objects as path objects and hands them to the writer of the dialect: the
// tool-grouped writer when s.ToolGrouped() holds, otherwise the plain path writer. The state and
// its positions are shared by both, so calls must come in the order in which the machine is to
// work.
void MachineSend::WritePasses(int first, int last, int fromIndex, int step)
{
    TMatrixObj &m = SheetMatrix;
    MachinePathContext context = SendPathContext(s, job, m);
    context.JobTurned = state.JobTurned;
    // DefaultObject can be null; the plate's own parameters then serve as the ones the first
    // object is compared with.
    const TEngraveParameters defaults = DefaultObject ? DefaultObject->EngraveParams : plateParams;
    if (s.ToolGrouped()) {
        PaintJobPointLists();
        int count = 0;
        std::vector<MachinePathObject> objects = ToolGroupedObjects(
            job, fromIndex, context, &count,
            [&](const TBMObject &o) { return ObjectInOutput(o) && (step <= 0 || split.OnStep(o, step)); });
        // The step selects the page offset in PageYOffsets. It is 0 when the plate is not split.
        for (MachinePathObject &o : objects)
            o.Page = step;
        leftOutCutOuts += grouped.OutputByToolAndDepth(objects, first, last, defaults, count);
        return;
    }
    std::vector<MachinePathObject> paths =
        OutputPathsFrom(job, fromIndex, context, [&](const TBMObject &o) { return step <= 0 || split.OnStep(o, step); });
    for (MachinePathObject &p : paths)
        p.Page = step;
    writer.OutputPasses(paths, first, last, defaults);
}

// Goes through the cards of a finished group again, from copy 1, and writes their cut-outs and
// frames after the engraving. It borrows the copy range in SheetMatrix and puts it back at the
// end, because the page loop moves on from that range.
void MachineSend::OutputMultiMatrixCutOuts(int page, int pages)
{
    TMatrixObj &m = SheetMatrix;
    const std::int32_t first = m.FirstCopy, last = m.LastCopy;
    m.FirstCopy = 1;
    m.LastCopy = std::int32_t(std::min<std::int64_t>(perPage, totalCopies));
    // A first group that is not full has only as many cards as there are pages: 3 pages with room
    // for 4 cards give 3.
    const int n = page < pagesPerMatrix ? pages : pagesPerMatrix;
    if (s.Protocol == ProtocolQxf2 && s.Grouped.PauseBeforeCutOut)
        out.write("W0,S0,DPause - Taste 6!,t4,S1,");
    if (job.Plate().EngraveBorder != 0) {
        // The cut-outs and frames of every card of the group.
        for (int k = 0; k < n; ++k) {
            // Marks where the generated copies begin. It has to be read before BuildPageCopies
            // adds them, and the copies of the previous card must be gone by then.
            m.ObjectCount = job.Count();
            // Read by the MachinePasses hook at the moment it runs, so a build that writes through
            // the hook produces passes 2 and 3 only. It goes back to 1 below, or the next page
            // would lose its normal pass.
            passFirst = 2;
            if (Hpgl() || s.ToolGrouped()) {
                // Here the passes are written after the build. A hook left in place could write
                // them during the build as well.
                SheetComposerHooks().MachinePasses = nullptr;
                if (BuildPageCopies(m) == OutputResult::Done)
                    WritePasses(2, 3, m.ObjectCount);
                RemoveGeneratedObjects(m);
                if (s.Protocol == ProtocolQxf2)
                    out.write(QxfParameterBlock(500, plateParams.DEPTH, plateParams));
            } else {
                // No WritePasses call is needed: the hook that Run installed writes the passes
                // while the copies are built.
                BuildPageCopies(m);
            }
            passFirst = 1;
            m.FirstCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(m.FirstCopy) + perPage, INT32_MAX));
            m.LastCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(m.FirstCopy) + perPage - 1, totalCopies));
        }
    }
    if (job.PrinterLayout.MultiMatrixBorder != 0) {
        // The card frames of the group.
        const int before = job.Count();
        TFrameContext frame;
        AddMultiMatrixCardFrames(job, n, frame);
        // Starts at the object count taken before the frames were added, so the cards' other
        // objects are not written again.
        WritePasses(3, 3, before);
        RemoveGeneratedObjects(m);
        DeleteFlaggedObjects(job);
    }
    m.FirstCopy = first;
    m.LastCopy = last;
}

// Ends a page in the manner of its dialect: the way back to the start, a pause before the next
// plate when several share one output, or the end of the job. On a multi-matrix sheet the cut-outs
// of the group are written here too, which moves the machine further.
void MachineSend::WritePageTail(int page, int pages)
{
    // Taken before any cut-outs are written. returnAndJobLine reads the state afresh for that
    // reason, as these values would then be out of date.
    const std::int64_t x = -state.MachineX, y = -state.MachineY;
    const TEngraveParameters &p = plateParams;
    // With 4 cards to a group and 6 pages, pages 4 and 6 end a group. The value matters only
    // together with multiMatrix.
    const bool groupEnd = page == pages || page % pagesPerMatrix == 0;
    auto returnAndJobLine = [&] {
        // After the group's cut-outs the way back is longer.
        out.write("R" + Num(-state.MachineX) + "," + Num(-state.MachineY) + ",");
        out.write(QxfJobLine(p, job.Plate().Width, job.Plate().Height));
    };
    if (QxfLike()) {
        if (s.BufferedMultiple && page < pages) {
            if (!multiMatrix) {
                // The move back is made with height 500 in force. The block after it brings back
                // the plate's own height, so the order of the three writes matters.
                out.write(QxfParameterBlock(500, p.DEPTH, p));
                out.write("M" + Num(x) + "," + Num(y) + ",");
            }
            out.write(QxfParameterBlock(p.HEIGHT, p.DEPTH, p));
            if (multiMatrix && groupEnd) {
                OutputMultiMatrixCutOuts(page, pages);
                // The fixed part takes 28 bytes, so 16 characters of the first text fit. ",t4,D"
                // brings a full line to 49, and the second cut at 65 again leaves 16. The closing
                // ",S1," is added after both cuts so that it cannot be lost.
                QByteArray c = ("W0,S0,DNaechste Multimatrix " + Latin(Text(243))).left(44);
                c = (c + ",t4,D" + Latin(Text(235))).left(65);
                out.write(c + ",S1,");
            }
        } else if (multiMatrix) {
            if (groupEnd && (!s.BufferedMultiple || page == pages)) {
                OutputMultiMatrixCutOuts(page, pages);
                returnAndJobLine();
            }
        } else {
            returnAndJobLine();
        }
    } else if (Hpgl()) {
        out.write("SP1;");
        if (multiMatrix && groupEnd)
            OutputMultiMatrixCutOuts(page, pages);
    } else if (Vevazoru()) {
        // Relies on Run having called StartMachineFile for this protocol; without it the optional
        // would be empty.
        state.MachineFile->WriteReturnMove(std::int32_t(x), std::int32_t(y));
    } else if (Gcode()) {
        const bool power = s.Grouped.UseZForPower;
        if (s.BufferedMultiple && page < pages) {
            // The tool comes up before the machine waits for the next plate.
            if (!state.PlungePending && !power) {
                // PlungePending false means that the tool is down. Setting it to true afterwards
                // makes the first drawn point of the next plate lower the tool again.
                grouped.WriteGCodeBlock(state.GCodeToolUp);
                state.PlungePending = true;
            }
            grouped.WriteGCodeBlock(" M00\r\n");
        } else {
            // Stops the spindle, turns off the coolant and ends the program, so nothing of the job
            // may follow in the same file.
            grouped.WriteGCodeBlock(" M05 M09 M30\r\n");
        }
        if (power)
            grouped.WriteGCodeBlock(" S 0\r\n");
    }
}

// Discards the records collected so far, so the old data must have been handed over before the
// call. plateParams must already be set.
void MachineSend::StartMachineFile()
{
    state.MachineFile.emplace();
    const TEngraveParameters &p = plateParams;
    state.MachineFile->WriteAutoZRecord(s.AutoZ ? 1 : 0);
    state.MachineFile->WriteParameterRecord(p.SPEED, p.DOWNSPEED, p.HEIGHT, p.DEPTH, p.DELAY);
    state.MachineFile->WriteModeRecord(1);
}

// Writes the collected records to a file and offers it to the machine. Only an empty path,
// PathTooLong and Failure stop the send.
OutputResult MachineSend::DeliverToUsbMachine(bool &stop)
{
    QString error;
    UsbMachineAnswer answer = UsbMachineAnswer::NoPeer;
    // Comes before StartMachineFile, which throws these records away. The answer starts as NoPeer,
    // so a call that sets none is treated as a file waiting to be handed over.
    const QString path = SendNbfFile(state.MachineFile->Data(), &error, &answer);
    // The next page gets a file of its own.
    StartMachineFile();
    if (path.isEmpty()) {
        MachineError(Text(221) + QStringLiteral("\n") + error);
        stop = true;
        return OutputResult::Failed;
    }
    switch (answer) {
    case UsbMachineAnswer::Success:
    case UsbMachineAnswer::NoAnswer:
        return OutputResult::Done;
    case UsbMachineAnswer::NoPeer:
        // The file is written; the user can hand it over later.
        ShowMessage({WithName(Text(97504), path), Text(51), MessageIcon::Information, MessageButton::Ok});
        return OutputResult::Done;
    case UsbMachineAnswer::PathTooLong:
        MachineError(WithName(Text(97503), path));
        break;
    case UsbMachineAnswer::Failure:
        MachineError(WithName(Text(97505), path));
        break;
    }
    stop = true;
    return OutputResult::Failed;
}

// Hands over what has been written so far. The result tells how it went, stop ends the page loop,
// and delivered tells Run that the output is used up, so that the next page starts a new file.
// With 4 cards to a group and 6 pages sent by group, only pages 4 and 6 get past the first test.
OutputResult MachineSend::Deliver(int page, int pages, bool &stop, bool &delivered)
{
    delivered = false;
    // Multi-matrix cards go out by group unless all pages share one file.
    const bool byGroup = multiMatrix && !s.BufferedMultiple;
    if (byGroup && page % pagesPerMatrix != 0 && page != pages)
        return OutputResult::Done;
    QString error;
    // The file is read by its name below, so bytes still in the writer's buffer would be missing
    // from the copy or from the port.
    if (!out.flush(&error)) {
        MachineError(Text(222) + QStringLiteral("\n") + error);
        stop = true;
        return OutputResult::Failed;
    }
    delivered = true;
    if (Vevazoru())
        return DeliverToUsbMachine(stop);
    if (s.SendToFile || s.UseNetwork) {
        QString target;
        if (s.UseNetwork) {
            target = hooks.NetworkTarget ? hooks.NetworkTarget() : QString();
            if (target.isEmpty()) {
                MachineError(Text(97501));
                stop = true;
                return OutputResult::Failed;
            }
        } else if (byGroup) {
            // Rounds up so that a part-filled last group counts: page 6 with 4 cards to a group is
            // group 2. Of 6 pages, page 4 goes to the plain name and page 6 to the name with a 2.
            const int group = page / pagesPerMatrix + (page % pagesPerMatrix != 0 ? 1 : 0);
            target = page / pagesPerMatrix >= 2 || page == pages ? DeliveryFileName(destination, group, s.Trumpf())
                                                                 : destination;
        } else {
            target = DeliveryFileName(destination, deliveries, s.Trumpf());
        }
        ++deliveries;
        if (!CopyOutputFile(out.fileName(), target, &error)) {
            MachineError(WithName(Text(97500), target) + QStringLiteral("\n") + error);
            stop = true;
            return OutputResult::Failed;
        }
        // Entered only after the copy has succeeded, so a failed target never appears in the list.
        OutputState().WrittenFiles << target;
        lastPlace = QDir::toNativeSeparators(target);
        return OutputResult::Done;
    }
    const OutputResult sent = SendOutputFile(s, out.fileName());
    lastPlace = SerialPortLabel(s.Port, s.SerialDevices);
    // Cancelling at the port ends the page loop just as a failure does.
    stop = sent != OutputResult::Done;
    return sent;
}

// The order of the steps matters: the state is filled first, everything the user can refuse comes
// before the output file is opened, and the origin is shifted only after the travel check. Each
// page then runs through header, passes, tail and delivery, with the copy range in SheetMatrix
// moving on in between.
OutputResult MachineSend::Run(std::int32_t total)
{
    TMatrixObj &m = SheetMatrix;
    // Declared first, so it is destroyed after the other locals on every way out. Later steps note
    // in it that the job was turned or split.
    MachineSendScope restore(job);

    // 1.
    PaintFlags.OutputRunning = true;
    state.ProtocolType = s.Protocol;
    state.CurrentToolColour = s.Tools[0].Color;
    // The divisor is a floating-point number, so a scale of 12500 gives 1.25 and not 1.
    state.HpglUnitFactor = s.Trumpf() ? s.TrumpfScale / 10000.0 : 2.54;
    state.InchDisplay = s.InchDisplay;
    state.Tools = s.Tools;
    state.UseColorForToolChanger = s.ColorForToolChanger;
    state.ToolChanger = s.ToolChanger;
    state.PlungePending = true;
    groupedOptions.MultiMatrix = MultiMatrixSwitch(job.PrinterLayout);
    groupedOptions.DisplayUnitFactor = job.UnitFactor;

    // 2. A cancelled save dialog ends the send before anything is written.
    // Spooler machines always write into the send folder.
    if (s.SendToFile && !s.UseNetwork && s.Protocol != ProtocolDml2) {
        destination = OutputState().ForcedOutputFileName;
        if (destination.isEmpty()) {
            // A typed name without an extension gets the one the filter shows.
            const QString suffix = Gcode()      ? QStringLiteral("nc")
                                   : s.Trumpf() ? QStringLiteral("hpg")
                                                : QStringLiteral("plt");
            const QString filter = (Gcode() ? QStringLiteral("CNC Program|*.") : QStringLiteral("PlotFile|*.")) + suffix;
            const std::optional<QString> chosen = OutputServices().SaveFileName({suffix, s.SendFolder, filter});
            if (!chosen || chosen->isEmpty())
                return OutputResult::Cancelled;
            destination = *chosen;
        }
    }

    // 3. Travel and plate size.
    plateParams = job.Plate().EngraveParams;
    const int start = plateParams.START;
    const TPoint jobOrigin{job.XOrigin, job.YOrigin};
    // Passes the origin before its shift, since StartPointExtent already counts from the start
    // point.
    if (!CheckMachineTravel(start, jobOrigin, m.SheetWidth, m.SheetLength, s.TravelX, s.TravelY))
        return OutputResult::Cancelled;
    // 4. These machines have drivers of their own.
    if (s.Protocol == ProtocolDml2)
        return Dml2SpoolJob(s, job, total);
    if (s.Protocol == ProtocolGgis)
        return GgisSendJob(s, job, total, destination);
    switch (ClassifyPlateSize(job.Plate().Width, job.Plate().Height, s.TravelX, s.TravelY)) {
    case PlateFit::Fits:
        break;
    case PlateFit::TurnAndSplit:
        MachineError(Text(15) + QStringLiteral("\r") + Text(16));
        TurnJobForOutput(job);
        // The flag in the state travels to the path builder through the context in WritePasses;
        // the one in the scope guard records the turn for the end of the send.
        restore.turned = state.JobTurned = true;
        // A turned job still has to be split, so it goes through the same dialog.
        [[fallthrough]];
    case PlateFit::Split:
        state.PagedOutput = true;
        restore.split = &split;
        if (!hooks.SplitPlateDialog)
            return OutputResult::Cancelled;
        if (!hooks.SplitPlateDialog(job, s.TravelY, split) || split.StepCount() <= 0)
            return OutputResult::Cancelled;
        split.ApplyTo(state);
        paged = true;
        break;
    }

    // 5.
    QString error;
    if (!out.open(&error)) {
        MachineError(Text(221) + QStringLiteral("\n") + error);
        return OutputResult::Failed;
    }
    PaintFlags.MachineOutputActive = true;
    state.MachineOutputActive = true;
    state.LastParameterBlock = plateParams;
    ResetPositions();

    // 7. The headers the grouped dialects build once.
    if (Vevazoru())
        StartMachineFile();
    else if (Gcode())
        gcodeHeader = grouped.GCodeHeader(job.SpindleSpeed, s.GCodeCooling, s.GCodeSprayCooling, s.GCodeSwarfRemoval);

    // 8.
    const TPoint origin = OriginForStartPoint(start, jobOrigin, m.SheetWidth, m.SheetLength);
    state.OriginX = origin.X;
    state.OriginY = origin.Y;

    // 9.
    totalCopies = total;
    // Negative counts are raised to 0 first; otherwise -2 times -3 would pass as 6 copies. The
    // zero test below also keeps the page count from dividing by 0.
    perPage = std::int64_t(std::max(0, m.CopiesAcross)) * std::max(0, m.CopiesDown);
    if (perPage <= 0 || totalCopies <= 0)
        return OutputResult::Cancelled;
    multiMatrix = MultiMatrixSwitch(job.PrinterLayout);
    pagesPerMatrix = std::max<int>(1, job.PrinterLayout.MultiMatrixPos);
    // A split plate goes out step by step; otherwise page by page of the sheet.
    const int pages = paged ? split.StepCount() : int((totalCopies + perPage - 1) / perPage);
    // With 30 copies and 12 to a page there are three pages, holding copies 1 to 12, 13 to 24 and
    // 25 to 30.
    m.FirstCopy = 1;
    m.LastCopy = std::int32_t(std::min<std::int64_t>(perPage, totalCopies));
    const bool k7 = s.MachineName == QLatin1String("K7");
    // Writing plain files needs nobody to change a plate, so no notice is shown between the pages.
    const bool plainFile = s.SendToFile && !s.UseNetwork;

    // 10.
    OutputResult result = OutputResult::Done;
    bool groupDelivered = false; // the previous page ended a delivered group
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !s.BufferedMultiple && !plainFile) {
            ShowNextPlateNotice(page, lastPlace);
        }
        // Buffered output gets a new file on page 1 only. A multi-matrix sheet sent by group gets
        // one on page 1 and after each delivered group, other sends on every page. The header
        // below depends on the same flag, so each emptied file starts with one.
        const bool newFile = page == 1 || !(s.BufferedMultiple || multiMatrix) || groupDelivered;
        if (newFile && !out.truncate(&error)) {
            MachineError(Text(221) + QStringLiteral("\n") + error);
            return OutputResult::Failed;
        }
        if (k7)
            continue; // this machine takes nothing from here
        OutputServices().Pump();
        // VBI has no commands: its file stays empty.
        const bool commands = s.Protocol != ProtocolVbi;
        if (page > 1 && (s.BufferedMultiple || s.AutoFeeder) && commands) {
            if (s.AutoFeeder) {
                out.write("AF,");
            } else if (Vevazoru()) {
                // A multi-matrix sheet counts its groups, not its cards.
                if (!multiMatrix || (page - 1) % pagesPerMatrix == 0) {
                    // Written before the first card of a group only: with 4 cards to a group,
                    // pages 5 and 9 get a counter.
                    state.MachineFile->WritePageCounter(std::int16_t(page), std::int16_t(pages));
                    state.MachineFile->WriteEndOfBlock();
                }
            } else if (Gcode()) {
                grouped.WriteGCodeBlock(" M00\r\n");
            } else if (QxfLike() && !multiMatrix) {
                out.write(QxfPageChange(page, pages, Text(242), Text(243), Text(235)));
            }
        }
        if (newFile) {
            if (QxfLike())
                out.write(":" + QxfNativeLine(s, plateParams));
            else if (Hpgl())
                out.write(HpglHeader(s.Trumpf()));
            else if (Gcode())
                out.write(gcodeHeader);
            else if (!Vevazoru())
                MachineError(Text(244));
        }

        // Copies of the page and their passes.
        m.ObjectCount = job.Count();
        if (paged) {
            // A split plate uses the job's own objects from index 1 without building copies; the
            // page number picks the step.
            WritePasses(1, 3, 1, page);
        } else if (Hpgl() || s.ToolGrouped()) {
            // These dialects need all copies of the page to exist before the passes are written,
            // so the build must not write through the hook.
            SheetComposerHooks().MachinePasses = nullptr;
            const OutputResult built = BuildPageCopies(m);
            if (built == OutputResult::Done)
                WritePasses(1, multiMatrix ? 1 : 3, m.ObjectCount);
            // Done before the result is examined, so that a cancelled build leaves no copies in
            // the job either.
            RemoveGeneratedObjects(m);
            if (built == OutputResult::Cancelled) {
                result = OutputResult::Cancelled;
                break;
            }
        } else {
            // The other dialects write while the composer builds the page. The pass range and the
            // object count are read when the hook runs, not now, and the captured object must
            // still exist at that time.
            SheetComposerHooks().MachinePasses = [this] { WritePasses(passFirst, passLast, SheetMatrix.ObjectCount); };
            if (BuildPageCopies(m) == OutputResult::Cancelled) {
                result = OutputResult::Cancelled;
                break;
            }
        }
        // Added in 64 bits and capped, because the step past the last page could exceed the 32-bit
        // field.
        m.FirstCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(m.FirstCopy) + perPage, INT32_MAX));
        m.LastCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(m.FirstCopy) + perPage - 1, totalCopies));

        if (commands)
            WritePageTail(page, pages);
        // Cleared on each page, because a buffered page skips Deliver and would otherwise keep the
        // value of an earlier one.
        groupDelivered = false;
        if (page == pages || !s.BufferedMultiple) {
            bool stop = false;
            const OutputResult delivered = Deliver(page, pages, stop, groupDelivered);
            if (delivered != OutputResult::Done)
                result = delivered;
            if (stop)
                break;
        }
        // Within an undelivered group the positions must run on, since the way back is written
        // only at the end of the group and covers all its cards.
        if (!multiMatrix || groupDelivered)
            ResetPositions();
        if (hooks.PageDone)
            hooks.PageDone(page, pages);
        // Looked at after the delivery, so a cancel noticed only here still lets the current page
        // go out whole.
        if (OutputState().OutputCancelled) {
            result = OutputResult::Cancelled;
            break;
        }
    }
    if (leftOutCutOuts > 0)
        ShowMessage({WithName(Text(97502), QString::number(leftOutCutOuts)), Text(51), MessageIcon::Information,
                     MessageButton::Ok});
    return result;
}

} // namespace

// Reads the file into memory, up to kSentFileMaxBytes, before the link is made, so an unreadable
// file or an unknown port fails without touching the device. The errors are shown here; callers
// need only look at the result.
OutputResult SendOutputFile(const MachineSendSettings &s, const QString &fileName, const SerialLineSettings *line)
{
    MachineSendHooks &hooks = MachineSendHooksRef();
    const TUserFileRead read = ReadUserFile(fileName, kSentFileMaxBytes);
    if (!read) {
        MachineError(Text(222) + QStringLiteral("\n") + UserFileRefusalText(fileName, read, kSentFileMaxBytes));
        return OutputResult::Failed;
    }
    const QByteArray &data = read.Bytes;
    const QString device = SerialDeviceForPort(s.Port, s.SerialDevices);
    if (device.isEmpty()) {
        MachineError(Text(216));
        return OutputResult::Failed;
    }
    const QString port = SerialPortLabel(s.Port, s.SerialDevices);
    // A hook takes precedence, then the line settings passed in, then the form of
    // MakeSerialPortLink that gets the device alone.
    std::unique_ptr<SerialLink> link = hooks.OpenSerialLink ? hooks.OpenSerialLink(device)
                                                            : line ? MakeSerialPortLink(device, *line)
                                                                   : MakeSerialPortLink(device);
    QElapsedTimer clock;
    clock.start();
    SerialSendHooks h;
    // The clock is captured by value after it was started. The copy keeps the start time, so the
    // function does not depend on the local variable.
    h.nowMs = hooks.NowMs ? hooks.NowMs : std::function<std::int64_t()>([clock] { return clock.elapsed(); });
    h.pumpEvents = [] { OutputServices().Pump(); };
    h.cancelled = hooks.SerialCancelled;
    h.progress = hooks.SerialProgress;
    if (hooks.SerialSendStarted)
        hooks.SerialSendStarted(data.size(), port);
    QString error;
    SerialSendResult sent = SerialSendResult::Failed;
    try {
        // The third argument is true for the two QXF protocols only.
        sent = SendOverSerialLink(*link, data, s.Protocol == ProtocolQxf || s.Protocol == ProtocolQxf2, h, &error);
    } catch (...) {
        // The window closes and the program comes back on every way out.
        if (hooks.SerialSendEnded)
            hooks.SerialSendEnded();
        throw;
    }
    if (hooks.SerialSendEnded)
        hooks.SerialSendEnded();
    switch (sent) {
    case SerialSendResult::Done:
        // The completion message names the port, as it names written files.
        if (!OutputState().SentTo.contains(port))
            OutputState().SentTo << port;
        return OutputResult::Done;
    // The user cancelled, so no error box follows.
    case SerialSendResult::Cancelled: return OutputResult::Cancelled;
    case SerialSendResult::Failed: break;
    }
    MachineError(Text(31) + QStringLiteral("\n") + WithName(Text(88252), port) + QStringLiteral("\n") + error);
    return OutputResult::Failed;
}

// The MachineSend lives only for this call, which keeps its references to the settings and the
// current job valid.
OutputResult SendJobToMachine(const MachineSendSettings &settings, std::int32_t totalCopies)
{
    MachineSend send(settings, RequireCurrentJob());
    return send.Run(totalCopies);
}

} // namespace lx
