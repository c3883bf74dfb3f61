#pragma once
// "Gravur in mehreren Schritten": shown when the plate is longer than the
// machine's travel. OK divides the job into steps (SplitPlate) with the
// chosen cut options; Cancel sets the cancelled flag the plate check reads.
#include <QDialog>

#include <cstdint>
#include <memory>

#include "i18n/language_text_store.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace lx {

class SplitPlate;
class TBMJob;

class TSplitPlateWin : public QDialog {
    Q_OBJECT

public:
    explicit TSplitPlateWin(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TSplitPlateWin() override;

    QLabel *Label1, *Label2;
    QCheckBox *SplitCharCheckBox, *SplitGraphicCheckBox;
    QPushButton *OKButton, *CancelButton;
    bool Cancelled = false;

    // Modal; on OK the split fills steps for the job's objects at a Y travel
    // of travelY. False when cancelled or when the split had to stop (too
    // many steps: a message, and the job as it was).
    bool Execute(TBMJob &job, std::int32_t travelY, SplitPlate &split);
    void Translate();
    // OKButtonClick without closing; false when the split stopped.
    bool Store();

private:
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    QGroupBox *m_options = nullptr;
    TBMJob *m_job = nullptr;
    SplitPlate *m_split = nullptr;
    std::int32_t m_travelY = 0;
};

} // namespace lx
