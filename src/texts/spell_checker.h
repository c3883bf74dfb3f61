#pragma once
// Spell checking of the text editors' memos over hunspell. A checker opens
// one dictionary ("de_DE", "en_US", ...) from the system's dictionary
// folder; CheckText walks the words of a text and lets a caller (the
// window, or a test's script) decide on each misspelt one. What the caller
// replaced stays in the text.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lx {

enum class SpellUiLanguage;

// The folder that holds the .aff and .dic files: $LUDEX_SPELL_DICTIONARIES,
// else /usr/share/hunspell.
QString SpellDictionaryFolder();
// The dictionary for the program's language (its spell-check language).
QString SpellDictionaryName(SpellUiLanguage language);
// The same for the language in use now.
QString CurrentSpellDictionaryName();

class TSpellChecker {
public:
    TSpellChecker();
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker &) = delete;
    TSpellChecker &operator=(const TSpellChecker &) = delete;

    // Opens name.aff and name.dic of the folder; false when either is missing
    // (the checker is then closed).
    bool Open(const QString &folder, const QString &name);
    bool IsOpen() const;
    const QString &Name() const { return m_name; }

    bool IsCorrect(const QString &word) const;
    QStringList Suggestions(const QString &word) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    QString m_name;
};

// What the caller decided on one misspelt word.
struct TSpellDecision {
    enum class Action { Skip, Replace, Cancel } Kind = Action::Skip;
    QString Replacement;
};

// One misspelt word: the text as it stands now, the word's place in it.
struct TSpellQuestion {
    QString Text;
    int Position = 0;
    QString Word;
    QStringList Suggestions;
};

using SpellAsk = std::function<TSpellDecision(const TSpellQuestion &question)>;

// Walks the words of text (letters, and apostrophes or hyphens inside a
// word), asks about each misspelt one and applies the replacements. Cancel
// ends the walk; the replacements made so far stay. Returns the text.
QString CheckText(const QString &text, const TSpellChecker &checker, const SpellAsk &ask);

} // namespace lx
