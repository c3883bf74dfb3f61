#pragma once
// Exclusive lock on one global counter file, shared by programs on several
// workstations through the file system only. Advisory flock is unreliable on
// the network shares that counter folders live on, so the lock is a file
// beside the counter file, created exclusively and naming its holder:
//
//   <counter file>.lock   host=, pid=, start=, token=
//
// A lock is stale when its holder is gone: on the same host when the process
// no longer runs (or its pid now belongs to another process); from another
// host when the lock file has not changed for a long time. The holder keeps
// its lock fresh with Heartbeat().
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

namespace lx {

struct CounterLockHolder {
    QString host;
    qint64 pid = 0;
    QString start; // boot and start time of the process, empty when unknown
    QString token; // random, one per acquisition
};

// What a waiting program knows while another one holds the lock.
struct CounterLockWait {
    QString lockFile;
    CounterLockHolder holder; // empty while the holder is still writing its lock file
    std::chrono::milliseconds waited{0};
    // Told once more when a wait that asked is over (the lock taken, given
    // up or failing), with the holder last told of, so that a window shown
    // for it closes; the answer is not read then.
    bool ended = false;
};

// Asked again and again while the lock is held elsewhere; false gives up.
using CounterWaitCallback = std::function<bool(const CounterLockWait &)>;

struct CounterLockOptions {
    // Polling starts fast and backs off to this interval.
    std::chrono::milliseconds maxPollInterval{100};
    // A lock of another host that has not changed for this long is stale.
    std::chrono::milliseconds remoteStaleAfter{std::chrono::minutes(10)};
    // A break file (left by a program that died while breaking a stale lock;
    // breaking takes milliseconds) that is this old by its date, or that
    // this program has seen unchanged for this long, is stale. One of this
    // host whose process is gone is stale at once.
    std::chrono::milliseconds breakStaleAfter{std::chrono::minutes(1)};
};

enum class CounterLockResult { Acquired, Cancelled, Failed };

class CounterFileLock {
public:
    CounterFileLock() = default;
    ~CounterFileLock();
    CounterFileLock(CounterFileLock &&other) noexcept;
    CounterFileLock &operator=(CounterFileLock &&other) noexcept;
    CounterFileLock(const CounterFileLock &) = delete;
    CounterFileLock &operator=(const CounterFileLock &) = delete;

    // The lock file of a counter file. Its name is folded to lower case, so
    // that programs that spell the counter in different case (the files are
    // found without regard to case) share one lock.
    static QString LockFileName(const QString &counterFile);

    // Waits until the lock is ours, keepWaiting says no (Cancelled), or the
    // lock file cannot be created for another reason than being held
    // (Failed, see errorString()). Without a callback it waits for good.
    CounterLockResult Acquire(const QString &counterFile, const CounterWaitCallback &keepWaiting,
                              const CounterLockOptions &options = {});
    // One attempt, stale locks broken; true when the lock is ours.
    bool TryAcquire(const QString &counterFile, const CounterLockOptions &options = {});

    // Removes the lock file when it is still ours.
    void Release();
    // Touches the lock file so that other hosts see its holder is alive.
    void Heartbeat();

    bool IsHeld() const { return m_held; }
    // The counter file this lock was acquired for.
    const QString &counterFile() const { return m_counterFile; }
    const QString &lockFile() const { return m_lockFile; }
    const QString &errorString() const { return m_error; }

    // The holder this process writes into its lock files.
    static CounterLockHolder ThisProcess();
    // Parses the contents of a lock file; fields missing stay empty.
    static CounterLockHolder ParseHolder(const QByteArray &contents);

private:
    enum class Attempt { Acquired, Busy, Failed };
    Attempt TryOnce(const QString &lockFile, const CounterLockOptions &options, CounterLockHolder *holder);
    bool BreakStaleLock(const QString &lockFile, const QByteArray &staleContents, const CounterLockOptions &options);
    bool BreakFileIsStale(const QString &breakFile, const CounterLockOptions &options);

    QString m_counterFile;
    QString m_lockFile;
    QString m_token;
    QString m_error;
    bool m_held = false;
    // What a busy lock looked like when first seen, and since when (steady
    // clock): a remote lock that stays exactly so is stale after a while.
    QByteArray m_seenContents;
    qint64 m_seenModified = 0;
    std::chrono::steady_clock::time_point m_seenSince{};
    // The same for a break file in the way: its date may come from another
    // host's clock, ahead of this one's.
    QByteArray m_breakSeenContents;
    qint64 m_breakSeenModified = 0;
    std::chrono::steady_clock::time_point m_breakSeenSince{};
};

// True when the file is a regular file (links followed) that can be opened
// for reading (without blocking, closed at once); false when it does not
// exist, is a pipe, a device or a folder, or the system refuses.
bool CanOpenFile(const QString &fileName);

} // namespace lx
