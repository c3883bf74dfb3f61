#include "autojob/auto_job_thread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>

#include <algorithm>
#include <filesystem>
#include <string>

#include "render/paint_flags.h"

namespace lx {

QString FindReadyJobFile(const QString &folder, int readyAfterMs, bool *notReady)
{
    if (notReady)
        *notReady = false;
    if (folder.isEmpty())
        return {};
    // One pass over the folder without time-zone work: the thread runs this
    // after every script, over every script still waiting.
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder.toStdString()), ec);
    if (ec)
        return {};
    const auto now = fs::file_time_type::clock::now();
    const auto settle = std::chrono::milliseconds(readyAfterMs);
    std::string oldest;
    fs::file_time_type oldestTime{};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        if (name.size() < 4 || QString::fromStdString(name.substr(name.size() - 4)).compare(
                                   QStringLiteral(".lpj"), Qt::CaseInsensitive) != 0)
            continue;
        std::error_code e;
        const bool link = it->is_symlink(e);
        fs::file_time_type changed;
        if (link) {
            changed = now - settle; // never read: it goes to the error folder
        } else {
            if (!it->is_regular_file(e))
                continue;
            changed = it->last_write_time(e);
            if (e)
                continue;
            if (now - changed < settle) {
                if (notReady)
                    *notReady = true;
                continue;
            }
        }
        if (oldest.empty() || changed < oldestTime || (changed == oldestTime && name < oldest)) {
            oldest = name;
            oldestTime = changed;
        }
    }
    return QString::fromStdString(oldest);
}

TAutoJobThread::TAutoJobThread(std::function<void(const QString &)> handOver, QObject *parent)
    : QObject(parent)
    , m_handOver(std::move(handOver))
{
    connect(this, &TAutoJobThread::HandOverRequested, this, &TAutoJobThread::RunHandOver, Qt::QueuedConnection);
}

void TAutoJobThread::RunHandOver()
{
    QString name;
    bool go = false;
    {
        std::lock_guard lock(m_mutex);
        name = m_pendingName;
        go = !m_stop && !m_paused;
    }
    // Delivered by any event loop, a dialog's or a progress window's too:
    // a script must not replace the job under the user's open window.
    const bool deferred = go && m_gate && !m_gate();
    if (deferred)
        go = false;
    if (deferred || go)
        emit WaitingForUser(deferred);
    if (go) {
        try {
            m_handOver(name);
        } catch (...) {
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_handOverRan = go;
        m_handOverDeferred = deferred;
        m_handOverDone = true;
    }
    m_cv.notify_all();
}

TAutoJobThread::~TAutoJobThread() { Stop(); }

void TAutoJobThread::Resume(const TAutoJobControl &control)
{
    {
        std::lock_guard lock(m_mutex);
        m_control = control;
        m_paused = false;
        m_stop = false;
        m_woken = true;
    }
    Busy = false;
    UpdateWatcher(control.Folder);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Loop(); });
    m_cv.notify_all();
}

void TAutoJobThread::Pause()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = true;
    }
    Busy = false;
    m_cv.notify_all();
}

bool TAutoJobThread::Paused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

void TAutoJobThread::SetControl(const TAutoJobControl &control)
{
    {
        std::lock_guard lock(m_mutex);
        m_control = control;
    }
    UpdateWatcher(control.Folder);
    m_cv.notify_all();
}

void TAutoJobThread::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (!m_thread.joinable())
        return;
    // The thread may be waiting for a hand-over to the main thread: let
    // that call through (it sees the stop and returns at once), then join.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread waiter([this, done] {
        m_thread.join();
        done->store(true);
    });
    while (!done->load()) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    waiter.join();
}

void TAutoJobThread::SetWatcherEnabled(bool on)
{
    m_watcherEnabled = on;
    QString folder;
    {
        std::lock_guard lock(m_mutex);
        folder = m_control.Folder;
    }
    UpdateWatcher(folder);
}

void TAutoJobThread::Wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_cv.notify_all();
}

void TAutoJobThread::SetHandOverGate(std::function<bool()> open) { m_gate = std::move(open); }

void TAutoJobThread::UpdateWatcher(const QString &folder)
{
    if (!m_watcherEnabled || folder.isEmpty()) {
        delete m_watcher;
        m_watcher = nullptr;
        return;
    }
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { Wake(); });
    }
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    if (QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
}

bool TAutoJobThread::WaitFor(int ms, bool wakeable)
{
    std::unique_lock lock(m_mutex);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, ms));
    m_cv.wait_until(lock, until, [&] { return m_stop || m_paused || (wakeable && m_woken); });
    if (wakeable)
        m_woken = false;
    return !m_stop && !m_paused;
}

void TAutoJobThread::Loop()
{
    Busy = false;
    // The last script found waited for the user.
    bool waiting = false;
    for (;;) {
        TAutoJobControl control;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stop || !m_paused; });
            if (m_stop)
                return;
            control = m_control;
        }
        if (Busy || PaintFlags.OutputRunning.Load()) {
            WaitFor(control.Interval, false);
            continue;
        }
        bool notReady = false;
        const QString name = FindReadyJobFile(control.Folder, 100, &notReady);
        if (name.isEmpty()) {
            // The script that waited was taken away meanwhile.
            if (waiting) {
                waiting = false;
                emit WaitingForUser(false);
            }
            // Nothing to do: wait for the watcher or the interval; a file
            // still being written is looked at again shortly.
            WaitFor(notReady ? std::min(control.Interval, 50) : control.Interval, true);
            continue;
        }
        Busy = true;
        if (!WaitFor(control.StartDelay, false)) {
            Busy = false;
            continue;
        }
        // The hand-over goes through a plain queued signal and comes back
        // under our own lock: no functor is built here and freed there, and
        // every value crossing threads is behind m_mutex.
        bool ran = false;
        bool deferred = false;
        {
            std::lock_guard lock(m_mutex);
            m_pendingName = name;
            m_handOverDone = false;
        }
        emit HandOverRequested();
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_handOverDone; });
            ran = m_handOverRan;
            deferred = m_handOverDeferred;
        }
        waiting = deferred;
        Busy = false;
        if (ran)
            WaitFor(control.Restart, false);
        else if (deferred)
            WaitFor(control.Interval, false);
    }
}

} // namespace lx
