/*
 * Follows the language texts from the tab-separated source table to the INI files in the program
 * folder. The sources are scanned for the numbers they ask for, and the English and German files
 * must hold each of them. Small tables in the tests check parsing, the rules for a translation,
 * and writing with its code page and length limits. The last test compares the translated files
 * with the real table, in both directions. The tests on shipped files need the source folder and a
 * program folder already filled by the build.
 */
#include "i18n/language_source_table.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/message_text_table.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"

namespace lx {
namespace {

// Every text number the program asks for: the message texts and each
// number written in a GetText, GetTextPair or GetPlainText call of the sources.
QMap<int, QString> NumbersTheCodeAsksFor()
{
    // The value is the place to name in a failure. A number used in several files keeps the one
    // scanned last.
    QMap<int, QString> numbers;
    for (const MessageTextEntry &e : MessageTextTable()) {
        numbers.insert(e.number, QStringLiteral("message texts"));
        // A joinedNumber of 0 means the entry has no second text.
        if (e.joinedNumber)
            numbers.insert(e.joinedNumber, QStringLiteral("message texts"));
    }
    // Also the file commands' shorthand Text(n) for GetText(n).
    static const QRegularExpression call(
        QStringLiteral(R"(\b(?:GetText(Pair)?|GetPlainText|Text)\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    QDirIterator it(QStringLiteral(LUDEX_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        // Group 2 is the first number and group 3 the second, if there is one: GetTextPair(12, 13)
        // yields both. Only calls with literal numbers are found, so a number passed in a variable
        // is not checked.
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
    // Without this, a wrong source folder or a pattern that no longer matches would leave few
    // numbers to check, and the test would pass for nothing.
    ASSERT_TRUE(numbers.contains(24500)) << "the source scan found nothing";
    // The default is empty, so a missing key and a key without text both fail.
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
    // The columns are number, German, English, Dutch, Polish, French, Italian, Swedish and Danish.
    // Those after English may be empty or left off. The comment and the blank line give no row,
    // and the CR before a line end is dropped while the blank before it stays.
    const auto rows = ParseLanguageSource("# comment\n\n2\tGültige Werte liegen zwischen \tValid values are between \r\n"
                                          "90\tUnbenannt.qxf\tUntitled.qxf\n"
                                          "3\tSchild\tPlate\tPlaat\t\tPlaque\n"
                                          "4\ta\tb\tnl\tpl\tfr\tit\tsv\tda\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].number, 2);
    EXPECT_EQ(rows[0].german, QStringLiteral("Gültige Werte liegen zwischen "));
    EXPECT_EQ(rows[1].english, "Untitled.qxf");
    EXPECT_EQ(rows[1].Text(SourceLanguage::Dutch), "");
    EXPECT_EQ(rows[2].Text(SourceLanguage::Dutch), "Plaat");
    EXPECT_EQ(rows[2].Text(SourceLanguage::Polish), "");
    EXPECT_EQ(rows[2].Text(SourceLanguage::French), "Plaque");
    EXPECT_EQ(rows[2].Text(SourceLanguage::Danish), "");
    // One text per SourceLanguage in the order of the enum. The loop indexes this array up to
    // SourceLanguageCount, so a new language needs an entry here and a column in the row above.
    const char *const nine[] = {"a", "b", "nl", "pl", "fr", "it", "sv", "da"};
    for (int l = 0; l < SourceLanguageCount; ++l)
        EXPECT_EQ(rows[3].Text(SourceLanguage(l)), nine[l]) << l;

    // In order: no English column, a number with a letter, a leading zero, the same number twice,
    // an empty English text, and one column too many.
    const char *bad[] = {"12\tonly two\n", "x1\ta\tb\n", "012\ta\tb\n", "5\ta\tb\n5\tc\td\n", "7\tdeutsch\t\n",
                         "8\ta\tb\t1\t2\t3\t4\t5\t6\tten\n"};
    for (const char *text : bad)
        EXPECT_THROW(ParseLanguageSource(text), LanguageSourceError) << text;
}

// Placeholders may change their order but not their kind or number, so "%s van %d" passes and "%2"
// for "%1" does not. The & and a blank at the end must be kept, as the program joins such texts
// with values. An empty translation is no problem.
TEST(LanguageFiles, TranslationMustKeepPlaceholdersAndAccelerators)
{
    struct Case {
        const char *english;
        const char *dutch;
        bool good;
    } cases[] = {
        {"&Open", "&Openen", true},
        {"&Open", "Openen", false},
        {"%d of %s", "%s van %d", true},
        {"%d of %s", "%d van", false},
        {"%1 plates", "%2 platen", false},
        {"Width: ", "Breedte: ", true},
        {"Width: ", "Breedte:", false},
        {"100%", "100%", true},
        {"Save", "", true}, // not translated: English shows
    };
    for (const Case &c : cases) {
        LanguageSourceRow row{1, "x", c.english, {}};
        // The first place in more is Dutch, since German and English have fields of their own.
        row.more[0] = QString::fromUtf8(c.dutch);
        EXPECT_EQ(TranslationProblems(row, SourceLanguage::Dutch).isEmpty(), c.good) << c.english << " / " << c.dutch;
    }
}

TEST(LanguageFiles, WrittenFilesReadBackExactly)
{
    QTemporaryDir dir;
    // The settings reader strips outer blanks and paired quotes, so " !" and the quoted texts come
    // back whole only if the writer protects them. The euro sign tests a character outside Latin-1
    // that code page 1252 does have.
    const std::vector<LanguageSourceRow> rows = {
        {2, QStringLiteral("Gültige Werte liegen zwischen "), "Valid values are between ", {}},
        {4, " !", ".", {}},
        {7, "\"zitiert\"", "'quoted'", {}},
        {171, QStringLiteral("0,- €"), "0.00", {}},
        {8, "", "German left out", {}},
    };
    const QString path = dir.filePath("GERMAN.INI");
    WriteLanguageFile(path, rows, SourceLanguage::German, CodePage::Cp1252);
    const IniFile german(path);
    for (const LanguageSourceRow &row : rows)
        EXPECT_EQ(german.ReadString("GEN", QString::number(row.number), "<none>"),
                  row.german.isEmpty() ? "<none>" : row.german);
}

// A character the code page lacks would come out as "?": the build stops,
// naming the text and the language.
TEST(LanguageFiles, CodePageAndLengthAreEnforced)
{
    QTemporaryDir dir;
    LanguageSourceRow row{12, "Sprache", "language", {}};
    // The enum starts with German and English, which are not in more, hence the minus 2: Polish is
    // 3 and lands at index 1.
    row.more[size_t(SourceLanguage::Polish) - 2] = QStringLiteral("język");
    row.more[size_t(SourceLanguage::Dutch) - 2] = QStringLiteral("taal ł");
    const std::vector<LanguageSourceRow> rows = {row};

    // This succeeds although the Dutch text of the same row does not fit its code page: only the
    // column being written is checked.
    WriteLanguageFile(dir.filePath("POLISH.INI"), rows, SourceLanguage::Polish, CodePage::Cp1250);
    QFile polish(dir.filePath("POLISH.INI"));
    ASSERT_TRUE(polish.open(QIODevice::ReadOnly));
    EXPECT_TRUE(polish.readAll().contains("12=j\xea" "zyk")); // ę is 0xEA in 1250
    EXPECT_EQ(IniFile(dir.filePath("POLISH.INI"), CodePage::Cp1250).ReadString("GEN", "12", {}), "język");

    // Uses a try block because the message is checked too. It has to name the text and the
    // language, so that the row can be found in the table.
    try {
        WriteLanguageFile(dir.filePath("DUTCH.INI"), rows, SourceLanguage::Dutch, CodePage::Cp1252);
        ADD_FAILURE() << "ł was written in code page 1252";
    } catch (const LanguageSourceError &e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("text 12") && message.contains("Dutch")) << e.what();
    }
    // A refused write must leave no file, or a partial one could be taken for a finished language.
    EXPECT_FALSE(QFile::exists(dir.filePath("DUTCH.INI")));

    // 2047 characters is the most a reader returns, so 2048 must be refused on writing and 2047
    // still accepted.
    row.more[0] = QString(2048, u'a');
    EXPECT_THROW(WriteLanguageFile(dir.filePath("DUTCH.INI"), {row}, SourceLanguage::Dutch, CodePage::Cp1252),
                 LanguageSourceError);
    row.more[0] = QString(2047, u'a');
    EXPECT_NO_THROW(WriteLanguageFile(dir.filePath("DUTCH.INI"), {row}, SourceLanguage::Dutch, CodePage::Cp1252));
}

// The files the build wrote into the program folder, one per translation.
TEST(LanguageFiles, EachTranslationFileMatchesTheTable)
{
    QFile tableFile(QStringLiteral(LUDEX_SOURCE_DIR "/data/language_texts.tsv"));
    ASSERT_TRUE(tableFile.open(QIODevice::ReadOnly));
    const auto rows = ParseLanguageSource(tableFile.readAll());
    // The pointers lead into rows, which must stay unchanged as long as the map is used.
    QMap<int, const LanguageSourceRow *> byNumber;
    for (const LanguageSourceRow &row : rows)
        byNumber.insert(row.number, &row);
    // Matches Qt's numbered places such as %1 and printf forms such as %d, %.2f, %ld and %%. A
    // single % at the end of a text, as in "100%", does not match.
    static const QRegularExpression placeholder(
        QStringLiteral(R"(%(?:\d+|[-+ 0#]*\d*(?:\.\d+)?[sdufxXgeEcip%]|l[du]))"));
    const struct {
        const char *file;
        SourceLanguage column;
        CodePage codePage;
    } files[] = {
        {"DUTCH.INI", SourceLanguage::Dutch, CodePage::Cp1252},
        {"POLISH.INI", SourceLanguage::Polish, CodePage::Cp1250},
        {"FRENCH.INI", SourceLanguage::French, CodePage::Cp1252},
        {"ITALIAN.INI", SourceLanguage::Italian, CodePage::Cp1252},
        {"SWEDISH.INI", SourceLanguage::Swedish, CodePage::Cp1252},
        {"DANISH.INI", SourceLanguage::Danish, CodePage::Cp1252},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        QFile raw(QStringLiteral(LUDEX_PROGRAM_DIR "/") + QLatin1String(f.file));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // Single-byte code page: every byte decodes, and encoding back gives
        // the same bytes (no "?" stood in for a character).
        const QString decoded = DecodeCodePage(f.codePage, bytes);
        EXPECT_EQ(EncodeCodePage(f.codePage, decoded), bytes);
        const IniFile ini(raw.fileName(), f.codePage);
        int translated = 0;
        for (const QString &key : ini.ReadSection("GEN")) {
            bool ok = false;
            const int number = key.toInt(&ok);
            // This has to stop the test before the lookup below: operator[] on a missing number
            // would insert a null pointer, which is then dereferenced.
            ASSERT_TRUE(ok && byNumber.contains(number)) << key.toStdString() << " is no number of the table";
            const LanguageSourceRow &row = *byNumber[number];
            const QString value = ini.ReadString("GEN", key, {});
            EXPECT_EQ(value, row.Text(f.column)) << number;
            EXPECT_LE(value.size(), 2047) << number;
            // The number of & signs must be equal, while for placeholders it is enough that each
            // one from the English text occurs somewhere in the translation.
            EXPECT_EQ(value.count(u'&'), row.english.count(u'&')) << number;
            for (const QRegularExpressionMatch &m : placeholder.globalMatch(row.english))
                EXPECT_TRUE(value.contains(m.captured())) << number << " lacks " << m.captured().toStdString();
            ++translated;
        }
        // The loop above sees only what is in the file. Comparing the counts finds translations in
        // the table that never reached it. Empty ones do not count, as they are not written.
        int inTable = 0;
        for (const LanguageSourceRow &row : rows)
            inTable += row.Text(f.column).isEmpty() ? 0 : 1;
        EXPECT_EQ(translated, inTable);
    }
}

} // namespace
} // namespace lx
