#pragma once
// TrueType characters as strokes for machines that cut lines: a glyph's
// contours (straight lines and quadratic pieces, as the font stores them)
// become straight segments, and the segments are scaled into a character
// object's cell and appended to its point list (model units).
//
// Device units: a face at the object's text height taken as points, at a
// fixed 96 dpi, whatever the screen, so machines get the same paths on
// every computer. Both axes are scaled by the height of the capital "M"
// (or "A"): the capital is made ScaleY x Size high and ScaleX x Size wide
// per em of "M" height.
//
// Character fields used: XL, YL, XR, YR (the cell), Size (text height),
// ScaleX, ScaleY, FontName, FontStyle (bit 0 bold, 1 italic, 2 underline,
// 3 strike-out), TextFlags 15 (superscript) and 16 (subscript), Lines.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

class TBMObject;

inline constexpr double TrueTypeDeviceDpi = 96.0;

struct TStrokeSegment {
    std::int32_t Tag = 0; // contour number, from 0 in outline order
    std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // device units, y up
    bool operator==(const TStrokeSegment &) const = default;
};

struct TStrokeBounds {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // Top is the least y
    bool operator==(const TStrokeBounds &) const = default;
};

// The segments of one glyph in outline order.
class TStrokeCollection {
public:
    void Clear() { m_segments.clear(); }
    int Count() const { return int(m_segments.size()); }
    void Add(const TStrokeSegment &s) { m_segments.push_back(s); }
    void Reserve(int n) { m_segments.reserve(std::size_t(n)); }
    // Copies segment index (from 0); an index outside leaves out untouched.
    void GetSegment(int index, TStrokeSegment &out) const;
    const TStrokeSegment &operator[](int index) const { return m_segments[std::size_t(index)]; }
    // Least and greatest x and y over both ends of every segment; all 0 when empty.
    TStrokeBounds GetBounds() const;

private:
    std::vector<TStrokeSegment> m_segments;
};

// A, B, C widths of the last character converted, device units: the gap
// before the black box, its width and the gap after it.
struct TAbcWidths {
    double A = 0;
    double B = 0;
    double C = 0;
};

// Reads glyph outlines of one font as stroke segments.
class TTTFToVectorConverter {
public:
    QString FontName = QStringLiteral("Arial");
    std::int32_t FontSize = 28;  // points, at TrueTypeDeviceDpi
    std::uint8_t FontStyle = 0;  // bit 0 bold, bit 1 italic
    int Precision = 8;           // straight steps per quadratic piece

    void SetPrecision(int precision) { Precision = precision < 1 ? 1 : precision; }
    // The outline of ch, or null (descent untouched) for a font that cannot
    // be found, a glyph the font lacks or one without contours. descent:
    // the y of the glyph's lowest point, device units (negative below the
    // baseline).
    std::unique_ptr<TStrokeCollection> GetCharStrokes(char16_t ch, double &descent);
    // The same into a collection of the caller's (emptied first); false for none.
    bool GetCharStrokes(char16_t ch, double &descent, TStrokeCollection &out);
    // The converted glyphs are kept (by face, size, precision and
    // character); this hands out the kept one, valid until the next call.
    const TStrokeCollection *CachedCharStrokes(char16_t ch, double &descent);
    const TAbcWidths &Abc() const { return m_abc; }
    // Bounds of the last character converted.
    const TStrokeBounds &LastBounds() const { return m_bounds; }

private:
    TAbcWidths m_abc;
    TStrokeBounds m_bounds;
};

// The straight steps of one quadratic piece from s over control c to e
// (step 1/precision; the last step ends exactly on e). Points equal to the
// previous one are left out. Returns the last point computed.
struct TRealPoint {
    double X = 0, Y = 0;
    bool operator==(const TRealPoint &) const = default;
};
TRealPoint FlattenQuadratic(TRealPoint s, TRealPoint c, TRealPoint e, int precision,
                            std::vector<std::pair<TRealPoint, TRealPoint>> &segments);

// The superscript, subscript and underline options (OBJDEF UPCHARSIZE,
// UPCHARPOS, DOWNCHARSIZE, DOWNCHARPOS, UNDERLINEPOS as factors).
struct TTrueTypeOutlineOptions {
    double UpCharSize = 0.5;
    double UpCharPos = 0.5;
    double DownCharSize = 0.5;
    double DownCharPos = 0.5;
    double UnderlinePos = 0.1;
};
// From the program options when there are any, else the defaults.
TTrueTypeOutlineOptions CurrentTrueTypeOutlineOptions();

// Appends the strokes of ch, with (x0, y0) the top-left corner of the
// character's cell, to the object's point list (the painter's AppendPoint:
// reals truncated toward zero).
void BuildTrueTypeCharOutline(TBMObject &character, std::int32_t x0, std::int32_t y0, char16_t ch);
// The whole point list of a TrueType character object: its lines, with
// superscript or subscript, underline and strike-out.
void BuildTrueTypeTextOutline(TBMObject &character, const TTrueTypeOutlineOptions &options);

// The height of the reference capital ("M", else "A") of the face at that
// size in device units; 0 when the face has neither.
double TrueTypeReferenceHeight(const QString &face, std::int32_t size, std::uint8_t style);
// Advance of ch in model units for a text of that height, by the same
// factor as the strokes; 0 when the face has no reference capital.
std::int32_t TrueTypeCharAdvance(const QString &face, std::int32_t height, std::uint8_t style, char16_t ch);

// A logical font as the printer measurements take it: Height in logical
// units of the printer mapping (one unit = 20 pixels of the 600 dpi
// reference device): above 0 the cell height, below 0 the em height.
struct TLogFont {
    QString FaceName = QStringLiteral("Arial");
    std::int32_t Height = 0;
    std::int32_t Weight = 400;
    bool Italic = false;
};
inline constexpr int PrinterLogicalUnit = 20; // reference-device pixels per logical unit

// Advance of ch under the printer mapping with the font's em scaled by
// 5 x cell height / (ascent - internal leading); every unit of spacing
// above 1 adds one space width.
std::int32_t GetTrueTypeCharWidth(char16_t ch, const TLogFont &font, double spacing);

} // namespace lx
