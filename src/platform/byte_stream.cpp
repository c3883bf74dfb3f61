#include "platform/byte_stream.h"

#include "platform/real6.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lx {

namespace {

// A short string holds at most 255 characters behind its length byte.
void CheckShortStringLength(int maxLength)
{
    if (maxLength < 0 || maxLength > 255)
        throw std::invalid_argument("short string capacity " + std::to_string(maxLength) +
                                    " outside 0..255");
}

// A source's bytes go through a window of this size, small enough to stay
// in the processor's cache between the read and the parse.
constexpr qsizetype SourceWindow = 128 * 1024;
// Bytes kept before the current one when the window moves on.
constexpr qsizetype KeptBehind = 4096;

// The window of the last source reader of this thread: taken over by the
// next one, so that a load does not begin on memory the process has never
// touched.
thread_local QByteArray SpareWindow;

} // namespace

ByteReader::ByteReader(QByteArray data)
    : m_data(std::move(data))
{
    m_first = m_cur = reinterpret_cast<const unsigned char *>(m_data.constData());
    m_end = m_first + m_data.size();
    m_size = m_data.size();
}

ByteReader::ByteReader(Fetch fetch, qsizetype size)
    : m_data(std::exchange(SpareWindow, {})),
      m_size(std::max<qsizetype>(size, 0)),
      m_fetch(std::move(fetch))
{
    if (m_data.size() != SourceWindow)
        m_data = QByteArray(SourceWindow, Qt::Uninitialized);
    m_first = m_cur = m_end = reinterpret_cast<const unsigned char *>(m_data.data());
}

ByteReader::~ByteReader()
{
    // A window grown for one large block is not kept.
    if (m_fetch && m_data.size() == SourceWindow)
        SpareWindow = std::move(m_data);
}

void ByteReader::endOfData() const
{
    throw StreamError("unexpected end of data at byte " + std::to_string(pos()));
}

const unsigned char *ByteReader::fetchMore(qsizetype n)
{
    if (!m_fetch || n < 0 || n > remaining())
        endOfData();
    // The window moves on; the bytes from a little before the current one
    // stay, so that a reader may step back over what it just read.
    const qsizetype behind = std::min<qsizetype>(m_cur - m_first, KeptBehind);
    const unsigned char *from = m_cur - behind;
    const qsizetype held = m_end - from;
    const qsizetype room = std::max(behind + n, SourceWindow);
    if (m_data.size() < room) {
        QByteArray larger(room, Qt::Uninitialized);
        std::memcpy(larger.data(), from, std::size_t(held));
        m_data = std::move(larger);
    } else {
        std::memmove(m_data.data(), from, std::size_t(held));
    }
    m_base += from - m_first;
    m_first = reinterpret_cast<const unsigned char *>(m_data.constData());
    m_cur = m_first + behind;
    m_end = m_first + held;
    // Never past the source's size: the bytes after it are not part of the data.
    const qsizetype stop = std::min<qsizetype>(m_data.size(), m_size - m_base);
    while (m_end - m_cur < n) {
        char *into = m_data.data() + (m_end - m_first);
        const qsizetype got = m_fetch(into, stop - (m_end - m_first));
        if (got <= 0) {
            // The source holds less than it said.
            m_size = m_base + (m_end - m_first);
            endOfData();
        }
        m_end += got;
    }
    return m_cur;
}

const unsigned char *ByteReader::takeIfThereSlow(qsizetype n)
{
    if (!canRead(n))
        return nullptr;
    const qsizetype claimed = m_size;
    try {
        return take(n);
    } catch (const StreamError &) {
        // The source held less than it said. The position is where it was;
        // the size it said stays until a field finds the end, as it would
        // have without this try (a skip then stops where the data ends).
        m_size = claimed;
        return nullptr;
    }
}

void ByteReader::seek(qsizetype pos)
{
    if (pos < 0 || pos > m_size)
        throw StreamError("seek outside the data");
    if (pos < m_base)
        throw StreamError("seek back past the bytes kept of the source");
    if (pos <= m_base + (m_end - m_first)) {
        m_cur = m_first + (pos - m_base);
        return;
    }
    skip(pos - this->pos());
}

void ByteReader::skip(qsizetype n)
{
    if (!canRead(n))
        endOfData();
    // Only a source's window can hold fewer bytes than are left.
    while (n > m_end - m_cur) {
        n -= m_end - m_cur;
        m_cur = m_end;
        fetchMore(std::min(n, SourceWindow));
    }
    m_cur += n;
}

QByteArray ByteReader::bytes(qsizetype n)
{
    const unsigned char *p = need(n);
    m_cur += n;
    return QByteArray(reinterpret_cast<const char *>(p), n);
}

QString ByteReader::shortString(int maxLength)
{
    CheckShortStringLength(maxLength);
    const unsigned char *p = need(qsizetype(maxLength) + 1);
    const int length = std::min<int>(p[0], maxLength);
    m_cur += maxLength + 1;
    return recentText(reinterpret_cast<const char *>(p + 1), length);
}

void ByteReader::shortStringInto(QString &text, int maxLength)
{
    CheckShortStringLength(maxLength);
    const unsigned char *p = need(qsizetype(maxLength) + 1);
    const int length = std::min<int>(p[0], maxLength);
    m_cur += maxLength + 1;
    const char *bytes = reinterpret_cast<const char *>(p + 1);
    if (length == 0) {
        // What no bytes decode to, in any page; an empty text stays only
        // when it is as null as that one.
        static const QString empty = DecodeCodePage(CodePage::Cp1252, "", 0);
        if (!text.isEmpty() || text.isNull() != empty.isNull())
            text = empty;
        return;
    }
    if (CodePageTextEquals(m_codePage, bytes, length, text))
        return;
    text = recentText(bytes, length);
}

const QString &ByteReader::recentText(const char *bytes, int length)
{
    for (const RecentText &r : m_recent)
        if (r.Length == length && r.Page == m_codePage && std::memcmp(r.Bytes, bytes, std::size_t(length)) == 0)
            return r.Text;
    RecentText &r = m_recent[m_nextRecent];
    m_nextRecent = (m_nextRecent + 1) % RecentTexts;
    r.Text = DecodeCodePage(m_codePage, bytes, length);
    r.Length = length;
    r.Page = m_codePage;
    std::memcpy(r.Bytes, bytes, std::size_t(length));
    return r.Text;
}

QString ByteReader::wideString()
{
    std::int32_t count = 0;
    const unsigned char *units = wideStringUnits(count);
    return count > 0 ? wideText(units, count) : QString();
}

const unsigned char *ByteReader::wideStringUnits(std::int32_t &count)
{
    count = i32();
    if (count <= 0) {
        count = 0;
        return m_cur;
    }
    if (!canRead(qsizetype(count) * 2)) {
        m_cur -= 4; // the count was read from the window just now
        throw StreamError("wide string longer than the data");
    }
    const unsigned char *p = need(qsizetype(count) * 2);
    m_cur += qsizetype(count) * 2;
    return p;
}

QString ByteReader::wideText(const unsigned char *units, std::int32_t count)
{
    QString out(count, Qt::Uninitialized);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.data(), units, std::size_t(count) * 2);
    } else {
        QChar *to = out.data();
        for (std::int32_t i = 0; i < count; ++i)
            to[i] = QChar(char16_t(units[2 * i] | (units[2 * i + 1] << 8)));
    }
    return out;
}

QStringList ByteReader::stringList()
{
    const std::uint16_t count = u16();
    if (!canRead(qsizetype(count) * 256)) {
        m_cur -= 2;
        throw StreamError("string list longer than the data");
    }
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(shortString());
    return out;
}

void ByteWriter::reserve(qsizetype n)
{
    if (n > m_capacity)
        expand(n - m_size);
}

void ByteWriter::setSink(Sink sink, qsizetype chunk)
{
    m_chunk = std::max<qsizetype>(chunk, 256);
    if (sink)
        reserve(m_size + m_chunk);
    m_sink = std::move(sink);
}

void ByteWriter::flush()
{
    if (!m_sink || m_size == 0)
        return;
    m_sink(m_data.constData(), m_size);
    m_handedOn += m_size;
    m_size = 0;
    // The buffer keeps its room: the next chunk goes where this one was.
    m_next = m_data.data();
    m_capacity = m_data.size();
}

void ByteWriter::expand(qsizetype n)
{
    if (m_sink && m_size > 0) {
        flush();
        if (m_capacity >= n)
            return;
    }
    const qsizetype room = std::max({m_size + n, m_capacity * 2, qsizetype(256)});
    m_data.resize(room); // keeps the bytes written; detaches from a copy handed out
    m_next = m_data.data() + m_size;
    m_capacity = room;
}

void ByteWriter::settle() const
{
    if (m_data.size() != m_size)
        m_data.resize(m_size);
    // The next write fetches the buffer afresh: data() may have been copied.
    m_capacity = m_size;
    m_next = nullptr;
}

void ByteWriter::real6(double v)
{
    const Real6Bytes b = EncodeReal6(v);
    raw(reinterpret_cast<const char *>(b.data()), 6);
}

void ByteWriter::shortString(const QString &s, int maxLength)
{
    CheckShortStringLength(maxLength);
    // Length byte, characters and padding in one stretch of the buffer.
    char *p = grow(qsizetype(maxLength) + 1);
    const qsizetype length = EncodeCodePageInto(m_codePage, QStringView(s).left(maxLength), p + 1);
    p[0] = char(std::uint8_t(length));
    std::memset(p + 1 + length, 0, std::size_t(maxLength - length));
}

void ByteWriter::wideString(const QString &s)
{
    i32(std::int32_t(s.size()));
    for (QChar c : s)
        u16(c.unicode());
}

void ByteWriter::stringList(const QStringList &list)
{
    const auto count = std::uint16_t(std::min<qsizetype>(list.size(), 0xFFFF));
    u16(count);
    for (int i = 0; i < count; ++i)
        shortString(list[i]);
}

} // namespace lx
