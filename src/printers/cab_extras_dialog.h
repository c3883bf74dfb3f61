#pragma once
// "CAB Extras": the border correction of cab printers, stored in the job's
// print layout on OK.
#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lx {

class TBMJob;

class TCABExtras : public BaseDialog {
    Q_OBJECT

public:
    explicit TCABExtras(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QCheckBox *const USECABBorderCorrCheck;
    QLineEdit *const CABBorderXCorrEdit;
    QLabel *const CABBorderXCorrLabel;
    QLabel *const UnitLabel;

    // Modal on the job's values; true (and stored in the job) on OK.
    bool Execute(TBMJob &job);
    void Translate();

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    TBMJob *m_job = nullptr;
};

TCABExtras &CABExtras(QWidget *parent = nullptr);

} // namespace lx
