#include "settings/global_counters.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "platform/ini_file.h"
#include "support/scripted_notifier.h"
#include "support/hostile_files.h"

using namespace lx;
using namespace std::chrono_literals;

namespace {

// ---------------------------------------------------------------------------
// The test program doubles as the other workstation: started with
// LUDEX_COUNTER_WORKER set, it does its part before main and exits.

QString Env(const char *name)
{
    return qEnvironmentVariable(name);
}

TGlobalCounterArray WorkerCounters()
{
    TGlobalCounterArray counters{};
    counters[0].Name = QStringLiteral("SERIAL");
    counters[0].Folder = Env("LUDEX_COUNTER_DIR");
    return counters;
}

int RunAdvanceWorker()
{
    TGlobalCounterArray counters = WorkerCounters();
    GlobalCounterOutput output(counters);
    CounterLockOptions options;
    options.maxPollInterval = 10ms;
    output.SetLockOptions(options);
    const int count = Env("LUDEX_COUNTER_COUNT").toInt();
    QByteArray issued;
    for (int i = 0; i < count; ++i) {
        output.Begin();
        if (output.Use(0, false) != CounterLockResult::Acquired)
            return 2;
        issued += QByteArray::number(counters[0].RunningValue) + '\n';
        ++counters[0].RunningValue;
        output.Commit();
    }
    QFile out(Env("LUDEX_COUNTER_OUT"));
    if (!out.open(QIODevice::WriteOnly) || out.write(issued) != issued.size())
        return 3;
    return 0;
}

// Holds the counter for a while, then advances it by 5.
int RunHoldWorker()
{
    TGlobalCounterArray counters = WorkerCounters();
    GlobalCounterOutput output(counters);
    output.Begin();
    if (output.Use(0, false) != CounterLockResult::Acquired)
        return 2;
    QFile ready(Env("LUDEX_COUNTER_READY"));
    if (!ready.open(QIODevice::WriteOnly))
        return 3;
    ready.close();
    // Until the test lets go, or for the time given: a holder that let go
    // after a fixed time could be gone before a loaded machine's test looks.
    const QString release = Env("LUDEX_COUNTER_RELEASE");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Env("LUDEX_COUNTER_HOLD_MS").toInt());
    while (std::chrono::steady_clock::now() < until && (release.isEmpty() || !QFile::exists(release)))
        std::this_thread::sleep_for(std::chrono::milliseconds(release.isEmpty() ? 50 : 2));
    counters[0].RunningValue += 5;
    output.Commit();
    return 0;
}

// Prints like an output: labels of a few numbers each, every number reserved
// before it goes out (here: appended to the out file).
int RunReserveWorker()
{
    TGlobalCounterArray counters = WorkerCounters();
    GlobalCounterOutput output(counters);
    CounterLockOptions options;
    options.maxPollInterval = 5ms;
    output.SetLockOptions(options);
    const int count = Env("LUDEX_COUNTER_COUNT").toInt();
    const int perOutput = 5;
    QFile out(Env("LUDEX_COUNTER_OUT"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return 3;
    for (int done = 0; done < count;) {
        output.Begin();
        if (output.Use(0, false) != CounterLockResult::Acquired)
            return 2;
        for (int k = 0; k < perOutput && done < count; ++k, ++done) {
            ++counters[0].RunningValue;
            if (!output.Reserve(0))
                return 4;
            out.write(QByteArray::number(counters[0].RunningValue) + '\n');
        }
        output.Commit();
    }
    return 0;
}

const bool kWorkerRan = [] {
    const QString mode = Env("LUDEX_COUNTER_WORKER");
    if (mode == QLatin1String("advance"))
        std::_Exit(RunAdvanceWorker());
    if (mode == QLatin1String("hold"))
        std::_Exit(RunHoldWorker());
    if (mode == QLatin1String("reserve"))
        std::_Exit(RunReserveWorker());
    return false;
}();

// ---------------------------------------------------------------------------

class GlobalCountersTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TGlobalCounterArray counters{};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (int i = 0; i < GlobalCounterCount; ++i) {
            counters[i].Name = i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Counter %1").arg(i);
            counters[i].Folder = dir.path();
        }
    }

    QString CounterPath(const QString &name) const { return dir.filePath(name + QStringLiteral(".ini")); }

    void WriteText(const QString &path, const QByteArray &text) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QByteArray ReadText(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int StoredInFile(const QString &name) const
    {
        TGlobalCounterValues c;
        c.Name = name;
        c.Folder = dir.path();
        ReadGlobalCounterFile(c, false);
        return c.StoredValue;
    }

    std::unique_ptr<QProcess> StartWorker(const QString &mode, const QStringList &vars)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUDEX_COUNTER_WORKER"), mode);
        env.insert(QStringLiteral("LUDEX_COUNTER_DIR"), dir.path());
        for (const QString &v : vars)
            env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        p->setProcessEnvironment(env);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start();
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    // Starts a worker that holds counter SERIAL for holdMs, or until the
    // file release exists, and waits until it holds it.
    std::unique_ptr<QProcess> StartHolder(int holdMs, const QString &release = {})
    {
        const QString ready = dir.filePath(QStringLiteral("ready"));
        QFile::remove(ready);
        QStringList env = {QStringLiteral("LUDEX_COUNTER_READY=") + ready,
                           QStringLiteral("LUDEX_COUNTER_HOLD_MS=%1").arg(holdMs)};
        if (!release.isEmpty())
            env << QStringLiteral("LUDEX_COUNTER_RELEASE=") + release;
        auto p = StartWorker(QStringLiteral("hold"), env);
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(ready) && t.elapsed() < test::kWaitMs)
            QThread::msleep(5);
        EXPECT_TRUE(QFile::exists(ready));
        return p;
    }
};

TEST_F(GlobalCountersTest, ListDefaultsAndRoundTrip)
{
    const QString mainIni = dir.filePath(QStringLiteral("main.ini"));
    WriteText(mainIni, "[OTHER]\r\nX=1\r\n");
    TGlobalCounterArray read{};
    {
        IniFile ini(mainIni);
        ReadGlobalCounterList(ini, QStringLiteral("/counters"), read);
    }
    EXPECT_EQ(read[0].Name, QStringLiteral("GLOBAL"));
    EXPECT_EQ(read[3].Name, QStringLiteral("Counter 3"));
    EXPECT_EQ(read[3].Folder, QStringLiteral("/counters"));

    read[3].Name = QStringLiteral("Plates");
    read[3].Folder = QStringLiteral("/share/plates");
    {
        IniFile ini(mainIni);
        WriteGlobalCounterList(ini, read);
    }
    TGlobalCounterArray again{};
    IniFile ini(mainIni);
    ReadGlobalCounterList(ini, QStringLiteral("/elsewhere"), again);
    EXPECT_EQ(again[3].Name, QStringLiteral("Plates"));
    EXPECT_EQ(again[3].Folder, QStringLiteral("/share/plates"));
    EXPECT_EQ(again[4].Folder, QStringLiteral("/counters")); // written out as it was read
    EXPECT_EQ(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("X"), QString()), QStringLiteral("1"));
}

TEST_F(GlobalCountersTest, FindIsExactAndInMemoryHelpersWorkOnAllCounters)
{
    EXPECT_EQ(FindGlobalCounter(counters, QStringLiteral("GLOBAL")), 0);
    EXPECT_EQ(FindGlobalCounter(counters, QStringLiteral("global")), -1);
    EXPECT_EQ(FindGlobalCounter(counters, QStringLiteral("Counter 10")), 10);

    counters[2].StoredValue = 7;
    counters[2].RunningValue = 7;
    IncrementGlobalCounters(counters);
    EXPECT_EQ(counters[2].RunningValue, 8);
    EXPECT_EQ(counters[10].RunningValue, 1);
    RestoreGlobalCounterValues(counters);
    EXPECT_EQ(counters[2].RunningValue, 7);
    counters[2].RunningValue = 9;
    CommitGlobalCounterValues(counters);
    EXPECT_EQ(counters[2].StoredValue, 9);
}

TEST_F(GlobalCountersTest, CounterNamesThatCannotBeFileNamesAreRefused)
{
    struct Case {
        const char16_t *name;
        bool valid;
    } cases[] = {
        {u"GLOBAL", true},      {u"Counter 3", true},  {u"Plates-2024", true}, {u"", false},
        {u"   ", false},        {u"../evil", false},   {u"a/b", false},        {u"a\\b", false},
        {u"..", false},         {u"C:x", false},       {u"line\nbreak", false}, {u"tab\there", false},
        {u"what?", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidCounterName(QString::fromUtf16(c.name)), c.valid) << QString::fromUtf16(c.name).toStdString();

    counters[1].Name = QStringLiteral("../outside");
    EXPECT_THROW(GlobalCounterFileName(counters[1]), CounterFileError);
    EXPECT_THROW(WriteGlobalCounterFile(counters[1]), CounterFileError);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("../outside.ini"))));
    counters[2].Folder.clear();
    EXPECT_THROW(GlobalCounterFileName(counters[2]), CounterFileError);
}

TEST_F(GlobalCountersTest, ReadingAFile)
{
    // Missing file: value 1, nothing created.
    TGlobalCounterValues &c = counters[0];
    c.StoredValue = 55;
    c.Password = QStringLiteral("x");
    ReadGlobalCounterFile(c, false);
    EXPECT_EQ(c.StoredValue, 1);
    EXPECT_EQ(c.RunningValue, 1);
    EXPECT_EQ(c.NoOfDigits, 1);
    EXPECT_TRUE(c.Password.isEmpty());
    EXPECT_TRUE(c.Loaded);
    EXPECT_FALSE(QFile::exists(CounterPath(QStringLiteral("GLOBAL"))));

    // Found without regard to case; sorted printing of copies starts one
    // ahead, unless the counter counts the copies (its first label counts).
    WriteText(CounterPath(QStringLiteral("global")),
              "[counter]\r\ncounter = 10\r\n[Options]\r\nNoOfDigits=5\r\nCOUNTCOPIES=0\r\n");
    ReadGlobalCounterFile(c, true);
    EXPECT_EQ(c.StoredValue, 10);
    EXPECT_EQ(c.RunningValue, 11);
    EXPECT_EQ(c.NoOfDigits, 5);
    EXPECT_FALSE(c.CountCopies);
    WriteText(CounterPath(QStringLiteral("global")),
              "[counter]\r\ncounter = 10\r\n[Options]\r\nNoOfDigits=5\r\nCOUNTCOPIES=1\r\n");
    ReadGlobalCounterFile(c, true);
    EXPECT_EQ(c.StoredValue, 10);
    EXPECT_EQ(c.RunningValue, 10);
    EXPECT_TRUE(c.CountCopies);

    // A damaged value must not restart the counter.
    WriteText(CounterPath(QStringLiteral("global")), "[COUNTER]\r\nCOUNTER=1O2\r\n");
    const TGlobalCounterValues before = c;
    EXPECT_THROW(ReadGlobalCounterFile(c, false), CounterFileError);
    EXPECT_EQ(c, before);
}

// A file that is there but holds no readable value is refused, never taken
// for a new counter at 1 (every number printed could come again); a file
// saved as Unicode with a byte-order mark is read as the text it is.
TEST_F(GlobalCountersTest, AnExistingFileWithoutAReadableValueIsRefused)
{
    const auto utf16 = [](const QString &text, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        return bytes;
    };
    const QString utf16Text = QStringLiteral("[COUNTER]\r\nCOUNTER=900\r\nINUSE=0\r\n");
    struct Case {
        const char *name;
        QByteArray bytes;
        int value; // 0: refused
    };
    const Case cases[] = {
        {"empty", QByteArray(), 0},
        {"only the in-use mark", "[COUNTER]\r\nINUSE=0\r\n", 0},
        {"NUL bytes", QByteArray(512, '\0'), 0},
        {"NUL bytes after the value", QByteArray("[COUNTER]\r\nCOUNTER=12") + QByteArray(16, '\0') + "\r\n", 0},
        {"a NUL inside the value", QByteArray("[COUNTER]\r\nCOUNTER=1\0" "2\r\n", 24), 0},
        {"another control character in the value", "[COUNTER]\r\nCOUNTER=12\x01\r\n", 0},
        {"UTF-16 without a mark", utf16(utf16Text, false).mid(2), 0},
        {"UTF-16 with a broken character", utf16(utf16Text, false) + QByteArray("\x00\xD8", 2), 0},
        {"UTF-16 little-endian with its mark", utf16(utf16Text, false), 900},
        {"UTF-16 big-endian with its mark", utf16(utf16Text, true), 900},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[COUNTER]\r\nCOUNTER=900\r\n", 900},
    };
    const QString path = CounterPath(QStringLiteral("GLOBAL"));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TGlobalCounterValues &c = counters[0];
        c.StoredValue = c.RunningValue = 41;
        WriteText(path, k.bytes);
        const TGlobalCounterValues before = c;
        if (k.value == 0) {
            try {
                ReadGlobalCounterFile(c, false);
                ADD_FAILURE() << "read as " << c.StoredValue;
            } catch (const CounterFileError &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
                EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(u')')) << e.what(); // whole, never cut at a NUL
            }
            EXPECT_EQ(c, before);
            GlobalCounterOutput output(counters);
            output.Begin();
            EXPECT_EQ(output.Use(0, false), CounterLockResult::Failed);
            EXPECT_TRUE(output.errorString().contains(path)) << output.errorString().toStdString();
            output.Abort();
        } else {
            ReadGlobalCounterFile(c, false);
            EXPECT_EQ(c.StoredValue, k.value);
        }
        EXPECT_EQ(ReadText(path), k.bytes);
    }
}

// On a shared folder a peer's FIFO, device link or huge file can stand in
// the counter's place: it is refused unread, never taken for a missing file
// (which would start the counter again at 1).
TEST_F(GlobalCountersTest, ACounterFileThatIsNoFileIsRefused)
{
    TGlobalCounterValues &c = counters[0];
    WriteText(CounterPath(QStringLiteral("GLOBAL")), "[COUNTER]\r\nCOUNTER=41\r\n");
    ReadGlobalCounterFile(c, false);
    ASSERT_EQ(c.StoredValue, 41);
    const TGlobalCounterValues before = c;
    for (const test::HostileCase &s : test::kHostileCases) {
        SCOPED_TRACE(s.name);
        const QString path = CounterPath(QStringLiteral("GLOBAL"));
        QFile::remove(path);
        test::HostileFile file(path, s.kind, 2 * 1024 * 1024);
        ASSERT_TRUE(file.Made());
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(ReadGlobalCounterFile(c, false), CounterFileError);
        EXPECT_LT(clock.elapsed(), lx::test::kAtOnceMs);
        EXPECT_EQ(c, before);
    }
}

// A link in the counter's place that leads nowhere (a share not mounted) or
// round in a circle is no missing file: the read for a print fails naming
// it instead of starting the counter again at 1 (numbers already issued
// would be issued again), keeps no lock and leaves the link as it was.
TEST_F(GlobalCountersTest, ALinkThatLeadsNowhereIsNoNewCounter)
{
    const QString path = CounterPath(QStringLiteral("GLOBAL"));
    const QString loop = CounterPath(QStringLiteral("loop"));
    struct Case {
        const char *name;
        QString target;
        bool loop;
    };
    for (const Case &c : {Case{"leads nowhere", dir.filePath(QStringLiteral("unmounted/GLOBAL.ini")), false},
                          Case{"loop", loop, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::link(c.target, path));
        if (c.loop) {
            ASSERT_TRUE(QFile::link(path, loop));
        }
        counters[0].StoredValue = counters[0].RunningValue = 42;
        const TGlobalCounterValues before = counters[0];
        {
            GlobalCounterOutput output(counters);
            output.Begin();
            EXPECT_EQ(output.Use(0, false), CounterLockResult::Failed);
            EXPECT_TRUE(output.errorString().contains(path)) << output.errorString().toStdString();
            EXPECT_FALSE(output.IsUsed(0));
            EXPECT_EQ(counters[0], before);
        }
        TGlobalCounterValues read = counters[0];
        EXPECT_THROW(ReadGlobalCounterFile(read, false), CounterFileError);
        EXPECT_EQ(read, before);
        CounterFileLock probe;
        EXPECT_TRUE(probe.TryAcquire(path));
        probe.Release();
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), QFileInfo(c.target).absoluteFilePath());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("unmounted"))));
        QFile::remove(path);
        QFile::remove(loop);
    }
}

TEST_F(GlobalCountersTest, WriteCreatesTheFolderAndReadsBack)
{
    TGlobalCounterValues c = counters[0];
    c.Folder = dir.filePath(QStringLiteral("new"));
    c.StoredValue = 4711;
    c.NoOfDigits = 6;
    c.CountCopies = true;
    WriteGlobalCounterFile(c, true);
    IniFile ini(QDir(c.Folder).filePath(QStringLiteral("GLOBAL.ini")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("COUNTER"), QStringLiteral("COUNTER"), 0), 4711);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("COUNTER"), QStringLiteral("INUSE"), 0), 1);
    TGlobalCounterValues back = c;
    back.StoredValue = back.NoOfDigits = 0;
    back.CountCopies = false;
    ReadGlobalCounterFile(back, false);
    EXPECT_EQ(back.StoredValue, 4711);
    EXPECT_EQ(back.NoOfDigits, 6);
    EXPECT_TRUE(back.CountCopies);
    EXPECT_TRUE(DeleteGlobalCounterFile(c));
    EXPECT_FALSE(QFile::exists(QDir(c.Folder).filePath(QStringLiteral("GLOBAL.ini"))));
}

TEST_F(GlobalCountersTest, PasswordsAreStoredAsSaltedHashes)
{
    // RFC 7914 / RFC 6070-style vector: PBKDF2-HMAC-SHA256("password", "salt", 1).
    const QString known = QStringLiteral("$pbkdf2-sha256$1$")
                          + QString::fromLatin1(QByteArray("salt").toBase64()) + u'$'
                          + QString::fromLatin1(
                              QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b")
                                  .toBase64());
    EXPECT_TRUE(CheckCounterPassword(known, QStringLiteral("password")));
    EXPECT_FALSE(CheckCounterPassword(known, QStringLiteral("Password")));

    const QString a = HashCounterPassword(QStringLiteral("geheim"));
    const QString b = HashCounterPassword(QStringLiteral("geheim"));
    EXPECT_NE(a, b); // salted
    EXPECT_TRUE(CheckCounterPassword(a, QStringLiteral("geheim")));
    EXPECT_FALSE(CheckCounterPassword(a, QStringLiteral("geheim ")));
    EXPECT_TRUE(CheckCounterPassword(QString(), QStringLiteral("anything")));

    // A plain password set in memory is hashed on writing; one written into
    // the file by hand is hashed on reading.
    TGlobalCounterValues c = counters[1];
    c.Password = QStringLiteral("s3cret");
    WriteGlobalCounterFile(c);
    EXPECT_FALSE(ReadText(CounterPath(c.Name)).contains("s3cret"));
    ReadGlobalCounterFile(c, false);
    EXPECT_TRUE(IsCounterPasswordHash(c.Password));
    EXPECT_TRUE(CheckCounterPassword(c.Password, QStringLiteral("s3cret")));

    WriteText(CounterPath(c.Name), "[COUNTER]\r\nCOUNTER=3\r\n[OPTIONS]\r\nPASSWORD=handmade\r\n");
    ReadGlobalCounterFile(c, false);
    EXPECT_TRUE(IsCounterPasswordHash(c.Password));
    EXPECT_TRUE(CheckCounterPassword(c.Password, QStringLiteral("handmade")));
}

TEST_F(GlobalCountersTest, CommitWritesOnlyTheCountersReadInTheOutput)
{
    counters[1].Name = QStringLiteral("Plates");
    WriteText(CounterPath(QStringLiteral("Plates")), "[COUNTER]\r\nCOUNTER=100\r\n");
    WriteText(CounterPath(QStringLiteral("Counter 2")), "[COUNTER]\r\nCOUNTER=500\r\n");
    // Counter 2 is stale in memory; it must not be written back.
    counters[2].StoredValue = counters[2].RunningValue = 0;

    GlobalCounterOutput output(counters);
    output.Begin();
    ASSERT_EQ(output.Use(1, false), CounterLockResult::Acquired);
    EXPECT_EQ(counters[1].RunningValue, 100);
    // Marked in use and locked while the output runs.
    IniFile plates(CounterPath(QStringLiteral("Plates")));
    EXPECT_EQ(plates.ReadInteger(QStringLiteral("COUNTER"), QStringLiteral("INUSE"), 0), 1);
    EXPECT_TRUE(QFile::exists(CounterFileLock::LockFileName(CounterPath(QStringLiteral("Plates")))));

    counters[1].RunningValue += 3;
    IncrementGlobalCounters(counters); // touches all counters in memory
    output.Commit();

    EXPECT_EQ(StoredInFile(QStringLiteral("Plates")), 104);
    EXPECT_EQ(plates.ReadInteger(QStringLiteral("COUNTER"), QStringLiteral("INUSE"), 1), 0);
    EXPECT_EQ(StoredInFile(QStringLiteral("Counter 2")), 500);
    EXPECT_FALSE(QFile::exists(CounterPath(QStringLiteral("GLOBAL"))));
    EXPECT_FALSE(QFile::exists(CounterFileLock::LockFileName(CounterPath(QStringLiteral("Plates")))));
}

TEST_F(GlobalCountersTest, AbortLeavesTheFileValueAndReleases)
{
    WriteText(CounterPath(QStringLiteral("GLOBAL")), "[COUNTER]\r\nCOUNTER=20\r\n");
    {
        GlobalCounterOutput output(counters);
        output.Begin();
        ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
        counters[0].RunningValue += 10;
        output.Abort();
        EXPECT_EQ(counters[0].RunningValue, 20);
    }
    EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), 20);
    IniFile ini(CounterPath(QStringLiteral("GLOBAL")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("COUNTER"), QStringLiteral("INUSE"), 1), 0);

    // An output object that goes away open aborts too.
    {
        GlobalCounterOutput output(counters);
        output.Begin();
        ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
        counters[0].RunningValue += 10;
    }
    EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), 20);
    CounterFileLock probe;
    EXPECT_TRUE(probe.TryAcquire(CounterPath(QStringLiteral("GLOBAL"))));
}

TEST_F(GlobalCountersTest, TwoCountersOnOneFileShareTheLock)
{
    counters[5].Name = QStringLiteral("global"); // the same file, spelt otherwise
    GlobalCounterOutput output(counters);
    output.SetWaitCallback([](const CounterLockWait &) { return false; });
    output.Begin();
    ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
    EXPECT_EQ(output.Use(5, false), CounterLockResult::Acquired);
    output.Commit();
}

TEST_F(GlobalCountersTest, DamagedCounterFileFailsTheUseAndKeepsNoLock)
{
    WriteText(CounterPath(QStringLiteral("GLOBAL")), "[COUNTER]\r\nCOUNTER=lots\r\n");
    GlobalCounterOutput output(counters);
    output.Begin();
    EXPECT_EQ(output.Use(0, false), CounterLockResult::Failed);
    EXPECT_FALSE(output.errorString().isEmpty());
    EXPECT_FALSE(output.IsUsed(0));
    CounterFileLock probe;
    EXPECT_TRUE(probe.TryAcquire(CounterPath(QStringLiteral("GLOBAL"))));
}

// Two programs advance one counter a few hundred times each: every number is
// issued exactly once and the file ends behind the last one.
TEST_F(GlobalCountersTest, TwoProcessesNeverIssueANumberTwice)
{
    constexpr int kPerProcess = 300;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < 2; ++w)
        workers.push_back(StartWorker(QStringLiteral("advance"),
                                      {QStringLiteral("LUDEX_COUNTER_COUNT=%1").arg(kPerProcess),
                                       QStringLiteral("LUDEX_COUNTER_OUT=") + dir.filePath(QStringLiteral("issued%1").arg(w))}));
    QSet<int> seen;
    int total = 0;
    for (int w = 0; w < 2; ++w) {
        ASSERT_TRUE(workers[w]->waitForFinished(120000));
        ASSERT_EQ(workers[w]->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(workers[w]->exitCode(), 0);
        const QList<QByteArray> lines = ReadText(dir.filePath(QStringLiteral("issued%1").arg(w))).split('\n');
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            ++total;
            EXPECT_FALSE(seen.contains(line.toInt())) << "issued twice: " << line.toInt();
            seen.insert(line.toInt());
        }
    }
    EXPECT_EQ(total, 2 * kPerProcess);
    for (int v = 1; v <= 2 * kPerProcess; ++v)
        EXPECT_TRUE(seen.contains(v)) << "never issued: " << v;
    EXPECT_EQ(StoredInFile(QStringLiteral("SERIAL")), 2 * kPerProcess + 1);
}

// Four programs print 200 numbered labels each while one of them is killed
// at a random moment, ten times: no number is ever issued twice (a killed
// program's numbers are in the file before they go out), and the only gap
// is the killed program's last reservation.
TEST_F(GlobalCountersTest, AKilledProcessLeavesAGapNeverADuplicate)
{
    constexpr int kWorkers = 4, kPerProcess = 200, kTrials = 10;
    std::srand(unsigned(QDateTime::currentMSecsSinceEpoch()));
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        QTemporaryDir trialDir;
        const QString folder = trialDir.path();
        WriteText(folder + QStringLiteral("/SERIAL.ini"), "[COUNTER]\r\nCOUNTER=0\r\n"); // the first label gets 1
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 0; w < kWorkers; ++w)
            workers.push_back(StartWorker(QStringLiteral("reserve"),
                                          {QStringLiteral("LUDEX_COUNTER_DIR=") + folder,
                                           QStringLiteral("LUDEX_COUNTER_COUNT=%1").arg(kPerProcess),
                                           QStringLiteral("LUDEX_COUNTER_OUT=") + folder + QStringLiteral("/out%1").arg(w)}));
        const int victim = std::rand() % kWorkers;
        QThread::msleep(20 + std::rand() % 400);
        const bool killedRunning = workers[victim]->state() == QProcess::Running;
        workers[victim]->kill();
        std::map<int, int> issued; // number -> how often
        int total = 0;
        for (int w = 0; w < kWorkers; ++w) {
            ASSERT_TRUE(workers[w]->waitForFinished(120000));
            if (w != victim) {
                ASSERT_EQ(workers[w]->exitStatus(), QProcess::NormalExit);
                ASSERT_EQ(workers[w]->exitCode(), 0);
            }
            for (const QByteArray &line : ReadText(folder + QStringLiteral("/out%1").arg(w)).split('\n'))
                if (!line.isEmpty()) {
                    ++issued[line.toInt()];
                    ++total;
                }
        }
        for (const auto &[number, times] : issued)
            EXPECT_EQ(times, 1) << "issued twice: " << number;
        EXPECT_GE(total, (kWorkers - 1) * kPerProcess);
        // Every number up to the last one issued went out, but for one run
        // of numbers the killed program had reserved.
        const int last = issued.empty() ? 0 : issued.rbegin()->first;
        std::vector<int> missing;
        for (int v = 1; v <= last; ++v)
            if (!issued.count(v))
                missing.push_back(v);
        if (!killedRunning)
            EXPECT_TRUE(missing.empty());
        if (!missing.empty())
            EXPECT_EQ(missing.back() - missing.front() + 1, int(missing.size()))
                << "more than one gap: " << QByteArray::number(missing.front()).constData() << " .. "
                << QByteArray::number(missing.back()).constData() << ", victim " << victim;
        EXPECT_LE(missing.size(), 64u);
        TGlobalCounterValues c;
        c.Name = QStringLiteral("SERIAL");
        c.Folder = folder;
        ReadGlobalCounterFile(c, false);
        EXPECT_GE(c.StoredValue, last);
    }
}

// Numbers are in the file before they go out; giving back what was not used
// happens only while no other program has taken numbers since.
TEST_F(GlobalCountersTest, ReservedNumbersAreGivenBackOnlyWhenNoOneTookAny)
{
    WriteText(CounterPath(QStringLiteral("GLOBAL")), "[COUNTER]\r\nCOUNTER=20\r\n");
    GlobalCounterOutput output(counters);
    output.Begin();
    ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
    int highestReserved = 20;
    for (int label = 1; label <= 10; ++label) {
        ++counters[0].RunningValue;
        ASSERT_TRUE(output.Reserve(0));
        const int inFile = StoredInFile(QStringLiteral("GLOBAL"));
        EXPECT_GE(inFile, counters[0].RunningValue);
        EXPECT_LE(inFile, counters[0].RunningValue + 32);
        highestReserved = std::max(highestReserved, inFile);
    }
    EXPECT_GT(highestReserved, 30); // reserved ahead, fewer writes
    output.Commit();
    EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), 30); // the unused ones given back

    // Abort gives back what was reserved past the last number issued while
    // the file holds this reservation...
    output.Begin();
    ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
    output.ExpectNumbers(10);
    counters[0].RunningValue += 3;
    ASSERT_TRUE(output.Reserve(0));
    EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), 42);
    output.Abort();
    EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), 33);
    // ...but not once another program took numbers past it.
    output.Begin();
    ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
    counters[0].RunningValue += 3;
    ASSERT_TRUE(output.Reserve(0));
    WriteText(CounterPath(QStringLiteral("GLOBAL")), "[COUNTER]\r\nCOUNTER=90\r\n");
    output.Abort();
    EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), 90);
}

// An output that was not done keeps the numbers it issued (a page with one
// may be in a queue already) and gives back only what nobody got: a
// counter that issued nothing (refused, or cancelled before the first
// label) has its value as read again, and so do all when every document of
// the output told that nothing of it went out.
TEST_F(GlobalCountersTest, AnAbortedOutputKeepsTheNumbersItIssued)
{
    struct Case {
        const char *name;
        int issued;      // labels numbered, each reserved before it went out
        bool restored;   // grouped copies set the running value back since
        int expected;
        std::vector<bool> sent = {}; // what the documents told, in turn
    } const cases[] = {
        {"nothing issued", 0, false, 20},
        {"three issued", 3, false, 23},
        {"three issued, running value set back", 3, true, 23},
        {"three issued, nothing went out", 3, false, 20, {false}},
        {"three issued, a document out, the next one not", 3, false, 23, {true, false}},
        {"three issued, nothing of the first, the next one out", 3, false, 23, {false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(CounterPath(QStringLiteral("GLOBAL")), "[COUNTER]\r\nCOUNTER=20\r\n");
        GlobalCounterOutput output(counters);
        output.Begin();
        ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
        for (int label = 0; label < c.issued; ++label) {
            IncrementGlobalCounters(counters);
            ASSERT_TRUE(output.Reserve(0));
        }
        if (c.restored)
            RestoreGlobalCounterValues(counters);
        for (const bool sent : c.sent)
            output.NoteSent(sent);
        output.Abort();
        EXPECT_EQ(counters[0].StoredValue, c.expected);
        EXPECT_EQ(counters[0].RunningValue, c.expected);
        EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), c.expected);
        IniFile ini(CounterPath(QStringLiteral("GLOBAL")));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("COUNTER"), QStringLiteral("INUSE"), 1), 0);
        CounterFileLock probe;
        EXPECT_TRUE(probe.TryAcquire(CounterPath(QStringLiteral("GLOBAL"))));
    }
}

// A print that says how many labels it has reserves their numbers in one
// durable write (each write replaces the file: a new inode): said before the
// counter is read, the write of the in-use mark carries them. One more write
// when it needs more than it said; what is left is given back at the end.
TEST_F(GlobalCountersTest, AKnownLabelCountIsReservedInOneWrite)
{
    const QString path = CounterPath(QStringLiteral("GLOBAL"));
    const auto inode = [&path] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    struct Case {
        const char *name;
        bool saidBeforeUse;
        int writes; // for the in-use mark and the 1,000 numbers
    } const cases[] = {
        {"said before the counter is read", true, 1},
        {"said after the counter is read", false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(path, "[COUNTER]\r\nCOUNTER=500\r\n");
        GlobalCounterOutput output(counters);
        output.Begin();
        int writes = 0;
        ino_t last = inode();
        const auto count = [&] {
            if (const ino_t now = inode(); now != last) {
                ++writes;
                last = now;
            }
        };
        if (c.saidBeforeUse)
            output.ExpectNumbers(1000);
        ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
        count();
        if (!c.saidBeforeUse)
            output.ExpectNumbers(1000);
        const auto label = [&] {
            IncrementGlobalCounters(counters);
            EXPECT_TRUE(output.Reserve(0));
            EXPECT_GE(StoredInFile(QStringLiteral("GLOBAL")), counters[0].RunningValue);
            count();
        };
        for (int i = 0; i < 1000; ++i)
            label();
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), 1500);
        label(); // one more than said
        EXPECT_EQ(writes, c.writes + 1);
        output.Commit();
        EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), 1501);
    }
}

// The in-use mark reserves the numbers said: those that count copies for a
// counter that counts them, else those of the labels; the same whether the
// running value starts ahead (grouped copies) or not.
TEST_F(GlobalCountersTest, TheInUseMarkReservesTheNumbersTheLabelsTake)
{
    const QString path = CounterPath(QStringLiteral("GLOBAL"));
    struct Case {
        bool countCopies, ahead;
        int reserved, running;
    } const cases[] = {
        {false, false, 40, 20}, {false, true, 40, 21}, {true, false, 80, 20}, {true, true, 80, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "COUNTCOPIES " << c.countCopies << ", ahead " << c.ahead);
        WriteText(path, QByteArray("[COUNTER]\r\nCOUNTER=20\r\n[OPTIONS]\r\nCOUNTCOPIES=")
                            + (c.countCopies ? "1" : "0") + "\r\n");
        GlobalCounterOutput output(counters);
        output.Begin();
        output.ExpectNumbers(60, 20); // 20 labels of 3 copies
        ASSERT_EQ(output.Use(0, c.ahead), CounterLockResult::Acquired);
        EXPECT_EQ(counters[0].RunningValue, c.running);
        EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), c.reserved); // what a kill now leaves
        // Issuing them all takes no further reservation.
        const int numbers = c.reserved - 20;
        for (int i = 0; i < numbers; ++i) {
            if (i > 0 || !c.ahead || c.countCopies)
                IncrementGlobalCounters(counters);
            ASSERT_TRUE(output.Reserve(0));
        }
        EXPECT_EQ(counters[0].RunningValue, c.reserved);
        EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), c.reserved);
        output.Commit();
        EXPECT_EQ(StoredInFile(QStringLiteral("GLOBAL")), c.reserved);
    }
}

TEST_F(GlobalCountersTest, AReaderWaitsForAnotherProcessAndGoesOnWithItsValue)
{
    counters[0].Name = QStringLiteral("SERIAL");
    WriteText(CounterPath(QStringLiteral("SERIAL")), "[COUNTER]\r\nCOUNTER=40\r\n");
    // The holder lets go once the reader has found it holding: however
    // slowly either runs, the reader waits first.
    const QString release = dir.filePath(QStringLiteral("release"));
    auto holder = StartHolder(3 * test::kWaitMs, release);

    int asked = 0;
    CounterLockHolder seenHolder;
    GlobalCounterOutput output(counters);
    output.SetWaitCallback([&](const CounterLockWait &w) {
        if (++asked == 1) {
            seenHolder = w.holder;
            WriteText(release, "");
        }
        return true;
    });
    output.Begin();
    ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(seenHolder.pid, holder->processId());
    EXPECT_EQ(counters[0].RunningValue, 45); // read after the holder wrote
    output.Commit();
    EXPECT_TRUE(holder->waitForFinished(10000));
    EXPECT_EQ(holder->exitCode(), 0);
}

TEST_F(GlobalCountersTest, CancelWhileWaitingAbortsAndALockOfAKilledProcessIsBroken)
{
    counters[0].Name = QStringLiteral("SERIAL");
    WriteText(CounterPath(QStringLiteral("SERIAL")), "[COUNTER]\r\nCOUNTER=7\r\n");
    auto holder = StartHolder(60000);

    GlobalCounterOutput output(counters);
    output.SetWaitCallback([](const CounterLockWait &w) { return w.waited < 150ms; });
    output.Begin();
    EXPECT_EQ(output.Use(0, false), CounterLockResult::Cancelled);
    EXPECT_FALSE(output.IsUsed(0));
    EXPECT_FALSE(counters[0].Loaded);

    // The counter dialog's save waits the same way and gives up the same way.
    TGlobalCounterValues edited = counters[0];
    edited.StoredValue = 999;
    EXPECT_EQ(SaveGlobalCounter(edited, [](const CounterLockWait &) { return false; }), CounterLockResult::Cancelled);

    holder->kill(); // dies holding the lock
    ASSERT_TRUE(holder->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(CounterFileLock::LockFileName(CounterPath(QStringLiteral("SERIAL")))));
    output.SetWaitCallback([](const CounterLockWait &w) { return w.waited < std::chrono::milliseconds(test::kWaitMs); });
    ASSERT_EQ(output.Use(0, false), CounterLockResult::Acquired);
    EXPECT_EQ(counters[0].RunningValue, 7);
    output.Commit();
}

TEST_F(GlobalCountersTest, WaitBoxAsksAfterAQuietMomentAndCancelGivesUp)
{
    test::ScriptedNotifier notifier;
    // The quiet moment is measured on the clock: "right after OK" must hold
    // however late a loaded machine gets to the next call.
    const std::chrono::milliseconds quiet(test::kAtOnceMs);
    auto keepWaiting = CounterWaitBox(QStringLiteral("Counter in use"), QStringLiteral("Counter"), quiet);
    CounterLockWait wait;
    wait.holder.host = QStringLiteral("bench-7");
    wait.holder.pid = 4242;
    EXPECT_TRUE(keepWaiting(wait));
    EXPECT_EQ(notifier.count(), 0u); // short waits show nothing
    std::this_thread::sleep_for(quiet + 10ms);
    wait.waited = quiet + 10ms;
    notifier.answer(MessageButton::Ok);
    EXPECT_TRUE(keepWaiting(wait));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().buttons.contains(MessageButton::Cancel));
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("bench-7")));
    EXPECT_EQ(notifier.last().caption, QStringLiteral("Counter"));
    // The window stays for the rest of this wait: nothing is asked again.
    std::this_thread::sleep_for(quiet + 10ms);
    wait.waited = 2 * quiet + 30ms;
    EXPECT_TRUE(keepWaiting(wait));
    EXPECT_EQ(notifier.count(), 1u);
    CounterLockWait over;
    over.ended = true;
    keepWaiting(over);

    // The next wait asks again after its quiet moment; Cancel gives up.
    wait.waited = quiet + 10ms;
    notifier.answer(MessageButton::Cancel);
    EXPECT_FALSE(keepWaiting(wait));
    EXPECT_EQ(notifier.count(), 2u);
}

// A window that records how it is used; Cancel is pressed at a given poll.
class WaitWindowNotifier : public test::ScriptedNotifier {
public:
    int opened = 0, polls = 0, closed = 0, cancelAtPoll = 0;
    QStringList texts;

    std::unique_ptr<WaitWindow> openWaitWindow(const MessageBoxRequest &request) override
    {
        ++opened;
        texts << request.text;
        return std::make_unique<Window>(*this);
    }

private:
    class Window : public WaitWindow {
    public:
        explicit Window(WaitWindowNotifier &n) : m_n(n) {}
        ~Window() override { ++m_n.closed; }
        bool Cancelled() override { return ++m_n.polls == m_n.cancelAtPoll; }
        void SetText(const QString &text) override { m_n.texts << text; }

    private:
        WaitWindowNotifier &m_n;
    };
};

// Another workstation keeps the counter for a long time: the waiting
// output shows one window that stays, not a new box every few seconds; it
// closes when the counter is free, and its Cancel gives up.
TEST_F(GlobalCountersTest, AWaitForAnotherWorkstationShowsOneWindowThatStays)
{
    WriteText(CounterPath(QStringLiteral("GLOBAL")), "[COUNTER]\r\nCOUNTER=40\r\n");
    const QString lockFile = CounterFileLock::LockFileName(CounterPath(QStringLiteral("GLOBAL")));
    constexpr int kReleaseAtPoll = 30;
    struct Case {
        const char *name;
        bool window; // a notifier with wait windows, else one that answers boxes
        int cancelAtPoll;
        CounterLockResult result;
    };
    const Case cases[] = {
        {"a notifier that answers boxes", false, 0, CounterLockResult::Acquired},
        {"the wait window", true, 0, CounterLockResult::Acquired},
        {"Cancel in the wait window", true, 5, CounterLockResult::Cancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(lockFile, "host=far-away-bench\npid=12\nstart=\ntoken=remote\n"); // alive: fresh
        WaitWindowNotifier windows;
        test::ScriptedNotifier boxes;
        if (c.window)
            SetNotifier(&windows);
        windows.cancelAtPoll = c.cancelAtPoll;
        auto box = CounterWaitBox(QStringLiteral("Counter in use"), QStringLiteral("Counter"), 0ms);
        int asked = 0;
        GlobalCounterOutput output(counters);
        CounterLockOptions quick;
        quick.maxPollInterval = 2ms;
        output.SetLockOptions(quick);
        output.SetWaitCallback([&](const CounterLockWait &w) {
            if (!w.ended && ++asked == kReleaseAtPoll)
                QFile::remove(lockFile); // the other workstation is done
            return box(w);
        });
        output.Begin();
        EXPECT_EQ(output.Use(0, false), c.result);
        if (c.window) {
            EXPECT_EQ(windows.opened, 1);
            EXPECT_EQ(windows.closed, 1);
            EXPECT_EQ(windows.polls, c.cancelAtPoll ? c.cancelAtPoll : kReleaseAtPoll);
            ASSERT_FALSE(windows.texts.isEmpty());
            EXPECT_TRUE(windows.texts.first().contains(QStringLiteral("far-away-bench")));
            EXPECT_EQ(windows.count(), 0u);
            SetNotifier(&boxes);
        } else {
            EXPECT_EQ(boxes.count(), 1u);
        }
        if (c.result == CounterLockResult::Acquired)
            EXPECT_EQ(counters[0].RunningValue, 40);
        output.Abort();
        QFile::remove(lockFile);
    }
}

} // namespace
