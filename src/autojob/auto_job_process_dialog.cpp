/*
 * Runs the window that starts, stops and displays script processing from a watched folder or a
 * serial port. Source option 2 means serial: an arriving script is written to the processing
 * folder and run from a timer. Other values mean polling by the thread. The constructor hangs
 * callbacks into the interpreter and the receiver, and the destructor takes the interpreter's out
 * again. The options are shared by reference, so the controls write straight into them, except
 * while FillControls loads them. Changes of state meet in ShowRunning, which sets the label and
 * tells the main window about a wait.
 */
#include "autojob/auto_job_process_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "autojob/aj_tool_dialog.h"
#include "autojob/auto_job_folder_pages_widget.h"
#include "autojob/auto_job_manual_dialog.h"
#include "autojob/auto_job_options_dialog.h"
#include "autojob/auto_job_process.h"
#include "autojob/auto_job_thread.h"
#include "autojob/job_editor_dialog.h"
#include "autojob/script_text.h"
#include "autojob/serial_conversion_dialog.h"
#include "autojob/serial_job_receiver.h"
#include "platform/atomic_file.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// The options store these strings, and a box is tied to its list by index alone. Changing the
// spelling of an entry, such as the comma in "1,5", means a stored value is no longer found when
// the boxes are filled.
const QStringList Ports{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                        QStringLiteral("COM4")};
const QStringList Bauds{QStringLiteral("9600"), QStringLiteral("19200")};
const QStringList DataBits{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                           QStringLiteral("8")};
const QStringList StopBits{QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")};
// Stored values, not display texts: the box shows translations that Translate sets by index, so
// the order here must match the order there.
const QStringList Handshakes{QStringLiteral("Hardware"), QStringLiteral("XON/XOFF"), QStringLiteral("NONE")};

// A value missing from the list gives index -1 and leaves the box on its present entry instead of
// emptying it.
void SelectIn(QComboBox *box, const QStringList &values, const QString &value)
{
    const int i = int(values.indexOf(value));
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

// Clamps the values before they reach the thread or a timer. The lower limit of 1 for Interval
// also matters to RetryDelay, which returns it as a wait: a stored -1 would otherwise read as "run
// now", but becomes a wait of 1.
TAutoJobControl AutoJobControlFromOptions(const TProgramOptionValues &o)
{
    TAutoJobControl c;
    c.Folder = o.DirAutoJob;
    c.StartDelay = std::max(0, o.AutoJobStartDelay);
    c.Interval = std::max(1, o.AutoJobInterval);
    c.Restart = std::max(0, o.AutoJobRestart);
    return c;
}

bool UserWindowIsModal()
{
    // A hidden dialog can still be a top-level widget with its modal flag set, so visibility is
    // tested too. The first window that passes both tests and is none of the Auto-Job classes
    // settles the answer.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal())
            continue;
        // The Auto-Job windows run scripts themselves and stay open while
        // processing goes on.
        if (qobject_cast<TAutoJobProcessDlg *>(w) || qobject_cast<TJobEditorDlg *>(w)
            || qobject_cast<TAutoJobManualDlg *>(w) || qobject_cast<TAJToolDlg *>(w)
            || qobject_cast<TAutoJobPropDlg *>(w) || qobject_cast<TAutoJobSerialDlg *>(w))
            continue;
        return true;
    }
    return false;
}

TAutoJobProcessDlg::TAutoJobProcessDlg(TAutoJobProcess &process, TAutoJobThread &thread,
                                       TProgramOptionValues &options, TAutoJobWindowHooks hooks,
                                       TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_folderPages(new TAutoJobFolderPages(options, this))
    , Statuslabel(Named(new QLabel, "Statuslabel"))
    , StatusMemo(Named(new QPlainTextEdit, "StatusMemo"))
    , PreviewImage(Named(new QLabel, "PreviewImage"))
    , ProcessStartStopButton(Named(new QPushButton, "ProcessStartStopButton"))
    , FileListBox(m_folderPages->FileListBox)
    , OpenInLudexButton(m_folderPages->OpenInLudexButton)
    , RefreshButton(m_folderPages->RefreshButton)
    , OpenFolderButton(m_folderPages->OpenFolderButton)
    , AutoJobDirLabel(m_folderPages->AutoJobDirLabel)
    , JobDirLabel(m_folderPages->JobDirLabel)
    , OutputJobDirLabel(m_folderPages->OutputJobDirLabel)
    , ProtocolCheckBox(m_folderPages->ProtocolCheckBox)
    , SaveJobsCheckBox(m_folderPages->SaveJobsCheckBox)
    , DeleteJobsCheckBox(m_folderPages->DeleteJobsCheckBox)
    , FolderSourceRadio(Named(new QRadioButton, "FolderSourceRadio"))
    , SerialSourceRadio(Named(new QRadioButton, "SerialSourceRadio"))
    , PortCombo(Named(new QComboBox, "PortCombo"))
    , BaudCombo(Named(new QComboBox, "BaudCombo"))
    , DataBitsCombo(Named(new QComboBox, "DataBitsCombo"))
    , ParityCombo(Named(new QComboBox, "ParityCombo"))
    , HandshakeCombo(Named(new QComboBox, "HandshakeCombo"))
    , StopBitsCombo(Named(new QComboBox, "StopBitsCombo"))
    , SerialStatusMemo(Named(new QPlainTextEdit, "SerialStatusMemo"))
    , CloseButton(Named(new QPushButton, "CloseButton"))
    , BackgroundButton(Named(new QPushButton, "BackgroundButton"))
    , PageControl(Named(new QTabWidget, "PageControl1"))
    , m_process(process)
    , m_thread(thread)
    , m_options(options)
    , m_hooks(std::move(hooks))
    , m_store(store)
    , m_receiver(new TSerialJobReceiver(this))
    , m_translation(store, TranslationSlot::AutoJobProcessDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AutoJobProcessDlg"));
    StatusMemo->setReadOnly(true);
    SerialStatusMemo->setReadOnly(true);
    PreviewImage->setFixedSize(69, 69);
    PreviewImage->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray;"));
    // The boxes are filled before their signals are connected. Adding the first item moves the
    // index from -1 to 0, which would otherwise save the settings from half-built controls.
    PortCombo->addItems(Ports);
    BaudCombo->addItems(Bauds);
    DataBitsCombo->addItems(DataBits);
    // Empty entries hold the places, because setItemText in Translate can only change items that
    // exist. Five here match its loop of five, and three below match its three handshake texts.
    ParityCombo->addItems({QString(), QString(), QString(), QString(), QString()});
    HandshakeCombo->addItems({QString(), QString(), QString()});
    StopBitsCombo->addItems(StopBits);

    // Page 1: processing.
    auto *processing = new QWidget;
    auto *p1 = new QGridLayout(processing);
    p1->addWidget(Statuslabel, 0, 0, 1, 2);
    p1->addWidget(StatusMemo, 1, 0, 3, 1);
    m_previewCaption = new QLabel;
    p1->addWidget(m_previewCaption, 1, 1);
    p1->addWidget(PreviewImage, 2, 1, Qt::AlignTop);
    p1->addWidget(ProcessStartStopButton, 4, 0, 1, 2);
    p1->setColumnStretch(0, 1);

    // Page 4: data source.
    auto *source = new QWidget;
    auto *p4 = new QVBoxLayout(source);
    m_sourceGroup = new QGroupBox;
    auto *sourceLayout = new QHBoxLayout(m_sourceGroup);
    sourceLayout->addWidget(FolderSourceRadio);
    sourceLayout->addWidget(SerialSourceRadio);
    p4->addWidget(m_sourceGroup);
    auto *serial = new QFormLayout;
    m_portCaption = new QLabel;
    m_baudCaption = new QLabel;
    m_dataBitsCaption = new QLabel;
    m_parityCaption = new QLabel;
    m_handshakeCaption = new QLabel;
    m_stopBitsCaption = new QLabel;
    serial->addRow(m_portCaption, PortCombo);
    serial->addRow(m_baudCaption, BaudCombo);
    serial->addRow(m_dataBitsCaption, DataBitsCombo);
    serial->addRow(m_parityCaption, ParityCombo);
    serial->addRow(m_handshakeCaption, HandshakeCombo);
    serial->addRow(m_stopBitsCaption, StopBitsCombo);
    p4->addLayout(serial);
    m_serialCaption = new QLabel;
    p4->addWidget(m_serialCaption);
    p4->addWidget(SerialStatusMemo, 1);

    // The titles stay empty until Translate sets them by index 0 to 3, so a tab added or moved
    // here needs the same change there.
    PageControl->addTab(processing, QString());
    PageControl->addTab(m_folderPages->PrintedPage, QString());
    PageControl->addTab(m_folderPages->SettingsPage, QString());
    PageControl->addTab(source, QString());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BackgroundButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    resize(620, 420);

    // The code given to done() comes back from exec() in Execute and goes on to AfterClose, so the
    // buttons themselves neither pause nor hide anything.
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(Closed); });
    connect(BackgroundButton, &QPushButton::clicked, this, [this] { done(Background); });
    connect(ProcessStartStopButton, &QPushButton::clicked, this, [this] { ToggleProcessing(); });
    m_folderPages->OpenJob = [this](const QString &) { OpenInLudex(); };
    // Read from m_hooks because the parameter was moved from in the initialiser list. This is a
    // copy, so a later change to m_hooks would not reach the pages.
    m_folderPages->OpenFolder = m_hooks.OpenFolder;
    // Switching fires toggled on both radio buttons, once with false and once with true. Testing
    // on lets just the newly chosen one write the source.
    connect(FolderSourceRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling)
            m_options.AutoJobAutoSource = 1;
    });
    connect(SerialSourceRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling)
            m_options.AutoJobAutoSource = 2;
    });
    for (QComboBox *box : {PortCombo, BaudCombo, DataBitsCombo, ParityCombo, HandshakeCombo, StopBitsCombo})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                SaveSerialSettings();
        });

    // The interpreter reports into this window.
    m_process.Services.StatusAdded = [this](const QString &line) { StatusMemo->appendPlainText(line); };
    m_process.Services.StatusCleared = [this] { StatusMemo->clear(); };
    m_process.Services.Preview = [this](const QImage &image) { PreviewImage->setPixmap(QPixmap::fromImage(image)); };
    m_process.Services.TrayImage = [this](int image) {
        if (m_hooks.TrayImage)
            m_hooks.TrayImage(image);
    };
    // Polling is paused already; Start/stop then resumes. The tray's picture
    // stays as it is.
    m_process.Services.Halted = [this] {
        // Asks Running() because a halt does not mean the same in both modes: with the serial
        // source the label still says running as long as the port is open, and the tray items are
        // left alone.
        ShowRunning(Running());
        if (m_options.AutoJobAutoSource != 2 && m_hooks.TrayItems)
            m_hooks.TrayItems(false);
    };
    m_receiver->ScriptReceived = [this](const QByteArray &script) { SerialScriptArrived(script); };
    m_receiver->ScriptRefused = [this] { SerialStatusMemo->setPlainText(m_store.GetText(99138)); };
    // A nonzero textNumber selects a translated text followed by the device. With 0 the system's
    // words are used, so device COM3 gives "COM3: " and the reason. The line goes to the serial
    // page and to the interpreter's status.
    m_receiver->PortLost = [this](int textNumber, const QString &device, const QString &systemReason) {
        const QString reason = textNumber ? m_store.GetText(textNumber) + QLatin1Char(' ') + device
                                          : device + QStringLiteral(": ") + systemReason;
        SerialStatusMemo->appendPlainText(reason);
        m_process.AddStatus(reason);
        ShowRunning(false);
    };

    // Folder scripts wait on the polling thread's side.
    connect(&m_thread, &TAutoJobThread::WaitingForUser, this, [this](bool waiting) { ShowWaitingForUser(waiting); });

    Statuslabel->setWordWrap(true);
    // Set here and not in Translate, so that a change of language does not wipe the status lines
    // collected since.
    StatusMemo->setPlainText(m_store.GetText(99107));
    // Has to follow the creation of the captions and the group box, which are null until then and
    // which Translate uses unchecked.
    Translate();
}

// The interpreter is only referenced here and may live longer than the window, while its callbacks
// capture this. Without the reset, its next status line would call into a destroyed object. The
// connection to the thread needs no such step, as Qt drops it along with the window.
TAutoJobProcessDlg::~TAutoJobProcessDlg()
{
    m_process.Services.StatusAdded = {};
    m_process.Services.StatusCleared = {};
    m_process.Services.Preview = {};
    m_process.Services.TrayImage = {};
    m_process.Services.Halted = {};
}

void TAutoJobProcessDlg::Translate()
{
    setWindowTitle(m_store.GetText(99100));
    CloseButton->setText(m_store.GetText(99101));
    BackgroundButton->setText(m_store.GetText(99102));
    PageControl->setTabText(0, m_store.GetText(99103));
    PageControl->setTabText(1, m_store.GetText(99104));
    PageControl->setTabText(2, m_store.GetText(99105));
    PageControl->setTabText(3, m_store.GetText(99106));
    m_previewCaption->setText(m_store.GetText(99108));
    ProcessStartStopButton->setText(m_store.GetText(99109));
    m_folderPages->Translate(m_store);
    m_sourceGroup->setTitle(m_store.GetText(99106));
    FolderSourceRadio->setText(m_store.GetText(99119));
    SerialSourceRadio->setText(m_store.GetText(99120));
    m_portCaption->setText(m_store.GetText(99121));
    m_baudCaption->setText(m_store.GetText(99122));
    m_dataBitsCaption->setText(m_store.GetText(99123));
    m_parityCaption->setText(m_store.GetText(99124));
    m_handshakeCaption->setText(m_store.GetText(99125));
    m_stopBitsCaption->setText(m_store.GetText(99126));
    // Gives texts 99127 to 99131. Entry 2, which is stored as "N", gets 99129, and the third
    // handshake entry below shares that text.
    for (int i = 0; i < 5; ++i)
        ParityCombo->setItemText(i, m_store.GetText(99127 + i));
    HandshakeCombo->setItemText(0, m_store.GetText(99132));
    HandshakeCombo->setItemText(1, m_store.GetText(99133));
    HandshakeCombo->setItemText(2, m_store.GetText(99129));
    m_serialCaption->setText(m_store.GetText(99134));
    // The status label holds translated text as well, so it is set again from the present state.
    ShowRunning(Running());
}

bool TAutoJobProcessDlg::Running() const
{
    return m_options.AutoJobAutoSource == 2 ? m_receiver->IsOpen() : m_options.AutoJobRunning;
}

void TAutoJobProcessDlg::ShowRunning(bool running)
{
    // One line that stands while the script waits, not one per look.
    const bool waiting = running && m_waitingForUser;
    // Called on every pass, also with an empty text, so that stopping during a wait clears the
    // main window's notice. With running false and m_waitingForUser still true, waiting is false
    // and the label shows text 37704 in red.
    if (m_hooks.WaitingForUser)
        m_hooks.WaitingForUser(waiting ? m_store.GetText(99142) : QString());
    if (waiting) {
        Statuslabel->setText(m_store.GetText(99142));
        Statuslabel->setStyleSheet(QStringLiteral("color: #b35c00; font-weight: bold;"));
        return;
    }
    Statuslabel->setText(m_store.GetText(running ? 37703 : 37704));
    Statuslabel->setStyleSheet(running ? QStringLiteral("color: green; font-weight: bold;")
                                       : QStringLiteral("color: red; font-weight: bold;"));
}

void TAutoJobProcessDlg::ShowWaitingForUser(bool waiting)
{
    // RetryDelay reports the same state again on each retry, so the label and the hook are touched
    // only when it changes.
    if (waiting == m_waitingForUser)
        return;
    m_waitingForUser = waiting;
    ShowRunning(Running());
}

void TAutoJobProcessDlg::FillControls()
{
    // Keeps the change signals from saving while the boxes are loaded one by one. Otherwise, with
    // COM3 and 19200 stored and the boxes at their first entries, selecting COM3 would save all
    // boxes at once and overwrite 19200 with 9600 before the baud box had read it.
    m_filling = true;
    PageControl->setCurrentIndex(0);
    ShowRunning(Running());
    m_folderPages->Fill();
    FolderSourceRadio->setChecked(m_options.AutoJobAutoSource != 2);
    SerialSourceRadio->setChecked(m_options.AutoJobAutoSource == 2);
    const TAutoJobSerialPort &s = m_options.AutoJobSerialPort;
    SelectIn(PortCombo, Ports, s.PORT);
    SelectIn(BaudCombo, Bauds, s.BAUD);
    SelectIn(DataBitsCombo, DataBits, s.DATABITS);
    SelectIn(StopBitsCombo, StopBits, s.STOPBITS);
    if (s.PARITY == u"N")
        ParityCombo->setCurrentIndex(2);
    SelectIn(HandshakeCombo, Handshakes, s.HANDSHAKE);
    m_filling = false;
}

void TAutoJobProcessDlg::Execute()
{
    FillControls();
    AfterClose(exec());
}

// Closing pauses folder polling but leaves an open serial port open, so scripts can still arrive
// there. Escape ends exec() with 0, which matches neither branch and changes nothing.
void TAutoJobProcessDlg::AfterClose(int result)
{
    if (result == Closed && m_options.AutoJobAutoSource != 2 && m_options.AutoJobRunning)
        SuspendProcessing();
    else if (result == Background && m_hooks.ToBackground)
        m_hooks.ToBackground();
}

void TAutoJobProcessDlg::ResumeProcessing()
{
    m_waitingForUser = false;
    // Scripts a crash left half done go back first, in either mode.
    QStringList putBack;
    // Done once per window, at the first start, and not again after each pause.
    if (!m_recovered) {
        m_recovered = true;
        m_process.RecoverClaimedScripts(&putBack);
    }
    // The names are copied into the timers because putBack ends with this call. Each script gets
    // its own pass through the event loop.
    if (m_options.AutoJobAutoSource == 2) {
        // No polling runs them here: they run once the port is open.
        if (OpenSerialPort())
            for (const QString &name : putBack)
                QTimer::singleShot(0, this, [this, name] { RunRecoveredScript(name); });
        return;
    }
    m_options.AutoJobRunning = true;
    ShowRunning(true);
    if (m_hooks.TrayItems)
        m_hooks.TrayItems(true);
    if (m_hooks.TrayImage)
        m_hooks.TrayImage(3);
    // Resumed last, when the flag, the label and the tray already say running. SuspendProcessing
    // goes the other way and pauses the thread before it changes them.
    m_thread.Resume(AutoJobControlFromOptions(m_options));
}

void TAutoJobProcessDlg::SuspendProcessing()
{
    m_waitingForUser = false;
    if (m_options.AutoJobAutoSource == 2) {
        m_receiver->Close();
        ShowRunning(false);
        return;
    }
    m_thread.Pause();
    m_options.AutoJobRunning = false;
    ShowRunning(false);
    if (m_hooks.TrayItems)
        m_hooks.TrayItems(false);
    if (m_hooks.TrayImage)
        m_hooks.TrayImage(0);
}

void TAutoJobProcessDlg::ToggleProcessing()
{
    if (Running())
        SuspendProcessing();
    else
        ResumeProcessing();
}

bool TAutoJobProcessDlg::OpenSerialPort()
{
    QString error;
    const QString device = SerialDeviceForPortName(m_options.AutoJobSerialPort.PORT);
    // The return value also decides in ResumeProcessing whether recovered scripts are queued, so
    // it must be true only with the port open.
    if (!m_receiver->Open(device, m_options.AutoJobSerialPort, &error)) {
        ShowRunning(false);
        SerialStatusMemo->setPlainText(m_store.GetText(99137) + QLatin1Char('\n') + error);
        return false;
    }
    ShowRunning(true);
    return true;
}

// Writes all the boxes whichever one changed, taking values from the lists by index and not from
// the shown text: handshake entry 1 is stored as "XON/XOFF" in every language. Index -1, no
// selection, leaves the stored value alone.
void TAutoJobProcessDlg::SaveSerialSettings()
{
    TAutoJobSerialPort &s = m_options.AutoJobSerialPort;
    if (PortCombo->currentIndex() >= 0)
        s.PORT = Ports.value(PortCombo->currentIndex());
    if (BaudCombo->currentIndex() >= 0)
        s.BAUD = Bauds.value(BaudCombo->currentIndex());
    if (DataBitsCombo->currentIndex() >= 0)
        s.DATABITS = DataBits.value(DataBitsCombo->currentIndex());
    if (StopBitsCombo->currentIndex() >= 0)
        s.STOPBITS = StopBits.value(StopBitsCombo->currentIndex());
    if (ParityCombo->currentIndex() == 2)
        s.PARITY = QStringLiteral("N");
    if (HandshakeCombo->currentIndex() >= 0)
        s.HANDSHAKE = Handshakes.value(HandshakeCombo->currentIndex());
}

void TAutoJobProcessDlg::SerialScriptArrived(const QByteArray &script)
{
    // Decoded for display only; the file below gets the bytes as they were received.
    SerialStatusMemo->setPlainText(DecodeScriptBytes(script));
    QDir().mkpath(TAutoJobProcess::ProcessingFolder());
    const QString path = TAutoJobProcess::FreeName(TAutoJobProcess::ProcessingFolder(), QStringLiteral("SerialJob.lpj"));
    QString error;
    if (!WriteFileAtomically(path, script, &error)) {
        SerialStatusMemo->appendPlainText(error);
        return;
    }
    // Reached only after a successful write, so a failed one keeps the previous path and queues
    // nothing.
    m_lastSerialScript = path;
    m_process.ClearStatus();
    m_process.AddStatus(m_store.GetText(99139) + QStringLiteral(" SerialJob.lpj"));
    // Run from the event loop, not inside the port's read handler.
    QTimer::singleShot(0, this, [this, path] { RunSerialScript(path); });
}

void TAutoJobProcessDlg::RunSerialScript(const QString &path)
{
    // Tested again on each retry, since the file can disappear during the wait. Coming before
    // RetryDelay, it ends the chain without announcing a wait for a script that is gone.
    if (!QFileInfo::exists(path))
        return;
    // Another script is still running (it lets events through), or the
    // user is at work in the main window: later.
    if (const int later = RetryDelay(); later >= 0) {
        QTimer::singleShot(later, this, [this, path] { RunSerialScript(path); });
        return;
    }
    m_process.RunClaimedScript(path);
}

void TAutoJobProcessDlg::RunRecoveredScript(const QString &name)
{
    if (const int later = RetryDelay(); later >= 0) {
        QTimer::singleShot(later, this, [this, name] { RunRecoveredScript(name); });
        return;
    }
    // Checked after the wait, as the port may have been closed meanwhile; the script then stays in
    // the folder unrun. It lies in the watched folder again, hence ProcessFoundScript and not
    // RunClaimedScript, which takes a path in the processing folder.
    if (m_receiver->IsOpen() && QFileInfo::exists(m_options.DirAutoJob + QLatin1Char('/') + name))
        m_process.ProcessFoundScript(name);
}

// A running script is looked at first and gives a short 50 ms wait without touching the waiting
// notice. Only then does the user count, with the polling interval as the wait. Callers test for
// >= 0, so -1 alone means run now.
int TAutoJobProcessDlg::RetryDelay()
{
    if (m_process.Running())
        return 50;
    // As the polling thread waits for the user: its interval.
    const bool userAtWork = m_process.UserIsAtWork();
    ShowWaitingForUser(userAtWork);
    return userAtWork ? AutoJobControlFromOptions(m_options).Interval : -1;
}

void TAutoJobProcessDlg::RefreshPrintedJobs()
{
    m_folderPages->RefreshPrintedJobs();
}

void TAutoJobProcessDlg::OpenPrintedFolder()
{
    m_folderPages->OpenPrintedFolder();
}

void TAutoJobProcessDlg::OpenInLudex()
{
    const QString path = m_folderPages->SelectedJob();
    if (path.isEmpty())
        return;
    // Paused before the job is opened, so that polling does not bring in a script on top of it.
    // This also clears AutoJobRunning, so AfterClose finds nothing left to suspend when
    // done(Closed) ends the window.
    if (m_options.AutoJobAutoSource != 2 && m_options.AutoJobRunning)
        SuspendProcessing();
    if (m_hooks.OpenJob)
        m_hooks.OpenJob(path);
    done(Closed);
}

} // namespace lx
