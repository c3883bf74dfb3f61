// Serial delivery: a fake line with its own clock for RTS timing and the
// queue limit, and a pseudo-terminal for the bytes that really arrive.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "machines/serial_link.h"
#include "support/time_bounds.h"

namespace lx {
namespace {

// Runs SendOverSerialLink against two kinds of line. FakeLink records what the send does and keeps
// a clock that moves only while the send waits, so timing is checked without real delay; each test
// passes that clock in through hooks.nowMs. Pty opens a real pseudo-terminal, where the bytes pass
// through the system and the hooks read a real clock. The hooks are also how the tests step into a
// running send: to cancel it, break the line, or read and fill the far end.
class FakeLink final : public SerialLink {
public:
    std::int64_t now = 0;
    QByteArray sent;
    qint64 queued = 0;
    qint64 maxQueued = 0;
    // Stays -1 until RTS goes from on to off, which lets a test tell "never dropped" from a drop
    // at time 0.
    std::int64_t rtsDroppedAt = -1;
    qsizetype sentBeforeRtsDrop = -1;
    bool rts = false;
    bool opened = false;
    bool refuseOpen = false;
    QString error;

    bool open(QString *e) override
    {
        if (refuseOpen) {
            if (e)
                *e = QStringLiteral("no such device");
            return false;
        }
        opened = true;
        return true;
    }
    void setRequestToSend(bool on) override
    {
        // Only a change from on to off counts. Switching off a line that is already off leaves the
        // record as it was.
        if (rts && !on) {
            rtsDroppedAt = now;
            sentBeforeRtsDrop = sent.size();
        }
        rts = on;
    }
    bool writeByte(char b) override
    {
        sent.append(b);
        // Counts the new byte first, so the peak includes it.
        maxQueued = std::max(maxQueued, ++queued);
        return true;
    }
    qint64 bytesToWrite() const override { return queued; }
    void waitForWritten(int ms) override
    {
        // The one place where time passes. A wait of 10 ms with 512 bytes queued leaves 502, and
        // the queue never falls below zero.
        now += ms;
        queued = std::max<qint64>(0, queued - ms); // about one byte per millisecond at 9600 baud
    }
    QString errorText() const override { return error; }
    // Empties the queue but leaves sent as it is, so a test still sees every byte written before a
    // cancel.
    void discardPending() override { queued = 0; }
    void close() override { opened = false; }
};

// Runs through the 43 characters from '0' to 'Z' and starts again, so that a lost or swapped byte
// shifts the pattern and shows in the comparison.
QByteArray Data(int n)
{
    QByteArray d;
    for (int i = 0; i < n; ++i)
        d.append(char('0' + i % 43));
    return d;
}

TEST(SerialSend, RtsDropsHalfASecondAfterOpeningBeforeAnyByte)
{
    FakeLink link;
    SerialSendHooks hooks;
    hooks.nowMs = [&] { return link.now; };
    const QByteArray data = Data(100);
    ASSERT_EQ(SendOverSerialLink(link, data, true, hooks), SerialSendResult::Done);
    // The upper bound of 600 leaves room for the length of the send's waits, as the clock moves on
    // by whole waits.
    EXPECT_GE(link.rtsDroppedAt, 500);
    EXPECT_LT(link.rtsDroppedAt, 600);
    EXPECT_EQ(link.sentBeforeRtsDrop, 0);
    EXPECT_EQ(link.sent, data);
    EXPECT_FALSE(link.opened) << "closed after the send";

    FakeLink hpgl;
    // The hook must follow the new link: the first link's clock stands still once its send is
    // over.
    hooks.nowMs = [&] { return hpgl.now; };
    ASSERT_EQ(SendOverSerialLink(hpgl, data, false, hooks), SerialSendResult::Done);
    EXPECT_EQ(hpgl.rtsDroppedAt, -1) << "only QXF drops RTS";
}

TEST(SerialSend, QueueStaysWithin512AndCancelSendsSemicolon)
{
    FakeLink link;
    SerialSendHooks hooks;
    hooks.nowMs = [&] { return link.now; };
    qint64 progressMax = 0;
    hooks.progress = [&](qint64 n) { progressMax = n; };
    const QByteArray data = Data(10000);
    ASSERT_EQ(SendOverSerialLink(link, data, false, hooks), SerialSendResult::Done);
    EXPECT_EQ(link.sent, data);
    EXPECT_EQ(progressMax, 10000);
    EXPECT_LE(link.maxQueued, 512);

    FakeLink cancelled;
    hooks.nowMs = [&] { return cancelled.now; };
    // Exactly 3000 bytes are expected, so the cancel has to be noticed before the next byte goes
    // out. That byte would be 'Q' (3000 % 43 is 33), so the closing semicolon cannot be mistaken
    // for data.
    hooks.cancelled = [&] { return cancelled.sent.size() >= 3000; };
    ASSERT_EQ(SendOverSerialLink(cancelled, data, false, hooks), SerialSendResult::Cancelled);
    EXPECT_EQ(cancelled.sent, data.left(3000) + ";");
}

TEST(SerialSend, FailuresAreReported)
{
    SerialSendHooks hooks;
    FakeLink refused;
    refused.refuseOpen = true;
    hooks.nowMs = [&] { return refused.now; };
    QString error;
    EXPECT_EQ(SendOverSerialLink(refused, Data(10), false, hooks, &error), SerialSendResult::Failed);
    EXPECT_FALSE(error.isEmpty());

    FakeLink broken;
    hooks.nowMs = [&] { return broken.now; };
    // writeByte goes on returning true after this, so the send can learn of the break only from
    // errorText().
    hooks.progress = [&](qint64 n) {
        if (n == 1000)
            broken.error = QStringLiteral("line gone");
    };
    error.clear();
    EXPECT_EQ(SendOverSerialLink(broken, Data(5000), false, hooks, &error), SerialSendResult::Failed);
    EXPECT_EQ(error, QStringLiteral("line gone"));
    EXPECT_LT(broken.sent.size(), 1100) << "the send stops soon after the error";
    EXPECT_FALSE(broken.opened);
}

TEST(SerialSend, PortIndexMapsToDeviceNames)
{
    // An empty name (index 0) and an index past the list (3) both fall back to the ttyS device of
    // that number. Outside the ports, at 4 and -1, the name is empty.
    const QStringList names = {QString(), QStringLiteral("/dev/ttyUSB0")};
    EXPECT_EQ(SerialDeviceForPort(0, names), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialDeviceForPort(1, names), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SerialDeviceForPort(3, names), QStringLiteral("/dev/ttyS3"));
    EXPECT_TRUE(SerialDeviceForPort(4, names).isEmpty());
    EXPECT_TRUE(SerialDeviceForPort(-1, names).isEmpty());
}

// Owns both descriptors; -1 means none, and the destructor skips it. slaveName stays empty when no
// pseudo-terminal could be opened, which the tests check first.
struct Pty {
    int master = -1;
    int slave = -1;
    QString slaveName;
    Pty()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            slaveName = QString::fromLocal8Bit(name);
            // Without this, drain() would block in read() as soon as nothing is waiting.
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    void drain(QByteArray &into) const
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            // Ends on "nothing there yet" as well as on end or error, so a caller that expects
            // more has to call again.
            if (n <= 0)
                return;
            into.append(buf, n);
        }
    }
};

TEST(SerialSend, EveryByteReachesTheFarEndOfAPseudoTerminal)
{
    Pty pty;
    ASSERT_FALSE(pty.slaveName.isEmpty());
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    SerialSendHooks hooks;
    hooks.nowMs = [&] { return clock.elapsed(); };
    // One thread plays both ends. If the far end were not read during the send, the terminal's
    // buffer could fill and hold the send up.
    hooks.pumpEvents = [&] { pty.drain(received); };
    const QByteArray data = Data(10000);
    auto link = MakeSerialPortLink(pty.slaveName);
    QString error;
    ASSERT_EQ(SendOverSerialLink(*link, data, false, hooks, &error), SerialSendResult::Done)
        << error.toStdString();
    // Bytes may still be on their way when the send returns, so the rest is collected in steps of
    // 10 ms, up to kWaitMs.
    for (int i = 0; i < lx::test::kWaitMs / 10 && received.size() < data.size(); ++i) {
        pty.drain(received);
        if (received.size() < data.size())
            usleep(10000);
    }
    EXPECT_EQ(received.size(), data.size());
    EXPECT_EQ(received, data);
}

// A far end that reads nothing, its line buffer full: Cancel ends the send
// at once, whether it is pressed while bytes still wait to be
// queued or during the last wait for the queue, and the port is free again.
TEST(SerialSend, CancelEndsTheSendWhenTheFarEndReadsNothing)
{
    struct Case {
        const char *when;
        int bytes;
    };
    // 100 bytes fit within the queue limit of 512, so only the last wait is left to cancel; 100000
    // are far more than the queue takes.
    for (const Case c : {Case{"while queueing", 100000}, Case{"in the last wait", 100}}) {
        SCOPED_TRACE(c.when);
        Pty pty;
        ASSERT_FALSE(pty.slaveName.isEmpty());
        QElapsedTimer clock;
        clock.start();
        std::int64_t cancelAt = -1;
        SerialSendHooks hooks;
        hooks.nowMs = [&] { return clock.elapsed(); };
        // Once the port is open, the line's buffer is filled: nothing more goes out.
        hooks.progress = [&](qint64 sent) {
            // Acts once, after the first byte, when the port is sure to be open.
            if (sent != 1)
                return;
            // The fill has to stop at a full buffer instead of blocking. The link opens the device
            // by name for itself, so its own descriptor keeps its mode.
            fcntl(pty.slave, F_SETFL, fcntl(pty.slave, F_GETFL) | O_NONBLOCK);
            const QByteArray fill(4096, 'x');
            // The system moves bytes on to the far end's buffer a little
            // later: full once a pause makes no more room.
            for (int full = 0; full < 3;) {
                bool wrote = false;
                while (::write(pty.slave, fill.constData(), size_t(fill.size())) > 0)
                    wrote = true;
                // Three rounds in a row without a byte written count as full; any success starts
                // the count again.
                full = wrote ? 0 : full + 1;
                usleep(10000);
            }
        };
        hooks.cancelled = [&] {
            // Keeps the moment the send first hears of the cancel, not the 300 ms mark, so that
            // the difference below measures the send's reaction alone. Once given, the answer
            // stays true.
            if (cancelAt < 0 && clock.elapsed() >= 300)
                cancelAt = clock.elapsed();
            return cancelAt >= 0;
        };
        // Without a limit the send would wait for ever: the far end goes
        // away after kFaultMs, long after "at once", so that the test ends all
        // the same.
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        // Whoever closes the master leaves -1 here, so that the destructor of Pty does not close
        // the same descriptor a second time.
        std::atomic<int> master{pty.master};
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::milliseconds(lx::test::kFaultMs), [&] { return finished; }))
                ::close(master.exchange(-1));
        });
        auto link = MakeSerialPortLink(pty.slaveName, {9600, SerialLineSettings::Flow::None, {}});
        QString error;
        const SerialSendResult result = SendOverSerialLink(*link, Data(c.bytes), false, hooks, &error);
        const std::int64_t ended = clock.elapsed();
        {
            // Set under the mutex, so the change cannot slip in between the watchdog's check and
            // its going to sleep, which would lose the wake-up.
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
        // Must come before the ASSERT below: leaving the test with a joinable thread would end the
        // whole program. After it, master holds its final value.
        watchdog.join();
        pty.master = master.load();
        EXPECT_EQ(result, SerialSendResult::Cancelled) << error.toStdString();
        // Had the send never asked, cancelAt would still be -1 and the time below would mean
        // nothing.
        ASSERT_GE(cancelAt, 0);
        EXPECT_LT(ended - cancelAt, lx::test::kAtOnceMs);
        auto again = MakeSerialPortLink(pty.slaveName);
        EXPECT_TRUE(again->open(&error)) << error.toStdString();
        again->close();
    }
}

TEST(SerialSend, AMissingDeviceFails)
{
    auto link = MakeSerialPortLink(QStringLiteral("/dev/ludex-no-such-line"));
    SerialSendHooks hooks;
    // The clock stands still, so the failure has to come from opening the device and not from a
    // time limit.
    hooks.nowMs = [] { return std::int64_t(0); };
    QString error;
    EXPECT_EQ(SendOverSerialLink(*link, Data(10), false, hooks, &error), SerialSendResult::Failed);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace lx
