#pragma once
// "Automatische Jobverarbeitung": the status of unattended processing, the
// printed jobs, the folders and the data source (watched folder or serial
// port), with start, stop, pause and resume. Folder polling runs on the
// polling thread; serial scripts arrive through the receiver; every script
// runs on the main thread through the interpreter.
#include <QDialog>
#include <QString>

#include <functional>

#include "i18n/language_text_store.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lx {

class TAutoJobProcess;
class TAutoJobThread;
class TSerialJobReceiver;
struct TProgramOptionValues;
struct TAutoJobControl;

// What the window asks of the main window: the tray icon's picture (0
// paused, 3 waiting, 4 busy) and its pause and resume items, hiding the
// program to the tray, opening a printed job.
struct TAutoJobWindowHooks {
    std::function<void(int image)> TrayImage;
    std::function<void(bool running)> TrayItems;
    std::function<void()> ToBackground;
    std::function<void(const QString &path)> OpenJob;
    std::function<bool(const QString &folder)> OpenFolder; // empty: the desktop's file manager
    // The wait for the user, for the main window to show where the user
    // is: the text while a script waits, empty once it does not.
    std::function<void(const QString &text)> WaitingForUser;
};

// The thread's values from the options.
TAutoJobControl AutoJobControlFromOptions(const TProgramOptionValues &options);

// A window of the user's is modal (a dialog, a question, a file dialog, the
// progress window of long work), one that is none of the Auto-Job windows:
// a script arriving meanwhile would land in what the user is doing.
bool UserWindowIsModal();

class TAutoJobFolderPages;

class TAutoJobProcessDlg : public QDialog {
    Q_OBJECT

    // First: the public controls of its pages point into it.
    TAutoJobFolderPages *const m_folderPages;

public:
    enum Result { Closed = 1, Background = 200 };

    TAutoJobProcessDlg(TAutoJobProcess &process, TAutoJobThread &thread, TProgramOptionValues &options,
                       TAutoJobWindowHooks hooks = {}, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                       QWidget *parent = nullptr);
    ~TAutoJobProcessDlg() override;

    QLabel *const Statuslabel;
    QPlainTextEdit *const StatusMemo;
    QLabel *const PreviewImage;
    QPushButton *const ProcessStartStopButton;
    QListWidget *const FileListBox;
    QPushButton *const OpenInLudexButton;
    QPushButton *const RefreshButton;
    QPushButton *const OpenFolderButton;
    QLabel *const AutoJobDirLabel;
    QLabel *const JobDirLabel;
    QLabel *const OutputJobDirLabel;
    QCheckBox *const ProtocolCheckBox;
    QCheckBox *const SaveJobsCheckBox;
    QCheckBox *const DeleteJobsCheckBox;
    QRadioButton *const FolderSourceRadio;
    QRadioButton *const SerialSourceRadio;
    QComboBox *const PortCombo;
    QComboBox *const BaudCombo;
    QComboBox *const DataBitsCombo;
    QComboBox *const ParityCombo;
    QComboBox *const HandshakeCombo;
    QComboBox *const StopBitsCombo;
    QPlainTextEdit *const SerialStatusMemo;
    QPushButton *const CloseButton;
    QPushButton *const BackgroundButton;
    QTabWidget *const PageControl;

    // Fills and shows the window modally; acts on its result.
    void Execute();
    // Fills the controls from the options (Execute does it first).
    void FillControls();
    // What closing with result does.
    void AfterClose(int result);

    void ResumeProcessing();
    void SuspendProcessing();
    void ToggleProcessing();
    bool OpenSerialPort();
    void SaveSerialSettings();
    void RefreshPrintedJobs();
    void OpenPrintedFolder();
    void OpenInLudex();

    TSerialJobReceiver &Receiver() { return *m_receiver; }
    // The serial script as written into "Processing/" (tests).
    QString LastSerialScript() const { return m_lastSerialScript; }

private:
    void Translate();
    // Folder polling resumed, or in serial mode the port open.
    bool Running() const;
    void ShowRunning(bool running);
    void SerialScriptArrived(const QByteArray &script);
    void RunSerialScript(const QString &path);
    void RunRecoveredScript(const QString &name);
    // ms until a script that arrived on its own may run; -1: now. Shows
    // whether it waits for the user.
    int RetryDelay();
    // The status label says so while a script waits for the user.
    void ShowWaitingForUser(bool waiting);

    TAutoJobProcess &m_process;
    TAutoJobThread &m_thread;
    TProgramOptionValues &m_options;
    TAutoJobWindowHooks m_hooks;
    TLanguagePropertyDialog &m_store;
    TSerialJobReceiver *m_receiver;
    bool m_recovered = false;
    bool m_filling = false;
    bool m_waitingForUser = false;
    QString m_lastSerialScript;
    QLabel *m_previewCaption = nullptr;
    QLabel *m_portCaption = nullptr;
    QLabel *m_baudCaption = nullptr;
    QLabel *m_dataBitsCaption = nullptr;
    QLabel *m_parityCaption = nullptr;
    QLabel *m_handshakeCaption = nullptr;
    QLabel *m_stopBitsCaption = nullptr;
    QLabel *m_serialCaption = nullptr;
    QGroupBox *m_sourceGroup = nullptr;
    TranslationStepRegistration m_translation;
};

} // namespace lx
