#pragma once
// The language dialog: one radio button per language on the tab
// "Einstellungen". It serves the store's SelectLanguage and translates its
// own tab in the store's ApplyLanguage.
#include <array>
#include <optional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QLabel;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace lx {

class LanguageDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit LanguageDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                            QWidget *parent = nullptr);
    ~LanguageDialog() override;

    // Selects the button of the index, shows the dialog modally and returns
    // the chosen index; nothing when it was not closed with OK.
    std::optional<int> ChooseLanguage(int currentIndex);
    // The translation step: the tab's text, and the caption the store chose.
    void Translate();

    QTabWidget *const PageControl1;
    QWidget *const TabSheet1;
    QRadioButton *const BritainButton;
    QRadioButton *const GermanyButton;
    QRadioButton *const NetherlandButton;
    QRadioButton *const PolishButton;
    QRadioButton *const FranceButton;
    QRadioButton *const ItalianButton;
    QRadioButton *const SwedishButton;
    QRadioButton *const DanishButton;
    QRadioButton *const SpainButton;  // no language: disabled
    QRadioButton *const RadioButton2; // "English (USA)", no language: disabled

    // The buttons of the language indices 0 to 7.
    std::array<QRadioButton *, LanguageCount> LanguageButtons() const;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
