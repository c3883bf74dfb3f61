#pragma once
// "Rechtschreibprüfung" settings: the dictionary of the spell check (the
// .aff/.dic pairs of the dictionary folder; the first entry follows the
// program's language) and the user's personal words, one a line. OK saves
// them for the user; the text editors take them at their next check.
#include <QDialog>

#include "i18n/language_text_store.h"
#include "texts/spell_checker.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lx {

class TSpellSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSpellSettingsDialog(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());

    // The choice as the window holds it.
    TSpellSettings Settings() const;
    void Translate();
    void accept() override;

    QLabel *DictionaryLabel, *WordsLabel;
    QComboBox *DictionaryComboBox;
    QPlainTextEdit *WordsMemo;
    QPushButton *OKButton, *CancelButton;

private:
    TLanguagePropertyDialog &m_store;
};

} // namespace lx
