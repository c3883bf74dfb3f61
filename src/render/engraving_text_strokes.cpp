/*
 * Turns the characters of an engraved text into pen strokes and then moves them closer together by
 * kerning. BuildTextStrokes selects each character's font and lets GlyphRunner translate the
 * glyph's stroke program into the character's point list; KernText reads those points, so the
 * strokes must be built before it runs. Both open a TextPass, and within one pass a font file
 * already looked at is not checked again. Font selection goes from the names picked in this pass,
 * through the remembered paths, to the cached font slots, and reads a file only when none of these
 * serves. The current font, the last name, path and error, and the settings are state shared by
 * the calls on one TEngravingText.
 */
#include "render/engraving_text_strokes.h"
#include "platform/int32_math.h"

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/character_font.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/real6.h"
#include "platform/user_file_read.h"
#include "render/arc_fit.h"
#include "render/engraving_font.h"
#include "render/engraving_font_path.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;
// Marks a band of a kerning profile in which the character has nothing. Left profiles start at
// this value and right profiles at its negative, so the first coordinate taken by min or max
// replaces it.
constexpr std::int32_t ProfileEmpty = 715827882;
// Both characters of a pair must be cut into the same number of bands, because KernText compares
// their profiles index by index.
constexpr int KerningBands = 90;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
double Round(double v) { return std::nearbyint(v); }

bool IsSuperscript(const TBMObject &o) { return o.TextFlags.Has(15); }
bool IsSubscript(const TBMObject &o) { return o.TextFlags.Has(16); }
bool IsUnderlined(const TBMObject &o) { return (o.FontStyle & 0x04) != 0; }

// Returns 0 for a character without text; BuildCharStrokes draws that as a missing glyph and
// NoteMissing does not list it.
char16_t FirstChar(const TBMObject &o)
{
    if (o.Lines.isEmpty() || o.Lines.first().isEmpty())
        return 0;
    return o.Lines.first().front().unicode();
}

// The character as the 8-bit code of the text's code page.
std::uint16_t Ansi(QChar c)
{
    unsigned char b = 0;
    if (CodePageByte(CodePage::Cp1252, c.unicode(), b))
        return b;
    // A character outside the code page takes part in pair kerning as a question mark.
    return '?';
}

// Smaller values give more points. EllipseSkip is compared with a squared distance, so 100 drops
// points nearer than 10 units to the one before.
struct Quality {
    double EllipseSkip; // squared model units
    double ArcSpacing;  // model units
};

// Machine output comes first and ignores the job's resolution. Otherwise 0 or less is the coarsest
// step, 1 the middle one, and higher values the finest.
Quality QualityOf(const TEngravingTextSettings &s)
{
    if (s.MachineOutputActive)
        return {100, 5};
    if (s.Resolution <= 0)
        return {2000, 60};
    if (s.Resolution == 1)
        return {500, 30};
    return {100, 10};
}

// Kept in floating point so that coordinates are rounded in one place only, in Emit.
struct Pt {
    double X = 0;
    double Y = 0;
};

// Runs the stroke program of one glyph into a character's point list.
class GlyphRunner {
public:
    // The glyph must have at least one stroke and the font a nonzero UnitsPerEm; BuildCharStrokes
    // checks both first. Font, settings and character are held by reference and must outlive the
    // runner.
    GlyphRunner(TBMObject &o, const TEngravingFontV2 &font, std::uint16_t code,
                const TEngravingTextSettings &settings)
        : m_o(o), m_glyph(font.Glyph(code)), m_settings(settings), m_quality(QualityOf(settings))
    {
        m_h = o.Size;
        m_hs = Round(o.ScaleY * o.Size);
        m_em = font.UnitsPerEm;
        m_left = o.XL;
        m_bottom = o.YR;
        m_last = int(m_glyph.Strokes.size()) - 1;
        // Stroke 0 is the glyph's origin: the coordinates of all strokes are measured from it.
        m_X0 = m_glyph.Strokes[0].X;
        m_Y0 = m_glyph.Strokes[0].Y;
        m_voff = Round(m_glyph.VerticalOffset * m_hs / m_em);
        // A squared distance: in text up to 500 units high, cubic curve points closer than about
        // 4.5 units are dropped, in larger text those closer than 10.
        m_curveSkip = m_hs <= 500 ? 20 : 100;
        // Takes an x in the scaled height back to the text height: height 1000 with ScaleY 2 gives
        // 1000 / 2000 = 0.5. Zero height gives 0 instead of a division by zero.
        m_backScale = m_hs != 0 ? m_h / m_hs : 0;
    }

    // Walks the strokes from index 1, since arcs and lines look back at the stroke before. Each
    // handler fetches strokes itself, so the bit tests that follow it see the type of the last
    // stroke it read, not of the one that started the pass. Each pass moves m_i forward, or ends
    // the run when the strokes a curve needs are not there.
    void Run()
    {
        m_i = 1;
        while (m_i <= m_last) {
            Fetch(m_i);
            if (Has(StrokeBit::Arc)) {
                if (m_i + 1 > m_last)
                    break; // an arc needs the stroke after it
                Arc();
            }
            if (Has(StrokeBit::Line))
                Line();
            // The curve cases below count from the stroke after the flagged one. A Curve3 bit on
            // stroke 4 leaves m_i at 5, and the curve goes through strokes 4, 5 and 6; a Cubic bit
            // there uses strokes 4 to 7, and an ellipse reads 5 to 9.
            if (!Has(StrokeBit::Arc))
                ++m_i;
            if (Has(StrokeBit::Curve3)) {
                if (m_i + 1 > m_last)
                    break;
                Curve3();
            }
            if (Has(StrokeBit::Cubic)) {
                if (m_i + 2 > m_last)
                    break;
                Cubic();
            }
            if (Has(StrokeBit::Ellipse)) {
                if (m_i + 4 > m_last)
                    break;
                Ellipse(true);
            }
            if (Has(StrokeBit::EllipseBack)) {
                if (m_i + 4 > m_last)
                    break;
                Ellipse(false);
            }
        }
    }

private:
    bool Has(std::uint8_t bit) const { return (m_T & bit) != 0; }

    void Fetch(int k)
    {
        const TEngravingStroke &s = m_glyph.Strokes[std::size_t(k)];
        m_T = s.StrokeType;
        m_X = s.X;
        m_Y = s.Y;
    }

    // Font point to model point: widths follow the text height, heights the
    // scaled height; the width factor is applied later by the transform.
    Pt Map(double X, double Y) const
    {
        // Font y grows upwards and model y downwards, hence m_Y0 - Y. With height 1000, scaled
        // height 2000 and 500 units per em, a point 50 right of and 100 above the origin lands at
        // left + 100 and bottom - 400, plus the vertical offset.
        return {m_left + (X - m_X0) * m_h / m_em, m_bottom + (m_Y0 - Y) * m_hs / m_em + m_voff};
    }
    // The same scale in both directions, x from the box's left edge, no offset.
    Pt Uniform(double X, double Y) const
    {
        // Arcs and splines are worked out here because unequal scales would turn a circle into an
        // ellipse and distort the lengths that set the step.
        return {(X - m_X0) * m_hs / m_em, m_bottom + (m_Y0 - Y) * m_hs / m_em};
    }
    // Gives the same position as Map: x is multiplied by height / scaled height, and the left edge
    // and vertical offset left out by Uniform are added.
    Pt FromUniform(const Pt &p) const { return {m_left + p.X * m_backScale, p.Y + m_voff}; }

    void Emit(const Pt &p, std::uint8_t flag)
    {
        // Dropped before the carry is touched; a NaN taken into m_cx or m_cy would spoil every
        // later point of the glyph.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return;
        const double vx = p.X + m_cx;
        const double vy = p.Y + m_cy;
        const std::int32_t x = RoundToInt32(vx);
        const std::int32_t y = RoundToInt32(vy);
        // The change made by rounding is carried into the next point, which keeps the distance
        // between neighbours. 10.4 becomes 10 and leaves -0.4, so 20.6 counts as 20.2 and becomes
        // 20: the distance 10.2 comes out as 10, where plain rounding would give 11.
        m_cx = x - vx;
        m_cy = y - vy;
        m_o.AddPoint({x, y}, flag);
    }

    void SetPenEnd(const Pt &p)
    {
        m_penEnd = p;
        m_havePenEnd = true;
    }

    // Begins a new contour at p. A move on the last stroke is left out, as nothing would be drawn
    // after it. For machine output and tool simulation, a gap no wider than the tool is drawn
    // across instead of lifting the pen: with TOOLWIDTH 20, a start 12 right and 16 down of the
    // last pen end is exactly 20 away and is joined.
    void PenUpStart(const Pt &p)
    {
        if (m_i >= m_last)
            return;
        const bool joinGaps = m_settings.MachineOutputActive || m_settings.ToolSimulation;
        if (joinGaps && m_havePenEnd &&
            std::hypot(p.X - m_penEnd.X, p.Y - m_penEnd.Y) <= m_o.EngraveParams.TOOLWIDTH)
            Emit(p, 1);
        else
            Emit(p, 0);
    }

    // Start, middle and end of a curve step emitted by the pen of the current stroke.
    void CurvePen(const Pt &p, bool becomesPenEnd)
    {
        // The pen bit is that of the last stroke fetched, which for an ellipse is its fifth point.
        if (Has(StrokeBit::PenDown)) {
            Emit(p, 1);
            if (becomesPenEnd)
                SetPenEnd(p);
        } else if (m_i < m_last) {
            Emit(p, 0);
        }
    }

    // Draws the circular arc from the stroke before the flagged one, through it, to the stroke
    // after it. Run has checked that the last of the three exists.
    void Arc()
    {
        TArcObj arc;
        Fetch(m_i - 1);
        const Pt s = Uniform(m_X, m_Y);
        Fetch(m_i);
        const Pt m = Uniform(m_X, m_Y);
        Fetch(m_i + 1);
        const Pt e = Uniform(m_X, m_Y);
        arc.StartPoint = {s.X, s.Y};
        arc.MidPoint = {m.X, m.Y};
        arc.EndPoint = {e.X, e.Y};
        arc.Spacing = m_quality.ArcSpacing;
        arc.Interpolate();
        // Stops before the arc's last point. The end stroke is the last one fetched, so its
        // position and bits stand ready for the Line test that follows in Run.
        for (int k = 0; k + 1 < arc.PointCount(); ++k) {
            const TArcPolyPoint &ap = arc.Points[std::size_t(k)];
            const Pt p = FromUniform({ap.X, ap.Y});
            Emit(p, ap.Flag);
            if (ap.Flag == 1)
                SetPenEnd(p);
        }
        m_i += 2;
    }

    void Line()
    {
        const Pt p = Map(m_X, m_Y);
        const std::uint8_t previous = m_glyph.Strokes[std::size_t(m_i - 1)].StrokeType;
        if (Has(StrokeBit::PenDown)) {
            // A pen-down stroke on the very point where the pen already stands, after another
            // pen-down stroke, is treated as the start of a new contour. The exact comparison
            // works because equal font points give equal results in Map.
            const bool repeat = m_havePenEnd && p.X == m_penEnd.X && p.Y == m_penEnd.Y &&
                                (previous & StrokeBit::PenDown);
            if (!repeat) {
                Emit(p, 1);
                SetPenEnd(p);
                return;
            }
        }
        PenUpStart(p);
    }

    // Turns the bend of the spline into a step: Curve3 divides the result by ten times the chord
    // length. On a chord of 400, a straight part steps by 400 / 4000 = 0.1, and a bend above 600
    // by 25 / 4000 = 0.00625.
    static int CurveStepFactor(double m)
    {
        const double r = Round(std::fabs(m));
        if (r <= 100)
            return 400;
        if (r <= 200)
            return 300;
        if (r <= 300)
            return 200;
        if (r <= 400)
            return 100;
        if (r <= 500)
            return 60;
        if (r <= 600)
            return 40;
        return 25;
    }

    // The natural cubic spline through three points, in two pieces whose
    // step follows the curvature.
    void Curve3()
    {
        Fetch(m_i - 1);
        const Pt p0 = Uniform(m_X, m_Y);
        Fetch(m_i);
        const Pt p1 = Uniform(m_X, m_Y);
        Fetch(m_i + 1);
        const Pt p2 = Uniform(m_X, m_Y);
        m_i += 2;

        // The second derivative is 0 at both ends, and both pieces have slope v at the middle
        // point. For heights 0, 10, 0, o.Y is -5, u.Y is 15 and v.Y is 0: the curve passes its top
        // level, and halfway through the first piece it stands at 7.5 - 0.625 = 6.875.
        const Pt o{(p2.X - 2 * p1.X + p0.X) / 4, (p2.Y - 2 * p1.Y + p0.Y) / 4};
        const Pt u{p1.X - o.X - p0.X, p1.Y - o.Y - p0.Y};
        const Pt v{3 * o.X + u.X, 3 * o.Y + u.Y};
        Emit(FromUniform(p0), 1);
        const double l1 = std::hypot(p1.X - p0.X, p1.Y - p0.Y);
        for (double s = 0; s <= 1;) {
            const double s3 = s * s * s;
            Emit(FromUniform({p0.X + u.X * s + o.X * s3, p0.Y + u.Y * s + o.Y * s3}), 1);
            // When two points coincide the length is 0 and the step becomes infinite, which ends
            // the loop after one point.
            s += CurveStepFactor(6 * o.X * s) / (10 * l1);
        }
        const double l2 = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
        for (double s = 0; s <= 1;) {
            const double s2 = s * s, s3 = s2 * s;
            Emit(FromUniform({p1.X + v.X * s + 3 * o.X * s2 - o.X * s3, p1.Y + v.Y * s + 3 * o.Y * s2 - o.Y * s3}),
                 1);
            s += CurveStepFactor(6 * o.X * (1 - s)) / (10 * l2);
        }
        // The step rarely hits s = 1 exactly, so the end point is added on its own.
        Emit(FromUniform(p2), 1);
    }

    // Draws a cubic Bézier curve from the flagged stroke over two control points to the third
    // stroke after it, rewritten as a polynomial in t with the coefficients a, c and A.
    void Cubic()
    {
        std::array<Pt, 4> p;
        for (int k = 0; k < 4; ++k) {
            Fetch(m_i - 1 + k);
            p[std::size_t(k)] = Uniform(m_X, m_Y);
        }
        m_i += 3;
        const Pt a{3 * (p[1].X - p[0].X), 3 * (p[1].Y - p[0].Y)};
        const Pt c{3 * (p[2].X - p[1].X) - a.X, 3 * (p[2].Y - p[1].Y) - a.Y};
        const Pt A{p[3].X - p[0].X - a.X - c.X, p[3].Y - p[0].Y - a.Y - c.Y};
        // The number of steps follows the scaled height: 600 units give 100 steps.
        const double B = m_hs / 6;
        // With no positive height there is nothing to divide t by, so the curve shrinks to its end
        // point.
        if (!(B > 0)) {
            Emit(FromUniform(p[3]), 1);
            return;
        }
        Pt last = p[0];
        for (int k = 0;; ++k) {
            const double t = k / B;
            const Pt q{p[0].X + a.X * t + c.X * t * t + A.X * t * t * t,
                       p[0].Y + a.Y * t + c.Y * t * t + A.Y * t * t * t};
            const double d2 = (q.X - last.X) * (q.X - last.X) + (q.Y - last.Y) * (q.Y - last.Y);
            // Points too near the last one emitted are skipped. The start itself has distance 0
            // and is normally not emitted, so the pen is expected to stand there already from the
            // stroke before.
            if (!(d2 <= m_curveSkip && k + 1 <= B)) {
                Emit(FromUniform(q), 1);
                last = q;
            }
            if (k + 1 >= B)
                break;
        }
    }

    // Gives the direction of a vector between -pi/2 and 3 pi/2: (-1, -1) has atan(1) = pi/4 and,
    // lying on the left, gets pi added, which makes 5 pi/4. A zero vector gives 0.
    static double AxisAngle(double dx, double dy)
    {
        if (dx > 0)
            return std::atan(dy / dx);
        if (dx < 0)
            return std::atan(dy / dx) + Pi;
        if (dy > 0)
            return Pi / 2;
        if (dy < 0)
            return 3 * Pi / 2;
        return 0;
    }

    // Reads five strokes: the centre, the start, the end, the end of one semi-axis and one more
    // point on the curve. The drawing runs from start to end with rising or falling angle, worked
    // out in font units; Map is applied to each finished point.
    void Ellipse(bool increasing)
    {
        std::array<Pt, 5> p;
        for (int k = 0; k < 5; ++k) {
            Fetch(m_i + k);
            p[std::size_t(k)] = {double(m_X), double(m_Y)};
        }
        m_i += 5;

        const double phi = AxisAngle(p[3].X - p[0].X, p[3].Y - p[0].Y);
        auto angle = [&](const Pt &q) {
            double a = AxisAngle(q.X - p[0].X, q.Y - p[0].Y) - phi;
            // The difference of two directions lies within one turn either way, so adding a single
            // turn is enough to bring it into 0 to 2 pi.
            return a < 0 ? a + TwoPi : a;
        };
        const double a1 = angle(p[1]);
        double a2 = angle(p[2]);
        // Equal start and end mean a whole ellipse, not an empty arc.
        if (p[1].X == p[2].X && p[1].Y == p[2].Y)
            a2 = a1 + TwoPi;

        // Semi-axes in the ellipse's own frame (turned back by phi), which for
        // axis-parallel ellipses is the same as turning by phi.
        const double cosP = std::cos(phi), sinP = std::sin(phi);
        auto toLocal = [&](const Pt &q) {
            const double dx = q.X - p[0].X, dy = q.Y - p[0].Y;
            return Pt{dx * cosP + dy * sinP, -dx * sinP + dy * cosP};
        };
        const double a = std::fabs(toLocal(p[3]).X);
        const Pt uv = toLocal(p[4]);
        // Solves the ellipse equation for the second semi-axis. With a = 50 and a point at (30,
        // 16), 1 - 900/2500 is 0.64 and 256 / 0.64 is 400, so b is 20.
        const double b = std::sqrt(std::fabs(uv.Y * uv.Y / (1 - uv.X * uv.X / (a * a))));

        double sweep = increasing ? a2 - a1 : a1 - a2;
        // A falling whole turn arrives here as -2 pi; adding one turn to it below would leave a
        // sweep of 0 and no ellipse. Other negative differences are ordinary arcs across angle 0:
        // rising from 270 to 90 degrees gives -180, then 180.
        const double fullFrom = increasing ? -TwoPi : -(TwoPi + 0.1);
        if (sweep >= fullFrom && sweep <= -(TwoPi - 0.1))
            sweep = TwoPi;
        if (sweep < 0)
            sweep += TwoPi;

        CurvePen(Map(p[1].X, p[1].Y), false);
        // A point on the axis end or a semi-axis of 0 gives no usable b; then only the start and
        // end are emitted.
        if (a > 0 && std::isfinite(a) && b > 0 && std::isfinite(b)) {
            // Larger ellipses get more steps: semi-axes adding up to 300 font units give 20.
            const int n = int((a + b) / 30 + 10);
            double theta = a1;
            for (int k = 0; k < n; ++k) {
                const double cosT = std::cos(theta);
                // theta is the true direction from the centre, and r is the x of the curve in that
                // direction. For a = 50, b = 20 and 45 degrees, t is 1 and r is the root of 1 /
                // (1/400 + 1/2500), about 18.6, with the same y. The tiny replacement for a zero
                // cosine prevents a division by zero.
                const double t = std::sin(theta) / (cosT == 0 ? 0.000001 : cosT);
                double r = std::sqrt(1 / (t * t / (b * b) + 1 / (a * a)));
                // The left half by the sign of the cosine, so that the angles
                // pi and 3 pi / 2 themselves land on the left and lower side.
                if (cosT < 0)
                    r = -r;
                const double lx = r, ly = r * t;
                const Pt q = Map(p[0].X + lx * cosP - ly * sinP, p[0].Y + lx * sinP + ly * cosP);
                bool farEnough = true;
                // The distance is taken to the last point stored in the character, rounded as it
                // is, whichever stroke it came from.
                if (!m_o.Points.empty()) {
                    const TPolyPoint &lp = m_o.Points.back();
                    farEnough = (q.X - lp.X) * (q.X - lp.X) + (q.Y - lp.Y) * (q.Y - lp.Y) >= m_quality.EllipseSkip;
                }
                if (farEnough)
                    CurvePen(q, false);
                theta += increasing ? sweep / n : -sweep / n;
                if (theta > TwoPi)
                    theta -= TwoPi;
                else if (theta < 0)
                    theta += TwoPi;
            }
        }
        // The end is emitted from its own font point, so it does not depend on the rounding of the
        // angle steps, and later strokes can join to it.
        CurvePen(Map(p[2].X, p[2].Y), true);
    }

    TBMObject &m_o;
    const TEngravingGlyph &m_glyph;
    const TEngravingTextSettings &m_settings;
    Quality m_quality;
    double m_h = 0, m_hs = 0, m_em = 1, m_left = 0, m_bottom = 0, m_voff = 0, m_curveSkip = 20, m_backScale = 0;
    double m_X0 = 0, m_Y0 = 0;
    int m_last = 0;
    int m_i = 1;
    // Type and position of the stroke fetched last; the handlers overwrite them as they read.
    std::uint8_t m_T = 0;
    std::int32_t m_X = 0, m_Y = 0;
    // Rounding carry between points. It starts at 0 for each character, since each gets its own
    // runner.
    double m_cx = 0, m_cy = 0;
    bool m_havePenEnd = false;
    // The last pen-down point before rounding, valid only once m_havePenEnd is set.
    Pt m_penEnd;
};

// Two moves along the bottom of the box with the pen up. They draw nothing, but the list is no
// longer empty, so the character is not built again, and NoteMissingCharacters recognises it by
// the lack of a pen-down point.
void AppendMissingGlyph(TBMObject &o)
{
    o.AddPoint({o.XL, o.YR}, 0);
    o.AddPoint({o.XR, o.YR}, 0);
}

// The kerning profile dump: a growing text file, for debugging only.
class KerningDump {
public:
    // Takes the old dump into memory; Line adds to that text, and only Save writes it, as a whole.
    // Without a call of Save the new lines are lost.
    KerningDump(const TEngravingTextSettings &s) : m_on(s.KerningDebug)
    {
        if (!m_on)
            return;
        const QString folder = s.KerningDebugFolder.isEmpty() ? UserDataDir() : s.KerningDebugFolder;
        m_path = QDir(folder).filePath(QStringLiteral("Kerning.dbg"));
        // A dump that cannot be read or has grown past the limit starts
        // afresh. A pipe or a device under its name is left alone: the dump
        // would wait on it, read it without end or replace it.
        const TUserFileRead read = ReadUserFile(m_path, s.KerningDebugLimit);
        if (read.Problem == UserFileProblem::NotRegular) {
            m_on = false;
            return;
        }
        m_text = QString::fromUtf8(read.Bytes);
        if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
            m_text += QLatin1Char('\n');
    }
    void Line(const QString &line)
    {
        if (m_on)
            m_text += line + QLatin1Char('\n');
    }
    void Save()
    {
        // A dump that cannot be written is dropped: it is no reason to stop drawing.
        if (!m_on)
            return;
        QDir().mkpath(QFileInfo(m_path).path());
        WriteFileAtomically(m_path, m_text.toUtf8());
    }

private:
    bool m_on;
    QString m_path;
    QString m_text;
};

} // namespace

// Sets only what comes from the program options. Resolution, tool simulation, machine output and
// the dump settings keep their values and are the caller's to fill.
void LoadEngravingTextSettings(const TProgramOptionValues &options, TEngravingTextSettings &settings)
{
    settings.ManualKerning = options.ManKerning;
    settings.SelfKerning = options.SelfKern;
    settings.UpCharSize = options.UpCharSize;
    settings.UpCharPos = options.UpCharPos;
    settings.DownCharSize = options.DownCharSize;
    settings.DownCharPos = options.DownCharPos;
    settings.UnderlinePos = options.UnderlinePos;
    settings.FontFolder = options.DirQuvian;
}

// Starts with one slot holding an unread font, so m_font points to an object even before the first
// selection. m_noFont takes its place for names that cannot be a font file.
TEngravingText::TEngravingText()
{
    m_slots.push_back({});
    m_slots.back().Font = std::make_unique<TEngravingFontV2>();
    m_font = m_slots.back().Font.get();
    m_noFont = std::make_unique<TEngravingFontV2>();
}

TEngravingText::~TEngravingText() = default;

void TEngravingText::ListFontFolder(const QString &folder)
{
    m_listedFolder = folder;
    m_listedFolderOnDisk = FindFileIgnoringCase(folder);
    // Watching begins before the folder is read; the other way round, a change between the two
    // steps would go unnoticed.
    m_folderWatch.Watch(m_listedFolderOnDisk);
    m_folderFiles.clear();
    m_folderExactNames.clear();
    const QStringList entries = QDir(m_listedFolderOnDisk)
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name);
    for (const QString &e : entries) {
        m_folderExactNames.insert(e);
        m_folderFiles.insert(e.toLower(), e); // the first by name wins, as a search by name finds it
    }
}

// Finds the file for a path without regard to upper and lower case, using one folder listing for
// many fonts. An exact name is preferred; otherwise abc.x finds ABC.X. Paths without a plain
// folder and name go to the general search. inListedFolder is set only for a name found in the
// listing, because only that folder is watched.
QString TEngravingText::ResolveFontPath(const QString &path, bool &inListedFolder)
{
    inListedFolder = false;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (slash <= 0 || path.contains(u'\\') || name.isEmpty() || name == u'.' || name == QLatin1String(".."))
        return FindFileIgnoringCase(path);
    const QString folder = path.left(slash);
    bool listedNow = false;
    if (folder != m_listedFolder) {
        ListFontFolder(folder);
        listedNow = true;
    }
    // Runs at most twice: after the folder has been listed in this call, a name still not found
    // ends the search.
    for (;;) {
        if (m_folderExactNames.contains(name)) {
            inListedFolder = true;
            return m_listedFolderOnDisk + u'/' + name;
        }
        const auto found = m_folderFiles.constFind(name.toLower());
        if (found != m_folderFiles.cend()) {
            inListedFolder = true;
            return m_listedFolderOnDisk + u'/' + *found;
        }
        if (listedNow)
            return path; // not there: loading it reports the missing file
        // A name not in the listing may have come since: list the folder again.
        ListFontFolder(folder);
        listedNow = true;
    }
}

// Makes a loaded slot current and newest for the replacement order. The last path must change
// together with m_font, since SelectEngravingFont takes an equal path as proof that the font is
// already current.
void TEngravingText::UseSlot(FontSlot &slot)
{
    slot.LastUse = ++m_useClock;
    m_font = slot.Font.get();
    m_lastFontName = slot.Name;
    m_lastFontPath = slot.Path;
    m_lastError.clear();
}

// Makes the font at this path current, reading it only when no slot holds it unchanged. Throws
// EngravingFontError when the read fails; the new slot is then current but not marked as loaded.
void TEngravingText::LoadEngravingFontFile(const QString &path)
{
    // Inside a text build, a font whose file was looked at in it is taken as
    // it is; so is one looked at in an earlier build while nothing in its
    // folder changed since (one look at the folder per build, not a stat per font).
    std::uint64_t look = 0;
    if (m_pass != 0) {
        for (FontSlot &slot : m_slots)
            if (slot.Loaded && slot.CheckedInPass == m_pass && slot.Path == path) {
                UseSlot(slot);
                return;
            }
        // The folder is looked at once per pass, and only when a font was not already checked in
        // it.
        if (m_lookedInPass != m_pass) {
            m_passLook = m_folderWatch.Look();
            m_lookedInPass = m_pass;
        }
        look = m_passLook;
        for (FontSlot &slot : m_slots)
            if (slot.Loaded && slot.Watched && slot.Look == look && slot.Path == path) {
                slot.CheckedInPass = m_pass;
                UseSlot(slot);
                return;
            }
    }

    // Size and time of change by one stat: a font file changed on disk is read again.
    bool watched = false;
    const QByteArray onDisk = QFile::encodeName(ResolveFontPath(path, watched));
    struct stat st {};
    bool exists = ::lstat(onDisk.constData(), &st) == 0;
    // The folder's queue tells of changes to a plain file of one link only.
    watched = watched && exists && S_ISREG(st.st_mode) && st.st_nlink == 1 && m_folderWatch.Watching();
    // lstat described the link itself; size and time must come from the file it points to, or a
    // change there would go unseen.
    if (exists && S_ISLNK(st.st_mode))
        exists = ::stat(onDisk.constData(), &st) == 0;
    // A missing file gets size -1, which no real file has.
    const qint64 size = exists ? qint64(st.st_size) : -1;
    const qint64 modified = exists ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
    for (FontSlot &slot : m_slots)
        if (slot.Loaded && slot.Path == path && slot.Size == size && slot.Modified == modified) {
            // The file proved unchanged, so the slot is stamped with this pass and look; later
            // calls can then skip the stat.
            slot.CheckedInPass = m_pass;
            slot.Look = look;
            slot.Watched = watched;
            UseSlot(slot);
            return;
        }
    // Set before the read, so a failed font also counts as the last one. Selecting the same path
    // again then returns at once instead of reading and throwing for every character.
    m_lastFontName = path.mid(path.lastIndexOf(u'/') + 1);
    m_lastFontPath = path;
    m_lastError.clear();

    FontSlot *slot = nullptr;
    if (m_slots.size() < CachedFonts) {
        slot = &m_slots.emplace_back();
    } else {
        // With all slots taken, the font unused for the longest time gives way.
        slot = &*std::min_element(m_slots.begin(), m_slots.end(),
                                  [](const FontSlot &a, const FontSlot &b) { return a.LastUse < b.LastUse; });
    }
    // A fresh font object: nothing of the font held before stays.
    slot->Font = std::make_unique<TEngravingFontV2>();
    m_pickCount = 0; // a pick may have named the font this slot held
    slot->Path = path;
    slot->Name = m_lastFontName;
    slot->Size = size;
    slot->Modified = modified;
    // Stays false until the read succeeds, so the searches above do not serve a font that failed.
    slot->Loaded = false;
    slot->LastUse = ++m_useClock;
    slot->CheckedInPass = m_pass;
    slot->Look = look;
    slot->Watched = watched;
    m_font = slot->Font.get();
    m_font->FileName = path;
    try {
        m_font->LoadFromFile();
        slot->Loaded = true;
    } catch (const EngravingFontError &e) {
        m_lastError = QString::fromStdString(e.what());
        throw;
    }
}

// Shortcut for names already selected in this pass with the same font folder; it skips the path
// lookup. Returns false when the caller has to take the long way.
bool TEngravingText::SelectPickedFont(const QString &fontName)
{
    if (m_pass == 0 || m_picksPass != m_pass || Settings.FontFolder != m_pathsFolder)
        return false;
    for (std::size_t i = 0; i < m_pickCount; ++i) {
        const FontPick &pick = m_picks[i];
        if (pick.Name != fontName)
            continue;
        FontSlot &slot = m_slots[pick.Slot];
        // Already the current font: as a selection by path, nothing changes.
        if (m_font != slot.Font.get()) {
            UseSlot(slot);
            m_lastFontName = fontName;
        }
        return true;
    }
    return false;
}

// Remembers name and slot index for SelectPickedFont. Picks of an earlier pass are discarded, and
// outside a pass nothing is remembered.
void TEngravingText::PickCurrentFont(const QString &fontName)
{
    if (m_pass == 0)
        return;
    if (m_picksPass != m_pass) {
        m_picksPass = m_pass;
        m_pickCount = 0;
    }
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        // Only a file looked at in this build: the pick must not skip that look.
        if (m_slots[i].Font.get() != m_font || !m_slots[i].Loaded || m_slots[i].CheckedInPass != m_pass)
            continue;
        // The oldest pick makes room: a text of many fonts only looks names up again.
        FontPick &pick = m_picks[m_pickCount < PickCount ? m_pickCount++ : (m_useClock % PickCount)];
        pick.Name = fontName;
        pick.Slot = i;
        return;
    }
}

// Makes the named font current. Throws for a name without a valid path and for a font that cannot
// be read; while the same font stays selected, a repeated call does not throw again.
void TEngravingText::SelectEngravingFont(const QString &fontName)
{
    if (SelectPickedFont(fontName))
        return;
    // By path, so that a changed font folder is not served the old fonts;
    // the paths of the names asked for are kept while the folder stays.
    if (Settings.FontFolder != m_pathsFolder || m_pathsByName.size() > 4096) {
        m_pathsByName.clear();
        m_pathsFolder = Settings.FontFolder;
        m_pickCount = 0;
    }
    auto known = m_pathsByName.constFind(fontName);
    if (known == m_pathsByName.cend())
        known = m_pathsByName.insert(fontName, EngravingFontPath(Settings.FontFolder, fontName));
    const QString path = *known;
    if (path.isEmpty()) {
        // A name with a folder part names no font: nothing is opened, and
        // its characters draw as those of a missing font.
        const bool again = m_font == m_noFont.get() && m_lastFontName == fontName;
        m_font = m_noFont.get();
        m_lastFontName = fontName;
        // Cleared so that the next valid name, even that of the font used before, is not mistaken
        // for the current one.
        m_lastFontPath.clear();
        if (again)
            return;
        m_lastError = QStringLiteral("not a font file name: ") + fontName;
        throw EngravingFontError(m_lastError.toStdString());
    }
    if (path == m_lastFontPath) {
        PickCurrentFont(fontName);
        return;
    }
    LoadEngravingFontFile(path);
    // Loading leaves the file or slot name here; the name asked for replaces it.
    m_lastFontName = fontName;
    PickCurrentFont(fontName);
}

// Translates a code for fonts with a major version below 4. Within the listed ranges it takes the
// Cp850 byte of the same character: 196, the capital A with diaeresis, becomes 142. Characters
// that Cp850 lacks, and codes outside the ranges, stay as they are, as do codes from 256 up. The
// table is built once, on first use.
std::uint16_t TEngravingText::MapSpecialChar(std::uint16_t code)
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[std::size_t(c)] = std::uint16_t(c);
        t[129] = 192;
        t[130] = 193;
        t[131] = 194;
        auto mapRange = [&](int from, int to) {
            for (int c = from; c <= to; ++c) {
                unsigned char b = 0;
                if (CodePageByte(CodePage::Cp850, CodePageChar(CodePage::Cp1252, std::uint8_t(c)), b))
                    t[std::size_t(c)] = b;
            }
        };
        for (int c : {161, 162, 163, 171, 176, 186, 187})
            mapRange(c, c);
        mapRange(191, 207);
        mapRange(209, 214);
        mapRange(216, 220);
        mapRange(223, 239);
        mapRange(241, 246);
        mapRange(248, 252);
        return t;
    }();
    return code < 256 ? table[code] : code;
}

// With manual kerning on, the two angle brackets are spacing marks: at height 500 they advance by
// 50 and -50. The result can therefore be negative.
std::int32_t EngravingCharWidth(const TEngravingFontV2 &f, char16_t code, std::int32_t height,
                                double letterSpacing, bool manualKerning)
{
    if (manualKerning && code == u'>')
        return height / 10;
    if (manualKerning && code == u'<')
        return -(height / 10);
    const double em = f.UnitsPerEm;
    if (em == 0)
        return 0; // nothing loaded: no width rather than a division by zero
    // Letter spacing adds a share of the width of a space, not of the character itself. Spacing
    // 1.2, a space of 250, height 1000 and 1000 units per em add 50, so an advance of 600 gives a
    // width of 650.
    const double extra = RoundToReal6((letterSpacing - 1) * f.GetAdvance(32) * height / em);
    const std::uint16_t lookup = f.MajorVersion >= 4 ? code : TEngravingText::MapSpecialChar(code);
    return RoundToInt32(extra + f.GetAdvance(lookup) * height / em);
}

// Leaves the named font selected, and passes on the EngravingFontError of a failed selection.
std::int32_t TEngravingText::GetEngravingCharWidth(char16_t code, const QString &fontName, std::int32_t height,
                                                   double letterSpacing)
{
    SelectEngravingFont(fontName);
    return EngravingCharWidth(*m_font, code, height, letterSpacing, Settings.ManualKerning);
}

// Collects each character once; spaces, control characters and 0 have nothing to draw and are not
// reported.
void TEngravingText::NoteMissing(char16_t ch) const
{
    const QChar c(ch);
    if (ch == 0 || c.isSpace() || c.category() == QChar::Other_Control || m_missing.contains(c))
        return;
    m_missing += c;
}

void TEngravingText::NoteMissingCharacters(const TBMJob &job)
{
    for (int k = 1; k < job.Count(); ++k) {
        const TBMObject &o = job.Items(k);
        // An empty point list only means that the strokes are not built yet, so it is no sign of a
        // missing glyph.
        if (o.Kind != ObjectKind::Character || IsTrueTypeCharacter(o) || o.Points.empty() || HasPenDownPoint(o))
            continue;
        const char16_t ch = FirstChar(o);
        if (!(Settings.ManualKerning && (ch == u'<' || ch == u'>')))
            NoteMissing(ch);
    }
}

void TEngravingText::BuildCharStrokes(TBMObject &o, const TEngravingFontV2 &font) const
{
    const char16_t ch = FirstChar(o);
    const bool bracket = Settings.ManualKerning && (ch == u'<' || ch == u'>');
    const std::uint16_t code = font.MajorVersion < 4 ? MapSpecialChar(ch) : ch;
    // These tests also guard GlyphRunner, which reads stroke 0 and divides by UnitsPerEm without
    // checking. Brackets used as kerning marks stay invisible on purpose and are not noted as
    // missing.
    if (ch == 0 || bracket || font.GetStrokeCount(code) < 1 || font.UnitsPerEm == 0) {
        if (!bracket)
            NoteMissing(ch);
        AppendMissingGlyph(o);
        return;
    }
    GlyphRunner(o, font, code, Settings).Run();
}

// Builds the strokes of all engraving characters in the group of the given object, which may be
// any member. Characters that already have points keep them, so a changed character must have its
// list emptied first.
void TEngravingText::BuildTextStrokes(TBMJob &job, const TBMObject &object, bool throwFontErrors)
{
    const TextPass pass(*this);
    const std::int32_t group = object.Group;
    for (int k = 1; k < job.Count(); ++k) {
        TBMObject &o = job.Items(k);
        if (o.Kind != ObjectKind::Character || o.Group != group || IsTrueTypeCharacter(o))
            continue;
        const std::int32_t top = o.YL, bottom = o.YR, h = o.Size;
        if (IsSuperscript(o)) {
            // Size and box are changed only while the strokes are built. With height 1000, size
            // factor 0.6, position 0.4 and ScaleY 1, a bottom of 5000 gives size 600 and bottom
            // 4600.
            o.Size = RoundToInt32(Settings.UpCharSize * h);
            o.YR = RoundToInt32(bottom - o.ScaleY * Settings.UpCharPos * h);
        } else if (IsSubscript(o)) {
            o.Size = RoundToInt32(Settings.DownCharSize * h);
            o.YL = RoundToInt32(top + o.ScaleY * Settings.DownCharPos * h);
            // Uses the reduced size and the moved top set just before, so the order counts: top
            // 4500 and size 600 give bottom 5100.
            o.YR = RoundToInt32(o.ScaleY * o.Size + o.YL);
        }
        // Puts the box and size back however the loop body ends, also when a font error is thrown
        // on. Otherwise each build would shrink the character further.
        struct Restore {
            TBMObject &o;
            std::int32_t top, bottom, h;
            bool on;
            ~Restore()
            {
                if (on) {
                    o.YL = top;
                    o.YR = bottom;
                    o.Size = h;
                }
            }
        } restore{o, top, bottom, h, IsSuperscript(o) || IsSubscript(o)};

        try {
            SelectEngravingFont(o.FontName);
        } catch (const EngravingFontError &) {
            if (throwFontErrors)
                throw;
            // Drawn from what could be read: as a rule, missing glyphs.
        }
        if (o.Points.empty()) {
            BuildCharStrokes(o, *m_font);
            if (IsUnderlined(o)) {
                // The size and bottom are still the reduced ones here, so a raised or lowered
                // character gets its line at its own level.
                const std::int32_t y = RoundToInt32(o.YR + Settings.UnderlinePos * o.ScaleY * o.Size);
                // The transform applies the width factor later, so it is taken out here: a box 300
                // wide with ScaleX 1.5 gives a line of 200.
                const double width = o.ScaleX != 0 ? (o.XR - o.XL) / o.ScaleX : double(o.XR - o.XL);
                o.AddPoint({o.XL, y}, 0);
                o.AddPoint({RoundToInt32(o.XL + width), y}, 1);
            }
        }
    }
}

bool HasPenDownPoint(const TBMObject &object)
{
    return std::any_of(object.Points.begin(), object.Points.end(), [](const TPolyPoint &p) { return p.Flag == 1; });
}

// Fills the profile with the outermost x of the character in each horizontal band: the largest for
// side 1, the smallest otherwise. Bands with nothing in them keep the empty mark, as do all bands
// when there are fewer than two points or the band height comes out as 0.
bool TEngravingText::BuildKerningProfile(const TBMObject &o, std::vector<std::int32_t> &profile, int bands,
                                         int side, const TBMJob *job) const
{
    const bool right = side == 1;
    profile.assign(std::size_t(std::max(bands, 0)), right ? -ProfileEmpty : ProfileEmpty);
    KerningDump dump(Settings);
    dump.Line(QStringLiteral("Zeichen : %1").arg(o.GroupIndex));
    dump.Line(QString(36, QLatin1Char('=')));
    dump.Line(QString());

    const std::int32_t left = o.UXL;
    const std::int32_t origin = o.UYL - 150;
    // The layout box is extended by 150 units above and below for strokes that reach past it. A
    // box 1500 high with 90 bands gives 1800 / 90 = 20 units per band.
    const std::int32_t bandHeight = bands > 0 ? (o.UYR - o.UYL + 300) / bands : 0;
    if (bandHeight > 0 && o.PointCount() > 1) {
        std::vector<TPolyPoint> pts(std::size_t(o.PointCount()));
        for (int i = 1; i <= o.PointCount(); ++i) {
            TPoint p;
            std::uint8_t flag = 0;
            o.GetTransformedPointNoLinks(i, p, flag, job);
            pts[std::size_t(i - 1)] = {p.X, p.Y, flag};
        }
        auto take = [&](int b, std::int32_t x) {
            std::int32_t &e = profile[std::size_t(b)];
            e = right ? std::max(e, x) : std::min(e, x);
        };
        // x where the segment meets the line y, measured from the layout box's left edge.
        auto xAt = [&](const TPolyPoint &a, const TPolyPoint &c, double y) {
            // The two points must differ in y. The callers ensure this: one end lies in the band
            // and the other outside, or the ends lie on opposite sides of it.
            const double rel = (a.X - left) + double(c.X - a.X) * (y - a.Y) / double(c.Y - a.Y);
            return RoundToInt32(rel) + left;
        };
        for (std::size_t k = 1; k < pts.size(); ++k) {
            const TPolyPoint &p1 = pts[k - 1], &p2 = pts[k];
            for (int b = 0; b < bands; ++b) {
                const std::int32_t lo = origin + b * bandHeight;
                // Both limits belong to the band and the next begins one unit lower, so an integer
                // y falls into one band only.
                const std::int32_t hi = lo + bandHeight - 1;
                const bool in1 = p1.Y >= lo && p1.Y <= hi;
                const bool in2 = p2.Y >= lo && p2.Y <= hi;
                if (in1 && in2) {
                    if (p2.Flag == 1) {
                        take(b, p1.X);
                        take(b, p2.X);
                    }
                } else if (in1 || in2) {
                    const TPolyPoint &inside = in1 ? p1 : p2;
                    const TPolyPoint &outside = in1 ? p2 : p1;
                    // A straight piece has its extremes at its ends, so the inside point and the
                    // crossing of the border towards the outside point are enough.
                    take(b, xAt(p1, p2, outside.Y < lo ? lo : hi));
                    take(b, inside.X);
                } else if ((p1.Y < lo && p2.Y > hi) || (p2.Y < lo && p1.Y > hi)) {
                    take(b, xAt(p1, p2, lo));
                    take(b, xAt(p1, p2, hi));
                }
            }
        }
    }

    dump.Line(QStringLiteral(" "));
    dump.Line(QStringLiteral(" "));
    dump.Line(QStringLiteral("Gesamte Tabelle"));
    for (std::int32_t e : profile)
        dump.Line(QString::number(e));
    dump.Save();
    return true;
}

// Closes the gaps of a text line by line, by the font's pair table or else by comparing the
// outlines. It works on characters whose strokes exist, and changes only their XL and XR and a
// flag of the header.
void TEngravingText::KernText(TBMJob &job, TBMObject &header)
{
    const TextPass pass(*this);
    // A text already kerned by pairs carries this flag; with self kerning on, it is not moved a
    // second time.
    if (header.TextFlags.Has(PairKernedTextFlag) && Settings.SelfKerning)
        return;

    // The text's characters in job order.
    std::vector<TBMObject *> members;
    for (int k = 0; k < job.Count(); ++k) {
        TBMObject &o = job.Items(k);
        if (o.Group == header.Group && header.Group != 0 && o.Kind != ObjectKind::DataHeader)
            members.push_back(&o);
    }
    // Looks a character up by its number in the text and returns the size of the list when there
    // is none. The right partner is searched behind the left one in job order.
    auto find = [&](std::int32_t number, std::size_t from) -> std::size_t {
        for (std::size_t k = from; k < members.size(); ++k)
            if (members[k]->GroupIndex == number)
                return k;
        return members.size();
    };
    auto blocked = [](QChar c) {
        const std::uint16_t b = Ansi(c);
        return b == ' ' || b == '-' || b == '<' || b == '>' || b == '|';
    };

    std::int32_t base = 0;
    for (int n = 0; n < header.Lines.size(); ++n) {
        const QString line = header.Lines[n];
        const std::int32_t length = std::int32_t(line.size());
        // Sum of the corrections in this line so far. Each character moves left by all of them,
        // also one whose own pair is not kerned.
        std::int32_t shift = 0;
        for (std::int32_t p = 1; p < length; ++p) {
            const std::size_t li = find(base + p, 0);
            if (li == members.size())
                continue;
            const std::size_t ri = find(base + p + 1, li + 1);
            if (ri == members.size())
                continue;
            TBMObject &l = *members[li];
            TBMObject &r = *members[ri];
            // Pairs of different height, pairs with a space, hyphen, bar or bracket, and
            // characters with nothing drawn keep their distance.
            const bool kern = std::trunc(l.ScaleY * l.Size) == std::trunc(r.ScaleY * r.Size) &&
                              !blocked(line[p - 1]) && !blocked(line[p]) && HasPenDownPoint(l) &&
                              HasPenDownPoint(r);
            if (kern) {
                bool pairKerning = false;
                if (!IsTrueTypeCharacter(l)) {
                    try {
                        SelectEngravingFont(l.FontName);
                    } catch (const EngravingFontError &) {
                        // Kerned by profile below, like a font without pairs.
                    }
                    pairKerning = m_font->MajorVersion >= 4 && m_font->UnitsPerEm != 0;
                }
                if (pairKerning) {
                    header.TextFlags.Include(PairKernedTextFlag);
                    const std::int32_t k = m_font->GetKerning(Ansi(line[p - 1]), Ansi(line[p]));
                    const double s = header.CharSpacing * l.ScaleX * l.Size / m_font->UnitsPerEm;
                    const double tools = (l.EngraveParams.TOOLWIDTH + double(r.EngraveParams.TOOLWIDTH)) / 2;
                    // A negative pair value closes the gap, while half of each tool width opens
                    // it. With s = 0.5, a pair value of -60 and 20 for the tools, shift grows by
                    // 20, and the right character moves 20 to the left.
                    shift -= RoundToInt32(s * (k + tools));
                } else {
                    std::vector<std::int32_t> lp, rp;
                    BuildKerningProfile(l, lp, KerningBands, 1, &job);
                    BuildKerningProfile(r, rp, KerningBands, 0, &job);
                    // Bands where one character has nothing say nothing about the gap.
                    bool any = false;
                    std::int64_t gap = 0;
                    for (int b = 0; b < KerningBands; ++b) {
                        if (lp[std::size_t(b)] == -ProfileEmpty || rp[std::size_t(b)] == ProfileEmpty)
                            continue;
                        const std::int64_t d = std::int64_t(rp[std::size_t(b)]) - lp[std::size_t(b)];
                        // The narrowest place decides, so that the outlines do not touch anywhere.
                        // The flag is needed because a gap of 0 or below is a valid result.
                        gap = any ? std::min(gap, d) : d;
                        any = true;
                    }
                    double boxHeight = l.UYR - l.UYL;
                    if ((n > 0 || IsTrueTypeCharacter(l)) && l.LineSpacing > 0)
                        boxHeight /= l.LineSpacing;
                    // A fifth of the height, times the character spacing, is left between the
                    // outlines. Height 1000 and spacing 1 give 200, so a gap of 260 adds 60 to
                    // shift; a gap already smaller is not widened.
                    const double target = l.CharSpacing * 0.2 * boxHeight;
                    if (any && double(gap) > target)
                        shift += std::int32_t(gap - std::int64_t(std::trunc(target)));
                }
            }
            r.XL -= shift;
            r.XR -= shift;
            // members holds pointers into the job, so the callback must not remove its objects.
            if (ProcessPendingMessages)
                ProcessPendingMessages();
        }
        const bool centred = header.TextFlags.Has(8);
        const bool rightAligned = header.TextFlags.Has(10);
        if (centred || rightAligned) {
            // Moves the whole line back so that its alignment holds. After a shift of 60, centred
            // text goes 30 to the right, while right-aligned text goes the full 60 and its last
            // character ends where it was.
            const std::int32_t move = centred ? shift / 2 : shift;
            for (std::int32_t number = base + 1; number <= base + length; ++number) {
                const std::size_t k = find(number, 0);
                if (k == members.size())
                    continue;
                members[k]->XL += move;
                members[k]->XR += move;
            }
        }
        // Character numbers run on through the lines: after a first line of 5, the first pair of
        // the second line is 6 and 7.
        base += length;
    }
}

// One instance for the program, created on first use; all callers share its settings, current font
// and cache.
TEngravingText &EngravingText()
{
    static TEngravingText instance;
    return instance;
}

} // namespace lx
