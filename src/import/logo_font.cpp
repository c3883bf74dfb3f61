/*
 * Reads a font file into command strings per character and shared patterns, then runs them like a
 * pen plotter to turn text into polylines. ReadDahlgrenFont takes its bytes through TFontBytes,
 * which hides the FT9 blocks. ConvertDahlgrenText feeds the glyphs to one TDahlgrenRun, which
 * turns commands into segments and segments into model points. Two passes share one
 * TLogoFontImport: the measuring pass widens its extent and the placing pass positions the drawing
 * by it, so measuring has to come first.
 */
#include "import/logo_font.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "import/curve_flattening.h"
#include "import/import_error.h"
#include "import/imported_drawing.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/progress_reporter.h"

namespace lx {

namespace {

using Reason = ImportFileError::Reason;

// ---- the font file ----

// Data bytes of the font: every byte of an FNT file; in an FT9 file the
// bytes of blocks, each behind a dropped byte and a header giving its count.
class TFontBytes {
public:
    TFontBytes(const QByteArray &file, bool blocks) : m_file(file), m_blocks(blocks) {}

    // Data bytes delivered so far (the first is number 1).
    std::int64_t Position() const { return m_position; }
    std::uint8_t Last() const { return m_last; }
    bool AtEnd() const { return m_offset >= m_file.size(); }
    std::uint8_t Byte()
    {
        // A loop, because a header can announce no data: 0x80 gives 0 and lower values other than
        // 0x71 a negative count, and then the next block is tried.
        if (m_blocks)
            while (m_left <= 0)
                StartBlock();
        --m_left;
        m_last = Raw();
        ++m_position;
        return m_last;
    }
    void Skip(std::int64_t n)
    {
        for (; n > 0; --n)
            Byte();
    }
    int Word()
    {
        // Read in its own statement because C++ leaves open which operand of | is evaluated first.
        // Bytes 0x2C, 0x01 give 300 here and 11265 in WordHighFirst.
        const int low = Byte();
        return low | Byte() << 8;
    }
    int WordHighFirst()
    {
        const int high = Byte();
        return high << 8 | Byte();
    }
    // FT9: the data bytes left in the current block (after starting it).
    std::int64_t LeftInBlock()
    {
        while (m_left <= 0)
            StartBlock();
        return m_left;
    }
    [[noreturn]] void Damaged() const { throw ImportFileError(Reason::Damaged, m_offset); }

private:
    std::uint8_t Raw()
    {
        if (m_offset >= m_file.size())
            throw ImportFileError(Reason::FontCutOff, m_offset);
        return std::uint8_t(m_file[m_offset++]);
    }
    void StartBlock()
    {
        // Header bytes are read with Raw, so Position counts data bytes only while errors name the
        // offset in the file. A header 0x85 announces 5 data bytes; 0x71 puts the count in the
        // following byte.
        Raw();
        const int h = Raw();
        m_left = h == 0x71 ? Raw() : h - 128;
    }

    const QByteArray &m_file;
    bool m_blocks;
    qsizetype m_offset = 0;
    std::int64_t m_left = 0;
    std::int64_t m_position = 0;
    std::uint8_t m_last = 0;
};

// ---- the glyph interpreter ----

constexpr double kGlyphUnit = 2.54;
// Pattern pairs, arc steps and segments of one conversion; far above any
// real font, it keeps a hostile file from running for hours.
constexpr std::int64_t kWorkBudget = std::int64_t(1) << 23;

// Rounds to whole model units. The negated comparison also catches NaN, and it stands before the
// cast, which is undefined for values the integer cannot hold.
std::int64_t CheckedModel(double v)
{
    const double r = std::nearbyint(v);
    if (!(std::abs(r) <= 1e9))
        throw ImportFileError(Reason::FontTooLarge);
    return std::int64_t(r);
}

struct TFPoint {
    double X = 0, Y = 0;
};

// One pass over one text. Pen position and pen state carry on from glyph to glyph, so a character
// starts where the previous one left the pen.
class TDahlgrenRun {
public:
    TDahlgrenRun(const TDahlgrenFont &font, bool placing, std::int32_t x, std::int32_t y, TLogoFontImport &state,
                 const TBMObject &defaults)
        : m_font(font), m_placing(placing), m_px(x), m_py(y), m_state(state), m_defaults(defaults)
    {
        m_scaleX = placing ? state.ScaleX : 1.0;
        m_scaleY = placing ? state.ScaleY : 1.0;
        // The extent's top-left corner, scaled, lands on the position (with a
        // negative scale the other corner is the top-left one).
        m_offsetX = std::trunc(std::min(state.MinX * m_scaleX, state.MaxX * m_scaleX));
        // With MinX 254, ScaleX 2 and x 1000 the x offset is 508, and the leftmost point, 508
        // after scaling, lands on 508 + 1000 - 508 = 1000.
        m_offsetY = std::trunc(std::min(state.MinY * m_scaleY, state.MaxY * m_scaleY));
    }

    // Runs one glyph byte by byte; false when cancelled.
    bool Glyph(const QByteArray &glyph, int index, ProgressReporter *progress)
    {
        m_glyph = &glyph;
        m_pos = 0;
        while (m_pos < glyph.size()) {
            Step(std::uint8_t(glyph[m_pos++]));
            if (progress) {
                progress->SetPosition(index);
                if (progress->PollCancel())
                    return false;
            }
        }
        return true;
    }

    void Finish()
    {
        // The move goes first: when placing, it closes the open polyline and begins a run, which
        // CloseObject then drops because nothing was drawn in it.
        FlushMove();
        CloseObject();
    }

    std::vector<std::unique_ptr<TBMObject>> Objects;

private:
    // One glyph byte: a command, or the operand of a pending prefix.
    void Step(std::uint8_t b)
    {
        if (m_prefix < 0) {
            if (b == 0x70)
                m_penDown = false;
            else if (b == 0x71)
                m_penDown = true;
            else if (b != 0x40)
                m_prefix = b;
            return;
        }
        const int prefix = m_prefix;
        m_prefix = -1;
        double dx = 0, dy = 0;
        switch (prefix) {
        case 0x01: RunPattern(b); return;
        case 0x12: dy = -b; break;
        case 0x13: dy = b; break;
        case 0x18:
        case 0x1B: dx = b; break;
        case 0x1C: dx = -b; break;
        case 0x20:
        case 0x22: PackedMove(b, 1, -1); return;
        case 0x21: PackedMove(b, 1, 1); return;
        case 0x24: PackedMove(b, -1, -1); return;
        case 0x25: PackedMove(b, -1, 1); return;
        case 0x30: case 0x31: case 0x32: case 0x33:
        case 0x35: case 0x36: case 0x37: case 0x38: {
            const int a = Next(), s = Next();
            const int high = Next();
            Arc(prefix - 0x30, b, a, s, high << 8 | Next());
            return;
        }
        // In the long moves the operand is the low byte and the next byte the high one: 0x68,
        // 0x2C, 0x01 moves 300 to the right.
        case 0x62: dy = -(Next() << 8 | b); break;
        case 0x63: dy = Next() << 8 | b; break;
        case 0x68: dx = Next() << 8 | b; break;
        case 0x6C: dx = -(Next() << 8 | b); break;
        default: return;
        }
        MoveBy(dx, dy);
    }

    // A further byte of the current command; beyond the glyph's end 0.
    int Next() { return m_pos < m_glyph->size() ? std::uint8_t((*m_glyph)[m_pos++]) : 0; }

    void MoveBy(double dx, double dy)
    {
        if (dx == 0 && dy == 0)
            return;
        Segment(m_x, m_y, m_x + dx, m_y + dy);
    }

    // Builds one move from bit pairs, the high bit a step in x, the low bit a step in y. All pairs
    // count m times and the first k once more. With m 3, k 2 and the byte 0xE4 (pairs 3, 2, 1, 0)
    // the totals are 2 and 2, after two pairs 2 and 1, so the move is 8 by 7.
    void PackedMove(int m, int signX, int signY)
    {
        const int k = Next();
        int x = 0, y = 0, xk = 0, yk = 0, pairs = 0;
        for (bool last = false; !last;) {
            const int b = Next();
            for (int shift = 6; shift >= 0; shift -= 2) {
                const int pair = b >> shift & 3;
                x += pair >> 1;
                y += pair & 1;
                if (pairs++ < k)
                    xk = x, yk = y;
                // A zero pair ends the list, but the rest of its byte still counts. Beyond the
                // glyph's end Next gives 0, so a glyph cut short ends the loop too.
                last = last || pair == 0;
            }
        }
        MoveBy(signX * double(m * x + xk), signY * double(m * y + yk));
    }

    // Walks a pattern in bit pairs, highest bits first. A nonzero pair adds steps in the current
    // directions. A zero pair is an escape, and the pair after it chooses: 0 ends the pattern, 1
    // sets the pen, 3 sets the directions.
    void RunPattern(int n)
    {
        if (n == 0)
            return;
        const QByteArray &p = m_font.Patterns[std::size_t(n)];
        std::int64_t i = 0;
        const auto pairAt = [&p](std::int64_t k) {
            return k / 4 < p.size() ? std::uint8_t(p[qsizetype(k / 4)]) >> (6 - 2 * (k % 4)) & 3 : 0;
        };
        // Two leading zero pairs would read as the end at once, so the first is passed over. In
        // 0x0D (pairs 0, 0, 3, 1) the second is then the escape, 3 selects the directions and 1
        // makes both positive.
        if (pairAt(0) == 0 && pairAt(1) == 0)
            i = 1;
        int sx = 1, sy = 1, dx = 0, dy = 0;
        const auto draw = [&] {
            MoveBy(dx, dy);
            dx = dy = 0;
        };
        const auto take = [&] {
            Work(1);
            const int v = pairAt(i);
            if (i++ % 4 == 3)
                draw(); // each byte's steps are drawn at its end
            return v;
        };
        for (;;) {
            const std::int64_t at = i;
            const int v = pairAt(at);
            if (v != 0) {
                // Added before take, which may draw at the end of a byte: the byte's last pair has
                // to be part of that move.
                dx += (v & 2) ? sx : 0;
                dy += (v & 1) ? sy : 0;
                take();
                continue;
            }
            take();
            // The steps gathered so far are drawn before the escape changes pen or directions;
            // otherwise they would get the new pen state or merge with later steps into one
            // straight line.
            draw();
            const int select = take();
            if (select == 0)
                break;
            if (select == 1) {
                m_penDown = take() != 0;
            } else if (select == 3) {
                switch (take()) {
                case 0: sx = 1, sy = -1; break;
                case 1: sx = 1, sy = 1; break;
                case 2: sx = -1, sy = -1; break;
                default: sx = -1, sy = 1; break;
                }
            }
        }
        draw();
    }

    // The point of the circle at a position along it: clockwise from the
    // top in octants of L/2 position units each.
    struct TOctantPoint {
        TFPoint P;
        std::int64_t Turns = 0;
        int Quadrant = 1;
    };
    // One coordinate follows the position linearly and the other comes from the circle's equation.
    // For r 100, l is 141: position 60 gives (60, 80), and position 100 falls in octant 1 with
    // remainder 59, giving y 41 and x about 91.2.
    static TOctantPoint OctantPoint(std::int64_t p, double r, std::int64_t l)
    {
        const auto w = [r](double v) {
            const double d = r * r - v * v;
            return d > 0 ? std::sqrt(d) : 0.0;
        };
        TOctantPoint o;
        if (p == 0) {
            o.P = {0, r};
            return o;
        }
        if (2 * p < l) {
            o.P = {double(p), std::sqrt(r * r - double(p) * double(p))};
            return o;
        }
        const std::int64_t q = 2 * p / l, t = 2 * p % l;
        o.Turns = q / 8;
        double x = 0, y = 0;
        switch (q % 8) {
        case 0: x = double(t / 2), y = w(x), o.Quadrant = 1; break;
        case 1: y = double(l - t) / 2, x = w(y), o.Quadrant = 1; break;
        case 2: y = -double(t / 2), x = w(y), o.Quadrant = 4; break;
        case 3: x = double((l - t) / 2), y = -w(x), o.Quadrant = 4; break;
        case 4: x = -double(t / 2), y = -w(x), o.Quadrant = 3; break;
        case 5: y = double((t - l) / 2), x = -w(y), o.Quadrant = 3; break;
        case 6: y = double(t / 2), x = -w(y), o.Quadrant = 2; break;
        default: x = double((t - l) / 2), y = w(x), o.Quadrant = 2; break;
        }
        o.P = {x, y};
        return o;
    }

    // Digits 1 to 3 turn the point clockwise by 90, 180 and 270 degrees; 5 to 8 mirror it, which
    // reverses the arc's sense. The top point (0, r) becomes the right end for 1 and the left end
    // for 6.
    static TFPoint Turn(int digit, TFPoint p)
    {
        switch (digit) {
        case 1: return {p.Y, -p.X};
        case 2: return {-p.X, -p.Y};
        case 3: return {-p.Y, p.X};
        case 5: return {-p.X, p.Y};
        case 6: return {-p.Y, -p.X};
        case 7: return {p.X, -p.Y};
        case 8: return {p.Y, p.X};
        default: return p;
        }
    }

    static double AngleOf(TFPoint p)
    {
        if (p.X == 0 && p.Y == 0)
            return 0;
        const double a = std::atan2(p.Y, p.X);
        return a < 0 ? a + 2 * std::numbers::pi : a;
    }

    // An elliptic arc from the current point: radius r, aspect a/128 in x,
    // from position s to s + d along the circle, turned by the digit.
    void Arc(int digit, int r, int a, int s, int d)
    {
        // Radius 0 would make l 0, and OctantPoint divides by it.
        if (r * r <= 0)
            return;
        constexpr double pi = std::numbers::pi;
        const double radius = r;
        const auto l = std::int64_t(std::nearbyint(radius * std::numbers::sqrt2));
        const TOctantPoint start = OctantPoint(s, radius, l);
        const TOctantPoint end = OctantPoint(std::int64_t(s) + d, radius, l);
        TFPoint sp = Turn(digit, start.P), ep = Turn(digit, end.P);
        if (digit == 8 && (start.Quadrant == 2 || start.Quadrant == 4))
            sp = {-sp.X, -sp.Y};
        // Taken before the stretch in x below: these are angles on the circle, and the loop
        // stretches the points it computes from them.
        double as = AngleOf(sp), ae = AngleOf(ep);
        const double turns = double(end.Turns);
        // Mirrored digits run counterclockwise, so the end angle may not lie below the start; the
        // others run clockwise and need the reverse. Clockwise from 90 to 180 degrees becomes 450
        // down to 180, and a full circle of radius 100 (564 units from the top) runs from 90 to
        // -270.
        if (digit >= 5) {
            if (ae < as)
                ae += 2 * pi;
            ae += 2 * pi * turns;
        } else if (ae > as) {
            as += 2 * pi * (turns + 1);
        } else {
            ae -= 2 * pi * turns;
        }
        // Rounds the half width down to whole units: radius 100 with aspect 64 gives 50, so f is
        // 0.5, and aspect 128 leaves a circle.
        const double f = std::floor(radius * a / 128) / radius;
        sp.X *= f;
        ep.X *= f;
        // The centre is placed so that the arc's start falls on the pen. The circle's y points up
        // and the glyph's down, hence the opposite signs.
        const TFPoint c{m_x - sp.X, m_y + sp.Y};
        const double step = ArcStep(std::abs(f * radius), radius);
        const double span = std::abs(ae - as);
        // The small deduction keeps rounding noise from adding a segment: a full circle in steps
        // of pi/40 takes 80, not 81.
        const double n = std::ceil(span / step - 1e-9);
        Work(std::int64_t(std::min(n, double(kWorkBudget) * 2)));
        const double dir = ae > as ? 1 : -1;
        for (std::int64_t k = 1; double(k) < n; ++k) {
            const double alpha = as + dir * double(k) * step;
            Segment(m_x, m_y, c.X + f * radius * std::cos(alpha), c.Y - radius * std::sin(alpha));
        }
        // The last segment goes to the computed end point rather than a further angle step, so the
        // pen does not overshoot when the span is no multiple of the step.
        Segment(m_x, m_y, c.X + ep.X, c.Y - ep.Y);
    }

    // Flatter ellipses get finer steps. From a larger axis of 1 up, a circle gets pi/40, or 80
    // segments a turn, and an axis ratio of 0.5 gets pi/80, or 160.
    static double ArcStep(double lx, double ly)
    {
        constexpr double pi = std::numbers::pi;
        const double larger = std::max(lx, ly), smaller = std::min(lx, ly);
        const double step = larger < 1 ? pi / 20 : pi / 40;
        const double v = step * (smaller == 0 || larger == 0 ? 1 : smaller / larger);
        const double byRatio = v > 0.078701707 ? pi / 20 : v > 0.039291017 ? pi / 40 : pi / 80;
        return std::min(step, byRatio);
    }

    // Pen-up segments merge into one pending move; a drawn segment first
    // emits the pending move up to its own start.
    void Segment(double x0, double y0, double x1, double y1)
    {
        Work(1);
        m_x = x1;
        m_y = y1;
        if (!m_penDown) {
            if (!m_moveOpen) {
                m_moveOpen = true;
                m_moveStart = {x0, y0};
            }
            m_moveEnd = {x1, y1};
            return;
        }
        if (m_moveOpen) {
            m_moveOpen = false;
            Emit(m_moveStart, {x0, y0}, false);
        }
        Emit({x0, y0}, {x1, y1}, true);
    }

    void FlushMove()
    {
        if (m_moveOpen) {
            m_moveOpen = false;
            Emit(m_moveStart, m_moveEnd, false);
        }
    }

    void Emit(TFPoint from, TFPoint to, bool drawn)
    {
        // Each point is rounded from its unrounded pen position, not from the previous rounded
        // point, so errors do not add up along a text. Position 100 at scale 1 becomes 254.
        const std::int64_t x0 = CheckedModel(from.X * kGlyphUnit * m_scaleX);
        const std::int64_t y0 = CheckedModel(from.Y * kGlyphUnit * m_scaleY);
        const std::int64_t x1 = CheckedModel(to.X * kGlyphUnit * m_scaleX);
        const std::int64_t y1 = CheckedModel(to.Y * kGlyphUnit * m_scaleY);
        if (!m_placing) {
            // Both ends of a drawn segment belong to the drawing's extent.
            if (drawn)
                for (const auto &[x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
                    // This only widens what the state already holds, so an extent left from
                    // another text would stay included.
                    m_state.MinX = std::min(m_state.MinX, double(x));
                    m_state.MaxX = std::max(m_state.MaxX, double(x));
                    m_state.MinY = std::min(m_state.MinY, double(y));
                    m_state.MaxY = std::max(m_state.MaxY, double(y));
                }
            return;
        }
        if (!drawn) {
            // A move starts the next run; it becomes an object with its first drawn segment.
            CloseObject();
            m_runStart = {double(x1), double(y1)};
            m_runStartSet = true;
            return;
        }
        if (!m_points) {
            if (!m_runStartSet)
                m_runStart = {double(x0), double(y0)};
            m_object = NewImportObject(m_defaults, ObjectKind::Polyline);
            m_object->Rotation = m_state.Angle;
            m_points = std::make_unique<TPolylinePoints>(*m_object);
            m_points->AddPoint(Placed(m_runStart.X, m_px, m_offsetX), Placed(m_runStart.Y, m_py, m_offsetY), false);
        }
        m_points->AddPoint(Placed(double(x1), m_px, m_offsetX), Placed(double(y1), m_py, m_offsetY), true);
    }

    static double Placed(double v, std::int32_t position, double offset)
    {
        const double p = v + position - offset;
        if (!(std::abs(p) <= std::numeric_limits<std::int32_t>::max()))
            throw ImportFileError(Reason::FontTooLarge);
        return p;
    }

    void CloseObject()
    {
        m_runStartSet = false;
        if (!m_points)
            return;
        m_points->ApplyBounds();
        Objects.push_back(std::move(m_object));
        m_points.reset();
    }

    void Work(std::int64_t n)
    {
        m_work += n;
        if (m_work > kWorkBudget)
            throw ImportFileError(Reason::FontTooLarge);
    }

    const TDahlgrenFont &m_font;
    bool m_placing;
    std::int32_t m_px, m_py;
    TLogoFontImport &m_state;
    const TBMObject &m_defaults;
    double m_scaleX = 1, m_scaleY = 1, m_offsetX = 0, m_offsetY = 0;

    double m_x = 0, m_y = 0;
    bool m_penDown = false;
    int m_prefix = -1;
    bool m_moveOpen = false;
    TFPoint m_moveStart, m_moveEnd;
    const QByteArray *m_glyph = nullptr;
    qsizetype m_pos = 0;
    std::int64_t m_work = 0;

    std::unique_ptr<TBMObject> m_object;
    std::unique_ptr<TPolylinePoints> m_points;
    TFPoint m_runStart;
    bool m_runStartSet = false;
};

} // namespace

// Goes through the bytes once, in file order: name, header values, patterns, glyphs. A number byte
// precedes each table entry; 255 ends the table, and an entry numbered 0 is read but not stored.
TDahlgrenFont ReadDahlgrenFont(const QByteArray &file, const QString &extension)
{
    const bool ft9 = extension.toUpper() == QLatin1String("FT9");
    TFontBytes in(file, ft9);
    TDahlgrenFont font;
    if (ft9) {
        const std::int64_t n = in.LeftInBlock();
        QByteArray name;
        for (std::int64_t i = 1; i < n; ++i)
            name.append(char(in.Byte()));
        in.Byte();
        font.Name = QString::fromLatin1(name);
    } else {
        font.Name = QStringLiteral("Font File");
    }
    in.Skip(2);
    const std::int64_t glyphsEnd = in.WordHighFirst() + in.Position();
    const std::int64_t patternsEnd = in.Word() + in.Position() - 2;
    font.HeaderValue1 = in.Word();
    font.HeaderValue2 = in.Byte();
    font.HeaderValue3 = in.Byte();
    font.HeaderValue4 = in.Byte();
    in.Skip(8);

    int number = in.Position() < patternsEnd ? in.Byte() : 1;
    while (number != 255 && in.Position() < patternsEnd) {
        const std::int64_t lengthAt = in.Position() + 1;
        const int length = in.Word();
        QByteArray pattern;
        for (std::uint8_t b = 1; b != 0;)
            pattern.append(char(b = in.Byte()));
        if (number != 0)
            font.Patterns[std::size_t(number)] = pattern;
        // The length counts from its own first byte. If that is byte 11 and the length is 6, the
        // entry is bytes 11 to 16, and byte 17, the last one read here, is the next number.
        while (in.Position() < lengthAt + length)
            in.Byte();
        number = in.Last();
    }
    // Past the table's end, the byte already taken is the first glyph number; otherwise the rest
    // of the table is skipped and the number is read afresh.
    if (in.Position() > patternsEnd) {
        number = in.Last();
    } else {
        while (in.Position() < patternsEnd)
            in.Byte();
        number = in.Byte();
    }
    while (in.Position() < glyphsEnd && number < 255) {
        const int length = in.Word();
        // The length includes its own two bytes and the two skipped next: 10 leaves six glyph
        // bytes.
        const std::int64_t end = in.Position() + length - 2;
        in.Skip(2);
        if (end < in.Position())
            in.Damaged(); // a glyph entry shorter than its own header
        QByteArray glyph;
        while (in.Position() < end)
            glyph.append(char(in.Byte()));
        if (number != 0)
            font.Glyphs[std::size_t(number)] = glyph;
        // The tables are whole once their end is reached.
        if (in.Position() >= glyphsEnd && in.AtEnd())
            break;
        number = in.Byte();
    }
    return font;
}

TDahlgrenConversion ConvertDahlgrenText(const TDahlgrenFont &font, const QByteArray &codes, bool placing,
                                        std::int32_t x, std::int32_t y, TLogoFontImport &state,
                                        const TBMObject &defaults, ProgressReporter *progress)
{
    TDahlgrenRun run(font, placing, x, y, state, defaults);
    TDahlgrenConversion result;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const auto code = std::uint8_t(codes[i]);
        if (code == 0)
            continue;
        // Cancelling leaves out Finish and the objects made so far, so the result is empty, though
        // a measuring pass may already have widened the extent.
        if (!run.Glyph(font.Glyphs[code], int(i + 1), progress)) {
            result.Cancelled = true;
            return result;
        }
    }
    run.Finish();
    result.Objects = std::move(run.Objects);
    return result;
}

// The 94 codes from 0x21 to 0x7E less three give 91 characters. The place of * holds ^, which
// therefore occurs twice.
QByteArray LogoFontCharacterSet()
{
    QByteArray set;
    for (int c = 0x21; c <= 0x7E; ++c)
        if (c != 0x27 && c != 0x60 && c != 0x7B)
            set.append(char(c == 0x2A ? 0x5E : c));
    return set;
}

bool ImportDahlgrenText(std::int32_t x, std::int32_t y, bool placing, const QByteArray &stream, const QByteArray &text,
                        const QString &extension, TLogoFontImport &state, ProgressReporter *progress)
{
    const TDahlgrenFont font = ReadDahlgrenFont(stream, extension);
    static const TBMObject plain;
    const TBMObject &defaults = DefaultObject ? *DefaultObject : plain;
    TDahlgrenConversion result = ConvertDahlgrenText(font, text, placing, x, y, state, defaults, progress);
    if (result.Cancelled)
        return false;
    // A measuring call ends here, with its result in state and the old selection unmarked; the job
    // gets no objects.
    if (!placing) {
        if (ObjectSelection)
            ObjectSelection->UnmarkAll();
        return true;
    }
    // The points were placed unturned; the angle is applied here to the whole group.
    AddImportedDrawing(result.Objects, {}, state.Angle);
    return true;
}

} // namespace lx
