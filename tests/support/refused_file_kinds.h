#pragma once
// Names a reader must refuse at once: a pipe (whose open waits for a writer
// for good), a link to /dev/zero (bytes without end) and a sparse file of
// 64 GB. While a test runs, FifoUnblocker writes into the pipe after two
// seconds, so that a reader still opening it comes back and the time it
// took fails the test instead of hanging it. A library that scans a huge
// file for minutes cannot be woken so: HangGuard ends the test program
// with a failure instead.
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lx::test {

struct RefusedFileKind {
    const char *Kind; // "pipe", "zero", "sparse"
    QString Path;
};

// The three kinds in folder, each named name + ".<kind>." + suffix.
inline std::vector<RefusedFileKind> MakeRefusedFiles(const QString &folder, const QString &name,
                                                     const QString &suffix)
{
    const auto path = [&](const char *kind) {
        return QDir(folder).filePath(name + u'.' + QLatin1String(kind) + u'.' + suffix);
    };
    std::vector<RefusedFileKind> files{{"pipe", path("pipe")}, {"zero", path("zero")}, {"sparse", path("sparse")}};
    EXPECT_EQ(::mkfifo(QFile::encodeName(files[0].Path).constData(), 0600), 0);
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), files[1].Path));
    QFile sparse(files[2].Path);
    EXPECT_TRUE(sparse.open(QIODevice::WriteOnly));
    EXPECT_TRUE(sparse.resize(qint64(64) << 30));
    return files;
}

// Opens the pipes for writing without blocking, again and again from two
// seconds on, and writes a byte whenever a reader waits in open.
class FifoUnblocker {
public:
    explicit FifoUnblocker(std::vector<QString> fifos) : m_fifos(std::move(fifos))
    {
        m_thread = std::thread([this] {
            const auto start = std::chrono::steady_clock::now();
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
                    continue;
                for (const QString &fifo : m_fifos) {
                    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd < 0)
                        continue; // no reader (ENXIO), as it should be
                    [[maybe_unused]] const ssize_t n = ::write(fd, "x", 1);
                    ::close(fd);
                }
            }
        });
    }
    ~FifoUnblocker()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoUnblocker(const FifoUnblocker &) = delete;
    FifoUnblocker &operator=(const FifoUnblocker &) = delete;

private:
    std::vector<QString> m_fifos;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Ends the program as failed when it is not destroyed within the time.
class HangGuard {
public:
    HangGuard(std::string what, std::chrono::seconds limit = std::chrono::seconds(20))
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

} // namespace lx::test
