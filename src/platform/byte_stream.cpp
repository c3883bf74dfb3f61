#include "platform/byte_stream.h"

#include "platform/real6.h"

#include <algorithm>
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

} // namespace

void ByteReader::endOfData() const
{
    throw StreamError("unexpected end of data at byte " + std::to_string(m_pos));
}

void ByteReader::seek(qsizetype pos)
{
    if (pos < 0 || pos > m_data.size())
        throw StreamError("seek outside the data");
    m_pos = pos;
}

void ByteReader::skip(qsizetype n)
{
    need(n);
    m_pos += n;
}

double ByteReader::real6()
{
    const unsigned char *p = need(6);
    Real6Bytes b;
    std::memcpy(b.data(), p, 6);
    m_pos += 6;
    return DecodeReal6(b);
}

QByteArray ByteReader::bytes(qsizetype n)
{
    const unsigned char *p = need(n);
    m_pos += n;
    return QByteArray(reinterpret_cast<const char *>(p), n);
}

QString ByteReader::shortString(int maxLength)
{
    CheckShortStringLength(maxLength);
    const unsigned char *p = need(qsizetype(maxLength) + 1);
    const int length = std::min<int>(p[0], maxLength);
    m_pos += maxLength + 1;
    const char *bytes = reinterpret_cast<const char *>(p + 1);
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
    const qsizetype start = m_pos;
    const std::int32_t count = i32();
    if (count <= 0)
        return {};
    if (!canRead(qsizetype(count) * 2)) {
        m_pos = start;
        throw StreamError("wide string longer than the data");
    }
    const unsigned char *p = need(qsizetype(count) * 2);
    QString out;
    out.resize(count);
    for (std::int32_t i = 0; i < count; ++i)
        out[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    m_pos += qsizetype(count) * 2;
    return out;
}

QStringList ByteReader::stringList()
{
    const qsizetype start = m_pos;
    const std::uint16_t count = u16();
    if (!canRead(qsizetype(count) * 256)) {
        m_pos = start;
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
