#pragma once
// "Druckereinstellungen" of a Valentin label printer: label alignment and
// type, contrast, speed and the X / Y offsets of the job's Valentin
// record, and a tab of maintenance commands. OK stores the record into the
// job only when every field reads; Cancel keeps it.
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "platform/base_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lx {

class TValentinPropertyDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TValentinPropertyDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                  QWidget *parent = nullptr);

    QTabWidget *const PageControl;
    QComboBox *const LabelAlignComboBox;
    QComboBox *const LabelTypeComboBox;
    QLineEdit *const ContrastEdit;
    QLineEdit *const SpeedEdit;
    QLineEdit *const XOffSetEdit;
    QLineEdit *const YOffsetEdit;
    QPushButton *const PrintTestPageButton;
    QPushButton *const MeasureLabelButton;
    QPushButton *const FormFeedButton;

    // Modal on the job's record; true when OK stored it.
    bool Execute(TBMJob &job);

    void Translate();

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TLanguagePropertyDialog &m_store;
    TBMJob *m_job = nullptr;
    QWidget *m_settingsPage;
    QWidget *m_functionsPage;
    QLabel *m_alignLabel;
    QLabel *m_typeLabel;
    QLabel *m_contrastLabel;
    QLabel *m_speedLabel;
    QLabel *m_xLabel;
    QLabel *m_yLabel;
    QLabel *m_xUnit;
    QLabel *m_yUnit;
};

} // namespace lx
