#pragma once
// The barcode properties dialog (TZintModuleSettings, "Eigenschaften
// Barcode"): the symbology of a barcode object with its options, module
// sizes, colours and human-readable text, or the sizes and dot shape of a
// dot-matrix text. It works on a copy of the object and of the two barcode
// options; only OK puts them back.
#include <QDialog>

#include <memory>

#include "editor/properties/barcode_type_choice.h"
#include "i18n/language_text_store.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lx {

class TZintModuleSettings : public QDialog {
    Q_OBJECT

public:
    explicit TZintModuleSettings(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TZintModuleSettings() override;

    // Shows the dialog for object; true when confirmed with OK (object then
    // holds the new settings and the program options the two barcode options).
    bool Execute(TBMObject &object);

    QComboBox *BarcodeTypeComboBox;
    QLabel *BarcodeTypeLabel;
    QWidget *BarcodeOptionsPanel;
    QGroupBox *OptionsGroupBox;
    QLineEdit *BarCodePixelSizeEdit, *ModulWidthEdit;
    QGroupBox *EncodingGroupBox;
    QRadioButton *StandardRadioButton, *GS1RadioButton, *HIBCRadioButton, *SubsetCRadioButton;
    QGroupBox *ExtrasGroupBox;
    QWidget *CheckSumPanel;
    QCheckBox *CalcCheckSumCheckBox;
    QWidget *HeightPropPanel;
    QLabel *HeightPropLabel;
    QComboBox *HeightPropComboBox;
    QLabel *ECILabel;
    QComboBox *ECIComboBox;
    QGroupBox *ExtrasQRCodeGroupBox;
    QRadioButton *QRSizeRadioButton, *QRLevelRadioButton;
    QComboBox *QRSizeComboBox, *QRLevelComboBox;
    QGroupBox *DataMatrixGroupBox;
    QLabel *DataMatrixSizeLabel;
    QComboBox *DataMatrixSizeComboBox;
    QGroupBox *KlartextGroupBox;
    QCheckBox *ShowBarCodeTextCheck, *ViewCheckSumCheckBox;
    QLabel *FontLabel;
    QComboBox *FontComboBox;
    QLineEdit *FontSizeEdit, *KlartextDistanceEdit;
    QGroupBox *KlarTextFontPanel;
    QLineEdit *DotSizeEdit, *LetterDistanceEdit, *RasterSizeEdit;
    QLabel *DotShapeLabel;
    QComboBox *DotShapeComboBox;
    QGroupBox *ColorGroupBox;
    QLabel *FGColorLabel, *BGColorLabel, *FGColorPreview, *BGColorPreview;
    QPushButton *ChangeFGButton, *ChangeBGColorButton;
    QPushButton *OKButton, *CancelButton;

    void Translate();
    // The state the controls show (for tests and the window's own use).
    const TBarcodeDialogState &State() const { return m_state; }
    const TBMObject &WorkingCopy() const { return m_work; }

private:
    void BarcodeTypeChanged();
    void ChangeFGButtonClick();
    void ChangeBGColorButtonClick();
    void OKButtonClick();
    void Push();
    void Pull();
    QLineEdit *Edit(BarcodeLengthField field) const;

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    TBMObject m_work;
    TBarcodeDialogState m_state;
    TBarcodeOptionCopies m_options;
    TLengthUnit m_unit;
    bool m_pulling = false;
};

// The dialog of the program, made on first use.
TZintModuleSettings &ZintModuleSettings();

} // namespace lx
