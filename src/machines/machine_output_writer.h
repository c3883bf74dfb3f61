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

class MachineOutputWriter {
public:
    // pumpEvents (may be empty) runs at most every 50 ms while commands are written,
    // so long jobs keep the window alive without paying for it per point.
    explicit MachineOutputWriter(std::function<void()> pumpEvents = {});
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
    void writeQxfStep(bool move, std::int64_t dx, std::int64_t dy);
    void writeHpglPoint(bool draw, std::int64_t x, std::int64_t y);
    // Writes the buffer out; false (and error) when the file is not open or a write failed.
    bool flush(QString *error = nullptr);
    // Empties the file (a send that must leave nothing behind).
    bool truncate(QString *error = nullptr);
    QString fileName() const;
    bool failed() const { return m_failed; }

private:
    void append(const char *data, std::size_t size);
    // Room for one formatted command at the end of the buffer.
    char *reserve(std::size_t size)
    {
        if (BufferSize - m_used < size)
            flush();
        return m_buffer.get() + m_used;
    }
    void pumpIfDue();

    // One block of the file; a fixed buffer that is never freed or grown
    // while the send writes (growing and freeing it per block cost more
    // than the formatting).
    static constexpr std::size_t BufferSize = 64 * 1024;
    std::function<void()> m_pump;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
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
