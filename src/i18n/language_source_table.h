#pragma once
// The source of the language files: one table with a row per text number,
// "number<TAB>German<TAB>English" and, optionally, Dutch, Polish, French,
// Italian, Swedish and Danish in further columns, in UTF-8. Trailing columns
// may be left off; an empty column means the text is not translated. Lines
// that are empty or begin with "#" are comments.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>
#include <vector>

#include "platform/code_page.h"

namespace lx {

// In the order of the table's columns.
enum class SourceLanguage { German, English, Dutch, Polish, French, Italian, Swedish, Danish };
inline constexpr int SourceLanguageCount = 8;

struct LanguageSourceRow {
    int number = 0;
    QString german;
    QString english;
    // Dutch .. Danish; empty where not translated.
    std::array<QString, SourceLanguageCount - 2> more;

    const QString &Text(SourceLanguage language) const;
};

class LanguageSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The language's name as build errors give it ("Polish").
QString SourceLanguageName(SourceLanguage language);

// Rows in the order of the table. Throws LanguageSourceError naming the line
// for a malformed row, a repeated number or an empty English text.
std::vector<LanguageSourceRow> ParseLanguageSource(const QByteArray &utf8);

// What a translation lacks against the English text: placeholders (%s, %d,
// %1 ...) and accelerator marks (&) that differ, a leading or trailing blank
// that differs. Empty for an untranslated text.
QStringList TranslationProblems(const LanguageSourceRow &row, SourceLanguage language);

// Writes section GEN with one key per row (texts of the one language; an
// empty text is left out) over the file at path. Throws LanguageSourceError
// naming the text number and language for a text the code page cannot hold,
// IniWriteError when writing fails.
void WriteLanguageFile(const QString &path, const std::vector<LanguageSourceRow> &rows,
                       SourceLanguage language, CodePage codePage);

} // namespace lx
