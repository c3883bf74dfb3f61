#pragma once
// Dot-matrix texts: a barcode object of the type "MatrixFont" shows its
// data text as dots, every character a grid of 6 columns by 7 rows. The
// glyphs come from "MatrixFont.sft" in the engraving-font folder (format
// described in data/fonts/MatrixFont-format.txt).
//
// Object fields used: XL, YL, XR, YR, Height; TextFlags 8 (centre), 9 (left),
// 10 (right); BarcodeData (the text); ModuleSize the dot size, ModuleSize2
// the gap between dots, BarcodeValue1 the extra space between characters,
// ModuleChoice the dot shape (0 circle, 1 square).
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

class TBMObject;

inline constexpr const char *MatrixFontFileName = "MatrixFont.sft";
inline constexpr int MatrixColumns = 6;
inline constexpr int MatrixRows = 7;
// The longest font file read: a line per character is a few kilobytes.
inline constexpr qint64 MatrixFontMaxFileBytes = qint64(4) << 20;

struct TMatrixGlyph {
    std::uint8_t Code = 0;                 // the character, code page 1252
    std::array<std::int32_t, MatrixRows> Rows{}; // top first; bit k sets column k (0 leftmost)
};

class TMatrixFont {
public:
    // Reads the lines of a file; a line whose rows cannot be read is left
    // out (BadLines counts them).
    static TMatrixFont Parse(const QByteArray &contents);
    // The first glyph defined for the character, or null.
    const TMatrixGlyph *Find(std::uint8_t code) const;
    int GlyphCount() const { return int(m_glyphs.size()); }
    int BadLines() const { return m_badLines; }

private:
    std::vector<TMatrixGlyph> m_glyphs;
    int m_badLines = 0;
};

// The font of a folder, read again only when the file changes; null when
// the folder has no "MatrixFont.sft" or it cannot be read (no regular file,
// longer than MatrixFontMaxFileBytes).
std::shared_ptr<const TMatrixFont> MatrixFontInFolder(const QString &folder);

// Where the dots of a text go: the text as code-page bytes in upper case,
// the left edge and the advance per character.
struct TMatrixTextPlacement {
    QByteArray Text;
    std::int32_t Pitch = 0;   // dot size + gap
    std::int32_t Advance = 0; // per character
    std::int32_t Width = 0;   // the whole text
    std::int32_t Left = 0;
    std::int32_t Top = 0;
};
TMatrixTextPlacement PlaceMatrixText(const TBMObject &object);

// Draws the object's text as dots on the painter's canvas and sets its
// height, bottom edge and anchor from the dots drawn.
void DrawMatrixFontText(TBMObject &object);

} // namespace lx
