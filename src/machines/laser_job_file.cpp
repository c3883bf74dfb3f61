/*
 * Builds a laser job as a stream of commands and raster rows and stores it in one or more files of
 * the send folder. Open takes a name from the spool list and writes focus and power table;
 * WriteRasterPart, AppendFile and Close then follow on the same object. Job bytes pass through
 * Write into a buffer, and FlushBuffer alone puts them on disk and remembers a failure. When the
 * raster data reaches the spool size, Continue ends the file with the name of the next one.
 * Discard removes the files of the job.
 */
#include "machines/laser_job_file.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machines/laser_spool_list.h"

namespace lx {
namespace {

QByteArray Num(std::int64_t v)
{
    return QByteArray::number(qlonglong(v));
}

// Follows the current rounding mode; in the default one halves go to the even number, so 2.5 gives
// 2.
std::int64_t Round(double v)
{
    return std::int64_t(std::nearbyint(v));
}

// Bytes gathered before they go to the file: big writes, few calls.
constexpr qsizetype FlushAt = 1 << 20;

// The mask leaves out alpha; any colour other than pure white counts as ink.
inline bool Inked(QRgb p)
{
    return (p & 0xFFFFFFu) != 0xFFFFFFu;
}

inline std::uint8_t GreyByte(QRgb p, int column, double correction)
{
    // The colour's low byte is its red part.
    int darkness = 255 - int(qRed(p));
    // The reduction grows with the column: a correction of 0.01 takes 5 from a black pixel in
    // column 501, leaving 250. Pixels no darker than the correction value stay as they are.
    if (correction != 0 && correction < darkness)
        darkness -= int(Round(correction * (column - 1)));
    // Far columns can fall below 0, and column 0 is multiplied by -1: with a correction of 1,
    // black becomes 256 there and is cut to 255.
    return std::uint8_t(std::clamp(darkness, 0, 255));
}

} // namespace

// Resolution counts pixels per 100 model units: length 2550 at 40 gives 1020 pixels.
std::int32_t ModelToLaserPixels(std::int64_t length, int resolution)
{
    return std::int32_t(Round(double(length) / 100.0 * resolution));
}

QByteArray LaserFocusPiece(const TLaserParameterSet &p)
{
    return (p.AutoFocus ? QByteArray(":a1,") : QByteArray(":a0,")) + Num(p.RasterFocusCorrection) + ",";
}

// Writes 256 values falling evenly with i, each split into high and low byte as decimal text.
// Frequency 10000 and power 50 start at 10000, written "39,16,", and end at 5000, written
// "19,136,".
QByteArray LaserPowerTable(const TLaserParameterSet &p)
{
    QByteArray t("p");
    t.reserve(256 * 8);
    for (int i = 0; i <= 255; ++i) {
        const std::int64_t v = Round(p.RasterFrequency / 100.0 * (100.0 - i / 255.0 * p.RasterPower));
        t += Num(v / 256) + "," + Num(v % 256) + ",";
    }
    return t;
}

// Appends one row to out, left to right. Colour mode 0 packs eight pixels into a byte, the
// leftmost in the top bit; other modes write one darkness byte per pixel. Ten pixels in mode 0
// take two bytes, and the six unused low bits of the second stay 0.
void LaserEncodeRowForward(const QImage &image, int row, int width, int colorMode, int powerCorrection, QByteArray &out)
{
    const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
    width = std::min(width, image.width());
    if (colorMode == 0) {
        const qsizetype start = out.size();
        out.resize(start + (width + 7) / 8);
        char *b = out.data() + start;
        for (int c = 0; c < width; c += 8, ++b) {
            unsigned v = 0;
            const int end = std::min(width, c + 8);
            for (int k = c; k < end; ++k)
                v |= unsigned(Inked(line[k])) << (7 - (k - c));
            *b = char(v);
        }
    } else {
        const double correction = powerCorrection / 16000.0;
        const qsizetype start = out.size();
        out.resize(start + width);
        char *b = out.data() + start;
        // Same result as GreyByte with no correction, without the test per pixel.
        if (correction == 0) {
            for (int c = 0; c < width; ++c)
                b[c] = char(255 - qRed(line[c]));
        } else {
            for (int c = 0; c < width; ++c)
                b[c] = char(GreyByte(line[c], c, correction));
        }
    }
}

// Appends the row right to left. In mode 0 this is more than the forward bytes reversed: with ten
// pixels, the first byte holds pixels 9 to 2, pixel 9 in the top bit, and the second holds 1 and
// 0. The padding therefore lies at the left edge.
void LaserEncodeRowBackward(const QImage &image, int row, int width, int colorMode, int powerCorrection,
                            QByteArray &out)
{
    const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
    width = std::min(width, image.width());
    if (colorMode == 0) {
        const qsizetype start = out.size();
        out.resize(start + (width + 7) / 8);
        char *b = out.data() + start;
        for (int c = width - 1; c >= 0; c -= 8, ++b) {
            unsigned v = 0;
            const int end = std::max(-1, c - 8);
            for (int k = c; k > end; --k)
                v |= unsigned(Inked(line[k])) << (7 - (c - k));
            *b = char(v);
        }
    } else {
        const double correction = powerCorrection / 16000.0;
        const qsizetype start = out.size();
        out.resize(start + width);
        char *b = out.data() + start;
        if (correction == 0) {
            for (int c = width - 1; c >= 0; --c, ++b)
                *b = char(255 - qRed(line[c]));
        } else {
            // The correction uses the image column, not the write order, so a pixel gets the same
            // value in both directions.
            for (int c = width - 1; c >= 0; --c, ++b)
                *b = char(GreyByte(line[c], c, correction));
        }
    }
}

// Only closes the file; bytes still in m_buffer are written by Close, not here.
LaserJobFile::~LaserJobFile()
{
    if (m_file && m_file->isOpen())
        m_file->close();
}

bool LaserJobFile::Open(TLaserSpoolList &spool, const TLaserParameterSet &params, int resolution,
                        const QString &protocolFile, const QTime &now, QString *error)
{
    m_params = params;
    m_folder = spool.Folder();
    m_resolution = resolution > 0 ? resolution : 40;
    // Continue counts up before use, so the first continuation file has number 2.
    m_continuation = 1;
    m_failed = false;
    m_files.clear();
    m_name = spool.NewSpoolName(now, error);
    if (m_name.isEmpty())
        return false;
    m_files << LaserJobFilePath(m_folder, m_name);
    m_file = std::make_unique<QFile>(m_files.first());
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = m_file->errorString();
        Discard();
        return false;
    }
    // Only prepared here; WriteRasterPart opens it.
    if (!protocolFile.isEmpty())
        m_protocol = std::make_unique<QFile>(protocolFile);
    Write(LaserFocusPiece(params));
    Write(LaserPowerTable(params));
    if (!FlushBuffer()) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

// True means the bytes were taken into the buffer, not that they are on disk. A write error shows
// up at a later flush.
bool LaserJobFile::Write(const char *data, qsizetype size)
{
    m_buffer.append(data, size);
    return m_buffer.size() < FlushAt || FlushBuffer();
}

bool LaserJobFile::FlushBuffer()
{
    // A failure is final: no later flush writes to the file, so a job never goes on behind a gap.
    if (m_failed)
        return false;
    if (!m_file || !m_file->isOpen()) {
        m_failed = true;
        m_error = QStringLiteral("no job file");
        return false;
    }
    if (m_buffer.isEmpty())
        return true;
    // QFile's own buffer is flushed too, so that a full disk is noticed here.
    if (m_file->write(m_buffer) != m_buffer.size() || !m_file->flush()) {
        m_failed = true;
        m_error = m_file->errorString();
        return false;
    }
    m_buffer.clear();
    return true;
}

// Ends the current file with byte 0xFF and the text "name.number,", then opens that next file. The
// buffer must be flushed before m_file changes, or the end of the old file would land in the new
// one.
bool LaserJobFile::Continue()
{
    ++m_continuation;
    Write("\xFF", 1);
    Write(m_name.toLatin1() + "." + Num(m_continuation) + ",");
    if (!FlushBuffer())
        return false;
    m_file->close();
    m_files << LaserContinuationPath(m_folder, m_name, m_continuation);
    m_file = std::make_unique<QFile>(m_files.last());
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_failed = true;
        m_error = m_file->errorString();
        return false;
    }
    return true;
}

void LaserJobFile::Protocol(const QByteArray &text)
{
    if (m_protocol && m_protocol->isOpen())
        m_protocol->write(text);
}

// Logs the runs of an encoded row, read from its last byte to its first. A forward row of bytes 0,
// 0, 5 gives "PD-1,0;PU-2,0;". The counts are bytes, so one step stands for eight pixels in colour
// mode 0.
void LaserJobFile::ProtocolRuns(const QByteArray &row, bool forward)
{
    if (!m_protocol || !m_protocol->isOpen())
        return;
    QByteArray text;
    const int sign = forward ? -1 : 1;
    qsizetype i = row.size() - 1;
    while (i >= 0) {
        const bool ink = row.at(i) != 0;
        qsizetype n = 0;
        while (i >= 0 && (row.at(i) != 0) == ink) {
            --i;
            ++n;
        }
        text += (ink ? "PD" : "PU") + Num(sign * n) + ",0;";
    }
    m_protocol->write(text);
}

bool LaserJobFile::WriteRasterPart(const LaserRasterPart &part, QString *error)
{
    const TLaserParameterSet &p = m_params;
    auto fail = [&] {
        if (error)
            *error = m_error;
        if (m_protocol)
            m_protocol->close();
        return false;
    };
    if (!ColorModeKnown(p.ColorMode)) {
        m_error = QStringLiteral("COLORMODE %1").arg(p.ColorMode);
        return fail();
    }
    if (m_protocol) {
        m_protocol->close();
        // Truncated at each raster part, so the protocol holds the latest one. If it cannot be
        // opened, the job goes on without it.
        if (m_protocol->open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_protocol->write("IN;PR;");
    }
    const int res = m_resolution;
    m_width = std::max(0, ModelToLaserPixels(part.SheetWidth, res));
    m_height = std::max(0, ModelToLaserPixels(part.SheetHeight, res));
    const std::int64_t x = part.StartMove ? part.StartX : 0;
    const std::int64_t y = part.StartMove ? part.StartY : 0;

    QByteArray head = "q" + Num(p.RasterFrequency) + "," + Num(p.RasterSpeed) + ",";
    if (part.StartMove)
        head += "M" + Num(x) + "," + Num(y) + ",";
    head += "P0,0,0,0," + Num(std::int64_t(p.RasterSpeed) * 10) + ",";
    head += "r" + Num(m_width) + "," + Num(m_height) + ",1," + Num(p.ColorMode) + ",400,";
    if (!Write(head))
        return fail();

    // A missing or zero spool size would cut the job after every row.
    const std::int64_t spoolSize = p.SpoolSize > 0 ? p.SpoolSize : 10000000;
    std::int64_t inFile = 0;
    bool forward = true;
    // At least one pixel wide, because a QImage of width 0 would be null.
    QImage band(std::max(1, m_width), LaserBandRows, QImage::Format_RGB32);
    QByteArray row;
    row.reserve(m_width + 8);
    for (std::int32_t done = 0; done < m_height;) {
        const int rows = std::min<std::int32_t>(LaserBandRows, m_height - done);
        // The image is reused for each band; white clears the previous one and makes unpainted
        // rows empty.
        band.fill(Qt::white);
        if (part.PaintBand)
            part.PaintBand(band, done);
        for (int r = 0; r < rows; ++r) {
            row.resize(0);
            if (forward)
                LaserEncodeRowForward(band, r, m_width, p.ColorMode, p.PowerCorrection, row);
            else
                LaserEncodeRowBackward(band, r, m_width, p.ColorMode, p.PowerCorrection, row);
            // The first byte is 0 and every byte equals its neighbour, so the whole row is 0. A
            // row of one byte compares nothing and depends on the first test alone.
            const bool empty = row.isEmpty() || (row.at(0) == 0 && std::memcmp(row.constData(), row.constData() + 1, row.size() - 1) == 0);
            if (empty) {
                Write("\0", 1);
                ++inFile;
            } else {
                ProtocolRuns(row, forward);
                Write("\x01", 1);
                Write(row);
                inFile += row.size();
                // Only rows with data turn the direction; an empty row is the single byte 0 and
                // leaves it unchanged.
                forward = !forward;
            }
            Protocol("PU0,-1;");
            // Checked after whole rows, so a file can exceed the limit by part of a row. A cut
            // after the last row puts the closing commands into the next file.
            if (inFile >= spoolSize) {
                if (!Continue())
                    return fail();
                inFile = 0;
            }
            // The results of Write in this loop are not tested one by one; a failed flush is
            // caught here.
            if (m_failed)
                return fail();
        }
        done += rows;
        if (part.BandDone)
            part.BandDone(band.copy(0, 0, band.width(), rows), done, m_height);
    }

    // Back to the start; the way back depends on where the last row ended.
    const std::int64_t w = Round(double(m_width) * 100.0 / res);
    const std::int64_t h = Round(double(m_height) * 100.0 / res);
    // forward is the direction the next row would have had. If it is set, the last row with data
    // ended at the left edge and no x move is needed. With no start offset, w 2550 and h 2000 give
    // ":M0,-2000,", otherwise ":M-2550,-2000,".
    QByteArray tail = forward ? ":M0,-" + Num(h + y) + "," : ":M-" + Num(w + x) + ",-" + Num(h + y) + ",";
    tail += "q" + Num(p.VectorFrequency) + "," + Num(p.VectorSpeed) + ",";
    tail += "a0," + Num(p.VectorFocusCorrection) + ",";
    if (!Write(tail) || !FlushBuffer())
        return fail();
    if (m_protocol)
        m_protocol->close();
    return true;
}

// Copies the file behind what is already written, without counting it towards the spool size.
// After an error the blocks copied so far stay in the job.
bool LaserJobFile::AppendFile(const QString &path, QString *error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    char block[2048];
    for (;;) {
        const qint64 n = in.read(block, sizeof block);
        if (n < 0) {
            if (error)
                *error = in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (!Write(block, n)) {
            if (error)
                *error = m_error;
            return false;
        }
    }
    if (!FlushBuffer()) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

// The file is closed even if the last flush failed. m_files is kept, so Discard can still remove
// the job afterwards.
bool LaserJobFile::Close(QString *error)
{
    const bool ok = FlushBuffer();
    if (m_file)
        m_file->close();
    if (!ok && error)
        *error = m_error;
    return ok;
}

void LaserJobFile::Discard()
{
    // Closed before removal, since Windows does not delete a file that is open.
    if (m_file)
        m_file->close();
    m_file.reset();
    m_buffer.clear();
    for (const QString &f : std::as_const(m_files))
        QFile::remove(f);
    m_files.clear();
}

} // namespace lx
