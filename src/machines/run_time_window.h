#pragma once
// "Laufzeit / Preis": the estimated machining time of the current job, its
// tool changes and, when prices are shown, its price from the machine,
// tool-change and material prices. The prices typed here are not stored.
#include <QDialog>

#include <memory>

#include "i18n/language_text_store.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lx {

class TBMJob;
class TProgramOption;

class TRunTimeWin : public QDialog {
    Q_OBJECT

public:
    explicit TRunTimeWin(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TRunTimeWin() override;

    QLineEdit *Edit4, *Edit1, *Edit2, *Edit3; // idle speed, machine, tool-change and material price
    QLabel *Label4, *Label7, *Label12;        // run time, tool changes, price
    QPushButton *CalculateButton, *CloseButton;

    // Modal over the job.
    void Execute(TBMJob &job, const TProgramOption &options);
    // Fills the fields and labels; the dialog is not shown.
    void Load(const TProgramOption &options);
    void Translate();
    // CalculateButtonClick: false (with a message naming the field) when a
    // field holds no usable number; the labels then stay as they were.
    bool Calculate(TBMJob &job);

private:
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    QLabel *m_idle, *m_idleUnit, *m_runTime, *m_changes, *m_machine, *m_machineUnit, *m_tool, *m_toolUnit,
        *m_material, *m_total;
    TBMJob *m_job = nullptr;
    double m_hours = 0;
    bool m_showPrice = true;
};

} // namespace lx
