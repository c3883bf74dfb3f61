#pragma once
// "Parameter": the engraving and cut-out values of the current job's plate,
// the named parameter sets (choose, save, delete), the machine origin and
// start point, the vice, the engraving-machine switches and the G-code
// options. OK applies the values to the plate, the objects and the options
// (not to the settings file); saving and deleting sets act at once.
#include <QString>
#include <functional>

#include "i18n/language_text_store.h"
#include "model/engrave_parameters.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace lx {

class TProgramOption;

class TGravParaWin : public BaseDialog {
    Q_OBJECT

public:
    explicit TGravParaWin(TProgramOption &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                          QWidget *parent = nullptr);

    // Asked at OK when some objects have parameters of their own: true
    // applies the values to all objects. Empty: the error-icon question.
    std::function<bool()> ApplyToAllObjects;
    // After OK: the main window applies the options and repaints.
    std::function<void()> AfterStore;

    void ShowParameters(const TEngraveParameters &r);
    TEngraveParameters ReadParameters() const;
    void MatTypeComboChange();
    void SaveParaButtonClick();
    void DeleteParaButtonClick();
    void UseSCheckBoxClick();
    void accept() override;
    void Translate();

    QLabel *Label1, *Label7, *UseDefaultLabel;
    QComboBox *MatTypeCombo;
    QToolButton *SaveSpeedButton, *DelSpeedButton;
    QTabWidget *PageControl;
    QWidget *GravParaTabSheet, *CutOutParaTabSheet, *StartParaTabSheet, *MachineSheet, *TabSheet1;

    QLineEdit *EditVorschub, *EditAufsetzGe, *EditVerz, *EditHubHoehe, *EditSenktiefe, *WerkzeugBreiteEdit,
        *DBMaterialstaerkeE, *DBHubhoeheE, *DBDurchlauftiefeE, *AnzDBDurchlEdit, *DBVorschubE, *DBAufsetzgeschwE,
        *DBVerzoegerungE, *MachineXOrigin, *MachineYOrigin, *SXPosEdit, *SYPosEdit, *RadiusEdit, *SpindleSpeedEdit,
        *GCodeTableHeightEdit, *GCodeTableWidthEdit;
    QComboBox *StartPointComboBox, *GCodeCoorComboBox, *GCodeToolChangerModeComboBox;
    QCheckBox *UseSCheckBox, *UseAutoZCheck, *UseRotaryUnitCheck, *UseInsideRingModeCheck, *UseViceCorrCheck,
        *EngraveBorderCheckBox, *MachineBufferedMultipleCheckBox, *VertCondensingCheckBox, *GCodeCoolingCheckBox,
        *GCodeSprayCoolingCheckBox, *GCodeSwarfRemovalCheckBox, *GCodeMoveXYFirstCheckBox, *GCodeUseZForPowerCheckBox;
    QRadioButton *TopLeftRadioButton, *CenterRadioButton, *TopCenterRadioButton;
    QLabel *LabelVorschub, *LabelAufSetzGe, *LabelMMSec1, *Labelmmsec2, *LabelHubHoehe, *LabelSenktiefe, *Labelmm1,
        *Labelmm2, *Labelmm3, *Label5, *LabelVerz, *Labelsec1, *Label2, *Masslabel1, *Label4, *MassLabel2, *Label3,
        *MassLabel3, *Label12, *Label13, *MassLabel4, *MassLabel5, *Label10, *Label11, *Label6, *Label8,
        *MassLabel01, *MassLabel02, *Label9, *Label14, *Label15, *RadiusLabel, *Label16, *Label18, *Label19, *Label20,
        *Label21, *Label23, *Label24;
    QGroupBox *GroupLabel1, *GroupLabel2, *GroupLabel4, *GroupLabel5, *GroupLabel6, *GroupLabel7, *GroupLabel8,
        *GroupBox1, *FunktionGroupLabel, *OptionGroupLabel, *GCodeTableGroupLabel;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    void SetUnitLabels();
    void ShowPassCount();
    void PassCountLeft();
    void SetLeaveChecks();
    void ShowSet(int number);

    TProgramOption &m_options;
    TLanguagePropertyDialog &m_store;
    bool m_stored = false;
    TranslationStepRegistration m_translation;
};

} // namespace lx
