#pragma once
// "Textumrandung": which sides of the marked texts' frames are drawn, and
// how thick. The choices stay between showings; the dialog is not preset
// from the selection.
#include <QDialog>

#include <cstdint>
#include <memory>

#include "i18n/language_text_store.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lx {

class TGroupLabel;

class TTextBorderDialog : public QDialog {
    Q_OBJECT

public:
    explicit TTextBorderDialog(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TTextBorderDialog() override;

    QGroupBox *Panel;
    QCheckBox *LeftCheckBox, *TopCheckBox, *RightCheckBox, *BottomCheckBox;
    TGroupLabel *GroupLabel1;
    QRadioButton *ThinRadioButton, *MediumRadioButton, *ThickRadioButton;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    // The frame bits the controls stand for.
    std::uint32_t FrameBits() const;
    // Modal; on OK the bits go to the marked text headers of CurrentJob.
    bool Execute();
    void Translate();

private:
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
};

} // namespace lx
