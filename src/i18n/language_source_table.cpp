/*
 * Reads the table of texts into rows, compares a translation with its English text and writes one
 * language out as a file of numbered keys. ParseLanguageSource stops at the first bad line by
 * throwing through Fail, so the rows it returns have unique numbers and an English text.
 * TranslationProblems only reports, and WriteLanguageFile does not call it; a caller that wants
 * the check must run it in between.
 */
#include "i18n/language_source_table.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "platform/ini_file.h"

namespace lx {

namespace {

[[noreturn]] void Fail(int lineNumber, const QString &what)
{
    // The number goes in first and the text last, so a "%1" inside what is not taken for a place
    // to fill.
    throw LanguageSourceError(QStringLiteral("line %1: %2").arg(lineNumber).arg(what).toStdString());
}

// The result is sorted because a translation may need another word order: "%s of %d" and "%d von
// %s" both give %d, %s. A "%%" is matched as a whole, so its second sign starts no placeholder.
QStringList Placeholders(const QString &text)
{
    static const QRegularExpression placeholder(
        QStringLiteral(R"(%(?:\d+|[-+ 0#]*\d*(?:\.\d+)?[sdufxXgeEcip%]|l[du]))"));
    QStringList found;
    for (const QRegularExpressionMatch &m : placeholder.globalMatch(text))
        found << m.captured();
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

const QString &LanguageSourceRow::Text(SourceLanguage language) const
{
    switch (language) {
    case SourceLanguage::German: return german;
    case SourceLanguage::English: return english;
    // Dutch is 2 in the enum and goes to more[0], Danish is 7 and goes to more[5].
    default: return more[size_t(language) - 2];
    }
}

QString SourceLanguageName(SourceLanguage language)
{
    static const char *const names[SourceLanguageCount] = {"German", "English", "Dutch",   "Polish",
                                                           "French", "Italian", "Swedish", "Danish"};
    return QString::fromLatin1(names[int(language)]);
}

std::vector<LanguageSourceRow> ParseLanguageSource(const QByteArray &utf8)
{
    std::vector<LanguageSourceRow> rows;
    QSet<int> seen;
    const QStringList lines = QString::fromUtf8(utf8).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 3 || fields.size() > 1 + SourceLanguageCount)
            Fail(lineNumber, QStringLiteral("expected number, German and English text and up to six translations "
                                            "separated by tabs"));
        bool ok = false;
        const int number = fields[0].toInt(&ok, 10);
        // Writing the number back must give the same characters, which refuses "012" and "+5"; the
        // reader of the language files ignores such keys as well.
        if (!ok || number < 0 || QString::number(number) != fields[0])
            Fail(lineNumber, QStringLiteral("\"%1\" is no text number").arg(fields[0]));
        if (seen.contains(number))
            Fail(lineNumber, QStringLiteral("text %1 appears twice").arg(number));
        if (fields[2].isEmpty())
            Fail(lineNumber, QStringLiteral("text %1 has no English text").arg(number));
        seen.insert(number);
        LanguageSourceRow row{number, fields[1], fields[2], {}};
        // The field limit above keeps f at 8 or less, so the last index is 5; columns left off
        // stay empty.
        for (qsizetype f = 3; f < fields.size(); ++f)
            row.more[size_t(f - 3)] = fields[f];
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList TranslationProblems(const LanguageSourceRow &row, SourceLanguage language)
{
    QStringList problems;
    const QString &text = row.Text(language);
    if (text.isEmpty())
        return problems;
    const QString &english = row.english;
    // The two-argument arg fills both places in one pass; chained calls would also replace a "%2"
    // that came in with the first list.
    if (Placeholders(text) != Placeholders(english))
        problems << QStringLiteral("placeholders %1 differ from the English %2")
                        .arg(Placeholders(text).join(u' '), Placeholders(english).join(u' '));
    if (text.count(u'&') != english.count(u'&'))
        problems << QStringLiteral("%1 accelerator marks (&) where English has %2")
                        .arg(text.count(u'&'))
                        .arg(english.count(u'&'));
    if (text.startsWith(u' ') != english.startsWith(u' ') || text.endsWith(u' ') != english.endsWith(u' '))
        problems << QStringLiteral("leading or trailing blank differs from English");
    return problems;
}

void WriteLanguageFile(const QString &path, const std::vector<LanguageSourceRow> &rows,
                       SourceLanguage language, CodePage codePage)
{
    // A character the code page lacks would be written as "?"; refuse it.
    for (const LanguageSourceRow &row : rows) {
        // The reader takes at most 2,047 characters of a value.
        if (row.Text(language).size() > 2047)
            throw LanguageSourceError(QStringLiteral("text %1 (%2) is longer than 2,047 characters")
                                          .arg(row.number)
                                          .arg(SourceLanguageName(language))
                                          .toStdString());
        // Each text is tested before the old file is removed, so a refused one leaves that file as
        // it was.
        for (QChar c : row.Text(language)) {
            unsigned char byte = 0;
            if (!CodePageByte(codePage, c.unicode(), byte))
                throw LanguageSourceError(
                    QStringLiteral("text %1 (%2): \"%3\" cannot be written in the file's code page")
                        .arg(row.number)
                        .arg(SourceLanguageName(language))
                        .arg(c)
                        .toStdString());
        }
    }
    // Starting without the old file keeps out keys that no row writes any more.
    QFile::remove(path);
    IniFile file(path, codePage);
    file.BeginUpdate();
    for (const LanguageSourceRow &row : rows) {
        // A key left out is missing for LanguageTexts, whereas an empty value would count there as
        // a text.
        const QString &text = row.Text(language);
        if (!text.isEmpty())
            file.WriteString(QStringLiteral("GEN"), QString::number(row.number), text);
    }
    file.EndUpdate();
}

} // namespace lx
