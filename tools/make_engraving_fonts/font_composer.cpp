#include "font_composer.h"

#include "render/engraving_font.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <QChar>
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

Box BoxOf(const DGlyph &g)
{
    Box b;
    for (const DPath &path : g.Paths)
        for (const DStroke &s : path)
            b.Add(s.X, s.Y);
    return b;
}

// Combining marks of the canonical decompositions of Latin-1 and Latin
// Extended-A.
enum Mark : char16_t {
    Grave = 0x300,
    Acute = 0x301,
    Circumflex = 0x302,
    Tilde = 0x303,
    Macron = 0x304,
    Breve = 0x306,
    DotAbove = 0x307,
    Diaeresis = 0x308,
    Ring = 0x30A,
    DoubleAcute = 0x30B,
    Caron = 0x30C,
    Cedilla = 0x327,
    Ogonek = 0x328,
};

// The letters and signs of Latin-1 and Latin Extended-A without a
// canonical decomposition that the composer makes all the same.
const char16_t OtherLetters[] = {0xC6,  0xE6,  0x152, 0x153, 0x132, 0x133, 0x131, 0x13F, 0x140, 0xD7,  0xF7, 0xDF,
                                 0xD8,  0xF8,  0xD0,  0x110, 0x111, 0x126, 0x127, 0x141, 0x142, 0x166, 0x167};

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

    // A letter of the base's glyph and one mark placed from the base's
    // box: marks above sit over its top (the dotless form of i and j),
    // marks below hang from the baseline.
    DGlyph Accented(char16_t base, char16_t mark) const
    {
        DGlyph g = BaseGlyph(base);
        const Box box = BoxOf(g);
        const bool capital = base >= 'A' && base <= 'Z';
        const double gap = capital ? 1.5 : 2;
        const double h = capital ? 3.5 : 4;
        const double y0 = box.MinY - gap; // the mark's foot
        const double y1 = y0 - h;         // its head
        const double cx = box.CentreX();
        // x in the face's slant for a point at height y, relative to the box centre
        const auto at = [&](double dx, double y) {
            return HPoint{cx + dx - m_opt.Slant * (m_baseline - box.CentreY()), y};
        };
        switch (mark) {
        case Acute:
            AddDrawn(g, {at(-1, y0), at(2, y1)});
            break;
        case Grave:
            AddDrawn(g, {at(1, y0), at(-2, y1)});
            break;
        case DoubleAcute:
            for (double dx : {-2.0, 2.0})
                AddDrawn(g, {at(dx - 1, y0), at(dx + 2, y1)});
            break;
        case Circumflex:
            AddDrawn(g, {at(-3, y0), at(0, y1), at(3, y0)});
            break;
        case Caron:
            if (base == 'd' || base == 'l' || base == 't' || base == 'L') {
                // Beside an ascender the caron is a short stroke at its top right.
                const double x = base == 'L' ? box.MinX + 4 : box.MaxX + (base == 't' ? 1.5 : 2.5);
                const auto un = [this](double px, double py) { return HPoint{px - m_opt.Slant * (m_baseline - py), py}; };
                AddDrawn(g, {un(x + 0.5, box.MinY), un(x - 0.5, box.MinY + 4)});
                if (!capital)
                    g.Right += 2;
            } else {
                AddDrawn(g, {at(-3, y1), at(0, y0), at(3, y1)});
            }
            break;
        case Macron:
            AddDrawn(g, {at(-3.5, y0 - 1.5), at(3.5, y0 - 1.5)}, true);
            break;
        case Breve: {
            std::vector<HPoint> cup;
            for (int k = 0; k <= 6; ++k) {
                const double t = std::numbers::pi * k / 6;
                cup.push_back(at(-3 * std::cos(t), y1 + (y0 - y1) * std::sin(t)));
            }
            AddDrawn(g, cup);
            break;
        }
        case Tilde: {
            const HGlyph &tilde = Need('~');
            const Box tb = BoxOf(tilde);
            const double scale = 7 / std::max(1.0, tb.MaxX - tb.MinX);
            const double y = y0 - 1.5;
            const double x = at(0, y).X + m_opt.Slant * (m_baseline - y);
            for (const HPolyline &l : tilde.Lines) {
                std::vector<HPoint> pts = l;
                for (HPoint &p : pts)
                    p = {x + (p.X - tb.CentreX()) * scale, y + (p.Y - tb.CentreY()) * scale};
                g.Paths.push_back(Polyline(pts));
            }
            break;
        }
        case DotAbove:
            AddDots(g, at(0, y0 - 1).X, y0 - 1, {0.0});
            break;
        case Diaeresis: {
            const double off = std::clamp(0.2 * (box.MaxX - box.MinX), 2.0, 4.0);
            AddDots(g, at(0, y0 - 1).X, y0 - 1, {-off, off});
            break;
        }
        case Ring: {
            const double r = 2;
            const double cy = y0 - r;
            const double x = at(0, cy).X + m_opt.Slant * (m_baseline - cy);
            g.Paths.push_back(Circle(x, cy, r));
            if (m_opt.Weight > 1)
                g.Paths.push_back(Circle(x, cy, r - LineGap));
            break;
        }
        case Cedilla:
            if (box.MaxY > m_baseline + 1) {
                // A letter with a descender (g) carries it above, turned.
                AddDrawn(g, {at(1, y1), at(-0.5, y0)});
            } else {
                const double b = m_baseline;
                AddDrawn(g, {at(0, b), at(0, b + 2), at(1.5, b + 2.8), at(1.5, b + 4), at(0.5, b + 4.8),
                             at(-1.5, b + 4.8)});
            }
            break;
        case Ogonek: {
            const double b = m_baseline;
            const double dx = box.MaxX - 1 - cx;
            AddDrawn(g, {at(dx, b), at(dx - 1.5, b + 1.8), at(dx - 1.8, b + 3.2), at(dx - 0.8, b + 4.3),
                         at(dx + 1, b + 4.5)});
            break;
        }
        default:
            throw std::logic_error("no mark drawn for this code");
        }
        return g;
    }

    // i and j lose their dot (the lines wholly above the x-height), so a
    // mark can take its place; every other base is its glyph.
    DGlyph BaseGlyph(char16_t base) const
    {
        DGlyph g = FromHershey(Need(base));
        if (base == 'i' || base == 'j')
            std::erase_if(g.Paths, [this](const DPath &path) {
                return std::all_of(path.begin(), path.end(), [this](const DStroke &s) { return s.Y < m_xTop - 0.5; });
            });
        return g;
    }

    // The period's glyph centred at each x offset from x, at height y.
    void AddDots(DGlyph &g, double x, double y, std::initializer_list<double> offsets) const
    {
        const HGlyph &period = Need('.');
        const Box dotBox = BoxOf(period);
        const double sx = x + m_opt.Slant * (m_baseline - y);
        for (double side : offsets)
            for (const HPolyline &l : period.Lines) {
                DPath dot = Polyline(l);
                Translate(dot, sx + side - dotBox.CentreX(), y - dotBox.CentreY());
                g.Paths.push_back(std::move(dot));
            }
    }

    // Two glyphs as one letter (ae, oe, ij): the second's box moved to
    // start where the first's ends, less overlap.
    DGlyph Pair(char16_t first, char16_t second, double overlap) const
    {
        DGlyph a = FromHershey(Need(first));
        const DGlyph b = FromHershey(Need(second));
        const double shift = BoxOf(Need(first)).MaxX - BoxOf(Need(second)).MinX - overlap;
        for (DPath path : b.Paths) {
            Translate(path, shift, 0);
            a.Paths.push_back(std::move(path));
        }
        a.Right = b.Right + shift;
        return a;
    }

    // A line through the letter (the stroke of l, the bar of d and h, the
    // slash of o), given relative to the base's box in unslanted units.
    DGlyph Struck(char16_t base, HPoint from, HPoint to) const
    {
        DGlyph g = FromHershey(Need(base));
        AddDrawn(g, {from, to}, std::abs(to.Y - from.Y) < 0.01);
        return g;
    }

    DGlyph Stroked(char16_t code) const
    {
        const double mid = (m_capTop + m_baseline) / 2;
        const auto box = [this](char16_t c) { return BoxOf(Need(c)); };
        // Box coordinates are taken at the face's slant back to the baseline.
        const auto un = [this](double x, double y) { return HPoint{x - m_opt.Slant * (m_baseline - y), y}; };
        switch (code) {
        case 0xD8: case 0xF8: { // O and o with a slash
            const char16_t base = code == 0xD8 ? 'O' : 'o';
            const Box b = box(base);
            return Struck(base, un(b.MinX - 1, b.MaxY + 1), un(b.MaxX + 1, b.MinY - 1));
        }
        case 0x141: { // L with stroke
            const Box b = box('L');
            return Struck('L', un(b.MinX - 2.5, mid + 2.5), un(b.MinX + 4, mid - 2.5));
        }
        case 0x142: { // l with stroke
            const Box b = box('l');
            return Struck('l', un(b.CentreX() - 3, mid + 2), un(b.CentreX() + 3, mid - 2));
        }
        case 0xD0: case 0x110: { // D with stroke, Eth
            const Box b = box('D');
            return Struck('D', un(b.MinX - 2.5, mid), un(b.MinX + 4, mid));
        }
        case 0x111: { // d with stroke
            const Box b = box('d');
            const double y = m_capTop + 4;
            return Struck('d', un(b.MaxX - 3.5, y), un(b.MaxX + 2.5, y));
        }
        case 0x126: { // H with stroke
            const Box b = box('H');
            const double y = m_capTop + 4.5;
            return Struck('H', un(b.MinX - 2, y), un(b.MaxX + 2, y));
        }
        case 0x127: { // h with stroke
            const Box b = box('h');
            const double y = m_capTop + 4;
            return Struck('h', un(b.MinX - 2.5, y), un(b.MinX + 3.5, y));
        }
        case 0x166: { // T with stroke
            const Box b = box('T');
            return Struck('T', un(b.CentreX() - 3, mid), un(b.CentreX() + 3, mid));
        }
        case 0x167: { // t with stroke
            const Box b = box('t');
            const double y = m_xTop + 4;
            return Struck('t', un(b.CentreX() - 3.5, y), un(b.CentreX() + 2.5, y));
        }
        default:
            throw std::logic_error("no stroke drawn for this code");
        }
    }

    // L and l with a middle dot.
    DGlyph MiddleDot(char16_t base) const
    {
        DGlyph g = FromHershey(Need(base));
        const Box b = BoxOf(Need(base));
        const double y = (m_xTop + m_baseline) / 2;
        const double x = base == 'L' ? b.MinX + 5 : b.MaxX + 3;
        AddDots(g, x - m_opt.Slant * (m_baseline - y), y, {0.0});
        if (base == 'l')
            g.Right += 3;
        return g;
    }

    DGlyph CapitalAE() const
    {
        DGlyph g{-10, 12 + (m_opt.Weight - 1) * LineGap, {}};
        // Designed on the capital height of 21 units from y = -12 to 9.
        const double s = CapHeight() / 21.0;
        const auto p = [&](double x, double y) { return HPoint{x * s, m_baseline - (9 - y) * s}; };
        AddDrawn(g, {p(-9, 9), p(1, -12), p(10, -12)});
        AddDrawn(g, {p(1, -12), p(1, 9), p(10, 9)});
        AddDrawn(g, {p(-9 + 10 * 10 / 21.0, -1), p(8, -1)}, true);
        return g;
    }

    DGlyph Multiply() const
    {
        const HGlyph &plus = Need('+');
        const Box b = BoxOf(plus);
        DGlyph g{plus.Left, plus.Right, {}};
        const double r = 0.4 * (b.MaxY - b.MinY);
        const auto un = [this](double x, double y) { return HPoint{x - m_opt.Slant * (m_baseline - y), y}; };
        const double cx = b.CentreX(), cy = b.CentreY();
        AddDrawn(g, {un(cx - r, cy - r), un(cx + r, cy + r)});
        AddDrawn(g, {un(cx + r, cy - r), un(cx - r, cy + r)});
        return g;
    }

    DGlyph Divide() const
    {
        const HGlyph &plus = Need('+');
        const Box b = BoxOf(plus);
        DGlyph g{plus.Left, plus.Right, {}};
        const double cx = b.CentreX(), cy = b.CentreY();
        const auto un = [this](double x, double y) { return HPoint{x - m_opt.Slant * (m_baseline - y), y}; };
        AddDrawn(g, {un(b.MinX, cy), un(b.MaxX, cy)}, true);
        const double d = 0.35 * (b.MaxY - b.MinY);
        AddDots(g, un(cx, cy - d).X, cy - d, {0.0});
        AddDots(g, un(cx, cy + d).X, cy + d, {0.0});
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

    // The letters of Latin-1 and Latin Extended-A, each from its base
    // letter and marks; empty for those not composed (Icelandic thorn and
    // eth, kra, eng, long s, n after an apostrophe).
    std::optional<DGlyph> Letter(char16_t code) const
    {
        const QChar c(code);
        if (c.decompositionTag() == QChar::Canonical) {
            const QString d = c.decomposition();
            if (d.size() == 2 && d[0].unicode() < 128)
                return Accented(d[0].unicode(), d[1].unicode());
            return std::nullopt;
        }
        switch (code) {
        case 0xC6: return CapitalAE();
        case 0xE6: return Pair('a', 'e', 0);
        case 0x152: return Pair('O', 'E', 2);
        case 0x153: return Pair('o', 'e', 0);
        case 0x132: return Pair('I', 'J', -3);
        case 0x133: return Pair('i', 'j', -2);
        case 0x131: return BaseGlyph('i');
        case 0x13F: return MiddleDot('L');
        case 0x140: return MiddleDot('l');
        case 0xD7: return Multiply();
        case 0xF7: return Divide();
        case 0xDF: return SharpS();
        case 0xD8: case 0xF8: case 0xD0: case 0x110: case 0x111: case 0x126: case 0x127: case 0x141: case 0x142:
        case 0x166: case 0x167:
            return Stroked(code);
        default:
            return std::nullopt;
        }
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
    static const std::vector<char16_t> codes = [] {
        std::vector<char16_t> list;
        for (char16_t code = 0xC0; code <= 0x17F; ++code) {
            const QChar c(code);
            const bool known = c.decompositionTag() == QChar::Canonical
                               || std::find(std::begin(OtherLetters), std::end(OtherLetters), code)
                                      != std::end(OtherLetters);
            if (known)
                list.push_back(code);
        }
        for (char16_t code : {char16_t(0xB0), char16_t(0x20AC), char16_t(0xB5)})
            list.push_back(code);
        return list;
    }();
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

    for (char16_t code = 0xC0; code <= 0x17F; ++code)
        if (const std::optional<DGlyph> letter = composer.Letter(code))
            Store(font, code, *letter, baseline);
    Store(font, 0xB0, composer.Degree(), baseline);
    Store(font, 0x20AC, composer.Euro(), baseline);
    Store(font, 0xB5, composer.Micro(), baseline);

    if (options.UtilitySymbols)
        for (char16_t code : UtilitySymbolCodes())
            Store(font, code, Symbol(code), baseline);
}

} // namespace lx::fonttool
