/*
 * Tests how a polling worker thread finds job scripts in a watched folder and has them printed.
 * Scripts are dropped in by rename, Resume starts the polling, each name found goes through a
 * callback to the job process, and the tests read the recorded prints and the folders the scripts
 * end up in. The process acts back on the thread through a shared busy flag and a halt request.
 * Since the work runs beside the test, results are awaited while the main thread's events are
 * pumped. The last test calls the folder search directly, without a thread.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <mutex>

#include "auto_job_fixture.h"
#include "autojob/script_probe.h"
#include "autojob/auto_job_thread.h"
#include "render/paint_flags.h"
#include "support/time_bounds.h"

using namespace lx;
using namespace lx::test;

namespace {

// Pumps the main thread's events until pred holds or ms pass.
template <class Pred> bool WaitUntil(Pred pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // The predicate is tested before the clock, so a result that comes with the last round of
        // events still counts.
        if (t.elapsed() > ms)
            return false;
        // Work posted to the main thread runs only in here; sleeping alone would never let it
        // happen.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

class AutoJobThreadTest : public AutoJobFixture {
protected:
    std::unique_ptr<TAutoJobThread> thread;
    // Noted before the script is processed, so a script that fails is listed too.
    QStringList handed;
    TAutoJobControl control;

    void SetUp() override
    {
        AutoJobFixture::SetUp();
        thread = std::make_unique<TAutoJobThread>([this](const QString &name) {
            handed.append(name);
            process.ProcessFoundScript(name);
        });
        // This points into the thread object, so the process must run no script once the thread is
        // gone.
        process.BusyFlag = &thread->Busy;
        process.HaltRequested = [this] { thread->Pause(); };
        control.Folder = watched;
        control.StartDelay = 10;
        control.Interval = 50;
        control.Restart = 0;
    }
    void TearDown() override
    {
        // Stopped first, while the process and list used by the callback still exist. A test may
        // have called Stop itself, so a second call has to be harmless.
        thread->Stop();
        thread.reset();
        AutoJobFixture::TearDown();
    }
    QString Good(const char *value) const
    {
        return QStringLiteral(":#layoutfile#label.qxf;\n:@Name@%1;\n:#print#;\n:#eof#;\n").arg(QLatin1String(value));
    }
    // Written elsewhere, then renamed in, as senders should.
    void Drop(const QString &name, const QString &text)
    {
        QDir().mkpath(Dir("outbox"));
        const QString tmp = WriteScript(name + QStringLiteral(".tmp"), text.toUtf8(), Dir("outbox"));
        // The script appears under its .lpj name with its text complete. A failed ASSERT leaves
        // only this helper; the test itself goes on.
        ASSERT_TRUE(QFile::rename(tmp, watched + QLatin1Char('/') + name));
    }
    int Count(const char *sub) const
    {
        // A folder not yet created counts as 0.
        return int(QDir(watched + QLatin1Char('/') + QLatin1String(sub)).entryList(QDir::Files | QDir::System).size());
    }
};

} // namespace

TEST_F(AutoJobThreadTest, ScriptsRunInOrderAndLandInPrinted)
{
    Drop(QStringLiteral("erst.lpj"), Good("1"));
    QFile f(watched + QStringLiteral("/erst.lpj"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Scripts run oldest first; a minute's difference settles the order, whatever the resolution
    // of file times.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    f.close();
    Drop(QStringLiteral("zweit.lpj"), Good("2"));
    Drop(QStringLiteral("ignoriert.txt"), Good("x"));
    thread->Resume(control);
    ASSERT_TRUE(WaitUntil([&] { return prints.size() == 2; })) << Status().toStdString();
    EXPECT_EQ(handed, (QStringList{"erst.lpj", "zweit.lpj"}));
    EXPECT_EQ(prints[0].name, QStringList{"1"});
    EXPECT_EQ(prints[1].name, QStringList{"2"});
    // Each hand-over starts the status list afresh with its two lines.
    EXPECT_TRUE(process.StatusLines().value(0).startsWith(QStringLiteral("(37714)")));
    EXPECT_TRUE(StatusHas(QStringLiteral("(37715) zweit.lpj")));
    EXPECT_FALSE(StatusHas(QStringLiteral("erst.lpj")));
    // The print is recorded before the script is filed, so the move is awaited separately.
    EXPECT_TRUE(WaitUntil([&] { return Count("Printed") == 2; }));
    EXPECT_EQ(Count("Fehler"), 0);
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/ignoriert.txt")));
}

TEST_F(AutoJobThreadTest, FailuresGoToFehlerAndHaltPauses)
{
    // A missing layout with HALTONERROR: filed as an error, polling pauses.
    Drop(QStringLiteral("a.lpj"), QStringLiteral(":#layoutfile#fehlt.qxf;\n:#print#;\n:#eof#;\n"));
    thread->Resume(control);
    ASSERT_TRUE(WaitUntil([&] { return Count("Fehler") == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return thread->Paused(); }));
    Drop(QStringLiteral("b.lpj"), Good("b"));
    {
        // Once the probe has been offered the script, an empty print list means the thread is
        // paused, not merely late.
        ScriptProbe probe(control);
        EXPECT_TRUE(probe.WaitUntilOffered(QStringLiteral("b.lpj")));
    }
    EXPECT_TRUE(prints.empty());
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/b.lpj")));

    // Without it a failed print is filed and polling goes on.
    options->AutoJobHaltOnError = false;
    answer = OutputResult::Failed;
    thread->Resume(control);
    ASSERT_TRUE(WaitUntil([&] { return Count("Fehler") == 2; }));
    EXPECT_FALSE(thread->Paused());
    answer = OutputResult::Done;
    Drop(QStringLiteral("c.lpj"), Good("c"));
    // Failed prints are recorded too: b.lpj is the first entry, c.lpj the second. Fehler/ stays at
    // 2, holding a.lpj and b.lpj.
    ASSERT_TRUE(WaitUntil([&] { return prints.size() == 2; }));
    EXPECT_EQ(prints.back().name, QStringList{"c"});
    EXPECT_EQ(Count("Fehler"), 2);
}

TEST_F(AutoJobThreadTest, LeftInProcessingRunsAgain)
{
    QDir().mkpath(watched + QStringLiteral("/Processing"));
    WriteScript(QStringLiteral("abgebrochen.lpj"), Good("wieder").toUtf8(), watched + QStringLiteral("/Processing"));
    // Puts the script back into the watched folder, where the thread then finds it like a new one.
    EXPECT_EQ(process.RecoverClaimedScripts(), 1);
    EXPECT_TRUE(StatusHas(QStringLiteral("(99010) abgebrochen.lpj")));
    thread->Resume(control);
    ASSERT_TRUE(WaitUntil([&] { return prints.size() == 1; }));
    EXPECT_EQ(prints[0].name, QStringList{"wieder"});
    EXPECT_TRUE(WaitUntil([&] { return QDir(watched + QStringLiteral("/Processing")).isEmpty(); }));
}

TEST_F(AutoJobThreadTest, ArrivingWhilePausedRunsAfterResume)
{
    thread->Resume(control);
    thread->Pause();
    Drop(QStringLiteral("spaet.lpj"), Good("s"));
    {
        ScriptProbe probe(control);
        EXPECT_TRUE(probe.WaitUntilOffered(QStringLiteral("spaet.lpj")));
    }
    EXPECT_TRUE(prints.empty());
    control.Interval = 1000; // the watcher, not the interval, finds it
    thread->Resume(control);
    ASSERT_TRUE(WaitUntil([&] { return prints.size() == 1; }));
    // A busy output holds the thread off.
    PaintFlags.OutputRunning = true;
    Drop(QStringLiteral("danach.lpj"), Good("d"));
    // A probe beside it would be held off as well: the script is first
    // ready by the thread's own measure, then the thread has had several of
    // its looks at a file just ready (50 ms apart) to take it.
    ASSERT_TRUE(WaitUntil([&] { return FindReadyJobFile(watched) == QStringLiteral("danach.lpj"); }, kWaitMs));
    QElapsedTimer looks;
    looks.start();
    // The result is ignored: this just pumps events for 200 ms, so a script wrongly handed over
    // would really print and be counted.
    WaitUntil([&] { return looks.elapsed() >= 4 * 50; });
    EXPECT_EQ(prints.size(), 1u);
    PaintFlags.OutputRunning = false;
    ASSERT_TRUE(WaitUntil([&] { return prints.size() == 2; }));
}

TEST_F(AutoJobThreadTest, StopDuringAStartDelayJoinsCleanly)
{
    // Far longer than "at once": a Stop that waits the delay out is told
    // from a slow one.
    control.StartDelay = int(2 * kFaultMs);
    Drop(QStringLiteral("lang.lpj"), Good("l"));
    thread->Resume(control);
    // Busy is already set during the start delay, so Stop falls inside it, before the script is
    // claimed.
    ASSERT_TRUE(WaitUntil([&] { return thread->Busy.load(); }));
    QElapsedTimer t;
    t.start();
    thread->Stop();
    EXPECT_LT(t.elapsed(), kAtOnceMs);
    EXPECT_TRUE(prints.empty());
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/lang.lpj")));
}

TEST(FindReadyJobFile, OnlySettledRegularScriptsOldestFirst)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, int ageSeconds) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Data still buffered would be written on close and renew the modification time set next.
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    EXPECT_EQ(FindReadyJobFile(dir.path()), QString());
    write("neu.lpj", 0);
    bool notReady = false;
    // Nothing is returned for a file this young, but notReady tells a folder with a script still
    // settling from an empty one.
    EXPECT_EQ(FindReadyJobFile(dir.path(), 100, &notReady), QString());
    EXPECT_TRUE(notReady);
    write("mittel.LPJ", 30);
    write("alt.lpj", 60);
    write("uralt.txt", 90);
    QDir(dir.path()).mkdir(QStringLiteral("ordner.lpj"));
    // Of the candidates aged 0, 30 and 60 seconds the oldest wins; uralt.txt is older but has the
    // wrong suffix, and ordner.lpj is a folder.
    EXPECT_EQ(FindReadyJobFile(dir.path()), QStringLiteral("alt.lpj"));
    QFile::remove(dir.filePath(QStringLiteral("alt.lpj")));
    // The suffix matches in capitals too, and the name comes back as spelled on disk.
    EXPECT_EQ(FindReadyJobFile(dir.path()), QStringLiteral("mittel.LPJ"));
}
