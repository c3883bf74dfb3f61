#pragma once
// "Testfunktionen RV Drucker": the Valentin label printer's maintenance
// commands, each button sending its record to the job's printer at once.
#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QPushButton;

namespace lx {

class TRV2TestDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TRV2TestDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QPushButton *const PrintTestDefaultPageButton;
    QPushButton *const CutLabelButton;
    QPushButton *const FormFeedButton;
    QPushButton *const SingleFeedCutButton;
    QPushButton *const MultipleFeedCutButton;
    QPushButton *const MeasureLabelButton;
    QPushButton *const WarmStartButton;

    void Translate();

protected:
    // The captions follow the language chosen since the last opening.
    void LoadFromOptions() override { Translate(); }

private:
    TLanguagePropertyDialog &m_store;
};

} // namespace lx
