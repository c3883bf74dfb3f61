#pragma once
// "Laserparameter": the current job's laser parameter set, and the named
// sets of laserpara.ini in the program folder (load, save, delete). The set
// "Standard" cannot be deleted.
#include <QString>

#include "i18n/language_text_store.h"
#include "model/laser_parameter_set.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace lx {

struct TProgramOptionValues;

class TLaserparameter : public BaseDialog {
    Q_OBJECT

public:
    explicit TLaserparameter(TProgramOptionValues &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                             QWidget *parent = nullptr);

    // laserpara.ini of the program folder.
    QString SetsFile() const;
    void UpdateComboBox();
    void DisplayMatSet();
    // The set the controls show (name from the combo box); nothing when a
    // number field holds no integer (the box has been shown).
    std::optional<TLaserParameterSet> ReadMatSet();
    void LaserMat_ComboBoxSelect();
    void SaveButtonClick();
    void DeleteButtonClick();
    const TLaserParameterSet &WorkingSet() const { return m_working; }
    void Translate();

    QLabel *MaterialLabel;
    QComboBox *LaserMat_ComboBox, *DPI_Combo;
    QPushButton *SaveButton, *DeleteButton;
    QScrollBar *Raster_PowerScrollBar, *Raster_SpeedScrollBar, *Vektor_PowerScrollBar, *Vektor_SpeedScrollBar;
    QLabel *Raster_PowerLabel, *Raster_SpeedLabel, *Vektor_PowerLabel, *Vektor_SpeedLabel;
    QLineEdit *RasterFreqEdit, *VektorFreqEdit, *EditAnzDurch, *EditRasterFocusKorr, *EditVectorFocusKorr,
        *NoOfCopiesEdit, *KorrEdit, *SpoolSizeEdit;
    QCheckBox *DoRaster_CheckBox, *DoVektor_CheckBox, *Do_AutoFocus_CheckBox, *BlackWhiteCheck;
    QGroupBox *RasterGroupBox, *VektorGroupBox, *OptionGroupBox, *CopiesGroupBox;
    QLabel *RasterPowerCaption, *RasterSpeedCaption, *RasterFreqCaption, *RasterFocusCaption, *VektorPowerCaption,
        *VektorSpeedCaption, *VektorFreqCaption, *PassesCaption, *VektorFocusCaption, *CopiesCaption, *KorrCaption,
        *SpoolSizeCaption, *DpiCaption;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TProgramOptionValues &m_options;
    TLanguagePropertyDialog &m_store;
    TLaserParameterSet m_working = TLaserParameterSet::Zeroed();
    TranslationStepRegistration m_translation;
};

} // namespace lx
