#pragma once
// Printing the text list's rows as two-colour cable markers. Each label is
// one page on the job's printer; the marker's step lists go to the same
// queue as raw documents "transport" with every line framed SOH ... ETB.
//
// Without the cable transport the rows are printed in a loop on the main
// thread. With the Rolam transport the program is a TCP client of it: a
// timer polls until the transport reports ready, the turns to wind go out,
// the label is printed, and the transport's replies drive the rest. The
// socket lives on the main thread and its replies are acted on in
// readyRead, so the reactions share the thread with the timers, the
// console's buttons and the foot-switch key; waits are timers, never sleeps.
//
// The console window is reached through TMarkerConsole, so this file never
// depends on widgets; without an installed window a console that shows
// nothing stands in.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "output/output_services.h"

class QTimer;

namespace lx {

class TMarker;

// One transport command: SOH, the text, ETB, CR LF.
QByteArray RolamCommandLine(const QByteArray &text);
// The turns of a marker of totalLength (1/100 mm) around a cable of
// diameterMM: the fraction of totalLength / (d x 100 x pi) up to
// korrNoRotation / 100 rounds down, a larger one up; limited to 2..5.
int RolamTurns(std::int32_t totalLength, int diameterMM, std::int32_t korrNoRotation);
// The text "HMCA--r" with the turns as two digits.
QByteArray RolamTurnsCommand(int turns);
// A cell's text as a whole number (blanks around it allowed); nothing
// otherwise.
std::optional<int> WholeNumberCell(const QString &text);
// The cell as a whole number x 100; 600 (6.00 mm) when it is no whole number.
std::int32_t GetTextListDiameter(int row, int column);
// A diameter control mode the set-up dialog does not offer reads as 0.
std::uint8_t EffectiveDiameterControlMode(std::uint8_t mode);

// The console the runs show and steer; the window implements it.
class TMarkerConsole {
public:
    virtual ~TMarkerConsole() = default;
    // 1 print, 2 Rolam print, 10 measuring, 20 connecting; clears the flags.
    virtual void SetMode(int mode) = 0;
    virtual void SetStatus(const QString &text) = 0;
    virtual QString Status() const = 0;
    // Shows the console (window-modal for the Rolam run).
    virtual void OpenConsole(bool modal) = 0;
    virtual void CloseConsole() = 0;
    virtual bool ConsoleOpen() const = 0;
    virtual void SetPreview(const QImage &) {}
    // The pixels the preview shows; empty: no preview.
    virtual QSize PreviewSize() const { return {}; }
    // The ready poll and the measuring timer.
    virtual QTimer &RolamTimer() = 0;
    virtual QTimer &MarkerTimer() = 0;

    int Mode = 0;
    bool StopRequested = false;
    bool ErrorState = false;
    bool Paused = false;

    // Set by the run while it lasts: the cancel, repeat and step buttons
    // and the foot switch (Enter).
    std::function<void()> CancelAction;
    std::function<void()> RepeatAction;
    std::function<void()> StepBackAction;
    std::function<void()> StepForwardAction;
    std::function<void()> FootSwitchAction;
};

// A console without a window: keeps the mode, status and flags.
class TWindowlessMarkerConsole : public TMarkerConsole {
public:
    TWindowlessMarkerConsole();
    ~TWindowlessMarkerConsole() override;
    void SetMode(int mode) override;
    void SetStatus(const QString &text) override { m_status = text; }
    QString Status() const override { return m_status; }
    void OpenConsole(bool) override { m_open = true; }
    void CloseConsole() override { m_open = false; }
    bool ConsoleOpen() const override { return m_open; }
    QTimer &RolamTimer() override { return *m_rolamTimer; }
    QTimer &MarkerTimer() override { return *m_markerTimer; }

private:
    QString m_status;
    bool m_open = false;
    QTimer *m_rolamTimer;
    QTimer *m_markerTimer;
};

// What the runs use from outside; tests replace parts of it.
struct TMarkerRunHooks {
    // The job's marker; empty or null: no marker output.
    std::function<TMarker *()> Marker;
    // The console; empty: a windowless one.
    std::function<TMarkerConsole &()> Console;
    // One label on the job's printer; empty: PrintPagesOnJobPrinter.
    std::function<OutputResult()> PrintLabel;
    // The dispense delay; empty: a timer while events run.
    std::function<void(int ms)> Delay;
    // The set-up dialog takes a measured diameter ("7").
    std::function<void(const QString &diameter)> SelectCableDiameter;
    // The label of the current row for the console's preview; empty: the
    // row's label as the sheet composer lays it out.
    std::function<QImage(int row)> LabelPreview;
    // After a run: the drawing surface painted again.
    std::function<void()> RepaintSurface;
    int PollIntervalMs = 1000;
    int ConnectTimeoutMs = 5000;
};
TMarkerRunHooks &MarkerRunHooks();

// The run state of the row walk and the Rolam sequence.
struct TMarkerRowState {
    int Row = 0;
    int FirstRow = 0;
    int LastRow = 0;
    int RowMode = 1; // 1 all rows, 2 marked rows, 3 row range
    int Copies = 1;
    int CopiesLeft = 1;
    // The previous marked row, at 0 the first row of the run.
    int PrevMarkedRow();
    // From row 1 (fromStart) or the row after Row on, the next marked row;
    // one past the last text-list row when there is none.
    int NextMarkedRow(bool fromStart);
    // One label back (the previous copy, or the last copy of the row
    // before); false at the run's first label.
    bool StepBack();
    // One label on; false at the last row's last copy.
    bool StepForward();
    // After a label: the next copy, or the next row.
    void Advance();
};

// The rows chosen on the print panel printed without the transport.
OutputResult ZavEdeviJob();
// The run with the transport: Done when the last row's winder finished.
OutputResult ZavEdeviWithRolam();
// The measuring console: it connects to the transport and, at the first
// ready, hands the diameter to the set-up dialog.
void ShowZavEdeviConsole();
int GetMarkerDiameterColumn();

// Fills OutputPaths(): the marker job, the run with the transport, the
// command lists before either, and the transport switch.
void InstallMarkerOutput(std::function<TMarker *()> marker);

} // namespace lx
