#pragma once
// The command stream of one machine send: buffered writes into a file in a
// folder of this process, then delivery of the finished file.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class QFile;
class QTemporaryDir;

namespace lx {

// A run of commands a worker thread may format: Format(context, from, to, p)
// writes commands [from, to) at p, at most LongestPoint bytes each, and
// returns the end. Any split of the run must give the same bytes as the
// whole, so each part works out from the context what comes before it.
struct DeferredRun {
    char *(*Format)(const void *context, std::size_t from, std::size_t to, char *p) = nullptr;
    const void *Context = nullptr;
    std::size_t Count = 0;
};

class MachineOutputWriter {
public:
    // pumpEvents (may be empty) runs at most every 50 ms while commands are written,
    // so long jobs keep the window alive without paying for it per point.
    explicit MachineOutputWriter(std::function<void()> pumpEvents = {});
    // One block of the file; a fixed buffer that is never freed or grown
    // while the send writes (growing and freeing it per block cost more
    // than the formatting).
    static constexpr std::size_t BlockSize = 64 * 1024;
    ~MachineOutputWriter();
    MachineOutputWriter(const MachineOutputWriter &) = delete;
    MachineOutputWriter &operator=(const MachineOutputWriter &) = delete;

    // Creates the output file in a temporary folder of its own; false and error on failure.
    bool open(QString *error = nullptr);
    // Appends one command as it stands; a zero move "M0,0," is dropped.
    void write(const QByteArray &command);
    void write(const char *command);
    // The per-point commands, formatted straight into the buffer:
    // QXF "dx,dy," (with "M" for a move; a zero move is dropped) and HPGL "PDx y;" / "PUx y;".
    // Inline: they run once per point of the job.
    void writeQxfStep(bool move, std::int64_t dx, std::int64_t dy)
    {
        char *const start = reserve(LongestPoint);
        char *const end = FormatQxfStep(start, move, dx, dy);
        if (end == start)
            return;
        m_used += std::size_t(end - start);
        pumpIfDue();
    }
    void writeHpglPoint(bool draw, std::int64_t x, std::int64_t y)
    {
        char *const start = reserve(LongestPoint);
        m_used += std::size_t(FormatHpglPoint(start, draw, x, y) - start);
        pumpIfDue();
    }
    // The same commands at p (room for LongestPoint bytes); they return the end.
    static char *FormatQxfStep(char *p, bool move, std::int64_t dx, std::int64_t dy)
    {
        if (move && dx == 0 && dy == 0)
            return p;
        *p = 'M';
        p += move ? 1 : 0;
        p = WriteNumber(p, dx);
        *p++ = ',';
        p = WriteNumber(p, dy);
        *p++ = ',';
        return p;
    }
    static char *FormatHpglPoint(char *p, bool draw, std::int64_t x, std::int64_t y)
    {
        *p++ = 'P';
        *p++ = draw ? 'D' : 'U';
        p = WriteNumber(p, x);
        *p++ = ' ';
        p = WriteNumber(p, y);
        *p++ = ';';
        return p;
    }
    static constexpr std::size_t LongestPoint = 2 + 2 * 21;
    // A loop writing many commands keeps the write position in a local
    // (stores through the buffer would make the compiler reload the
    // writer's fields after every byte): room(longest) gives the position
    // with at least longest bytes free, roomEnd(longest) the last position
    // with that much room in the block, and commit() hands the position
    // back together with the number of commands written since.
    char *room(std::size_t longest) { return reserve(longest); }
    const char *roomEnd(std::size_t longest) const { return m_buffer.get() + BlockSize - longest; }
    void commit(char *end, int commands)
    {
        m_used = std::size_t(end - m_buffer.get());
        if (m_pump && (m_sincePumpCheck += commands) >= 256)
            pumpNow();
    }
    // A command formatted straight into the buffer by format(char *room),
    // which writes at most longest bytes and returns the end.
    template <class Format> void writeInPlace(std::size_t longest, Format format)
    {
        char *const start = reserve(longest);
        m_used += std::size_t(format(start) - start);
        pumpIfDue();
    }
    // Long runs formatted on worker threads while this thread writes what
    // comes before them. Between beginParallel() and endParallel() the runs
    // given to writeDeferred() are cut into batches of batchCommands with
    // the commands written around them; batches are formatted on up to
    // workers threads into buffers of their own and written in order. What
    // a run's context points to must stay as it is until endParallel(),
    // which writes everything out (as flush() and truncate() do first).
    void beginParallel(int workers, std::size_t batchCommands);
    void endParallel();
    bool parallel() const { return m_parallel != nullptr; }
    // Batches with runs in them written so far (the parallel section was used).
    std::size_t parallelBatches() const { return m_parallelBatches; }
    // Outside the parallel section the run is formatted here and now.
    void writeDeferred(const DeferredRun &run);
    // Worker threads for the parallel section on this machine (0: none).
    static int DefaultWorkers();

    // Writes the buffer out; false (and error) when the file is not open or a write failed.
    bool flush(QString *error = nullptr);
    // Empties the file (a send that must leave nothing behind).
    bool truncate(QString *error = nullptr);
    QString fileName() const;
    bool failed() const { return m_failed; }

private:
    struct Parallel;
    void append(const char *data, std::size_t size);
    // Room for one formatted command at the end of the buffer.
    char *reserve(std::size_t size)
    {
        if (BlockSize - m_used < size)
            spill();
        return m_buffer.get() + m_used;
    }
    // The block is full: written out, or in the parallel section handed on as a batch.
    void spill();
    // Parallel section: the batch being filled goes to the workers; the
    // oldest batches are written while more than the window are pending.
    void sealBatch();
    // Writes the oldest batch, formatting it here when no worker has taken it.
    void writeOldestBatch();
    void drainBatches();
    // Writes data in blocks of at most BlockSize; false once the writer has failed.
    bool writeOut(const char *data, std::size_t size);
    void pumpIfDue()
    {
        // Reading the clock per command would cost more than the command itself.
        if (m_pump && ++m_sincePumpCheck >= 256)
            pumpNow();
    }
    void pumpNow();
    // Decimal digits of v at p; returns the end. Two digits a step, as the
    // standard library does, but inline where the point is formatted.
    static char *WriteNumber(char *p, std::int64_t v)
    {
        std::uint64_t u = std::uint64_t(v);
        if (v < 0) {
            *p++ = '-';
            u = 0 - u;
        }
        int n = 1;
        for (std::uint64_t w = u;; w /= 10000, n += 4) {
            if (w < 10)
                break;
            if (w < 100) {
                n += 1;
                break;
            }
            if (w < 1000) {
                n += 2;
                break;
            }
            if (w < 10000) {
                n += 3;
                break;
            }
        }
        char *const end = p + n;
        char *q = end;
        while (u >= 100) {
            const unsigned r = unsigned(u % 100);
            u /= 100;
            q -= 2;
            q[0] = DigitPairs[2 * r];
            q[1] = DigitPairs[2 * r + 1];
        }
        if (u >= 10) {
            q[-2] = DigitPairs[2 * u];
            q[-1] = DigitPairs[2 * u + 1];
        } else {
            q[-1] = char('0' + u);
        }
        return end;
    }
    static constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                         "8081828384858687888990919293949596979899";
    std::function<void()> m_pump;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    std::unique_ptr<Parallel> m_parallel;
    std::size_t m_parallelBatches = 0;
    qint64 m_lastPump = 0;
    int m_sincePumpCheck = 0;
    bool m_failed = false;
    QString m_error;
};

// Copies a finished output file to a plot file or network target through a
// temporary file and a rename. False (and error) on an empty target, an
// unreadable source or any short write; the target is then untouched.
bool CopyOutputFile(const QString &source, const QString &target, QString *error = nullptr);

} // namespace lx
