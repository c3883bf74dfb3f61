#pragma once
// "Grafikimport": the choices of the engraving-data import. Tools 1 to 8
// are imported or left out and count as engraving or cut-out; the machine
// chosen supplies the tool sizes and becomes the program's current machine.
// The one window keeps its last state, also after Cancel.
#include <QDialog>

#include <array>

#include "i18n/language_text_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lx {

class TImportTools;
class TProgramOption;

class TImportFilterDlg : public QDialog {
    Q_OBJECT

public:
    explicit TImportFilterDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Lists the machines and shows the window modally. On OK the tool
    // entries go to tools and the chosen machine is made current in
    // options; true then. Anything else stores nothing.
    bool Execute(TImportTools &tools, TProgramOption &options);
    // The machine list without the modal loop (for tests).
    void Prepare(const TProgramOption &options);
    // What OK stores.
    void TakeChoices(TImportTools &tools, TProgramOption &options) const;

    QTabWidget *PageControl;
    std::array<QCheckBox *, 8> ToolCheckBoxes{};
    std::array<QComboBox *, 8> ToolModeComboBoxes{};
    QLabel *MachineLabel;
    QComboBox *MachineComboBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void Translate();

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

// The program's one window, made on first use.
TImportFilterDlg &ImportFilterDlg(QWidget *parent = nullptr);

} // namespace lx
