#pragma once
// The text-alignment dialog (TAusrichtungDialog, "Ausrichtung"): how a
// text fits its frame. The caller puts the text's flag set into
// AlignFlags, shows the dialog modally and takes AlignFlags back; OK
// rewrites the alignment and fitting bits, Cancel leaves the set as it was.
#include <QDialog>

#include <cstdint>
#include <memory>

#include "editor/properties/text_alignment_flags.h"
#include "i18n/language_text_store.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QToolButton;

namespace lx {

class TGroupLabel;

class TAusrichtungDialog : public QDialog {
    Q_OBJECT

public:
    explicit TAusrichtungDialog(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TAusrichtungDialog() override;

    std::uint32_t AlignFlags = 0;

    TGroupLabel *GroupLabel1; // horizontal
    TGroupLabel *GroupLabel2; // vertical
    QToolButton *LeftButton, *XCenterButton, *RightButton, *BlockButton, *XStretchButton, *XLimitButton;
    QToolButton *TopButton, *YCenterButton, *BottomButton, *YStretchButton, *YLimitButton;
    QCheckBox *ProportionalButtonCheckBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void Translate();
    // The buttons as they stand.
    TAlignmentButtons Buttons() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void OKButtonClick();
    void SetButtons(const TAlignmentButtons &buttons);

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    TAlignmentButtons m_buttons; // kept between showings
};

// The dialog of the program, made on first use.
TAusrichtungDialog &AusrichtungDialog();

} // namespace lx
