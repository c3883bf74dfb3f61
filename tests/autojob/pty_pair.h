#pragma once
// Two linked pseudo terminals made by socat for the serial-line tests: what
// is written to one end arrives at the other.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "settings/auto_job_settings.h"
#include "support/time_bounds.h"

namespace lx::test {
template <class Pred> inline bool PumpUntil(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Two linked pseudo terminals made by socat: what is written to one end
// arrives at the other.
class PtyPair : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QProcess socat;
    QString a, b;

    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            GTEST_SKIP() << "socat is not installed";
        a = dir.filePath(QStringLiteral("a"));
        b = dir.filePath(QStringLiteral("b"));
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a,
                                              QStringLiteral("pty,raw,echo=0,link=") + b});
        ASSERT_TRUE(socat.waitForStarted(5000));
        ASSERT_TRUE(PumpUntil([&] { return QFileInfo::exists(a) && QFileInfo::exists(b); }, 5000));
    }
    void TearDown() override
    {
        if (socat.state() != QProcess::NotRunning) {
            socat.kill();
            socat.waitForFinished(3000);
        }
    }
    static TAutoJobSerialPort Settings()
    {
        return {QStringLiteral("COM1"), QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("1"),
                QStringLiteral("N"), QStringLiteral("NONE")};
    }
};

// Writes the chunks to the device from a thread of its own, pauseMs apart.
inline std::thread Sender(const QString &device, std::vector<QByteArray> chunks, int pauseMs)
{
    return std::thread([device, chunks = std::move(chunks), pauseMs] {
        const int fd = ::open(device.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
        if (fd < 0)
            return;
        for (size_t i = 0; i < chunks.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            const QByteArray &c = chunks[i];
            qsizetype done = 0;
            while (done < c.size()) {
                const auto n = ::write(fd, c.constData() + done, size_t(c.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
        }
        ::close(fd);
    });
}


// Reads from the device on a thread of its own until `size` bytes have come
// or timeoutMs has passed; *got holds them when the thread is joined.
inline std::thread Receiver(const QString &device, qsizetype size, int timeoutMs, QByteArray *got)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    return std::thread([fd, size, timeoutMs, got] {
        if (fd < 0)
            return;
        QElapsedTimer t;
        t.start();
        char buffer[65536];
        while (got->size() < size && t.elapsed() < timeoutMs) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got->append(buffer, qsizetype(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd);
    });
}

} // namespace lx::test
