#include "platform/byte_stream.h"

#include "platform/real6.h"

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

const unsigned char *ByteReader::need(qsizetype n) const
{
    if (!canRead(n))
        throw StreamError("unexpected end of data at byte " + std::to_string(m_pos));
    return reinterpret_cast<const unsigned char *>(m_data.constData()) + m_pos;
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

std::uint8_t ByteReader::u8()
{
    const unsigned char *p = need(1);
    ++m_pos;
    return p[0];
}

std::uint16_t ByteReader::u16()
{
    const unsigned char *p = need(2);
    m_pos += 2;
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::int16_t ByteReader::i16() { return std::int16_t(u16()); }

std::uint32_t ByteReader::u32()
{
    const unsigned char *p = need(4);
    m_pos += 4;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::int32_t ByteReader::i32() { return std::int32_t(u32()); }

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
    return DecodeCodePage(m_codePage, reinterpret_cast<const char *>(p + 1), length);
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

void ByteWriter::u16(std::uint16_t v)
{
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    m_data.append(b, 2);
}

void ByteWriter::u32(std::uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    m_data.append(b, 4);
}

void ByteWriter::real6(double v)
{
    const Real6Bytes b = EncodeReal6(v);
    m_data.append(reinterpret_cast<const char *>(b.data()), 6);
}

void ByteWriter::shortString(const QString &s, int maxLength)
{
    CheckShortStringLength(maxLength);
    QByteArray bytes = EncodeCodePage(m_codePage, s.left(maxLength));
    u8(std::uint8_t(bytes.size()));
    m_data.append(bytes);
    zeros(maxLength - bytes.size());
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
