#pragma once
// "Schriften nicht vorhanden": the fonts of a just-loaded job that are not
// installed, each with the font that replaced it. The job reader fills the
// two lists and shows the window when either holds an entry.
#include <QDialog>
#include <QString>
#include <memory>

#include "i18n/language_text_store.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace lx {

class TFontsMissingWin : public QDialog {
    Q_OBJECT

public:
    explicit TFontsMissingWin(QWidget *parent = nullptr);
    TFontsMissingWin(TLanguagePropertyDialog &store, QWidget *parent = nullptr);

    QLabel *const Label1;
    QLabel *const TTFontLabel;
    QListWidget *const TTFontListBox; // TrueType fonts
    QLabel *const EFFontLabel;
    QListWidget *const EFFontListBox; // engraving fonts
    QPushButton *const OKButton;

    // Adds "job font => replacement" once; a repeated entry is ignored.
    void AddTrueTypeReplacement(const QString &jobFont, const QString &replacement);
    void AddEngravingReplacement(const QString &jobFont, const QString &replacement);
    // Empties both lists (before the next load).
    void Clear();
    bool HasEntries() const;

    // Caption, the three labels and OK in the current language.
    void Translate(const TLanguagePropertyDialog &store);

    // Shows the window modally when it has entries, with the normal mouse
    // cursor on top of the reader's wait cursor, which comes back on OK.
    void ShowIfNeeded();

private:
    std::unique_ptr<TranslationStepRegistration> m_translation;
    static void AddOnce(QListWidget *list, const QString &jobFont, const QString &replacement);
};

} // namespace lx
