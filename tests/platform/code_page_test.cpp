/*
 * Checks the conversion between bytes and characters for three code pages. The single lookups,
 * CodePageChar and CodePageByte, serve as the reference, and the functions for whole strings must
 * agree with them in both directions. A short list of known mappings ties that reference to fixed
 * values, since agreement alone would not show a wrong table. The ANSI page is state that outlives
 * a test, so the test that changes it puts it back.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <QSet>

using lx::CodePage;

namespace {

const CodePage kPages[] = {CodePage::Cp1252, CodePage::Cp1250, CodePage::Cp850};

QByteArray AllBytes()
{
    QByteArray bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

TEST(CodePage, EveryByteRoundTripsThroughADistinctCharacter)
{
    for (CodePage page : kPages) {
        const QString text = lx::DecodeCodePage(page, AllBytes());
        ASSERT_EQ(text.size(), 256);
        // A set drops repeats, so 256 entries mean that no two bytes share a character; without
        // that, encoding could not give back the original bytes.
        EXPECT_EQ(QSet<QChar>(text.begin(), text.end()).size(), 256) << int(page);
        EXPECT_EQ(lx::EncodeCodePage(page, text), AllBytes()) << int(page);
        for (int b = 0; b < 256; ++b) {
            unsigned char back = 0;
            ASSERT_TRUE(lx::CodePageByte(page, lx::CodePageChar(page, b), back));
            EXPECT_EQ(back, b);
        }
    }
}

// Decoding takes runs of ASCII bytes many at a time: every byte at every
// position, in runs of any length, still decodes by the table. Readers that
// look for ASCII delimiters in the bytes rely on ASCII staying ASCII and no
// other byte becoming ASCII.
TEST(CodePage, DecodingAgreesWithTheTableAtEveryPosition)
{
    QByteArray bytes;
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    quint32 seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Runs are 0 to 22 letters long, 'a' to 'w' by length. A run of 0 puts two of the
        // generated bytes side by side.
        const int run = int((seed >> 16) % 23);
        bytes.append(QByteArray(run, char('a' + run)));
        bytes.append(char(seed >> 8));
    }
    for (CodePage page : kPages) {
        for (int b = 0; b < 256; ++b) {
            const char16_t c = lx::CodePageChar(page, b);
            EXPECT_TRUE(b < 0x80 ? c == b : c >= 0x80) << int(page) << " " << b;
        }
        // The different starts shift the runs against the beginning of the data, so a block of
        // bytes taken at once begins at other places in them.
        for (const qsizetype start : {0, 1, 3, 7}) {
            const QString text = lx::DecodeCodePage(page, bytes.constData() + start, bytes.size() - start);
            ASSERT_EQ(text.size(), bytes.size() - start);
            // Mismatches are counted and checked once, so a broken decoder gives one message per
            // start instead of thousands.
            qsizetype wrong = 0;
            for (qsizetype i = 0; i < text.size(); ++i)
                wrong += text[i].unicode() != lx::CodePageChar(page, static_cast<unsigned char>(bytes[start + i]));
            EXPECT_EQ(wrong, 0) << int(page) << " from " << start;
        }
    }
    EXPECT_TRUE(lx::DecodeCodePage(CodePage::Cp1252, QByteArray()).isEmpty());
}

TEST(CodePage, KnownMappings)
{
    struct Case { CodePage page; unsigned char byte; char16_t ch; };
    const Case cases[] = {
        {CodePage::Cp1252, 0x80, u'\u20AC'}, {CodePage::Cp1252, 0x8A, u'\u0160'},
        {CodePage::Cp1252, 0xE4, u'\u00E4'}, {CodePage::Cp1252, 0x41, u'A'},
        {CodePage::Cp1250, 0x8A, u'\u0160'}, {CodePage::Cp1250, 0xB9, u'\u0105'},
        {CodePage::Cp1250, 0xF8, u'\u0159'}, {CodePage::Cp850, 0x81, u'\u00FC'},
        {CodePage::Cp850, 0x84, u'\u00E4'},  {CodePage::Cp850, 0xE1, u'\u00DF'},
        {CodePage::Cp850, 0xC9, u'\u2554'},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lx::CodePageChar(c.page, c.byte), c.ch) << int(c.page) << " " << int(c.byte);
        EXPECT_EQ(lx::EncodeCodePage(c.page, QString(QChar(c.ch))), QByteArray(1, char(c.byte)));
    }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    struct Case { CodePage page; QString text; QByteArray bytes; };
    const Case cases[] = {
        {CodePage::Cp1252, QStringLiteral("a\u4E2Db"), "a?b"},
        {CodePage::Cp1252, QStringLiteral("\u0159"), "?"}, // only in 1250
        {CodePage::Cp1250, QStringLiteral("\u00E6"), "?"}, // only in 1252
        {CodePage::Cp850, QStringLiteral("\u20AC\u0160"), "??"},
        // One character beyond 16 bits is one "?".
        {CodePage::Cp1252, QStringLiteral("x\U0001F600y"), "x?y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lx::EncodeCodePage(c.page, c.text), c.bytes) << c.text.toStdString();
}

TEST(CodePage, AnsiFollowsTheChosenPage)
{
    // The checks below are EXPECT, which carry on after a failure, so the last line still restores
    // this page.
    const CodePage before = lx::AnsiCodePage();
    lx::SetAnsiCodePage(CodePage::Cp1250);
    EXPECT_EQ(lx::ToAnsi(QStringLiteral("\u0159")), QByteArray("\xF8"));
    EXPECT_EQ(lx::FromAnsi("\xF8"), QStringLiteral("\u0159"));
    lx::SetAnsiCodePage(CodePage::Cp1252);
    // The same byte 0xF8 was U+0159 under 1250 and is U+00F8 now, so the page is taken at the
    // call.
    EXPECT_EQ(lx::FromAnsi("\xF8"), QStringLiteral("\u00F8"));
    lx::SetAnsiCodePage(before);
}

TEST(CodePage, EncodingAgreesWithTheByteLookupForEveryCharacter)
{
    for (CodePage page : kPages) {
        for (int c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue; // surrogates: see UnmappableCharactersBecomeQuestionMarks
            unsigned char b = 0;
            const bool held = lx::CodePageByte(page, char16_t(c), b);
            const QByteArray encoded = lx::EncodeCodePage(page, QString(QChar(char16_t(c))));
            // A character the page lacks must become "?"; "?" itself is held as its own byte, so
            // both branches agree there.
            ASSERT_EQ(encoded, QByteArray(1, held ? char(b) : '?')) << int(page) << " " << c;
        }
    }
}
