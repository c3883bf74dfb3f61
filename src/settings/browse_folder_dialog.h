#pragma once
// The folder picker of every dialog that chooses a folder: the caller sets
// the window caption and the start folder; Execute returns the chosen
// folder in Folder (empty when cancelled).
#include <QString>
#include <functional>
#include <optional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QFileSystemModel;
class QLabel;
class QTreeView;

namespace lx {

class TBrowseFolderDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit TBrowseFolderDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QString Caption;
    QString Folder;

    // Modal; true and the chosen folder in Folder on OK, else false and
    // Folder cleared.
    bool Execute();
    // The folder the tree has selected.
    QString SelectedFolder() const;
    void SelectFolder(const QString &folder);
    void Translate();

    QLabel *PresentDirLabel;
    QTreeView *ShellTreeView;

private:
    TLanguagePropertyDialog &m_store;
    QFileSystemModel *m_model;
    TranslationStepRegistration m_translation;
};

// How other windows ask for a folder: caption and start folder in, the
// chosen folder out. Tests put their own answer in place of the dialog.
using FolderChooser = std::function<std::optional<QString>(const QString &caption, const QString &start)>;
std::optional<QString> ChooseFolder(const QString &caption, const QString &start, QWidget *parent = nullptr);
FolderChooser SetFolderChooser(FolderChooser chooser);

} // namespace lx
