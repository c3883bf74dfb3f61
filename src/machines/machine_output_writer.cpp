#include "machines/machine_output_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cstring>

#include "platform/atomic_file.h"

namespace lx {
namespace {

constexpr qsizetype FlushSize = 64 * 1024;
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

} // namespace

MachineOutputWriter::MachineOutputWriter(std::function<void()> pumpEvents) : m_pump(std::move(pumpEvents))
{
    m_buffer.reserve(FlushSize + 256);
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
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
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
    m_buffer.append(command);
    afterAppend();
}

void MachineOutputWriter::afterAppend()
{
    if (m_buffer.size() >= FlushSize)
        flush();
    pumpIfDue();
}

void MachineOutputWriter::writeQxfStep(bool move, std::int64_t dx, std::int64_t dy)
{
    if (move && dx == 0 && dy == 0)
        return;
    char text[48];
    char *p = text;
    if (move)
        *p++ = 'M';
    p = std::to_chars(p, text + sizeof text, dx).ptr;
    *p++ = ',';
    p = std::to_chars(p, text + sizeof text, dy).ptr;
    *p++ = ',';
    m_buffer.append(text, p - text);
    afterAppend();
}

void MachineOutputWriter::writeHpglPoint(bool draw, std::int64_t x, std::int64_t y)
{
    char text[56];
    char *p = text;
    *p++ = 'P';
    *p++ = draw ? 'D' : 'U';
    p = std::to_chars(p, text + sizeof text, x).ptr;
    *p++ = ' ';
    p = std::to_chars(p, text + sizeof text, y).ptr;
    *p++ = ';';
    m_buffer.append(text, p - text);
    afterAppend();
}

void MachineOutputWriter::pumpIfDue()
{
    if (!m_pump)
        return;
    // Reading the clock per command would cost more than the command itself.
    if (++m_sincePumpCheck < 256)
        return;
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
    } else if (!m_failed && !m_buffer.isEmpty()) {
        if (m_file->write(m_buffer) != m_buffer.size() || !m_file->flush()) {
            m_failed = true;
            m_error = m_file->fileName() + QStringLiteral(": ") + m_file->errorString();
        }
    }
    m_buffer.clear();
    if (m_failed && error)
        *error = m_error;
    return !m_failed;
}

bool MachineOutputWriter::truncate(QString *error)
{
    m_buffer.clear();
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
