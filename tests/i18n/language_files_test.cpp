#include "i18n/language_source_table.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/message_text_table.h"
#include "platform/ini_file.h"

namespace lx {
namespace {

// Every text number the program asks for: the message texts and each
// number written in a GetText or GetTextPair call of the sources.
QMap<int, QString> NumbersTheCodeAsksFor()
{
    QMap<int, QString> numbers;
    for (const MessageTextEntry &e : MessageTextTable()) {
        numbers.insert(e.number, QStringLiteral("message texts"));
        if (e.joinedNumber)
            numbers.insert(e.joinedNumber, QStringLiteral("message texts"));
    }
    // Also the file commands' shorthand Text(n) for GetText(n).
    static const QRegularExpression call(
        QStringLiteral(R"(\b(?:GetText(Pair)?|Text)\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    QDirIterator it(QStringLiteral(LUDEX_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : call.globalMatch(source)) {
            numbers.insert(m.captured(2).toInt(), path);
            if (m.hasCaptured(3))
                numbers.insert(m.captured(3).toInt(), path);
        }
    }
    return numbers;
}

TEST(LanguageFiles, EnglishHoldsEveryTextTheCodeAsksFor)
{
    const IniFile english(QStringLiteral(LUDEX_PROGRAM_DIR "/ENGLISH.INI"));
    const QMap<int, QString> numbers = NumbersTheCodeAsksFor();
    ASSERT_TRUE(numbers.contains(24500)) << "the source scan found nothing";
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        EXPECT_FALSE(english.ReadString("GEN", QString::number(it.key()), {}).isEmpty())
            << "text " << it.key() << " (" << it.value().toStdString() << ") is not in ENGLISH.INI";
}

// One language on screen: a German user gets German where an English one
// gets English.
TEST(LanguageFiles, GermanHoldsEveryTextTheCodeAsksFor)
{
    const IniFile german(QStringLiteral(LUDEX_PROGRAM_DIR "/GERMAN.INI"));
    const QMap<int, QString> numbers = NumbersTheCodeAsksFor();
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        EXPECT_FALSE(german.ReadString("GEN", QString::number(it.key()), {}).isEmpty())
            << "text " << it.key() << " (" << it.value().toStdString() << ") is not in GERMAN.INI";
}

TEST(LanguageFiles, SourceTableRowsAndErrors)
{
    const auto rows = ParseLanguageSource("# comment\n\n2\tGültige Werte liegen zwischen \tValid values are between \r\n"
                                          "90\tUnbenannt.qxf\tUntitled.qxf\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 2);
    EXPECT_EQ(rows[0].german, QStringLiteral("Gültige Werte liegen zwischen "));
    EXPECT_EQ(rows[1].english, "Untitled.qxf");

    const char *bad[] = {"12\tonly two\n", "x1\ta\tb\n", "012\ta\tb\n", "5\ta\tb\n5\tc\td\n", "7\tdeutsch\t\n"};
    for (const char *text : bad)
        EXPECT_THROW(ParseLanguageSource(text), LanguageSourceError) << text;
}

TEST(LanguageFiles, WrittenFilesReadBackExactly)
{
    QTemporaryDir dir;
    const std::vector<LanguageSourceRow> rows = {
        {2, QStringLiteral("Gültige Werte liegen zwischen "), "Valid values are between "},
        {4, " !", "."},
        {7, "\"zitiert\"", "'quoted'"},
        {171, QStringLiteral("0,- €"), "0.00"},
        {8, "", "German left out"},
    };
    const QString path = dir.filePath("GERMAN.INI");
    WriteLanguageFile(path, rows, SourceLanguage::German, CodePage::Cp1252);
    const IniFile german(path);
    for (const LanguageSourceRow &row : rows)
        EXPECT_EQ(german.ReadString("GEN", QString::number(row.number), "<none>"),
                  row.german.isEmpty() ? "<none>" : row.german);

    const std::vector<LanguageSourceRow> polish = {{1, QStringLiteral("język"), "language"}};
    EXPECT_THROW(WriteLanguageFile(dir.filePath("X.INI"), polish, SourceLanguage::German, CodePage::Cp1252),
                 LanguageSourceError);
}

} // namespace
} // namespace lx
