#pragma once
// A pseudo-terminal whose far end the test holds, as a sender's line: the
// program opens `device` as its serial port and reads what Send writes;
// Close is the sender going away.
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace lx::test {

struct FarEnd {
    int master = -1;
    QString device;
    FarEnd()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            device = QString::fromLocal8Bit(::ptsname(master));
        termios raw {};
        if (master >= 0 && ::tcgetattr(master, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(master, TCSANOW, &raw);
        }
    }
    FarEnd(const FarEnd &) = delete;
    FarEnd &operator=(const FarEnd &) = delete;
    ~FarEnd() { Close(); }
    void Close()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    void Send(const QByteArray &bytes) const
    {
        EXPECT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
};

} // namespace lx::test
