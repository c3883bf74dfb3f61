#pragma once
// "Automatische Jobverarbeitung" by hand: a script run with typed text, or
// with job names and values a barcode scanner types; the archived jobs, the
// folders and the printer table of ":#printer".
#include <QDialog>
#include <QString>

#include <functional>

#include "i18n/language_text_store.h"
#include "output/output_services.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace lx {

class TAutoJobFolderPages;
class TAutoJobProcess;
class TTextListGrid;
struct TProgramOptionValues;

struct TAutoJobManualHooks {
    // An open dialog starting in folder with the filter; empty: cancelled.
    std::function<QString(const QString &folder, const QString &filter)> AskOpenName;
    // Opens an archived job in the program.
    std::function<void(const QString &path)> OpenJob;
    // Writes the program options; throws std::exception on failure.
    std::function<void()> SaveOptions;
    // The printer set-up dialog: the printer chosen, empty when cancelled.
    std::function<QString()> ChoosePrinter;
    // The output of the current job; empty: the interpreter's output.
    std::function<OutputResult()> Output;
    // A run changed the job or the text list; the window closed.
    std::function<void()> Changed;
    std::function<void()> Closed;
};

// Cells of a text in the grid from row 1 on, cut at separator; the grid
// gets one row more than the text has lines and widens as needed.
void LoadCsvIntoGrid(const QStringList &lines, QChar separator, TTextListGrid &grid);

// A name typed or scanned for a script or job: no folder parts, no "..".
bool IsPlainScriptName(const QString &name);

class TAutoJobManualDlg : public QDialog {
    Q_OBJECT

    TAutoJobFolderPages *const m_folderPages;

public:
    enum JobData { Manual = 0, JobInFirstScan = 1, AutoMatch = 2, JobWithCsv = 3 };
    enum Page { TextPage = 0, ScannerPage = 1, PrintedPage = 2, SettingsPage = 3, PrinterPage = 4 };

    TAutoJobManualDlg(TAutoJobProcess &process, TProgramOptionValues &options, TAutoJobManualHooks hooks = {},
                      TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    bool ScanActive = false;
    QString ScanJob;
    QString ScanData;

    QTabWidget *const ManualPageControl;
    QPushButton *const CloseButton;
    QLabel *const JobFileNameLabel;
    QPushButton *const SelectJobButton;
    QLineEdit *const ColumnEdit;
    QLineEdit *const CopiesEdit;
    QPushButton *const PrintButton;
    QPlainTextEdit *const TextMemo;
    QLabel *const ScanJobLabel;
    QLabel *const ScanDataLabel;
    QLineEdit *const ScanEdit;
    QPushButton *const StartScanButton;
    QPushButton *const StopScanButton;
    QComboBox *const JobDataCombo;
    QCheckBox *const TransferCheckBox;
    QTableWidget *const PrinterGrid;
    QPushButton *const SavePrinterButton;

    // Fills the window and shows it modally.
    void Execute();
    void FillControls();
    void ResetScanInput();
    void ScanReady();
    void ScanEntered();
    void StopScan();
    void SelectJobFile();
    void ResetManualEntry();
    void PrintManualText();
    void SavePrinterTable();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Translate();
    void ProcessScannedJob();
    void PrintJobWithCsv();
    void Finish();
    // The script of a name in the watched folder (".lpj" added), or empty.
    QString ScriptPath(const QString &name) const;
    // A name the user gave: refused with a message when it holds a folder.
    bool AcceptName(const QString &name);
    bool WholeNumber(QLineEdit *edit, const QString &caption, int &value);

    TAutoJobProcess &m_process;
    TProgramOptionValues &m_options;
    TAutoJobManualHooks m_hooks;
    TLanguagePropertyDialog &m_store;
    QLabel *m_columnCaption;
    QLabel *m_copiesCaption;
    QLabel *m_jobCaption;
    QLabel *m_dataCaption;
    QLabel *m_jobDataCaption;
    QGroupBox *m_processingGroup;
    TranslationStepRegistration m_translation;
};

} // namespace lx
