#pragma once
// The polling thread of the watched folder. It only looks for scripts and
// waits; every run happens on the main thread, handed over synchronously.
//
// Shared between the two threads, and nothing else: Busy, the output's
// busy byte (PaintFlags.OutputRunning) and the control block below, under
// one mutex and wait condition. The thread touches no window, job, option
// or interpreter field.
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QFileSystemWatcher;

namespace lx {

// What the main thread sets; copied from the options on resume and on the
// options dialog's OK.
struct TAutoJobControl {
    QString Folder;
    int StartDelay = 2000; // ms before a found script runs
    int Interval = 1000;   // ms between searches (a fall-back with the watcher)
    int Restart = 10000;   // ms after a run
};

// The oldest regular "*.lpj" of folder (extension without regard to case)
// that has been unchanged for readyAfterMs; symbolic links count (the run
// files them as errors). Empty when none is ready; notReady tells whether
// one was seen that is still being written.
QString FindReadyJobFile(const QString &folder, int readyAfterMs = 100, bool *notReady = nullptr);

class TAutoJobThread : public QObject {
    Q_OBJECT

public:
    // handOver runs on the main thread for every found script (its name in
    // the folder); the thread waits until it returns.
    explicit TAutoJobThread(std::function<void(const QString &name)> handOver, QObject *parent = nullptr);
    ~TAutoJobThread() override;

    // Set while a script is being handed over or runs.
    std::atomic<bool> Busy{false};

    // Starts the thread on first use; clears Busy, takes the control values
    // and lets polling go on.
    void Resume(const TAutoJobControl &control);
    // Polling waits; a hand-over in progress ends first.
    void Pause();
    bool Paused() const;
    // New values, taking effect at the next wait.
    void SetControl(const TAutoJobControl &control);
    // Ends the thread and waits for it (never in the middle of a hand-over).
    void Stop();
    bool Running() const { return m_thread.joinable(); }

    // Watching the folder wakes the thread at once; without it only the
    // interval polls. On by default.
    void SetWatcherEnabled(bool on);
    // Wakes the thread for an early search.
    void Wake();
    // Asked on the main thread before every hand-over: while it says no
    // (the user is at work there), the script stays in the folder and the
    // thread looks again after its interval. Empty: always open.
    void SetHandOverGate(std::function<bool()> open);

signals:
    // Emitted by the polling thread; RunHandOver answers on the main thread.
    void HandOverRequested();
    // A found script waits for the user (the gate said no), or waits no
    // longer: it is being handed over, or it left the folder meanwhile.
    void WaitingForUser(bool waiting);

private:
    void RunHandOver();
    void Loop();
    // Waits up to ms; false when stopping or pausing cut it short.
    // wakeable: a Wake() ends it early as well.
    bool WaitFor(int ms, bool wakeable);
    void UpdateWatcher(const QString &folder);

    std::function<void(const QString &)> m_handOver;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    TAutoJobControl m_control;
    bool m_paused = true;
    bool m_stop = false;
    bool m_woken = false;
    QString m_pendingName;
    bool m_handOverDone = true;
    bool m_handOverRan = false;
    bool m_handOverDeferred = false;
    std::function<bool()> m_gate; // main thread only
    std::thread m_thread;
    QFileSystemWatcher *m_watcher = nullptr;
    bool m_watcherEnabled = true;
};

} // namespace lx
