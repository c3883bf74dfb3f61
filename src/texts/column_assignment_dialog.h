#pragma once
// "Layoutzuordnung": which text-list columns a variable text takes, in
// which order, with which fixed texts, and how the columns of a row are
// joined. Made once for the program's run; the settings stay between uses.
// The logic is TLayoutOrderLogic (column_assignment.h); the other windows
// of the text list's tools are in text_list_tool_dialog.h.
#include <QDialog>

#include <functional>

#include "i18n/language_text_store.h"
#include "texts/column_assignment.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lx {

class TSelectLayoutOrder : public QDialog {
    Q_OBJECT

public:
    explicit TSelectLayoutOrder(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    TLayoutOrderLogic Logic;
    // With Logic.ApplyToSelection: reads the selected variable text's
    // settings (false: there is none, the kept ones are shown) and writes
    // them into the selected variable texts after OK.
    std::function<bool(TColumnSettings &settings)> ReadSelection;
    std::function<void(const TColumnSettings &settings)> WriteSelection;
    // The options' separator (PROGRAM DIVSTRING).
    std::function<QString()> DivString;

    // Prepares, shows modally and applies; true after OK.
    bool Execute();
    // The controls for the settings (Execute's first step), and OK's step;
    // Accept returns false (and says which item) for an invalid list.
    void Prepare();
    bool Accept();
    void Translate();

    QLabel *const UseColsLabel;
    QLineEdit *const UseColsEdit;
    QLabel *const ColHeaderLabel;
    QComboBox *const TextListColsComboBox;
    QPushButton *const AddColNameButton;
    QGroupBox *const SeparatorRadioGroup;
    QRadioButton *const LineBreakRadio;
    QRadioButton *const SeparatorRadio;
    QRadioButton *const NoJoinRadio;
    QComboBox *const LFDelimiterComboBox;
    QLineEdit *const ZeilenTrennEdit;
    QComboBox *const SeparationComboBox;
    QLineEdit *const SeparationStrEdit;
    QCheckBox *const TLUseManualDivStrCheckBox;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

private:
    TLayoutOrderForm ReadForm() const;
    void ShowForm(const TLayoutOrderForm &form);
    void EnableEdits();

    TLanguagePropertyDialog &m_store;
    TLayoutOrderForm m_form;
    TranslationStepRegistration m_translation;
};

} // namespace lx
