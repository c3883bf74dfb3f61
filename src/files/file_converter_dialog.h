#pragma once
// The file converter window ("Datei - Konverter"): a folder tree and the
// folder's job files, the target version, whether every file of the
// folder (and of its subfolders) is converted, and the output folder
// beside the source folder. The work is ConvertFiles; the window only
// collects the choice, shows the progress and reports the result.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QLabel;
class QListView;
class QPushButton;
class QTreeView;

namespace lx {

struct TConvertResult;

class TFileConverterDlg : public QDialog {
    Q_OBJECT

public:
    explicit TFileConverterDlg(QWidget *parent = nullptr);

    QTreeView *const ShellTreeView;
    QListView *const ShellListView;
    QComboBox *const FileConvertFormatComboBox;
    QLabel *const Label2;
    QLabel *const OutDirLabel;
    QCheckBox *const ConvertCompleteDirCheckBox;
    QCheckBox *const UseSubDirsCheckBox;
    QPushButton *const StartFileConvertButton;
    QPushButton *const CloseButton;
    QFrame *const StatusPanel;
    QLabel *const FileNameConvertLabel;
    QLabel *const FileConvertCounterLabel;

    // Copied from the two check boxes when a conversion starts.
    bool ConvertAllFiles = false;
    bool IncludeSubfolders = false;

    // The folder shown in the tree and the list.
    void SelectFolder(const QString &path);
    // Selects a file of the list (its folder becomes the shown folder).
    void SelectFile(const QString &path);
    QString SelectedFolder() const;
    // The selected job file of the list; empty when none (or a folder) is selected.
    QString SelectedFile() const;
    // The output folder for the current selection and target.
    QString OutputFolder() const;

    void StartFileConvertButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateOutDirLabel();
    void ReportResult(const TConvertResult &result);

    QFileSystemModel *m_folders;
    QFileSystemModel *m_files;
    bool m_shown = false;
};

} // namespace lx
