// Serial delivery: a fake line with its own clock for RTS timing and the
// queue limit, and a pseudo-terminal for the bytes that really arrive.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "machines/serial_link.h"

namespace lx {
namespace {

class FakeLink final : public SerialLink {
public:
    std::int64_t now = 0;
    QByteArray sent;
    qint64 queued = 0;
    qint64 maxQueued = 0;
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
        if (rts && !on) {
            rtsDroppedAt = now;
            sentBeforeRtsDrop = sent.size();
        }
        rts = on;
    }
    bool writeByte(char b) override
    {
        sent.append(b);
        maxQueued = std::max(maxQueued, ++queued);
        return true;
    }
    qint64 bytesToWrite() const override { return queued; }
    void waitForWritten(int ms) override
    {
        now += ms;
        queued = std::max<qint64>(0, queued - ms); // about one byte per millisecond at 9600 baud
    }
    QString errorText() const override { return error; }
    void close() override { opened = false; }
};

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
    EXPECT_GE(link.rtsDroppedAt, 500);
    EXPECT_LT(link.rtsDroppedAt, 600);
    EXPECT_EQ(link.sentBeforeRtsDrop, 0);
    EXPECT_EQ(link.sent, data);
    EXPECT_FALSE(link.opened) << "closed after the send";

    FakeLink hpgl;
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
    const QStringList names = {QString(), QStringLiteral("/dev/ttyUSB0")};
    EXPECT_EQ(SerialDeviceForPort(0, names), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialDeviceForPort(1, names), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SerialDeviceForPort(3, names), QStringLiteral("/dev/ttyS3"));
    EXPECT_TRUE(SerialDeviceForPort(4, names).isEmpty());
    EXPECT_TRUE(SerialDeviceForPort(-1, names).isEmpty());
}

struct Pty {
    int master = -1;
    int slave = -1;
    QString slaveName;
    Pty()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            slaveName = QString::fromLocal8Bit(name);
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
    hooks.pumpEvents = [&] { pty.drain(received); };
    const QByteArray data = Data(10000);
    auto link = MakeSerialPortLink(pty.slaveName);
    QString error;
    ASSERT_EQ(SendOverSerialLink(*link, data, false, hooks, &error), SerialSendResult::Done)
        << error.toStdString();
    for (int i = 0; i < 200 && received.size() < data.size(); ++i) {
        pty.drain(received);
        if (received.size() < data.size())
            usleep(10000);
    }
    EXPECT_EQ(received.size(), data.size());
    EXPECT_EQ(received, data);
}

TEST(SerialSend, AMissingDeviceFails)
{
    auto link = MakeSerialPortLink(QStringLiteral("/dev/ludex-no-such-line"));
    SerialSendHooks hooks;
    hooks.nowMs = [] { return std::int64_t(0); };
    QString error;
    EXPECT_EQ(SendOverSerialLink(*link, Data(10), false, hooks, &error), SerialSendResult::Failed);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace lx
