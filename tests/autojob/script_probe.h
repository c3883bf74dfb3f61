#pragma once
// A second polling thread on the watched folder, at the same pace, whose
// hand-over only notes the script's name and leaves the script where it is.
// Once it has been offered a script, a polling thread running beside it
// would have taken that script too: a test that says a paused thread ran
// nothing looks after that, not after a while.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <thread>

#include "autojob/auto_job_thread.h"
#include "support/time_bounds.h"

namespace lx::test {

class ScriptProbe {
public:
    explicit ScriptProbe(TAutoJobControl control)
    {
        // Offered again at the pace of the search, not in a tight loop.
        control.Restart = std::max(control.Restart, control.Interval);
        m_thread.Resume(control);
    }
    ~ScriptProbe() { m_thread.Stop(); }
    ScriptProbe(const ScriptProbe &) = delete;
    ScriptProbe &operator=(const ScriptProbe &) = delete;

    // Runs the events until the probe has been offered name.
    bool WaitUntilOffered(const QString &name, int ms = kWaitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_offered.contains(name) && clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return m_offered.contains(name);
    }

private:
    QStringList m_offered;
    TAutoJobThread m_thread{[this](const QString &name) { m_offered << name; }};
};

} // namespace lx::test
