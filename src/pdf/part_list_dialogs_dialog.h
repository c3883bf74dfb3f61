#pragma once
// The small dialogs of the PDF part lists: the version comparison offered
// when a sign set is loaded and a newer part list exists, the designation
// and date of the job's part list, one position, and the sign-set save.
#include <QString>

#include "model/pdf_list_entry.h"
#include "pdf/part_list_tools.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace lx {

class TBMJob;

class TComparePLVersionDlg : public BaseDialog {
    Q_OBJECT

public:
    TComparePLVersionDlg(TPDFListTools &tools, QWidget *parent = nullptr);

    TPartListData JobList;
    TPartListData FileList;
    bool DeleteUnused = true; // "Nicht mehr benötigte Positionen löschen"
    bool Busy = false;        // a comparison is being built; clicks wait

    // Fills the dialog for job against the versions the tools found in
    // folder, the first version compared; then shows it modally. True when
    // the user chose to update; the comparison stays in the tools.
    bool Execute(const TBMJob &job, const QString &folder);
    // The filling alone (also for tests).
    void Prepare(const TBMJob &job, const QString &folder);
    void ShowComparison(const TPartListFileVersion &version);
    void FillComparison();
    void PLMatchesStringGridClick(int row);

    QLabel *JobPLNameLabel, *JobCreationDateLabel, *JobPLFileNameLabel, *JobPLImportDateLabel,
        *JobNoPLPositionsLabel;
    QTableWidget *PLMatchesStringGrid;
    QLabel *FilePLNameLabel, *FileCreationDateLabel, *FilePLFileNameLabel, *FileNoPLPositionsLabel;
    QTableWidget *CompareListStringGrid;
    QPlainTextEdit *StatusMemo;
    QLabel *CompResTotalLabel, *CompResNewPosLabel, *CompResToDelPosLabel, *CompResChangedPoslLabel;
    QCheckBox *DeleteUnusedPDFObjectsCheckBox;

private:
    TPDFListTools &m_tools;
    QString m_folder;
};

// "Daten der Stückliste": designation and creation date of the job's part list.
class TPartListDataDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TPartListDataDlg(QWidget *parent = nullptr);
    QString DateText;
    QString NameText;
    bool Execute();

    QLineEdit *PLDateStrEdit;
    QLineEdit *PLNameStrEdit;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;
};

// "Position": one entry of the part list. A quantity that is no whole
// number keeps the old one (and says so).
class TPDFPosPropertyDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TPDFPosPropertyDlg(QWidget *parent = nullptr);
    TPDFListEntry Entry;
    bool AdjustPlacedObjects = false;
    bool Execute();

    QLineEdit *PDFPosNoEdit, *PDFFileNameEdit, *PDFMAterialNameEdit, *PDFNameEdit, *PDFVersionEdit,
        *PDFCopiesEdit;
    QCheckBox *RefreshPlacedPDFObjCheckBox;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;
};

// "Schildersatz speichern": the set name and version the job is saved as.
class TPDFSetSaveDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TPDFSetSaveDlg(QWidget *parent = nullptr);
    QString Folder;
    QString Designation; // passes through
    QString SetName = QStringLiteral("--");
    QString Version = QStringLiteral("00");
    bool Execute();
    // The file OK chose; empty before.
    QString FilePath() const { return m_path; }

    QLabel *FolderLabel;
    QLineEdit *PDFSetNameEdit;
    QLineEdit *PDFSetVersionEdit;

protected:
    void LoadFromOptions() override;
    // A name or version that would leave the folder is refused with a message.
    bool StoreToOptions() override;

private:
    QString m_path;
};

} // namespace lx
