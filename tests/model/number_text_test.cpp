#include "model/number_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "model/program_state.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"

using namespace lx;

TEST(NumberText, NormalizeNumberTextPutsTheSeparatorForEveryOtherCharacter)
{
    struct Case { const char *text; const char *separator; const char *expected; };
    const Case cases[] = {
        {"1.5", ",", "1,5"},
        {"-2,75", ".", "-2.75"},
        {"1 5", ",", "1,5"},
        {"+3e5", ".", "+3.5"},
        {"12", ",", "12"},
        {"", ",", ""},
        {"\u00BD", ".", "."}, // not an ASCII digit
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeNumberText(QString::fromUtf8(c.text), QString::fromUtf8(c.separator)),
                  QString::fromUtf8(c.expected))
            << c.text;
    EXPECT_EQ(NormalizeNumberText(QStringLiteral("1x5")),
              QStringLiteral("1") + QLocale::system().decimalPoint() + QStringLiteral("5"));
}

TEST(NumberText, CompareHashNumbersInEveryMode)
{
    struct Case { const char *a; const char *b; bool equal, greater, less; };
    const Case cases[] = {
        {"12#3", "12#3", true, false, false},
        {"12", "12#0", true, false, false},
        {"012#3", "12#3", true, false, false},
        {" 12", "12", true, false, false},
        {"12#4", "12#3", false, true, false},
        {"12#3", "12#4", false, false, true},
        {"13", "12#9", false, true, false},
        {"11#9", "12", false, false, true},
        {"-1", "0", false, false, true},
        {"-2147483648", "2147483647", false, false, true},
        // Not position names: false in every mode.
        {"A1", "A1", false, false, false},
        {"12", "A1", false, false, false},
        {"", "", false, false, false},
        {"12 ", "12", false, false, false},
        {"2147483648", "1", false, false, false},
        // Malformed sub-numbers give no match instead of an error.
        {"12#ab", "12#ab", false, false, false},
        {"12#ab", "11", false, false, false},
        {"12", "12#", false, false, false},
        {"12#3#4", "12#3", false, false, false},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(CompareHashNumbers(a, b, HashEqual), c.equal) << c.a << " = " << c.b;
        EXPECT_EQ(CompareHashNumbers(a, b, HashGreater), c.greater) << c.a << " > " << c.b;
        EXPECT_EQ(CompareHashNumbers(a, b, HashLess), c.less) << c.a << " < " << c.b;
        EXPECT_FALSE(CompareHashNumbers(a, b, 3)) << c.a << " mode 3";
    }
}

TEST(NumberText, ParseHashNumberReadsThePartBeforeTheHash)
{
    struct Case { const char *text; bool ok; std::int32_t number; };
    const Case cases[] = {
        {"7#2", true, 7},   {"7", true, 7},    {"-5", true, -5}, {"7#", true, 7},
        {"7#x", true, 7},   {"x#2", false, -1}, {"", false, -1}, {"#3", false, -1},
        {"7a", false, -1},  {"99999999999", false, -1},
    };
    for (const Case &c : cases) {
        std::int32_t number = 1234;
        EXPECT_EQ(ParseHashNumber(QString::fromUtf8(c.text), number), c.ok) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
}

TEST(NumberText, SplitHashFieldsFillsSevenFieldsAndKeepsTheSurplusInTheLast)
{
    using Fields = std::vector<QString>;
    const QString e;
    struct Case { QString text; Fields expected; };
    const Case cases[] = {
        {QStringLiteral("a#b#c"), {"a", "b", "c", e, e, e, e}},
        {QStringLiteral("abc"), {"abc", e, e, e, e, e, e}},
        {QString(), {e, e, e, e, e, e, e}},
        {QStringLiteral("a##b#"), {"a", e, "b", e, e, e, e}},
        {QStringLiteral("1#2#3#4#5#6#7"), {"1", "2", "3", "4", "5", "6", "7"}},
        {QStringLiteral("1#2#3#4#5#6#7#8#9"), {"1", "2", "3", "4", "5", "6", "7#8#9"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitHashFields(c.text), c.expected) << c.text.toStdString();
    EXPECT_EQ(SplitHashFields(QStringLiteral("x;y#z"), u';', 3), (Fields{"x", "y#z", e}));
    EXPECT_EQ(SplitHashFields(QStringLiteral("x#y"), u'#', 1), Fields{"x#y"});
}

TEST(NumberText, WideStringReplace)
{
    struct Case { QString source, search, replacement; std::uint8_t flags; QString expected; };
    const Case cases[] = {
        {"aXbX", "x", "y", 3, "ayby"},
        {"aXbX", "x", "y", 2, "aybX"},
        {"aXbX", "x", "y", 0, "aXbX"},
        {"aXbX", "x", "y", 1, "aXbX"},
        {"aXbX", "X", "y", 0, "aybX"},
        {"aXbX", "X", "y", 1, "ayby"},
        {"aXbX", "", "y", 3, "aXbX"},
        {"", "x", "y", 3, ""},
        {"aa", "a", "aa", 1, "aaaa"}, // the replacement is not searched again
        {"abcabc", "bc", "", 1, "aa"},
        {"abab", "abab", "Z", 1, "Z"},
        {QStringLiteral("\u00C4\u00D6 \u00E4"), QStringLiteral("\u00E4"), "_", 3, QStringLiteral("_\u00D6 _")},
        // Characters the ANSI page lacks are compared as themselves.
        {QStringLiteral("\u4E2D?\u6587"), "?", "!", 1, QStringLiteral("\u4E2D!\u6587")},
        {QStringLiteral("\u4E2D\u6587\u4E2D"), QStringLiteral("\u4E2D"), "x", 1, QStringLiteral("x\u6587x")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WideStringReplace(c.source, c.search, c.replacement, c.flags), c.expected)
            << c.source.toStdString() << " / " << c.search.toStdString() << " / " << int(c.flags);
    const QString big(1'500'000, u'a');
    EXPECT_EQ(WideStringReplace(big + "b", "b", "c", 0), big + "c");
}

TEST(NumberText, SortStringListOrdersByAnsiBytes)
{
    SortStringList(nullptr);
    QStringList one{"only"};
    SortStringList(&one);
    EXPECT_EQ(one, QStringList{"only"});

    QStringList lines{"b", "B", "a"};
    SortStringList(&lines);
    EXPECT_EQ(lines, (QStringList{"B", "a", "b"}));

    const CodePage before = AnsiCodePage();
    SetAnsiCodePage(CodePage::Cp1252);
    QStringList ansi{QStringLiteral("\u00E4"), "z", QStringLiteral("\u20AC"), QStringLiteral("\u00C4"), "Z", ""};
    SortStringList(&ansi);
    EXPECT_EQ(ansi, (QStringList{"", "Z", "z", QStringLiteral("\u20AC"), QStringLiteral("\u00C4"),
                                 QStringLiteral("\u00E4")}));
    SetAnsiCodePage(before);
}

TEST(NumberText, QuickSortStringsSortsLargeAndPartialRanges)
{
    std::mt19937 rng(7);
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QString::number(rng() % 1000) + QChar(char16_t(u'a' + rng() % 3));
    QStringList expected = lines;
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return ToAnsi(a) < ToAnsi(b); });
    QStringList sorted = lines;
    SortStringList(&sorted);
    EXPECT_EQ(sorted, expected);

    // Already ordered and reversed lists of many lines.
    QStringList ordered;
    for (int i = 0; i < 200000; ++i)
        ordered << QStringLiteral("%1").arg(i, 7, 10, QChar(u'0'));
    QStringList reversed(ordered.rbegin(), ordered.rend());
    SortStringList(&reversed);
    EXPECT_EQ(reversed, ordered);

    QStringList part{"e", "d", "c", "b", "a"};
    QuickSortStrings(part, 1, 3);
    EXPECT_EQ(part, (QStringList{"e", "b", "c", "d", "a"}));
    QuickSortStrings(part, -4, 99); // bounds outside the list are clipped
    EXPECT_EQ(part, (QStringList{"a", "b", "c", "d", "e"}));
}

TEST(NumberText, StringToStaticPCharGivesAtMost255AnsiBytes)
{
    const CodePage before = AnsiCodePage();
    SetAnsiCodePage(CodePage::Cp1252);
    EXPECT_EQ(StringToStaticPChar(QStringLiteral("\u00C4\u20AC")), QByteArray("\xC4\x80"));
    EXPECT_EQ(StringToStaticPChar(QString(300, u'x')), QByteArray(255, 'x'));
    EXPECT_EQ(StringToStaticPChar(QString()), QByteArray());
    SetAnsiCodePage(before);
}

TEST(NumberText, SetPageNumbersSetsTheFieldGlobals)
{
    SetPageNumbers(3, 12);
    EXPECT_EQ(FieldPageNumber, 3);
    EXPECT_EQ(FieldPageCount, 12);
    SetPageNumbers(0, 0);
    EXPECT_EQ(FieldPageNumber, 0);
    EXPECT_EQ(FieldPageCount, 0);
}

TEST(NumberText, WaitWithMessagesProcessesEventsUntilTheTimeIsUp)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    WaitWithMessages(0);
    WaitWithMessages(-5);
    EXPECT_FALSE(fired) << "a wait of 0 ms returns at once";

    QElapsedTimer clock;
    clock.start();
    WaitWithMessages(60);
    EXPECT_TRUE(fired);
    EXPECT_GE(clock.elapsed(), 55);
}

TEST(NumberText, WaitWithMessagesEndsWhenTheApplicationQuits)
{
    qint64 first = -1, second = -1;
    QTimer::singleShot(0, qApp, [&] {
        QTimer::singleShot(20, qApp, [] { QCoreApplication::quit(); });
        QElapsedTimer clock;
        clock.start();
        WaitWithMessages(60000);
        first = clock.restart();
        WaitWithMessages(60000); // started after the quit
        second = clock.elapsed();
    });
    QCoreApplication::exec();
    ASSERT_GE(first, 0);
    EXPECT_LT(first, 30000);
    EXPECT_LT(second, 30000);
}

namespace {

// Points the desktop's trash into a temporary folder for one test.
class TrashInTemporaryFolder {
public:
    TrashInTemporaryFolder()
        : m_home(qgetenv("HOME")), m_data(qgetenv("XDG_DATA_HOME")),
          m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("HOME", m_root.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toLocal8Bit());
        QDir(m_root.path()).mkpath(QStringLiteral("work"));
    }
    ~TrashInTemporaryFolder()
    {
        qputenv("HOME", m_home);
        if (m_hadData)
            qputenv("XDG_DATA_HOME", m_data);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString work(const QString &name) const { return m_root.filePath(QStringLiteral("work/") + name); }
    QStringList trashed() const
    {
        QStringList names = QDir(m_root.filePath(QStringLiteral("data/Trash/files"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    bool valid() const { return m_root.isValid(); }
    QString info(const QString &name) const
    {
        return m_root.filePath(QStringLiteral("data/Trash/info/") + name + QStringLiteral(".trashinfo"));
    }
    QStringList infos() const
    {
        return QDir(m_root.filePath(QStringLiteral("data/Trash/info"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_root;
    QByteArray m_home, m_data;
    bool m_hadData;
};

void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

} // namespace

TEST(NumberText, ShellDeleteFileMovesToTheTrash)
{
    TrashInTemporaryFolder trash;
    ASSERT_TRUE(trash.valid());
    Touch(trash.work("job.qxf"));
    EXPECT_TRUE(ShellDeleteFile(trash.work("job.qxf")));
    EXPECT_FALSE(QFile::exists(trash.work("job.qxf")));
    EXPECT_EQ(trash.trashed(), QStringList{"job.qxf"});

    EXPECT_FALSE(ShellDeleteFile(trash.work("missing.qxf")));
}

// An account whose data folder cannot be made has no trash: the file stays,
// and nothing is made in the working folder in the trash's place.
TEST(NumberText, WithoutATrashTheFileStaysAndTheWorkingFolderIsLeftAlone)
{
    TrashInTemporaryFolder trash;
    ASSERT_TRUE(trash.valid());
    Touch(trash.work("blocker"));
    Touch(trash.work("job.qxf"));
    qputenv("XDG_DATA_HOME", trash.work("blocker/share").toLocal8Bit());
    const QString cwd = trash.work("cwd");
    ASSERT_TRUE(QDir().mkpath(cwd));
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    const bool moved = ShellDeleteFile(trash.work("job.qxf"));
    QDir::setCurrent(workingFolder);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(QFile::exists(trash.work("job.qxf")));
    EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A file moved to the trash has an info file naming its place and the time
// it went, which the desktop restores it from, and goes back under its
// name while that is free. Where the info file cannot be written whole (a
// file-size limit stands for the full disk that let Qt make the info file
// but not fill it), nothing goes to the trash: the file stays where it was
// with its bytes, and no entry is left that nobody can restore.
TEST(NumberText, EveryFileInTheTrashCanBeRestored)
{
    TrashInTemporaryFolder trash;
    ASSERT_TRUE(trash.valid());
    const QByteArray bytes("%PDF-1.4\n% earlier");
    const auto write = [](const QString &path, const QByteArray &data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    };
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The second name reads as another unescaped as the desktop reads it.
    for (const QString &name : {QStringLiteral("Schild - 001.pdf"), QStringLiteral("Rabatt 50%25.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = trash.work(name);
        write(file, bytes);
        QString inTrash;
        ASSERT_TRUE(MoveToTrash(file, &inTrash));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(trash.trashed(), QStringList{name});
        const QByteArray info = read(trash.info(name));
        const QList<QByteArray> lines = info.split('\n');
        EXPECT_EQ(lines.value(0), "[Trash Info]");
        const auto path = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("Path="); });
        ASSERT_NE(path, lines.end()) << info.toStdString();
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(path->mid(5))), QFileInfo(file).absoluteFilePath())
            << info.toStdString();
        const auto date = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("DeletionDate="); });
        ASSERT_NE(date, lines.end()) << info.toStdString();
        EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(date->mid(13)), Qt::ISODate).isValid()) << info.toStdString();

        // A file now under the name stays; the trashed one waits.
        write(file, "newer");
        EXPECT_FALSE(PutBackFromTrash(inTrash, file));
        EXPECT_EQ(read(file), QByteArray("newer"));
        EXPECT_EQ(trash.trashed(), QStringList{name});
        QFile::remove(file);
        EXPECT_TRUE(PutBackFromTrash(inTrash, file));
        EXPECT_EQ(read(file), bytes);
        EXPECT_EQ(trash.trashed(), QStringList());
        EXPECT_EQ(trash.infos(), QStringList());
    }

    const QString file = trash.work(QStringLiteral("Schild - 001.pdf"));
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto underALimit = [&] {
        IgnoreFileSizeLimitSignal();
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit small{20, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const bool moved = MoveToTrash(file);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::fprintf(stderr, "moved %d, file %d, trashed %s, infos %s\n", int(moved), int(read(file) == bytes),
                     qPrintable(trash.trashed().join(u' ')), qPrintable(trash.infos().join(u' ')));
        std::_Exit(!moved && read(file) == bytes && trash.trashed().isEmpty() && trash.infos().isEmpty() ? 0 : 1);
    };
    EXPECT_EXIT(underALimit(), ::testing::ExitedWithCode(0), "");
}

TEST(NumberText, ShellDeleteFileTakesMasksOfFiles)
{
    TrashInTemporaryFolder trash;
    ASSERT_TRUE(trash.valid());
    Touch(trash.work("a.pdf"));
    Touch(trash.work("b.PDF"));
    Touch(trash.work("c.txt"));
    QDir().mkpath(trash.work("d.pdf"));
    EXPECT_TRUE(ShellDeleteFile(trash.work("*.pdf")));
    EXPECT_EQ(trash.trashed(), (QStringList{"a.pdf", "b.PDF"}));
    EXPECT_TRUE(QFile::exists(trash.work("c.txt")));
    EXPECT_TRUE(QFileInfo(trash.work("d.pdf")).isDir());
    EXPECT_TRUE(ShellDeleteFile(trash.work("*.ecc"))); // nothing to delete
}
