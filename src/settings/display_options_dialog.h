#pragma once
// "Anzeige": measuring unit, display resolution, colours, line type,
// roll-up behaviour and the text-list layout. OK copies every control into
// its option; the text-list buttons act on the text list at once and write
// their keys into the settings file at once, whatever the dialog's end.
#include <QList>
#include <QString>
#include <functional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lx {

struct TProgramOptionValues;
class TColorPanel;

class TDisplaySetupWin : public BaseDialog {
    Q_OBJECT

public:
    explicit TDisplaySetupWin(TProgramOptionValues &options, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                              QWidget *parent = nullptr);

    // The main window's text list: the widths of its columns 1..last, and
    // setting them. Empty: no text list.
    std::function<QList<int>()> TextListColumnWidths;
    std::function<void(const QList<int> &widths)> SetTextListColumnWidths;
    // Writes a key of section TEXTLIST into the settings file at once.
    std::function<void(const QString &key, const QString &value)> WriteTextListKey;
    // Whether the options equal the settings file (the "Standard" mark).
    std::function<bool()> OptionsAreDefault;
    // The screen fonts offered for the text list; empty: the system's.
    std::function<QStringList()> ScreenFonts;

    // Fills, shows modally; true after OK stored the controls.
    bool EditDisplayOptions();
    void Translate();

    void ResetTextListLayoutToDefaultButtonClick();
    void SaveTextListLayoutAsDefaultButtonClick();
    void SetDefaultToAllButtonClick();
    void SaveColWidthAsDefaultButtonClick();

    QTabWidget *PageControl;
    QWidget *Page1, *Page2, *Page3, *Page4, *TabSheet1, *Page5, *TextListTabSheet;
    QLabel *Label1, *UseDefaultLabel;
    QRadioButton *MMRadioButton, *CMRadioButton, *InchRadioButton;
    QComboBox *ResolutionComboBox, *LineTypeComboBox, *TLFontNameComboBox;
    QCheckBox *ModeCheckBox, *ToolSim, *ShowTextFrames, *DynamicCheckBox;
    TColorPanel *SurfacecolorPanel, *SubStrateColorPanel, *BreachColorPanel, *NoEngraveColorPanel, *ProgramColorPanel,
        *LineTypeColorInPanel, *LineTypeColorOutPanel, *WorkspaceColorPanel, *MenueColorPanel, *ToolBarColorPanel;
    QPushButton *SurfaceButton, *SubstrateButton, *BreachColorButton, *NoEngraveColorButton, *ProgramColorButton,
        *LineTypeInColorButton, *LineTypeOutColorButton, *Button1, *Button2, *Button3, *Button4;
    QLineEdit *RollUpDelayEdit, *TLDefaultColWidthEdit, *CharMapCellSizeEdit;
    QPushButton *SetDefaultToAllButton, *SaveColWidthAsDefaultButton, *SaveTextListLayoutAsDefaultButton,
        *ResetTextListLayoutToDefaultButton;
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
        *DefaultWidthLabel, *WorkspaceLabel, *MenueLabel, *ToolBarLabel, *TLFontNameLabel, *CharMapCellSizeLabel;
    QGroupBox *GroupLabel1, *GroupLabel2, *GroupLabel3, *GroupLabel4, *GroupLabel5, *GroupLabel6, *GroupLabel7,
        *GroupLabel8, *GroupLabel9, *TextListGroupLabel;

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    void Info224();

    TProgramOptionValues &m_options;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
