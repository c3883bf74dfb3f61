#include "font_composer.h"

#include "render/engraving_font.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lx::fonttool {

namespace {

constexpr double FontUnitsPerHershey = 100;
constexpr double LineGap = 0.8; // between the parallel lines of bolder faces

struct DStroke {
    std::uint8_t Type = 0;
    double X = 0;
    double Y = 0;
};
using DPath = std::vector<DStroke>;

struct DGlyph {
    double Left = 0;
    double Right = 0;
    std::vector<DPath> Paths;
};

struct Box {
    double MinX = 1e9, MaxX = -1e9, MinY = 1e9, MaxY = -1e9;
    void Add(double x, double y)
    {
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
    }
    double CentreX() const { return (MinX + MaxX) / 2; }
    double CentreY() const { return (MinY + MaxY) / 2; }
};

Box BoxOf(const HGlyph &g)
{
    Box b;
    for (const HPolyline &l : g.Lines)
        for (const HPoint &p : l)
            b.Add(p.X, p.Y);
    return b;
}

DPath Polyline(const std::vector<HPoint> &points)
{
    DPath path;
    for (std::size_t i = 0; i < points.size(); ++i)
        path.push_back({std::uint8_t(i == 0 ? StrokeBit::Line : StrokeBit::Line | StrokeBit::PenDown),
                        points[i].X, points[i].Y});
    return path;
}

// A full circle as two arcs; each arc's end carries the line bit too so
// that the end point is drawn, and the first end the arc bit so that the
// second arc follows on.
DPath Circle(double cx, double cy, double r)
{
    const std::uint8_t arc = StrokeBit::Arc;
    const std::uint8_t arcEnd = StrokeBit::Arc | StrokeBit::Line | StrokeBit::PenDown;
    const std::uint8_t lineEnd = StrokeBit::Line | StrokeBit::PenDown;
    return {{StrokeBit::Line, cx + r, cy}, {arc, cx, cy - r}, {arcEnd, cx - r, cy},
            {arc, cx, cy + r},              {lineEnd, cx + r, cy}};
}

DGlyph FromHershey(const HGlyph &g)
{
    DGlyph d{g.Left, g.Right, {}};
    // A few source glyphs (the triplex J) have no width: give them their
    // extent and a small margin on either side.
    if (d.Right <= d.Left && !g.Lines.empty()) {
        const Box b = BoxOf(g);
        d.Left = b.MinX - 3;
        d.Right = b.MaxX + 3;
    }
    for (const HPolyline &l : g.Lines)
        d.Paths.push_back(Polyline(l));
    return d;
}

void Translate(DPath &path, double dx, double dy)
{
    for (DStroke &s : path) {
        s.X += dx;
        s.Y += dy;
    }
}

class Composer {
public:
    Composer(const HFont &source, const FaceOptions &options) : m_src(source), m_opt(options)
    {
        const Box h = BoxOf(Need('H'));
        m_capTop = h.MinY;
        m_baseline = h.MaxY;
        m_xTop = BoxOf(Need('x')).MinY;
        m_descender = BoxOf(Need('p')).MaxY;
    }

    double CapHeight() const { return m_baseline - m_capTop; }
    double Baseline() const { return m_baseline; }
    double Descender() const { return m_descender; }

    const HGlyph &Need(char16_t code) const
    {
        const HGlyph *g = m_src.Find(code);
        if (!g)
            throw std::runtime_error("source font lacks character " + std::to_string(int(code)));
        return *g;
    }

    // Our own lines in the face's weight and slant.
    void AddDrawn(DGlyph &g, std::vector<HPoint> points, bool vertical = false) const
    {
        for (HPoint &p : points)
            p.X += m_opt.Slant * (m_baseline - p.Y);
        for (int k = 0; k < m_opt.Weight; ++k) {
            std::vector<HPoint> copy = points;
            for (HPoint &p : copy)
                (vertical ? p.Y : p.X) += k * LineGap;
            g.Paths.push_back(Polyline(copy));
        }
    }

    DGlyph WithDiaeresis(char16_t base, bool capital) const
    {
        const HGlyph &b = Need(base);
        DGlyph g = FromHershey(b);
        const Box box = BoxOf(b);
        const HGlyph &period = Need('.');
        const Box dotBox = BoxOf(period);
        const double off = std::clamp(0.2 * (box.MaxX - box.MinX), 2.0, 4.0);
        const double y = capital ? m_capTop - 2.5 : m_xTop - 3;
        const double x = box.CentreX() + m_opt.Slant * (m_baseline - y) -
                         m_opt.Slant * (m_baseline - box.CentreY());
        for (double side : {-off, off})
            for (const HPolyline &l : period.Lines) {
                DPath dot = Polyline(l);
                Translate(dot, x + side - dotBox.CentreX(), y - dotBox.CentreY());
                g.Paths.push_back(std::move(dot));
            }
        return g;
    }

    DGlyph SharpS() const
    {
        DGlyph g{-8, 9 + (m_opt.Weight - 1) * LineGap, {}};
        // Designed on the capital height of 21 units from y = -12 to 9.
        const double s = CapHeight() / 21.0;
        std::vector<HPoint> pts = {{-5, 9},   {-5, -6},    {-4.5, -9}, {-3, -11},  {-1, -12},
                                   {1, -12},  {3, -11},    {4, -9.5},  {4, -7.5},  {3, -5.5},
                                   {1, -4.5}, {3.5, -3.5}, {5, -2},    {6, 0.5},   {6, 3.5},
                                   {5, 6.5},  {3, 8.5},    {1, 9},     {-1, 8.5}};
        for (HPoint &p : pts) {
            p.X *= s;
            p.Y = m_baseline - (9 - p.Y) * s;
        }
        AddDrawn(g, pts);
        return g;
    }

    DGlyph Degree() const
    {
        DGlyph g{-5, 5, {}};
        const double r = 2.5;
        const double cy = m_capTop + r + 0.5;
        const double cx = m_opt.Slant * (m_baseline - cy);
        g.Paths.push_back(Circle(cx, cy, r));
        if (m_opt.Weight > 1)
            g.Paths.push_back(Circle(cx, cy, r - LineGap));
        return g;
    }

    DGlyph Euro() const
    {
        const HGlyph &c = Need('C');
        DGlyph g = FromHershey(c);
        const Box box = BoxOf(c);
        g.Left -= 4;
        const double mid = (m_capTop + m_baseline) / 2;
        for (double y : {mid - 2.5, mid + 2.5})
            AddDrawn(g, {{box.MinX - 4, y}, {box.MinX + 6, y}}, true);
        return g;
    }

    DGlyph Micro() const
    {
        const HGlyph &u = Need('u');
        DGlyph g = FromHershey(u);
        const Box box = BoxOf(u);
        // The top of the left stem: the highest point in the left third.
        HPoint top{box.MinX, box.MaxY};
        for (const HPolyline &l : u.Lines)
            for (const HPoint &p : l)
                if (p.X <= box.MinX + (box.MaxX - box.MinX) / 3 && p.Y < top.Y)
                    top = p;
        const HPoint foot{top.X - m_opt.Slant * (m_descender - top.Y), m_descender};
        for (int k = 0; k < m_opt.Weight; ++k)
            g.Paths.push_back(Polyline({{top.X + k * LineGap, top.Y}, {foot.X + k * LineGap, foot.Y}}));
        return g;
    }

private:
    const HFont &m_src;
    const FaceOptions &m_opt;
    double m_capTop = -12, m_baseline = 9, m_xTop = -5, m_descender = 16;
};

// Arrows and marks of the utility face, drawn on the capitals' box
// (y from -12 to 9, centre line at -1.5).
DGlyph Symbol(char16_t code)
{
    const double c = -1.5;
    auto poly = [](std::initializer_list<HPoint> pts) { return Polyline(std::vector<HPoint>(pts)); };
    DGlyph g{-10, 10, {}};
    switch (code) {
    case '~': // arrow right
        g.Paths = {poly({{-8, c}, {8, c}}), poly({{3, c - 5}, {8, c}, {3, c + 5}})};
        break;
    case 'r': // arrow left
        g.Paths = {poly({{8, c}, {-8, c}}), poly({{-3, c - 5}, {-8, c}, {-3, c + 5}})};
        break;
    case 'b': // arrow up
        g = {-7, 7, {poly({{0, 9}, {0, -12}}), poly({{-5, -7}, {0, -12}, {5, -7}})}};
        break;
    case 'c': // arrow down
        g = {-7, 7, {poly({{0, -12}, {0, 9}}), poly({{-5, 4}, {0, 9}, {5, 4}})}};
        break;
    case 'W': // double arrow
        g.Paths = {poly({{-9, c}, {9, c}}), poly({{-4, c - 5}, {-9, c}, {-4, c + 5}}),
                   poly({{4, c - 5}, {9, c}, {4, c + 5}})};
        break;
    case 'v': // north arrow
        g = {-7, 7, {poly({{0, 9}, {0, -5}}), poly({{-4, -5}, {0, -12}, {4, -5}, {-4, -5}})}};
        break;
    case 127: // north arrow with its letter
        g = {-7, 7,
             {poly({{0, 1}, {0, -5}}), poly({{-4, -5}, {0, -12}, {4, -5}, {-4, -5}}),
              poly({{-3, 9}, {-3, 3}, {3, 9}, {3, 3}})}};
        break;
    case '}': // centre mark
        g.Paths = {Circle(0, c, 6), poly({{-9, c}, {9, c}}), poly({{0, c - 9}, {0, c + 9}})};
        break;
    case 's': // square mark
        g.Paths = {poly({{-7, c - 7}, {7, c - 7}, {7, c + 7}, {-7, c + 7}, {-7, c - 7}})};
        break;
    case 'H': // triangle mark
        g.Paths = {poly({{-8, 7}, {0, -10}, {8, 7}, {-8, 7}})};
        break;
    case ')': // arrow up and right
        g.Paths = {poly({{-7, 7}, {7, -10}}), poly({{0, -10}, {7, -10}, {7, -3}})};
        break;
    case '(': // arrow down and left
        g.Paths = {poly({{7, -10}, {-7, 7}}), poly({{0, 7}, {-7, 7}, {-7, 0}})};
        break;
    default:
        throw std::logic_error("no symbol drawn for this code");
    }
    return g;
}

std::int32_t ToUnits(double v)
{
    return std::int32_t(std::nearbyint(v * FontUnitsPerHershey));
}

void Store(TEngravingFontV2 &font, char16_t code, const DGlyph &g, double baseline)
{
    font.ClearGlyph(code);
    const std::int32_t advance = ToUnits(g.Right - g.Left);
    if (advance < 0 || advance > 0xFFFF)
        throw std::runtime_error("glyph advance out of range");
    font.SetGlyphMetrics(code, std::uint16_t(advance), 0);
    font.SetGlyphSpacing(code, 0, 0);
    if (g.Paths.empty())
        return; // the space: an advance without strokes
    font.AddStroke(code, StrokeBit::Line, 0, 0); // the origin, never drawn
    for (const DPath &path : g.Paths)
        for (const DStroke &s : path)
            font.AddStroke(code, s.Type, ToUnits(s.X - g.Left), ToUnits(baseline - s.Y));
}

} // namespace

const std::vector<char16_t> &ComposedCodes()
{
    static const std::vector<char16_t> codes = {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xDF, 0xB0, 0x20AC, 0xB5};
    return codes;
}

const std::vector<char16_t> &UtilitySymbolCodes()
{
    static const std::vector<char16_t> codes = {'~', 'r', 'b', 'c', 'W', 'v', 127, '}', 's', 'H', ')', '('};
    return codes;
}

void ComposeEngravingFont(const HFont &source, const FaceOptions &options, TEngravingFontV2 &font)
{
    const Composer composer(source, options);
    const double baseline = composer.Baseline();

    font.UnitsPerEm = std::uint16_t(ToUnits(composer.CapHeight()));
    font.Ascent = ToUnits(composer.CapHeight());
    font.Descent = ToUnits(composer.Descender() - baseline + 3);
    font.MajorVersion = 4;
    font.MinorVersion = 2;
    font.IdText = options.IdText;
    font.InfoText = options.InfoText;
    font.PreviewText = options.PreviewText;

    for (char16_t code = 32; code <= 126; ++code)
        Store(font, code, FromHershey(composer.Need(code)), baseline);

    Store(font, 0xC4, composer.WithDiaeresis('A', true), baseline);
    Store(font, 0xD6, composer.WithDiaeresis('O', true), baseline);
    Store(font, 0xDC, composer.WithDiaeresis('U', true), baseline);
    Store(font, 0xE4, composer.WithDiaeresis('a', false), baseline);
    Store(font, 0xF6, composer.WithDiaeresis('o', false), baseline);
    Store(font, 0xFC, composer.WithDiaeresis('u', false), baseline);
    Store(font, 0xDF, composer.SharpS(), baseline);
    Store(font, 0xB0, composer.Degree(), baseline);
    Store(font, 0x20AC, composer.Euro(), baseline);
    Store(font, 0xB5, composer.Micro(), baseline);

    if (options.UtilitySymbols)
        for (char16_t code : UtilitySymbolCodes())
            Store(font, code, Symbol(code), baseline);
}

} // namespace lx::fonttool
