#pragma once
// "Symbol - Assistent": one character of a symbol font, chosen from a list
// drawn in that font, placed as a one-character TrueType text.
#include <QDialog>

#include <memory>

#include "i18n/language_text_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lx {

// The font the list starts with: the first installed of the usual symbol
// fonts, else the default font.
QString DefaultSymbolFont();

class TSymbolWizWin : public QDialog {
    Q_OBJECT

public:
    explicit TSymbolWizWin(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TSymbolWizWin() override;

    QLabel *Label1, *Label2, *MassLabel;
    QComboBox *SymbolFontComboBox;
    QListWidget *SymbolListBox;
    QLineEdit *HeightEdit;
    QPushButton *CreateButton, *CancelButton;

    // Fills the fields from the defaults and the current job, shows the
    // wizard modally; true when a symbol was created.
    bool Execute();
    void FormShow();
    void Translate();
    // Creates the symbol in CurrentJob and closes; false (the wizard stays
    // open, the job unchanged) when the height is no number.
    bool CreateButtonClick();
    // The code of the chosen list item; 32 when none is chosen.
    int ChosenCode() const;

private:
    void SymbolFontComboBoxChange();

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    bool m_created = false;
};

} // namespace lx
