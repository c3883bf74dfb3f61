#pragma once
// The two pages both Auto-Job windows show: the jobs filed into "Printed/"
// (open one in the program, refresh, show the folder) and the folders and
// options, shown for information.
#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace lx {

class TLanguagePropertyDialog;
struct TProgramOptionValues;

class TAutoJobFolderPages : public QObject {
    Q_OBJECT

public:
    TAutoJobFolderPages(TProgramOptionValues &options, QObject *parent);

    QWidget *const PrintedPage;
    QWidget *const SettingsPage;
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

    // "In Ludex öffnen" with the archived job's path; empty: not offered.
    std::function<void(const QString &path)> OpenJob;
    // Shows a folder; empty: the desktop's file manager.
    std::function<bool(const QString &folder)> OpenFolder;

    void Fill();
    void Translate(const TLanguagePropertyDialog &store);
    void RefreshPrintedJobs();
    void OpenPrintedFolder();
    // The selected archived job's path, empty when none is selected.
    QString SelectedJob() const;

private:
    TProgramOptionValues &m_options;
    QLabel *m_watchedCaption;
    QLabel *m_layoutCaption;
    QLabel *m_archiveCaption;
};

} // namespace lx
