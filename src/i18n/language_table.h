#pragma once
// The program's languages: index (as the options hold it), language file,
// the code under which PROGRAM LANGUAGE stores it, the language dialog's
// caption and the user-interface language of the spell checkers.
#include <QString>
#include <array>

#include "platform/code_page.h"

namespace lx {

// User-interface language of the spell checkers of the text editors.
enum class SpellUiLanguage { English, German, Dutch, Polish, French, Swedish };

struct LanguageInfo {
    const char *fileName;      // in the program folder
    int settingsCode;          // PROGRAM LANGUAGE
    const char16_t *caption;   // caption of the language dialog
    SpellUiLanguage spellUi;
    CodePage codePage;         // of the language file
};

inline constexpr int LanguageCount = 8;
inline constexpr int EnglishLanguage = 0;
inline constexpr int SwedishLanguage = 6;

// Swedish had no code, so the choice was lost at every restart; it is
// stored as 9, which no other language uses.
inline constexpr std::array<LanguageInfo, LanguageCount> Languages = {{
    {"ENGLISH.INI", 1, u"Language", SpellUiLanguage::English, CodePage::Cp1252},
    {"GERMAN.INI", 2, u"Sprache", SpellUiLanguage::German, CodePage::Cp1252},
    {"DUTCH.INI", 5, u"Taal", SpellUiLanguage::Dutch, CodePage::Cp1252},
    {"POLISH.INI", 3, u"j\u0119zyk/mowa", SpellUiLanguage::Polish, CodePage::Cp1250},
    {"FRENCH.INI", 4, u"Langue", SpellUiLanguage::French, CodePage::Cp1252},
    {"ITALIAN.INI", 6, u"Lingua", SpellUiLanguage::English, CodePage::Cp1252},
    {"SWEDISH.INI", 9, u"Spr\u00E5k", SpellUiLanguage::Swedish, CodePage::Cp1252},
    {"DANISH.INI", 7, u"Sprog", SpellUiLanguage::English, CodePage::Cp1252},
}};

// The language of an index outside 0..7 is English.
const LanguageInfo &LanguageOf(int index);

// PROGRAM LANGUAGE as read: the index of the code, or currentIndex for a
// code no language has (0 and 8 among them).
int LanguageIndexFromCode(int code, int currentIndex);
// PROGRAM LANGUAGE as written.
int LanguageCodeFromIndex(int index);

} // namespace lx
