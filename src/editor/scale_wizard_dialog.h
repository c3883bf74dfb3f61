#pragma once
// "Skalen-Assistent": four pages over the scale generator of
// scale_wizard.h. The last page's cancel button becomes the finish button,
// which makes the scale in CurrentJob. The settings live as long as the
// window; scale files save and load them.
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/scale_wizard.h"
#include "i18n/language_text_store.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace lx {

class TColorPanel;

class TScaleWizDlg : public QDialog {
    Q_OBJECT

public:
    explicit TScaleWizDlg(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TScaleWizDlg() override;

    QLabel *Label34, *Label1;
    QStackedWidget *PageControl1;
    // Page 1.
    QRadioButton *HorizontalRadioButton, *VerticalRadioButton, *DialRadioButton;
    QWidget *HorizontalPanel, *VerticalPanel, *DialPanel;
    QLineEdit *WidthEdit, *HeightEdit, *RadiusEdit, *StartAngleEdit, *EndAngleEdit;
    // Page 2.
    QRadioButton *TopLineButton, *MiddleLineButton, *BottomLineButton, *NoLineButton;
    QCheckBox *DrawScaleBaseLineCheckBox;
    QLineEdit *StartValueEdit, *EndValueEdit, *StepEdit, *TextStepEdit, *NoOfSegmentsEdit;
    QRadioButton *TextStepRadioButton, *SegmentsRadioButton;
    QWidget *SegmentPanel;
    QComboBox *CenterTextComboBox;
    // Page 3.
    QCheckBox *UseLLinesCheckBox, *UseMLinesCheckBox, *UseSLinesCheckBox, *UseScaleLineCheckbox;
    QLineEdit *LLinePosEdit, *MLinePosEdit, *LargeLineEdit, *MiddleLineEdit, *SmallLineEdit, *LineWidthEdit;
    TColorPanel *LineColorPanel;
    // Page 4.
    QCheckBox *UseScaleLabelCheckbox, *FixedCharDistanceCheckBox;
    QRadioButton *TrueTypeButton, *EngravingFontButton;
    QComboBox *FontComboBox;
    QLabel *FontPreviewPanel;
    QLineEdit *CharHeightEdit, *CharDistanceEdit;
    TColorPanel *TextColorPanel;
    QComboBox *VerHorTextRotationAngleComboBox, *DialTextRotationAngleComboBox;
    // Buttons.
    QToolButton *SaveFileButton, *SpeedButton1;
    QPushButton *PreviousButton, *NextButton, *CancelButton;

    // Shows page 1 modally; true when a scale was made.
    bool Execute();
    void Translate();
    // Fills the fields from the settings.
    void ShowSettings();
    // The fields as settings; nothing (with a message naming the field,
    // which gets the focus) when one holds no number.
    std::optional<TScaleData> ReadSettings();
    const TScaleData &Settings() const { return m_data; }
    void SetSettings(const TScaleData &data);

    void NextButtonClick();
    void PreviousButtonClick();
    // Finish on the last page (makes the scale), otherwise close.
    void CancelButtonClick();
    // Save and load through the file dialogs.
    void SaveFileButtonClick();
    void SpeedButton1Click();
    // The preview beside the open font list for entry index.
    void ShowFontPreview(int index);
    void HideFontPreview();
    bool Created() const { return m_created; }

    // The file dialogs, installed by the main window: the path chosen for
    // the filter in the folder, empty when cancelled. Unset: cancelled.
    using FileChooser = std::function<QString(const QString &filter, const QString &folder)>;
    FileChooser ChooseSaveFile, ChooseOpenFile;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void KindChanged();
    // The fonts of the chosen kind; select, else fallback, else the first.
    void FillFontList(const QString &select, const QString &fallback = {});
    QLabel *Text(int number, QWidget *parent);
    QLabel *Unit(QWidget *parent, bool degrees = false);
    void FocusField(QWidget *field);
    QString FontListSelection() const;
    QString FileFilter() const;

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    TScaleData m_data;
    std::vector<std::pair<QLabel *, int>> m_texts;
    std::vector<std::pair<QLabel *, bool>> m_units;
    bool m_created = false;
};

} // namespace lx
