#pragma once
// A peer on 127.0.0.1 that misbehaves: once a client connects it sends the
// same chunk over and over, from a thread of its own, until the client goes
// away, Stop, or a number of milliseconds. It has no cap on bytes: a fast
// machine carries gigabytes over loopback in a second, and a peer that
// stopped at a cap would close before the test looks. An empty chunk makes
// a quiet peer that only holds the connection. What the client sends is read
// and dropped. It never waits longer than its time for the client, so it
// always ends by itself. Also a probe of the event loop's gaps and the
// process's memory while it runs.
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/process_measures.h"
#include "support/time_bounds.h"

namespace lx::test {

// What a flood may add to the process's resident size, or 0 where that says
// nothing.
inline constexpr qint64 FloodMemoryBound()
{
    return SanitizedBuild() ? 0 : 100LL << 20;
}

// The longest the event loop may stand still while a flood comes in. A
// reader that drains the socket in one go holds the loop for as long as the
// peer sends (many seconds); how short the gaps are on an idle machine is
// measured by bench_console_flood.
inline constexpr qint64 FloodStallMs()
{
    return kAtOnceMs;
}

// How long a flooding peer sends at most: longer than any wait of the tests
// (the connection, AfterFlood's longest, a run's watchdog after that), so
// that the peer still sends when a test looks, and a reader that stalls
// shows a stall of that length.
inline constexpr int FloodPeerMs = 3 * kWaitMs;
static_assert(FloodPeerMs > 2 * kWaitMs + kFaultMs);

// How much a flood brings before the tests look: at least a few seconds, and
// a MiB that the client read (ReadByClient), however slowly a loaded machine
// reads.
inline constexpr int FloodLeastMs = 3000;
inline constexpr qint64 FloodLeastBytes = 1LL << 20;

// How long after the connection the peer counts what the client has read.
// A client that reads nothing still takes in what the buffers between the
// two hold (the peer's send queue, the client's receive queue and its
// socket's read buffer: a few MiB on loopback, more than FloodLeastBytes),
// and the peer fills them in milliseconds. What the peer sends after this
// the client has read.
inline constexpr int FloodSettleMs = FloodLeastMs / 2;

class LoopbackFlood {
public:
    explicit LoopbackFlood(QByteArray chunk, int limitMs = FloodPeerMs)
        : m_chunk(std::move(chunk)), m_limitMs(limitMs)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(m_listen, 1) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackFlood()
    {
        Stop();
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    LoopbackFlood(const LoopbackFlood &) = delete;
    LoopbackFlood &operator=(const LoopbackFlood &) = delete;

    quint16 Port() const { return m_port; }
    qint64 Sent() const { return m_sent; }
    // What was sent after FloodSettleMs of connection: what the client read.
    qint64 ReadByClient() const { return m_settled ? m_sent - m_sentAtSettle : 0; }
    bool Connected() const { return m_connected; }
    bool Finished() const { return m_finished; }
    // Connected and not yet closing: true after a look at the client means
    // the flood still went on when the client was looked at.
    bool Sending() const { return m_connected && !m_closing; }
    void Stop() { m_stop = true; }

private:
    void Serve()
    {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::milliseconds(m_limitMs);
        const auto left = [&] {
            return int(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
        };
        int peer = -1;
        while (!m_stop && left() > 0) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, std::min(left(), 50)) > 0) {
                peer = ::accept(m_listen, nullptr, nullptr);
                break;
            }
        }
        if (peer >= 0) {
            m_connected = true;
            const auto settle = Clock::now() + std::chrono::milliseconds(FloodSettleMs);
            char drop[4096];
            qint64 offset = 0;
            const short events = m_chunk.isEmpty() ? POLLIN : POLLOUT | POLLIN;
            while (!m_stop && left() > 0) {
                if (!m_settled && Clock::now() >= settle) {
                    m_sentAtSettle = m_sent.load();
                    m_settled = true;
                }
                pollfd p{peer, events, 0};
                if (::poll(&p, 1, std::min(left(), 50)) <= 0)
                    continue;
                if (p.revents & (POLLERR | POLLHUP))
                    break;
                if (p.revents & POLLIN) {
                    const ssize_t r = ::recv(peer, drop, sizeof drop, MSG_DONTWAIT);
                    if (r == 0)
                        break; // the client closed
                }
                if ((p.revents & POLLOUT) && !m_chunk.isEmpty()) {
                    const qint64 from = offset % m_chunk.size();
                    const ssize_t w = ::send(peer, m_chunk.constData() + from, size_t(m_chunk.size() - from),
                                             MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                        break;
                    if (w > 0) {
                        offset += w;
                        m_sent += w;
                    }
                }
            }
            m_closing = true;
            ::close(peer);
        }
        m_finished = true;
    }

    QByteArray m_chunk;
    int m_limitMs;
    int m_listen = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_finished{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<qint64> m_sentAtSettle{0};
    std::atomic<bool> m_settled{false};
};

// Calls done from the event loop once the flood has gone on for FloodLeastMs
// and the client has read leastBytes of it, or kWaitMs later at the most: a
// loop that stands still calls it late.
inline void AfterFlood(const LoopbackFlood &peer, std::function<void()> done, qint64 leastBytes = FloodLeastBytes)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, &peer, leastBytes, done = std::move(done)] {
        const qint64 ms = clock->elapsed();
        if (ms < kWaitMs && (ms < FloodLeastMs || peer.ReadByClient() < leastBytes))
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        done();
    });
    timer->start();
}

// Ticks every 10 ms while the event loop runs and keeps the longest time
// between two ticks and the most memory seen above the start.
class LoopProbe {
public:
    LoopProbe()
    {
        m_base = ResidentBytes();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_clock.start();
        m_timer.start();
    }
    void Stop()
    {
        Tick();
        m_timer.stop();
    }
    qint64 LongestGapMs() const { return m_longestGap; }
    qint64 MostGrowthBytes() const { return m_mostGrowth; }

private:
    void Tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longestGap = std::max(m_longestGap, now - m_last);
        m_last = now;
        m_mostGrowth = std::max(m_mostGrowth, ResidentBytes() - m_base);
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_base = 0;
    qint64 m_longestGap = 0;
    qint64 m_mostGrowth = 0;
};

} // namespace lx::test
