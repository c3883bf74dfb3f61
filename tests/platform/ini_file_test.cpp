/*
 * Runs IniFile against real files in a temporary folder. Most tests put raw bytes on disk, read or
 * change them through IniFile, then compare the values or the exact bytes left behind. Changes
 * made behind its back are part of the checks: the next read or write must take them in, except
 * for reads inside an IniReadSession on the same thread. Failed writes, nested updates and several
 * objects or threads on one path are covered too.
 */
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "support/hostile_files.h"

#include <atomic>
#include <csignal>
#include <sys/resource.h>

using lx::IniFile;
using lx::IniReadSession;

namespace {

// The test framework builds a new fixture for each test, so every test starts with an empty
// folder, which QTemporaryDir removes at the end.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString PathOf(const QString &name) const { return dir.filePath(name); }

    // Overwrites the file in place, so it stays the same file on disk, unlike with ReplaceOnDisk.
    // The check is EXPECT because ASSERT cannot be used in a function that returns a value. QFile
    // flushes and closes as it goes out of scope, before the caller uses the path.
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(PathOf(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return PathOf(name);
    }

    // Replaces the file the way editors and other programs do: a new file renamed over it.
    void ReplaceOnDisk(const QString &path, const QByteArray &bytes) const
    {
        // The new file lies in the same folder, so the rename stays within one file system and
        // swaps the files in one step.
        const QString tmp = path + QStringLiteral(".new");
        QFile f(tmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the buffered bytes; otherwise the rename could put an incomplete file in
        // place.
        f.close();
        // The system call replaces an existing target, which QFile::rename refuses to do.
        ASSERT_EQ(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()), 0);
    }

    // Gives the raw bytes with their CRLF line ends. A file that cannot be opened gives an empty
    // array, the same as an empty file.
    static QByteArray Contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, ReadsByThePrivateProfileRules)
{
    const QString longValue(3000, u'x');
    const QString path = Write("read.ini",
        "stray=before any section\r\n"
        "[Program]\r\n"
        "; Comment=not a key\r\n"
        "Language=2\r\n"
        "LANGUAGE=9\r\n"
        "line without equals sign\r\n"
        "  Padded  =   some text   \r\n"
        "Quoted=\" leading blank\"\r\n"
        "Single='single'\r\n"
        "Unbalanced=\"half\r\n"
        "Inner=a \"b\" c\r\n"
        "Empty=\r\n"
        "Long=" + longValue.toLatin1() + "\r\n"
        "Numbers=12abc\r\n"
        "Negative= -5 \r\n"
        "Hex=0x10\r\n"
        "Two=2\r\n"
        "Comma=1,5\r\n"
        "NoBreak=\xA0x\xA0\r\n"
        "[program]\r\n"
        "Later=from the second block\r\n"
        "Language=7\r\n");
    IniFile ini(path);
    struct Case { const char *section; const char *key; QString expected; };
    // An expected "<default>" means that the key is not found, while "" for Empty means that it is
    // found with no value.
    const Case cases[] = {
        {"PROGRAM", "language", "2"},                 // names without regard to case, first wins
        {"program", "padded", "some text"},
        {"Program", "Quoted", " leading blank"},
        {"Program", "Single", "single"},
        {"Program", "Unbalanced", "\"half"},
        {"Program", "Inner", "a \"b\" c"},
        {"Program", "Later", "from the second block"},
        {"Program", "NoBreak", QStringLiteral("\u00A0x\u00A0")},
        {"Program", "; Comment", "<default>"},
        {"Program", "line without equals sign", "<default>"},
        {"Program", "stray", "<default>"},
        {"Program", "Empty", ""},
        {"Nowhere", "Language", "<default>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << " " << c.key;

    // Values are cut at 2047 characters, so the 3000 written come back shortened.
    EXPECT_EQ(ini.ReadString("Program", "Long", {}), longValue.left(2047));
    // The whole value has to be a decimal number: "12abc" and "0x10" give the default 77, while "
    // -5 " is trimmed and read.
    EXPECT_EQ(ini.ReadInteger("Program", "Numbers", 77), 77);
    EXPECT_EQ(ini.ReadInteger("Program", "Negative", 77), -5);
    EXPECT_EQ(ini.ReadInteger("Program", "Hex", 77), 77);
    EXPECT_EQ(ini.ReadInteger("Program", "Empty", 77), 77);
    // Any number other than 0 should count as true, as 2 does here; text that is no number gives
    // the default.
    EXPECT_TRUE(ini.ReadBool("Program", "Two", false));
    EXPECT_FALSE(ini.ReadBool("Program", "Numbers", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Program", "Comma", 0.0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Program", "Numbers", 2.5), 2.5);

    // [Program] and [program] are one section under its first spelling, and the three Language
    // lines count as one key.
    EXPECT_EQ(ini.ReadSections(), QStringList{"Program"});
    EXPECT_EQ(ini.ReadSection("PROGRAM").first(), "Language");
    EXPECT_TRUE(ini.ReadSection("PROGRAM").contains("Later"));
    EXPECT_EQ(ini.ReadSection("PROGRAM").filter("language", Qt::CaseInsensitive).size(), 1);

    IniFile missing(PathOf("missing.ini"));
    EXPECT_EQ(missing.ReadString("A", "B", "dflt"), "dflt");
    EXPECT_EQ(missing.ReadInteger("A", "B", -3), -3);
    EXPECT_TRUE(missing.ReadSections().isEmpty());
}

TEST_F(IniFileTest, WritesKeepCommentsOrderAndOtherLines)
{
    const QString path = Write("edit.ini",
        "; written by hand\r\n"
        "[Second]\r\n"
        "B=1\r\n"
        "  odd line kept  \r\n"
        "A=2 ; not a comment\r\n"
        "\r\n"
        "; about the first\r\n"
        "[First]\r\n"
        "X=old\r\n"
        "; trailing remark\r\n");
    IniFile ini(path);
    // A semicolon after a value does not start a comment, so "2 ; not a comment" is replaced as a
    // whole.
    ini.WriteString("second", "a", "changed");
    // A new key goes after the section's last key, so Y lands under X and above the trailing
    // remark.
    ini.WriteInteger("FIRST", "Y", 42);
    ini.WriteBool("Third", "On", true);
    ini.WriteBool("Third", "Off", false);
    EXPECT_EQ(Contents(path),
        "; written by hand\r\n"
        "[Second]\r\n"
        "B=1\r\n"
        "  odd line kept  \r\n"
        "A=changed\r\n"
        "\r\n"
        "; about the first\r\n"
        "[First]\r\n"
        "X=old\r\n"
        "Y=42\r\n"
        "; trailing remark\r\n"
        "\r\n"
        "[Third]\r\n"
        "On=1\r\n"
        "Off=0\r\n");
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Second", "First", "Third"}));

    // A section runs from its heading to the next one. The trailing remark and the blank line go
    // with [First], but "; about the first" stays, as it stands above the heading and so belongs
    // to [Second].
    ini.EraseSection("FIRST");
    ini.DeleteKey("second", "B");
    EXPECT_EQ(Contents(path),
        "; written by hand\r\n"
        "[Second]\r\n"
        "  odd line kept  \r\n"
        "A=changed\r\n"
        "\r\n"
        "; about the first\r\n"
        "[Third]\r\n"
        "On=1\r\n"
        "Off=0\r\n");
}

TEST_F(IniFileTest, WrittenValuesReadBackAsWritten)
{
    IniFile ini(PathOf("roundtrip.ini"));
    // These are values that reading would alter if they were written bare: outer blanks are
    // trimmed and a matching pair of quotes is taken off.
    const QString values[] = {"plain", " leading", "trailing ", "\"quoted\"", "'single'", "\"", "", "a=b;c,d"};
    for (const QString &v : values) {
        ini.WriteString("S", "K", v);
        EXPECT_EQ(ini.ReadString("S", "K", "<default>"), v);
        // A second object reads the same path, so the value does not depend on the state of the
        // object that wrote it.
        EXPECT_EQ(IniFile(PathOf("roundtrip.ini")).ReadString("S", "K", "<default>"), v);
    }
    // CR and LF each become a blank, hence two blanks. Written as they are, they would make
    // "lines" a line of its own in the file.
    ini.WriteString("S", "K", "two\r\nlines");
    EXPECT_EQ(ini.ReadString("S", "K", {}), "two  lines");
    EXPECT_EQ(ini.ReadSection("S"), QStringList{"K"});

    ini.WriteFloat("S", "F", 0.1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", 0.0), 0.1);
    // Such names could not be read back: "=" would end the key early and "]" would end the section
    // heading.
    EXPECT_THROW(ini.WriteString("S", "a=b", "x"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S]", "a", "x"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", "", "x"), std::invalid_argument);
}

TEST_F(IniFileTest, FileChangedOnDiskIsReadAgain)
{
    const QString path = Write("shared.ini", "[A]\r\nKey=one\r\n");
    IniFile first(path);
    IniFile second(path);
    EXPECT_EQ(first.ReadString("A", "Key", {}), "one");

    // "one" and "two" have the same length, so the size alone cannot show the change.
    ReplaceOnDisk(path, "[A]\r\nKey=two\r\n"); // same size, new file
    EXPECT_EQ(first.ReadString("A", "Key", {}), "two");

    Write("shared.ini", "[A]\r\nKey=three, in place\r\n");
    EXPECT_EQ(second.ReadString("A", "Key", {}), "three, in place");
    // Neither the size nor, perhaps, the time stamp differs from the write before, and the file is
    // the same one, yet the new text must be seen.
    Write("shared.ini", "[A]\r\nKey=THREE, IN PLACE\r\n"); // same size, same clock tick
    EXPECT_EQ(second.ReadString("A", "Key", {}), "THREE, IN PLACE");

    // A hand edit between two writes is kept, not overwritten by a stale copy.
    ReplaceOnDisk(path, "[A]\r\nKey=edited\r\nHand=made\r\n");
    first.WriteString("A", "Other", "x");
    EXPECT_EQ(second.ReadString("A", "Hand", {}), "made");
    EXPECT_EQ(Contents(path), "[A]\r\nKey=edited\r\nHand=made\r\nOther=x\r\n");

    // Once the file is gone the default applies, not the last value read.
    QFile::remove(path);
    EXPECT_EQ(first.ReadString("A", "Key", "gone"), "gone");
}

TEST_F(IniFileTest, RefusedWriteRaisesErrorAndChangesNothing)
{
    // A folder in the path that is a file: no one, root included, can write there.
    const QString blocker = Write("blocker", "x");
    const QString unreachable = blocker + "/settings.ini";
    IniFile ini(unreachable);
    try {
        ini.WriteString("A", "B", "C");
        FAIL() << "no error";
    } catch (const lx::IniWriteError &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), "Unable to write to " + unreachable);
        EXPECT_EQ(e.path(), unreachable);
    }
    // The refused value must not stay in memory, or reads would report a setting that never
    // reached the disk.
    EXPECT_EQ(ini.ReadString("A", "B", "none"), "none");

    // A write that fails half-way (file size limit) leaves the old file whole.
    const QByteArray before = "[A]\r\nB=old\r\n";
    const QString path = Write("limited.ini", before);
    IniFile limited(path);
    EXPECT_EQ(limited.ReadString("A", "B", {}), "old");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error instead.
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because the process may raise that again by itself. 64 bytes
    // hold the old file of 12 bytes, but not the new one of 509.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is lifted, since a message written to a log
    // file would come under the same limit.
    bool thrown = false;
    try {
        limited.WriteString("A", "B", QString(500, u'n'));
    } catch (const lx::IniWriteError &) {
        thrown = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(Contents(path), before);
    EXPECT_EQ(limited.ReadString("A", "B", {}), "old");
    // One name containing "limited" means that only the file itself is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("limited").size(), 1) << "temporary file left";
}

// A file over the limit (sparse here, its keys at the start) is not read:
// it reads as empty, and a write is refused instead of replacing it with
// the few keys written.
TEST_F(IniFileTest, AFileOverTheLimitIsNeitherReadNorWrittenOver)
{
    const QString path = Write("gross.ini", "[A]\r\nB=old\r\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Growing the file leaves its first bytes alone and fills the rest with zeros, so it is
        // one byte over the limit with its keys still in front.
        ASSERT_TRUE(f.resize(lx::MaxIniFileBytes + 1));
    }
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "B", "none"), "none");
    EXPECT_THROW(ini.WriteString("A", "B", "new"), lx::IniWriteError);
    EXPECT_EQ(QFileInfo(path).size(), lx::MaxIniFileBytes + 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(12), "[A]\r\nB=old\r\n");
}

// A file that is there but reads as empty says why, so that a caller does
// not take its defaults for the file's values; a missing file is no problem.
TEST_F(IniFileTest, AFileThatWasNotReadSaysWhy)
{
    const QString good = Write("gut.ini", "[A]\r\nB=1\r\n");
    // A folder with the name of an ini file: the path exists but is no regular file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ordner.ini")));
    const struct {
        QString path;
        lx::UserFileProblem problem;
    } cases[] = {
        {good, lx::UserFileProblem::None},
        {PathOf("fehlt.ini"), lx::UserFileProblem::None},
        {PathOf("ordner.ini"), lx::UserFileProblem::NotRegular},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(IniFile(c.path).ReadProblem(), c.problem);
    }
    for (const lx::test::HostileCase &c : lx::test::kHostileCases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QStringLiteral("%1.ini").arg(QLatin1String(c.name)));
        lx::test::HostileFile file(path, c.kind);
        ASSERT_TRUE(file.Made());
        const IniFile ini(path);
        // The sparse file is refused for its size, all the other kinds for not being regular
        // files.
        EXPECT_EQ(ini.ReadProblem(), c.kind == lx::test::HostileKind::Sparse ? lx::UserFileProblem::TooLarge
                                                                            : lx::UserFileProblem::NotRegular);
        EXPECT_EQ(ini.ReadString("A", "B", "none"), "none");
    }
}

TEST_F(IniFileTest, UpdateWritesOnceAtTheEnd)
{
    const QString path = PathOf("batch.ini");
    IniFile ini(path);
    ini.BeginUpdate();
    // Updates nest: the first EndUpdate only closes this inner one and writes nothing, and the
    // second writes the file.
    ini.BeginUpdate();
    ini.WriteInteger("S", "A", 1);
    ini.WriteInteger("S", "B", 2);
    ini.EndUpdate();
    EXPECT_FALSE(QFile::exists(path));
    // Values not yet written are already visible to reads.
    EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
    ini.EndUpdate();
    EXPECT_EQ(Contents(path), "[S]\r\nA=1\r\nB=2\r\n");
}

// Inside a read session a file is compared with the disk once; a change by
// another writer shows at the first read after it, a write inside it keeps
// that change, and another thread still compares at every read.
TEST_F(IniFileTest, ReadSessionComparesOnceAndSeesChangesAfterwards)
{
    const QString path = Write("session.ini", "[A]\r\nKey=one\r\n");
    IniFile ini(path);
    {
        const IniReadSession session;
        // This first read makes the session's one comparison with the disk; the replacement below
        // comes after it and stays unseen.
        EXPECT_EQ(ini.ReadString("A", "Key", {}), "one");
        ReplaceOnDisk(path, "[A]\r\nKey=two\r\n");
        {
            // The inner session neither compares again nor, when it ends, closes the outer one.
            const IniReadSession inner;
            EXPECT_EQ(ini.ReadString("A", "Key", {}), "one") << "taken from the session's comparison";
        }
        EXPECT_EQ(ini.ReadString("A", "Key", {}), "one") << "the outer session still runs";
        QString otherThread;
        QThread *reader = QThread::create([&] { otherThread = IniFile(path).ReadString("A", "Key", {}); });
        reader->start();
        // The wait comes before otherThread is read and before the thread object is deleted, which
        // must not happen while it runs.
        reader->wait();
        delete reader;
        EXPECT_EQ(otherThread, "two");
    }
    EXPECT_EQ(ini.ReadString("A", "Key", {}), "two");

    {
        const IniReadSession session;
        // This read uses up the session's comparison, so only the write below can bring in the
        // line Hand=made.
        EXPECT_EQ(ini.ReadString("A", "Key", {}), "two");
        Write("session.ini", "[A]\r\nKey=TWO\r\nHand=made\r\n"); // in place, same clock tick
        ini.WriteString("A", "Other", "x");
        EXPECT_EQ(ini.ReadString("A", "Hand", {}), "made");
    }
    EXPECT_EQ(Contents(path), "[A]\r\nKey=TWO\r\nHand=made\r\nOther=x\r\n");
    {
        const IniReadSession session;
        EXPECT_EQ(ini.ReadString("A", "Key", {}), "TWO");
        Write("session.ini", "[A]\r\nKey=three\r\n");
    }
    EXPECT_EQ(ini.ReadString("A", "Key", {}), "three");
}

// Keys appended to the file's last section grow the index in place; an
// earlier section, a key written twice and a key of another spelling must
// still land where a full rebuild of the index puts them.
TEST_F(IniFileTest, KeysAppendedAtTheEndStayFoundAndInOrder)
{
    const QString path = PathOf("grown.ini");
    IniFile ini(path);
    // The update holds the 300 writes in memory, so the file is written once at the end.
    ini.BeginUpdate();
    ini.WriteString("First", "X", "x");
    for (int i = 1; i <= 300; ++i)
        ini.WriteString("GEN", QString::number(i), QStringLiteral("t%1").arg(i));
    ini.WriteString("gen", "7", "seven");    // the same key of the same section
    // This line goes in above [GEN] and moves all its lines down by one, so the places remembered
    // for its keys have to move too.
    ini.WriteString("First", "Y", "y");      // into the earlier section
    ini.WriteString("GEN", "Last", "end");   // appended after the move above
    // The value changes but the key keeps its first spelling, so the file ends with "Last=again".
    ini.WriteString("gen", "LAST", "again"); // another spelling: the same key
    ini.EndUpdate();

    QByteArray expected = "[First]\r\nX=x\r\nY=y\r\n\r\n[GEN]\r\n";
    for (int i = 1; i <= 300; ++i)
        expected += QByteArray::number(i) + '=' + (i == 7 ? QByteArray("seven") : 't' + QByteArray::number(i)) + "\r\n";
    expected += "Last=again\r\n";
    EXPECT_EQ(Contents(path), expected);
    EXPECT_EQ(ini.ReadString("GEN", "300", ""), "t300");
    EXPECT_EQ(ini.ReadString("First", "Y", ""), "y");
    const QStringList keys = ini.ReadSection("GEN");
    // 300 numbered keys and Last; writing 7 and LAST again added none.
    ASSERT_EQ(keys.size(), 301);
    EXPECT_EQ(keys.front(), "1");
    EXPECT_EQ(keys.back(), "Last");
    EXPECT_EQ(IniFile(path).ReadString("GEN", "7", ""), "seven");
}

TEST_F(IniFileTest, FilesFromWindowsAreFoundWithoutRegardToCase)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("Settings/Machines"));
    const QString real = dir.filePath("Settings/Machines/Machines.INI");
    Write("Settings/Machines/Machines.INI", "[Machine0]\r\nName=Mill\r\n");
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(lx::FindFileIgnoringCase(dir.filePath("settings/MACHINES/machines.ini")), real);
    // Backslashes count as folder separators here.
    EXPECT_EQ(lx::FindFileIgnoringCase(dir.path() + "\\SETTINGS\\machines\\MACHINES.ini"), real);
    const QString absent = dir.filePath("settings/none.ini");
    // With no match the path comes back just as given, even though its folder exists as
    // "Settings".
    EXPECT_EQ(lx::FindFileIgnoringCase(absent), absent);
    EXPECT_EQ(IniFile(dir.filePath("SETTINGS/machines/machines.ini")).ReadString("MACHINE0", "name", {}), "Mill");
}

TEST_F(IniFileTest, CodePagePerFile)
{
    // The page follows from the file name without regard to case; these paths need not exist.
    EXPECT_EQ(lx::CodePageForIniFile("/x/polish.ini"), lx::CodePage::Cp1250);
    EXPECT_EQ(lx::CodePageForIniFile("/x/GERMAN.INI"), lx::CodePage::Cp1252);
    // Byte 0xEA is "ę" in 1250 but "ê" in 1252, so the wrong page would show.
    const QString path = Write("POLISH.INI", "[GEN]\r\n1=j\xEAzyk/mowa\r\n");
    EXPECT_EQ(IniFile(path, lx::CodePageForIniFile(path)).ReadString("GEN", "1", {}), QStringLiteral("język/mowa"));
    // The literal is split because "e" is a hex digit and would otherwise be taken into the escape
    // \xDF.
    const QString german = Write("GERMAN.INI", "[GEN]\r\n1=Gr\xF6\xDF" "e\r\n");
    IniFile ini(german);
    EXPECT_EQ(ini.ReadString("GEN", "1", {}), QStringLiteral("Größe"));
    ini.WriteString("GEN", "2", QStringLiteral("0,- €"));
    // The euro sign is the single byte 0x80 in 1252, so the write used the same page as the read.
    EXPECT_TRUE(Contents(german).endsWith("2=0,- \x80\r\n"));
}

TEST_F(IniFileTest, ReadsAndWritesFromSeveralThreads)
{
    const QString path = PathOf("threads.ini");
    IniFile writer(path);
    // The key must exist before the reader starts; otherwise its default of -1 would be counted as
    // a bad read.
    writer.WriteInteger("S", "N", 0);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    // Only values from 0 up are ever written, so a negative result means that the reader met the
    // file without its key, for instance half written.
    QThread *reader = QThread::create([&] {
        IniFile ini(path);
        while (!done)
            if (ini.ReadInteger("S", "N", -1) < 0)
                ++bad;
    });
    reader->start();
    for (int i = 1; i <= 200; ++i)
        writer.WriteInteger("S", "N", i);
    // The reader loops until this is set, so it has to come before the wait, which would otherwise
    // never return.
    done = true;
    reader->wait();
    delete reader;
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(IniFile(path).ReadInteger("S", "N", 0), 200);
}

} // namespace
