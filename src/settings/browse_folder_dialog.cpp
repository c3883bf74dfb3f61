/*
 * Lets the user pick a folder from a tree of directories and hands the choice back as a path.
 * ChooseFolder is the entry for other windows: it asks the installed chooser if there is one and
 * otherwise runs the dialog. Within the dialog, Folder serves as both input and output, so Caption
 * and Folder must be set before Execute.
 */
#include "settings/browse_folder_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

// The static is built on first use, so a chooser can be installed at any time. An empty function
// means that the dialog is used.
FolderChooser &Chooser()
{
    static FolderChooser chooser;
    return chooser;
}

} // namespace

TBrowseFolderDialog::TBrowseFolderDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PresentDirLabel(Named(new QLabel, "PresentDirLabel"))
    , ShellTreeView(Named(new QTreeView, "ShellTreeView"))
    , m_store(store)
    , m_model(new QFileSystemModel(this))
    , m_translation(store, TranslationSlot::OpenDialogs, [this] { Translate(); })
{
    setObjectName(QStringLiteral("BrowseFolderDialog"));
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    ShellTreeView->setModel(m_model);
    // Starts at 1 to leave the name column, the only one a folder tree needs.
    for (int c = 1; c < m_model->columnCount(); ++c)
        ShellTreeView->hideColumn(c);
    ShellTreeView->header()->hide();
    ShellTreeView->setMinimumSize(380, 360);
    PresentDirLabel->setWordWrap(true);
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PresentDirLabel);
    content->addWidget(ShellTreeView);
    Translate();
}

void TBrowseFolderDialog::SelectFolder(const QString &folder)
{
    // A path the model does not know gives an invalid index, and the selection then stays as it
    // was.
    const QModelIndex index = m_model->index(QDir::cleanPath(folder));
    if (!index.isValid())
        return;
    ShellTreeView->setCurrentIndex(index);
    ShellTreeView->scrollTo(index);
    ShellTreeView->expand(index);
}

QString TBrowseFolderDialog::SelectedFolder() const
{
    const QModelIndex index = ShellTreeView->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

bool TBrowseFolderDialog::Execute()
{
    setWindowTitle(Caption);
    PresentDirLabel->setText(m_store.GetText(93050)
                             + (Folder.isEmpty() ? QStringLiteral("---") : QDir::toNativeSeparators(Folder)));
    // A start folder that no longer exists is still shown in the label but is not selected.
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir())
        SelectFolder(Folder);
    // OK without a selected folder counts as a cancel. Folder is cleared in both cases, so the
    // caller has to set the start folder again before another Execute.
    if (exec() != QDialog::Accepted || SelectedFolder().isEmpty()) {
        Folder.clear();
        return false;
    }
    Folder = SelectedFolder();
    return true;
}

void TBrowseFolderDialog::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
}

std::optional<QString> ChooseFolder(const QString &caption, const QString &start, QWidget *parent)
{
    // An installed chooser answers alone: no dialog is built and the parent is not used.
    if (Chooser())
        return Chooser()(caption, start);
    TBrowseFolderDialog dialog(LanguagePropertyDialog(), parent);
    dialog.Caption = caption;
    dialog.Folder = start;
    if (!dialog.Execute())
        return std::nullopt;
    return dialog.Folder;
}

FolderChooser SetFolderChooser(FolderChooser chooser)
{
    // The old chooser is moved out before the new one takes its place and is returned, so the
    // caller can put it back later.
    FolderChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

} // namespace lx
