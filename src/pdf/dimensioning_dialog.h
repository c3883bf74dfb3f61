#pragma once
// "Bemaßung erstellen": the [DIMENSIONING] options, the dimensioning view of
// the drawing surface and dimensioned PDF sketches of the label or of the
// material, on a frame with a legend and a comment field. Most controls
// store into the options at once (they stay when the window is closed
// without OK); lengths are shown and typed in the job's display unit.
#include <QString>

#include <functional>
#include <vector>

#include "i18n/language_text_store.h"
#include "pdf/dimensioning_sketch.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

namespace lx {

class TDimensioningDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TDimensioningDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TDimensioningDlg() override;

    // Fills, shows modally, stores on OK; the dimensioning view is off
    // afterwards in every case.
    bool Execute();
    void Translate();
    void LoadLegend();
    // The sketch request from the controls.
    TSketchRequest Request() const;

    void RefreshDimensioningButtonClick();
    void CreatePDFSketchButtonClick();
    void SaveAsDefaultButtonClick();
    void SelectPDFButtonClick();
    void ClearFileNameButtonClick();

    // Where the window reaches the program; tests put their own in place.
    std::function<void()> UnmarkAll;
    std::function<void()> RepaintSurface;
    std::function<QString()> ChooseTarget;    // the sketch's file; empty: cancelled
    std::function<QString()> ChooseFrameFile; // the frame PDF; empty: cancelled

    QTabWidget *PageControl;
    QRadioButton *CreateLabelSketchRadioButton, *CreateMaterialSketchRadioButton;
    QComboBox *PaperSizeComboBox, *MaximizeScaleComboBox, *DimModeComboBox;
    QCheckBox *MaximizeLabelSizeCheckbox, *DimGraphicObjCheckBox, *DimTextFrameObjCheckBox, *DimPlateRadiusCheckBox,
        *UseBorderPDFCheck, *UseDrawingMemoCheckBox;
    QLineEdit *DIMLinePosEdit, *DIMObjLinePosEdit, *DIMArrowSizeEdit, *DIMTextHeightPosEdit, *DIMTextHeightPos2Edit,
        *DIMTextHeightSizeEdit, *DrawingBorderBottomEdit;
    QLineEdit *MemoXEdit, *MemoYEdit, *MemoSizeEdit, *MemoWidthEdit, *MemoHeightEdit;
    QPlainTextEdit *DimTextMemo;
    QLabel *PDFBorderLabel;
    QPushButton *SelectPDFButton, *ClearFileNameButton;
    QTableWidget *PDFLegendGrid;
    QPushButton *RefreshDimensioningButton, *CreatePDFSketchButton, *SaveAsDefaultButton;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    struct LengthField {
        QLineEdit *Edit;
        QLabel *Caption;
        std::int32_t *Value;
    };
    std::vector<LengthField> Lengths();
    bool ReadLength(const LengthField &f, std::int32_t &out) const;
    bool StoreControls();
    void ShowPositionEdit();
    void ShowFrameFile();
    std::vector<TLegendRow> GridRows() const;
    void SetGridRows(const std::vector<TLegendRow> &rows);

    TLanguagePropertyDialog &m_store;
    QString m_frameFile;
    QLabel *m_paperLabel, *m_modeLabel, *m_lineLabel, *m_lineDistanceLabel, *m_objDistanceLabel, *m_arrowLabel,
        *m_textSizeLabel, *m_positionLabel, *m_sizeLabel, *m_bottomLabel, *m_memoX, *m_memoY, *m_memoSize,
        *m_memoWidth, *m_memoHeight;
    TranslationStepRegistration m_translation;
};

} // namespace lx
