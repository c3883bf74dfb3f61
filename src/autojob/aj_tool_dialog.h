#pragma once
// "Autojobs verwalten": several Auto-Job scripts, and a text table for
// their passes, combined into one script that prints them label by label.
// Scripts and workbooks are dragged from a folder view into a tree.
#include <QDialog>
#include <QString>
#include <QTreeWidget>

#include <functional>

#include "i18n/language_text_store.h"

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace lx {

class TAutoJobProcess;
struct TProgramOptionValues;

// What one script tells about itself in the tree.
struct TAJJobData {
    int Kind = 10; // 1 text table, 10 Auto-Job script
    QString FileName;
    QString LayoutFile;
    QString Copies;
    QString LabelCount; // data lines of its ":#textdata" block; empty without one
};

// Reads the summary of a script file (any of the script encodings).
TAJJobData ReadAutoJobSummary(const QString &path);

// The tree of the list tool: files dropped from outside are added, script
// nodes dragged inside are moved.
class TAJJobTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit TAJJobTree(QWidget *parent = nullptr);
    std::function<void(const QString &path)> FileDropped;
    std::function<void(QTreeWidgetItem *moved, QTreeWidgetItem *target)> NodeMoved;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

struct TAJToolHooks {
    std::function<QString(const QString &folder, const QString &filter)> AskSaveName;
    std::function<QString(const QString &folder, const QString &filter)> AskOpenName;
    // A run changed the job or the text list.
    std::function<void()> Changed;
};

class TAJToolDlg : public QDialog {
    Q_OBJECT

public:
    TAJToolDlg(TAutoJobProcess &process, TProgramOptionValues &options, TAJToolHooks hooks = {},
               TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QPushButton *const CloseButton;
    QLineEdit *const TextTableCopiesEdit;
    QTreeView *const FolderTree;
    QTreeView *const FileView;
    QTabWidget *const PageControl;
    TAJJobTree *const JobTree;
    QPushButton *const ClearButton;
    QPushButton *const LoadButton;
    QPushButton *const SaveListButton;
    QLabel *const StatusPanel;
    QPlainTextEdit *const AJSourceMemo;
    QPlainTextEdit *const SourceErrorMemo;
    QCheckBox *const CommentsCheckBox;
    QPushButton *const TestButton;
    QPushButton *const RefreshButton;
    QPushButton *const SaveScriptButton;
    QPushButton *const RunButton;

    void Execute();
    // Shown: folder views at the watched folder, the script rebuilt.
    void Prepare();
    // False when the copies field is no whole number (named in a message;
    // the script stays as it was).
    bool BuildCombinedScript();
    void SetTextTable(const QString &path);
    void AddAutoJob(const QString &path);
    bool ClearTree();
    void SaveList();
    void LoadList();
    void SaveScript();
    // The test run keeps SAVEJOBONPRINTING off, the real run on.
    void RunScript(bool saveJobs);
    QTreeWidgetItem *Root() const { return m_root; }

private:
    void Translate();
    void NewRoot();
    void FillScriptNode(QTreeWidgetItem *node, const QString &path);
    void MoveNode(QTreeWidgetItem *moved, QTreeWidgetItem *target);
    QString SaveCombinedScript(bool appendAlways);

    TAutoJobProcess &m_process;
    TProgramOptionValues &m_options;
    TAJToolHooks m_hooks;
    TLanguagePropertyDialog &m_store;
    QFileSystemModel *m_folders;
    QFileSystemModel *m_files;
    QTreeWidgetItem *m_root = nullptr;
    bool m_updating = false;
    QLabel *m_copiesCaption;
    TranslationStepRegistration m_translation;
};

} // namespace lx
