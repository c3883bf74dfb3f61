/*
 * Checks reading and writing of engraving fonts by building them in memory, encoding them and
 * loading the bytes back. FillSample provides the source for the QV2 versions and FillZvf the one
 * for the ZVF format, while ExpectStrokes compares a loaded glyph with its source. Other tests cut
 * or alter the encoded bytes to pin down what a failed load reports and which glyphs it leaves in
 * the font. The second argument of LoadFromBytes selects the format, false for QV2 and true for
 * ZVF; LoadFromFile goes by the extension instead.
 */
#include "render/engraving_font.h"
#include "render/zvf_font.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lx;

namespace {

// A small font that every version can hold: 8-bit codes, a glyph with no
// strokes (the space) between glyphs with strokes, and two pairs with the
// same codes.
void FillSample(TEngravingFontV2 &f)
{
    // These sizes differ both from the defaults of a new font and from the values the reader fills
    // in for older versions, so a value that was not really read shows up.
    f.UnitsPerEm = 2100;
    f.Ascent = 2400;
    f.Descent = 900;
    f.IdText = QStringLiteral("Sample");
    f.InfoText = QStringLiteral("Größe");
    f.PreviewText = QStringLiteral("Ab");
    f.SetGlyphMetrics(' ', 800, 0);
    // ClearGlyph drops this stroke but keeps the metrics: after loading, the space has 0 strokes
    // and still an advance of 800.
    f.AddStroke(' ', 2, 0, 0);
    f.ClearGlyph(' '); // advance only
    f.SetGlyphMetrics('A', 1800, -30);
    f.SetGlyphSpacing('A', 120, 90);
    f.Glyph('A').Reserved1 = 7;
    f.Glyph('A').Reserved2 = 9;
    f.AddStroke('A', 2, 0, 0);
    f.AddStroke('A', 2, 100, 0);
    f.AddStroke('A', 6, 900, 2100);
    f.AddStroke('A', 7, 1700, -5);
    f.SetGlyphMetrics(196, 1800, 0);
    f.AddStroke(196, 2, 0, 0);
    // The smallest and largest 32-bit coordinates must survive unchanged. The smallest is written
    // as a subtraction because 2147483648 does not fit an int.
    f.AddStroke(196, 6, -2147483647 - 1, 2147483647);
    f.AddKerningPair('A', 'V', -120);
    f.AddKerningPair('A', 'V', 55);
    f.AddKerningPair('T', 'o', -200);
}

// Compares strokes, advance and vertical offset only; side spacings and reserved values need
// checks of their own.
void ExpectStrokes(const TEngravingFontV2 &a, const TEngravingFontV2 &b, std::uint16_t code)
{
    EXPECT_EQ(a.Glyph(code).Strokes, b.Glyph(code).Strokes) << "code " << code;
    EXPECT_EQ(a.GetAdvance(code), b.GetAdvance(code)) << "code " << code;
    EXPECT_EQ(a.GetVerticalOffset(code), b.GetVerticalOffset(code)) << "code " << code;
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

} // namespace

TEST(EngravingFont, NewFontHasItsDefaults)
{
    TEngravingFontV2 f;
    EXPECT_EQ(f.UnitsPerEm, 0);
    EXPECT_EQ(f.Ascent, 1500);
    EXPECT_EQ(f.Descent, 600);
    EXPECT_EQ(f.PreviewText, "AaBb12");
    // The highest 16-bit code has an entry in a new font too, and the entry knows its own code.
    EXPECT_EQ(f.Glyph(0xFFFF).Code, 0xFFFF);
    EXPECT_EQ(f.GetStrokeCount('A'), 0);
    EXPECT_EQ(f.GetKerning('A', 'V'), 0);
}

TEST(EngravingFont, WriterThenReaderRoundTripsEveryVersion)
{
    struct Case {
        Qv2Version version;
        const char *tag;
        int major, minor;
    };
    const Case cases[] = {{Qv2Version::V20, "V2.0", 2, 0},
                          {Qv2Version::V30, "V3.0", 3, 0},
                          {Qv2Version::V40, "V4.0", 4, 0},
                          {Qv2Version::V41, "V4.1", 4, 1},
                          {Qv2Version::V42, "V4.2", 4, 2}};
    TEngravingFontV2 src;
    FillSample(src);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const QByteArray file = EncodeQv2(src, c.version);
        // The version tag stays readable at the start of the file, even where the body after it is
        // scrambled.
        EXPECT_TRUE(file.startsWith(c.tag));
        TEngravingFontV2 f;
        ASSERT_TRUE(f.LoadFromBytes(file, false));
        const bool v4 = c.major == 4;
        EXPECT_EQ(f.MajorVersion, c.major);
        EXPECT_EQ(f.MinorVersion, c.minor);
        // The flags are added up as numbers, so 1 means that exactly one version is marked.
        EXPECT_EQ(f.IsV20 + f.IsV30 + f.IsV40 + f.IsV41 + f.IsV42, 1);
        EXPECT_EQ(bool(f.IsV20), c.version == Qv2Version::V20);
        EXPECT_EQ(bool(f.IsV42), c.version == Qv2Version::V42);
        for (std::uint16_t code : {std::uint16_t(' '), std::uint16_t('A'), std::uint16_t(196)})
            ExpectStrokes(src, f, code);
        EXPECT_EQ(f.GetStrokeCount(' '), 0);
        EXPECT_EQ(f.GetAdvance(' '), 800);
        EXPECT_EQ(f.Glyph('A').Reserved1, 7);
        EXPECT_EQ(f.Glyph('A').Reserved2, 9);
        // Versions before 4 do not carry the em or the side spacings, so the reader puts 1500 and
        // 150 in their place.
        EXPECT_EQ(f.UnitsPerEm, v4 ? 2100 : 1500);
        EXPECT_EQ(f.Glyph('A').LeftSpacing, v4 ? 120 : 150);
        EXPECT_EQ(f.Glyph('A').RightSpacing, v4 ? 90 : 150);
        // Ascent and descent come back only from V4.2. V4.0 and V4.1 get the same substitutes,
        // 15000 and 6000, as the older versions, although they do keep the em.
        EXPECT_EQ(f.Ascent, c.version == Qv2Version::V42 ? 2400 : 15000);
        EXPECT_EQ(f.Descent, c.version == Qv2Version::V42 ? 900 : 6000);
        // Both A-V pairs are kept in the list, which makes 3; the duplicate only loses when a pair
        // is looked up.
        EXPECT_EQ(f.KerningPairs.size(), v4 ? 3u : 0u);
        EXPECT_EQ(f.PreviewText, v4 ? "Ab" : "AaBb12");
        EXPECT_EQ(f.InfoText, v4 ? "Größe" : "");
        // The first of two pairs with the same codes wins.
        EXPECT_EQ(f.GetKerning('A', 'V'), v4 ? -120 : 0);
        EXPECT_EQ(f.GetKerning('T', 'o'), v4 ? -200 : 0);
        // Scrambled bodies do not show the stroke data as written.
        if (c.version != Qv2Version::V20) {
            EXPECT_FALSE(file.contains(QByteArray::fromHex("06000000840300003408")));
        }
    }
}

TEST(EngravingFont, WideCodesRoundTripFromV30OnAndAreRefusedByV20)
{
    TEngravingFontV2 src;
    src.SetGlyphMetrics(0x20AC, 1500, 0);
    src.AddStroke(0x20AC, 2, 1, 2);
    src.AddKerningPair(0x20AC, 'A', 3);
    // The code 0x20AC is above 255 and does not fit a V2.0 glyph code. The writer throws instead
    // of cutting it short.
    EXPECT_THROW(EncodeQv2(src, Qv2Version::V20), std::invalid_argument);
    EXPECT_THROW(EncodeQv2(src, Qv2Version::V40), std::invalid_argument); // 8-bit kerning codes
    TEngravingFontV2 f;
    ASSERT_TRUE(f.LoadFromBytes(EncodeQv2(src, Qv2Version::V41), false));
    ExpectStrokes(src, f, 0x20AC);
    EXPECT_EQ(f.GetKerning(0x20AC, 'A'), 3);
}

TEST(EngravingFont, LaterV4MinorVersionsReadAsV42)
{
    TEngravingFontV2 src;
    FillSample(src);
    QByteArray file = EncodeQv2(src, Qv2Version::V42);
    // Byte 3 is the minor digit, so the tag becomes "V4.7" while the body stays that of V4.2.
    file[3] = '7';
    TEngravingFontV2 f;
    ASSERT_TRUE(f.LoadFromBytes(file, false));
    EXPECT_TRUE(f.IsV42);
    // The real minor number is kept, so IsV42 does not imply that MinorVersion is 2.
    EXPECT_EQ(f.MinorVersion, 7);
    EXPECT_EQ(f.Ascent, 2400);
    EXPECT_EQ(f.GetKerning('T', 'o'), -200);
    ExpectStrokes(src, f, 'A');
}

TEST(EngravingFont, UnknownTagLoadsNothingAndMalformedTagFails)
{
    TEngravingFontV2 src;
    FillSample(src);
    TEngravingFontV2 f;
    f.AddStroke('x', 2, 5, 5);
    QByteArray file = EncodeQv2(src, Qv2Version::V30);
    // The tag becomes "V5.0": well formed but of an unknown version, which gives false and no
    // exception.
    file[1] = '5';
    EXPECT_FALSE(f.LoadFromBytes(file, false));
    EXPECT_EQ(f.GetStrokeCount('A'), 0);
    EXPECT_EQ(f.GetStrokeCount('x'), 1); // the table stays as it was
    EXPECT_FALSE(f.IsV20 || f.IsV30 || f.IsV40 || f.IsV41 || f.IsV42);

    // With "VX.0" the major version is no digit, and that throws. The tag "V2" below is too short
    // and throws as well.
    file[1] = 'X';
    TEngravingFontV2 g;
    EXPECT_THROW(g.LoadFromBytes(file, false), EngravingFontError);
    EXPECT_EQ(g.MajorVersion, 0);
    EXPECT_THROW(g.LoadFromBytes("V2", false), EngravingFontError);
}

TEST(EngravingFont, TruncatedFileFailsAndKeepsTheGlyphsReadBefore)
{
    TEngravingFontV2 src;
    FillSample(src);
    for (Qv2Version v : {Qv2Version::V20, Qv2Version::V30, Qv2Version::V42}) {
        const QByteArray file = EncodeQv2(src, v);
        // Half a stroke is cut off, 4 bytes in V2.0 and 6 in the others, so the cut always falls
        // inside the last stroke.
        const int strokeSize = v == Qv2Version::V20 ? 9 : 12;
        // Cut inside the last glyph (196, written after 'A').
        TEngravingFontV2 f;
        EXPECT_THROW(f.LoadFromBytes(file.left(file.size() - strokeSize / 2), false), EngravingFontError);
        ExpectStrokes(src, f, 'A');
        // The first stroke of 196 was still complete in the file, yet none is stored: a glyph
        // enters the font whole or not at all.
        EXPECT_EQ(f.GetStrokeCount(196), 0);
        // Cut inside the header texts of V4.
        if (v == Qv2Version::V42) {
            TEngravingFontV2 g;
            EXPECT_THROW(g.LoadFromBytes(file.left(100), false), EngravingFontError);
            EXPECT_EQ(g.GetStrokeCount('A'), 0);
        }
    }
}

TEST(EngravingFont, LoadsFromFileInMemoryByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TEngravingFontV2 src;
    FillSample(src);
    TEngravingFontV2 f;
    f.FileName = WriteFile(dir, "Sample.QV2", EncodeQv2(src, Qv2Version::V42));
    ASSERT_TRUE(f.LoadFromFile());
    ExpectStrokes(src, f, 'A');
    // Nothing was written beside the font.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // Found without regard to case, as names come from Windows jobs.
    TEngravingFontV2 g;
    g.FileName = dir.filePath("sample.qv2");
    EXPECT_TRUE(g.LoadFromFile());

    TEngravingFontV2 h;
    h.FileName = dir.filePath("Missing.QV2");
    // A missing file throws, unlike an unknown version tag, which only returns false.
    EXPECT_THROW(h.LoadFromFile(), EngravingFontError);
}

namespace {

// Returns its argument so that the call can be passed straight to EncodeZvf.
TDorvoFont &FillZvf(TDorvoFont &z)
{
    z.EmSize = 15.0f;
    z.AscentValue = 150.0f;
    z.DescentValue = 60.5f;
    z.NameBlock = "name";
    z.PreviewText = QStringLiteral("Ä€z");
    z.KerningPairs.push_back({'A', 'V', -1.25f});
    z.KerningPairs.push_back({'A', 'V', 3.0f});
    TDFGlyph &g = z.Glyph('A');
    g.Advance = 7.25f;
    g.VerticalOffset = -0.5f;
    g.LeftSpacing = 1.5f;
    g.RightSpacing = 2.0f;
    // kinds 0..7 with and without the pen flag
    for (std::uint8_t kind = 0; kind <= 7; ++kind)
        for (std::uint8_t flag = 0; flag <= 2; ++flag)
            z.AddStroke('A', {kind, flag, kind * 1.5f, -0.125f * flag});
    z.Glyph('B').Advance = 3.0f; // no items: skipped
    z.AddStroke(0x20AC, {1, 0, 0.125f, 0.375f});
    return z;
}

} // namespace

TEST(EngravingFont, ZvfFontsLoadScaledByOneHundred)
{
    TDorvoFont z;
    const QByteArray file = EncodeZvf(FillZvf(z));
    EXPECT_FALSE(file.contains("name")); // enciphered

    QTemporaryDir dir;
    TEngravingFontV2 f;
    f.FileName = WriteFile(dir, "Sample.zvf", file);
    ASSERT_TRUE(f.LoadFromFile());
    // A ZVF font presents itself as version 4, so code that branches on the major version treats
    // it like a V4 font.
    EXPECT_EQ(f.MajorVersion, 4);
    EXPECT_EQ(f.UnitsPerEm, 1500);
    EXPECT_EQ(f.Ascent, 15000);
    EXPECT_EQ(f.Descent, 6050);
    EXPECT_EQ(f.PreviewText, "Ä€z");
    EXPECT_EQ(f.GetKerning('A', 'V'), -125);
    EXPECT_EQ(f.GetAdvance('A'), 725);
    EXPECT_EQ(f.GetVerticalOffset('A'), -50);
    EXPECT_EQ(f.Glyph('A').LeftSpacing, 150);
    EXPECT_EQ(f.Glyph('A').RightSpacing, 200);
    // The glyph was given an advance of 3.0, but without items it is not written, so its advance
    // is lost too.
    EXPECT_EQ(f.GetAdvance('B'), 0);
    // Indexed by the item kind. Kinds 0 and 7 both give type 0, and only flag 1 adds 4: kind 1
    // with flag 1 becomes 2 | 4 = 6, with flag 2 it stays 2.
    const std::uint8_t kindType[] = {0, 2, 1, 8, 16, 32, 64, 0};
    ASSERT_EQ(f.GetStrokeCount('A'), 24);
    for (int kind = 0; kind <= 7; ++kind)
        for (int flag = 0; flag <= 2; ++flag) {
            // FillZvf adds three flags for each kind, so kind 2 with flag 1 is stroke 2 x 3 + 1 =
            // 7.
            const TEngravingStroke &s = f.Stroke('A', kind * 3 + flag);
            EXPECT_EQ(s.StrokeType, kindType[kind] | (flag == 1 ? 4 : 0)) << kind << "/" << flag;
            EXPECT_EQ(s.X, std::int32_t(std::nearbyint(kind * 150.0)));
            // Flag 1 gives -12.5, a tie that goes to the even -12 in the default rounding mode.
            EXPECT_EQ(s.Y, std::int32_t(std::nearbyint(-12.5 * flag)));
        }
    // 12.5 and 37.5 round to even.
    EXPECT_EQ(f.Stroke(0x20AC, 0).X, 12);
    EXPECT_EQ(f.Stroke(0x20AC, 0).Y, 38);
}

TEST(EngravingFont, ZvfTruncationFailsAndKeepsWhatWasRead)
{
    TDorvoFont z;
    FillZvf(z);
    // Without items this glyph is left out and 'A' becomes the last one written, so cutting 20
    // bytes off the end damages 'A'.
    z.Glyph(0x20AC).Items.clear();
    const QByteArray file = EncodeZvf(z);
    TEngravingFontV2 f;
    EXPECT_THROW(f.LoadFromBytes(file.left(file.size() - 20), true), EngravingFontError);
    // The values before the glyphs were already taken over when the load failed, and they stay.
    EXPECT_EQ(f.UnitsPerEm, 1500);
    EXPECT_EQ(f.GetKerning('A', 'V'), -125);
    EXPECT_EQ(f.GetStrokeCount('A'), 0);
    EXPECT_THROW(f.LoadFromBytes(file.left(10), true), EngravingFontError);

    // A damaged body gives an error, not a crash or a huge allocation.
    QByteArray damaged = file;
    // Leaves the first 14 bytes alone and changes every seventh byte from there on; an XOR with a
    // value other than zero always alters the byte.
    for (int i = 14; i < damaged.size(); i += 7)
        damaged[i] = char(damaged[i] ^ 0x5A);
    TEngravingFontV2 g;
    EXPECT_THROW(g.LoadFromBytes(damaged, true), EngravingFontError);
}

TEST(EngravingFont, ZvfCipherKeepsLengthAndRoundTripsEveryTail)
{
    EXPECT_EQ(TDorvoFont::BuildKeyText().size(), 60);
    // Multiples of 16 (0, 16, 32) stand beside lengths with a remainder, such as 31 = 16 + 15 and
    // 37 = 32 + 5.
    for (int n : {0, 5, 16, 31, 32, 37}) {
        QByteArray plain(n, '\0');
        // The highest value is 36 x 7 + 1 = 253, so the bytes differ from one another and a
        // swapped position would be noticed.
        for (int i = 0; i < n; ++i)
            plain[i] = char(i * 7 + 1);
        const QByteArray cipher = EncipherZvfBody(plain);
        EXPECT_EQ(cipher.size(), n);
        // An empty body has nothing to change and equals its cipher, so it is left out here.
        if (n > 0) {
            EXPECT_NE(cipher, plain);
        }
        EXPECT_EQ(DecipherZvfBody(cipher), plain) << n;
    }
}
