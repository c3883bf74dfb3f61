#include "platform/byte_stream.h"
#include "platform/real6.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using lx::ByteReader;
using lx::ByteWriter;
using lx::CodePage;

TEST(ByteStream, ReadsPastTheEndThrowAndKeepThePosition)
{
    struct Case {
        const char *name;
        QByteArray data; // after one leading byte that is read first
        std::function<void(ByteReader &)> read;
    };
    ByteWriter wide;
    wide.i32(10); // ten units announced, three present
    wide.bytes(QByteArray(6, 'a'));
    ByteWriter list;
    list.u16(2); // two strings announced, one present
    list.shortString(QStringLiteral("one"));
    const Case cases[] = {
        {"u8", {}, [](ByteReader &r) { r.u8(); }},
        {"boolean", {}, [](ByteReader &r) { r.boolean(); }},
        {"i16", QByteArray(1, 0), [](ByteReader &r) { r.i16(); }},
        {"u16", QByteArray(1, 0), [](ByteReader &r) { r.u16(); }},
        {"i32", QByteArray(3, 0), [](ByteReader &r) { r.i32(); }},
        {"u32", QByteArray(3, 0), [](ByteReader &r) { r.u32(); }},
        {"real6", QByteArray(5, 1), [](ByteReader &r) { r.real6(); }},
        {"bytes", QByteArray(4, 0), [](ByteReader &r) { r.bytes(5); }},
        {"negative bytes", QByteArray(4, 0), [](ByteReader &r) { r.bytes(-1); }},
        {"skip", QByteArray(4, 0), [](ByteReader &r) { r.skip(5); }},
        {"shortString", QByteArray(255, 0), [](ByteReader &r) { r.shortString(); }},
        {"string[10]", QByteArray(10, 0), [](ByteReader &r) { r.shortString(10); }},
        {"wideString count", QByteArray(3, 0), [](ByteReader &r) { r.wideString(); }},
        {"wideString units", wide.data(), [](ByteReader &r) { r.wideString(); }},
        {"stringList count", QByteArray(1, 0), [](ByteReader &r) { r.stringList(); }},
        {"stringList strings", list.data(), [](ByteReader &r) { r.stringList(); }},
        {"seek", QByteArray(4, 0), [](ByteReader &r) { r.seek(6); }},
    };
    for (const Case &c : cases) {
        ByteReader reader(QByteArray(1, 'x') + c.data);
        reader.u8();
        EXPECT_THROW(c.read(reader), lx::StreamError) << c.name;
        EXPECT_EQ(reader.pos(), 1) << c.name;
    }
}

TEST(ByteStream, EveryKindRoundTrips)
{
    const QString longText(300, u'x');
    const QString wideText = QStringLiteral("Stra\u00DFe \u041F\u0440\u0438 \U0001F600");
    const QStringList lines = {QStringLiteral("first"), QString(), QStringLiteral("\u00E4\u00F6\u00FC")};

    ByteWriter w;
    w.setCodePage(CodePage::Cp1252);
    w.u8(0xFF);
    w.boolean(true);
    w.i16(-2);
    w.u16(0xFFFF);
    w.i32(std::numeric_limits<std::int32_t>::min());
    w.u32(0xFFFFFFFFu);
    w.real6(-1234.5);
    w.bytes("raw");
    w.zeros(2);
    w.shortString(QStringLiteral("\u00C4rger \u20AC"));
    w.shortString(longText);
    w.shortString(QStringLiteral("0123456789ABC"), 10);
    w.shortString(QStringLiteral("ab"), 10);
    w.wideString(wideText);
    w.wideString(QString());
    w.stringList(lines);
    EXPECT_EQ(w.size(), 1 + 1 + 2 + 2 + 4 + 4 + 6 + 3 + 2 + 256 + 256 + 11 + 11 +
                            (4 + 2 * wideText.size()) + 4 + (2 + 3 * 256));

    ByteReader r(w.data());
    r.setCodePage(CodePage::Cp1252);
    EXPECT_EQ(r.u8(), 0xFF);
    EXPECT_TRUE(r.boolean());
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u16(), 0xFFFF);
    EXPECT_EQ(r.i32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.u32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.real6(), -1234.5);
    EXPECT_EQ(r.bytes(3), QByteArray("raw"));
    EXPECT_EQ(r.bytes(2), QByteArray(2, '\0'));
    EXPECT_EQ(r.shortString(), QStringLiteral("\u00C4rger \u20AC"));
    EXPECT_EQ(r.shortString(), longText.left(255));
    EXPECT_EQ(r.shortString(10), QStringLiteral("0123456789"));
    EXPECT_EQ(r.shortString(10), QStringLiteral("ab"));
    EXPECT_EQ(r.wideString(), wideText);
    EXPECT_EQ(r.wideString(), QString());
    EXPECT_EQ(r.stringList(), lines);
    EXPECT_TRUE(r.atEnd());
}

// Names repeat from record to record; every read gives the text of its own
// bytes, whatever was read before: more distinct texts than are remembered,
// prefixes of one another, empty ones, and the same bytes in another code page.
TEST(ByteStream, RepeatedShortStringsReadAsWritten)
{
    const QStringList texts = {QStringLiteral("Arial"), QStringLiteral("Ari"), QString(), QStringLiteral("\u00C4rger"),
                               QStringLiteral("Arial"), QStringLiteral("Times"), QStringLiteral("Courier"),
                               QStringLiteral("Ari"), QStringLiteral("Symbol"), QString(), QStringLiteral("Arial"),
                               QStringLiteral("\u0104ablona"), QStringLiteral("Arial")};
    ByteWriter w;
    w.setCodePage(CodePage::Cp1250);
    for (const QString &t : texts)
        w.shortString(t, 20);
    ByteReader r(w.data() + w.data());
    r.setCodePage(CodePage::Cp1250);
    for (const QString &t : texts)
        EXPECT_EQ(r.shortString(20), t);
    // The same bytes again in Western European: the Polish letter reads as another one.
    r.setCodePage(CodePage::Cp1252);
    QStringList again;
    for (qsizetype i = 0; i < texts.size(); ++i)
        again.append(r.shortString(20));
    EXPECT_EQ(again[0], QStringLiteral("Arial"));
    EXPECT_EQ(again[3], QStringLiteral("\u00C4rger"));
    EXPECT_EQ(again[11], QStringLiteral("\u00A5ablona")); // byte A5: a Polish letter there, the yen sign here
    EXPECT_TRUE(r.atEnd());
}

namespace {

// A source over bytes that hands out at most piece bytes per call and claims
// to hold claimed bytes.
ByteReader::Fetch SourceOf(const QByteArray &bytes, qsizetype piece)
{
    auto at = std::make_shared<qsizetype>(0);
    return [bytes, piece, at](char *into, qsizetype room) -> qsizetype {
        const qsizetype n = std::min({room, piece, bytes.size() - *at});
        std::memcpy(into, bytes.constData() + *at, std::size_t(n));
        *at += n;
        return n;
    };
}

} // namespace

// A reader fed piece by piece gives what a reader of the whole bytes gives,
// wherever pieces and its window end: items across window ends, a block
// larger than the window, steps back over a short string, a skip over
// several windows. A source that ends before the size it claimed throws
// there and keeps the position, and the next reader sees none of its bytes.
TEST(ByteStream, ReaderOfASourceReadsAsTheWholeBytes)
{
    ByteWriter w;
    for (int i = 0; i < 3000; ++i) {
        w.u8(std::uint8_t(i));
        w.i16(std::int16_t(-i));
        w.i32(i * 7919);
        w.real6(i * 0.5);
        w.shortString(QString::number(i));
        w.wideString(QString(i % 50, QChar(u'a' + i % 26)));
    }
    QByteArray block(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 31 % 251);
    w.bytes(block);
    w.i32(12345);
    const QByteArray data = w.data();

    auto readAll = [&block](ByteReader &r) {
        QStringList seen;
        for (int i = 0; i < 3000; ++i) {
            const int byte = r.u8();
            const int word = r.i16();
            const int number = r.i32();
            const double real = r.real6();
            const QString item = QStringLiteral("%1 %2 %3 %4 ").arg(byte).arg(word).arg(number).arg(real);
            const qsizetype before = r.pos();
            const QString text = r.shortString();
            if (i % 7 == 0) { // step back and read it again
                r.seek(before);
                EXPECT_EQ(r.shortString(), text) << i;
            }
            const QString wide = r.wideString();
            seen.append(item + text + u' ' + wide);
        }
        EXPECT_EQ(r.bytes(block.size()), block);
        seen.append(QString::number(r.i32()));
        EXPECT_TRUE(r.atEnd());
        return seen;
    };
    ByteReader whole(data);
    const QStringList expected = readAll(whole);
    ASSERT_EQ(expected.size(), 3001);
    EXPECT_EQ(expected[1], QStringLiteral("1 -1 7919 0.5 1 b"));
    EXPECT_EQ(expected[2999], QStringLiteral("183 -2999 23749081 1499.5 2999 ") + QString(49, u'j'));
    for (qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), qsizetype(1) << 20}) {
        SCOPED_TRACE(piece);
        ByteReader source(SourceOf(data, piece), data.size());
        EXPECT_EQ(readAll(source), expected);
        ByteReader skipping(SourceOf(data, piece), data.size());
        skipping.seek(data.size() - 4);
        EXPECT_EQ(skipping.i32(), 12345);
    }

    // The source claims more than it holds: the read at its end throws.
    {
        const QByteArray half = data.left(data.size() / 2 + 3);
        ByteReader cut(SourceOf(half, 4096), data.size());
        qsizetype read = 0;
        try {
            for (;; ++read)
                cut.u8();
        } catch (const lx::StreamError &) {
        }
        EXPECT_EQ(read, half.size());
        EXPECT_EQ(cut.pos(), half.size());
        EXPECT_THROW(cut.i32(), lx::StreamError);
        EXPECT_EQ(cut.pos(), half.size());
    }
    // A reader after it starts on an empty window, not on the bytes before.
    ByteReader empty(SourceOf(QByteArray(), 4096), 10);
    EXPECT_THROW(empty.u8(), lx::StreamError);
    EXPECT_EQ(empty.pos(), 0);
}

// Reading into a field gives the field what shortString() gives, whether
// the field held the same text, another, a prefix, an empty or a null one,
// or the same characters whose bytes mean another letter in this code page.
TEST(ByteStream, ShortStringIntoAFieldReadsAsShortString)
{
    struct Case {
        const char *name;
        QString before;
        QString stored;
        CodePage page;
    };
    const Case cases[] = {
        {"same", QStringLiteral("Arial"), QStringLiteral("Arial"), CodePage::Cp1252},
        {"other", QStringLiteral("Arial"), QStringLiteral("Arian"), CodePage::Cp1252},
        {"prefix", QStringLiteral("Arial"), QStringLiteral("Aria"), CodePage::Cp1252},
        {"longer", QStringLiteral("Aria"), QStringLiteral("Arial"), CodePage::Cp1252},
        {"emptied", QStringLiteral("Arial"), QString(), CodePage::Cp1252},
        {"null field", QString(), QStringLiteral("x"), CodePage::Cp1252},
        {"empty field", QStringLiteral(""), QString(), CodePage::Cp1252},
        {"null stays", QString(), QString(), CodePage::Cp1252},
        {"same letters", QStringLiteral("\u0104ablona"), QStringLiteral("\u0104ablona"), CodePage::Cp1250},
        {"other page", QStringLiteral("\u0104ablona"), QStringLiteral("\u0104ablona"), CodePage::Cp1252},
    };
    for (const Case &c : cases) {
        ByteWriter w;
        w.setCodePage(CodePage::Cp1250);
        w.shortString(c.stored, 30);
        w.shortString(c.stored, 30);
        ByteReader r(w.data());
        r.setCodePage(c.page);
        QString field = c.before;
        r.shortStringInto(field, 30);
        const QString expected = r.shortString(30);
        EXPECT_EQ(field, expected) << c.name;
        EXPECT_EQ(field.isNull(), expected.isNull()) << c.name;
        EXPECT_TRUE(r.atEnd()) << c.name;
    }
    // Cp1250's byte for the Polish letter is the yen sign in Western European.
    ByteWriter w;
    w.setCodePage(CodePage::Cp1250);
    w.shortString(QStringLiteral("\u0104"));
    ByteReader r(w.data());
    QString field = QStringLiteral("\u0104");
    r.setCodePage(CodePage::Cp1252);
    r.shortStringInto(field);
    EXPECT_EQ(field, QStringLiteral("\u00A5"));
}

TEST(ByteStream, LayoutIsLittleEndianWithPascalStrings)
{
    ByteWriter w;
    w.setCodePage(CodePage::Cp1250);
    w.u32(0x01020304);
    w.i16(-2);
    w.shortString(QStringLiteral("\u0160\u4E2D"), 3);
    w.wideString(QStringLiteral("A\u20AC"));
    EXPECT_EQ(w.data(), QByteArray("\x04\x03\x02\x01"
                                   "\xFE\xFF"
                                   "\x02\x8A?\x00"
                                   "\x02\x00\x00\x00"
                                   "A\x00\xAC\x20",
                                   18));
}

TEST(ByteStream, OddStoredLengths)
{
    // A length byte above the capacity reads the capacity; the buffer is skipped whole.
    QByteArray data("\xC8hello\x00\x00", 8);
    data.append('!');
    ByteReader r(data);
    EXPECT_EQ(r.shortString(5), QStringLiteral("hello"));
    EXPECT_EQ(r.pos(), 6);
    // A negative wide-string count reads as empty after its four bytes.
    ByteReader negative(QByteArray("\xFF\xFF\xFF\xFFrest", 8));
    EXPECT_EQ(negative.wideString(), QString());
    EXPECT_EQ(negative.pos(), 4);
}

TEST(ByteStream, ShortStringCapacityOutsideTheFormatIsRefused)
{
    ByteWriter w;
    EXPECT_THROW(w.shortString(QStringLiteral("x"), 256), std::invalid_argument);
    EXPECT_THROW(w.shortString(QStringLiteral("x"), -1), std::invalid_argument);
    EXPECT_EQ(w.size(), 0);
    ByteReader r(QByteArray(300, 'a'));
    EXPECT_THROW(r.shortString(-1), std::invalid_argument);
    EXPECT_EQ(r.pos(), 0);
}

TEST(ByteStream, ValuesARealCannotHoldAreNotWritten)
{
    ByteWriter w;
    w.u8(7);
    EXPECT_THROW(w.real6(1e300), lx::Real6Overflow);
    EXPECT_EQ(w.size(), 1);
}

TEST(ByteStream, WriterBufferShowsOnlyWrittenBytesAndSurvivesCopiesAndGrowth)
{
    ByteWriter w;
    w.reserve(10);
    w.u32(0x04030201);
    const QByteArray first = w.data(); // a copy handed out, then writing goes on
    EXPECT_EQ(first, QByteArray("\x01\x02\x03\x04", 4));
    for (int i = 0; i < 5000; ++i) // well past the room reserved and every doubling
        w.u16(std::uint16_t(i));
    w.zeros(3);
    w.bytes("xyz");
    EXPECT_EQ(first, QByteArray("\x01\x02\x03\x04", 4)) << "the copy must not change";
    const QByteArray &all = w.data();
    ASSERT_EQ(all.size(), 4 + 10000 + 3 + 3);
    EXPECT_EQ(w.size(), all.size());
    EXPECT_EQ(std::uint8_t(all[4 + 2 * 4999]), 4999 & 0xFF);
    EXPECT_EQ(all.right(6), QByteArray("\0\0\0xyz", 6));
    w.u8(7);
    EXPECT_EQ(w.data().size(), 4 + 10000 + 6 + 1);
    const QByteArray taken = w.take();
    EXPECT_EQ(taken.size(), 4 + 10000 + 6 + 1);
    EXPECT_EQ(taken.back(), '\x07');
    EXPECT_EQ(w.size(), 0);
    EXPECT_TRUE(w.data().isEmpty());
    w.u8(9);
    EXPECT_EQ(w.take(), QByteArray("\x09", 1));
}

TEST(ByteStream, ShortStringsEncodeAsTheCodePageDoes)
{
    // Every character below 256, some above it that the pages hold or lack,
    // and a pair beyond 16 bits cut or kept by the capacity.
    QString text;
    for (int c = 1; c < 256; ++c)
        text += QChar(char16_t(c));
    text += QStringLiteral("\u20AC\u0160\u2592\u4E2D") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("Z");
    for (CodePage page : {CodePage::Cp1252, CodePage::Cp1250, CodePage::Cp850}) {
        for (int capacity : {0, 1, 40, 254, 255}) {
            for (qsizetype from : {qsizetype(0), text.size() - 7, text.size() - 3}) {
                const QString s = text.mid(from);
                ByteWriter w;
                w.setCodePage(page);
                w.shortString(s, capacity);
                const QByteArray expected = lx::EncodeCodePage(page, s.left(capacity));
                QByteArray record(1, char(expected.size()));
                record += expected;
                record += QByteArray(capacity - expected.size(), '\0');
                EXPECT_EQ(w.data(), record) << int(page) << " " << capacity << " " << from;
            }
        }
    }
}

TEST(ByteStream, WriterWithASinkHandsOnTheSameBytesInOrder)
{
    // Every kind of write, a block larger than any chunk among them, so that
    // pieces end inside strings and values.
    const auto writeAll = [](ByteWriter &w) {
        w.setCodePage(CodePage::Cp1252);
        for (int i = 0; i < 700; ++i) {
            w.u8(std::uint8_t(i));
            w.i32(i * 7919);
            w.real6(i / 3.0);
            w.shortString(QStringLiteral("Zeile %1 \u00E4").arg(i), i % 2 ? 255 : 40);
            w.wideString(QStringLiteral("\u041F%1").arg(i));
            w.zeros(i % 5);
            if (i == 350)
                w.bytes(QByteArray(5000, 'B'));
        }
    };
    ByteWriter plain;
    writeAll(plain);
    const QByteArray expected = plain.take();

    for (qsizetype chunk : {qsizetype(1), qsizetype(256), qsizetype(1000), qsizetype(4096), qsizetype(1) << 20}) {
        QByteArray received;
        int pieces = 0;
        ByteWriter w;
        w.u16(0xBEEF); // written before the sink is set: handed on first
        w.setSink(
            [&](const char *data, qsizetype size) {
                received.append(data, size);
                ++pieces;
            },
            chunk);
        writeAll(w);
        EXPECT_EQ(w.size(), 2 + expected.size()) << chunk;
        w.flush();
        w.flush(); // nothing left: no empty piece
        EXPECT_EQ(received, QByteArray("\xEF\xBE", 2) + expected) << chunk;
        EXPECT_EQ(w.size(), 2 + expected.size()) << chunk;
        if (chunk <= 4096)
            EXPECT_GT(pieces, 1) << chunk;
        else
            EXPECT_EQ(pieces, 1) << chunk;
    }
}

namespace {

// The reads as the format defines them, byte by byte: what the readers gave
// before they took bytes in wider steps.
QString ShortStringByBytes(const QByteArray &stored, int maxLength, CodePage page)
{
    const int length = std::min<int>(static_cast<unsigned char>(stored[0]), maxLength);
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QChar(lx::CodePageChar(page, static_cast<unsigned char>(stored[1 + i])));
    return text;
}

double Real6ByFormula(const lx::Real6Bytes &b)
{
    if (b[0] == 0)
        return 0.0;
    double fraction = 0;
    for (int i = 1; i <= 5; ++i)
        fraction += std::ldexp(double(i == 5 ? b[i] & 0x7F : b[i]), 8 * (i - 1));
    const double value = std::ldexp(1.0 + std::ldexp(fraction, -39), int(b[0]) - 129);
    return b[5] & 0x80 ? -value : value;
}

} // namespace

// Short strings, wide strings and 6-byte reals read as their bytes say,
// byte by byte: empty ones over leftover bytes, lengths beyond the room,
// ASCII runs that end inside a word of four or eight, letters above 127 in
// each code page, zero bytes inside, lone surrogates, counts of zero and
// below, and reals at the ends of the range. A field that held a text one
// character off (at any place) takes the stored one.
TEST(ByteStream, TrickyFieldsReadAsTheirBytesSay)
{
    const CodePage pages[] = {CodePage::Cp1252, CodePage::Cp1250, CodePage::Cp850};
    const QByteArray stored[] = {
        QByteArray("\x00garbage", 8),
        QByteArray("\x05" "ABCDE", 6),
        QByteArray("\xFF" "0123456789ABCDEFGHIJ", 21), // length above the room of 20
        QByteArray("\x04" "abcd", 5),
        QByteArray("\x08" "abcdefgh", 9),
        QByteArray("\x09" "abcdefgh\xE4", 10),
        QByteArray("\x09" "abc\x8A" "defgh", 10),
        QByteArray("\x0D" "MS Sans Serif", 14),
        QByteArray("\x06" "a\x00" "b\x7F\x80\xFF", 7),
        QByteArray("\x03" "\xA5\xB9\xE1", 4),
        QByteArray("\x01\t", 2),
    };
    for (CodePage page : pages) {
        for (const QByteArray &bytes : stored) {
            const QByteArray padded = bytes + QByteArray(21 - bytes.size(), 'z');
            const QString expected = ShortStringByBytes(padded, 20, page);
            const std::string where = std::to_string(int(page)) + " " + padded.toHex().toStdString();
            ByteReader whole(padded);
            whole.setCodePage(page);
            const QString read = whole.shortString(20);
            EXPECT_EQ(read, expected) << where;
            EXPECT_FALSE(read.isNull()) << where;
            // Into fields that hold the text, nothing, or the text one character off.
            std::vector<QString> before = {expected, QString(), QStringLiteral(""), QStringLiteral("Arial")};
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QString off = expected;
                off[i] = QChar(off[i].unicode() ^ 1);
                before.push_back(off);
            }
            for (const QString &field : before) {
                ByteReader in(padded);
                in.setCodePage(page);
                QString text = field;
                in.shortStringInto(text, 20);
                EXPECT_EQ(text, expected) << where << " " << field.toStdString();
                EXPECT_FALSE(text.isNull()) << where;
                EXPECT_TRUE(in.atEnd());
                EXPECT_EQ(lx::CodePageTextEquals(page, padded.constData() + 1, expected.size(), field), field == expected)
                    << where << " " << field.toStdString();
            }
        }
    }

    const std::vector<std::vector<char16_t>> wide = {
        {}, {u'A'}, {0}, {0xD800}, {0xDC00, u'x'}, {0xFFFF, 0xFEFF}, {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h'},
        {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', 0x20AC},
    };
    for (const auto &units : wide) {
        QByteArray bytes;
        ByteWriter w;
        w.i32(std::int32_t(units.size()));
        for (char16_t u : units)
            w.u16(u);
        w.u8(0x5A);
        bytes = w.take();
        ByteReader in(bytes);
        const QString read = in.wideString();
        ASSERT_EQ(read.size(), qsizetype(units.size()));
        for (std::size_t i = 0; i < units.size(); ++i)
            EXPECT_EQ(read[qsizetype(i)].unicode(), units[i]) << i;
        EXPECT_EQ(read.isNull(), units.empty());
        EXPECT_EQ(in.u8(), 0x5A);
    }
    for (std::int32_t count : {0, -1, -70000, std::numeric_limits<std::int32_t>::min()}) {
        ByteWriter w;
        w.i32(count);
        w.u8(0x5A);
        ByteReader in(w.take());
        std::int32_t held = 7;
        in.wideStringUnits(held);
        EXPECT_EQ(held, 0) << count;
        EXPECT_EQ(in.u8(), 0x5A) << count;
    }
    // A count beyond the data throws and leaves the position before the count.
    {
        ByteWriter w;
        w.i32(3);
        w.u16(u'a');
        ByteReader in(w.take());
        std::int32_t held = 0;
        EXPECT_THROW(in.wideStringUnits(held), lx::StreamError);
        EXPECT_EQ(in.pos(), 0);
    }

    std::vector<lx::Real6Bytes> reals = {
        {0, 0, 0, 0, 0, 0},          {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // zero exponent: zero whatever follows
        {0x81, 0, 0, 0, 0, 0},       {0x81, 0, 0, 0, 0, 0x80},          // 1 and -1
        {1, 0, 0, 0, 0, 0},          {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // the smallest magnitudes
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // the largest
        {0x87, 0, 0, 0, 0, 0x48},    {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, // 100 and 0.1
    };
    std::mt19937 rng(46);
    for (int i = 0; i < 2000; ++i) {
        lx::Real6Bytes b;
        for (auto &x : b)
            x = std::uint8_t(rng());
        reals.push_back(b);
    }
    for (const lx::Real6Bytes &b : reals) {
        const double expected = Real6ByFormula(b);
        ByteWriter w;
        w.raw(reinterpret_cast<const char *>(b.data()), 6);
        w.raw(reinterpret_cast<const char *>(b.data()), 6);
        ByteReader in(w.take());
        const double one = in.real6();
        lx::FixedBytes f(in, 6);
        const double other = f.real6();
        EXPECT_EQ(one, expected);
        EXPECT_EQ(other, expected);
        EXPECT_EQ(std::signbit(one), std::signbit(expected)) << int(b[0]);
        EXPECT_EQ(lx::DecodeReal6(b), expected);
    }
}
