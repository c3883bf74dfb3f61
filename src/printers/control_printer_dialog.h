#pragma once
// "Kontrolldrucker": whether every print is followed by a control print,
// whether that goes into a file, and on which printer; stored in the
// program options on OK.
#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace lx {

class TControlPrinterDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TControlPrinterDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QCheckBox *const UseControlPrinterCheckBox;
    QCheckBox *const ControlPrintToFileCheckBox;
    QLabel *const PrinterLabel;
    QComboBox *const PrinterComboBox;

    // Modal; true when stored.
    bool Execute();
    void Translate();

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

TControlPrinterDlg &ControlPrinterDlg(QWidget *parent = nullptr);

} // namespace lx
