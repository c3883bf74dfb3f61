/*
 * Loads engraving fonts from QV2 or ZVF bytes into a table of glyph pages and writes them back as
 * QV2. LoadFromFile reads the bytes, LoadFromBytes picks the format, and the chosen loader fills
 * glyphs, kerning pairs and metrics. Loading does not empty the font first: glyphs of other codes
 * and earlier kerning pairs remain unless Clear is called before. When glyph data breaks off, the
 * glyphs read before are kept and the error is thrown. EncodeQv2 mirrors LoadQv2 field by field,
 * so a change of layout belongs in both.
 */
#include "render/engraving_font.h"

#include "platform/atomic_file.h"
#include "platform/byte_stream.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/user_file_read.h"
#include "render/engraving_font_scramble.h"
#include "render/zvf_font.h"

#include <QFileInfo>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace lx {

namespace {

constexpr int TextFieldChars = 249; // a length byte and 249 characters: 250 bytes
// Metrics for files that carry none: ascent and descent are read from V4.2 on, the em size and
// spacings from any V4.
constexpr std::int32_t QvAscent = 15000;
constexpr std::int32_t QvDescent = 6000;
constexpr std::uint16_t QvUnitsPerEm = 1500;
constexpr std::int16_t QvSpacing = 150;

std::string Where(const QString &fileName)
{
    return fileName.isEmpty() ? std::string("font data") : fileName.toStdString();
}

int TagDigit(char c, const QByteArray &tag)
{
    if (c < '0' || c > '9')
        throw EngravingFontError("font version tag \"" + tag.toStdString() + "\" is not a number");
    return c - '0';
}

// Turns a ZVF float into whole hundredths: 1.25 becomes 125. The range test is a negated condition
// so that NaN, which fails both comparisons, is refused too.
std::int32_t RoundScaled(float value)
{
    // Ties to even, as everywhere the program rounds.
    const double v = std::nearbyint(double(value) * 100.0);
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        throw EngravingFontError("font value out of range");
    return std::int32_t(v);
}

// The narrow fields get their own limits: an advance of 700.0 becomes 70000, beyond 16 bits, and
// throws instead of wrapping.
template <typename T> T RoundScaledTo(float value)
{
    const std::int32_t v = RoundScaled(value);
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        throw EngravingFontError("font value out of range");
    return T(v);
}

// An unknown Kind gives no shape bit, yet can still carry PenDown.
std::uint8_t StrokeTypeOfZvfItem(const TDFStrokeItem &item)
{
    std::uint8_t type = 0;
    switch (item.Kind) {
    case 1: type = StrokeBit::Line; break;
    case 2: type = StrokeBit::Arc; break;
    case 3: type = StrokeBit::Ellipse; break;
    case 4: type = StrokeBit::EllipseBack; break;
    case 5: type = StrokeBit::Cubic; break;
    case 6: type = StrokeBit::Curve3; break;
    default: type = 0; break;
    }
    if (item.Flag == 1)
        type |= StrokeBit::PenDown;
    return type;
}

} // namespace

TEngravingFontV2::TEngravingFontV2() = default;

// One shared glyph per code, without strokes but with Code set, built on first use and kept until
// the program ends. The returned reference can therefore be held without a page being allocated.
const TEngravingGlyph &TEngravingFontV2::EmptyGlyph(std::uint16_t code)
{
    static const std::unique_ptr<TEngravingGlyph[]> empty = [] {
        auto glyphs = std::make_unique<TEngravingGlyph[]>(GlyphSlots);
        for (int c = 0; c < GlyphSlots; ++c)
            glyphs[c].Code = std::uint16_t(c);
        return glyphs;
    }();
    return empty[code];
}

// Creates the page on first access, even if the caller only reads, and gives each of its glyphs
// the right Code. If PageSize were 256, code 300 would be entry 44 of page 1, whose codes start at
// 256.
TEngravingGlyph &TEngravingFontV2::Glyph(std::uint16_t code)
{
    auto &page = m_pages[code / PageSize];
    if (!page) {
        page = std::make_unique<TEngravingGlyph[]>(PageSize);
        for (int i = 0; i < PageSize; ++i)
            page[i].Code = std::uint16_t(code / PageSize * PageSize + i);
    }
    return page[code % PageSize];
}

TEngravingFontV2::~TEngravingFontV2() = default;

bool TEngravingFontV2::LoadFromFile()
{
    const QString path = FindFileIgnoringCase(FileName);
    const TUserFileRead read = ReadUserFile(path, EngravingFontMaxFileBytes);
    if (!read)
        throw EngravingFontError("cannot read font file "
                                 + UserFileProblemDescription(FileName, read.Problem, read.Reason).toStdString());
    return LoadFromBytes(read.Bytes, QFileInfo(FileName).suffix().toUpper() == QLatin1String("ZVF"));
}

// Returns false for a QV2 tag with an unsupported version such as V1.0; other failures throw.
// Running out of memory is turned into EngravingFontError, so callers meet it as a font that
// cannot be loaded.
bool TEngravingFontV2::LoadFromBytes(const QByteArray &data, bool isZvf)
{
    try {
        if (isZvf) {
            LoadZvf(data);
            return true;
        }
        return LoadQv2(data);
    } catch (const std::bad_alloc &) {
        throw EngravingFontError("font file " + Where(FileName) + " asks for more memory than there is");
    }
}

bool TEngravingFontV2::LoadQv2(const QByteArray &data)
{
    // Reset first, so that a version without these fields ends up with the defaults and not the
    // previous font's values.
    IdText.clear();
    InfoText.clear();
    PreviewText = QString::fromLatin1(DefaultPreviewText);
    Ascent = QvAscent;
    Descent = QvDescent;

    if (data.size() < 4)
        throw EngravingFontError("font file " + Where(FileName) + " has no version tag");
    const QByteArray tag = data.left(4);
    const int major = TagDigit(tag[1], tag);
    const int minor = TagDigit(tag[3], tag);
    const bool v4 = tag.startsWith("V4.");
    IsV20 = tag == "V2.0";
    IsV30 = tag == "V3.0";
    IsV40 = tag == "V4.0";
    IsV41 = tag == "V4.1";
    // V4.3 to V4.9 are read with the V4.2 layout.
    IsV42 = v4 && !IsV40 && !IsV41;
    MajorVersion = major;
    MinorVersion = minor;
    // Texts, version fields, ascent and descent have changed by now; glyphs and kerning pairs have
    // not.
    if (!(IsV20 || IsV30 || v4))
        return false;
    UnitsPerEm = QvUnitsPerEm;

    ByteReader header(data);
    header.setCodePage(CodePage::Cp1252);
    header.skip(4);
    try {
        if (v4) {
            IdText = header.shortString(TextFieldChars);
            InfoText = header.shortString(TextFieldChars);
            PreviewText = header.shortString(TextFieldChars);
        }
        if (IsV42) {
            Ascent = header.i32();
            Descent = header.i32();
        }
    } catch (const StreamError &) {
        throw EngravingFontError("font file " + Where(FileName) + " ends inside its header");
    }

    // The body begins where the header fields end: after 4 bytes for V2.0 and V3.0, after 4 + 3 *
    // 250 + 8 = 762 for V4.2.
    QByteArray body = data.mid(header.pos());
    // EncodeQv2 scrambles with the same call, so the function must undo itself when applied twice.
    if (!IsV20)
        ScrambleQv2Body(body);
    ByteReader in(std::move(body));

    const bool wideCodes = !IsV20;
    int pendingGlyph = -1; // the glyph being read, cleared again if the file ends inside it
    try {
        if (v4) {
            UnitsPerEm = in.u16();
            const int pairs = in.u16();
            for (int k = 0; k < pairs; ++k) {
                // Both forms take 8 bytes: two 8-bit codes and two filler bytes, or two 16-bit
                // codes, followed by the value.
                if (IsV40) {
                    const std::uint16_t first = in.u8();
                    const std::uint16_t second = in.u8();
                    in.skip(2);
                    AddKerningPair(first, second, in.i32());
                } else {
                    const std::uint16_t first = in.u16();
                    const std::uint16_t second = in.u16();
                    AddKerningPair(first, second, in.i32());
                }
            }
        }
        // No glyph count is stored; records follow one another to the end of the data.
        while (!in.atEnd()) {
            const std::uint16_t code = wideCodes ? in.u16() : in.u8();
            TEngravingGlyph &g = Glyph(code);
            pendingGlyph = code;
            // A code that occurs twice replaces the earlier glyph instead of
            // appending to it, so the stroke list always matches the count.
            g.Strokes.clear();
            g.Code = code;
            g.Advance = in.u16();
            const int count = in.u16();
            g.VerticalOffset = in.i16();
            g.Reserved1 = in.u8();
            g.Reserved2 = in.u8();
            if (v4) {
                g.LeftSpacing = in.i16();
                g.RightSpacing = in.i16();
            } else {
                g.LeftSpacing = QvSpacing;
                g.RightSpacing = QvSpacing;
            }
            const int strokeSize = IsV20 ? 9 : 12;
            // Tested before reserve, so a count beyond the remaining data fails without
            // allocating. A stroke is a type byte and two 32-bit values, 9 bytes, plus 3 filler
            // bytes from V3.0 on: 100 strokes need 900 or 1200.
            if (!in.canRead(qsizetype(count) * strokeSize))
                throw StreamError("glyph strokes beyond the end");
            g.Strokes.reserve(count);
            for (int s = 0; s < count; ++s) {
                const std::uint8_t type = in.u8();
                if (!IsV20)
                    in.skip(3);
                const std::int32_t x = in.i32();
                const std::int32_t y = in.i32();
                g.Strokes.push_back({type, x, y});
            }
            pendingGlyph = -1;
        }
    } catch (const StreamError &) {
        // Drops the half-read glyph's strokes; its metrics and the glyphs before it stay.
        if (pendingGlyph >= 0)
            Glyph(std::uint16_t(pendingGlyph)).Strokes.clear();
        throw EngravingFontError("font file " + Where(FileName) + " is truncated");
    }
    return true;
}

// Works in two stages: reading and converting into local lists, then copying into the font. A
// reader fault is held back until the end, so the glyphs before it still arrive; a conversion
// error throws before the font changes.
void TEngravingFontV2::LoadZvf(const QByteArray &data)
{
    TDorvoFont reader;
    std::string failure;
    try {
        reader.LoadFromBytes(data);
    } catch (const EngravingFontError &e) {
        // Keep the glyphs read before the fault, as for .QV2 files.
        failure = e.what();
    }

    // Convert everything first: a value the font cannot hold changes nothing.
    const std::uint16_t em = RoundScaledTo<std::uint16_t>(reader.EmSize);
    // After a reader fault a zero em size is accepted: the glyphs are taken over and the font
    // keeps its old metrics.
    if (failure.empty() && em == 0)
        throw EngravingFontError("font file " + Where(FileName) + " has no em size");
    std::vector<TKerningPair> pairs;
    pairs.reserve(std::size_t(reader.KerningCount()));
    for (int k = 0; k < reader.KerningCount(); ++k) {
        const TDFKerningPair &p = reader.GetKerningPair(k);
        pairs.push_back({p.First, p.Second, RoundScaled(p.Value)});
    }
    std::vector<std::pair<std::uint16_t, TEngravingGlyph>> glyphs;
    for (int code = 0; code < GlyphSlots; ++code) {
        const TDFGlyph &src = reader.Glyph(std::uint16_t(code));
        // Codes without strokes are skipped, so the font's existing glyph stays, including its
        // advance.
        if (src.Items.empty())
            continue;
        if (src.Items.size() > 0xFFFF)
            throw EngravingFontError("font file " + Where(FileName) + " has a glyph of too many strokes");
        TEngravingGlyph g;
        g.Code = std::uint16_t(code);
        g.Advance = RoundScaledTo<std::uint16_t>(src.Advance);
        g.VerticalOffset = RoundScaledTo<std::int16_t>(src.VerticalOffset);
        g.LeftSpacing = RoundScaledTo<std::int16_t>(src.LeftSpacing);
        g.RightSpacing = RoundScaledTo<std::int16_t>(src.RightSpacing);
        g.Strokes.reserve(src.Items.size());
        for (const TDFStrokeItem &item : src.Items)
            g.Strokes.push_back({StrokeTypeOfZvfItem(item), RoundScaled(item.X), RoundScaled(item.Y)});
        glyphs.emplace_back(std::uint16_t(code), std::move(g));
    }

    if (em != 0) {
        UnitsPerEm = em;
        Ascent = RoundScaled(reader.AscentValue);
        Descent = RoundScaled(reader.DescentValue);
        // The font keeps its texts as 8-bit strings.
        PreviewText = DecodeCodePage(CodePage::Cp1252,
                                     EncodeCodePage(CodePage::Cp1252, reader.PreviewText).left(255));
    }
    for (const TKerningPair &p : pairs)
        KerningPairs.push_back(p);
    for (auto &[code, g] : glyphs) {
        TEngravingGlyph &dst = Glyph(code);
        // The conversion does not fill the reserved bytes, so the font's own are carried across
        // the move.
        const std::uint8_t r1 = dst.Reserved1, r2 = dst.Reserved2;
        dst = std::move(g);
        dst.Reserved1 = r1;
        dst.Reserved2 = r2;
    }
    MajorVersion = 4;
    if (!failure.empty())
        throw EngravingFontError("font file " + Where(FileName) + ": " + failure);
}

// Pages, advances and spacings survive; only strokes and kerning pairs go. A cleared glyph with an
// advance is therefore still written by EncodeQv2.
void TEngravingFontV2::Clear()
{
    KerningPairs.clear();
    for (auto &page : m_pages)
        if (page)
            for (int i = 0; i < PageSize; ++i)
                page[i].Strokes.clear();
}

void TEngravingFontV2::ClearGlyph(std::uint16_t code)
{
    // Asking for the page first avoids allocating one just to empty it.
    if (m_pages[code / PageSize])
        Glyph(code).Strokes.clear();
}

void TEngravingFontV2::AddStroke(std::uint16_t code, std::uint8_t type, std::int32_t x, std::int32_t y)
{
    Glyph(code).Strokes.push_back({type, x, y});
}

const TEngravingStroke &TEngravingFontV2::Stroke(std::uint16_t code, int index) const
{
    const auto &strokes = Glyph(code).Strokes;
    if (index < 0 || std::size_t(index) >= strokes.size())
        throw std::out_of_range("glyph " + std::to_string(code) + " has no stroke " +
                                std::to_string(index));
    return strokes[std::size_t(index)];
}

void TEngravingFontV2::GetStroke(std::uint16_t code, int index, std::uint8_t &type, std::int32_t &x,
                                 std::int32_t &y) const
{
    const TEngravingStroke &s = Stroke(code, index);
    type = s.StrokeType;
    x = s.X;
    y = s.Y;
}

void TEngravingFontV2::SetGlyphMetrics(std::uint16_t code, std::uint16_t advance,
                                       std::int16_t verticalOffset)
{
    TEngravingGlyph &g = Glyph(code);
    g.Advance = advance;
    g.VerticalOffset = verticalOffset;
}

void TEngravingFontV2::SetGlyphSpacing(std::uint16_t code, std::int16_t left, std::int16_t right)
{
    TEngravingGlyph &g = Glyph(code);
    g.LeftSpacing = left;
    g.RightSpacing = right;
}

void TEngravingFontV2::AddKerningPair(std::uint16_t first, std::uint16_t second, std::int32_t value)
{
    KerningPairs.push_back({first, second, value});
}

// The first match wins, so of duplicate pairs the one added earliest counts.
std::int32_t TEngravingFontV2::GetKerning(std::uint16_t first, std::uint16_t second) const
{
    for (const TKerningPair &p : KerningPairs)
        if (p.First == first && p.Second == second)
            return p.Value;
    return 0;
}

// Writes the header in plain bytes, then the body, scrambled from V3.0 on. Codes and counts too
// large for the version's fields throw std::invalid_argument, whereas V2.0 and V3.0 leave out
// texts, kerning and spacings silently.
QByteArray EncodeQv2(const TEngravingFontV2 &font, Qv2Version version)
{
    const bool v20 = version == Qv2Version::V20;
    const bool v4 = version == Qv2Version::V40 || version == Qv2Version::V41 ||
                    version == Qv2Version::V42;
    // Indexed by the enum's value, so the tags must stay in the order of Qv2Version.
    static const char *const tags[] = {"V2.0", "V3.0", "V4.0", "V4.1", "V4.2"};

    ByteWriter head;
    head.setCodePage(CodePage::Cp1252);
    head.bytes(QByteArray(tags[int(version)], 4));
    if (v4) {
        head.shortString(font.IdText, TextFieldChars);
        head.shortString(font.InfoText, TextFieldChars);
        head.shortString(font.PreviewText, TextFieldChars);
    }
    if (version == Qv2Version::V42) {
        head.i32(font.Ascent);
        head.i32(font.Descent);
    }

    ByteWriter body;
    if (v4) {
        if (font.KerningPairs.size() > 0xFFFF)
            throw std::invalid_argument("more kerning pairs than a font file holds");
        body.u16(font.UnitsPerEm);
        body.u16(std::uint16_t(font.KerningPairs.size()));
        for (const TKerningPair &p : font.KerningPairs) {
            if (version == Qv2Version::V40) {
                if (p.First > 0xFF || p.Second > 0xFF)
                    throw std::invalid_argument("V4.0 kerning pairs hold 8-bit codes only");
                body.u8(std::uint8_t(p.First));
                body.u8(std::uint8_t(p.Second));
                body.zeros(2);
            } else {
                body.u16(p.First);
                body.u16(p.Second);
            }
            body.i32(p.Value);
        }
    }
    for (int code = 0; code < TEngravingFontV2::GlyphSlots; ++code) {
        const TEngravingGlyph &g = font.Glyph(std::uint16_t(code));
        // A glyph with an advance but no strokes, such as a space, is still written. The code
        // check comes after this test, so unused codes above 255 do not stop a V2.0 file.
        if (g.Strokes.empty() && g.Advance == 0)
            continue;
        if (v20 && code > 0xFF)
            throw std::invalid_argument("V2.0 fonts hold 8-bit codes only");
        if (v20)
            body.u8(std::uint8_t(code));
        else
            body.u16(std::uint16_t(code));
        if (g.Strokes.size() > 0xFFFF)
            throw std::invalid_argument("a glyph of more strokes than a font file holds");
        body.u16(g.Advance);
        body.u16(g.StrokeCount());
        body.i16(g.VerticalOffset);
        body.u8(g.Reserved1);
        body.u8(g.Reserved2);
        if (v4) {
            body.i16(g.LeftSpacing);
            body.i16(g.RightSpacing);
        }
        for (const TEngravingStroke &s : g.Strokes) {
            body.u8(s.StrokeType);
            if (!v20)
                body.zeros(3);
            body.i32(s.X);
            body.i32(s.Y);
        }
    }
    QByteArray out = head.take();
    QByteArray scrambled = body.take();
    if (!v20)
        ScrambleQv2Body(scrambled);
    out.append(scrambled);
    return out;
}

bool SaveQv2File(const TEngravingFontV2 &font, const QString &path, Qv2Version version, QString *error)
{
    // Encoding finishes before the writer is called, so its std::invalid_argument reaches the
    // caller directly and not through error, and the file at path is left as it was.
    return WriteFileAtomically(path, EncodeQv2(font, version), error);
}

} // namespace lx
