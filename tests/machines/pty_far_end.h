#pragma once
// The far end of a serial line: the master side of a pseudo-terminal whose
// slave device the send opens as its port.
#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "support/time_bounds.h"

namespace lx::test {

struct PtyFarEnd {
    int master = -1;
    int slave = -1;
    QString name; // the device the send opens; empty when no pseudo-terminal was had
    PtyFarEnd()
    {
        char buf[256] = {};
        if (openpty(&master, &slave, buf, nullptr, nullptr) == 0) {
            name = QString::fromLocal8Bit(buf);
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyFarEnd() { Close(); }
    PtyFarEnd(const PtyFarEnd &) = delete;
    PtyFarEnd &operator=(const PtyFarEnd &) = delete;
    void Close()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
    }
    // What has arrived so far.
    void Drain(QByteArray &into) const
    {
        char buf[4096];
        for (ssize_t n; master >= 0 && (n = ::read(master, buf, sizeof buf)) > 0;)
            into.append(buf, n);
    }
    // Waits up to kWaitMs for the bytes still under way.
    void DrainUntil(QByteArray &into, qsizetype size) const
    {
        for (int i = 0; i < kWaitMs / 10 && into.size() < size; ++i) {
            Drain(into);
            if (into.size() < size)
                usleep(10000);
        }
    }
};

} // namespace lx::test
