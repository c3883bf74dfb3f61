/*
 * Prints Auto-Job scripts by hand, either with typed text that replaces the script's data blocks
 * or from scans that name a script or layout and then its data. Typed printing edits the script's
 * lines in memory and hands them to the process object. Scanning is a small state machine over
 * ScanJob, ScanData and ScanActive, and the combo box chooses how a scan is taken. ResetScanInput
 * starts it, ScanEntered advances it and ScanReady opens the field for the next scan. Execute
 * loads the option values into the controls before it shows the window.
 */
#include "autojob/auto_job_manual_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

#include "autojob/auto_job_folder_pages_widget.h"
#include "autojob/auto_job_process.h"
#include "autojob/script_text.h"
#include "files/job_file.h"
#include "i18n/user_file_message.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_dispatcher.h"
#include "output/output_services.h"
#include "output/sheet_composer.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

namespace lx {

namespace {

// "label" becomes "label.lpj", while "Label.LPJ" stays as it is because the test ignores case.
QString WithExtension(const QString &name, const QString &extension)
{
    return name.contains(extension, Qt::CaseInsensitive) ? name : name + extension;
}

} // namespace

// Keeps a name inside the folder it is later joined to: no separators of either kind and no "..".
// A name such as "a..b" is refused as well, and an empty name passes.
bool IsPlainScriptName(const QString &name)
{
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."));
}

// Row 0 and column 0 are left alone, as the cells start at 1, 1. Three lines "a;b;" make 4 rows;
// each splits into two cells after the empty last one is dropped, so a grid of 2 columns grows to
// 3. The column count grows when needed and is not reduced.
void LoadCsvIntoGrid(const QStringList &lines, QChar separator, TTextListGrid &grid)
{
    grid.SetSize(std::max(grid.ColCount(), 2), int(lines.size()) + 1);
    for (int i = 0; i < lines.size(); ++i) {
        QStringList cells = lines[i].split(separator);
        if (cells.size() > 1 && cells.last().isEmpty())
            cells.removeLast(); // a separator at the end adds no cell
        if (grid.ColCount() <= cells.size())
            grid.SetColCount(int(cells.size()) + 1);
        for (int c = 0; c < cells.size(); ++c)
            grid.SetCell(c + 1, i + 1, cells[c]);
    }
}

// Builds the five tabs and connects their controls. Widgets start without a parent and get one
// when they are added to a layout or tab; the folder pages object belongs to the dialog from the
// start.
TAutoJobManualDlg::TAutoJobManualDlg(TAutoJobProcess &process, TProgramOptionValues &options,
                                     TAutoJobManualHooks hooks, TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , m_folderPages(new TAutoJobFolderPages(options, this))
    , ManualPageControl(Named(new QTabWidget, "ManualPageControl"))
    , CloseButton(Named(new QPushButton, "CloseButton"))
    , JobFileNameLabel(Named(new QLabel, "JobFileNameLabel"))
    , SelectJobButton(Named(new QPushButton(QStringLiteral(">>")), "SelectJobButton"))
    , ColumnEdit(Named(new QLineEdit(QStringLiteral("1")), "ColumnEdit"))
    , CopiesEdit(Named(new QLineEdit(QStringLiteral("1")), "CopiesEdit"))
    , PrintButton(Named(new QPushButton, "PrintButton"))
    , TextMemo(Named(new QPlainTextEdit, "TextMemo"))
    , ScanJobLabel(Named(new QLabel, "ScanJobLabel"))
    , ScanDataLabel(Named(new QLabel, "ScanDataLabel"))
    , ScanEdit(Named(new QLineEdit, "ScanEdit"))
    , StartScanButton(Named(new QPushButton, "StartScanButton"))
    , StopScanButton(Named(new QPushButton, "StopScanButton"))
    , JobDataCombo(Named(new QComboBox, "JobDataCombo"))
    , TransferCheckBox(Named(new QCheckBox, "TransferCheckBox"))
    , PrinterGrid(Named(new QTableWidget(AutoJobPrinterCount, 2), "PrinterGrid"))
    , SavePrinterButton(Named(new QPushButton, "SavePrinterButton"))
    , m_process(process)
    , m_options(options)
    , m_hooks(std::move(hooks))
    , m_store(store)
    , m_columnCaption(new QLabel)
    , m_copiesCaption(new QLabel)
    , m_jobCaption(new QLabel)
    , m_dataCaption(new QLabel)
    , m_jobDataCaption(new QLabel)
    , m_processingGroup(new QGroupBox)
    , m_translation(store, TranslationSlot::AutoJobManualDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AutoJobManualDlg"));
    JobFileNameLabel->setFrameShape(QFrame::StyledPanel);
    JobFileNameLabel->setMinimumWidth(200);
    TextMemo->setTabChangesFocus(false);
    TextMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The empty items create the indexes, so that a current one can be chosen at once; Translate
    // fills in the texts. ScanEntered compares the index with the mode constants, so the order of
    // the items matters.
    JobDataCombo->addItems({QString(), QString(), QString(), QString()});
    JobDataCombo->setCurrentIndex(JobInFirstScan);
    PrinterGrid->horizontalHeader()->setDefaultSectionSize(150);
    PrinterGrid->setColumnWidth(1, 300);

    auto *text = new QWidget;
    auto *t = new QGridLayout(text);
    auto *job = new QHBoxLayout;
    job->addWidget(JobFileNameLabel, 1);
    job->addWidget(SelectJobButton);
    t->addLayout(job, 0, 0, 1, 4);
    t->addWidget(m_columnCaption, 1, 0);
    t->addWidget(ColumnEdit, 1, 1);
    t->addWidget(m_copiesCaption, 1, 2);
    t->addWidget(CopiesEdit, 1, 3);
    t->addWidget(TextMemo, 2, 0, 1, 4);
    t->addWidget(PrintButton, 3, 3);
    t->setRowStretch(2, 1);

    auto *scanner = new QWidget;
    auto *s = new QGridLayout(scanner);
    s->addWidget(m_jobCaption, 0, 0);
    s->addWidget(ScanJobLabel, 0, 1, 1, 2);
    s->addWidget(m_dataCaption, 1, 0);
    s->addWidget(ScanDataLabel, 1, 1, 1, 2);
    s->addWidget(ScanEdit, 2, 0, 1, 3);
    s->addWidget(StartScanButton, 3, 0);
    s->addWidget(StopScanButton, 3, 1);
    s->addWidget(m_jobDataCaption, 4, 0);
    s->addWidget(JobDataCombo, 4, 1);
    auto *processing = new QVBoxLayout(m_processingGroup);
    processing->addWidget(TransferCheckBox);
    s->addWidget(m_processingGroup, 5, 0, 1, 3);
    s->setRowStretch(6, 1);
    s->setColumnStretch(2, 1);

    auto *printers = new QWidget;
    auto *p = new QVBoxLayout(printers);
    p->addWidget(PrinterGrid, 1);
    p->addWidget(SavePrinterButton, 0, Qt::AlignRight);

    // Translate and keyPressEvent address the tabs through the page constants, so the order in
    // which they are added has to match those.
    ManualPageControl->addTab(text, QString());
    ManualPageControl->addTab(scanner, QString());
    ManualPageControl->addTab(m_folderPages->PrintedPage, QString());
    ManualPageControl->addTab(m_folderPages->SettingsPage, QString());
    ManualPageControl->addTab(printers, QString());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ManualPageControl, 1);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    resize(640, 460);

    connect(CloseButton, &QPushButton::clicked, this, [this] { Finish(); });
    connect(SelectJobButton, &QPushButton::clicked, this, [this] { SelectJobFile(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintManualText(); });
    connect(ScanEdit, &QLineEdit::returnPressed, this, [this] { ScanEntered(); });
    connect(StartScanButton, &QPushButton::clicked, this, [this] { ResetScanInput(); });
    connect(StopScanButton, &QPushButton::clicked, this, [this] { StopScan(); });
    connect(SavePrinterButton, &QPushButton::clicked, this, [this] { SavePrinterTable(); });
    // A click in column 1 picks a printer through the hook, or through the system print dialog if
    // no hook is set. The grid takes over the new item and deletes the old one; after a cancelled
    // choice the cell keeps its text.
    connect(PrinterGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != 1)
            return;
        QString printer;
        if (m_hooks.ChoosePrinter) {
            printer = m_hooks.ChoosePrinter();
        } else {
            QPrinter device;
            QPrintDialog dialog(&device, this);
            if (dialog.exec() == QDialog::Accepted)
                printer = device.printerName();
        }
        if (!printer.isEmpty())
            PrinterGrid->setItem(row, 1, new QTableWidgetItem(printer));
    });
    // Opening an archived job also closes this window, since the job is then shown elsewhere in
    // the program.
    m_folderPages->OpenJob = [this](const QString &path) {
        if (m_hooks.OpenJob)
            m_hooks.OpenJob(path);
        Finish();
    };
    Translate();
}

void TAutoJobManualDlg::Translate()
{
    setWindowTitle(m_store.GetText(99100));
    CloseButton->setText(m_store.GetText(99101));
    ManualPageControl->setTabText(TextPage, m_store.GetText(99700));
    ManualPageControl->setTabText(ScannerPage, m_store.GetText(99701));
    ManualPageControl->setTabText(PrintedPage, m_store.GetText(99104));
    ManualPageControl->setTabText(SettingsPage, m_store.GetText(99105));
    ManualPageControl->setTabText(PrinterPage, m_store.GetText(99702));
    m_columnCaption->setText(m_store.GetText(99703));
    m_copiesCaption->setText(m_store.GetText(99704));
    PrintButton->setText(m_store.GetText(99705));
    m_jobCaption->setText(m_store.GetText(99706));
    m_dataCaption->setText(m_store.GetText(99707));
    StartScanButton->setText(m_store.GetText(99708));
    StopScanButton->setText(m_store.GetText(99709));
    m_jobDataCaption->setText(m_store.GetText(99710));
    // The text numbers follow the item index: item 0 takes 99711 and item 3 takes 99714. Changing
    // the texts in place keeps the chosen mode.
    for (int i = 0; i < 4; ++i)
        JobDataCombo->setItemText(i, m_store.GetText(99711 + i));
    m_processingGroup->setTitle(m_store.GetText(99715));
    TransferCheckBox->setText(m_store.GetText(99716));
    SavePrinterButton->setText(m_store.GetText(99717));
    PrinterGrid->setHorizontalHeaderLabels({m_store.GetText(37212), m_store.GetText(37213)});
    m_folderPages->Translate(m_store);
}

void TAutoJobManualDlg::FillControls()
{
    for (int i = 0; i < AutoJobPrinterCount; ++i) {
        PrinterGrid->setItem(i, 0, new QTableWidgetItem(m_options.AutoJobPrinterTab[size_t(i)].Key));
        PrinterGrid->setItem(i, 1, new QTableWidgetItem(m_options.AutoJobPrinterTab[size_t(i)].Value));
    }
    // A job of an earlier sequence must still be there.
    if (!ScanJob.isEmpty()) {
        // ScanJob holds a full path after a layout scan and a bare script name in the other modes;
        // a separator in it tells the two apart.
        const QString path = ScanJob.contains(u'\\') || ScanJob.contains(u'/')
                                 ? ScanJob
                                 : m_options.DirAutoJob + u'/' + WithExtension(ScanJob, QStringLiteral(".lpj"));
        if (!QFileInfo::exists(path))
            ScanJob.clear();
    }
    ScanActive = false;
    ScanEdit->setStyleSheet(QString());
    JobFileNameLabel->setText(m_options.AutoJobManualFile);
    m_folderPages->Fill();
}

void TAutoJobManualDlg::Execute()
{
    FillControls();
    exec();
}

// Ends scanning first, so the field takes no more scans once the Closed hook runs.
void TAutoJobManualDlg::Finish()
{
    StopScan();
    if (m_hooks.Closed)
        m_hooks.Closed();
    done(QDialog::Rejected);
}

void TAutoJobManualDlg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F1: PrintManualText(); return;
    case Qt::Key_F2:
        ManualPageControl->setCurrentIndex(TextPage);
        TextMemo->setFocus();
        return;
    case Qt::Key_F3:
        ManualPageControl->setCurrentIndex(TextPage);
        CopiesEdit->setFocus();
        CopiesEdit->selectAll();
        return;
    case Qt::Key_F4: SelectJobFile(); return;
    case Qt::Key_F12: ResetManualEntry(); return;
    default: break;
    }
    // Enter belongs to the scan field and the text, never closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// Just the file name is kept, since ScriptPath joins it to the watched folder again. A cancelled
// choice empties the label, and PrintManualText then asks for a script.
void TAutoJobManualDlg::SelectJobFile()
{
    const QString path =
        m_hooks.AskOpenName ? m_hooks.AskOpenName(m_options.DirAutoJob, QStringLiteral("Ludex AutoJob|*.lpj")) : QString();
    JobFileNameLabel->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}

// Goes back to the preset script, one copy and an empty text. The column field keeps its value.
void TAutoJobManualDlg::ResetManualEntry()
{
    ManualPageControl->setCurrentIndex(TextPage);
    CopiesEdit->setText(QStringLiteral("1"));
    JobFileNameLabel->setText(m_options.AutoJobManualFile);
    TextMemo->clear();
    TextMemo->setFocus();
}

QString TAutoJobManualDlg::ScriptPath(const QString &name) const
{
    return m_options.DirAutoJob + u'/' + WithExtension(name, QStringLiteral(".lpj"));
}

bool TAutoJobManualDlg::AcceptName(const QString &name)
{
    if (IsPlainScriptName(name))
        return true;
    ShowError(m_store.GetText(99718).replace(QStringLiteral("%1"), name));
    return false;
}

// Blanks around the number are allowed; an empty field, "2x" or an overflow is refused with a
// message that names the field, and the field gets the focus. The "&" that marks the shortcut
// letter is taken out of the caption first.
bool TAutoJobManualDlg::WholeNumber(QLineEdit *edit, const QString &caption, int &value)
{
    bool ok = false;
    value = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        QString field = caption;
        field.remove(u'&');
        ShowError(m_store.GetText(30523).replace(QStringLiteral("%1"), field));
        edit->setFocus();
    }
    return ok;
}

// Checks name and numbers before it reads the script, then sets the copies line, replaces the data
// blocks and runs the result. The changes are made in the list in memory; this method does not
// write them back to the script file.
void TAutoJobManualDlg::PrintManualText()
{
    const QString name = JobFileNameLabel->text();
    if (name.isEmpty()) {
        ShowInfo(m_store.GetText(37220), m_store.GetText(37221));
        return;
    }
    if (!AcceptName(name))
        return;
    int copies = 0, column = 0;
    if (!WholeNumber(CopiesEdit, m_copiesCaption->text(), copies)
        || !WholeNumber(ColumnEdit, m_columnCaption->text(), column))
        return;
    const QString script = ScriptPath(name);
    TUserFileRead refusal;
    std::optional<QStringList> read = ReadScriptFileLines(script, &refusal);
    if (!read) {
        // An unreadable script gets a text of its own with the file name; other refusals are
        // explained by the shared message, which also receives the size limit.
        ShowError(refusal.Problem == UserFileProblem::Unreadable
                      ? m_store.GetText(99719).replace(QStringLiteral("%1"), QFileInfo(script).fileName())
                      : UserFileRefusalText(script, refusal, MaxScriptFileBytes));
        return;
    }
    QStringList lines = std::move(*read);

    // The copies of the field: the last copies line, else a new second line.
    const QString copiesLine = QStringLiteral(":#copies#") + QString::number(copies) + u';';
    // The search starts at index 1, so the first line stays as it is. With 5 copies the line
    // becomes ":#copies#5;". If no such line exists it goes in at index 1, or at 0 when the list
    // is empty.
    int copiesAt = -1;
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral(":#copies")))
            copiesAt = i;
    if (copiesAt >= 0)
        lines[copiesAt] = copiesLine;
    else
        lines.insert(std::min<qsizetype>(1, lines.size()), copiesLine);

    // Every data block becomes the typed text for the column.
    QStringList typed = TextMemo->toPlainText().split(u'\n');
    // One line break at the end of the typed text adds no empty data line. An empty text stays one
    // empty line, because a single entry is kept.
    if (typed.size() > 1 && typed.last().isEmpty())
        typed.removeLast();
    bool block = false;
    for (int i = 1; i < lines.size(); ++i) {
        if (!lines[i].contains(QStringLiteral(":#exttextCol")) && !lines[i].contains(QStringLiteral(":#textdata")))
            continue;
        // Finds the closing line and removes the block with both its keyword lines; without a
        // closing line the rest of the script goes. A block from index 2 to 5 gives end 5 and
        // erases 2 up to and including 5.
        int end = i;
        while (end < lines.size() && !lines[end].contains(QStringLiteral(":#enddata")))
            ++end;
        lines.erase(lines.begin() + i, lines.begin() + std::min<qsizetype>(end + 1, lines.size()));
        QStringList replacement{QStringLiteral(":#exttextCol") + QString::number(column) + u';'};
        replacement += typed;
        replacement << QStringLiteral(":#enddata;");
        for (int k = 0; k < replacement.size(); ++k)
            lines.insert(i + k, replacement[k]);
        // Steps over the inserted lines, whose first one contains ":#exttextCol" and would be
        // replaced again without end. Three typed lines make five lines at 2 to 6; i becomes 6 and
        // the loop goes on at 7.
        i += int(replacement.size()) - 1;
        block = true;
    }
    if (!block) {
        // The typed text would be dropped: nothing is printed.
        ShowError(m_store.GetText(99720).replace(QStringLiteral("%1"), name));
        return;
    }
    const ScriptOutcome outcome =
        m_process.RunUserScript(EncodeScriptLines(lines), WithExtension(name, QStringLiteral(".lpj")));
    // Called whatever the outcome, as a run that failed may have changed the job or the list
    // before it stopped.
    if (m_hooks.Changed)
        m_hooks.Changed();
    if (outcome != ScriptOutcome::Printed)
        ShowError(m_store.GetText(37222), m_store.GetText(37223));
    TextMemo->clear();
}

// Prepares the next round by mode: the manual mode takes the script from the text page, two modes
// wait for a new job, and AutoMatch keeps the script so that further data scans can use it. It
// ends with the field active.
void TAutoJobManualDlg::ResetScanInput()
{
    switch (JobDataCombo->currentIndex()) {
    case Manual: ScanJob = JobFileNameLabel->text(); break;
    case JobInFirstScan:
    case JobWithCsv: ScanJob.clear(); break;
    default: break;
    }
    ScanData.clear();
    ScanEdit->clear();
    ScanReady();
}

// The green field shows the user that a scan will be taken. ScanActive is the flag that
// ScanEntered tests, so both are set together here and cleared together in StopScan.
void TAutoJobManualDlg::ScanReady()
{
    ScanJobLabel->setText(ScanJob);
    ScanDataLabel->setText(ScanData);
    ScanEdit->setStyleSheet(QStringLiteral("background: #80ff80;"));
    ScanEdit->clear();
    ScanEdit->setFocus();
    ScanActive = true;
}

void TAutoJobManualDlg::StopScan()
{
    ScanActive = false;
    ScanEdit->setStyleSheet(QString());
}

// Runs when a line is finished in the scan field. Its meaning depends on the mode and on what is
// already known: a job, then data, then the print.
void TAutoJobManualDlg::ScanEntered()
{
    if (!ScanActive)
        return;
    const QString scanned = ScanEdit->text();
    switch (JobDataCombo->currentIndex()) {
    case Manual:
    case JobInFirstScan:
        // If a script is set already, as the manual mode takes it from the text page, the scan is
        // data. Otherwise "label1" becomes the script and the next scan, say "4711", its data.
        // After the print ResetScanInput decides what is expected next.
        if (ScanJob.isEmpty()) {
            if (!AcceptName(scanned)) {
                ResetScanInput();
                return;
            }
            ScanJob = scanned;
        } else if (ScanData.isEmpty()) {
            ScanData = scanned;
            ProcessScannedJob();
            ResetScanInput();
        }
        ScanReady();
        return;
    case AutoMatch:
        // The existing file decides: if A.lpj is in the watched folder, the scan "A" selects that
        // script, and a following "4711" without such a file is data for it. A value that fits
        // neither way is reported and the round starts again.
        if (IsPlainScriptName(scanned) && QFileInfo::exists(ScriptPath(scanned))) {
            ScanJob = scanned;
        } else if (!ScanJob.isEmpty()) {
            ScanData = scanned;
            ProcessScannedJob();
            ResetScanInput();
        } else {
            ShowInfo(m_store.GetText(37224), m_store.GetText(37225));
            ResetScanInput();
            return;
        }
        ScanReady();
        return;
    case JobWithCsv: {
        // Paths stay inside the layout and the text folder.
        if (ScanJob.isEmpty()) {
            const QString path = ConfineScriptPath(WithExtension(scanned, QStringLiteral(".qxf")), m_options.DirJobs);
            // A name that is refused or not found leaves ScanJob empty, so the next scan is taken
            // as the layout again.
            if (!path.isEmpty() && QFileInfo(path).isFile())
                ScanJob = path;
        } else {
            const QString path = ConfineScriptPath(WithExtension(scanned, QStringLiteral(".csv")), m_options.DirText);
            if (!path.isEmpty() && QFileInfo(path).isFile())
                ScanData = path;
        }
        // Both paths stay set after the print, so the next CSV scan is printed with the same
        // layout. The start button clears them for a new one.
        if (!ScanJob.isEmpty() && !ScanData.isEmpty())
            PrintJobWithCsv();
        ScanReady();
        return;
    }
    default: return;
    }
}

// Runs the scanned script with the scanned value. Scans are ignored during the run because
// ScanActive is off; at the end the field is active again, also after a failure.
void TAutoJobManualDlg::ProcessScannedJob()
{
    ScanActive = false;
    // The process object outlives this call, so both members are put back after the run; a later
    // script would otherwise pick up this scan.
    m_process.ScanValue = ScanData;
    m_process.UseScanRow = TransferCheckBox->isChecked();
    const ScriptOutcome outcome = m_process.RunSavedScript(ScriptPath(ScanJob), m_options.SaveJobOnPrinting);
    m_process.UseScanRow = false;
    m_process.ScanValue.clear();
    if (m_hooks.Changed)
        m_hooks.Changed();
    if (outcome != ScriptOutcome::Printed) {
        ShowError(m_store.GetText(37222), m_store.GetText(37223));
        ResetScanInput();
    }
    ScanActive = true;
}

// Loads the scanned layout into the current job, fills the text list from the CSV file and prints
// it. If the layout cannot be loaded, nothing is printed, but the Changed hook still runs because
// the job has been cleared.
void TAutoJobManualDlg::PrintJobWithCsv()
{
    ScanActive = false;
    TBMJob &job = RequireCurrentJob();
    job.Clear();
    // Set after Clear and before LoadFromFile, which is given no path of its own besides the job.
    job.FileName = ScanJob;
    QString error;
    if (LoadFromFile(job, &error)) {
        TProgramOptionValues &o = m_options;
        // These settings are shared with the rest of the program, so the old values are kept and
        // put back after the output.
        const bool createPrintData = o.CreatePrintData;
        o.CreatePrintData = true;
        // The scanned job's labels are printed: its print side counts them.
        const bool side = SheetRunState().PdfPrintSide;
        SheetRunState().PdfPrintSide = true;
        // The lists are reset before the CSV rows are loaded; in the other order the reset would
        // hit the new rows.
        ResetTextList(true, TextList());
        ResetTextList(true, TLSaveList());
        // All the scanned rows, not a range kept from another list.
        OutputServices().PanelRef().SetRange(PrintRange::All);
        if (const std::optional<QStringList> csv = ReadScriptFileLines(ScanData))
            LoadCsvIntoGrid(*csv, u';', TextList());
        // An exception ends here as a message, so the settings below are restored in that case
        // too. The dialog's own hook comes first, then the output service of the process, then the
        // program's normal output.
        try {
            if (m_hooks.Output)
                m_hooks.Output();
            else if (m_process.Services.Output)
                m_process.Services.Output();
            else
                OutputJob(false);
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()));
        }
        o.CreatePrintData = createPrintData;
        SheetRunState().PdfPrintSide = side;
    }
    if (m_hooks.Changed)
        m_hooks.Changed();
    ScanReady();
}

// Copies the grid back into the options row by row, a cell without an item as an empty text. The
// values in memory change before the save, so after a failed save they hold for this session and
// the error is shown in place of the confirmation.
void TAutoJobManualDlg::SavePrinterTable()
{
    for (int i = 0; i < AutoJobPrinterCount; ++i) {
        const QTableWidgetItem *key = PrinterGrid->item(i, 0);
        const QTableWidgetItem *value = PrinterGrid->item(i, 1);
        m_options.AutoJobPrinterTab[size_t(i)].Key = key ? key->text() : QString();
        m_options.AutoJobPrinterTab[size_t(i)].Value = value ? value->text() : QString();
    }
    try {
        if (m_hooks.SaveOptions)
            m_hooks.SaveOptions();
        else if (ProgramOptions)
            ProgramOptions->SaveSettings();
    } catch (const std::exception &e) {
        ShowError(m_store.GetText(99227) + u' ' + QString::fromUtf8(e.what()));
        return;
    }
    ShowInfo(m_store.GetText(37226), m_store.GetText(37227));
}

} // namespace lx
