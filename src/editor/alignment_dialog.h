#pragma once
// "Ausrichten": aligns the marked units to the first-marked one, or
// centres them on the plate. The choices stay between showings.
#include <QDialog>

#include <cstdint>
#include <memory>

#include "i18n/language_text_store.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lx {

class TAlignmentDlg : public QDialog {
    Q_OBJECT

public:
    explicit TAlignmentDlg(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TAlignmentDlg() override;

    QGroupBox *GroupLabel1; // vertical
    QRadioButton *VDNone, *VDTop, *VDMiddle, *VDBottom;
    QGroupBox *GroupLabel2; // horizontal
    QRadioButton *HDNone, *HDLeft, *HDCenter, *HDRight;
    QCheckBox *PageCenter;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void Translate();
    // 0 none, 1 left/top, 2 centre/middle, 3 right/bottom.
    std::uint8_t HorizontalMode() const;
    std::uint8_t VerticalMode() const;
    // Aligns the selection of CurrentJob and closes the dialog.
    void OKButtonClick();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
};

} // namespace lx
