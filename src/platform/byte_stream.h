#pragma once
// Little-endian reading and writing of the program's binary files.
// Every read checks what remains: a read past the end throws StreamError and
// leaves the position where it was.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

#include "platform/code_page.h"

namespace lx {

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    explicit ByteReader(QByteArray data) : m_data(std::move(data)) {}

    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    bool canRead(qsizetype n) const { return n >= 0 && n <= remaining(); }
    void seek(qsizetype pos);
    void skip(qsizetype n);

    std::uint8_t u8();
    bool boolean() { return u8() != 0; }
    std::int16_t i16();
    std::uint16_t u16();
    std::int32_t i32();
    std::uint32_t u32();
    double real6();
    QByteArray bytes(qsizetype n);
    // Length byte plus maxLength character bytes (a Pascal string[maxLength]);
    // a maxLength outside 0..255 throws std::invalid_argument.
    QString shortString(int maxLength = 255);
    // int32 count of UTF-16 units, then the units; empty for a count <= 0.
    QString wideString();
    // word count, then short strings of 256 bytes.
    QStringList stringList();

    CodePage codePage() const { return m_codePage; }
    void setCodePage(CodePage page) { m_codePage = page; }

private:
    const unsigned char *need(qsizetype n) const;

    QByteArray m_data;
    qsizetype m_pos = 0;
    CodePage m_codePage = AnsiCodePage();
};

class ByteWriter {
public:
    const QByteArray &data() const { return m_data; }
    QByteArray take() { return std::exchange(m_data, {}); }
    qsizetype size() const { return m_data.size(); }

    void u8(std::uint8_t v) { m_data.append(char(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void i16(std::int16_t v) { u16(std::uint16_t(v)); }
    void u16(std::uint16_t v);
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void u32(std::uint32_t v);
    // Throws Real6Overflow for values the format cannot hold.
    void real6(double v);
    void bytes(const QByteArray &b) { m_data.append(b); }
    void zeros(qsizetype n) { m_data.append(n, '\0'); }
    // Longer strings are cut to maxLength; the buffer is padded with zeros.
    // A maxLength outside 0..255 throws std::invalid_argument.
    void shortString(const QString &s, int maxLength = 255);
    void wideString(const QString &s);
    void stringList(const QStringList &list);

    CodePage codePage() const { return m_codePage; }
    void setCodePage(CodePage page) { m_codePage = page; }

private:
    QByteArray m_data;
    CodePage m_codePage = AnsiCodePage();
};

} // namespace lx
