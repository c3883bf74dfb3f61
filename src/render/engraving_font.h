#pragma once
// A single-line engraving font in memory: one glyph slot per 16-bit code,
// each a short program of strokes in font units (Y up), plus kerning pairs
// and a few font-wide metrics. Loads ".QV2" (V2.0, V3.0, V4.0 to V4.x) and
// ".ZVF" files and writes ".QV2" files of every version.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lx {

// A font file that cannot be read: missing, truncated, a malformed tag or a
// damaged .ZVF body. What was read before the fault stays in the font.
class EngravingFontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stroke type bits.
namespace StrokeBit {
inline constexpr std::uint8_t Arc = 1;          // circular arc through this point
inline constexpr std::uint8_t Line = 2;         // straight segment to this point
inline constexpr std::uint8_t PenDown = 4;      // joined to the pen's last point
inline constexpr std::uint8_t Ellipse = 8;      // elliptical arc from the next five points
inline constexpr std::uint8_t EllipseBack = 16; // the same, the other way round
inline constexpr std::uint8_t Cubic = 32;       // cubic curve, this point and the next three
inline constexpr std::uint8_t Curve3 = 64;      // smooth curve through this point and the next two
} // namespace StrokeBit

struct TEngravingStroke {
    std::uint8_t StrokeType = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TEngravingStroke &) const = default;
};

struct TEngravingGlyph {
    std::uint16_t Code = 0;
    std::uint16_t Advance = 0;
    std::int16_t VerticalOffset = 0;
    std::uint8_t Reserved1 = 0;
    std::uint8_t Reserved2 = 0;
    std::int16_t LeftSpacing = 0;
    std::int16_t RightSpacing = 0;
    std::vector<TEngravingStroke> Strokes; // the stroke count is its size; 0 means missing

    std::uint16_t StrokeCount() const { return std::uint16_t(Strokes.size()); }
};

struct TKerningPair {
    std::uint16_t First = 0;
    std::uint16_t Second = 0;
    std::int32_t Value = 0;
    bool operator==(const TKerningPair &) const = default;
};

enum class Qv2Version { V20, V30, V40, V41, V42 };

// The longest font file read (.QV2 and .ZVF alike): real ones hold some
// hundred kilobytes of strokes.
inline constexpr qint64 EngravingFontMaxFileBytes = qint64(64) << 20;

class TEngravingFontV2 {
public:
    static constexpr int GlyphSlots = 65536;
    static constexpr const char *DefaultPreviewText = "AaBb12";

    TEngravingFontV2();
    ~TEngravingFontV2();
    TEngravingFontV2(const TEngravingFontV2 &) = delete;
    TEngravingFontV2 &operator=(const TEngravingFontV2 &) = delete;

    QString FileName; // full path; set before LoadFromFile
    std::uint8_t IsV20 = 0, IsV30 = 0, IsV40 = 0, IsV41 = 0, IsV42 = 0;
    std::vector<TKerningPair> KerningPairs; // file order
    std::uint16_t UnitsPerEm = 0;           // 0 until a font is loaded
    std::int32_t MajorVersion = 0;
    std::int32_t MinorVersion = 0;
    QString IdText;
    QString InfoText;
    QString PreviewText = QString::fromLatin1(DefaultPreviewText);
    std::int32_t Ascent = 1500;
    std::int32_t Descent = 600;

    // Loads FileName by its extension (".ZVF" in any case, else .QV2). Does
    // not empty the table first. Returns false when the .QV2 version tag is
    // not one we know (nothing is loaded then). Throws EngravingFontError for
    // unreadable, malformed or truncated files, for a name that is no
    // regular file (never opened) and for a file longer than
    // EngravingFontMaxFileBytes (never read); glyphs read completely before
    // the fault stay loaded.
    bool LoadFromFile();
    // The same on file contents already in memory; isZvf picks the format.
    bool LoadFromBytes(const QByteArray &data, bool isZvf);

    void Clear();
    void ClearGlyph(std::uint16_t code);
    void AddStroke(std::uint16_t code, std::uint8_t type, std::int32_t x, std::int32_t y);
    // index is 0-based; throws std::out_of_range for a stroke the glyph lacks.
    void GetStroke(std::uint16_t code, int index, std::uint8_t &type, std::int32_t &x,
                   std::int32_t &y) const;
    const TEngravingStroke &Stroke(std::uint16_t code, int index) const;
    std::uint16_t GetStrokeCount(std::uint16_t code) const { return Glyph(code).StrokeCount(); }
    std::uint16_t GetAdvance(std::uint16_t code) const { return Glyph(code).Advance; }
    std::int16_t GetVerticalOffset(std::uint16_t code) const { return Glyph(code).VerticalOffset; }
    void SetGlyphMetrics(std::uint16_t code, std::uint16_t advance, std::int16_t verticalOffset);
    void SetGlyphSpacing(std::uint16_t code, std::int16_t left, std::int16_t right);

    void AddKerningPair(std::uint16_t first, std::uint16_t second, std::int32_t value);
    void ClearKerning() { KerningPairs.clear(); }
    // The first pair in list order with these codes, else 0.
    std::int32_t GetKerning(std::uint16_t first, std::uint16_t second) const;

    // Every code has its glyph (an empty one until something is set).
    const TEngravingGlyph &Glyph(std::uint16_t code) const
    {
        const auto &page = m_pages[code / PageSize];
        return page ? page[code % PageSize] : EmptyGlyph(code);
    }
    // The reference stays valid for the font's life.
    TEngravingGlyph &Glyph(std::uint16_t code);

private:
    bool LoadQv2(const QByteArray &data);
    void LoadZvf(const QByteArray &data);
    static const TEngravingGlyph &EmptyGlyph(std::uint16_t code);

    // A font uses a few hundred of the 65,536 codes: glyphs come in pages
    // made when a glyph of theirs is first set, so a font is cheap to make.
    static constexpr int PageSize = 256;
    std::array<std::unique_ptr<TEngravingGlyph[]>, GlyphSlots / PageSize> m_pages;
};

// The .QV2 file of a font in the given version. Writes every slot that has
// strokes or an advance. Throws std::invalid_argument for content the version
// cannot hold (codes above 255 in V2.0 glyphs or V4.0 kerning pairs).
QByteArray EncodeQv2(const TEngravingFontV2 &font, Qv2Version version);
// Writes through a temporary file; false (and error) on failure.
bool SaveQv2File(const TEngravingFontV2 &font, const QString &path, Qv2Version version,
                 QString *error = nullptr);

} // namespace lx
