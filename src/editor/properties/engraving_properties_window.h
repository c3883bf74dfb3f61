#pragma once
// The engraving-properties window (TGravPropWin, "Gravureigenschaften"):
// engraving type and colours, engraving parameters, cut-out parameters and
// tool path of the marked objects, shown modally. Every showing loads the
// selection afresh; OK writes it back (TEngravingPropertiesModel).
#include <QDialog>

#include <array>
#include <memory>

#include "editor/properties/engraving_properties_model.h"
#include "i18n/language_text_store.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace lx {

class TGravPropWin : public QDialog {
    Q_OBJECT

public:
    explicit TGravPropWin(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TGravPropWin() override;

    TEngravingPropertiesModel &Model() { return m_model; }
    void Translate();
    // Loads the selection into the controls (FormShow).
    void LoadControls();
    // OK: writes and closes; a field out of range keeps the window open.
    void OkButtonClick();

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
    QGroupBox *GroupLabel1, *GroupLabel2, *ColorGroupLabel, *GroupLabel3, *GroupLabel4, *GroupLabel6, *GroupLabel7,
        *GroupLabel8, *ToolPathGroup, *DirectionGroup, *FillGroup;
    QRadioButton *NoneRadioButton, *NormalRadioButton, *BreachRadioButton, *FrameRadioButton;
    std::array<QRadioButton *, 9> RefPointButtons{}; // TopLeft .. BottomRight, hidden
    QLabel *FillColorLabel, *BorderColorLabel, *FillColorPreview, *BorderColorPreview;
    QPushButton *ChangeFillColorButton, *ChangeBorderColorButton;
    QCheckBox *UseBorderColorCheck, *UseFillColorCheck;
    std::array<QLineEdit *, std::size_t(EngraveField::Count)> Edits{};
    std::array<QLabel *, std::size_t(EngraveField::Count)> Labels{};
    QLabel *LabelMMSec1, *LabelMMSec2, *Label15, *Label23, *MassLabel1, *MAssLabel7, *MAssLabel8, *MAssLabel6,
        *MassLabel2, *MassLabel3, *MassLabel4, *MassLabel5;
    QRadioButton *CONoneBtn, *COInBtn, *COOutBtn, *COClockBtn, *COCntClockBtn;
    QComboBox *FillComboBox;
    QPushButton *Button12; // OK
    QPushButton *Button11; // Cancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Build();
    void Pull();
    void Push();
    void PaintSwatches();
    void ChooseColour(bool fill);

    TEngravingPropertiesModel m_model;
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
};

} // namespace lx
