/*
 * Prints the rows of the text list on a marker, one label at a time with the marker's step command
 * lists, in two ways. The plain run loops over the chosen rows and copies and sends the lists
 * after each label. The other run talks to a transport over TCP: it polls until the transport
 * reports ready, sends the winding turns, prints, and lets the replies decide when to return and
 * when to go on. Both take their rows from the print panel, narrow that panel to the current row
 * for each label, and put panel, copies setting and console back at the end. Hooks, where set,
 * stand in for the console, the label print and the waiting.
 */
#include "printers/marker_print.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/net_socket.h"
#include "platform/notifier.h"
#include "printers/marker.h"
#include "printers/matrix_preview.h"
#include "printers/print_run.h"
#include "printers/raw_print.h"
#include "printers/reply_lines.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"

namespace lx {

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

constexpr char Soh = 1;
constexpr char Etb = 23;

// The transport's replies are a few letters; a line longer than this is
// no reply of it.
constexpr qsizetype RolamLongestReply = 256;
// The most the run's socket takes in before the run has read it.
constexpr qint64 RolamReadBuffer = 16 * 1024;
// Replies acted on before the event loop gets its turn again.
constexpr int RolamRepliesPerTurn = 500;

int DataRows() { return TextListRecordCount(); }

// Without a console hook, all runs share one windowless console that lives until the program ends.
// Its flags therefore carry over from run to run until SetMode clears them.
TMarkerConsole &Console()
{
    if (MarkerRunHooks().Console)
        return MarkerRunHooks().Console();
    static TWindowlessMarkerConsole windowless;
    return windowless;
}

TMarker *CurrentMarker() { return MarkerRunHooks().Marker ? MarkerRunHooks().Marker() : nullptr; }

void Pump() { OutputServices().Pump(); }

QList<QByteArray> Lines(const QStringList &list)
{
    QList<QByteArray> lines;
    for (const QString &l : list)
        lines << l.toLatin1();
    return lines;
}

// A step list to the job's printer as the raw document "transport", after
// its pause box when that is on. False when the printer refused it.
bool SendStep(const QStringList &commands, bool pause, int text, int caption)
{
    if (pause)
        ShowMessage({Text(text), Text(caption), MessageIcon::Information, MessageButton::Ok});
    const QString printer = CurrentJob ? CurrentJob->PrinterName : QString();
    return SendLinesToPrinterRaw(printer, Lines(commands), QStringLiteral("transport"), true);
}

OutputResult PrintLabel()
{
    if (MarkerRunHooks().PrintLabel)
        return MarkerRunHooks().PrintLabel();
    return PrintPagesOnJobPrinter();
}

// Waits in a nested event loop, so timers, sockets and the console stay alive meanwhile. A hook
// replaces the wait entirely; zero or a negative time returns at once.
void Delay(int ms)
{
    if (ms <= 0)
        return;
    if (MarkerRunHooks().Delay) {
        MarkerRunHooks().Delay(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Start and last value both become the row, so the range covers exactly one. This overwrites what
// the user typed, which is why every printing run holds a TMarkerRunRestore.
void SetPanelRow(int row)
{
    TPrintPanel &panel = OutputServices().PanelRef();
    panel.SetStartValueText(QString::number(row));
    panel.SetLastValueText(QString::number(row));
    panel.SetRange(PrintRange::Area);
}

void ShowDiameterRefusal(int row, const QString &cell)
{
    ShowMessage({Text(89736).arg(row).arg(cell), Text(89737), MessageIcon::Warning, MessageButton::Ok});
}

// The row's diameter cell as a whole number x 100; nothing after the
// message naming the row.
std::optional<std::int32_t> RowDiameter(const TMarker &marker, int row)
{
    const QString cell = TextList().Cell(marker.DiameterColumn, row);
    const std::optional<int> d = WholeNumberCell(cell);
    if (!d) {
        ShowDiameterRefusal(row, cell);
        return std::nullopt;
    }
    // Diameters are kept in hundredths of a millimetre: a cell "6" gives 600.
    return std::int32_t(*d) * 100;
}

// What every run changes, put back on every way out: the copies setting
// (1 while the run lasts), the print panel's range, the matrix-preview
// flag and the console.
class TMarkerRunRestore {
public:
    // Only saves the panel, without changing it, so ChooseRows can still read the user's range
    // afterwards. The copies setting drops to 1 because the runs count the copies themselves.
    explicit TMarkerRunRestore(TMarkerConsole &console) : m_console(console)
    {
        TPrintPanel &panel = OutputServices().PanelRef();
        m_range = panel.Range();
        m_start = panel.StartValueText();
        m_last = panel.LastValueText();
        if (ProgramOptions) {
            // A setting of 0 or less counts as one copy, and that 1 is also what the destructor
            // writes back.
            m_copies = std::max<std::int32_t>(1, ProgramOptions->CopyCount);
            ProgramOptions->CopyCount = 1;
        }
        PaintFlags.MatrixPreviewShown = true;
    }
    ~TMarkerRunRestore()
    {
        if (ProgramOptions)
            ProgramOptions->CopyCount = m_copies;
        TPrintPanel &panel = OutputServices().PanelRef();
        panel.SetRange(m_range);
        panel.SetStartValueText(m_start);
        panel.SetLastValueText(m_last);
        m_console.RolamTimer().stop();
        // The actions capture the run object, while the console outlives it. Left in place, a
        // later button press would call into a destroyed run.
        m_console.CancelAction = nullptr;
        m_console.RepeatAction = nullptr;
        m_console.StepBackAction = nullptr;
        m_console.StepForwardAction = nullptr;
        m_console.FootSwitchAction = nullptr;
        m_console.CloseConsole();
        Pump();
        PaintFlags.MatrixPreviewShown = false;
        if (MarkerRunHooks().RepaintSurface)
            MarkerRunHooks().RepaintSurface();
    }
    int Copies() const { return m_copies; }
    TMarkerRunRestore(const TMarkerRunRestore &) = delete;
    TMarkerRunRestore &operator=(const TMarkerRunRestore &) = delete;

private:
    TMarkerConsole &m_console;
    PrintRange m_range = PrintRange::All;
    QString m_start, m_last;
    std::int32_t m_copies = 1;
};

// Mode 1 means all rows, 2 the marked rows, 3 a range of row numbers. First and Last are inclusive
// and count from 1.
struct TRowChoice {
    int Mode = 1;
    int First = 1;
    int Last = 0;
};

// The rows the print panel chooses; nothing after a message when the
// range holds no row numbers or no row is marked.
std::optional<TRowChoice> ChooseRows(const TMarkerRunRestore &saved, TMarkerRowState &rows)
{
    Q_UNUSED(saved);
    TPrintPanel &panel = OutputServices().PanelRef();
    TRowChoice c;
    c.Last = DataRows();
    switch (panel.Range()) {
    case PrintRange::All: c.Mode = 1; break;
    case PrintRange::Selection:
        c.Mode = 2;
        rows.RowMode = 2;
        // NextMarkedRow gives the row count plus one when nothing is marked, so First > Last is
        // the test for an empty selection.
        c.First = rows.NextMarkedRow(true);
        if (c.First > c.Last) {
            ShowMessage({Text(89738), Text(89739), MessageIcon::Warning, MessageButton::Ok});
            return std::nullopt;
        }
        break;
    case PrintRange::Pages:
    case PrintRange::Area: {
        c.Mode = 3;
        const std::optional<int> first = WholeNumberCell(panel.StartValueText());
        const std::optional<int> last = WholeNumberCell(panel.LastValueText());
        if (!first || !last || *first < 1 || *last < *first) {
            ShowMessage({Text(89742), Text(89739), MessageIcon::Warning, MessageButton::Ok});
            return std::nullopt;
        }
        c.First = *first;
        // The end is cut to the existing rows, the start is not. With 10 rows, 3 to 50 becomes 3
        // to 10, while 12 to 50 leaves First above Last and is refused below.
        c.Last = std::min(*last, DataRows());
        if (c.First > c.Last) {
            ShowMessage({Text(89742), Text(89739), MessageIcon::Warning, MessageButton::Ok});
            return std::nullopt;
        }
        break;
    }
    }
    return c;
}

// One label and its step lists (the loop without the transport). False
// when the run has to end.
bool PrintOneMarkerLabel(TMarker &marker, bool lastRow, TMarkerConsole &console)
{
    const TMarkerGen2 &s = CurrentMarkerSettings();
    if (PrintLabel() != OutputResult::Done)
        return false;
    if (s.USESTEP1 && !marker.Step1Commands.isEmpty() && !SendStep(marker.Step1Commands, s.USEPAUSESTEP1, 89714, 89715))
        return false;
    if (s.USESTEP2 && !marker.Step2Commands.isEmpty() && !SendStep(marker.Step2Commands, s.USEPAUSESTEP2, 45096, 45097))
        return false;
    // The wait lies between the second and the third list, so the third is not sent before the
    // delay has passed.
    if (marker.SpendMode == 2 || marker.SpendMode == 3)
        Delay(marker.SpendDelay);
    if (s.USESTEP3 && !marker.Step3Commands.isEmpty() && !SendStep(marker.Step3Commands, s.USEPAUSESTEP3, 45098, 45099))
        return false;
    if (!lastRow && marker.SpendMode == 3) {
        const MessageButton b = ShowMessage({Text(45102), Text(45103), MessageIcon::Question,
                                             MessageButton::Ok | MessageButton::Cancel, MessageButton::Ok});
        // Cancel does not make this label a failure: the function still returns true, and the
        // caller's loop sees StopRequested before the next copy.
        if (b == MessageButton::Cancel)
            console.StopRequested = true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The run with the transport

class TRolamRun {
public:
    TRolamRun(TMarker &marker, TMarkerConsole &console, int mode) : m_marker(marker), m_console(console), m_mode(mode)
    {
    }

    OutputResult Run();

private:
    bool Connect();
    OutputResult StartRolamPrint();
    OutputResult StartMeasuring();
    void WireRun();
    void Loop();
    void Poll();
    void OnReadyRead();
    void Dispatch(const QByteArray &line);
    void OnRolamReady();
    void PrintNextRolamLabelWithStatus();
    bool PrintNextRolamLabel(int diameter);
    void OnRolamReturn();
    void OnRolamWinderDone();
    void OnRolamError();
    void OnRolamErrorCleared();
    void OnDisconnected();
    void OnReplyTooLong();
    void Cancel();
    void StepBack();
    void StepForward();
    void FootSwitch();
    void ShowRolamLabelPreview();
    void Send(const QByteArray &text);
    void End(OutputResult result);
    bool Ended() const { return m_ended; }

    TMarker &m_marker;
    TMarkerConsole &m_console;
    // 2 prints labels, 10 only measures the cable diameter; Run picks the path by it.
    int m_mode;
    NetSocket m_socket{NetSocket::Kind::Tcp};
    QEventLoop m_loop;
    TReplyLineReader m_replies{RolamLongestReply};
    // Lines read but not yet acted on, from m_nextLine on.
    std::vector<TReplyLine> m_lines;
    std::size_t m_nextLine = 0;
    // A deferred OnReadyRead is already waiting in the event loop; keeps a second one from being
    // queued.
    bool m_readQueued = false;
    TMarkerRowState m_rows;
    // An "RY" is awaited. It drives the polling and also decides whether an "RY" that arrives is
    // acted on.
    bool m_readyRequested = false;
    bool m_footSwitchWait = false;  // after "W3": Enter starts the poll
    bool m_footSwitchPrint = false; // after "RY": Enter prints the label
    bool m_firstLabel = true;
    // A reply is being handled; blocks re-entry while a message box inside the reaction runs
    // events.
    bool m_reading = false;
    bool m_ended = false;
    int m_diameterMM = 0;
    OutputResult m_result = OutputResult::Done;
};

// Shows the console in mode 20 while connecting, then runs the measuring or the printing on the
// open socket. Both return only after their own event loop has finished, so the socket and the
// captured pointers stay valid throughout.
OutputResult TRolamRun::Run()
{
    m_console.SetMode(20);
    m_console.SetStatus(Text(89729));
    m_console.OpenConsole(false);
    Pump();
    m_console.ErrorState = false;
    if (!Connect()) {
        ShowMessage({Text(45112), Text(45113), MessageIcon::Warning, MessageButton::Ok});
        m_console.CloseConsole();
        return OutputResult::Failed;
    }
    m_console.CloseConsole();
    const OutputResult result = m_mode == 10 ? StartMeasuring() : StartRolamPrint();
    // The signals are cut before Abort, so closing the socket here is not taken for a lost
    // transport.
    QObject::disconnect(&m_socket, nullptr, nullptr, nullptr);
    m_socket.Abort();
    return result;
}

// Waits for the first of connected, error or timeout. The socket's state, not the signal that
// ended the wait, decides the result.
bool TRolamRun::Connect()
{
    const TMarkerGen2 &s = CurrentMarkerSettings();
    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(&m_socket, &NetSocket::Connected, &wait, &QEventLoop::quit);
    QObject::connect(&m_socket, &NetSocket::ErrorOccurred, &wait, &QEventLoop::quit);
    m_socket.SetReadBufferSize(RolamReadBuffer);
    m_socket.ConnectToHost(s.LANROLAMIP.trimmed(), quint16(s.LANROLAMPORT));
    // Waits only while the attempt is still under way. If it was settled at once, its signal has
    // already gone by, and the loop would sit there until the timeout.
    if (m_socket.GetState() != NetSocket::State::Connected
        && m_socket.GetState() != NetSocket::State::Unconnected) {
        timeout.start(MarkerRunHooks().ConnectTimeoutMs);
        wait.exec();
    }
    QObject::disconnect(&m_socket, nullptr, &wait, nullptr);
    if (m_socket.GetState() == NetSocket::State::Connected)
        return true;
    m_socket.Abort();
    return false;
}

// The connections use m_loop as their context object, so they end with the run at the latest. The
// console actions have no such tie and must be cleared by whoever called this.
void TRolamRun::WireRun()
{
    QObject::connect(&m_socket, &NetSocket::ReadyRead, &m_loop, [this] { OnReadyRead(); });
    QObject::connect(&m_socket, &NetSocket::Disconnected, &m_loop, [this] { OnDisconnected(); });
    QTimer &timer = m_console.RolamTimer();
    timer.setInterval(MarkerRunHooks().PollIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, &m_loop, [this] { Poll(); });
    m_console.CancelAction = [this] { Cancel(); };
    m_console.RepeatAction = [this] { StepBack(); };
    m_console.StepBackAction = [this] { StepBack(); };
    m_console.StepForwardAction = [this] { StepForward(); };
    m_console.FootSwitchAction = [this] { FootSwitch(); };
}

void TRolamRun::Loop()
{
    // The run begins by asking for readiness; the first poll goes out after one timer interval.
    m_readyRequested = true;
    m_footSwitchWait = false;
    m_console.RolamTimer().start();
    // Replies that came with the connection are not lost.
    if (m_socket.BytesAvailable() > 0)
        QTimer::singleShot(0, &m_loop, [this] { OnReadyRead(); });
    // A quit() given before exec() has no effect, so a run that has already ended must not enter
    // the loop.
    if (!m_ended)
        m_loop.exec();
    m_console.RolamTimer().stop();
    // The timer belongs to the console and is used by later runs, so this run's handler is taken
    // off it.
    QObject::disconnect(&m_console.RolamTimer(), nullptr, &m_loop, nullptr);
}

// The restore object comes first, so every way out, including a refused row choice, puts the
// settings back. Mode 2 must be set before replies arrive, because the reactions check it.
OutputResult TRolamRun::StartRolamPrint()
{
    TMarkerRunRestore restore(m_console);
    m_rows.Copies = m_rows.CopiesLeft = restore.Copies();
    m_console.SetMode(2);
    m_firstLabel = true;
    const std::optional<TRowChoice> choice = ChooseRows(restore, m_rows);
    if (!choice)
        return OutputResult::Cancelled;
    m_rows.RowMode = choice->Mode;
    m_rows.FirstRow = choice->First;
    m_rows.LastRow = choice->Last;
    m_rows.Row = choice->First;
    WireRun();
    m_console.OpenConsole(true);
    // Shows the first row before the transport has answered; later previews follow "W3" and the
    // step buttons.
    ShowRolamLabelPreview();
    Loop();
    return m_result;
}

// Touches neither the copies setting nor the panel's range, so it uses no TMarkerRunRestore and
// clears the actions, console and preview flag itself. The row is fixed at 1, the one whose cell
// OnRolamReady reads when the diameter comes from the list.
OutputResult TRolamRun::StartMeasuring()
{
    PaintFlags.MatrixPreviewShown = true;
    m_console.SetMode(10);
    m_console.MarkerTimer().start();
    m_rows.Row = m_rows.FirstRow = m_rows.LastRow = 1;
    WireRun();
    m_console.OpenConsole(false);
    Loop();
    m_console.MarkerTimer().stop();
    m_console.CancelAction = nullptr;
    m_console.FootSwitchAction = nullptr;
    m_console.RepeatAction = m_console.StepBackAction = m_console.StepForwardAction = nullptr;
    m_console.CloseConsole();
    PaintFlags.MatrixPreviewShown = false;
    return m_result;
}

// Adds the framing bytes. Without a connection the command is dropped silently; OnDisconnected
// deals with the loss.
void TRolamRun::Send(const QByteArray &text)
{
    if (m_socket.GetState() == NetSocket::State::Connected)
        m_socket.Write(RolamCommandLine(text));
}

// Repeats the status question at every timer tick until an "RY" has cleared the request.
void TRolamRun::Poll()
{
    if (m_readyRequested && !m_ended)
        Send("HAST--r");
}

// The first result wins and later calls do nothing. If the printer refuses the third list during
// Cancel, OnRolamReturn ends the run as Failed, and the Cancelled that follows is ignored.
void TRolamRun::End(OutputResult result)
{
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    m_readyRequested = false;
    m_console.RolamTimer().stop();
    m_loop.quit();
}

void TRolamRun::OnReadyRead()
{
    // A reply arriving inside a reaction (a pause box runs events) stays in
    // the socket, which takes in no more than its read buffer, until the
    // reaction has ended.
    if (m_reading || m_ended)
        return;
    m_reading = true;
    // Counts replies, not reads. With 1200 lines waiting, 500, 500 and 200 are handled in three
    // turns of the event loop.
    int budget = RolamRepliesPerTurn;
    while (!m_ended && budget > 0) {
        // readyRead is not emitted again while its slot runs: what came
        // during a reaction is read here.
        if (m_nextLine == m_lines.size()) {
            m_lines.clear();
            m_nextLine = 0;
            if (m_socket.BytesAvailable() <= 0)
                break;
            // The bytes read may not complete a line. m_lines then stays empty and the next pass
            // reads on or leaves the loop.
            m_replies.Feed(m_socket.Read(RolamReadBuffer), m_lines);
            continue;
        }
        const TReplyLine line = m_lines[m_nextLine++];
        --budget;
        if (line.Cut) {
            OnReplyTooLong();
            break;
        }
        Dispatch(line.Text);
    }
    m_reading = false;
    // A transport that floods the run is heard out a slice per turn of the
    // event loop, so the console keeps answering.
    if (!m_ended && !m_readQueued && (m_nextLine < m_lines.size() || m_socket.BytesAvailable() > 0)) {
        // Set before the timer is armed and cleared when it fires, so one continuation at most is
        // pending however often readyRead comes.
        m_readQueued = true;
        QTimer::singleShot(0, &m_loop, [this] {
            m_readQueued = false;
            OnReadyRead();
        });
    }
}

void TRolamRun::OnReplyTooLong()
{
    // The transport answers in a few letters: whatever sends this is not
    // one, or not working. Nothing more is read from it.
    m_console.RolamTimer().stop();
    // Cut before Abort, so OnDisconnected does not add a second message and a second return.
    QObject::disconnect(&m_socket, nullptr, &m_loop, nullptr);
    m_socket.Abort();
    m_lines.clear();
    m_nextLine = 0;
    const QString text = Text(99401);
    // The language text may lack the placeholder; it is then shown as it stands instead of being
    // passed to arg().
    ShowMessage({text.contains(QLatin1String("%1")) ? text.arg(RolamLongestReply) : text, Text(45113),
                 MessageIcon::Warning, MessageButton::Ok});
    if (m_console.Mode == 2)
        OnRolamReturn();
    End(OutputResult::Failed);
}

// Tests for codes inside the line, so one line can carry several; they are acted on in the order
// RY, W1, W2, W3, ER. A reaction may end the run, hence the checks of m_ended in between. In the
// error state everything but "EC" is ignored.
void TRolamRun::Dispatch(const QByteArray &line)
{
    if (m_console.StopRequested)
        return;
    if (m_console.ErrorState) {
        if (line.contains("EC"))
            OnRolamErrorCleared();
        return;
    }
    // Each request accepts one "RY". Polling stops before the reaction, so further answers to
    // earlier polls do not start another label.
    if (line.contains("RY") && m_readyRequested) {
        m_console.RolamTimer().stop();
        m_readyRequested = false;
        OnRolamReady();
    }
    if (m_ended)
        return;
    if (line.contains("W1"))
        m_console.SetStatus(Text(89735));
    if (line.contains("W2"))
        OnRolamReturn();
    if (m_ended)
        return;
    if (line.contains("W3"))
        OnRolamWinderDone();
    if (m_ended)
        return;
    if (line.contains("ER"))
        OnRolamError();
}

// Takes the diameter from the row's cell in control mode 1, otherwise from the marker in whole
// millimetres (650 gives 6). Measuring hands it to the hook and ends. Printing sends the turns
// first, then prints at once or waits for the foot switch. Continuous printing also calls this
// directly, without a new "RY".
void TRolamRun::OnRolamReady()
{
    const std::uint8_t mode = EffectiveDiameterControlMode(m_marker.DiameterControlMode);
    const QString text = mode == 1 ? TextList().Cell(m_marker.DiameterColumn, m_rows.Row).trimmed()
                                   : QString::number(m_marker.Diameter / 100);
    const std::optional<int> d = WholeNumberCell(text);
    if (!d) {
        if (m_console.Mode == 2) {
            ShowDiameterRefusal(m_rows.Row, text);
            OnRolamReturn();
            End(OutputResult::Failed);
        }
        return;
    }
    if (*d < 1 || *d > 30)
        return;
    if (m_console.Mode == 10) {
        if (MarkerRunHooks().SelectCableDiameter)
            MarkerRunHooks().SelectCableDiameter(QString::number(*d));
        End(OutputResult::Done);
        return;
    }
    if (m_console.Mode != 2)
        return;
    m_diameterMM = *d;
    // Stored before the turns are worked out, so the marker already holds the whole-millimetre
    // value when GetTotalLength is called.
    m_marker.Diameter = *d * 100;
    const int turns = RolamTurns(m_marker.GetTotalLength(), *d, CurrentMarkerSettings().KORRNOROTATION);
    Send(RolamTurnsCommand(turns));
    if (CurrentMarkerSettings().USEFOOTSWITCH) {
        // The label is held back until FootSwitch() finds this flag.
        m_footSwitchPrint = true;
        m_console.SetStatus(Text(45115) + u' ' + QString::number(*d) + QStringLiteral(" mm"));
    } else {
        PrintNextRolamLabelWithStatus();
    }
}

void TRolamRun::PrintNextRolamLabelWithStatus()
{
    // The pause boxes inside run events, so the run can have been cancelled meanwhile; the status
    // is then left alone.
    if (PrintNextRolamLabel(m_diameterMM) && !m_ended)
        m_console.SetStatus(Text(45114));
}

// Prints the current row and copy, sends the first two lists and moves on to the next. The third
// list is left to OnRolamReturn, when the transport asks for it.
bool TRolamRun::PrintNextRolamLabel(int diameter)
{
    const TMarkerGen2 &s = CurrentMarkerSettings();
    const int row = m_rows.Row;
    // With 3 copies, CopiesLeft runs 3, 2, 1 and the copy shown is 1, 2, 3.
    const int copy = m_rows.Copies - m_rows.CopiesLeft + 1;
    m_console.SetStatus(m_rows.Copies < 2 ? Text(45104) + u' ' + QString::number(row) + QStringLiteral(" ...")
                                          : Text(45104) + u' ' + QString::number(row) + u'/' + QString::number(copy)
                                                + QStringLiteral(" ..."));
    SetPanelRow(row);
    if (EffectiveDiameterControlMode(m_marker.DiameterControlMode) == 1) {
        // Read again here, since the step buttons or a cleared error may have changed the row
        // after OnRolamReady took its diameter.
        const std::optional<std::int32_t> d = RowDiameter(m_marker, row);
        if (!d) {
            OnRolamReturn();
            End(OutputResult::Failed);
            return false;
        }
        m_marker.Diameter = *d;
    } else if (diameter > 0) {
        m_marker.Diameter = diameter * 100;
    }
    m_marker.BuildCommandLists();
    // The checks stop at the first refusal: after a failed label no list is sent, and the row does
    // not advance.
    if (PrintLabel() != OutputResult::Done
        || (s.USESTEP1 && !SendStep(m_marker.Step1Commands, s.USEPAUSESTEP1, 89714, 89715))
        || (s.USESTEP2 && !SendStep(m_marker.Step2Commands, s.USEPAUSESTEP2, 45096, 45097))) {
        End(OutputResult::Failed);
        return false;
    }
    m_firstLabel = false;
    // From here m_rows names the next label. OnRolamWinderDone relies on this to see the end, and
    // OnRolamErrorCleared to step back to the label just printed.
    m_rows.Advance();
    return true;
}

// Sends the third list. Besides answering "W2" it is part of cancelling, of errors and of a lost
// connection, so it may run without a label just printed.
void TRolamRun::OnRolamReturn()
{
    const TMarkerGen2 &s = CurrentMarkerSettings();
    m_console.SetStatus(Text(45116));
    if (s.USESTEP3 && !SendStep(m_marker.Step3Commands, s.USEPAUSESTEP3, 45098, 45099))
        End(OutputResult::Failed);
}

void TRolamRun::OnRolamWinderDone()
{
    const TMarkerGen2 &s = CurrentMarkerSettings();
    // The last label has already advanced the row: with LastRow 5, Row is 6 after the final copy
    // of row 5.
    if (m_rows.Row > m_rows.LastRow) {
        End(OutputResult::Done);
        return;
    }
    ShowRolamLabelPreview();
    if (s.USECONTINUOUSPRINT) {
        OnRolamReady();
    } else if (s.USEFOOTSWITCH) {
        // Polling resumes only when the foot switch is pressed; FootSwitch() sets the request and
        // starts the timer.
        m_footSwitchWait = true;
        m_console.SetStatus(Text(45117));
    } else {
        m_console.SetStatus(Text(45118));
        m_console.RolamTimer().start();
        m_readyRequested = true;
    }
}

void TRolamRun::OnRolamError()
{
    m_console.ErrorState = true;
    m_console.RolamTimer().stop();
    OnRolamReturn();
    // Written after OnRolamReturn, which sets a status of its own.
    m_console.SetStatus(Text(45119));
}

// StepBack undoes the Advance made after the label. The reprint goes straight to printing, without
// a new ready question or turns command.
void TRolamRun::OnRolamErrorCleared()
{
    // The label that went wrong is printed again.
    m_rows.StepBack();
    m_console.ErrorState = false;
    PrintNextRolamLabelWithStatus();
}

void TRolamRun::OnDisconnected()
{
    if (m_ended)
        return;
    m_console.RolamTimer().stop();
    // The message comes before the return, and End comes last because it stops the loop this
    // reaction runs in.
    ShowMessage({Text(89740), Text(45113), MessageIcon::Warning, MessageButton::Ok});
    OnRolamReturn();
    End(OutputResult::Failed);
}

// Only a printing run has a label to return; measuring just ends.
void TRolamRun::Cancel()
{
    if (m_console.Mode == 2)
        OnRolamReturn();
    End(OutputResult::Cancelled);
}

void TRolamRun::StepBack()
{
    // The job's printed count follows only when the position really moved, so pressing at the
    // first label leaves it alone. It never goes below 0.
    if (m_rows.StepBack() && CurrentJob) {
        CurrentJob->MovePrintedCount(std::max(0, CurrentJob->PrintedCount - 1));
        OutputServices().PanelRef().ShowPrintedCount(QString::number(CurrentJob->PrintedCount));
    }
    ShowRolamLabelPreview();
}

void TRolamRun::StepForward()
{
    if (m_rows.StepForward() && CurrentJob) {
        CurrentJob->MovePrintedCount(CurrentJob->PrintedCount + 1);
        OutputServices().PanelRef().ShowPrintedCount(QString::number(CurrentJob->PrintedCount));
    }
    ShowRolamLabelPreview();
}

// A label waiting to be printed comes before a waiting poll. When neither is pending, the switch
// does nothing.
void TRolamRun::FootSwitch()
{
    if (m_footSwitchPrint) {
        m_footSwitchPrint = false;
        PrintNextRolamLabelWithStatus();
    } else if (m_footSwitchWait) {
        m_footSwitchWait = false;
        m_console.SetStatus(Text(89734));
        m_readyRequested = true;
        m_console.RolamTimer().start();
    }
}

void TRolamRun::ShowRolamLabelPreview()
{
    // Past the last row there is nothing to draw; the console keeps the preview it has.
    if (m_rows.Row > m_rows.LastRow)
        return;
    const auto &preview = MarkerRunHooks().LabelPreview;
    m_console.SetPreview(preview ? preview(m_rows.Row) : PaintMarkerLabelPreview(m_rows.Row, m_console.PreviewSize()));
}

} // namespace

// ---------------------------------------------------------------------------

QByteArray RolamCommandLine(const QByteArray &text)
{
    // One byte 1 in front, then byte 23 and CR LF behind: the 9 characters of "HMCA--r03" go out
    // as 13 bytes.
    return Soh + text + Etb + QByteArrayLiteral("\r\n");
}

// Divides the length by the cable's circumference, both in hundredths of a millimetre, and rounds
// up unless the fraction is within korrNoRotation hundredths. Length 6300 at 6 mm is 6300 /
// 1884.96 = 3.342: a setting of 35 gives 3 turns, 30 gives 4. The result stays within 2 to 5, and
// a diameter of 0 or less gives 2 without dividing.
int RolamTurns(std::int32_t totalLength, int diameterMM, std::int32_t korrNoRotation)
{
    if (diameterMM <= 0)
        return 2;
    const long double x = (long double)totalLength / ((long double)diameterMM * 100.0L * std::numbers::pi_v<long double>);
    const long double whole = std::floor(x);
    // Compared in hundredths, so 3.35 with 35 rounds down as written.
    const long double fraction = std::nearbyintl((x - whole) * 1e6L) / 1e6L;
    const long double turns = fraction <= korrNoRotation / 100.0L ? whole : std::ceil(x);
    return int(std::clamp<long double>(turns, 2, 5));
}

QByteArray RolamTurnsCommand(int turns)
{
    // The number takes two digits, so 3 is sent as "HMCA--r03".
    return QByteArrayLiteral("HMCA--r") + QByteArray::number(turns).rightJustified(2, '0');
}

// Spaces around the number are accepted; an empty cell or "6.5" gives nothing.
std::optional<int> WholeNumberCell(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// Unlike RowDiameter it shows no message: a cell that is no whole number counts as 6 mm, that is
// 600.
std::int32_t GetTextListDiameter(int row, int column)
{
    const std::optional<int> v = WholeNumberCell(TextList().Cell(column, row));
    return v ? std::int32_t(*v) * 100 : 600;
}

// Only 1 selects the diameter from the text list; every other value acts as 0.
std::uint8_t EffectiveDiameterControlMode(std::uint8_t mode) { return mode == 1 ? 1 : 0; }

int GetMarkerDiameterColumn()
{
    const TMarker *m = CurrentMarker();
    return m ? m->DiameterColumn : 0;
}

TWindowlessMarkerConsole::TWindowlessMarkerConsole() : m_rolamTimer(new QTimer), m_markerTimer(new QTimer) {}

TWindowlessMarkerConsole::~TWindowlessMarkerConsole()
{
    delete m_rolamTimer;
    delete m_markerTimer;
}

// Clears what the previous run left, above all StopRequested, which would otherwise end a new
// plain run before its first label.
void TWindowlessMarkerConsole::SetMode(int mode)
{
    StopRequested = ErrorState = Paused = false;
    Mode = mode;
}

TMarkerRunHooks &MarkerRunHooks()
{
    static TMarkerRunHooks hooks;
    return hooks;
}

// Moves Row itself, while NextMarkedRow only returns a number. With no marked row before it, Row
// goes to FirstRow, marked or not.
int TMarkerRowState::PrevMarkedRow()
{
    do
        --Row;
    while (Row > 0 && !IsTextListRowMarked(Row));
    if (Row <= 0)
        Row = FirstRow;
    return Row;
}

// With 10 rows and marks on 3 and 7, Row 3 gives 7 and Row 7 gives 11. The value past the end is
// how callers learn that no marked row is left.
int TMarkerRowState::NextMarkedRow(bool fromStart)
{
    const int last = DataRows();
    int r = fromStart ? 1 : Row + 1;
    while (r <= last && !IsTextListRowMarked(r))
        ++r;
    return r;
}

// Goes back one copy, or to the previous row when no copy of this one is done. False, with nothing
// changed, when there is no earlier row to print.
bool TMarkerRowState::StepBack()
{
    if (CopiesLeft < Copies) {
        ++CopiesLeft;
        return true;
    }
    int r = Row - 1;
    if (RowMode == 2)
        while (r >= FirstRow && !IsTextListRowMarked(r))
            --r;
    if (r < FirstRow)
        return false;
    Row = r;
    // Back on its last copy: Advance from the final copy of row 4 leads to row 5 with all copies
    // left, and this returns to exactly that copy.
    CopiesLeft = 1;
    return true;
}

// Stops at the last label and returns false there, whereas Advance runs past it.
bool TMarkerRowState::StepForward()
{
    if (Row > LastRow)
        return false;
    if (CopiesLeft > 1) {
        --CopiesLeft;
        return true;
    }
    const int next = RowMode == 2 ? NextMarkedRow(false) : Row + 1;
    if (next > LastRow)
        return false;
    Row = next;
    CopiesLeft = Copies;
    return true;
}

// Goes beyond LastRow on purpose, as the sign that all is printed. Rows 1 to 2 with 2 copies give
// row/left 1/2, 1/1, 2/2, 2/1, then 3/2.
void TMarkerRowState::Advance()
{
    if (CopiesLeft > 1) {
        --CopiesLeft;
        return;
    }
    CopiesLeft = Copies;
    Row = RowMode == 2 ? NextMarkedRow(false) : Row + 1;
}

// Prints each chosen row copies times in a plain loop. A stop request is looked at before every
// copy, so a label already begun is finished with its lists.
OutputResult ZavEdeviJob()
{
    TMarker *marker = CurrentMarker();
    if (!marker || !CurrentJob)
        return OutputResult::Cancelled;
    TMarkerConsole &console = Console();
    TMarkerRunRestore restore(console);
    console.SetMode(1);
    console.SetStatus(Text(89726));
    console.OpenConsole(false);
    TMarkerRowState rows;
    const std::optional<TRowChoice> choice = ChooseRows(restore, rows);
    if (!choice)
        return OutputResult::Cancelled;
    // The rows are fixed before the first label, so marks changed during the run do not alter it.
    std::vector<int> list;
    for (int r = choice->First; r <= choice->Last; ++r)
        if (choice->Mode != 2 || IsTextListRowMarked(r))
            list.push_back(r);
    const int copies = restore.Copies();
    const int lastDataRow = DataRows();
    int printed = 0;
    for (int row : list) {
        for (int copy = 1; copy <= copies; ++copy) {
            if (console.StopRequested)
                return OutputResult::Cancelled;
            ++printed;
            console.SetStatus(Text(45104) + u' ' + QString::number(choice->Mode == 2 ? printed : copy)
                              + QStringLiteral(" ..."));
            SetPanelRow(row);
            // In PrintLabelMode the marker keeps its own diameter and the list's cell is not read.
            if (!marker->PrintLabelMode && EffectiveDiameterControlMode(marker->DiameterControlMode) == 1) {
                const std::optional<std::int32_t> d = RowDiameter(*marker, row);
                if (!d)
                    return OutputResult::Failed;
                marker->Diameter = *d;
            }
            marker->BuildCommandLists();
            if (!PrintOneMarkerLabel(*marker, row == lastDataRow, console))
                return OutputResult::Failed;
            if (choice->Mode == 1 && marker->SpendMode == 1)
                ShowMessage({Text(45110), Text(45111), MessageIcon::Information, MessageButton::Ok});
        }
    }
    // A stop asked for during the very last label comes after the loop's final check, so it is
    // caught here.
    return console.StopRequested ? OutputResult::Cancelled : OutputResult::Done;
}

OutputResult ZavEdeviWithRolam()
{
    TMarker *marker = CurrentMarker();
    if (!marker || !CurrentJob)
        return OutputResult::Cancelled;
    TRolamRun run(*marker, Console(), 2);
    return run.Run();
}

// Needs a marker but no job, since nothing is printed. The diameter found reaches the program
// through the SelectCableDiameter hook, so the result is dropped.
void ShowZavEdeviConsole()
{
    TMarker *marker = CurrentMarker();
    if (!marker)
        return;
    TRolamRun run(*marker, Console(), 10);
    run.Run();
}

// Registers the marker runs with the output paths. Each entry asks for the marker when it is
// called, so the callback may give another one, or null, from one job to the next.
void InstallMarkerOutput(std::function<TMarker *()> marker)
{
    MarkerRunHooks().Marker = std::move(marker);
    TOutputPaths &paths = OutputPaths();
    paths.MarkerJob = [] { return ZavEdeviJob(); };
    paths.MarkerWithRolam = [] { return ZavEdeviWithRolam(); };
    paths.PrepareMarkerCommands = [] {
        if (TMarker *m = CurrentMarker()) {
            m->CopyCommandLists();
            m->BuildCommandLists();
        }
    };
    paths.MarkerUsesRolam = [] {
        const TMarker *m = CurrentMarker();
        return m && m->UseRolam;
    };
}

} // namespace lx
