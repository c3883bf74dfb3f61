#pragma once
// "Bohrungsassistent": two pages (kind and shape of the holes; their
// layout) over the layout generator of drill_layout.h. Finishing creates
// the holes in CurrentJob, marked, and keeps the choices as defaults.
#include <QDialog>

#include <memory>
#include <optional>

#include "editor/drill_layout.h"
#include "i18n/language_text_store.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace lx {

class TDrillWizard : public QDialog {
    Q_OBJECT

public:
    explicit TDrillWizard(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TDrillWizard() override;

    QStackedWidget *WizardPagesNotebook;
    QComboBox *DrillTypeCheckBox;
    QRadioButton *PointRadioButton, *CircleButton, *SlotButton;
    QLineEdit *CircleMarkEdit, *SlotDrillWidthEdit, *SlotDrillHeightEdit, *DrillToolEdit;
    QCheckBox *ToolWidthLabelCheckBox;
    QRadioButton *AutoDrillLayoutRadioButton, *ManualDrillLayoutRadioButton;
    QStackedWidget *DrillLayoutNotebook;
    QToolButton *LayoutButtons[6]; // DrillLayout1SpeedButton .. 5, CircleLaySpeedButton
    QStackedWidget *AutoLayTypeNoteBook; // Normal, Circles, Slot
    QLineEdit *DrillDistanceEdit, *NumDrillsEdit, *RadiusEdit, *DrillDistanceXEdit, *DrillDistanceYEdit;
    QLineEdit *DrillsEdit;
    QTableWidget *DrillStringGrid;
    QPushButton *PreviousButton, *NextButton, *CreateButton, *CancelButton, *SaveAsDefaultButton;

    // Presets the controls from the defaults, shows the first page
    // modally; true when holes were created.
    bool Execute();
    void Translate();
    // Reads every field; nothing, with the field focused and a message,
    // when one holds no number.
    std::optional<TDrillWizardInput> ReadInput();
    // Creates the holes; false (the wizard stays open) on a bad field.
    bool CreateButtonClick();
    // The controls into the defaults of the options (in memory).
    void StoreDefaults(const TDrillWizardInput &input);
    void ShowPage(int page);
    int CurrentPage() const;
    bool Created() const { return m_created; }

private:
    void LoadDefaults();
    void UpdateShapeFields();
    void SetRowCount(int rows);
    QLabel *Label(int text);

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    QButtonGroup *m_layoutGroup = nullptr;
    std::vector<std::pair<QLabel *, int>> m_labels;
    std::vector<QLabel *> m_unitLabels;
    QLabel *m_toolUnit = nullptr;
    bool m_created = false;
};

} // namespace lx
