// The one-pass reader of a language file reads what the settings reader
// reads from the same file: checked against it on hand-made files with the
// file format's corners, and on the shipped language files.
#include "i18n/language_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ini_file.h"

namespace lx::test {
namespace {

// The texts as the settings reader gives them: section GEN, canonical
// decimal keys.
QHash<int, QString> ThroughTheSettingsReader(const QString &path, CodePage codePage)
{
    // Serves as the reference for the one-pass reader, so the rule for which keys count is applied
    // here, on top of what IniFile returns.
    QHash<int, QString> texts;
    for (const auto &[key, value] : IniFile(path, codePage).ReadSectionValues(QStringLiteral("GEN"))) {
        bool ok = false;
        const int number = key.toInt(&ok, 10);
        // Converting back finds keys that toInt accepts but that are not in plain form: "012"
        // becomes 12 and "+5" becomes 5, neither equal to its key. "-3" passes. 2147483648 does
        // not fit an int and already leaves ok false.
        if (ok && QString::number(number) == key)
            texts.insert(number, value);
    }
    return texts;
}

// Every text of the file, through lookups of each number it holds.
QHash<int, QString> Looked(const LanguageTexts &texts)
{
    // Goes through both Numbers and Text, so a number that is listed but cannot be looked up shows
    // as an empty text.
    QHash<int, QString> looked;
    for (const int number : texts.Numbers())
        looked.insert(number, texts.Text(number));
    return looked;
}

// A QHash has no fixed order, so the rows are sorted to make equal tables give equal strings. The
// order is that of text, with 10 before 2. The brackets make blanks at the ends of a value visible
// in a failure.
std::string Show(const QHash<int, QString> &texts)
{
    QStringList rows;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        rows << QString::number(it.key()) + u'=' + u'[' + it.value() + u']';
    rows.sort();
    return rows.join(u'\n').toStdString();
}

// Each file is checked twice, against a table written by hand and against the settings reader. The
// table catches a mistake that both readers share.
TEST(LanguageFile, ReadsWhatTheSettingsReaderReads)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QHash<int, QString> expected;
    };
    // Longer than the 2047 characters a text may keep, so the last case expects it to be cut.
    const QByteArray longValue(3000, 'x');
    // Some results are easy to misjudge. A lone quote is no pair and stays. "[broken" has no
    // closing bracket and leaves GEN open, but "[GEN] trailing ] x" ends it, so 3=x is not a text.
    const Case cases[] = {
        {"plain, CRLF", "[GEN]\r\n1=One\r\n2=Two\r\n", {{1, "One"}, {2, "Two"}}},
        {"LF only, no last line end", "[GEN]\n1=One\n2=Two", {{1, "One"}, {2, "Two"}}},
        {"section name in any case and with blanks", "[ gen ]\r\n1=One\r\n", {{1, "One"}}},
        {"keys before any section and in other sections", "1=None\r\n[OTHER]\r\n2=No\r\n[GEN]\r\n3=Yes\r\n",
         {{3, "Yes"}}},
        {"GEN twice: both count, the first of equal keys wins",
         "[GEN]\r\n1=First\r\n[X]\r\n2=No\r\n[Gen]\r\n1=Second\r\n4=Four\r\n", {{1, "First"}, {4, "Four"}}},
        {"numbers out of order, repeated before and after", "[GEN]\r\n5=a\r\n7=b\r\n5=c\r\n3=d\r\n3=e\r\n6=f\r\n7=g\r\n",
         {{3, "d"}, {5, "a"}, {6, "f"}, {7, "b"}}},
        {"comments, blank lines, lines without '='",
         "[GEN]\r\n; 1=comment\r\n\r\n   \r\nno equals\r\n  ;5=also comment\r\n6=Six\r\n", {{6, "Six"}}},
        {"non-canonical keys are no texts", "[GEN]\r\n012=Zero\r\n+5=Plus\r\n-0=Minus\r\n7a=Letter\r\n=Empty\r\n"
                                            "99999999999=Big\r\n-3=Minus three\r\n0=Zero\r\n00=Zeros\r\n2147483647=Top\r\n2147483648=Over\r\n",
         {{-3, "Minus three"}, {0, "Zero"}, {2147483647, "Top"}}},
        {"blanks around keys and values; quotes dropped in pairs",
         "[GEN]\r\n  1  =  One  \r\n2=\" blank \"\r\n3='single'\r\n4=\"unpaired\r\n5=\"\r\n6=\t\r\n",
         {{1, "One"}, {2, " blank "}, {3, "single"}, {4, "\"unpaired"}, {5, "\""}, {6, ""}}},
        {"'=' in the value, '[' lines without ']'",
         "[GEN]\r\n1=a=b\r\n[broken\r\n2=still GEN\r\n[GEN] trailing ] x\r\n3=x\r\n",
         {{1, "a=b"}, {2, "still GEN"}}},
        {"a text longer than the reader keeps", "[GEN]\r\n1=" + longValue + "\r\n",
         {{1, QString(QString::fromLatin1(longValue).left(2047))}}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets a path of its own, so no result can come from an earlier case.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("L%1.INI").arg(n++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const QHash<int, QString> read = Looked(ReadLanguageFile(path, CodePage::Cp1252));
        EXPECT_EQ(Show(read), Show(c.expected)) << c.what;
        EXPECT_EQ(Show(read), Show(ThroughTheSettingsReader(path, CodePage::Cp1252))) << c.what;
    }
    // A missing file has no texts.
    EXPECT_TRUE(ReadLanguageFile(QDir(dir.path()).filePath(QStringLiteral("NONE.INI")), CodePage::Cp1252).isEmpty());
}

TEST(LanguageFile, AFileChangedSinceTheLastReadIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("L.INI"));
    // The QFile is closed when the lambda returns, so the bytes are on disk before the next read.
    // A failed ASSERT leaves only the lambda, not the test.
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write("[GEN]\r\n1=aaa\r\n");
    EXPECT_EQ(ReadLanguageFile(path, CodePage::Cp1252).Text(1), "aaa");
    // The second read of an unchanged file must give the same text, whether or not it is parsed
    // again.
    EXPECT_EQ(ReadLanguageFile(path, CodePage::Cp1252).Text(1), "aaa");
    // The same length, at once: no timestamp tells the two apart.
    write("[GEN]\r\n1=bbb\r\n");
    EXPECT_EQ(ReadLanguageFile(path, CodePage::Cp1252).Text(1), "bbb");
    // Another code page reads the bytes anew.
    write("[GEN]\r\n1=\xB9\r\n");
    // Byte 0xB9 is a superscript one in code page 1252 and an a with ogonek in 1250. Path and
    // bytes are the same for both reads, so a kept result must not be reused across code pages.
    EXPECT_EQ(ReadLanguageFile(path, CodePage::Cp1252).Text(1), QString(QChar(0xB9)));
    EXPECT_EQ(ReadLanguageFile(path, CodePage::Cp1250).Text(1), QString(QChar(0x0105)));
    QFile::remove(path);
    // Texts read earlier from this path must not outlive the file.
    EXPECT_TRUE(ReadLanguageFile(path, CodePage::Cp1252).isEmpty());
}

TEST(LanguageFile, ShippedFilesReadAsTheSettingsReaderReadsThem)
{
    const struct {
        const char *name;
        CodePage codePage;
    } files[] = {{"ENGLISH.INI", CodePage::Cp1252}, {"GERMAN.INI", CodePage::Cp1252}, {"POLISH.INI", CodePage::Cp1250}};
    for (const auto &f : files) {
        const QString path = QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(QLatin1String(f.name));
        const LanguageTexts read = ReadLanguageFile(path, f.codePage);
        const QHash<int, QString> expected = ThroughTheSettingsReader(path, f.codePage);
        // Two empty tables would also be equal, so this keeps a missing or unread file from
        // passing.
        EXPECT_GT(read.size(), 1000) << f.name;
        EXPECT_TRUE(Looked(read) == expected) << f.name;
        // Every number up to past the last one: the texts, and nothing
        // where the file has none.
        const QList<int> numbers = read.Numbers();
        ASSERT_FALSE(numbers.isEmpty());
        int wrong = 0;
        // Starts below zero and ends one past the last number, which relies on Numbers being in
        // ascending order. A missing text and an empty one compare equal as strings, so Contains
        // is compared too. Mismatches are counted to give one failure per file instead of
        // thousands.
        for (int n = -1; n <= numbers.back() + 1; ++n)
            if (read.Text(n) != expected.value(n) || read.Contains(n) != expected.contains(n))
                ++wrong;
        EXPECT_EQ(wrong, 0) << f.name;
    }
}

} // namespace
} // namespace lx::test
