/*
 * Converts between a language's index and its stored code: index 6 becomes 9, and 9 is found again
 * at index 6.
 */
#include "i18n/language_table.h"

namespace lx {

const LanguageInfo &LanguageOf(int index)
{
    return (index >= 0 && index < LanguageCount) ? Languages[index] : Languages[EnglishLanguage];
}

int LanguageIndexFromCode(int code, int currentIndex)
{
    for (int i = 0; i < LanguageCount; ++i)
        if (Languages[i].settingsCode == code)
            return i;
    return currentIndex;
}

int LanguageCodeFromIndex(int index)
{
    return LanguageOf(index).settingsCode;
}

} // namespace lx
