#pragma once
// "Editoreinstellungen": grid, nudge steps, the delimiters of variable
// texts and print and backup switches. The grid fields come from the
// options when the window is made and from the live grid at every showing.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace lx {

struct TProgramOptionValues;

class TEditOptWin : public BaseDialog {
    Q_OBJECT

public:
    explicit TEditOptWin(TProgramOptionValues &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                         QWidget *parent = nullptr);

    struct TGridState {
        std::int32_t stepX = 0, stepY = 0; // model units
        bool snap = false;
    };
    // The drawing surface's grid as it is now; empty: the options.
    std::function<std::optional<TGridState>()> LiveGrid;
    // Whether the grid options equal the settings file (the "Standard" mark).
    std::function<bool()> OptionsAreDefault;
    // After OK stored: the grid and rulers take the options, repaint.
    std::function<void()> AfterStore;

    void accept() override;
    void Translate();
    void LFDelimiterComboBoxChange();
    void OCDelimiterComboBoxChange();

    QTabWidget *TabbedNotebook1;
    QWidget *GridPage, *StepPage, *DelimiterPage, *OtherPage;
    QLabel *Label1, *UseDefaultLabel, *HorLabel, *VerLabel, *MassLabel1, *MassLabel2, *Label2, *Label3, *Label4,
        *Label5, *Label6, *Label7, *GridPointSizeLabel;
    QLineEdit *HorEdit, *VerEdit, *SStepXEdit, *SStepYEdit, *LStepXEdit, *LStepYEdit, *ZeilenTrennEdit,
        *ObjektTrennEdit;
    QCheckBox *RasterCheck, *ShowGrid, *UsePlateMarginCheckBox, *ShowPrinterSettingsCheckBox,
        *UseBackgroundPrintCheckbox, *ShowMaterialLayoutSetupCheckBox, *AdjustMaterialSizeToPlateSizeCheckBox,
        *ResetPrinterCounterOnTLDeleteCheckBox, *ResetPrinterCounterOnPrintCheckBox,
        *ResetPrinterCounterOnDateChangeCheckBox, *ResetNoOfCopiesCheckBox, *UseCurrentDirCheckBox,
        *RemoveQuoteCheckBox, *SaveJobOnPrintingCheckBox, *SaveBackupCheckBox, *CompleteBackUpCheckBox;
    QComboBox *GridPointSizeComboBox, *LFDelimiterComboBox, *OCDelimiterComboBox;
    QRadioButton *RulerOrignLeftTop, *RulerOrignLeftBottom;
    QGroupBox *GroupLabel1, *GroupLabel2, *GroupLabel3, *GroupLabel4, *GroupLabel5, *GroupLabel6,
        *EditorGroupLabel, *RulerOrignGroupLabel;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    void FillDelimiterList(QComboBox *combo);
    bool GridSizeCheck(QString &text, bool horizontal);

    TProgramOptionValues &m_options;
    TLanguagePropertyDialog &m_store;
    TGridState m_grid;
    bool m_stored = false;
    TranslationStepRegistration m_translation;
};

} // namespace lx
