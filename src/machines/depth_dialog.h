#pragma once
// "Gravurtiefe": total depth, depth per pass, cleaning pass and pass prompts
// of the selected objects. Fields the objects disagree on stay blank, and a
// blank field keeps each object's own value on OK.
#include <QDialog>

#include <functional>
#include <memory>

#include "i18n/language_text_store.h"
#include "machines/engraving_depth.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lx {

class TBMJob;

class TDepthWindow : public QDialog {
    Q_OBJECT

public:
    explicit TDepthWindow(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TDepthWindow() override;

    QLineEdit *Totaledit, *PassEdit, *LastEdit;
    QCheckBox *DoCleaningCheckBox;
    QRadioButton *NoneP, *EveryP, *LastP;
    QPushButton *OKButton, *CancelButton;
    // Runs once the fields are checked, right before the objects change (the undo step).
    std::function<void()> BeforeChange;

    // Modal over the job's selection; true on OK with the objects changed.
    bool Execute(TBMJob &job);
    void Translate();
    // FormShow: the fields from the selection.
    void Load(const TBMJob &job);
    // OKButtonClick: false (with a message, nothing changed) for a field that
    // holds no number or a depth per pass of 0.
    bool Store(TBMJob &job);

private:
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    QLabel *m_labels[3] = {};
    QLabel *m_units[3] = {};
    QGroupBox *m_pauses = nullptr;
    TBMJob *m_job = nullptr;
};

} // namespace lx
