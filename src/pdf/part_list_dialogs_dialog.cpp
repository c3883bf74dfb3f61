/*
 * Builds four modal dialogs and moves data between their widgets and public fields. The comparison
 * dialog works on the caller's list tools: it reads the job's list once, then reads and compares a
 * file version for the first row and again for each row clicked, leaving the result in the tools.
 * The other three load their fields into edits and store them back through a pair of overrides.
 * The caller fills the fields, or for the comparison the tools' versions, before Execute and uses
 * them after it returns true.
 */
#include "pdf/part_list_dialogs_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <tuple>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "platform/notifier.h"

namespace lx {
namespace {

// Captions are fetched by number when a dialog is built, so a dialog keeps the texts of that
// moment.
QString T(int number) { return LanguagePropertyDialog().GetText(number); }

// Made without a parent; the layout that receives the label gives it one. The text can be selected
// with the mouse so that names and paths can be copied.
QLabel *NamedLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The number of columns follows from the widths, so a grid with a new column needs a width here
// and a header label in the constructor. It starts without rows; the filling methods set the row
// count.
QTableWidget *Grid(const char *name, const QList<int> &widths)
{
    auto *grid = new QTableWidget(0, int(widths.size()));
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
    return grid;
}

// The grid takes ownership of the item and deletes the one it replaces. The row must exist
// already, so callers set the row count first.
void SetCell(QTableWidget *grid, int row, int col, const QString &text)
{
    grid->setItem(row, col, new QTableWidgetItem(text));
}

// Accepts both separators, because a stored path may use either one whatever the platform.
// "C:\lists\a.txt" gives "a.txt"; without a separator both searches return -1 and mid(0) keeps the
// whole text.
QString FilePart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------

TComparePLVersionDlg::TComparePLVersionDlg(TPDFListTools &tools, QWidget *parent)
    : BaseDialog(parent),
      JobPLNameLabel(NamedLabel("JobPLNameLabel")),
      JobCreationDateLabel(NamedLabel("JobCreationDateLabel")),
      JobPLFileNameLabel(NamedLabel("JobPLFileNameLabel")),
      JobPLImportDateLabel(NamedLabel("JobPLImportDateLabel")),
      JobNoPLPositionsLabel(NamedLabel("JobNoPLPositionsLabel")),
      PLMatchesStringGrid(Grid("PLMatchesStringGrid", {150, 400, 150})),
      FilePLNameLabel(NamedLabel("FilePLNameLabel")),
      FileCreationDateLabel(NamedLabel("FileCreationDateLabel")),
      FilePLFileNameLabel(NamedLabel("FilePLFileNameLabel")),
      FileNoPLPositionsLabel(NamedLabel("FileNoPLPositionsLabel")),
      CompareListStringGrid(Grid("CompareListStringGrid", {100, 100, 80, 300, 100, 150, 200})),
      StatusMemo(new QPlainTextEdit),
      CompResTotalLabel(NamedLabel("CompResTotalLabel")),
      CompResNewPosLabel(NamedLabel("CompResNewPosLabel")),
      CompResToDelPosLabel(NamedLabel("CompResToDelPosLabel")),
      CompResChangedPoslLabel(NamedLabel("CompResChangedPoslLabel")),
      DeleteUnusedPDFObjectsCheckBox(new QCheckBox),
      m_tools(tools)
{
    setObjectName(QStringLiteral("ComparePLVersionDlg"));
    setWindowTitle(T(88670));
    StatusMemo->setObjectName(QStringLiteral("StatusMemo"));
    StatusMemo->setReadOnly(true);
    StatusMemo->setMaximumHeight(60);
    DeleteUnusedPDFObjectsCheckBox->setObjectName(QStringLiteral("DeleteUnusedPDFObjectsCheckBox"));
    DeleteUnusedPDFObjectsCheckBox->setText(T(88688));
    OKButton->setText(T(88687));
    CancelButton->setText(T(88732));

    auto *jobBox = new QGroupBox(T(88671));
    auto *jobForm = new QFormLayout(jobBox);
    jobForm->addRow(T(88672), JobPLNameLabel);
    jobForm->addRow(T(88673), JobCreationDateLabel);
    jobForm->addRow(T(88674), JobPLFileNameLabel);
    jobForm->addRow(T(88675), JobPLImportDateLabel);
    jobForm->addRow(T(88676), JobNoPLPositionsLabel);

    auto *foundBox = new QGroupBox(T(88677));
    auto *foundLayout = new QVBoxLayout(foundBox);
    foundLayout->addWidget(PLMatchesStringGrid);
    // Three labels for the three widths given to Grid; Prepare fills the columns in this order
    // with date, file name and the mark for the version in use.
    PLMatchesStringGrid->setHorizontalHeaderLabels({T(88690), T(88691), T(88692)});
    PLMatchesStringGrid->setMinimumWidth(720);
    PLMatchesStringGrid->setMinimumHeight(110);
    PLMatchesStringGrid->setMaximumHeight(150);
    PLMatchesStringGrid->horizontalHeader()->setStretchLastSection(true);

    auto *fileBox = new QGroupBox(T(88678));
    auto *fileForm = new QFormLayout(fileBox);
    fileForm->addRow(T(88672), FilePLNameLabel);
    fileForm->addRow(T(88673), FileCreationDateLabel);
    fileForm->addRow(T(88679), FilePLFileNameLabel);
    fileForm->addRow(T(88676), FileNoPLPositionsLabel);

    auto *top = new QHBoxLayout;
    top->addWidget(jobBox, 1);
    top->addWidget(fileBox, 1);

    // Seven labels in the column order FillComparison writes: the first two both hold position
    // numbers, one for each source.
    CompareListStringGrid->setHorizontalHeaderLabels(
        {T(88694), T(88695), T(88696), T(88697), T(88698), T(88699), T(88700)});
    CompareListStringGrid->setMinimumSize(1050, 220);
    CompareListStringGrid->horizontalHeader()->setStretchLastSection(true);

    auto *diffBox = new QGroupBox(T(88681));
    auto *diffForm = new QFormLayout(diffBox);
    diffForm->addRow(T(88682), CompResTotalLabel);
    diffForm->addRow(T(88683), CompResNewPosLabel);
    diffForm->addRow(T(88684), CompResToDelPosLabel);
    diffForm->addRow(T(88685), CompResChangedPoslLabel);
    auto *optionBox = new QGroupBox(T(88686));
    auto *optionLayout = new QVBoxLayout(optionBox);
    optionLayout->addWidget(DeleteUnusedPDFObjectsCheckBox);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(diffBox);
    bottom->addWidget(optionBox, 1);

    auto *layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(foundBox);
    layout->addWidget(new QLabel(T(88680)));
    layout->addWidget(CompareListStringGrid, 1);
    layout->addWidget(StatusMemo);
    layout->addLayout(bottom);

    // cellClicked follows mouse clicks and not selectRow, so Prepare can select the first row
    // without starting a second comparison.
    connect(PLMatchesStringGrid, &QTableWidget::cellClicked, this,
            [this](int row, int) { PLMatchesStringGridClick(row); });
}

// Needs the tools' Versions filled beforehand, as it does no searching itself. The job side is
// filled from the job, then the first version is compared. With no versions the comparison step is
// skipped.
void TComparePLVersionDlg::Prepare(const TBMJob &job, const QString &folder)
{
    // Kept for later clicks, because versions carry bare file names that ShowComparison resolves
    // against this folder.
    m_folder = folder;
    Busy = false;
    DeleteUnusedPDFObjectsCheckBox->setChecked(DeleteUnused);
    StatusMemo->setPlainText(T(88689));
    JobCreationDateLabel->setText(job.PartListDate);
    JobPLNameLabel->setText(job.PartListName);
    JobPLImportDateLabel->setText(job.PartListImportDate);
    JobPLFileNameLabel->setText(QDir::toNativeSeparators(job.PartListFileName));
    JobNoPLPositionsLabel->setText(QString::number(job.PDFEntryCount()));

    // The job stores a path and the versions store names, so only the last part can be compared.
    const QString used = FilePart(job.PartListFileName);
    PLMatchesStringGrid->setRowCount(int(m_tools.Versions.size()));
    for (int r = 0; r < int(m_tools.Versions.size()); ++r) {
        const TPartListFileVersion &v = m_tools.Versions[std::size_t(r)];
        SetCell(PLMatchesStringGrid, r, 0, v.CreationDate);
        SetCell(PLMatchesStringGrid, r, 1, v.FileName);
        SetCell(PLMatchesStringGrid, r, 2, v.FileName == used ? T(88693) : QStringLiteral("--"));
    }
    // Read once here; each row clicked later is compared against this same list.
    TPDFListTools::ReadJobPartList(job, JobList);
    if (!m_tools.Versions.empty()) {
        PLMatchesStringGrid->selectRow(0);
        // Called directly, since selecting the row does not trigger it.
        ShowComparison(m_tools.Versions.front());
    }
}

// DeleteUnused is taken over only on acceptance. After a cancel it keeps its earlier value, and
// the next Prepare sets the check box from it again.
bool TComparePLVersionDlg::Execute(const TBMJob &job, const QString &folder)
{
    Prepare(job, folder);
    if (exec() != QDialog::Accepted)
        return false;
    DeleteUnused = DeleteUnusedPDFObjectsCheckBox->isChecked();
    return true;
}

// Runs read, compare and fill in that order, because each step uses what the one before left
// behind. Results of the previous version are replaced in the tools, so after OK they belong to
// the row shown last.
void TComparePLVersionDlg::ShowComparison(const TPartListFileVersion &version)
{
    // A click that arrives while this is set is dropped by PLMatchesStringGridClick, not queued.
    Busy = true;
    QString error;
    // Set even when the read fails, because FillComparison takes the file name it shows from here.
    m_tools.CurrentVersion = version;
    if (!m_tools.ReadPartList(QDir(m_folder).filePath(version.FileName), FileList, &error)) {
        // An unreadable version compares as an empty list; the memo says why.
        FileList = {};
        StatusMemo->setPlainText(T(88689) + QLatin1Char('\n') + error);
    } else {
        StatusMemo->setPlainText(T(88689));
    }
    // Also runs after a failed read, so the grid and counts do not keep showing the version looked
    // at before.
    m_tools.ComparePartLists(JobList, FileList);
    FillComparison();
    // A version that reports an error can be looked at but not accepted; clicking a readable one
    // enables the button again.
    OKButton->setEnabled(error.isEmpty());
    Busy = false;
}

// Only displays: the values come from FileList and the tools' last comparison, so both must be up
// to date before the call.
void TComparePLVersionDlg::FillComparison()
{
    FileCreationDateLabel->setText(FileList.CreationDate);
    FilePLNameLabel->setText(FileList.SetName);
    FilePLFileNameLabel->setText(m_tools.CurrentVersion.FileName);
    FileNoPLPositionsLabel->setText(QString::number(FileList.Count));

    QTableWidget *grid = CompareListStringGrid;
    grid->clearContents();
    // The tools' own count sets the number of rows, and the loop below reads no result beyond it.
    grid->setRowCount(m_tools.ResultCount);
    for (int r = 0; r < m_tools.ResultCount; ++r) {
        const TSinglePartListPos &row = m_tools.Results[std::size_t(r)];
        // The position number goes into one of the first two columns by source. A row of source 2
        // with position 17 shows an empty first cell and 17 in the second; any other source leaves
        // both empty.
        SetCell(grid, r, 0, row.Source == 1 ? row.PositionNo : QString());
        SetCell(grid, r, 1, row.Source == 2 ? row.PositionNo : QString());
        SetCell(grid, r, 2, QString::number(row.Quantity));
        SetCell(grid, r, 3, row.PositionText);
        SetCell(grid, r, 4, row.Material);
        SetCell(grid, r, 5, QDir::toNativeSeparators(row.FileName));
        SetCell(grid, r, 6, ComparisonStatusText(row.Status));
    }
    CompResTotalLabel->setText(QString::number(m_tools.DiffTotal));
    CompResNewPosLabel->setText(QString::number(m_tools.NewCount));
    CompResToDelPosLabel->setText(QString::number(m_tools.RemovedCount));
    CompResChangedPoslLabel->setText(QString::number(m_tools.ChangedCount));
}

// The grid rows were made from Versions in the same order, so the row is also the index there. The
// range check covers direct calls, as the method is public.
void TComparePLVersionDlg::PLMatchesStringGridClick(int row)
{
    if (Busy || row < 0 || std::size_t(row) >= m_tools.Versions.size())
        return;
    ShowComparison(m_tools.Versions[std::size_t(row)]);
}

// ---------------------------------------------------------------------------

TPartListDataDlg::TPartListDataDlg(QWidget *parent)
    : BaseDialog(parent), PLDateStrEdit(new QLineEdit), PLNameStrEdit(new QLineEdit)
{
    setObjectName(QStringLiteral("PartListDataDlg"));
    setWindowTitle(T(88702));
    PLDateStrEdit->setObjectName(QStringLiteral("PLDateStrEdit"));
    PLNameStrEdit->setObjectName(QStringLiteral("PLNameStrEdit"));
    PLNameStrEdit->setMinimumWidth(260);
    CancelButton->setText(T(88732));
    auto *form = new QFormLayout(contentArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(T(88673), PLDateStrEdit);
    form->addRow(T(88703), PLNameStrEdit);
}

// Copies the fields into the edits, so text typed in an earlier run and not stored is overwritten.
void TPartListDataDlg::LoadFromOptions()
{
    PLDateStrEdit->setText(DateText);
    PLNameStrEdit->setText(NameText);
}

// Takes both texts as typed, without checking the date's form; empty text is accepted too.
bool TPartListDataDlg::StoreToOptions()
{
    DateText = PLDateStrEdit->text();
    NameText = PLNameStrEdit->text();
    return true;
}

bool TPartListDataDlg::Execute() { return exec() == QDialog::Accepted; }

// ---------------------------------------------------------------------------

TPDFPosPropertyDlg::TPDFPosPropertyDlg(QWidget *parent)
    : BaseDialog(parent), PDFPosNoEdit(new QLineEdit), PDFFileNameEdit(new QLineEdit),
      PDFMAterialNameEdit(new QLineEdit), PDFNameEdit(new QLineEdit), PDFVersionEdit(new QLineEdit),
      PDFCopiesEdit(new QLineEdit), RefreshPlacedPDFObjCheckBox(new QCheckBox)
{
    setObjectName(QStringLiteral("PDFPosPropertyDlg"));
    setWindowTitle(T(89442));
    CancelButton->setText(T(88732));
    auto *form = new QFormLayout(contentArea());
    form->setContentsMargins(0, 0, 0, 0);
    // Each edit is paired with its object name and caption number; the order here is the order of
    // the form's rows.
    const std::tuple<QLineEdit *, const char *, int> edits[] = {
        {PDFPosNoEdit, "PDFPosNoEdit", 89443},       {PDFFileNameEdit, "PDFFileNameEdit", 89444},
        {PDFMAterialNameEdit, "PDFMAterialNameEdit", 89445}, {PDFNameEdit, "PDFNameEdit", 89446},
        {PDFVersionEdit, "PDFVersionEdit", 89447},   {PDFCopiesEdit, "PDFCopiesEdit", 89448}};
    for (const auto &[edit, name, text] : edits) {
        edit->setObjectName(QLatin1String(name));
        // The same limit StoreToOptions cuts to. It also shortens longer text set by
        // LoadFromOptions.
        edit->setMaxLength(255);
        form->addRow(T(text), edit);
    }
    PDFFileNameEdit->setMinimumWidth(360);
    PDFCopiesEdit->setMaximumWidth(80);
    RefreshPlacedPDFObjCheckBox->setObjectName(QStringLiteral("RefreshPlacedPDFObjCheckBox"));
    RefreshPlacedPDFObjCheckBox->setText(T(89449));
    form->addRow(RefreshPlacedPDFObjCheckBox);
}

// Entry must hold the position to edit before this runs. The check box and its flag are cleared
// each time, so a choice made for one position does not carry over to the next.
void TPDFPosPropertyDlg::LoadFromOptions()
{
    PDFPosNoEdit->setText(Entry.PositionName);
    PDFFileNameEdit->setText(Entry.FilePath);
    PDFMAterialNameEdit->setText(Entry.MaterialName);
    PDFNameEdit->setText(Entry.Designation);
    PDFVersionEdit->setText(Entry.Version);
    PDFCopiesEdit->setText(QString::number(Entry.Quantity));
    RefreshPlacedPDFObjCheckBox->setChecked(false);
    AdjustPlacedObjects = false;
}

// Always succeeds: a bad quantity brings up a message, but the other fields are still stored.
bool TPDFPosPropertyDlg::StoreToOptions()
{
    // Starting from the whole entry keeps the members that have no edit here, such as SubNumber.
    TPDFListEntry copy = Entry;
    copy.PositionName = PDFPosNoEdit->text().left(255);
    copy.FilePath = PDFFileNameEdit->text().left(255);
    copy.MaterialName = PDFMAterialNameEdit->text().left(255);
    copy.Designation = PDFNameEdit->text().left(255);
    copy.Version = PDFVersionEdit->text().left(255);
    bool whole = false;
    // Spaces around the number are ignored. Empty text, "-1" and "2.5" do not convert and leave
    // whole false.
    const uint quantity = PDFCopiesEdit->text().trimmed().toUInt(&whole);
    // The quantity is stored in 16 bits, so 65535 is accepted and 65536 is refused instead of
    // wrapping round to 0.
    if (whole && quantity <= 0xFFFF)
        copy.Quantity = std::uint16_t(quantity);
    else
        ShowInfo(T(89450).arg(PDFCopiesEdit->text()).arg(Entry.Quantity), windowTitle());
    // Assigned only after the message above, which names the old quantity still held in Entry.
    Entry = copy;
    AdjustPlacedObjects = RefreshPlacedPDFObjCheckBox->isChecked();
    return true;
}

bool TPDFPosPropertyDlg::Execute() { return exec() == QDialog::Accepted; }

// ---------------------------------------------------------------------------

TPDFSetSaveDlg::TPDFSetSaveDlg(QWidget *parent)
    : BaseDialog(parent), FolderLabel(NamedLabel("FolderLabel")), PDFSetNameEdit(new QLineEdit),
      PDFSetVersionEdit(new QLineEdit)
{
    setObjectName(QStringLiteral("PDFSetSaveDlg"));
    setWindowTitle(T(88704));
    PDFSetNameEdit->setObjectName(QStringLiteral("PDFSetNameEdit"));
    PDFSetVersionEdit->setObjectName(QStringLiteral("PDFSetVersionEdit"));
    PDFSetNameEdit->setMinimumWidth(260);
    PDFSetVersionEdit->setMaximumWidth(80);
    OKButton->setText(T(88706));
    CancelButton->setText(T(88732));
    auto *form = new QFormLayout(contentArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(T(88707), FolderLabel);
    form->addRow(T(88679), PDFSetNameEdit);
    form->addRow(T(88705), PDFSetVersionEdit);
}

// The path is cleared first, so FilePath does not return the file of an earlier run if this one is
// cancelled.
void TPDFSetSaveDlg::LoadFromOptions()
{
    m_path.clear();
    FolderLabel->setText(QDir::toNativeSeparators(Folder));
    PDFSetNameEdit->setText(SetName);
    PDFSetVersionEdit->setText(Version);
}

// Builds and checks the path before changing any field. On refusal SetName, Version and the path
// stay as they were; on success all three are set together, so FilePath matches the name and
// version stored.
bool TPDFSetSaveDlg::StoreToOptions()
{
    QString error;
    const QString path = SignSetFilePath(Folder, PDFSetNameEdit->text(), PDFSetVersionEdit->text(), &error);
    // An empty path is the sign of refusal, and error then carries the text for the user.
    if (path.isEmpty()) {
        ShowError(error, windowTitle());
        return false;
    }
    SetName = PDFSetNameEdit->text();
    Version = PDFSetVersionEdit->text();
    m_path = path;
    return true;
}

bool TPDFSetSaveDlg::Execute() { return exec() == QDialog::Accepted; }

} // namespace lx
