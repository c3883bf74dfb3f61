/*
 * Combines Auto-Job scripts and at most one text table into a single script, shows it, saves it
 * and runs it. Files dropped on the tree, or read from a saved list, become children of one root
 * node and carry their kind and path as item data. BuildCombinedScript goes through those
 * children, reads the files again and fills the source and problem memos; saving and running take
 * their text from the source memo. NewRoot has to run before nodes are added, because they are
 * found through the root pointer.
 */
#include "autojob/aj_tool_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "autojob/auto_job_process.h"
#include "autojob/script_text.h"
#include "i18n/user_file_message.h"
#include "platform/atomic_file.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Data roles on the root's children: the kind, 1 for the text table and 10 for a script, and the
// full path. The visible text is just the file name, so code that needs the file reads the path
// role.
constexpr int KindRole = Qt::UserRole;
constexpr int PathRole = Qt::UserRole + 1;

// No lines for a file that is missing or refused (a pipe, a device, a
// huge file): the tree shows the name without details.
QStringList ReadScript(const QString &path) { return ReadScriptFileLines(path).value_or(QStringList()); }

// The value after the keyword's "#...#" or first blank, without the first ";".
QString ValueOf(const QString &line, const QString &keyword)
{
    // Callers test first that the line contains the keyword. For ":#copies#3;" and the keyword
    // ":#copies" the rest is "#3;"; the leading "#" goes, then the semicolon, and "3" remains.
    QString s = line.mid(line.indexOf(keyword) + keyword.size());
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    else if (s.startsWith(u' '))
        s.remove(0, 1);
    const int semi = int(s.indexOf(u';'));
    if (semi >= 0)
        s.remove(semi, 1);
    s.remove(u'\t');
    return s.trimmed();
}

// The ending is looked for anywhere in the path and in any case, so .xlsx and .XLS count as tables
// too.
bool IsTable(const QString &path) { return path.contains(QStringLiteral(".xls"), Qt::CaseInsensitive); }
bool IsScript(const QString &path) { return path.contains(QStringLiteral(".lpj"), Qt::CaseInsensitive); }

QIcon Icon(QStyle::StandardPixmap pixmap) { return QApplication::style()->standardIcon(pixmap); }

} // namespace

// Walks the lines once and stops at the end keyword. A keyword that occurs twice leaves its last
// value; a field without a keyword stays empty. For an unreadable file the list is empty, the loop
// bound is -1 and no field but the path is filled in.
TAJJobData ReadAutoJobSummary(const QString &path)
{
    TAJJobData d;
    d.FileName = path;
    const QStringList lines = ReadScript(path);
    // From the first line: a script without comments names its layout there.
    for (int i = 0; i < lines.size() - 1; ++i) {
        const QString &line = lines[i];
        if (line.contains(QStringLiteral(":#eof")))
            break;
        if (line.contains(QStringLiteral(":#layoutfile")))
            d.LayoutFile = ValueOf(line, QStringLiteral(":#layoutfile"));
        if (line.contains(QStringLiteral(":#copies")))
            d.Copies = ValueOf(line, QStringLiteral(":#copies"));
        if (line.contains(QStringLiteral(":#textdata"))) {
            // Counts the lines up to ":#enddata" and moves the outer index along, so data is not
            // searched for keywords. A block opened at index 4 and closed at index 8 counts 3.
            // Without a closing line the count runs to the end of the list.
            int count = 0;
            while (++i < lines.size() && !lines[i].contains(QStringLiteral(":#enddata")))
                ++count;
            d.LabelCount = QString::number(count);
        }
    }
    return d;
}

TAJJobTree::TAJJobTree(QWidget *parent) : QTreeWidget(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setHeaderHidden(true);
}

void TAJJobTree::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag that began in this tree carries a node and not files, so it is let in without a look
    // at the URLs.
    if (event->source() == this) {
        event->acceptProposedAction();
        return;
    }
    // One fitting file lets the whole drag in; dropEvent sorts out the rest. A URL that is no
    // local file gives an empty path and fits neither test.
    for (const QUrl &url : event->mimeData()->urls())
        if (IsScript(url.toLocalFile()) || IsTable(url.toLocalFile())) {
            event->acceptProposedAction();
            return;
        }
    event->ignore();
}

// Replaces the item view's own check per position, so a drag that dragEnterEvent let in may be
// dropped anywhere in the tree.
void TAJJobTree::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

// Hands the drop to the callbacks and leaves the base class out, so Qt inserts no items of its
// own.
void TAJJobTree::dropEvent(QDropEvent *event)
{
    if (event->source() == this) {
        QTreeWidgetItem *moved = currentItem();
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        // The item view deletes the dragged rows after a drag that ends as a move; reporting no
        // action keeps the node in the tree.
        event->setDropAction(Qt::IgnoreAction); // the tool moves the node itself
        event->accept();
        // A drop on empty space has no target and changes nothing.
        if (moved && target && NodeMoved)
            NodeMoved(moved, target);
        return;
    }
    for (const QUrl &url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        if ((IsScript(path) || IsTable(path)) && FileDropped)
            FileDropped(path);
    }
    event->acceptProposedAction();
}

// Creates the widgets without a parent, sets up both file models, nests the layouts and connects
// the signals, then makes the root node. Captions are left empty until Translate supplies them, at
// the end here and again through the registered translation step.
TAJToolDlg::TAJToolDlg(TAutoJobProcess &process, TProgramOptionValues &options, TAJToolHooks hooks,
                       TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , CloseButton(Named(new QPushButton, "CloseButton"))
    , TextTableCopiesEdit(Named(new QLineEdit(QStringLiteral("1")), "TextTableCopiesEdit"))
    , FolderTree(Named(new QTreeView, "FolderTree"))
    , FileView(Named(new QTreeView, "FileView"))
    , PageControl(Named(new QTabWidget, "PageControl"))
    , JobTree(Named(new TAJJobTree, "JobTree"))
    , ClearButton(Named(new QPushButton, "ClearButton"))
    , LoadButton(Named(new QPushButton, "LoadButton"))
    , SaveListButton(Named(new QPushButton, "SaveListButton"))
    , StatusPanel(Named(new QLabel, "StatusPanel"))
    , AJSourceMemo(Named(new QPlainTextEdit, "AJSourceMemo"))
    , SourceErrorMemo(Named(new QPlainTextEdit, "SourceErrorMemo"))
    , CommentsCheckBox(Named(new QCheckBox, "CommentsCheckBox"))
    , TestButton(Named(new QPushButton, "TestButton"))
    , RefreshButton(Named(new QPushButton, "RefreshButton"))
    , SaveScriptButton(Named(new QPushButton, "SaveScriptButton"))
    , RunButton(Named(new QPushButton, "RunButton"))
    , m_process(process)
    , m_options(options)
    , m_hooks(std::move(hooks))
    , m_store(store)
    , m_folders(new QFileSystemModel(this))
    , m_files(new QFileSystemModel(this))
    , m_copiesCaption(new QLabel)
    , m_translation(store, TranslationSlot::AJToolDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AJToolDlg"));
    // Ticked before the toggled signal is connected: its handler would run BuildCombinedScript
    // while there is no root node yet.
    CommentsCheckBox->setChecked(true);
    TextTableCopiesEdit->setMaximumWidth(80);
    AJSourceMemo->setReadOnly(true);
    AJSourceMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SourceErrorMemo->setReadOnly(true);
    SourceErrorMemo->setMaximumHeight(90);
    StatusPanel->setAlignment(Qt::AlignCenter);
    StatusPanel->setStyleSheet(QStringLiteral("background: #ffffc0; border: 1px solid gray; padding: 8px;"));
    StatusPanel->hide();

    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_files->setFilter(QDir::Files);
    FolderTree->setModel(m_folders);
    for (int c = 1; c < m_folders->columnCount(); ++c)
        FolderTree->hideColumn(c);
    FolderTree->setHeaderHidden(true);
    FileView->setModel(m_files);
    FileView->setRootIsDecorated(false);
    FileView->setSortingEnabled(true);
    FileView->setDragEnabled(true);
    FileView->setDragDropMode(QAbstractItemView::DragOnly);
    FileView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(FolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                const QString folder = m_folders->filePath(index);
                // setRootPath makes the model load and watch the folder, and returns the index the
                // view needs as its root.
                FileView->setRootIndex(m_files->setRootPath(folder));
            });

    // Widgets and layouts get their owner as they are added; the outermost layout sits on the
    // dialog, which deletes them with itself.
    auto *structure = new QWidget;
    auto *s = new QVBoxLayout(structure);
    s->addWidget(JobTree, 1);
    s->addWidget(StatusPanel);
    auto *treeButtons = new QHBoxLayout;
    treeButtons->addWidget(ClearButton);
    treeButtons->addStretch();
    treeButtons->addWidget(LoadButton);
    treeButtons->addWidget(SaveListButton);
    s->addLayout(treeButtons);

    auto *script = new QWidget;
    auto *sc = new QVBoxLayout(script);
    sc->addWidget(AJSourceMemo, 1);
    sc->addWidget(SourceErrorMemo);
    auto *scriptButtons = new QHBoxLayout;
    scriptButtons->addWidget(CommentsCheckBox);
    scriptButtons->addStretch();
    scriptButtons->addWidget(TestButton);
    scriptButtons->addWidget(RefreshButton);
    sc->addLayout(scriptButtons);
    PageControl->addTab(structure, QString());
    PageControl->addTab(script, QString());

    auto *files = new QSplitter(Qt::Vertical);
    files->addWidget(FolderTree);
    files->addWidget(FileView);
    auto *split = new QSplitter;
    split->addWidget(files);
    split->addWidget(PageControl);
    split->setStretchFactor(1, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(m_copiesCaption);
    top->addWidget(TextTableCopiesEdit);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(SaveScriptButton);
    bottom->addWidget(RunButton);
    bottom->addStretch();
    bottom->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    resize(860, 560);

    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CommentsCheckBox, &QCheckBox::toggled, this, [this] {
        if (!m_updating)
            BuildCombinedScript();
    });
    connect(TextTableCopiesEdit, &QLineEdit::editingFinished, this, [this] { BuildCombinedScript(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { BuildCombinedScript(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearTree(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadList(); });
    connect(SaveListButton, &QPushButton::clicked, this, [this] { SaveList(); });
    connect(SaveScriptButton, &QPushButton::clicked, this, [this] { SaveScript(); });
    connect(TestButton, &QPushButton::clicked, this, [this] { RunScript(false); });
    connect(RunButton, &QPushButton::clicked, this, [this] { RunScript(true); });
    // Runs once per dropped file, so a drop of three files rebuilds the script three times.
    JobTree->FileDropped = [this](const QString &path) {
        if (IsTable(path))
            SetTextTable(path);
        else
            AddAutoJob(path);
        BuildCombinedScript();
    };
    JobTree->NodeMoved = [this](QTreeWidgetItem *moved, QTreeWidgetItem *target) { MoveNode(moved, target); };
    NewRoot();
    Translate();
}

// Sets the captions and then renews the detail lines, whose text is a stored caption plus a value.
// The loop tests the root pointer and does nothing as long as there is no root.
void TAJToolDlg::Translate()
{
    setWindowTitle(m_store.GetText(99730));
    m_copiesCaption->setText(m_store.GetText(99731));
    PageControl->setTabText(0, m_store.GetText(99732));
    ClearButton->setText(m_store.GetText(99733));
    LoadButton->setText(m_store.GetText(99734));
    SaveListButton->setText(m_store.GetText(99735));
    PageControl->setTabText(1, m_store.GetText(99736));
    CommentsCheckBox->setText(m_store.GetText(99654));
    TestButton->setText(m_store.GetText(99738));
    RefreshButton->setText(m_store.GetText(99739));
    SaveScriptButton->setText(m_store.GetText(99740));
    RunButton->setText(m_store.GetText(99741));
    CloseButton->setText(m_store.GetText(99101));
    StatusPanel->setText(m_store.GetText(99676));
    // The detail lines follow the language.
    for (int i = 0; m_root && i < m_root->childCount(); ++i) {
        QTreeWidgetItem *node = m_root->child(i);
        const QString path = node->data(0, PathRole).toString();
        if (node->data(0, KindRole).toInt() == 1) {
            if (node->childCount() == 1)
                node->child(0)->setText(0, m_store.GetText(99742) + path);
        } else {
            // takeChildren hands the old detail items to the caller, so they are deleted here
            // before the file is read again and new ones are added.
            qDeleteAll(node->takeChildren());
            FillScriptNode(node, path);
        }
    }
}

void TAJToolDlg::NewRoot()
{
    // This deletes the old root too, so the root pointer is invalid until the next line sets it.
    JobTree->clear();
    m_root = new QTreeWidgetItem(JobTree, {QStringLiteral("AutoJob")});
    m_root->setIcon(0, Icon(QStyle::SP_DirIcon));
    m_root->setFlags(m_root->flags() & ~Qt::ItemIsDragEnabled);
}

void TAJToolDlg::Execute()
{
    Prepare();
    exec();
}

void TAJToolDlg::Prepare()
{
    m_updating = false;
    // Emptied first, because BuildCombinedScript returns early on an unusable copies field and
    // would leave the script of the last showing.
    AJSourceMemo->clear();
    m_folders->setRootPath(QString());
    FolderTree->setCurrentIndex(m_folders->index(m_options.DirAutoJob));
    FolderTree->scrollTo(FolderTree->currentIndex());
    // Set directly as well: if the watched folder is already current in the folder view, no change
    // signal comes and the file view would keep its old root.
    FileView->setRootIndex(m_files->setRootPath(m_options.DirAutoJob));
    FileView->sortByColumn(0, Qt::AscendingOrder);
    BuildCombinedScript();
}

// Adds one warning line for a path that is no existing file, else path, layout and copies, plus
// the label count if there is a data block. It appends, so the node must have no children yet.
void TAJToolDlg::FillScriptNode(QTreeWidgetItem *node, const QString &path)
{
    const auto detail = [node](const QString &text, QStyle::StandardPixmap icon) {
        auto *item = new QTreeWidgetItem(node, {text});
        item->setIcon(0, Icon(icon));
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    };
    if (!QFileInfo(path).isFile()) {
        detail(m_store.GetText(99746) + path + u')', QStyle::SP_MessageBoxWarning);
        return;
    }
    const TAJJobData d = ReadAutoJobSummary(path);
    detail(m_store.GetText(99742) + path, QStyle::SP_FileDialogInfoView);
    detail(m_store.GetText(99743) + d.LayoutFile, QStyle::SP_FileDialogContentsView);
    detail(m_store.GetText(99744) + d.Copies, QStyle::SP_FileDialogListView);
    if (!d.LabelCount.isEmpty())
        detail(m_store.GetText(99745) + d.LabelCount, QStyle::SP_FileDialogDetailedView);
}

// Appends at the end without a look for duplicates: a script added twice appears twice in the
// combined script.
void TAJToolDlg::AddAutoJob(const QString &path)
{
    auto *node = new QTreeWidgetItem(m_root, {QFileInfo(path).fileName()});
    node->setData(0, KindRole, 10);
    node->setData(0, PathRole, path);
    node->setIcon(0, Icon(QStyle::SP_FileIcon));
    FillScriptNode(node, path);
    JobTree->expandAll();
}

// Keeps at most one table, as the first child of the root. A second table replaces name and path
// in the existing node.
void TAJToolDlg::SetTextTable(const QString &path)
{
    QTreeWidgetItem *table = m_root->childCount() > 0 && m_root->child(0)->data(0, KindRole).toInt() == 1
                                 ? m_root->child(0)
                                 : nullptr;
    if (!table) {
        table = new QTreeWidgetItem({QString()});
        // Put in front because BuildCombinedScript takes the children in order and the header
        // block has to come before the scripts.
        m_root->insertChild(0, table);
        table->setData(0, KindRole, 1);
        table->setIcon(0, Icon(QStyle::SP_FileDialogDetailedView));
        table->setFlags(table->flags() & ~Qt::ItemIsDragEnabled);
        new QTreeWidgetItem(table, {QString()});
    }
    table->setText(0, QFileInfo(path).fileName());
    table->setData(0, PathRole, path);
    table->child(0)->setText(0, m_store.GetText(99742) + path);
    JobTree->expandAll();
}

// Returns false when the user declines, which also stops LoadList.
bool TAJToolDlg::ClearTree()
{
    if (!AskYesNo(m_store.GetText(38522), m_store.GetText(38523)))
        return false;
    NewRoot();
    BuildCombinedScript();
    return true;
}

void TAJToolDlg::MoveNode(QTreeWidgetItem *moved, QTreeWidgetItem *target)
{
    // Only script nodes move; a detail line stands for its script.
    if (moved->parent() != m_root || moved->data(0, KindRole).toInt() != 10)
        return;
    // A drop on a detail line counts as a drop on the node above it.
    if (target != m_root && target->parent() != m_root)
        target = target->parent();
    if (target == moved || target == m_root)
        return;
    const int from = m_root->indexOfChild(moved);
    m_root->takeChild(from);
    // Taken after the node is out, so the index counts without it. In T, A, B, C, moving C onto A
    // finds A at 1 and gives T, C, A, B; moving A onto C finds C last at 2, so A goes in at 3 and
    // the order is T, B, C, A.
    int to = m_root->indexOfChild(target);
    // After the last node of the level, else in front of the target; never
    // in front of the table.
    to = to == m_root->childCount() - 1 ? to + 1 : to;
    if (to == 0 && m_root->childCount() > 0 && m_root->child(0)->data(0, KindRole).toInt() == 1)
        to = 1;
    m_root->insertChild(to, moved);
    JobTree->expandAll();
    BuildCombinedScript();
}

// Joins the text of the root's children in order: the table becomes a header block, a script its
// own lines and a separator. The files are read at each call, so edits to them show after a
// refresh. An empty tree gives an empty script and still returns true.
bool TAJToolDlg::BuildCombinedScript()
{
    bool ok = false;
    // An empty field, "1.5" or a number too large for int leaves ok false.
    const int passes = TextTableCopiesEdit->text().trimmed().toInt(&ok);
    if (!ok) {
        ShowError(m_store.GetText(30523).replace(QStringLiteral("%1"), m_copiesCaption->text().remove(u'&')));
        return false;
    }
    m_updating = true;
    QStringList script;
    QStringList problems;
    const int count = m_root->childCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *node = m_root->child(i);
        const QString path = node->data(0, PathRole).toString();
        if (node->data(0, KindRole).toInt() == 1) {
            script << QStringLiteral(":#beginheader#;");
            if (!QFileInfo(path).isFile())
                problems << m_store.GetText(99747) + path + u')';
            // For /data/list.xls and 3 passes the header holds ":#texttable#/data/list.xls;" and
            // ":#tablecopies#3;". With one pass or less there is no copies line.
            script << QStringLiteral(":#texttable#") + path + u';';
            if (passes > 1)
                script << QStringLiteral(":#tablecopies#") + QString::number(passes) + u';';
            script << QStringLiteral(":#endheader#;");
            continue;
        }
        if (QFileInfo(path).isFile()) {
            const QStringList lines = ReadScript(path);
            bool data = false;
            for (int l = 0; l < lines.size() - 1; ++l) {
                const QString &line = lines[l];
                // The script's own end keyword stops the copying, because the combined text gets
                // its end line after the last script. Inside a data block the same characters are
                // data.
                if (!data && line.contains(QStringLiteral(":#eof")))
                    break;
                // Data lines are never comments, whatever they hold.
                const bool comment = !data && IsScriptCommentLine(line);
                // The flag changes after the comment test: the line that opens a block is still
                // judged as a script line, while the closing line counts as data and is kept.
                if (line.contains(QStringLiteral(":#textdata")) || line.contains(QStringLiteral(":#exttextCol")))
                    data = true;
                else if (line.contains(QStringLiteral(":#enddata")))
                    data = false;
                if (CommentsCheckBox->isChecked() || !comment)
                    script << line;
            }
        } else {
            problems << m_store.GetText(99748) + path + u')';
        }
        // Scripts A and B give A's lines, ":#nextlabel#;", B's lines and ":#eof#;". A script whose
        // file is missing adds no lines but still its separator.
        script << (i < count - 1 ? QStringLiteral(":#nextlabel#;") : QStringLiteral(":#eof#;"));
    }
    AJSourceMemo->setPlainText(script.join(u'\n'));
    SourceErrorMemo->setPlainText(problems.join(u'\n'));
    m_updating = false;
    return true;
}

void TAJToolDlg::SaveList()
{
    const QString chosen =
        m_hooks.AskSaveName ? m_hooks.AskSaveName(m_options.DirAutoJob, m_store.GetText(38524)) : QString();
    if (chosen.isEmpty())
        return;
    const QString path = chosen.contains(QStringLiteral(".txt"), Qt::CaseInsensitive) ? chosen
                                                                                       : chosen + QStringLiteral(".txt");
    // One path per line in tree order, the form LoadList reads back.
    QString text;
    for (int i = 0; i < m_root->childCount(); ++i)
        text += m_root->child(i)->data(0, PathRole).toString() + u'\n';
    QString error;
    if (!WriteFileAtomically(path, text.toUtf8(), &error))
        ShowError(error);
}

void TAJToolDlg::LoadList()
{
    if (!ClearTree())
        return;
    const QString path =
        m_hooks.AskOpenName ? m_hooks.AskOpenName(m_options.DirAutoJob, m_store.GetText(38524)) : QString();
    if (path.isEmpty())
        return;
    TUserFileRead refusal;
    const std::optional<QStringList> list = ReadScriptFileLines(path, &refusal);
    if (!list) {
        ShowError(UserFileRefusalText(path, refusal, MaxScriptFileBytes));
        return;
    }
    // Existence is not tested here: FillScriptNode marks a missing script in the tree, and the
    // build at the end lists it among the problems.
    for (const QString &line : *list) {
        if (line.trimmed().isEmpty())
            continue;
        if (IsTable(line))
            SetTextTable(line);
        else
            AddAutoJob(line);
    }
    if (!m_updating)
        BuildCombinedScript();
}

// Asks for the name, rebuilds the script and passes the memo's lines on. SaveScript and RunScript
// take an empty result as not saved; it also comes from a cancelled question or an unusable copies
// field.
QString TAJToolDlg::SaveCombinedScript(bool appendAlways)
{
    const QString chosen =
        m_hooks.AskSaveName ? m_hooks.AskSaveName(m_options.DirAutoJob, m_store.GetText(38146)) : QString();
    if (chosen.isEmpty() || !BuildCombinedScript())
        return {};
    return SaveScriptFile(chosen, AJSourceMemo->toPlainText().split(u'\n'), appendAlways);
}

void TAJToolDlg::SaveScript()
{
    if (!SaveCombinedScript(false).isEmpty())
        ShowInfo(m_store.GetText(38520), m_store.GetText(38521));
}

void TAJToolDlg::RunScript(bool saveJobs)
{
    // The panel stays up through the name question and the run; there is no early return, so a
    // cancelled save hides it again too.
    StatusPanel->show();
    const QString path = SaveCombinedScript(true);
    if (!path.isEmpty()) {
        m_process.RunSavedScript(path, saveJobs);
        if (m_hooks.Changed)
            m_hooks.Changed();
    }
    StatusPanel->hide();
}

} // namespace lx
