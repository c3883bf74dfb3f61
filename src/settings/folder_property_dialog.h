#pragma once
// "Eigenschaften von Verzeichnisse": the program's folders in a list; a
// folder is changed only through the folder picker. OK stores them into
// the options (the global counters follow the counter folder).
#include <QString>
#include <array>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"
#include "settings/program_folders.h"

class QListWidget;
class QPushButton;
class QTabWidget;

namespace lx {

class TFolderPropertyDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit TFolderPropertyDialog(TProgramOptionValues &options,
                                   TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                   QWidget *parent = nullptr);

    // Modal; true when closed with OK (the folders are then stored).
    bool EditFolders();
    void SearchButtonClick();
    void ShowFolderList();
    void Translate();
    const TFolderList &WorkingFolders() const { return m_folders; }

    QTabWidget *PageControl;
    QWidget *TabSheet1;
    QListWidget *ListView;
    QPushButton *SearchButton;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TProgramOptionValues &m_options;
    TLanguagePropertyDialog &m_store;
    TFolderList m_folders;
    std::array<QString, 9> m_names; // the row names of rows 0..8 in the language
    TranslationStepRegistration m_translation;
};

} // namespace lx
