#pragma once
// The command stream of one machine send: buffered writes into a file in a
// folder of this process, then delivery of the finished file.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

class QFile;
class QTemporaryDir;
struct iovec;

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

// Short[n]: the digits of n (0 to 9999), their count in the last byte;
// Padded[n]: n in four digits; Steps[n + 9999]: n (-9999 to 9999) and a
// comma, their count in the last byte.
struct MachineDecimalDigits {
    char Short[10000][8];
    char Padded[10000][4];
    char Steps[19999][8];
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
    // Room past a block for the command that crosses its end: the file is
    // written in whole blocks and the rest moves to the front.
    static constexpr std::size_t Slack = 4 * 1024;
    static constexpr std::size_t BufferSize = BlockSize + Slack;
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
        p = WriteStep(p, dx);
        return WriteStep(p, dy);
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
    // Decimal digits of v at p; returns the end. Up to eight digits come
    // from the tables, four at a time (one load and one store each); it may
    // write up to 9 bytes at p even for a shorter number.
    static char *WriteNumber(char *p, std::int64_t v)
    {
        *p = '-';
        const bool negative = v < 0;
        p += negative ? 1 : 0;
        const std::uint64_t u = negative ? 0 - std::uint64_t(v) : std::uint64_t(v);
        if (u < 10000)
            return WriteShort(p, u);
        if (u < 100000000) {
            const std::uint64_t high = u / 10000, low = u % 10000;
            p = WriteShort(p, high);
            std::memcpy(p, Digits.Padded[low], 4);
            return p + 4;
        }
        return WriteLongNumber(p, u);
    }
    static char *WriteShort(char *p, std::uint64_t u)
    {
        std::memcpy(p, Digits.Short[u], 8);
        return p + Digits.Short[u][7];
    }
    static char *WriteLongNumber(char *p, std::uint64_t u);
    // v and a comma: steps are mostly short, and then one load and one store.
    static char *WriteStep(char *p, std::int64_t v)
    {
        const std::uint64_t at = std::uint64_t(v) + 9999;
        if (at < 19999) {
            std::memcpy(p, Digits.Steps[at], 8);
            return p + Digits.Steps[at][7];
        }
        p = WriteNumber(p, v);
        *p = ',';
        return p + 1;
    }
    // v / 100 with two decimals ("-12.05"); up to 26 bytes at p.
    static char *WriteHundredths(char *p, std::int64_t v)
    {
        *p = '-';
        const bool negative = v < 0;
        p += negative ? 1 : 0;
        const std::uint64_t u = negative ? 0 - std::uint64_t(v) : std::uint64_t(v);
        if (u < 1000000) [[likely]] {
            // Positions and speeds: a whole part of one table entry, divided in 32 bits.
            const std::uint32_t small = std::uint32_t(u), whole = small / 100;
            p = WriteShort(p, whole);
            *p = '.';
            std::memcpy(p + 1, Digits.Padded[small - whole * 100] + 2, 2);
            return p + 3;
        }
        p = WriteNumber(p, std::int64_t(u / 100));
        *p = '.';
        std::memcpy(p + 1, Digits.Padded[u % 100] + 2, 2);
        return p + 3;
    }
    static const MachineDecimalDigits Digits;
    // A command formatted straight into the buffer by format(char *room),
    // which writes at most longest bytes and returns the end.
    template <class Format> void writeInPlace(std::size_t longest, Format format)
    {
        char *const start = reserve(longest);
        m_used += std::size_t(format(start) - start);
        pumpIfDue();
    }
    // Many commands formatted straight into the buffer by the caller's own
    // loop: beginCommands() gives room for at least longest bytes (up to
    // Slack) and bufferEnd() where the buffer ends; endCommands() takes
    // what was written up to end, count commands.
    char *beginCommands(std::size_t longest) { return reserve(longest); }
    char *bufferEnd() const { return m_buffer.get() + m_room; }
    void endCommands(char *end, std::size_t count)
    {
        m_used = std::size_t(end - m_buffer.get());
        if (m_pump) {
            m_sincePumpCheck = int(std::min<std::size_t>(std::size_t(m_sincePumpCheck) + count, 1 << 20));
            if (m_sincePumpCheck >= 256)
                pumpNow();
        }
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
        if (m_room - m_used < size)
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
    // A finished batch joins the ones held until a whole block is there.
    struct Batch;
    void hold(std::unique_ptr<Batch> batch, const char *data, std::size_t size);
    // Writes the held batches block by block; all: the last part block too.
    void writeGathered(bool all);
    // One write call of the pieces; false once the writer has failed.
    bool writePieces(::iovec *pieces, int count);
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
    std::function<void()> m_pump;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<char[]> m_buffer;
    // What the buffer may hold: BufferSize, or a block in the parallel section.
    std::size_t m_room = BufferSize;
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
