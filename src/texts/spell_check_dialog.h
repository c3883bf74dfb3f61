#pragma once
// The question of the interactive spell check: the misspelt word, the
// suggestions, and the answer Replace, Ignore or Cancel.
#include <QDialog>

#include "i18n/language_text_store.h"
#include "texts/spell_checker.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lx {

class TSpellCheckDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSpellCheckDialog(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());

    QLabel *WordLabel, *ReplaceLabel;
    QLineEdit *WordEdit, *ReplaceEdit;
    QListWidget *SuggestionList;
    QPushButton *ReplaceButton, *IgnoreButton, *CancelButton;

    // Shows the question modally and returns the answer.
    TSpellDecision Ask(const TSpellQuestion &question);
    void Translate();

private:
    TLanguagePropertyDialog &m_store;
    TSpellDecision::Action m_action = TSpellDecision::Action::Cancel;
};

} // namespace lx
