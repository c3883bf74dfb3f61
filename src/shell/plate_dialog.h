#pragma once
// "Schild einstellen": the plate of the current job (size, outline, corner
// radius, border line, drawing area), its material and colour from the
// material database, the job's customer, date and comment lines and the
// background picture. The values and the apply step live in
// plate_settings.h; OK checks every field before anything is written.
#include <QPointer>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"
#include "shell/plate_settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabWidget;

namespace lx {

class TColorPanel;

class TPlateDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit TPlateDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Fills the dialog from the current job and the options, shows it
    // modally and applies it on OK. True on OK.
    bool Execute();
    void Translate();

    QTabWidget *const PageControl;
    QLineEdit *const BreiteEdit;
    QLineEdit *const HoeheEdit;
    QRadioButton *const RectRadioButton;
    QRadioButton *const ElliRadioButton;
    QLineEdit *const UmrandungsRadiusEdit;
    QLineEdit *const BorderCutToolSizeEdit;
    QLineEdit *const BorderAllowanceEdit;
    QCheckBox *const UmrandungCheck;
    QCheckBox *const UseBorderToolCorrCheckBox;
    TColorPanel *const BorderLineColorPreview;
    QPushButton *const ChangeBorderLineColorButton;
    QRadioButton *const EqualRadioButton;
    QRadioButton *const AbsoluteRadioButton;
    QRadioButton *const PercentRadioButton;
    QStackedWidget *const MarginNotebook;
    QLineEdit *const LeftEdit;
    QLineEdit *const RightEdit;
    QLineEdit *const Topedit;
    QLineEdit *const Bottomedit;
    QLineEdit *const EqualMarginEdit;
    QLineEdit *const WidthPercentEdit;
    QLineEdit *const HeightPercentEdit;
    QLineEdit *const CustomNameEdit;
    QLineEdit *const DateEdit;
    QComboBox *const MaterialTypeComboBox;
    QComboBox *const MaterialColorComboBox;
    QLabel *const MaterialCommentLabel;
    QPlainTextEdit *const CommentMemo;
    QCheckBox *const UseBackgroundPicCheck;
    QPushButton *const LoadBackgroundPicButton;
    QSlider *const AlphaTrackBar;
    QCheckBox *const ShowCommentHintCheckBox;

    // The values the dialog holds (for tests and the handlers).
    const TPlateDialogValues &Values() const { return m_values; }

    void ChangeBorderLineColorButtonClick();
    void LoadBackgroundPicButtonClick();
    void MaterialTypeComboBoxChange(int index);
    void MaterialColorComboBoxChange(int index);

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    void ShowValues();
    void ShowMaterialLists();
    void GatherValues();
    void ShowBackgroundCaption();
    void ShowMarginPage();
    QLineEdit *FieldEdit(PlateField field) const;

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    TPlateDialogValues m_values;
    bool m_filling = false;
    QList<QLabel *> m_unitLabels;
    QLabel *m_labels[40] = {};
    QGroupBox *m_groups[4] = {};
};

// The one plate dialog of the program; made on first use (as a child of parent, else of the active window).
TPlateDialog &PlateDialog(QWidget *parent = nullptr);

} // namespace lx
