#pragma once
// "Objektvorgaben": the values new objects take over (font, text fitting,
// engraving type, reference point, colours, layout, drills) and a number of
// program-wide options (prices, imports, hatch fill, curve resolution,
// laser control, printer extras, output sorting, barcode module). Every
// opening refills the controls from the options; OK writes them back into
// the options (not into the settings file) and lets the main window take
// them over through AfterStore.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QTabWidget;
class QToolButton;
class QWidget;

namespace lx {

struct TProgramOptionValues;
class TColorPanel;

class TStandardWin : public BaseDialog {
    Q_OBJECT

public:
    explicit TStandardWin(TProgramOptionValues &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                          QWidget *parent = nullptr);

    // What the window needs of the program; each may stay empty.
    std::function<QStringList()> EngravingFonts;  // the installed engraving fonts
    std::function<QStringList()> TrueTypeFonts;   // empty: the system's font families, sorted
    // The preview picture of an engraving font (beside it or in the cache); empty: beside it.
    std::function<QString(const QString &fontFile)> FontPreviewFile;
    // The main window's font dialog: the chosen family, nothing when cancelled.
    std::function<std::optional<QString>(const QString &current)> ChooseFont;
    std::function<void()> ApplyTextFonts;        // after the text-list font changed
    // After OK stored the options: object defaults into the default object,
    // kerning menu items, objects rebuilt, drill fields, repaint.
    std::function<void()> AfterStore;

    // OK: stores, closes, then AfterStore.
    void accept() override;
    void FillFontList(bool trueType, const QString &fontName);
    void Translate();

    QTabWidget *PageControl1;
    QWidget *Page1, *Page2, *Page3, *Page4, *Page5, *Page6, *TabSheet1, *OutPutTabSheet, *TabSheet3,
        *SpecPrinterTabSheet;

    // Page1
    QToolButton *TrueTypeSpeedButton, *EngraveFontButton, *BoldButton, *ItalicButton, *UnderlineButton,
        *TiefStelleButton, *HochStellenButton;
    QComboBox *FontComboBox;
    QLabel *FontPreviewPaintBox;
    QLineEdit *Schrifthoehe, *Zeileabstandedit, *CharDistanceEdit, *UpCharSizeEdit, *UpCharPosEdit,
        *DownCharSizeEdit, *DownCharPosEdit, *UnderlinePosEdit, *AnzFuellLinien;
    QCheckBox *ManKerningCheckBox, *SelfKerningCheckBox;
    QLabel *MassLabel1, *Label5, *Label9, *Label10, *Label4, *Label19, *Label20, *Label23, *Label24, *Label25,
        *Label21, *Label22, *Label26, *Label27, *Label28, *Label34;
    QGroupBox *GroupLabel1, *GroupLabel2, *GroupLabel3, *GroupLabel4, *GroupLabel8, *GroupLabel12, *GroupLabel18;

    // Page2
    QToolButton *XStretchButton, *XLimitButton, *YStretchButton, *YLimitButton, *LeftButton, *XCenterButton,
        *RightButton, *TopButton, *YCenterButton, *BottomButton, *IndSpeedButton, *AllEqSpeedButton,
        *SizeEqSpeedButton;
    QCheckBox *TMProportionalCheckBox, *UseKerning;
    QLineEdit *IdealWidthEdit, *ThineLineWidthEdit, *MiddleLineWidthEdit, *ThickLineWidthEdit;
    QLabel *Label8, *Label30, *Label11, *Label33, *Label29, *Label14, *ThinLineLabel, *MidLineLabel,
        *ThickLineLabel;
    QGroupBox *GroupLabel5, *GroupLabel6, *GroupLabel10, *TextborderGroupLabel;

    // Page3
    QRadioButton *NoRadioButton, *NormRadioButton, *BreachRadioButton;
    std::array<QRadioButton *, 9> RefPointButtons; // TopLeft ... BottomRight
    QCheckBox *UseFillColorCheck, *UseBorderColorCheck;
    TColorPanel *FillColorPreview, *BorderColorPreview;
    QToolButton *ChangeFillColorButton, *ChangeBorderColorButton;
    QLabel *Label12, *FillColorLabel, *BorderColorLabel;
    QGroupBox *GroupLabel9, *ColorGroupLabel;

    // Page4
    QLineEdit *LRMarginEdit, *TBLayoOffsetEdit, *TBLayoMultiEdit, *AnzLines, *TextAntALL, *AnzColums, *FromLine,
        *ToLine;
    QCheckBox *LayoutModeCheck;
    QLabel *UnicodeFontLabel, *Label1, *Label2, *Label3, *Label15, *Label16, *Label17, *Label18;
    QToolButton *ChangeUnicodeFontButton;
    QGroupBox *GroupLabel7, *LayoutGroupLabel, *UnicodeFontGroupLabel;

    // Page5
    QRadioButton *PointRadioButton, *CircleRadioButton, *CutoutRadioButton;
    std::array<QToolButton *, 5> DrillLayoutButtons; // DrillLayout1SpeedButton ... 5
    QLineEdit *CutterEdit, *DrillMeasEdit, *DrillDistanceEdit;
    QLabel *Label36, *Label37, *DrillDistanceLabel, *Label38, *Label39, *Label47;
    QGroupBox *GroupLabel13, *GroupLabel14, *GroupLabel15;

    // Page6
    QLineEdit *MachinepriceEdit, *CutterPriceEdit, *MaterialPriceEdit, *HPGLFacEdit, *OverlapEdit, *OptimizationEdit;
    QCheckBox *PriceCheckBox, *BMPOptmizeCheckbox;
    QSlider *CurveResTrackBar;
    QLabel *CurveResLabel, *Label40, *Label41, *Label42, *Label43, *Label44, *Label45, *Label48, *ResolutionLabel,
        *OverlapLabel, *OptimizationLabel, *PercentageofCutterWidthLabel1, *PercentageofCutterWidthLabel2;
    QGroupBox *GroupLabel16, *GroupLabel11, *GroupLabel19, *ResolutionGroupLabel, *HatchFillGroupLabel;

    // TabSheet1 "Extras"
    QLineEdit *WMFResEdit, *StepResolutionEdit, *CABBorderXCorrEdit, *VarPageSizeCorrEdit;
    QCheckBox *ImportWmfAsBMPCheckBox, *UseGraphicErrorBitmapCheckbox, *CreateLaserHPGLCheck, *USECABBorderCorrCheck,
        *UseAdvancedMachineCommandsCheck, *UsePrinterBorderCheckBox, *UsePrintPageSizeCheck, *SaveAs186CheckBox,
        *UseRV2PrinterSettingsCheckBox;
    QRadioButton *NoScaleRadioButton, *ProportionalScaleRadioButton, *NonProportionalScaleRadioButton;
    QLabel *Label54, *Label55, *Label56, *KorrVarPagesLabel;
    QGroupBox *GroupLabel23, *GroupLabel24, *VariableGraphicImportGroupLabel, *EngravingMachineGroupLabel,
        *CABExtraGroupLabel, *PrinterExtraGroupLabel, *FileFormatGroupLabel;

    // OutPutTabSheet
    QLineEdit *HPGLScaleEdit;
    QCheckBox *UseSortColorListCutOutCheckBox, *PauseEngravingOnCutCheckBox, *MultiMatrixBorderCutCheck;
    std::array<TColorPanel *, 5> SortColorPanels;
    std::array<QCheckBox *, 5> UseSortColorCheckBoxes;
    std::array<QLabel *, 5> SortGroupLabels; // Group1Label ... Group5Label
    TColorPanel *MutliMatrixBorderColorPanel;
    QComboBox *TextRenderTypeComboBox;
    QLabel *ScaleTLLabel, *TTRenderingLabel;
    QGroupBox *TrumpfLaserGroupLabel, *SortGroupLabel, *TrueTypeGroupLabel;

    // TabSheet3 "Barcode"
    QCheckBox *BarcodeModuleVersionCheckBox, *ClearSpacesFromBarcodeCheckBox, *TMStretchBarcodeAllwaysCheckBox,
        *CreateBCOnRealDataCheckbox, *UseBCErrorBitmapCheckbox, *UseBCESCSymbolsCheckbox;
    QLineEdit *KlartextDistanceEdit;
    QComboBox *GS1BracketDatamatrixComboBox;
    QLabel *DistanceKlarTextLabel, *GS1BorderLabel;
    QGroupBox *GS1GroupLabel;

    // SpecPrinterTabSheet
    QCheckBox *ConfrimFileDevModeCheckBox, *SendPaperSizeCheckBox, *CABSpecCheckBox, *UseCABV2DriverCheckBox;
    QGroupBox *PrinterInfoGroupLabel, *CABGroupLabel;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    void BuildFontPage();
    void BuildFittingPage();
    void BuildEngravingPage();
    void BuildLayoutPage();
    void BuildDrillPage();
    void BuildOtherPage();
    void BuildExtrasPage();
    void BuildOutputPage();
    void BuildBarcodePage();
    void BuildPrinterPage();
    void SetLeaveChecks();
    void ShowFontPreview(const QString &entry);
    void SortColorPanelClick(int group);

    TProgramOptionValues &m_options;
    TLanguagePropertyDialog &m_store;
    bool m_fontListTrueType = false;
    bool m_stored = false;
    TranslationStepRegistration m_translation;
};

} // namespace lx
