#pragma once
// TrueType faces for the painter and the text measurers: the font file is
// found by fontconfig the way the system draws a family name (so "Arial"
// is drawn with its metric-compatible alias), read with FreeType and kept
// open for the program's lifetime. Outlines are read unhinted in font
// units, y up, exactly as the font stores them; bold or italic that the
// family lacks is made synthetically where fontconfig asks for it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace lx {

// What fontconfig chose for a family name and style.
struct TTrueTypeMatch {
    QString Family;  // the family the name is drawn with
    QStringList Families; // every family name the matched face goes by, Family first
    QString File;    // empty when nothing matched
    int Index = 0;   // face index inside the file
    bool Embolden = false;
    // Shear of a synthetic italic (x += Shear * y); 0 for none.
    double Shear = 0;
};

// The font lists name a family that several foundries make with the
// foundry in brackets ("C059 [UKWN]", "D050000L [URW ]"): the family
// without it, and the foundry as written, spaces kept (empty for none).
QString TrueTypeFamilyOfName(const QString &name, QString *foundry = nullptr);

// Style bits as objects keep them: bit 0 bold, bit 1 italic. A leading "@"
// (vertical-writing names) is dropped; a foundry in brackets is preferred
// where it makes the family.
TTrueTypeMatch MatchTrueTypeFont(const QString &family, std::uint8_t style);

// Receives a glyph outline in font units, y up. Every contour starts with
// MoveTo; quadratic pieces come with their implied on-curve points already
// made explicit; FreeType closes each contour with a piece back to its start.
class TOutlineSink {
public:
    virtual ~TOutlineSink() = default;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void QuadTo(double cx, double cy, double x, double y) = 0;
    virtual void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
};

struct TGlyphBox {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    double Advance = 0;
    double Height() const { return YMax - YMin; }
};

class TTrueTypeFace {
public:
    ~TTrueTypeFace();
    TTrueTypeFace(const TTrueTypeFace &) = delete;
    TTrueTypeFace &operator=(const TTrueTypeFace &) = delete;

    const TTrueTypeMatch &Match() const { return m_match; }
    int UnitsPerEm() const { return m_unitsPerEm; }
    // The Windows cell metrics (OS/2 usWinAscent, usWinDescent), font units;
    // the horizontal header's ascender and descender for fonts without them.
    int WinAscent() const { return m_winAscent; }
    int WinDescent() const { return m_winDescent; }

    // Whether the face maps ch to a glyph of its own.
    bool HasGlyph(char16_t ch) const;
    // Advance width of ch in font units (0 for a glyph the face lacks).
    double Advance(char16_t ch) const;
    // Hands the outline of ch to the sink and gives its exact bounds; false
    // (nothing handed over) for a glyph the face lacks or one without
    // contours, such as the space.
    bool Outline(char16_t ch, TOutlineSink *sink, TGlyphBox *box) const;
    // The offset of the synthetic bold in font units: every contour grows
    // by half of it on each side and the glyph moves right and up by half
    // of it (0 without a synthetic bold).
    double EmboldenStrength() const;
    // A table of the face's own (tag as in the file, "head"), empty when
    // the face is not an sfnt or lacks the table.
    QByteArray SfntTable(const char *tag) const;
    // The family name the face's file gives it.
    QString FileFamilyName() const;

private:
    friend std::shared_ptr<TTrueTypeFace> OpenTrueTypeFace(const TTrueTypeMatch &match);
    struct Impl;
    explicit TTrueTypeFace(std::unique_ptr<Impl> impl, TTrueTypeMatch match);
    bool Load(char16_t ch) const;

    std::unique_ptr<Impl> m_impl;
    TTrueTypeMatch m_match;
    int m_unitsPerEm = 0;
    int m_winAscent = 0;
    int m_winDescent = 0;
};

// The face of a family and style (bold, italic bits), opened once and kept;
// null when fontconfig finds no file or FreeType cannot read it.
std::shared_ptr<TTrueTypeFace> FindTrueTypeFace(const QString &family, std::uint8_t style);
// Opens a matched file itself (not cached).
std::shared_ptr<TTrueTypeFace> OpenTrueTypeFace(const TTrueTypeMatch &match);

} // namespace lx
