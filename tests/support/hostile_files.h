#pragma once
// Files that are no files to read, made where a test names one: a FIFO
// (whose open waits for a writer for good), a link to /dev/zero (endless)
// and a sparse file of tens of GB (over every reader's limit, taking no
// space). A FIFO comes with a watchdog, so that a reader stuck in it ends
// late instead of never: later than any bound on "at once" (time_bounds.h).
#include <QByteArray>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include "support/time_bounds.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::test {

enum class HostileKind { Fifo, ZeroLink, Sparse };

struct HostileCase {
    const char *name;
    HostileKind kind;
};

inline constexpr HostileCase kHostileCases[] = {
    {"fifo", HostileKind::Fifo}, {"zero link", HostileKind::ZeroLink}, {"sparse", HostileKind::Sparse}};

inline constexpr qint64 kSparseFileBytes = 40ll * 1024 * 1024 * 1024;

// sparseBytes: the sparse file's size, over the limit of the reader tried;
// head: what the sparse file starts with, so that it looks like its kind.
inline bool MakeHostileFile(const QString &path, HostileKind kind, qint64 sparseBytes = kSparseFileBytes,
                            const QByteArray &head = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (kind) {
    case HostileKind::Fifo: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case HostileKind::ZeroLink: return QFile::link(QStringLiteral("/dev/zero"), path);
    case HostileKind::Sparse: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(sparseBytes);
    }
    }
    return false;
}

// After kFaultMs, each time someone waits on one of the FIFOs for reading, opens
// it for writing, writes a line and closes it: a reader stuck in opening it goes
// on, and the time it took fails the test instead of holding it for good.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString &path) : FifoWatchdog(std::vector<QString>{path}) {}
    explicit FifoWatchdog(const std::vector<QString> &paths) : m_paths(Encoded(paths)), m_thread([this] { Run(); }) {}
    ~FifoWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

private:
    void Run()
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kFaultMs), [this] { return m_stop; }))
            return;
        while (!m_stop) {
            for (const QByteArray &path : m_paths) {
                // Fails at once while nobody has it open for reading.
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    [[maybe_unused]] const ssize_t n = ::write(fd, "x\n", 2);
                    ::close(fd);
                }
            }
            m_wake.wait_for(lock, 20ms, [this] { return m_stop; });
        }
    }
    static std::vector<QByteArray> Encoded(const std::vector<QString> &paths)
    {
        std::vector<QByteArray> r;
        for (const QString &p : paths)
            r.push_back(QFile::encodeName(p));
        return r;
    }

    std::vector<QByteArray> m_paths;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread; // last: it runs on the members above
};

// The hostile file of that kind made at path, with its watchdog.
class HostileFile {
public:
    HostileFile(const QString &path, HostileKind kind, qint64 sparseBytes = kSparseFileBytes)
        : m_made(MakeHostileFile(path, kind, sparseBytes))
    {
        if (m_made && kind == HostileKind::Fifo)
            m_watchdog = std::make_unique<FifoWatchdog>(path);
    }
    bool Made() const { return m_made; }

private:
    bool m_made;
    std::unique_ptr<FifoWatchdog> m_watchdog;
};

// The three kinds in folder, each named name + ".<kind>." + suffix
// ("pipe", "zero", "sparse"; the sparse file is 64 GB).
struct RefusedFileKind {
    const char *Kind;
    QString Path;
};

inline std::vector<RefusedFileKind> MakeRefusedFiles(const QString &folder, const QString &name, const QString &suffix)
{
    const auto path = [&](const char *kind) {
        return QDir(folder).filePath(name + u'.' + QLatin1String(kind) + u'.' + suffix);
    };
    std::vector<RefusedFileKind> files{{"pipe", path("pipe")}, {"zero", path("zero")}, {"sparse", path("sparse")}};
    EXPECT_TRUE(MakeHostileFile(files[0].Path, HostileKind::Fifo));
    EXPECT_TRUE(MakeHostileFile(files[1].Path, HostileKind::ZeroLink));
    EXPECT_TRUE(MakeHostileFile(files[2].Path, HostileKind::Sparse, qint64(64) << 30));
    return files;
}

// A library that scans a huge file for minutes cannot be woken as a FIFO
// reader can: this ends the test program as failed when it is not
// destroyed within the time.
class HangGuard {
public:
    explicit HangGuard(std::string what, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        m_thread = std::thread([this, what = std::move(what), limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                std::fprintf(stderr, "FAILED: %s did not come back within %lld s\n", what.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// Runs read on a file it must refuse at once: without hanging, throwing or
// taking longer than kAtOnceMs. What read returned, or ifThrown when it threw.
template <class Result, class Read>
Result RefusedAtOnce(const QString &path, Result ifThrown, Read &&read)
{
    const HangGuard hang(path.toStdString());
    QElapsedTimer clock;
    clock.start();
    Result result = ifThrown;
    try {
        result = read();
    } catch (const std::exception &e) {
        ADD_FAILURE() << "threw " << e.what();
    }
    EXPECT_LT(clock.elapsed(), kAtOnceMs) << "refused at once";
    return result;
}

} // namespace lx::test
