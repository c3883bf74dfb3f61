#pragma once
// Little-endian reading and writing of the program's binary files.
// Every read checks what remains: a read past the end throws StreamError and
// leaves the position where it was.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/real6.h"

namespace lx {

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    explicit ByteReader(QByteArray data);
    // Bytes fetched from a source piece by piece into a small window that is
    // read while it is still in the processor's cache: a large file is then
    // neither copied whole into memory nor read from it a second time.
    // fetch writes up to room bytes to into and gives how many it wrote, 0
    // when the source has no more (the data then ends early); it may throw
    // StreamError. size is the number of bytes the source holds. Going back
    // (seek) reaches the bytes of the last read and a few KB before them.
    using Fetch = std::function<qsizetype(char *into, qsizetype room)>;
    ByteReader(Fetch fetch, qsizetype size);
    ~ByteReader();
    ByteReader(const ByteReader &) = delete;
    ByteReader &operator=(const ByteReader &) = delete;

    qsizetype pos() const { return m_base + (m_cur - m_first); }
    qsizetype size() const { return m_size; }
    qsizetype remaining() const { return m_size - pos(); }
    bool atEnd() const { return remaining() <= 0; }
    bool canRead(qsizetype n) const { return n >= 0 && n <= remaining(); }
    void seek(qsizetype pos);
    void skip(qsizetype n);

    // The fixed-size reads are inline, even in a long record reader that
    // the compiler would rather call them from: a record has hundreds.
#define LX_READ_INLINE [[gnu::always_inline]] inline
    LX_READ_INLINE std::uint8_t u8()
    {
        const unsigned char *p = need(1);
        ++m_cur;
        return p[0];
    }
    LX_READ_INLINE bool boolean() { return u8() != 0; }
    LX_READ_INLINE std::int16_t i16() { return std::int16_t(u16()); }
    LX_READ_INLINE std::uint16_t u16()
    {
        const unsigned char *p = need(2);
        m_cur += 2;
        return std::uint16_t(p[0] | (p[1] << 8));
    }
    LX_READ_INLINE std::int32_t i32() { return std::int32_t(u32()); }
    LX_READ_INLINE std::uint32_t u32()
    {
        const unsigned char *p = need(4);
        m_cur += 4;
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[3]) << 24);
    }
    LX_READ_INLINE double real6()
    {
        const unsigned char *p = need(6);
        m_cur += 6;
        return DecodeReal6At(p);
    }
    QByteArray bytes(qsizetype n);
    // The next n bytes at once, read past: a stretch of fixed fields checked
    // once (see FixedBytes).
    const unsigned char *take(qsizetype n)
    {
        const unsigned char *p = need(n);
        m_cur += n;
        return p;
    }
    // The same when the data holds all n bytes; otherwise null, with
    // nothing read (the caller then reads field by field, so that the
    // error names the field where the data ends).
    const unsigned char *takeIfThere(qsizetype n)
    {
        if (std::size_t(n) <= std::size_t(m_end - m_cur)) {
            const unsigned char *p = m_cur;
            m_cur += n;
            return p;
        }
        return takeIfThereSlow(n);
    }
    // Reads past the next bytes when they are these; otherwise reads nothing and gives false.
    bool skipIfEqual(const QByteArray &expected)
    {
        if (!canRead(expected.size()))
            return false;
        const unsigned char *p = need(expected.size());
        if (std::memcmp(p, expected.constData(), std::size_t(expected.size())) != 0)
            return false;
        m_cur += expected.size();
        return true;
    }
    // Length byte plus maxLength character bytes (a Pascal string[maxLength]);
    // a maxLength outside 0..255 throws std::invalid_argument.
    QString shortString(int maxLength = 255);
    // The same into text; text that holds it already stays as it is (the
    // fields of a fresh record mostly hold what is stored, and a copy of a
    // shared text costs an atomic count).
    void shortStringInto(QString &text, int maxLength = 255);
    // int32 count of UTF-16 units, then the units; empty for a count <= 0.
    QString wideString();
    // The same undecoded: the stored units (little-endian pairs), read past;
    // count receives their number, 0 for a stored count <= 0.
    const unsigned char *wideStringUnits(std::int32_t &count);
    // The text of count units as wideStringUnits() gives them.
    static QString wideText(const unsigned char *units, std::int32_t count);
    // word count, then short strings of 256 bytes.
    QStringList stringList();

    CodePage codePage() const { return m_codePage; }
    void setCodePage(CodePage page) { m_codePage = page; }

private:
    // The next n bytes, which stay where they are until the next read.
    LX_READ_INLINE const unsigned char *need(qsizetype n)
    {
        // Unsigned, so that a negative count fails too.
        if (std::size_t(n) > std::size_t(m_end - m_cur))
            return fetchMore(n);
        return m_cur;
    }
#undef LX_READ_INLINE
    const unsigned char *fetchMore(qsizetype n);
    const unsigned char *takeIfThereSlow(qsizetype n);
    [[noreturn]] void endOfData() const;
    const QString &recentText(const char *bytes, int length);

    QByteArray m_data;                  // all bytes, or the window of a source
    const unsigned char *m_first = nullptr; // the first byte held, at position m_base
    const unsigned char *m_cur = nullptr;
    const unsigned char *m_end = nullptr;   // past the last byte held
    qsizetype m_base = 0;
    qsizetype m_size = 0;
    Fetch m_fetch;
    CodePage m_codePage = AnsiCodePage();
    // Short strings decoded lately: records repeat a few names (fonts,
    // dividers, empty fields), which are then shared instead of decoded anew.
    struct RecentText {
        int Length = -1;
        CodePage Page = CodePage::Cp1252;
        char Bytes[255];
        QString Text;
    };
    static constexpr int RecentTexts = 8;
    RecentText m_recent[RecentTexts];
    int m_nextRecent = 0;
};

// The fields of a stretch of known size that a ByteReader handed out at
// once: a record's fixed fields cost one check of the bytes left, not one
// each. The caller reads exactly the bytes it took (done() tells).
class FixedBytes {
public:
    FixedBytes(ByteReader &in, qsizetype n) : m_p(in.take(n)), m_end(m_p + n) {}
    FixedBytes(const unsigned char *p, qsizetype n) : m_p(p), m_end(p + n) {}

    std::uint8_t u8() { return *m_p++; }
    std::int16_t i16()
    {
        const auto v = std::uint16_t(m_p[0] | (m_p[1] << 8));
        m_p += 2;
        return std::int16_t(v);
    }
    std::int32_t i32()
    {
        const std::uint32_t v = std::uint32_t(m_p[0]) | (std::uint32_t(m_p[1]) << 8) |
                                (std::uint32_t(m_p[2]) << 16) | (std::uint32_t(m_p[3]) << 24);
        m_p += 4;
        return std::int32_t(v);
    }
    double real6()
    {
        const double v = DecodeReal6At(m_p);
        m_p += 6;
        return v;
    }
    void skip(qsizetype n) { m_p += n; }
    bool done() const { return m_p == m_end; }

private:
    const unsigned char *m_p;
    const unsigned char *m_end;
};

// Writes into a buffer that grows by doubling; the bytes past size() are
// not yet written and never show in data() or take().
// With a sink, the buffer is handed on whenever it holds a chunk, so a large
// file never stands whole in memory and the same warm buffer is reused;
// data() and take() then hold only what flush() has not handed on yet.
class ByteWriter {
public:
    using Sink = std::function<void(const char *data, qsizetype size)>;

    // Bytes reach the sink in the order written, in pieces of about chunk bytes.
    void setSink(Sink sink, qsizetype chunk = 256 * 1024);
    // Hands every byte not yet handed on to the sink.
    void flush();

    const QByteArray &data() const
    {
        settle();
        return m_data;
    }
    QByteArray take()
    {
        settle();
        m_next = nullptr;
        m_size = m_capacity = 0;
        return std::exchange(m_data, {});
    }
    // Every byte written, those handed to a sink included.
    qsizetype size() const { return m_handedOn + m_size; }
    // Room for n bytes in all, so that a large file is not copied as it grows.
    void reserve(qsizetype n);

    void u8(std::uint8_t v) { *grow(1) = char(v); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void i16(std::int16_t v) { u16(std::uint16_t(v)); }
    void u16(std::uint16_t v)
    {
        char *p = grow(2);
        p[0] = char(v & 0xFF);
        p[1] = char(v >> 8);
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void u32(std::uint32_t v)
    {
        char *p = grow(4);
        p[0] = char(v & 0xFF);
        p[1] = char((v >> 8) & 0xFF);
        p[2] = char((v >> 16) & 0xFF);
        p[3] = char(v >> 24);
    }
    // Throws Real6Overflow for values the format cannot hold.
    void real6(double v);
    void bytes(const QByteArray &b) { raw(b.constData(), b.size()); }
    void raw(const char *data, qsizetype n)
    {
        if (n > 0)
            std::memcpy(grow(n), data, std::size_t(n));
    }
    void zeros(qsizetype n)
    {
        if (n > 0)
            std::memset(grow(n), 0, std::size_t(n));
    }
    // Longer strings are cut to maxLength; the buffer is padded with zeros.
    // A maxLength outside 0..255 throws std::invalid_argument.
    void shortString(const QString &s, int maxLength = 255);
    void wideString(const QString &s);
    void stringList(const QStringList &list);

    CodePage codePage() const { return m_codePage; }
    void setCodePage(CodePage page) { m_codePage = page; }

private:
    char *grow(qsizetype n)
    {
        if (m_capacity - m_size < n)
            expand(n);
        char *p = m_next;
        m_next += n;
        m_size += n;
        return p;
    }
    void expand(qsizetype n);
    // Cuts the buffer to the bytes written; the next write makes room again.
    void settle() const;

    mutable QByteArray m_data; // its size is the room in use; bytes past m_size unwritten
    mutable char *m_next = nullptr;
    qsizetype m_size = 0;
    mutable qsizetype m_capacity = 0;
    qsizetype m_handedOn = 0;
    Sink m_sink;
    qsizetype m_chunk = 0;
    CodePage m_codePage = AnsiCodePage();
};

} // namespace lx
