#pragma once
// "Konfiguration": an information page for the edition, the configuration
// tree whose nodes open the machine, GGIS, language, folder, spell-checker
// and two-colour-printer settings (each behind its user right), a page with
// the settings and resource folders, and the factory reset.
#include <QString>
#include <functional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lx {

class TProgramOption;
class TFolderPropertyDialog;

class TPrgConfigDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit TPrgConfigDialog(TProgramOption &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                              QWidget *parent = nullptr);

    // The windows the tree opens, and what the dialog needs of the main
    // window; each may stay empty (the node then does nothing).
    std::function<void()> ManageUsers;                 // the user manager
    std::function<bool(int machineIndex)> EditMachine; // 0-based; true after OK
    std::function<void()> EditGgisSettings;
    std::function<void()> SelectLanguage;
    std::function<void()> SpellCheckSetup;
    std::function<void()> TwoColourPrinterSetup;
    // After OK: the machine menu rebuilt and the default machine made current.
    std::function<void()> AfterOk;
    // The factory reset: whether the job is unsaved, saving it, and the end
    // of the program after the reset.
    std::function<bool()> JobUnsaved;
    std::function<void()> SaveJob;
    std::function<void()> EndProgram;
    // Opens a folder in the desktop's file manager (empty: QDesktopServices).
    std::function<void(const QString &folder)> OpenFolder;
    // Removes a material file in the reset (empty: to the trash).
    std::function<bool(const QString &file)> DiscardFile;
    // Edition for the information page and the edition label.
    int Edition = 0;
    int OutputDeviceSet = 0;
    QString VersionText;

    // Modal; true when closed with OK.
    bool ShowConfiguration();
    void SelectAboutPage();
    // The tree from the machine list: one node per machine under "Maschinen".
    void RebuildTree();
    // Position of a node in the fully expanded tree; -1 for none.
    int AbsoluteIndex(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *NodeAt(int absoluteIndex) const;
    int MachineCount() const { return m_machineCount; }
    // Acts on the node at that absolute index, as the properties button does.
    void PropertyButtonClick();
    void OpenNode(int absoluteIndex);
    void ResetDefaultButtonClick();
    void CopyIniFileDirButtonClick();
    void CopyResourceFileDirButtonClick();
    TFolderPropertyDialog &FolderPropertyDialog();
    void Translate();

    QTabWidget *PageControl;
    QWidget *OEMSheet, *ConfigSheet, *FolderSheet;
    QLabel *ProductLabel, *Label1, *Label2, *EditionLabel, *NoticeLabel, *IniFileDirLabel, *ResourceFileDirLabel;
    QTreeWidget *TreeView;
    QPushButton *PropertyButton, *ResetDefaultButton;
    QLineEdit *IniFileDirEdit, *ResourceFileDirEdit;
    QToolButton *CopyIniFileDirButton, *CopyResourceFileDirButton;

private:
    void OpenInFileManager(const QString &folder);

    TProgramOption &m_options;
    TLanguagePropertyDialog &m_store;
    TFolderPropertyDialog *m_folderDialog = nullptr;
    int m_machineCount = 0;
    TranslationStepRegistration m_translation;
};

} // namespace lx
