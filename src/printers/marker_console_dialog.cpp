/*
 * Shows the state of a marker print and turns buttons, keys and window closing into flags and
 * callbacks for the run. SetMode clears the flags and arranges buttons, size and status text for
 * modes 1, 2, 10 and 20. In mode 2 BreakClick pauses, and ProceedClick or RepeatClick goes on
 * through Resume. StopRequested and Paused record what was asked, and the actions, where set,
 * carry it out of the dialog. One console at a time is registered with MarkerRunHooks, and an
 * installed one takes itself out when destroyed.
 */
#include "printers/marker_console_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "printers/marker.h"

namespace lx {

namespace {

// Not owned. The destructor compares itself with this pointer, so that destroying some other
// console leaves the installed one registered.
TZavEdeviConsoleDlg *InstalledConsole = nullptr;

QPushButton *Button(const char *name)
{
    auto *b = new QPushButton;
    b->setObjectName(QLatin1String(name));
    // Enter is the foot switch, never a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    // A click must not take the keyboard focus from the dialog, whose key handlers turn Enter into
    // the foot switch.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Asks the settings anew each time, so a change shows at the next SetMode, Translate or Resume.
bool FootSwitchOn()
{
    const TMarkerGen2 &s = CurrentMarkerSettings();
    return s.USEFOOTSWITCH;
}

} // namespace

TZavEdeviConsoleDlg::TZavEdeviConsoleDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , StartMeassureButton(Button("StartMeassureButton"))
    , StopMeassureButton(Button("StopMeassureButton"))
    , ProceedRolamButton(Button("ProceedRolamButton"))
    , RepeatRolamButton(Button("RepeatRolamButton"))
    , StepBackButton(Button("StepBackButton"))
    , StepForwardButton(Button("StepForwardButton"))
    , BreakRolamButton(Button("BreakRolamButton"))
    , CancelRolamPrintButton(Button("CancelRolamPrintButton"))
    , PreviewPanel(new QWidget)
    , Panel1(new QWidget)
    , PrevPaintBox(new QLabel)
    , WorkingModeLabel(new QLabel)
    , WorkingThrobber(new QProgressBar)
    , m_store(store)
    // It translates with the marker set-up it belongs to.
    , m_translation(store, TranslationSlot::MarkerSetup2Dlg, [this] { Translate(); })
    , m_rolamTimer(new QTimer(this))
    , m_markerTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("ZavEdeviConsoleDlg"));
    // The dialog has to accept the focus itself, since its buttons refuse it.
    setFocusPolicy(Qt::StrongFocus);
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    PrevPaintBox->setObjectName(QStringLiteral("PrevPaintBox"));
    WorkingModeLabel->setObjectName(QStringLiteral("WorkingModeLabel"));
    WorkingThrobber->setObjectName(QStringLiteral("WorkingThrobber"));
    WorkingThrobber->setTextVisible(false);
    WorkingThrobber->setFixedWidth(60);
    PrevPaintBox->setAlignment(Qt::AlignCenter);
    PrevPaintBox->setMinimumSize(200, 120);
    PrevPaintBox->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray;"));
    // Both timers are set to one second but not started here.
    m_rolamTimer->setInterval(1000);
    m_markerTimer->setInterval(1000);

    auto *status = new QHBoxLayout(Panel1);
    status->setContentsMargins(0, 0, 0, 0);
    status->addWidget(WorkingThrobber);
    status->addWidget(WorkingModeLabel, 1);
    auto *preview = new QVBoxLayout(PreviewPanel);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(PrevPaintBox);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {StartMeassureButton, StopMeassureButton, ProceedRolamButton, RepeatRolamButton,
                           StepBackButton, StepForwardButton, BreakRolamButton, CancelRolamPrintButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    StepBackButton->setFixedWidth(36);
    StepForwardButton->setFixedWidth(36);

    // The widgets above were created without a parent; putting them into the dialog's own layout
    // makes them its descendants, so they are deleted with it.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(PreviewPanel, 1);
    layout->addLayout(buttons);

    connect(StopMeassureButton, &QPushButton::clicked, this, &TZavEdeviConsoleDlg::StopClick);
    connect(CancelRolamPrintButton, &QPushButton::clicked, this, &TZavEdeviConsoleDlg::CancelClick);
    connect(BreakRolamButton, &QPushButton::clicked, this, &TZavEdeviConsoleDlg::BreakClick);
    connect(ProceedRolamButton, &QPushButton::clicked, this, &TZavEdeviConsoleDlg::ProceedClick);
    connect(RepeatRolamButton, &QPushButton::clicked, this, &TZavEdeviConsoleDlg::RepeatClick);
    // The action is looked up at the click, so it may be set or cleared at any time after
    // construction.
    connect(StepBackButton, &QPushButton::clicked, this, [this] {
        if (StepBackAction)
            StepBackAction();
    });
    connect(StepForwardButton, &QPushButton::clicked, this, [this] {
        if (StepForwardAction)
            StepForwardAction();
    });
    connect(m_markerTimer, &QTimer::timeout, this, [this] { ++m_counter; });
    Translate();
    ShowStatusText(89725);
    SetMode(1);
}

TZavEdeviConsoleDlg::~TZavEdeviConsoleDlg()
{
    if (InstalledConsole == this)
        InstallMarkerConsole(nullptr);
}

void TZavEdeviConsoleDlg::Translate()
{
    // A number above 0 means the line came from the text store and can be fetched again in the new
    // language. A text given to SetStatus has number 0 and stays as it is.
    if (m_statusNumber > 0)
        ShowStatusText(m_statusNumber);
    setWindowTitle(m_store.GetText(89716));
    StartMeassureButton->setText(m_store.GetText(89717));
    StopMeassureButton->setText(m_store.GetText(89718));
    RepeatRolamButton->setText(m_store.GetText(89719));
    StepBackButton->setText(m_store.GetText(89720));
    StepForwardButton->setText(m_store.GetText(89721));
    BreakRolamButton->setText(m_store.GetText(89723));
    CancelRolamPrintButton->setText(m_store.GetText(89724));
    // While mode 2 runs unpaused, the proceed button stands for the foot switch and carries its
    // caption, or none when the foot switch is off. SetMode and Resume follow the same rule, so a
    // change here belongs there too.
    if (Mode == 2 && !Paused)
        ProceedRolamButton->setText(FootSwitchOn() ? m_store.GetText(89730) : QString());
    else
        ProceedRolamButton->setText(m_store.GetText(89722));
}

void TZavEdeviConsoleDlg::SetClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TZavEdeviConsoleDlg::SetMode(int mode)
{
    // Without this, a stop or pause from the previous run would still stand in the new one.
    StopRequested = ErrorState = Paused = false;
    Mode = mode;
    // Off for all modes at first; modes 1 and 10 switch it on again, while mode 20 shows it
    // disabled.
    StopMeassureButton->setEnabled(false);
    const bool rolam = mode == 2;
    // The Rolam buttons are the Rolam run's only.
    for (QPushButton *b : {ProceedRolamButton, RepeatRolamButton, StepBackButton, StepForwardButton,
                           BreakRolamButton, CancelRolamPrintButton})
        b->setVisible(rolam);
    StartMeassureButton->setVisible(mode == 10);
    StartMeassureButton->setEnabled(false);
    StopMeassureButton->setVisible(mode != 2);
    switch (mode) {
    case 1:
        SetClientSize(550, 150);
        PreviewPanel->hide();
        StopMeassureButton->setEnabled(true);
        ShowStatusText(89726);
        break;
    case 2: {
        SetClientSize(821, 322);
        PreviewPanel->show();
        // The run starts unpaused, so only break and cancel are available at once; repeat and the
        // step buttons wait for BreakClick, and proceed works only as foot switch.
        const bool foot = FootSwitchOn();
        ShowStatusText(foot ? 89727 : 89728);
        RepeatRolamButton->setEnabled(false);
        StepBackButton->setEnabled(false);
        StepForwardButton->setEnabled(false);
        BreakRolamButton->setEnabled(true);
        CancelRolamPrintButton->setEnabled(true);
        ProceedRolamButton->setEnabled(foot);
        ProceedRolamButton->setText(foot ? m_store.GetText(89730) : QString());
        break;
    }
    case 10:
        m_counter = 0;
        m_markerTimer->setInterval(1000);
        SetClientSize(550, 150);
        PreviewPanel->hide();
        StopMeassureButton->setEnabled(true);
        ShowStatusText(89728);
        break;
    case 20:
        SetClientSize(400, 150);
        PreviewPanel->hide();
        ShowStatusText(89729);
        break;
    // Any other mode keeps the size, preview and status text it finds; only flags and buttons have
    // changed by then.
    default: break;
    }
}

void TZavEdeviConsoleDlg::SetStatus(const QString &text)
{
    // Zero keeps Translate from replacing this text with one from the store.
    m_statusNumber = 0;
    WorkingModeLabel->setText(text);
}

void TZavEdeviConsoleDlg::ShowStatusText(int number)
{
    // SetStatus clears the number, so it has to be stored after this call, not before.
    SetStatus(m_store.GetText(number));
    // Kept, so that a change of language shows it in the new one.
    m_statusNumber = number;
}

QString TZavEdeviConsoleDlg::Status() const
{
    return WorkingModeLabel->text();
}

void TZavEdeviConsoleDlg::OpenConsole(bool modal)
{
    const Qt::WindowModality modality = modal ? Qt::ApplicationModal : Qt::NonModal;
    // Qt ignores a change of modality on a visible window, so it is hidden first and shown again
    // below.
    if (windowModality() != modality) {
        hide();
        setWindowModality(modality);
    }
    show();
    raise();
    activateWindow();
    // Brings Enter to the dialog's own key handlers.
    setFocus();
    StartWorking();
}

void TZavEdeviConsoleDlg::CloseConsole()
{
    StopWorking();
    // hide does not pass through closeEvent, so closing from here does not trigger the cancel
    // action. Mode and preview stay for the next opening.
    hide();
}

void TZavEdeviConsoleDlg::SetPreview(const QImage &image)
{
    m_preview = image;
    if (image.isNull()) {
        PrevPaintBox->clear();
        return;
    }
    // Four pixels less each way leave room for the border. The unscaled image stays in m_preview.
    PrevPaintBox->setPixmap(QPixmap::fromImage(image).scaled(PrevPaintBox->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
}

QSize TZavEdeviConsoleDlg::PreviewSize() const
{
    // Before the first layout the box has its minimum size only.
    const QSize box = PrevPaintBox->size().expandedTo(PrevPaintBox->minimumSize()) - QSize(4, 4);
    // Takes off the same four pixels as SetPreview, so the minimum box of 200 by 120 gives 196 by
    // 116.
    return box.isEmpty() ? QSize() : box;
}

void TZavEdeviConsoleDlg::StartWorking()
{
    // A busy bar: no range.
    WorkingThrobber->setEnabled(true);
    WorkingThrobber->setRange(0, 0);
}

void TZavEdeviConsoleDlg::StopWorking()
{
    // A range that ends above 0 makes the bar stand still and empty; Working tells the busy state
    // by a maximum of 0.
    WorkingThrobber->setRange(0, 1);
    WorkingThrobber->setValue(0);
    WorkingThrobber->setEnabled(false);
}

bool TZavEdeviConsoleDlg::Working() const
{
    return WorkingThrobber->isEnabled() && WorkingThrobber->maximum() == 0;
}

// Mode 10 calls CancelAction at once; in other modes the click only leaves StopRequested set. The
// flag is set before the action, so the action already finds it.
void TZavEdeviConsoleDlg::StopClick()
{
    if (Mode == 10) {
        ShowStatusText(89732);
        StopRequested = true;
        if (CancelAction)
            CancelAction();
        return;
    }
    ShowStatusText(89731);
    StopRequested = true;
}

void TZavEdeviConsoleDlg::CancelClick()
{
    ShowStatusText(89731);
    StopRequested = true;
    // Stopped before the action runs, so no further tick of this timer comes while the run is
    // being cancelled, unless something starts it again.
    m_rolamTimer->stop();
    if (CancelAction)
        CancelAction();
}

// Turns the button states round: proceed, repeat and the steps become available and break does
// not, until Resume swaps them back.
void TZavEdeviConsoleDlg::BreakClick()
{
    m_markerTimer->stop();
    Paused = true;
    StopWorking();
    ShowStatusText(89733);
    ProceedRolamButton->setText(m_store.GetText(89722));
    for (QPushButton *b : {ProceedRolamButton, RepeatRolamButton, StepBackButton, StepForwardButton})
        b->setEnabled(true);
    BreakRolamButton->setEnabled(false);
}

void TZavEdeviConsoleDlg::Resume()
{
    StartWorking();
    Paused = false;
    for (QPushButton *b : {ProceedRolamButton, RepeatRolamButton, StepBackButton, StepForwardButton})
        b->setEnabled(false);
    BreakRolamButton->setEnabled(true);
    // Proceed was switched off with the others just above and comes back only where it serves as
    // foot switch.
    const bool foot = Mode == 2 && FootSwitchOn();
    ProceedRolamButton->setEnabled(foot);
    ProceedRolamButton->setText(foot ? m_store.GetText(89730) : QString());
    ShowStatusText(89728);
    m_markerTimer->start();
}

void TZavEdeviConsoleDlg::ProceedClick()
{
    // Not paused the button stands for the foot switch.
    if (!Paused) {
        if (FootSwitchAction)
            FootSwitchAction();
        return;
    }
    Resume();
}

void TZavEdeviConsoleDlg::RepeatClick()
{
    // The action runs while Paused is still set and before the marker timer starts again.
    if (RepeatAction)
        RepeatAction();
    Resume();
}

void TZavEdeviConsoleDlg::keyPressEvent(QKeyEvent *event)
{
    // Swallowed here so that QDialog does not handle Enter itself; the foot switch acts on
    // release, in keyReleaseEvent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TZavEdeviConsoleDlg::keyReleaseEvent(QKeyEvent *event)
{
    const TMarkerGen2 &s = CurrentMarkerSettings();
    // Both settings must be on and an action must be set; otherwise the release goes to QDialog as
    // usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && s.USEFOOTSWITCH && s.USFSENTER
        && FootSwitchAction) {
        event->accept();
        FootSwitchAction();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TZavEdeviConsoleDlg::closeEvent(QCloseEvent *event)
{
    // Closing the window during a run is cancel.
    if (CancelAction) {
        // The close is refused, so the window stays until CloseConsole hides it or a close comes
        // with no CancelAction set.
        event->ignore();
        Mode == 10 ? StopClick() : CancelClick();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape in a QDialog comes through reject, not closeEvent, so the cancel rule has to stand here
// as well.
void TZavEdeviConsoleDlg::reject()
{
    if (CancelAction) {
        Mode == 10 ? StopClick() : CancelClick();
        return;
    }
    QDialog::reject();
}

void InstallMarkerConsole(TZavEdeviConsoleDlg *console)
{
    InstalledConsole = console;
    // The hook keeps a bare pointer and the caller keeps ownership. Passing null removes the hook,
    // which the destructor relies on.
    if (console)
        MarkerRunHooks().Console = [console]() -> TMarkerConsole & { return *console; };
    else
        MarkerRunHooks().Console = nullptr;
}

} // namespace lx
