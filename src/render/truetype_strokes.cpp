/*
 * Turns glyph outlines into straight integer segments, places them in a character object's cell as
 * points, and measures characters by the same factor. A glyph goes from the face through
 * StrokeSink, which scales, flattens and rounds it, into a cache that CachedCharStrokes reads.
 * BuildTrueTypeCharOutline then scales the kept strokes by the height of the reference capital and
 * flips them into the model's downward y. TrueTypeCharAdvance uses that same height, so spacing
 * and shapes agree. The printer measurement at the end goes another way: it takes only metrics and
 * advances from the face and no strokes.
 */
#include "render/truetype_strokes.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_geometry.h"
#include "render/truetype_face.h"
#include "settings/program_option.h"

namespace lx {

// ---- collection ----

void TStrokeCollection::GetSegment(int index, TStrokeSegment &out) const
{
    if (index < 0 || index >= Count())
        return;
    out = m_segments[std::size_t(index)];
}

TStrokeBounds TStrokeCollection::GetBounds() const
{
    TStrokeBounds b;
    if (m_segments.empty())
        return b;
    // Starts from a real point instead of zeros, which would stretch the box to the origin for a
    // glyph lying wholly to one side of it.
    b.Left = b.Right = m_segments.front().X1;
    b.Top = b.Bottom = m_segments.front().Y1;
    for (const TStrokeSegment &s : m_segments) {
        b.Left = std::min({b.Left, s.X1, s.X2});
        b.Right = std::max({b.Right, s.X1, s.X2});
        b.Top = std::min({b.Top, s.Y1, s.Y2});
        b.Bottom = std::max({b.Bottom, s.Y1, s.Y2});
    }
    return b;
}

// ---- flattening ----

TRealPoint FlattenQuadratic(TRealPoint s, TRealPoint c, TRealPoint e, int precision,
                            std::vector<std::pair<TRealPoint, TRealPoint>> &segments)
{
    const double h = 1.0 / (precision < 1 ? 1 : precision);
    TRealPoint previous = s;
    // Counting steps keeps t free of accumulated error; the last step is 1 exactly.
    for (int i = 1;; ++i) {
        double t = i * h;
        if (t > 1.0 + h / 2)
            break;
        TRealPoint p;
        // Within half a step of 1 counts as the end, because i * h may miss 1 by a rounding error.
        // With precision 8 the steps run 0.125 to 0.875, and the eighth takes e itself, so the
        // next piece starts exactly where this one stops.
        if (t > 1.0 - h / 2) {
            t = 1.0;
            p = e;
        } else {
            // The curve as a polynomial in t: with s = 0, c = 10, e = 0 and t = 0.5 this is 0 +
            // 0.5 * 20 + 0.25 * -20 = 5.
            p.X = s.X + t * (2 * c.X - 2 * s.X) + t * t * (s.X - 2 * c.X + e.X);
            p.Y = s.Y + t * (2 * c.Y - 2 * s.Y) + t * t * (s.Y - 2 * c.Y + e.Y);
        }
        if (!(p == previous))
            segments.emplace_back(previous, p);
        previous = p;
        if (t == 1.0)
            break;
    }
    return previous;
}

namespace {

// Halves to even, as nearbyint, without a library call: device values are
// far below 2^51, where adding and taking away 1.5 x 2^52 rounds exactly.
inline std::int32_t RoundDevice(double v)
{
    constexpr double shift = 6755399441055744.0;
    if (!(std::fabs(v) < 1e15))
        return std::int32_t(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
    // The sum has no room for a fraction, so the rounding happens there: 2.5 gives 2 and 3.5 gives
    // 4. Compiler options that let floating-point sums be rearranged would cancel the pair and
    // leave a plain truncation.
    return std::int32_t((v + shift) - shift);
}

// Collects the segments of one glyph, scaled from font units to device units.
class StrokeSink : public TOutlineSink {
public:
    StrokeSink(TStrokeCollection &out, double scale, int precision)
        : m_out(out)
        , m_scale(scale)
        , m_precision(precision)
    {
    }
    void MoveTo(double x, double y) override
    {
        // Closed before the tag moves on, so that a closing segment still carries the number of
        // its own contour. The tag starts at -1, which makes the first contour 0.
        Close();
        ++m_tag;
        m_open = true;
        m_start = m_current = Scaled(x, y);
    }
    void LineTo(double x, double y) override
    {
        const TRealPoint p = Scaled(x, y);
        Add(m_current, p);
        m_current = p;
    }
    void QuadTo(double cx, double cy, double x, double y) override
    {
        // Kept between calls for its memory only; it is emptied before each piece.
        static thread_local std::vector<std::pair<TRealPoint, TRealPoint>> pieces;
        pieces.clear();
        m_current = FlattenQuadratic(m_current, Scaled(cx, cy), Scaled(x, y), m_precision, pieces);
        for (const auto &[a, b] : pieces)
            Add(a, b);
    }
    // Cubic pieces come only from PostScript-flavoured fonts: the same
    // number of steps, so such fonts are not left with gaps.
    void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override
    {
        const TRealPoint s = m_current, c1 = Scaled(c1x, c1y), c2 = Scaled(c2x, c2y), e = Scaled(x, y);
        TRealPoint previous = s;
        // Relies on the precision of at least 1 that CachedCharStrokes passes in. The last step
        // takes e and not the sum, so rounding errors cannot leave a gap before the next piece.
        for (int i = 1; i <= m_precision; ++i) {
            const double t = double(i) / m_precision;
            const double u = 1 - t;
            TRealPoint p = i == m_precision ? e
                                            : TRealPoint{u * u * u * s.X + 3 * u * u * t * c1.X + 3 * u * t * t * c2.X
                                                             + t * t * t * e.X,
                                                         u * u * u * s.Y + 3 * u * u * t * c1.Y + 3 * u * t * t * c2.Y
                                                             + t * t * t * e.Y};
            Add(previous, p);
            previous = p;
        }
        m_current = previous;
    }
    void Close()
    {
        if (m_open)
            Add(m_current, m_start);
        m_open = false;
    }

private:
    TRealPoint Scaled(double x, double y) const { return {x * m_scale, y * m_scale}; }
    void Add(TRealPoint a, TRealPoint b)
    {
        // Compared before rounding: a piece shorter than a device unit can stay as a segment with
        // equal ends. Neighbouring pieces share the same real point and therefore round to the
        // same device point, which keeps the chain unbroken.
        if (a == b)
            return;
        m_out.Add({m_tag, RoundDevice(a.X), RoundDevice(a.Y), RoundDevice(b.X), RoundDevice(b.Y)});
    }

    TStrokeCollection &m_out;
    double m_scale;
    int m_precision;
    std::int32_t m_tag = -1;
    bool m_open = false;
    TRealPoint m_start, m_current;
};

// Device units per font unit for a face at size points.
double DeviceScale(const TTrueTypeFace &face, std::int32_t size)
{
    // Points to pixels, then to font units: size 72 on a 1000-unit em gives 72 * 96 / 72 / 1000 =
    // 0.096.
    return double(size) * TrueTypeDeviceDpi / 72.0 / face.UnitsPerEm();
}

} // namespace

std::unique_ptr<TStrokeCollection> TTTFToVectorConverter::GetCharStrokes(char16_t ch, double &descent)
{
    auto strokes = std::make_unique<TStrokeCollection>();
    if (!GetCharStrokes(ch, descent, *strokes))
        return nullptr;
    return strokes;
}

namespace {

// Converted glyphs by face, size, precision and character: texts repeat
// their characters, and a glyph's strokes never change.
struct GlyphKey {
    // The address can stand for the face because FindTrueTypeFace keeps its faces open. If faces
    // were ever released, a new one at the same address would be given the old one's strokes.
    const TTrueTypeFace *Face;
    std::int32_t Size;
    int Precision;
    char16_t Ch;
    bool operator==(const GlyphKey &) const = default;
};

size_t qHash(const GlyphKey &k, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(k.Face), k.Size, k.Precision, k.Ch);
}

// Failures are kept too, with Found false, so that a space or a lacking glyph does not go back to
// the font each time.
struct GlyphStrokes {
    bool Found = false;
    TStrokeCollection Strokes;
    TStrokeBounds Bounds;
    TAbcWidths Abc;
    double Descent = 0;
};

constexpr qsizetype GlyphCacheLimit = 4096;

} // namespace

bool TTTFToVectorConverter::GetCharStrokes(char16_t ch, double &descent, TStrokeCollection &out)
{
    out.Clear();
    const TStrokeCollection *strokes = CachedCharStrokes(ch, descent);
    if (!strokes)
        return false;
    // A copy, which outlasts later calls, unlike the pointer into the cache.
    out = *strokes;
    return true;
}

const TStrokeCollection *TTTFToVectorConverter::CachedCharStrokes(char16_t ch, double &descent)
{
    const std::shared_ptr<TTrueTypeFace> face = FindTrueTypeFace(FontName, FontStyle);
    if (!face)
        return nullptr;
    const int precision = Precision < 1 ? 1 : Precision;
    static QHash<GlyphKey, GlyphStrokes> cache;
    const GlyphKey key{face.get(), FontSize, precision, ch};
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // Emptied whole, and before the new glyph goes in, so the entry returned below survives.
        // Strokes handed out by earlier calls do not, which is why callers must not hold them
        // across calls.
        if (cache.size() >= GlyphCacheLimit)
            cache.clear();
        GlyphStrokes g;
        const double scale = DeviceScale(*face, FontSize);
        StrokeSink sink(g.Strokes, scale, precision);
        TGlyphBox box;
        g.Found = face->Outline(ch, &sink, &box);
        if (g.Found) {
            // The last contour has no MoveTo after it to close it.
            sink.Close();
            g.Abc.A = box.XMin * scale;
            g.Abc.B = (box.XMax - box.XMin) * scale;
            // What the advance leaves over, negative where the glyph reaches past it. A box from
            // 100 to 900 with advance 1000 at scale 0.1 gives A = 10, B = 80, C = 10.
            g.Abc.C = box.Advance * scale - g.Abc.A - g.Abc.B;
            g.Descent = box.YMin * scale;
            g.Bounds = g.Strokes.GetBounds();
        } else {
            g.Strokes.Clear();
        }
        it = cache.insert(key, std::move(g));
    }
    if (!it->Found)
        return nullptr;
    // Set only on success: after a null return, descent, Abc and LastBounds still hold what an
    // earlier glyph left there.
    m_abc = it->Abc;
    descent = it->Descent;
    m_bounds = it->Bounds;
    return &it->Strokes;
}

// ---- options ----

TTrueTypeOutlineOptions CurrentTrueTypeOutlineOptions()
{
    TTrueTypeOutlineOptions o;
    if (ProgramOptions) {
        o.UpCharSize = ProgramOptions->UpCharSize;
        o.UpCharPos = ProgramOptions->UpCharPos;
        o.DownCharSize = ProgramOptions->DownCharSize;
        o.DownCharPos = ProgramOptions->DownCharPos;
        o.UnderlinePos = ProgramOptions->UnderlinePos;
    }
    return o;
}

// ---- reference height and advances ----

namespace {

struct ReferenceKey {
    QString Face;
    int Style;
    std::int32_t Size;
    bool operator==(const ReferenceKey &) const = default;
};

size_t qHash(const ReferenceKey &k, size_t seed = 0) { return qHashMulti(seed, k.Face, k.Style, k.Size); }

} // namespace

double TrueTypeReferenceHeight(const QString &faceName, std::int32_t size, std::uint8_t style)
{
    // Asked for every character: kept per face, style and size.
    static QHash<ReferenceKey, double> cache;
    // Only bold and italic change the capital, so underlined and struck-out texts share the entry
    // of the plain one.
    const ReferenceKey key{faceName, style & 3, size};
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    TTTFToVectorConverter converter;
    converter.FontName = faceName;
    converter.FontSize = size;
    converter.FontStyle = style & 3;
    double descent = 0;
    std::unique_ptr<TStrokeCollection> reference = converter.GetCharStrokes(u'M', descent);
    if (!reference)
        reference = converter.GetCharStrokes(u'A', descent);
    double height = 0;
    if (reference) {
        const TStrokeBounds r = reference->GetBounds();
        height = double(r.Bottom) - double(r.Top);
    }
    if (cache.size() > 4096)
        cache.clear();
    // A height of 0 is kept as well; callers take it as a sign to draw or measure nothing.
    cache.insert(key, height);
    return height;
}

std::int32_t TrueTypeCharAdvance(const QString &faceName, std::int32_t height, std::uint8_t style, char16_t ch)
{
    const double reference = TrueTypeReferenceHeight(faceName, height, style);
    if (reference <= 0)
        return 0;
    const std::shared_ptr<TTrueTypeFace> face = FindTrueTypeFace(faceName, style);
    if (!face)
        return 0;
    // At height 100 the em is 133.33 device units. If the capital is 96 of them, an advance of
    // half an em, 66.67, becomes 66.67 * 100 / 96, rounded to 69.
    const double advance = face->Advance(ch) * DeviceScale(*face, height);
    return std::int32_t(std::nearbyint(advance * height / reference));
}

// ---- character objects ----

namespace {

// For cell edges, sizes and advances, with halves to even; glyph points skip it and go to
// AppendPoint as reals.
std::int32_t RoundModel(double v) { return std::int32_t(std::nearbyint(v)); }

} // namespace

void BuildTrueTypeCharOutline(TBMObject &o, std::int32_t x0, std::int32_t y0, char16_t ch)
{
    const std::uint8_t style = o.FontStyle & 3;
    const double reference = TrueTypeReferenceHeight(o.FontName, o.Size, style);
    if (reference <= 0)
        return;
    // Both axes by the capital's height, so widths do not follow the screen.
    const double fy = o.ScaleY * o.Size / reference;
    const double fx = o.ScaleX * o.Size / reference;

    TTTFToVectorConverter converter;
    converter.FontName = o.FontName;
    converter.FontSize = o.Size;
    converter.FontStyle = style;
    double descent = 0;
    const TStrokeCollection *strokes = converter.CachedCharStrokes(ch, descent);
    if (!strokes || strokes->Count() == 0)
        return;
    const TStrokeBounds b = converter.LastBounds();
    const double a = converter.Abc().A;
    // The baseline, one scaled text height below the top of the cell.
    const double base = y0 + o.ScaleY * o.Size;
    auto px = [&](std::int32_t x) { return x0 + a * fx + (double(x) - b.Left) * fx; };
    // Device y grows upward and model y downward, hence the subtraction. The glyph's lowest point,
    // b.Top, lands at its exact descent from the baseline. With Size 100, ScaleY 1, y0 = 0 and a
    // reference of 96, an M standing on the baseline reaches 100 - 96 * 100 / 96 = 0, the top of
    // the cell.
    auto py = [&](std::int32_t y) { return base - (descent + (double(y) - b.Top)) * fy; };

    // The painter's append (reals truncated), straight onto the object.
    o.Points.reserve(o.Points.size() + 2 * std::size_t(strokes->Count()) + 1);
    // Equal device points map to equal model points: a segment that starts
    // where the one before ended is joined without a move.
    double lastX = 0, lastY = 0;
    for (int i = 0; i < strokes->Count(); ++i) {
        const TStrokeSegment &s = (*strokes)[i];
        if (i == 0 || s.X1 != (*strokes)[i - 1].X2 || s.Y1 != (*strokes)[i - 1].Y2)
            AppendPoint(o, px(s.X1), py(s.Y1), PointMove);
        lastX = px(s.X2);
        lastY = py(s.Y2);
        AppendPoint(o, lastX, lastY, PointDraw);
    }
    // The end point goes in a second time; with at most two points per segment this makes up the
    // 2n + 1 reserved above.
    AppendPoint(o, lastX, lastY, PointDraw);
}

void BuildTrueTypeTextOutline(TBMObject &o, const TTrueTypeOutlineOptions &options)
{
    const bool super = o.TextFlags.Has(15);
    const bool sub = !super && o.TextFlags.Has(16);
    const std::int32_t savedYL = o.YL, savedYR = o.YR, savedSize = o.Size;
    // The cell is changed in place because the character builder reads Size from the object. YR
    // has to come first, as YL is measured from it: a cell from 0 to 100 with Size 100, ScaleY 1
    // and both factors 0.5 becomes 0 to 50.
    if (super) {
        const double old = o.Size;
        o.Size = RoundModel(options.UpCharSize * old);
        o.YR = RoundModel(o.YR - o.ScaleY * options.UpCharPos * old);
        o.YL = RoundModel(o.YR - o.ScaleY * o.Size);
    } else if (sub) {
        // The mirror case, with YL first and YR measured from it: the same cell becomes 50 to 100.
        const double old = o.Size;
        o.Size = RoundModel(options.DownCharSize * old);
        o.YL = RoundModel(o.YL + o.ScaleY * options.DownCharPos * old);
        o.YR = RoundModel(o.YL + o.ScaleY * o.Size);
    }

    const QStringList lines = o.Lines;
    for (const QString &line : lines) {
        const std::int32_t x0 = o.XL, y0 = o.YL;
        const qsizetype n = std::min<qsizetype>(line.size(), 255);
        // No advance is added between characters: each one is placed at the same corner of the
        // cell.
        for (qsizetype k = 0; k < n; ++k)
            BuildTrueTypeCharOutline(o, x0, y0, line[k].unicode());
        // Only a line of exactly one space goes without underline and strike-out.
        if (line == QLatin1String(" "))
            continue;
        auto rule = [&](std::int32_t y) {
            AppendPoint(o, o.XL, y, PointMove);
            AppendPoint(o, o.XL, y, PointDraw);
            AppendPoint(o, o.XR, y, PointDraw);
        };
        // The baseline plus a share of the height: from YL = 0 with Size 100, ScaleY 1 and 0.1 the
        // rule lies at 110. For superscript and subscript, Size and YL are still the changed ones
        // here, so the rules follow the small text.
        if (o.FontStyle & 4)
            rule(o.YL + RoundModel(o.ScaleY * o.Size) + RoundModel(o.ScaleY * o.Size * options.UnderlinePos));
        if (o.FontStyle & 8)
            rule(o.YL + RoundModel(o.ScaleY * o.Size / 2));
    }

    // The change was for drawing only. A return added above this point would leave the object with
    // the smaller cell.
    if (super || sub) {
        o.YL = savedYL;
        o.YR = savedYR;
        o.Size = savedSize;
    }
}

// ---- printer measurement ----

namespace {

// The em of a logical font in reference-device pixels, with its face.
struct PrinterFont {
    std::shared_ptr<TTrueTypeFace> Face;
    double EmPx = 0;
    double CellPx = 0;
};

PrinterFont OpenPrinterFont(const TLogFont &font)
{
    PrinterFont f;
    const std::uint8_t style = std::uint8_t((font.Weight >= 600 ? 1 : 0) | (font.Italic ? 2 : 0));
    f.Face = FindTrueTypeFace(font.FaceName, style);
    if (!f.Face)
        return f;
    const double upem = f.Face->UnitsPerEm();
    const double cellUnits = double(f.Face->WinAscent()) + f.Face->WinDescent();
    // EmPx stays 0, which GetTrueTypeCharWidth answers with a width of 0.
    if (cellUnits <= 0)
        return f;
    // A height of 0 would pick an unrelated default size: one logical unit.
    const std::int32_t height = font.Height == 0 ? 1 : font.Height;
    // Both signs lead to the same pair of sizes. With an em of 1000 and a cell of 1250 font units,
    // Height 10 gives a cell of 200 pixels and an em of 160; Height -8 gives the em of 160 first
    // and then the cell of 200.
    if (height > 0) {
        f.CellPx = double(height) * PrinterLogicalUnit;
        f.EmPx = f.CellPx * upem / cellUnits;
    } else {
        f.EmPx = -double(height) * PrinterLogicalUnit;
        f.CellPx = f.EmPx * cellUnits / upem;
    }
    return f;
}

} // namespace

std::int32_t GetTrueTypeCharWidth(char16_t ch, const TLogFont &font, double spacing)
{
    const PrinterFont f = OpenPrinterFont(font);
    if (!f.Face || f.EmPx <= 0)
        return 0;
    const double perUnit = f.EmPx / f.Face->UnitsPerEm();
    const double ascent = f.Face->WinAscent() * perUnit;
    const double internalLeading = f.CellPx - f.EmPx;
    const double capital = ascent - internalLeading;
    // Stretches the ascent less the internal leading to the full cell height. With that cell of
    // 200, em of 160 and an ascent of 900 units, it is 144 - 40 = 104 and k is 200 / 104. Where
    // nothing is left of the ascent, the font is not stretched.
    const double k = capital > 0 ? f.CellPx / capital : 1.0;
    const double scale = 5 * k * perUnit;
    const double w = (spacing - 1) * f.Face->Advance(u' ') * scale;
    // Rounded once, after adding. Continuing the example, scale is 1.538, so an advance of 500
    // with spacing 2 and a space of 250 gives 384.6 + 769.2, or 1154.
    return std::int32_t(std::nearbyint(w + f.Face->Advance(ch) * scale));
}

} // namespace lx
