#include "machines/machine_output_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "platform/atomic_file.h"

namespace lx {
namespace {

constexpr qint64 PumpIntervalMs = 50;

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

} // namespace

MachineOutputWriter::MachineOutputWriter(std::function<void()> pumpEvents)
    : m_pump(std::move(pumpEvents)), m_buffer(new char[BlockSize])
{
}

MachineOutputWriter::~MachineOutputWriter() = default;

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
    if (BlockSize - m_used < size) {
        flush();
        if (size > BlockSize) {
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
