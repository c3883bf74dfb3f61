#pragma once
// The source of the language files: one table with a row per text number,
// "number<TAB>German<TAB>English" in UTF-8. Lines that are empty or begin
// with "#" are comments. The build writes ENGLISH.INI and GERMAN.INI from it.
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

#include "platform/code_page.h"

namespace lx {

struct LanguageSourceRow {
    int number = 0;
    QString german;
    QString english;
};

class LanguageSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rows in the order of the table. Throws LanguageSourceError naming the line
// for a malformed row, a repeated number or an empty English text.
std::vector<LanguageSourceRow> ParseLanguageSource(const QByteArray &utf8);

// Writes section GEN with one key per row (texts of the one language; an
// empty text is left out) over the file at path. Throws LanguageSourceError
// for a text the code page cannot hold, IniWriteError when writing fails.
enum class SourceLanguage { German, English };
void WriteLanguageFile(const QString &path, const std::vector<LanguageSourceRow> &rows,
                       SourceLanguage language, CodePage codePage);

} // namespace lx
