#pragma once
// "Kontur optimieren": the tolerance and the closing choice for the curve
// optimisation of the first marked object.
#include <QDialog>

#include "i18n/language_text_store.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lx {

class TOptimizeCurveDlg : public QDialog {
    Q_OBJECT

public:
    explicit TOptimizeCurveDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QLabel *const ToleranceLabel;
    QLineEdit *const ToleranceEdit;
    QCheckBox *const AutoCloseCheckBox;
    QPushButton *const StartOptButton;
    QPushButton *const CancelButton;

    // The tolerance field back to 0.2 in the display format.
    void FormShow();
    // Runs the optimisation and closes (accepted when the points changed);
    // a tolerance that is no number is refused and the dialog stays.
    void StartOptButtonClick();
    void CancelButtonClick() { reject(); }
    void Translate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
