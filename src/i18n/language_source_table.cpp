#include "i18n/language_source_table.h"

#include <QFile>
#include <QSet>

#include "platform/ini_file.h"

namespace lx {

namespace {

[[noreturn]] void Fail(int lineNumber, const QString &what)
{
    throw LanguageSourceError(QStringLiteral("line %1: %2").arg(lineNumber).arg(what).toStdString());
}

} // namespace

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
        if (fields.size() != 3)
            Fail(lineNumber, QStringLiteral("expected number, German and English text separated by tabs"));
        bool ok = false;
        const int number = fields[0].toInt(&ok, 10);
        if (!ok || number < 0 || QString::number(number) != fields[0])
            Fail(lineNumber, QStringLiteral("\"%1\" is no text number").arg(fields[0]));
        if (seen.contains(number))
            Fail(lineNumber, QStringLiteral("text %1 appears twice").arg(number));
        if (fields[2].isEmpty())
            Fail(lineNumber, QStringLiteral("text %1 has no English text").arg(number));
        seen.insert(number);
        rows.push_back({number, fields[1], fields[2]});
    }
    return rows;
}

void WriteLanguageFile(const QString &path, const std::vector<LanguageSourceRow> &rows,
                       SourceLanguage language, CodePage codePage)
{
    for (const LanguageSourceRow &row : rows) {
        const QString &text = language == SourceLanguage::German ? row.german : row.english;
        for (QChar c : text) {
            unsigned char byte = 0;
            if (!CodePageByte(codePage, c.unicode(), byte))
                throw LanguageSourceError(
                    QStringLiteral("text %1: \"%2\" cannot be written in the file's code page")
                        .arg(row.number)
                        .arg(c)
                        .toStdString());
        }
    }
    QFile::remove(path);
    IniFile file(path, codePage);
    file.BeginUpdate();
    for (const LanguageSourceRow &row : rows) {
        const QString &text = language == SourceLanguage::German ? row.german : row.english;
        if (!text.isEmpty())
            file.WriteString(QStringLiteral("GEN"), QString::number(row.number), text);
    }
    file.EndUpdate();
}

} // namespace lx
