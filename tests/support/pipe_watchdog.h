#pragma once
// For a test that hands a named pipe to a reader: a reader stuck opening it
// is let go after two seconds (a writer comes, writes a byte and goes), so
// that a regression fails on its time instead of hanging the tests. A
// reader that never opened the pipe finds it untouched.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lx::test {

class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString &fifo)
        : m_thread([this, name = QFile::encodeName(fifo)] {
              std::unique_lock lock(m_mutex);
              if (m_wake.wait_for(lock, std::chrono::seconds(2), [this] { return m_stop; }))
                  return;
              // Opens only when a reader waits on the other end.
              const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                  [[maybe_unused]] const ssize_t n = ::write(fd, "x", 1);
                  ::close(fd);
              }
          })
    {
    }
    ~PipeWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace lx::test
