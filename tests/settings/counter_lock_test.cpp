#include "settings/counter_lock.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "support/hostile_files.h"

using namespace lx;
using namespace std::chrono_literals;

namespace {

class CounterLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString counter;
    QString lockFile;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        counter = dir.filePath(QStringLiteral("GLOBAL.ini"));
        lockFile = CounterFileLock::LockFileName(counter);
    }

    void WriteLock(const QByteArray &contents) const
    {
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
    }

    QByteArray ReadLock() const
    {
        QFile f(lockFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(CounterLockTest, LockFileNamesItsHolderAndExcludesOthers)
{
    EXPECT_EQ(lockFile, dir.filePath(QStringLiteral("global.ini.lock")));
    CounterFileLock a;
    ASSERT_TRUE(a.TryAcquire(counter));
    const CounterLockHolder h = CounterFileLock::ParseHolder(ReadLock());
    EXPECT_EQ(h.host, CounterFileLock::ThisProcess().host);
    EXPECT_EQ(h.pid, CounterFileLock::ThisProcess().pid);
    EXPECT_FALSE(h.token.isEmpty());

    // Another holder (a thread, here) cannot have it, whatever the case of the name.
    CounterFileLock b;
    EXPECT_FALSE(b.TryAcquire(dir.filePath(QStringLiteral("global.INI"))));
    a.Release();
    EXPECT_FALSE(QFile::exists(lockFile));
    EXPECT_TRUE(b.TryAcquire(counter));
}

TEST_F(CounterLockTest, WaiterGoesOnWhenReleasedAndCancelGivesUp)
{
    CounterFileLock holder;
    ASSERT_TRUE(holder.TryAcquire(counter));
    std::atomic<int> asked{0};
    std::thread releaser([&] {
        while (asked < 3)
            std::this_thread::sleep_for(1ms);
        holder.Release();
    });
    CounterFileLock waiter;
    EXPECT_EQ(waiter.Acquire(counter, [&](const CounterLockWait &) { ++asked; return true; }),
              CounterLockResult::Acquired);
    releaser.join();
    EXPECT_TRUE(waiter.IsHeld());

    CounterFileLock third;
    EXPECT_EQ(third.Acquire(counter, [](const CounterLockWait &w) { return w.waited < 30ms; }),
              CounterLockResult::Cancelled);
    EXPECT_FALSE(third.IsHeld());
    EXPECT_TRUE(QFile::exists(lockFile)); // the holder's lock is untouched
}

TEST_F(CounterLockTest, StaleLocksAreBrokenLiveOnesAreNot)
{
    const QString host = CounterFileLock::ThisProcess().host;
    // This host, a process that is gone.
    WriteLock("host=" + host.toUtf8() + "\npid=999999999\nstart=\ntoken=dead\n");
    CounterFileLock a;
    EXPECT_TRUE(a.TryAcquire(counter));
    a.Release();

    // This host, a live process (this one) whose pid was reused since.
    const CounterLockHolder me = CounterFileLock::ThisProcess();
    if (!me.start.isEmpty()) {
        WriteLock("host=" + host.toUtf8() + "\npid=" + QByteArray::number(me.pid) + "\nstart=" + me.start.toUtf8()
                  + "x\ntoken=old\n");
        EXPECT_TRUE(a.TryAcquire(counter));
        a.Release();
    }

    // This host, a live holder: never broken.
    WriteLock("host=" + host.toUtf8() + "\npid=" + QByteArray::number(me.pid) + "\nstart=" + me.start.toUtf8()
              + "\ntoken=live\n");
    CounterLockOptions quick;
    quick.remoteStaleAfter = 20ms;
    EXPECT_FALSE(a.TryAcquire(counter, quick));
    std::this_thread::sleep_for(40ms);
    EXPECT_FALSE(a.TryAcquire(counter, quick));
    QFile::remove(lockFile);

    // Another host: stale once it has stayed unchanged long enough.
    WriteLock("host=far-away-bench\npid=12\nstart=\ntoken=remote\n");
    CounterFileLock b;
    EXPECT_EQ(b.Acquire(counter, [](const CounterLockWait &w) { return w.waited < std::chrono::milliseconds(test::kWaitMs); }, quick),
              CounterLockResult::Acquired);
    EXPECT_EQ(CounterFileLock::ParseHolder(ReadLock()).host, host);
}

// Breakers only ever put a whole regular file under the break file's name:
// a pipe, a folder or a link there is no program breaking the lock, and a
// stale lock beside it is broken at once all the same. What cannot be
// removed (a folder with files in it) is named, never waited on for good.
TEST_F(CounterLockTest, WhateverStandsInTheBreakFilesPlaceNeverKeepsAStaleLock)
{
    const QString breakFile = lockFile + QStringLiteral(".break");
    const QByteArray dead = "host=" + CounterFileLock::ThisProcess().host.toUtf8() + "\npid=999999999\nstart=\ntoken=dead\n";
    struct Case {
        const char *name;
        std::function<bool()> make;
        bool refused;
    };
    const Case cases[] = {
        {"fifo", [&] { return test::MakeHostileFile(breakFile, test::HostileKind::Fifo); }, false},
        {"folder", [&] { return QDir().mkdir(breakFile); }, false},
        {"link to a device", [&] { return test::MakeHostileFile(breakFile, test::HostileKind::ZeroLink); }, false},
        {"link that leads nowhere", [&] { return QFile::link(dir.filePath(QStringLiteral("gone")), breakFile); },
         false},
        {"folder with a file in it",
         [&] {
             QFile f(QDir(breakFile).filePath(QStringLiteral("kept.txt")));
             return QDir().mkdir(breakFile) && f.open(QIODevice::WriteOnly) && f.write("x") == 1;
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteLock(dead);
        ASSERT_TRUE(c.make());
        QElapsedTimer clock;
        clock.start();
        CounterFileLock a;
        const CounterLockResult r =
            a.Acquire(counter, [](const CounterLockWait &w) { return w.waited < std::chrono::milliseconds(test::kFaultMs); });
        EXPECT_LT(clock.elapsed(), lx::test::kAtOnceMs);
        if (c.refused) {
            EXPECT_EQ(r, CounterLockResult::Failed);
            EXPECT_TRUE(a.errorString().contains(breakFile)) << a.errorString().toStdString();
            EXPECT_TRUE(QFile::exists(QDir(breakFile).filePath(QStringLiteral("kept.txt"))));
            EXPECT_EQ(ReadLock(), dead);
            QDir(breakFile).removeRecursively();
        } else {
            EXPECT_EQ(r, CounterLockResult::Acquired) << a.errorString().toStdString();
            EXPECT_EQ(CounterFileLock::ParseHolder(ReadLock()).pid, CounterFileLock::ThisProcess().pid);
            EXPECT_FALSE(QFileInfo(breakFile).exists() || QFileInfo(breakFile).isSymLink());
        }
        a.Release();
        QFile::remove(dir.filePath(QStringLiteral("gone")));
    }
}

// A break file left beside a stale lock by a program that died while
// breaking it is judged by how long this program has seen it unchanged, as
// a lock of another host is: its date may come from a clock far ahead of
// this one. One of this host whose process is gone goes at once.
TEST_F(CounterLockTest, ABreakFileFromTheFutureHoldsAStaleLockOnlyForTheStaleTime)
{
    const QString breakFile = lockFile + QStringLiteral(".break");
    const QString host = CounterFileLock::ThisProcess().host;
    const QByteArray dead = "host=" + host.toUtf8() + "\npid=999999999\nstart=\ntoken=dead\n";
    struct Case {
        const char *name;
        QByteArray breaker;
        std::chrono::milliseconds breakStaleAfter;
    };
    const Case cases[] = {
        {"another host's, its clock a day ahead", "host=far-away-bench\npid=12\nstart=\n", 300ms},
        {"this host's, its process gone", "host=" + host.toUtf8() + "\npid=999999999\nstart=\n",
         std::chrono::milliseconds(std::chrono::hours(1))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteLock(dead);
        {
            QFile f(breakFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.breaker);
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(1), QFileDevice::FileModificationTime));
        }
        CounterLockOptions options;
        options.breakStaleAfter = c.breakStaleAfter;
        CounterFileLock a;
        const CounterLockResult r = a.Acquire(
            counter, [](const CounterLockWait &w) { return w.waited < std::chrono::milliseconds(test::kFaultMs); },
            options);
        ASSERT_EQ(r, CounterLockResult::Acquired) << a.errorString().toStdString();
        EXPECT_EQ(CounterFileLock::ParseHolder(ReadLock()).pid, CounterFileLock::ThisProcess().pid);
        EXPECT_FALSE(QFileInfo::exists(breakFile));
        a.Release();
    }

    // A break file that keeps changing is another program at work: the
    // stale lock beside it waits, well past the stale time. The stale time
    // is long enough that a loaded machine's pause between a change and
    // the next look does not age the file by itself.
    WriteLock(dead);
    CounterLockOptions options;
    options.breakStaleAfter = std::chrono::milliseconds(test::kAtOnceMs);
    int n = 0;
    const auto touch = [&] {
        QFile f(breakFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("host=far-away-bench\npid=" + QByteArray::number(++n) + "\nstart=\n");
    };
    touch();
    CounterFileLock b;
    const CounterLockResult r = b.Acquire(
        counter,
        [&](const CounterLockWait &w) {
            touch();
            return w.waited < std::chrono::milliseconds(test::kFaultMs + 1000);
        },
        options);
    EXPECT_EQ(r, CounterLockResult::Cancelled);
    EXPECT_EQ(ReadLock(), dead);
    QFile::remove(breakFile);
}

TEST_F(CounterLockTest, ReleaseLeavesALockThatIsNoLongerOurs)
{
    CounterFileLock a;
    ASSERT_TRUE(a.TryAcquire(counter));
    WriteLock("host=elsewhere\npid=5\nstart=\ntoken=theirs\n"); // broken and retaken meanwhile
    a.Release();
    EXPECT_EQ(CounterFileLock::ParseHolder(ReadLock()).token, QStringLiteral("theirs"));
}

TEST_F(CounterLockTest, MissingFolderFails)
{
    CounterFileLock a;
    EXPECT_EQ(a.Acquire(dir.filePath(QStringLiteral("nowhere/GLOBAL.ini")), nullptr), CounterLockResult::Failed);
    EXPECT_FALSE(a.errorString().isEmpty());

    EXPECT_FALSE(CanOpenFile(counter));
    QFile f(counter);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(CanOpenFile(counter));
    EXPECT_FALSE(CanOpenFile(dir.path())); // a folder is no file
}

// The lock's folder is shared: a peer's FIFO, device link or huge file in
// the lock's place is refused unread, and the attempt fails at once with a
// reason instead of waiting on it for good.
TEST_F(CounterLockTest, ALockThatIsNoFileFailsAtOnce)
{
    for (const test::HostileCase &c : test::kHostileCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lockFile);
        test::HostileFile file(lockFile, c.kind, 1024 * 1024);
        ASSERT_TRUE(file.Made());
        QElapsedTimer clock;
        clock.start();
        CounterFileLock lock;
        EXPECT_EQ(lock.Acquire(counter, [](const CounterLockWait &w) { return w.waited < std::chrono::milliseconds(test::kFaultMs); }),
                  CounterLockResult::Failed);
        EXPECT_LT(clock.elapsed(), lx::test::kAtOnceMs);
        EXPECT_TRUE(lock.errorString().contains(lockFile)) << lock.errorString().toStdString();
    }
}

} // namespace

// A kill or a power cut between creating a lock file and writing it left an
// empty file that held the counter for minutes. Ours appear whole or not at
// all; an empty or unreadable one a few seconds old is broken at once, a
// fresh one (its writer may be at it) is not.
TEST_F(CounterLockTest, AnEmptyOrGarbledLockFileIsBrokenOnceItIsAFewSecondsOld)
{
    for (const QByteArray &contents : {QByteArray(), QByteArray("\x01\x02garbage"), QByteArray("host=\npid=\n")}) {
        SCOPED_TRACE(contents.toHex().toStdString());
        WriteLock(contents);
        CounterFileLock fresh;
        EXPECT_FALSE(fresh.TryAcquire(counter));
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-30), QFileDevice::FileModificationTime));
        f.close();
        CounterFileLock a;
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(a.Acquire(counter, [](const CounterLockWait &w) { return w.waited < std::chrono::milliseconds(test::kFaultMs); }), CounterLockResult::Acquired);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(test::kAtOnceMs));
        EXPECT_EQ(CounterFileLock::ParseHolder(ReadLock()).pid, CounterFileLock::ThisProcess().pid);
        a.Release();
    }
    // Nothing is left beside the lock: the holder is written under a name of
    // its own and linked into place.
    CounterFileLock a;
    ASSERT_TRUE(a.TryAcquire(counter));
    a.Release();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 0);
}

namespace {

void SetAge(const QString &path, int seconds)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

} // namespace

// A lock's age is the file's: a lock of another host left two days ago, and
// one of this host whose pid is alive (this process) but that names no start
// time, are broken at the first look once older than the stale time; the same
// locks written just now are not.
TEST_F(CounterLockTest, OldLocksAreStaleByTheirFileDate)
{
    const CounterLockHolder me = CounterFileLock::ThisProcess();
    const struct {
        const char *what;
        QByteArray contents;
    } cases[] = {
        {"another host", "host=far-away-bench\npid=12\nstart=\ntoken=remote\n"},
        {"this host, no start", "host=" + me.host.toUtf8() + "\npid=" + QByteArray::number(me.pid) + "\nstart=\ntoken=x\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteLock(c.contents);
        CounterFileLock a;
        EXPECT_FALSE(a.TryAcquire(counter)) << "fresh: its holder may be at work";
        SetAge(lockFile, 2 * 24 * 3600);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(a.Acquire(counter, [](const CounterLockWait &w) { return w.waited < std::chrono::milliseconds(test::kFaultMs); }), CounterLockResult::Acquired);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(test::kAtOnceMs));
        a.Release();
    }
}

// Writers killed between writing and renaming leave ".name.ludex-XXXXXX"
// files beside the counter and its lock; old ones are cleared when the lock
// is taken, fresh ones (a writer at work) and other files (another
// program's temporary file without the mark) stay.
TEST_F(CounterLockTest, TemporaryFilesOfKilledWritersAreClearedByAge)
{
    const QString lockName = QFileInfo(lockFile).fileName();
    const QStringList old = {QStringLiteral(".GLOBAL.ini.ludex-a1B2c3"),
                             u'.' + lockName + QStringLiteral(".ludex-Zz9yX8"),
                             u'.' + lockName + QStringLiteral(".break.ludex-q1w2e3")};
    const QStringList kept = {QStringLiteral(".GLOBAL.ini.ludex-fresh1"), QStringLiteral("GLOBAL.ini.backup1"),
                              QStringLiteral(".GLOBAL.ini.longer-name"), QStringLiteral(".GLOBAL.ini.a1B2c3")};
    for (const QString &name : old + kept) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    for (const QString &name : old)
        SetAge(dir.filePath(name), 3600);
    for (int i = 1; i < kept.size(); ++i)
        SetAge(dir.filePath(kept[i]), 3600);
    CounterFileLock a;
    ASSERT_TRUE(a.TryAcquire(counter));
    a.Release();
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}
