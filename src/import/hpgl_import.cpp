/*
 * Turns the bytes of an HPGL plot into model objects in a single forward pass. Run finds the
 * start, then repeatedly reads a two-letter command and lets Execute read its numbers and act on
 * them, with m_pos as the shared read position. Moves meet in AddSegment, which extends the
 * current polyline or starts another; circles and labels are appended as objects of their own. Pen
 * state, coordinate mode, position and character size carry over from command to command, so the
 * order of the data decides the result. A number that does not convert, or a coordinate beyond 32
 * bits, ends the reading with an exception.
 */
#include "import/hpgl_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "import/import_error.h"
#include "model/bm_job.h"
#include "platform/code_page.h"
#include "settings/progress_reporter.h"

namespace lx {

namespace {

constexpr TColor kZoomMoveColor = 255; // red

// Holds the state of one reading. Run moves the objects out and resets nothing, so a reader serves
// for one call.
class HpglReader {
public:
    HpglReader(const QByteArray &data, const TBMObject &defaults, const THpglImportSettings &settings,
               ProgressReporter *progress)
        : m_data(data), m_defaults(defaults), m_settings(settings), m_progress(progress),
          m_group(settings.FirstGroup)
    {
        // Before any SI a label takes the default object's character height.
        m_charHeight = defaults.Size;
        // The width starts from Size as well: with Size 300 and no SI, a label of 4 bytes becomes
        // 1200 wide.
        m_charWidth = defaults.Size;
    }

    THpglImport Run()
    {
        // Started stays false when there is no start, which tells such data apart from a plot that
        // merely draws nothing.
        THpglImport result;
        if (!SeekStart())
            return result;
        result.Started = true;
        // Gives m_line an object before the first command, because AddSegment dereferences it
        // without a check.
        StartPolyline();
        qsizetype polled = 0;
        while (!AtEnd()) {
            m_commandStart = m_pos;
            const QByteArray command = ReadCommand();
            Execute(command);
            // Counts bytes consumed, not commands, so a plot of many short commands does not poll
            // after each one. On Cancel the objects read so far are still returned, with Cancelled
            // set.
            if (m_progress && m_pos - polled >= 16384) {
                polled = m_pos;
                m_progress->SetPosition(int(std::min<qsizetype>(m_pos, std::numeric_limits<int>::max())));
                if (m_progress->PollCancel()) {
                    result.Cancelled = true;
                    break;
                }
            }
        }
        // No pen-up move follows the last polyline, so its width, height and anchor are set here.
        FinishPolyline();
        // Pen-up moves leave polylines without points: they are not kept.
        for (auto &o : m_objects)
            if (o->Kind != ObjectKind::Polyline || o->PointCount() > 0)
                result.Objects.push_back(std::move(o));
        result.TextGroups = std::move(m_textGroups);
        return result;
    }

private:
    bool AtEnd() const { return m_pos >= m_data.size(); }
    char Read() { return m_data[m_pos++]; }

    static bool IsNumberChar(char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }
    // Lower-case letters do not qualify, so SkipSeparators passes over them like commas and
    // semicolons.
    static bool Qualifies(char c) { return IsNumberChar(c) || (c >= 'A' && c <= 'Z'); }
    bool NextIsNumberChar() const { return !AtEnd() && IsNumberChar(m_data[m_pos]); }

    // Separators up to the next sign, point, digit or upper-case letter.
    void SkipSeparators()
    {
        while (!AtEnd() && !Qualifies(m_data[m_pos]))
            ++m_pos;
    }

    // Drops everything before the first "I", which must have a byte after it. Reading resumes at
    // the "I" itself, so "IN" goes through Execute as an unknown command.
    bool SeekStart()
    {
        const qsizetype i = m_data.indexOf('I');
        if (i < 0 || i + 1 >= m_data.size())
            return false;
        m_pos = i;
        return true;
    }

    QByteArray ReadTwo()
    {
        QByteArray two;
        while (two.size() < 2 && !AtEnd())
            two.append(Read());
        return two;
    }

    // Takes at least one byte whenever data is left, so the loop in Run moves forward.
    QByteArray ReadCommand()
    {
        QByteArray command = ReadTwo();
        // A label ends directly behind its semicolon, so a line break there has not been skipped
        // yet and would be taken for a command.
        if (command == "\r\n")
            command = ReadTwo();
        // Label text may begin with blanks or lower-case letters, which SkipSeparators would
        // swallow.
        if (command == "LB")
            return command;
        SkipSeparators();
        return command;
    }

    [[noreturn]] void Fail(qsizetype offset) const
    {
        throw ImportFileError(ImportFileError::Reason::BadNumber, offset);
    }

    // Leaves m_pos on the next number, upper-case letter or the end, so NextIsNumberChar then
    // tells whether another parameter follows. The semicolon is skipped too: "PA1,2;3,4" gives two
    // pairs. A missing number is an empty token and fails like a malformed one.
    double ReadNumber()
    {
        const qsizetype start = m_pos;
        while (NextIsNumberChar())
            ++m_pos;
        const char *first = m_data.constData() + start;
        const char *last = m_data.constData() + m_pos;
        SkipSeparators();
        // Tokens hold only digits, signs and points; one that does not
        // convert whole ("10-20", ".", "+-1") is refused.
        if (first < last && *first == '+' && last - first > 1 && first[1] != '+' && first[1] != '-')
            ++first;
        double v = 0;
        const auto [end, error] = std::from_chars(first, last, v);
        if (error != std::errc() || end != last || !std::isfinite(v) || std::fabs(v) > 1e12)
            Fail(start);
        return v;
    }

    // Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2. The range is
    // checked before the cast, which is undefined for values that do not fit; the negated test
    // also catches NaN. The error gives the start of the command, as the value may be a sum of
    // several numbers.
    std::int32_t Round(double v) const
    {
        const double r = std::nearbyint(v);
        if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
            throw ImportFileError(ImportFileError::Reason::BadNumber, m_commandStart);
        return std::int32_t(r);
    }

    void SkipNumbers()
    {
        while (NextIsNumberChar())
            ReadNumber();
    }

    // Moves past the semicolon but leaves it out of the text; without one, the rest of the data is
    // taken.
    QByteArray ReadUpToSemicolon()
    {
        const qsizetype end = m_data.indexOf(';', m_pos);
        const qsizetype stop = end < 0 ? m_data.size() : end;
        QByteArray text = m_data.mid(m_pos, stop - m_pos);
        m_pos = end < 0 ? m_data.size() : end + 1;
        return text;
    }

    void Execute(const QByteArray &command)
    {
        // Cleared for every command, so only a polyline started during ZM takes the red colour.
        m_zoomMove = false;
        if (command.size() < 2)
            return;
        if (command == "PA" || command == "PR" || command == "PU" || command == "PD") {
            // PU and PD change only the pen and keep the absolute or relative mode. Without
            // numbers no polyline is split, since only a pen-up move does that.
            if (command == "PA")
                m_absolute = true;
            else if (command == "PR")
                m_absolute = false;
            else
                m_penDown = command == "PD";
            while (NextIsNumberChar())
                Pair();
        } else if (command == "CI") {
            // Without a radius there is no circle to draw.
            if (NextIsNumberChar())
                Circle(ReadNumber());
        } else if (command == "SP") {
            if (NextIsNumberChar())
                ReadNumber();
        } else if (command == "SI") {
            if (NextIsNumberChar()) {
                const double w = ReadNumber();
                const double h = ReadNumber();
                // "SI0.3,0.4" gives a width of 300 and a height of 280. Both numbers are needed
                // once the first is there.
                m_charWidth = w * 1000;
                m_charHeight = h * 1000 * 0.7;
            }
        } else if (command == "LB") {
            Label(ReadUpToSemicolon());
        } else if (command == "AA") {
            const double x = ReadNumber();
            const double y = ReadNumber();
            const double a = ReadNumber();
            // The fourth number is optional and has no effect, but it must still convert.
            if (NextIsNumberChar())
                ReadNumber();
            Arc(x, y, a);
        } else if (command == "ZM") {
            const double x = ReadNumber();
            const double y = ReadNumber();
            const double z = ReadNumber();
            ZoomMove(x, y, z);
        } else if (command[0] == '!') {
            if (!AtEnd())
                ++m_pos;
            SkipSeparators();
            SkipNumbers();
        } else if (command[0] == '%') {
            // Skips to the semicolon, so letters in between are not read as commands.
            ReadUpToSemicolon();
        } else {
            // The numbers of unknown commands are converted as well, so a malformed one fails here
            // too.
            SkipNumbers();
        }
    }

    // With a factor of 2.54, "PU0,0;PD100,0;" sets the position to (0, 0), then draws to (254, 0).
    // The very first pair only sets the position, even with the pen down, so no line runs in from
    // the origin.
    void Pair()
    {
        const double x = ReadNumber() * m_settings.UnitFactor;
        const double y = -(ReadNumber() * m_settings.UnitFactor);
        if (m_absolute) {
            m_cx = x;
            m_cy = y;
        } else {
            m_cx += x;
            m_cy += y;
        }
        if (!(m_firstPair && !m_penDown))
            AddSegment(m_sx, m_sy, m_cx, m_cy);
        m_sx = m_cx;
        m_sy = m_cy;
        // Zero after an absolute pair; ZoomMove adds these offsets to its target.
        m_dx = x - m_cx;
        m_dy = y - m_cy;
        m_firstPair = false;
    }

    void StartPolyline()
    {
        auto o = std::make_unique<TBMObject>();
        TBMJob::CopyObject(m_defaults, *o);
        o->Kind = ObjectKind::Polyline;
        // The colour is fixed when the polyline starts; later segments keep it, whichever command
        // draws them.
        o->FillColor = m_zoomMove ? kZoomMoveColor : m_settings.Color;
        o->Rotation = m_settings.Rotation;
        o->Marked = 1;
        o->Group = 0;
        o->FreePoints();
        o->ClearLines();
        // m_objects owns the polyline. The raw pointer survives growth of the vector, because only
        // the unique_ptr moves.
        m_line = o.get();
        m_objects.push_back(std::move(o));
    }

    void FinishPolyline()
    {
        if (m_line && m_line->PointCount() > 0) {
            m_line->Width = m_line->XR - m_line->XL;
            m_line->Height = m_line->YR - m_line->YL;
            m_line->UXL = m_line->XL;
            m_line->UYL = m_line->YL;
            m_line->UXR = m_line->XR;
            m_line->UYR = m_line->YR;
            m_line->UpdateAnchorPoint();
        }
    }

    // A pen-up move closes the current polyline and opens an empty one, which Run drops if nothing
    // is drawn into it.
    void AddSegment(double x1, double y1, double x2, double y2)
    {
        if (!m_penDown || m_firstPair) {
            FinishPolyline();
            StartPolyline();
            return;
        }
        const TPoint a{Round(x1), Round(y1)};
        const TPoint b{Round(x2), Round(y2)};
        TBMObject &o = *m_line;
        // The first point sets the extents, so values from before cannot widen them.
        if (o.PointCount() == 0) {
            o.XL = o.XR = a.X;
            o.YL = o.YR = a.Y;
        }
        // Both ends are passed on for each segment, so a corner between two segments goes to
        // AddPoint twice.
        for (const TPoint &p : {a, b}) {
            o.AddPoint(p, 1);
            o.XL = std::min(o.XL, p.X);
            o.XR = std::max(o.XR, p.X);
            o.YL = std::min(o.YL, p.Y);
            o.YR = std::max(o.YR, p.Y);
        }
    }

    // Drawn around the current position whatever the pen state; the position and the open polyline
    // stay as they are.
    void Circle(double r)
    {
        const double d = 2 * r * m_settings.UnitFactor;
        auto o = std::make_unique<TBMObject>();
        TBMJob::CopyObject(m_defaults, *o);
        o->Kind = ObjectKind::Circle;
        o->Marked = 1;
        o->Group = 0;
        o->Width = o->Height = Round(d);
        o->XL = Round(m_cx - o->Width / 2.0);
        o->YL = Round(m_cy - o->Height / 2.0);
        // Derived from the rounded left edge, so the extents match Width exactly: diameter 5
        // around x = 10 gives 8 to 13.
        o->XR = o->XL + o->Width;
        o->YR = o->YL + o->Height;
        o->UXL = o->XL;
        o->UYL = o->YL;
        o->UXR = o->XR;
        o->UYR = o->YR;
        o->AnchorPos = 1;
        o->UpdateAnchorPoint();
        o->FreePoints();
        o->ClearLines();
        m_objects.push_back(std::move(o));
    }

    // Builds a header with the whole text at index 0, then one character object per byte from
    // index 1, all in one new group. An empty label still makes a header and uses up a group
    // number.
    void Label(const QByteArray &text)
    {
        const std::int32_t group = m_group++;
        auto header = std::make_unique<TBMObject>();
        TBMJob::CopyObject(m_defaults, *header);
        header->Kind = ObjectKind::DataHeader;
        header->Marked = 1;
        header->ClearLines();
        header->ClearQuantities();
        header->FreePoints();
        header->AddLine(FromAnsi(text));
        header->Height = Round(m_charHeight);
        header->Width = Round(text.size() * m_charWidth);
        header->Size = Round(m_charHeight);
        header->Group = group;
        header->GroupIndex = 0;
        header->TextFlags.Exclude(0);
        header->TextFlags.Include(1);
        header->TextFlags.Include(3);
        header->XL = Round(m_cx);
        header->YR = Round(m_cy);
        // Model y runs down, so the text stands above the pen position.
        header->YL = header->YR - header->Size;
        header->XR = header->XL + header->Width;
        header->UXL = header->XL;
        header->UYL = header->YL;
        header->UXR = header->XR;
        header->UYR = header->YR;
        header->UpdateAnchorPoint();
        const TBMObject &h = *header;
        std::vector<std::unique_ptr<TBMObject>> chars;
        for (qsizetype i = 0; i < text.size(); ++i) {
            auto c = std::make_unique<TBMObject>();
            TBMJob::CopyObject(h, *c);
            c->Kind = ObjectKind::Character;
            c->Marked = 1;
            c->ClearLines();
            c->AddLine(FromAnsi(text.mid(i, 1)));
            c->Group = group;
            c->GroupIndex = std::int32_t(i + 1);
            c->Size = h.Size;
            c->FontName = m_defaults.FontName;
            c->FontType = m_defaults.FontType;
            c->Rotation = 0;
            c->Slant = 0;
            c->AnchorPos = 7;
            c->TextFlags.Include(1);
            c->TextFlags.Include(4);
            c->TextFlags.Include(5);
            c->TextOption = 0;
            c->GroupOption = 1;
            c->FreePoints();
            chars.push_back(std::move(c));
        }
        m_objects.push_back(std::move(header));
        for (auto &c : chars)
            m_objects.push_back(std::move(c));
        m_textGroups.push_back(group);
    }

    // Positions are centre minus r times (cos phi, sin phi), hence the half turn added when the
    // pen is right of the centre. With factor 1, centre (0, 0), pen at (100, 0) and 90 degrees,
    // phi goes from pi to pi/2 and the pen ends at (0, -100), which is up in the plot.
    void Arc(double x, double y, double degrees)
    {
        const double cx = x * m_settings.UnitFactor;
        const double cy = -(y * m_settings.UnitFactor);
        const double sweep = degrees * std::numbers::pi / 180;
        const double ddx = m_cx - cx;
        const double ddy = m_cy - cy;
        const double r = std::hypot(ddx, ddy);
        double phi;
        if (ddx == 0)
            phi = ddy >= 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
        else
            phi = std::atan(ddy / ddx) + (ddx > 0 ? std::numbers::pi : 0);
        // The arc only moves the pen; its end is what counts, so a huge
        // radius needs no more steps than the float arithmetic can tell apart.
        const double steps = std::min(std::floor(r / 100) + 2, 100000.0);
        const int n = int(steps);
        for (int i = 0; i <= n; ++i) {
            m_cx = Round(cx - r * std::cos(phi));
            m_cy = Round(cy - r * std::sin(phi));
            phi -= sweep / n;
        }
        // The next line starts at the end of the arc.
        m_sx = m_cx;
        m_sy = m_cy;
    }

    void ZoomMove(double x, double y, double z)
    {
        m_zoomMove = true;
        double tx = m_dx + x * m_settings.UnitFactor;
        double ty = m_dy - y * m_settings.UnitFactor;
        if (!m_absolute) {
            tx += m_cx;
            ty += m_cy;
        }
        // The pen state set by z stays in force for the commands that follow.
        m_penDown = z != 0;
        AddSegment(m_sx, m_sy, tx, ty);
        m_firstPair = false;
        m_sx = Round(tx);
        m_sy = Round(ty);
    }

    // References, not copies: data, defaults and settings must outlive the reader.
    const QByteArray &m_data;
    const TBMObject &m_defaults;
    const THpglImportSettings &m_settings;
    ProgressReporter *m_progress;
    qsizetype m_pos = 0;
    qsizetype m_commandStart = 0;

    bool m_absolute = true;
    bool m_penDown = false;
    bool m_firstPair = true;
    bool m_zoomMove = false;
    // CI, LB and AA work from m_cx, m_cy; the next line starts at m_sx, m_sy.
    double m_cx = 0, m_cy = 0, m_sx = 0, m_sy = 0, m_dx = 0, m_dy = 0;
    double m_charWidth = 0, m_charHeight = 0;
    std::int32_t m_group;
    TBMObject *m_line = nullptr;
    std::vector<std::unique_ptr<TBMObject>> m_objects;
    std::vector<std::int32_t> m_textGroups;
};

} // namespace

THpglImport ReadHpglPlot(const QByteArray &plot, const TBMObject &defaults, const THpglImportSettings &settings,
                         ProgressReporter *progress)
{
    HpglReader reader(plot, defaults, settings, progress);
    return reader.Run();
}

} // namespace lx
