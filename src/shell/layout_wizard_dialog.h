#pragma once
// "Layout-Assistent": four pages that lay a plate out as rows of text
// fields (plate size and frame; rows and their heights; parts of a range
// of rows; the parts' widths and positions). The window mirrors
// TLayoutWizardForm, which holds the values and the handlers; "Fertigstellen"
// creates or updates the layout in the current job.
#include <QDialog>
#include <array>
#include <functional>

#include "i18n/language_text_store.h"
#include "shell/layout_wizard_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace lx {

class TLayoAs : public QDialog {
    Q_OBJECT

public:
    explicit TLayoAs(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Create a new layout (else update the job's wizard layout).
    bool NewLayoutMode = true;
    // Called after the layout was made: fit the plate, repaint, rulers.
    std::function<void()> AfterCreate;
    // The cancel button's caption (the layout command sets text 71).
    void SetCancelCaption(const QString &caption);

    void Translate();
    TLayoutWizardForm &Form() { return m_form; }

    QStackedWidget *const PagesNoteBook;
    QLineEdit *Edit(WizardField field) const { return m_edits[std::size_t(field)]; }
    QRadioButton *const PercentRadioButton;
    QRadioButton *const AbsoluteRadioButton;
    QStackedWidget *const MarginNotebook;
    QRadioButton *const AbsRadioButton;
    QRadioButton *const RelRadioButton;
    QTableWidget *const LineSizeGrid;
    QTableWidget *const ColPropertyGrid;
    QCheckBox *const VTextFieldsCheck;
    QPushButton *const CancelButton;
    QPushButton *const PreviousButton;
    QPushButton *const NextButton;
    QPushButton *const CreateButton;

    void CreateButtonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void Refresh();
    void FillGrids();
    void GoTo(int page);

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    TLayoutWizardForm m_form;
    std::array<QLineEdit *, WizardFieldCount> m_edits{};
    std::array<QLabel *, WizardFieldCount> m_labels{};
    QList<QLabel *> m_unitLabels;
    QList<QLabel *> m_captions;
    bool m_refreshing = false;
    bool m_cancelSet = false;
};

// The one wizard of the program; made on first use (as a child of parent, else of the active window).
TLayoAs &LayoAs(QWidget *parent = nullptr);

} // namespace lx
