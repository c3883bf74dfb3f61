#include "machines/machine_output_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace lx {
namespace {

constexpr qint64 PumpIntervalMs = 50;
// How long the writing thread waits for a worker's batch before it formats
// the batch itself: a few batches' formatting. It waits awake: on a virtual
// machine a sleep and the wake-up cost as much as a block's write.
constexpr std::chrono::microseconds StallWait{500};
// How long an idle worker looks for the next batch before it sleeps.
constexpr std::chrono::microseconds IdleLook{500};

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The batch queue's lock is held for a few instructions; a thread that
// finds it taken waits awake rather than asleep in the system, whose
// wake-up costs as much as many batches' work on a virtual machine.
class SpinLock {
public:
    void lock()
    {
        for (int spins = 0; m_taken.exchange(true, std::memory_order_acquire); ++spins) {
            while (m_taken.load(std::memory_order_relaxed)) {
                Pause();
                if (++spins > 4096) {
                    std::this_thread::yield(); // the holder may have lost its processor
                    spins = 0;
                }
            }
        }
    }
    bool try_lock() { return !m_taken.exchange(true, std::memory_order_acquire); }
    void unlock() { m_taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_taken{false};
};

QElapsedTimer &Clock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

// Writes all of data. A write cut short (a full disk, a file-size limit)
// is tried again for the rest, so that the failing call gives the system's
// reason instead of none.
bool WriteFully(QFile &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 n = file.write(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Batch buffers kept for the next send: fresh ones would be paid for in
// page faults every time, more than the formatting they save.
class BufferPool {
public:
    std::unique_ptr<char[]> Take(std::size_t size)
    {
        {
            const std::lock_guard lock(m_mutex);
            // The one given back last: its pages are mapped and likely cached.
            for (auto it = m_free.rbegin(); it != m_free.rend(); ++it) {
                if (it->first == size) {
                    std::unique_ptr<char[]> b = std::move(it->second);
                    m_free.erase(std::next(it).base());
                    return b;
                }
            }
        }
        return std::unique_ptr<char[]>(new char[size]);
    }
    void Give(std::unique_ptr<char[]> buffer, std::size_t size)
    {
        if (!buffer)
            return;
        const std::lock_guard lock(m_mutex);
        if (m_free.size() >= MaxKept)
            m_free.erase(m_free.begin());
        m_free.emplace_back(size, std::move(buffer));
    }

private:
    static constexpr std::size_t MaxKept = 48; // a send's window of batches, and some
    std::mutex m_mutex;
    std::vector<std::pair<std::size_t, std::unique_ptr<char[]>>> m_free;
};

// Blocks and formatted batches apart, so that neither pushes the other out.
BufferPool &Blocks()
{
    static BufferPool pool;
    return pool;
}

BufferPool &Batches()
{
    static BufferPool pool;
    return pool;
}

// Threads of their own, so that a send never waits behind other work,
// kept asleep between sends. One call wakes them all: the writing thread
// paid for a call per thread with a thread pool, a tenth of a millisecond
// per send on a virtual machine.
class FormatCrew {
public:
    static FormatCrew &Get()
    {
        static FormatCrew *crew = new FormatCrew; // never destroyed: its threads wait on it to the end
        return *crew;
    }
    // Runs work on workers threads (started on first need).
    void Start(std::function<void()> work, int workers)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_work = std::move(work);
            m_wanted = workers;
            ++m_round;
            for (; m_threads < workers; ++m_threads)
                std::thread([this, index = m_threads, seen = m_round - 1] { Run(index, seen); }).detach();
        }
        m_wake.notify_all();
    }

private:
    void Run(int index, std::uint64_t seen)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_round != seen; });
            seen = m_round; // a thread still busy with an earlier send joins only the latest
            if (index >= m_wanted)
                continue;
            const std::function<void()> work = m_work;
            lock.unlock();
            work();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_work;
    std::uint64_t m_round = 0;
    int m_wanted = 0, m_threads = 0;
};

} // namespace

struct MachineOutputWriter::Batch {
    struct Piece {
        std::size_t At; // where in the batch's block the commands go
        DeferredRun Run;
        std::size_t From, To;
    };
    std::unique_ptr<char[]> Block; // what was written around the runs
    std::size_t BlockUsed = 0;
    std::vector<Piece> Pieces;
    std::unique_ptr<char[]> Out; // the block with the runs formatted in
    std::size_t OutSize = 0;
    std::atomic<bool> Done{false}; // set under Shared::Mutex; the writer may look without it
};

struct MachineOutputWriter::Parallel {
    using Piece = MachineOutputWriter::Batch::Piece;
    // What the worker tasks hold: it outlives the section when a task starts
    // late. Waking a sleeping thread costs the waker tens of microseconds
    // on a virtual machine, as much as formatting a batch: so the writing
    // thread wakes a worker only when none is awake, a worker that takes a
    // batch wakes the next one, and an idle worker looks for work a while
    // before it sleeps.
    struct Shared {
        SpinLock Mutex;
        std::condition_variable_any WorkReady, BatchDone;
        std::deque<Batch *> Queue; // sealed, not yet taken by a worker
        std::atomic<std::size_t> Queued{0}; // Queue.size(), for the idle workers' look
        std::atomic<bool> Closed{false};
        int Started = 0, Sleeping = 0;
        bool WriterWaiting = false;
    };

    static void Format(Batch &b) { b.OutSize = FormatInto(b, b.Out.get()); }
    static std::size_t FormatInto(const Batch &b, char *const out)
    {
        char *p = out;
        const char *block = b.Block.get();
        std::size_t at = 0;
        for (const Piece &piece : b.Pieces) {
            std::memcpy(p, block + at, piece.At - at);
            p += piece.At - at;
            at = piece.At;
            p = piece.Run.Format(piece.Run.Context, piece.From, piece.To, p);
        }
        std::memcpy(p, block + at, b.BlockUsed - at);
        p += b.BlockUsed - at;
        return std::size_t(p - out);
    }

    // One worker. The writing thread starts them all at once: started one
    // by another, the last came up a millisecond late on a virtual machine.
    static void Work(const std::shared_ptr<Shared> &shared)
    {
        std::unique_lock lock(shared->Mutex);
        ++shared->Started;
        for (;;) {
            if (!shared->Queue.empty()) {
                Batch *b = shared->Queue.front();
                shared->Queue.pop_front();
                shared->Queued.store(shared->Queue.size(), std::memory_order_relaxed);
                if (!shared->Queue.empty() && shared->Sleeping > 0)
                    shared->WorkReady.notify_one();
                lock.unlock();
                Format(*b);
                lock.lock();
                b->Done = true;
                if (shared->WriterWaiting)
                    shared->BatchDone.notify_one();
                continue;
            }
            if (shared->Closed.load()) {
                if (shared->Sleeping > 0)
                    shared->WorkReady.notify_one(); // the next one ends too
                return;
            }
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + IdleLook;
            while (shared->Queued.load(std::memory_order_relaxed) == 0 && !shared->Closed.load(std::memory_order_relaxed)
                   && std::chrono::steady_clock::now() < until)
                Pause();
            lock.lock();
            if (!shared->Queue.empty() || shared->Closed.load())
                continue;
            ++shared->Sleeping;
            shared->WorkReady.wait(lock);
            --shared->Sleeping;
        }
    }

    std::size_t OutSize() const { return BlockSize + BatchCommands * LongestPoint; }
    // Done batches whose bytes are not all written yet: the file is written
    // in whole blocks as the one-thread writer writes it, whatever the
    // batches' sizes (a write call costs as much as copying many kilobytes).
    struct Held {
        std::unique_ptr<Batch> B;
        const char *Data;
        std::size_t Size;
    };
    std::deque<Held> Unwritten;
    std::size_t UnwrittenFrom = 0; // bytes of the first one already written
    std::size_t UnwrittenBytes = 0;

    // A written batch's buffers go back to the pools, the batch to the spares.
    void Recycle(std::unique_ptr<Batch> b)
    {
        Blocks().Give(std::move(b->Block), BufferSize);
        Batches().Give(std::move(b->Out), OutSize());
        b->Pieces.clear();
        b->BlockUsed = b->OutSize = 0;
        b->Done = false;
        Spare.push_back(std::move(b));
    }
    ~Parallel()
    {
        Batches().Give(std::move(Scratch), OutSize());
    }

    std::shared_ptr<Shared> Workers = std::make_shared<Shared>();
    std::size_t BatchCommands = 0;
    std::size_t Window = 0; // sealed batches waiting to be written, at most
    std::unique_ptr<Batch> Current = std::make_unique<Batch>();
    std::size_t CurrentCommands = 0;
    std::deque<std::unique_ptr<Batch>> Pending; // sealed, in order, not yet written
    std::vector<std::unique_ptr<Batch>> Spare;
    // Written from Scratch while a worker still formats them.
    std::vector<std::unique_ptr<Batch>> Parked;
    std::unique_ptr<char[]> Scratch;
};

namespace {

constexpr MachineDecimalDigits MakeDecimalDigits()
{
    MachineDecimalDigits d{};
    for (int n = 0; n < 10000; ++n) {
        const char all[4] = {char('0' + n / 1000), char('0' + n / 100 % 10), char('0' + n / 10 % 10), char('0' + n % 10)};
        const int count = n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1;
        for (int i = 0; i < count; ++i)
            d.Short[n][i] = all[4 - count + i];
        d.Short[n][7] = char(count);
        for (int i = 0; i < 4; ++i)
            d.Padded[n][i] = all[i];
    }
    for (int v = -9999; v <= 9999; ++v) {
        char *step = d.Steps[v + 9999];
        const int n = v < 0 ? -v : v;
        int at = 0;
        if (v < 0)
            step[at++] = '-';
        for (int i = 0; i < d.Short[n][7]; ++i)
            step[at++] = d.Short[n][i];
        step[at++] = ',';
        step[7] = char(at);
    }
    return d;
}

} // namespace

constinit const MachineDecimalDigits MachineOutputWriter::Digits = MakeDecimalDigits();

char *MachineOutputWriter::WriteLongNumber(char *p, std::uint64_t u)
{
    char digits[20];
    char *q = digits + sizeof digits;
    do {
        *--q = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    const std::size_t n = std::size_t(digits + sizeof digits - q);
    std::memcpy(p, q, n);
    return p + n;
}

MachineOutputWriter::MachineOutputWriter(std::function<void()> pumpEvents)
    : m_pump(std::move(pumpEvents)), m_buffer(new char[BufferSize])
{
}

MachineOutputWriter::~MachineOutputWriter()
{
    // The workers may still read the runs' points and the batches.
    if (m_parallel)
        endParallel();
}

int MachineOutputWriter::DefaultWorkers()
{
    // The writing thread formats too while it waits; more than four
    // formatters outrun any disk.
    return std::clamp(QThread::idealThreadCount() - 1, 0, 4);
}

void MachineOutputWriter::beginParallel(int workers, std::size_t batchCommands)
{
    if (m_parallel || workers <= 0 || batchCommands == 0)
        return;
    if (m_used >= BlockSize)
        spill();
    m_room = BlockSize;
    m_parallel = std::make_unique<Parallel>();
    m_parallel->BatchCommands = batchCommands;
    m_parallel->Window = std::size_t(8 * workers + 2);
    FormatCrew::Get().Start([shared = m_parallel->Workers] { Parallel::Work(shared); }, workers);
}

void MachineOutputWriter::endParallel()
{
    if (!m_parallel)
        return;
    drainBatches();
    Parallel::Shared &shared = *m_parallel->Workers;
    bool wake = false;
    {
        std::unique_lock lock(shared.Mutex);
        shared.Closed = true;
        wake = shared.Sleeping > 0;
        // The parked batches' workers finish before the runs may go.
        shared.WriterWaiting = true;
        for (const std::unique_ptr<Batch> &b : m_parallel->Parked)
            shared.BatchDone.wait(lock, [&] { return b->Done.load(); });
        shared.WriterWaiting = false;
    }
    if (wake)
        shared.WorkReady.notify_one(); // each one ending wakes the next
    m_parallel.reset();
    m_room = BufferSize;
}

void MachineOutputWriter::writeDeferred(const DeferredRun &run)
{
    if (run.Count == 0)
        return;
    if (!m_parallel) {
        for (std::size_t from = 0; from < run.Count;) {
            // A whole block goes out as soon as it is there: the room for
            // the commands of the next part would shrink part by part.
            const std::size_t room = (m_room - m_used) / LongestPoint;
            if (room == 0 || m_used >= BlockSize) {
                spill();
                continue;
            }
            const std::size_t to = from + std::min(room, run.Count - from);
            m_used = std::size_t(run.Format(run.Context, from, to, m_buffer.get() + m_used) - m_buffer.get());
            // A long run keeps the window alive while it is written.
            if (m_pump && (m_sincePumpCheck += int(to - from)) >= 256)
                pumpNow();
            from = to;
        }
        return;
    }
    Parallel &par = *m_parallel;
    for (std::size_t from = 0; from < run.Count;) {
        const std::size_t to = from + std::min(run.Count - from, par.BatchCommands - par.CurrentCommands);
        par.Current->Pieces.push_back({m_used, run, from, to});
        par.CurrentCommands += to - from;
        from = to;
        if (par.CurrentCommands == par.BatchCommands)
            sealBatch();
    }
    if (m_pump) {
        m_sincePumpCheck = int(std::min<std::size_t>(std::size_t(m_sincePumpCheck) + run.Count, 1 << 20));
        if (m_sincePumpCheck >= 256)
            pumpNow();
    }
}

void MachineOutputWriter::spill()
{
    if (m_parallel) {
        sealBatch();
    } else if (m_used >= BlockSize) {
        // A whole block out, the rest to the front: the file grows in
        // block-sized writes whatever the commands' lengths.
        if (writeOut(m_buffer.get(), BlockSize))
            std::memmove(m_buffer.get(), m_buffer.get() + BlockSize, m_used - BlockSize);
        m_used -= BlockSize;
    } else {
        flush();
    }
}

void MachineOutputWriter::sealBatch()
{
    Parallel &par = *m_parallel;
    if (par.Current->Pieces.empty() && m_used == 0)
        return;
    std::unique_ptr<Batch> b = std::move(par.Current);
    b->Block = std::move(m_buffer);
    b->BlockUsed = m_used;
    m_buffer = Blocks().Take(BufferSize);
    m_used = 0;
    if (!b->Pieces.empty()) {
        b->Out = Batches().Take(par.OutSize());
        Parallel::Shared &shared = *par.Workers;
        bool wake = false;
        {
            const std::lock_guard lock(shared.Mutex);
            shared.Queue.push_back(b.get());
            shared.Queued.store(shared.Queue.size(), std::memory_order_relaxed);
            wake = shared.Sleeping > 0 && shared.Sleeping == shared.Started;
        }
        if (wake)
            shared.WorkReady.notify_one();
    }
    par.Pending.push_back(std::move(b));
    if (par.Spare.empty()) {
        par.Current = std::make_unique<Batch>();
    } else {
        par.Current = std::move(par.Spare.back());
        par.Spare.pop_back();
    }
    par.CurrentCommands = 0;
    // Write what the workers have done; wait only when too much is pending.
    while (!par.Pending.empty()) {
        if (par.Pending.size() <= par.Window) {
            const Batch &oldest = *par.Pending.front();
            if (!oldest.Pieces.empty()) {
                const std::lock_guard lock(par.Workers->Mutex);
                if (!oldest.Done)
                    break;
            }
        }
        writeOldestBatch();
    }
}

void MachineOutputWriter::writeOldestBatch()
{
    Parallel &par = *m_parallel;
    std::unique_ptr<Batch> oldest = std::move(par.Pending.front());
    par.Pending.pop_front();
    Batch &b = *oldest;
    if (b.Pieces.empty()) {
        const char *data = b.Block.get();
        const std::size_t size = b.BlockUsed;
        hold(std::move(oldest), data, size);
        return;
    }
    std::unique_lock lock(par.Workers->Mutex);
    // Rather than wait, format here what no worker has taken yet: this
    // batch first, else the ones after it.
    auto &queue = par.Workers->Queue;
    bool again = false;
    std::size_t scratchSize = 0; // not b.OutSize: the worker still sets that
    while (!b.Done) {
        if (!queue.empty()) {
            Batch *next = queue.front();
            queue.pop_front();
            par.Workers->Queued.store(queue.size(), std::memory_order_relaxed);
            lock.unlock();
            Parallel::Format(*next);
            lock.lock();
            next->Done = true;
            continue;
        }
        // A worker has it. On a busy machine the system may have put that
        // worker aside for a while: after a short wait it is formatted here
        // again, into a buffer of this thread (the same bytes).
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + StallWait;
        for (int spins = 0; !b.Done.load(std::memory_order_acquire); ++spins) {
            Pause();
            if ((spins & 63) == 63 && std::chrono::steady_clock::now() >= until)
                break;
        }
        if (b.Done.load(std::memory_order_acquire)) {
            lock.lock();
            break;
        }
        if (!par.Scratch)
            par.Scratch = Batches().Take(par.OutSize());
        scratchSize = Parallel::FormatInto(b, par.Scratch.get());
        lock.lock();
        again = !b.Done; // else the worker was done first: its copy is written
        break;
    }
    // Parked batches whose workers have let go of them.
    for (auto it = par.Parked.begin(); it != par.Parked.end();) {
        if ((*it)->Done) {
            par.Recycle(std::move(*it));
            it = par.Parked.erase(it);
        } else {
            ++it;
        }
    }
    lock.unlock();
    ++m_parallelBatches;
    if (again) {
        // Scratch is reused by the next stall: written now, after what is held.
        writeGathered(true);
        writeOut(par.Scratch.get(), scratchSize);
        par.Parked.push_back(std::move(oldest)); // its worker still writes into it
    } else {
        const char *data = b.Out.get();
        const std::size_t size = b.OutSize;
        hold(std::move(oldest), data, size);
    }
}

void MachineOutputWriter::hold(std::unique_ptr<Batch> batch, const char *data, std::size_t size)
{
    Parallel &par = *m_parallel;
    par.Unwritten.push_back({std::move(batch), data, size});
    par.UnwrittenBytes += size;
    if (par.UnwrittenBytes >= BlockSize)
        writeGathered(false);
}

void MachineOutputWriter::writeGathered(bool all)
{
    Parallel &par = *m_parallel;
    while (par.UnwrittenBytes >= BlockSize || (all && par.UnwrittenBytes > 0)) {
        // One block from the front of the held batches, in one call.
        constexpr int MaxPieces = 64;
        iovec pieces[MaxPieces];
        int count = 0;
        std::size_t block = 0;
        std::size_t from = par.UnwrittenFrom;
        for (auto it = par.Unwritten.begin(); it != par.Unwritten.end() && block < BlockSize && count < MaxPieces;
             ++it, from = 0) {
            const std::size_t take = std::min(it->Size - from, BlockSize - block);
            if (take == 0)
                continue;
            pieces[count++] = {const_cast<char *>(it->Data + from), take};
            block += take;
        }
        if (!writePieces(pieces, count))
            block = par.UnwrittenBytes; // failed: the rest is dropped
        // Batches written to their end go back to the pools.
        par.UnwrittenBytes -= block;
        std::size_t left = block;
        while (!par.Unwritten.empty()) {
            Parallel::Held &front = par.Unwritten.front();
            const std::size_t rest = front.Size - par.UnwrittenFrom;
            if (left < rest) {
                par.UnwrittenFrom += left;
                break;
            }
            left -= rest;
            par.Recycle(std::move(front.B));
            par.Unwritten.pop_front();
            par.UnwrittenFrom = 0;
        }
    }
    if (all) {
        for (Parallel::Held &held : par.Unwritten) // empty ones
            par.Recycle(std::move(held.B));
        par.Unwritten.clear();
        par.UnwrittenFrom = 0;
    }
}

bool MachineOutputWriter::writePieces(iovec *pieces, int count)
{
    if (m_failed)
        return false;
    const int fd = m_file ? m_file->handle() : -1;
    if (fd < 0) {
        m_failed = true;
        if (m_error.isEmpty())
            m_error = QStringLiteral("output file not open");
        return false;
    }
    // A write cut short is tried again for the rest, so that the failing
    // call gives the system's reason.
    while (count > 0) {
        const ssize_t n = ::writev(fd, pieces, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            m_failed = true;
            m_error = m_file->fileName() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
            return false;
        }
        std::size_t done = std::size_t(n);
        while (count > 0 && done >= pieces->iov_len) {
            done -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<char *>(pieces->iov_base) + done;
            pieces->iov_len -= done;
        }
    }
    return true;
}

void MachineOutputWriter::drainBatches()
{
    sealBatch();
    while (!m_parallel->Pending.empty())
        writeOldestBatch();
    writeGathered(true);
}

bool MachineOutputWriter::writeOut(const char *data, std::size_t size)
{
    if (m_failed)
        return false;
    if (!m_file) {
        m_failed = true;
        if (m_error.isEmpty())
            m_error = QStringLiteral("output file not open");
        return false;
    }
    for (std::size_t at = 0; at < size; at += BlockSize) {
        if (!WriteFully(*m_file, data + at, qint64(std::min(BlockSize, size - at)))) {
            m_failed = true;
            m_error = m_file->fileName() + QStringLiteral(": ") + m_file->errorString();
            return false;
        }
    }
    return true;
}

bool MachineOutputWriter::open(QString *error)
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_failed = true;
        m_error = m_dir->errorString();
        if (error)
            *error = m_error;
        return false;
    }
    m_file = std::make_unique<QFile>(m_dir->filePath(QStringLiteral("machine-output.dat")));
    // The writer buffers itself; a second buffer in QFile would only copy.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_failed = true;
        m_error = m_file->fileName() + QStringLiteral(": ") + m_file->errorString();
        if (error)
            *error = m_error;
        m_file.reset();
        return false;
    }
    m_lastPump = Clock().elapsed();
    return true;
}

void MachineOutputWriter::write(const char *command)
{
    write(QByteArray::fromRawData(command, qsizetype(std::strlen(command))));
}

void MachineOutputWriter::write(const QByteArray &command)
{
    if (command == "M0,0,")
        return;
    append(command.constData(), std::size_t(command.size()));
    pumpIfDue();
}

void MachineOutputWriter::append(const char *data, std::size_t size)
{
    if (m_room - m_used < size) {
        if (size <= BlockSize) {
            spill();
        } else {
            flush(); // everything before it, in order
            // Longer than a block: straight to the file.
            if (!m_failed && (!m_file || !WriteFully(*m_file, data, qint64(size)))) {
                m_failed = true;
                m_error = m_file ? m_file->fileName() + QStringLiteral(": ") + m_file->errorString()
                                 : QStringLiteral("output file not open");
            }
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_used, data, size);
    m_used += size;
}

void MachineOutputWriter::pumpNow()
{
    m_sincePumpCheck = 0;
    const qint64 now = Clock().elapsed();
    if (now - m_lastPump >= PumpIntervalMs) {
        m_lastPump = now;
        m_pump();
    }
}

bool MachineOutputWriter::flush(QString *error)
{
    if (m_parallel)
        drainBatches();
    if (!m_file) {
        m_failed = true;
        if (m_error.isEmpty())
            m_error = QStringLiteral("output file not open");
    } else if (!m_failed && m_used > 0) {
        if (!WriteFully(*m_file, m_buffer.get(), qint64(m_used))) {
            m_failed = true;
            m_error = m_file->fileName() + QStringLiteral(": ") + m_file->errorString();
        }
    }
    m_used = 0;
    if (m_failed && error)
        *error = m_error;
    return !m_failed;
}

bool MachineOutputWriter::truncate(QString *error)
{
    if (m_parallel)
        drainBatches(); // the workers let go of the batches first
    m_used = 0;
    if (!m_file || !m_file->resize(0) || !m_file->seek(0)) {
        m_failed = true;
        m_error = m_file ? m_file->errorString() : QStringLiteral("output file not open");
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

QString MachineOutputWriter::fileName() const
{
    return m_file ? m_file->fileName() : QString();
}

bool CopyOutputFile(const QString &source, const QString &target, QString *error)
{
    if (target.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("no target file");
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source + QStringLiteral(": ") + in.errorString();
        return false;
    }
    AtomicFileWriter out(target);
    if (!out.open(error))
        return false;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            if (error)
                *error = source + QStringLiteral(": ") + in.errorString();
            return false; // the writer removes its temporary file
        }
        if (n == 0)
            break;
        out.write(block.constData(), n);
    }
    return out.commit(error);
}

} // namespace lx
