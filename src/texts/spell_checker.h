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
// The dictionary the user chose in the spell-check settings when the
// folder holds it, else the one for the language in use now.
QString CurrentSpellDictionaryName();
// The dictionaries of the folder: the names that have both a .aff and a
// .dic file, sorted.
QStringList AvailableSpellDictionaries(const QString &folder);

// The user's spell-check settings, kept in "spelling.ini" of the user's
// settings folder: the dictionary and the personal word list, which all
// text editors share.
struct TSpellSettings {
    QString Dictionary;       // empty: by the program's language
    QStringList PersonalWords;
    bool operator==(const TSpellSettings &) const = default;
};
QString SpellSettingsFile();
TSpellSettings LoadSpellSettings();
// Written whole or not at all; false with the reason otherwise.
bool SaveSpellSettings(const TSpellSettings &settings, QString *error);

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
    // Words taken as correct for the checker's lifetime.
    void AddWords(const QStringList &words);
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

// Opens the user's dictionary (CurrentSpellDictionaryName) with his personal
// words; false when it is not installed.
bool OpenUserSpellChecker(TSpellChecker &checker);

// Walks the words of text (letters, and apostrophes or hyphens inside a
// word), asks about each misspelt one and applies the replacements. Cancel
// ends the walk; the replacements made so far stay. Returns the text.
QString CheckText(const QString &text, const TSpellChecker &checker, const SpellAsk &ask);

} // namespace lx
