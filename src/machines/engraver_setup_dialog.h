#pragma once
// "Einstellungen Graviermaschine": machine, start point, origin and vice,
// the switches of the engraving send, and the button to the raster
// settings of pictures and barcodes ("Einstellungen Gravur").
#include <QDialog>

#include <array>
#include <memory>

#include "i18n/language_text_store.h"
#include "machines/engraver_setup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lx {

class TBMJob;
class TProgramOption;

class TEngraveRasterPropDlg : public QDialog {
    Q_OBJECT

public:
    explicit TEngraveRasterPropDlg(QWidget *parent = nullptr,
                                   TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TEngraveRasterPropDlg() override;

    QCheckBox *BMPEngraveAsRasterCheckbox, *BarcodeEngraveAsVectorCheckBox;
    QRadioButton *RasterBlockRadioButton, *RasterHorzRadioButton, *RasterPolyineRadioButton, *RasterDotRadioButton;
    QRadioButton *RasterResolutionBMPSizeCheckbox, *RasterResolutionToolSizeCheckbox,
        *RasterResolutionPresetCheckbox;
    QLineEdit *ResolutionEdit;
    QPushButton *Button1, *Button2, *Button3; // save as default, OK, cancel

    // Modal; on OK the options take the values (nothing is written to the file).
    bool Execute(TProgramOption &options);
    void Translate();
    void Load(const TProgramOption &options);
    // OK: false (with a message, nothing changed) when the preset is no number.
    bool Store(TProgramOption &options);
    // "Als Standard speichern": Store, then the five keys into the settings file.
    bool SaveAsDefault(TProgramOption &options);

private:
    RasterEngraveValues Values() const;

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    QGroupBox *m_options = nullptr, *m_resolution = nullptr;
    QLabel *m_unit = nullptr;
    TProgramOption *m_editing = nullptr;
};

class TEngraverSetupDialog : public QDialog {
    Q_OBJECT

public:
    explicit TEngraverSetupDialog(QWidget *parent = nullptr,
                                  TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TEngraverSetupDialog() override;

    QComboBox *MachineComboBox, *StartPointComboBox;
    QLabel *EngraveAreaLabel;
    QLineEdit *MachineXOrigin, *MachineYOrigin, *SXPosEdit, *SYPosEdit, *RadiusEdit;
    QCheckBox *UseSCheckBox, *EngraveBorderCheckBox, *MachineBufferedMultipleCheckBox, *VertCondensingCheckBox,
        *UseAutoZCheck, *UseRotaryUnitCheck, *UseInsideRingModeCheck, *UseSortColorListCutOutCheckBox,
        *PauseEngravingOnCutCheckBox, *MultiMatrixBorderCutCheck, *SplitLabelCheckBox;
    std::array<QCheckBox *, 5> UseSortColorCheckBoxes{};
    std::array<QLabel *, 5> SortColorPanels{};
    QPushButton *MutliMatrixBorderColorPanel;
    QPushButton *Button1, *OKButton, *CancelButton;

    // Modal over the job and the options; true on OK with the values taken over.
    bool Execute(TBMJob &job, TProgramOption &options);
    void Translate();
    void Load(const TBMJob &job, const TProgramOption &options);
    // OK: false (a message naming the field, nothing changed) for a length that is no number.
    bool Store(TBMJob &job, TProgramOption &options);
    void MachineComboBoxChange();
    void UseSCheckBoxClick();
    TEngraveRasterPropDlg &RasterSettings();

private:
    void ShowArea();
    void PaintCardColour();

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    std::unique_ptr<TEngraveRasterPropDlg> m_raster;
    std::array<QLabel *, std::size_t(EngraverField::Count)> m_lengthLabels{};
    std::array<QLabel *, std::size_t(EngraverField::Count)> m_units{};
    QLabel *m_machineLabel = nullptr, *m_startLabel = nullptr;
    QGroupBox *m_origin = nullptr, *m_vice = nullptr, *m_switches = nullptr, *m_sort = nullptr;
    const TProgramOption *m_options = nullptr;
    TProgramOption *m_editing = nullptr;
    TBMJob *m_job = nullptr;
    std::int32_t m_cardColour = 0;
};

// The one window of the program, created on first use.
TEngraverSetupDialog &EngraverSetupDialog();

} // namespace lx
