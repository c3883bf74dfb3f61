#include "import/dxf_import.h"

#include <QFile>
#include <QStringDecoder>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "editor/editor_state.h"
#include "files/job_file_fonts.h"
#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "import/curve_flattening.h"
#include "import/import_budget.h"
#include "import/import_error.h"
#include "import/imported_drawing.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/code_page.h"
#include "platform/notifier.h"
#include "platform/user_file_read.h"
#include "settings/program_option.h"

namespace lx {

namespace {

using Reason = ImportFileError::Reason;

constexpr double kClamp = 1e10;              // drawing values beyond are taken as this
constexpr int kMaxInsertDepth = 16;
constexpr double kMaxArcSteps = 1 << 22;
constexpr double kBulgeStep = 0.1;           // radians between the points of a bulge
constexpr std::size_t kMaxLineLength = DL_DXF_MAXLINE - 1; // carriage return included

// ---- the check before dxflib sees the file ----

bool IsRealCode(int c)
{
    return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469)
           || (c >= 1010 && c <= 1059);
}

bool IsIntegerCode(int c)
{
    return (c >= 60 && c <= 79) || (c >= 90 && c <= 99) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289)
           || (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 420 && c <= 429) || (c >= 440 && c <= 449)
           || (c >= 1060 && c <= 1071);
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

template <class T> bool Converts(std::string_view s, T &v)
{
    s = Trimmed(s);
    // A plus sign is allowed; from_chars refuses it.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    return error == std::errc() && end == s.data() + s.size();
}

bool IsReal(std::string_view s)
{
    double v = 0;
    return Converts(s, v) && std::isfinite(v);
}

bool IsInteger(std::string_view s)
{
    std::int64_t v = 0;
    if (Converts(s, v))
        return true;
    // Some writers put integer groups with a decimal point.
    double d = 0;
    return Converts(s, d) && std::isfinite(d) && std::fabs(d) < 2147483648.0;
}

// The lines of the file, and the line a byte offset lies in (1-based).
class LineIndex {
public:
    explicit LineIndex(const QByteArray &data)
    {
        m_starts.push_back(0);
        for (qsizetype i = 0; i < data.size(); ++i)
            if (data[i] == '\n')
                m_starts.push_back(i + 1);
        if (!data.isEmpty() && data.back() == '\n')
            m_starts.pop_back();
    }
    qsizetype Count() const { return m_starts.size(); }
    qsizetype Start(qsizetype i) const { return m_starts[i]; }
    std::int64_t LineAt(std::int64_t offset) const
    {
        if (offset < 0)
            return Count();
        return std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin();
    }

private:
    std::vector<qsizetype> m_starts;
};

// The items a count group counts, where dxflib takes memory for as many as
// the count says (zero-filled) before it reads them: a polyline's vertices,
// a spline's knots, control points (their weights kept beside them) and fit
// points, a leader's vertices; the groups of those codes after the count in
// its entity. A hatch's counts (loops, edges, a spline edge's knots and
// control points) are held to every group after them in the entity.
struct CountedItems {
    int First = -1, Second = -1; // codes; -1 for First: every group
};

bool IsCountOf(std::string_view entity, int code, CountedItems &items)
{
    items = {};
    if (entity == "LWPOLYLINE" && code == 90)
        items.First = 10;
    else if (entity == "SPLINE" && code == 72)
        items.First = 40;
    else if (entity == "SPLINE" && code == 73)
        items = {10, 41};
    else if (entity == "SPLINE" && code == 74)
        items.First = 11;
    else if (entity == "LEADER" && code == 76)
        items.First = 10;
    else
        return entity == "HATCH" && (code == 91 || code == 93 || code == 95 || code == 96);
    return true;
}

// The groups of the entity being checked, of the codes counts count.
class EntityTally {
public:
    using Seen = std::array<std::int64_t, 5>; // codes 10, 11, 40, 41, then every group

    void Add(int code)
    {
        if (const int s = Slot(code); s >= 0)
            ++m_seen[std::size_t(s)];
        ++m_seen[4];
    }
    const Seen &Now() const { return m_seen; }
    // The groups of code (every group for -1) since before was taken.
    std::int64_t Since(const Seen &before, int code) const
    {
        const std::size_t s = code < 0 ? 4 : std::size_t(Slot(code));
        return m_seen[s] - before[s];
    }
    void Reset() { m_seen = {}; }

private:
    static int Slot(int code)
    {
        switch (code) {
        case 10: return 0;
        case 11: return 1;
        case 40: return 2;
        case 41: return 3;
        default: return -1;
        }
    }
    Seen m_seen{};
};

struct PendingCount {
    qsizetype ValueLine = 0;
    std::int64_t Value = 0; // as dxflib reads it
    CountedItems Items;
    EntityTally::Seen Before{};
};

// The count as dxflib reads it: strtol's digits, cut to an int.
std::int64_t DxflibInteger(std::string_view value)
{
    const std::string text(value);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Each count of the entity just checked that asks for more items than the
// entity carries is written down to that number, right-aligned in its own
// line's width, so that dxflib's memory and time follow the entity instead
// of its count, and the lines keep their offsets. dxflib reads the same
// items either way: it never keeps more than are there.
void BoundCounts(std::vector<PendingCount> &pending, const EntityTally &tally, const QByteArray &data,
                 const LineIndex &lines, std::string &text)
{
    for (const PendingCount &p : pending) {
        std::int64_t items = tally.Since(p.Before, p.Items.First);
        if (p.Items.Second >= 0)
            items = std::max(items, tally.Since(p.Before, p.Items.Second));
        if (p.Value <= items)
            continue;
        const qsizetype start = lines.Start(p.ValueLine);
        qsizetype end = p.ValueLine + 1 < lines.Count() ? lines.Start(p.ValueLine + 1) - 1 : data.size();
        while (end > start && (data[end - 1] == '\r' || data[end - 1] == '\n'))
            --end;
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, items).ptr;
        const qsizetype width = qsizetype(written - digits);
        // Never wider: the count written there had more digits.
        if (width > end - start)
            continue;
        std::fill(text.begin() + start, text.begin() + (end - width), ' ');
        std::copy(digits, written, text.begin() + (end - width));
    }
    pending.clear();
}

// Every group has its code and value line, codes are integers, numeric
// groups hold numbers written with a point, and the file ends with EOF
// (or at the end of a section). dxflib reads what it can without saying
// when it could not; so a bad file is refused here, before anything is made.
// text is the file as dxflib is to read it, its counts bounded (above).
// False when the file has no section at all.
bool CheckGroups(const QByteArray &data, const LineIndex &lines, std::string &text)
{
    const qsizetype n = lines.Count();
    auto line = [&](qsizetype i) {
        const qsizetype start = lines.Start(i);
        const qsizetype end = i + 1 < n ? lines.Start(i + 1) - 1 : data.size();
        return std::string_view(data.constData() + start, std::size_t(end - start));
    };
    bool section = false;
    std::string_view lastValue;
    std::string_view entity;
    int lastCode = -1;
    EntityTally tally;
    std::vector<PendingCount> pending;
    for (qsizetype i = 0; i < n; i += 2) {
        // dxflib reads lines into a buffer of its own size; a longer line
        // stops its stream without ending it, and it would read forever.
        for (qsizetype k = i; k < std::min(i + 2, n); ++k)
            if (line(k).size() > kMaxLineLength)
                throw ImportFileError::AtLine(Reason::Damaged, k + 1);
        int code = 0;
        if (!Converts(line(i), code))
            throw ImportFileError::AtLine(Reason::Damaged, i + 1);
        if (i + 1 >= n)
            throw ImportFileError::AtLine(Reason::Truncated, i + 1);
        const std::string_view value = line(i + 1);
        if ((IsRealCode(code) && !IsReal(value)) || (IsIntegerCode(code) && !IsInteger(value)))
            throw ImportFileError::AtLine(Reason::BadNumber, i + 2);
        if (code == 0 && Trimmed(value) == "SECTION")
            section = true;
        if (code == 0) {
            BoundCounts(pending, tally, data, lines, text);
            tally.Reset();
            entity = Trimmed(value);
        }
        tally.Add(code);
        CountedItems items;
        if (IsCountOf(entity, code, items)) {
            // A count more than the rest of the file could hold is damage.
            double count = 0;
            Converts(value, count);
            if (count > double(n - i) / 2)
                throw ImportFileError::AtLine(Reason::Damaged, i + 2);
            pending.push_back({i + 1, DxflibInteger(value), items, tally.Now()});
        }
        lastCode = code;
        lastValue = Trimmed(value);
    }
    BoundCounts(pending, tally, data, lines, text);
    if (!section)
        return false;
    if (lastCode != 0 || (lastValue != "EOF" && lastValue != "ENDSEC"))
        throw ImportFileError::AtLine(Reason::Truncated, n);
    return true;
}

// ---- what dxflib reports, kept until the whole file was read ----

struct Vertex {
    double X = 0, Y = 0, Bulge = 0;
};

struct EdgeLoop {
    std::vector<DL_HatchEdgeData> Edges;
};

enum class EntityKind { Line, Polyline, Arc, Circle, Solid, Hatch, Text, Insert };

struct Entity {
    EntityKind Kind = EntityKind::Line;
    std::int64_t Line = 0; // where it ended in the file, for messages
    std::vector<Vertex> Points; // line ends, polyline vertices, solid corners
    bool Closed = false;
    double Cx = 0, Cy = 0, Radius = 0, Angle1 = 0, Angle2 = 0; // arcs and circles, degrees
    std::vector<EdgeLoop> Loops;
    std::string Text;   // raw bytes
    double Height = 0;
    double Rotation = 0; // degrees (texts, inserts)
    int Justification = 0;
    std::string Block;  // insert
    double ScaleX = 1, ScaleY = 1;
};

struct Block {
    double BaseX = 0, BaseY = 0;
    std::vector<Entity> Entities;
};

class Collector : public DL_CreationAdapter {
public:
    Collector(std::istringstream &stream, const LineIndex &lines, const TImportBudget &budget)
        : m_stream(stream), m_lines(lines), m_budget(budget)
    {
    }

    std::vector<Entity> Model;
    std::map<std::string, Block> Blocks;
    bool HasExtMin = false;
    double ExtMinX = 0, ExtMinY = 0;
    std::string CodePage, Version;

    void setVariableVector(const std::string &key, double v1, double v2, double, int) override
    {
        if (key == "$EXTMIN") {
            HasExtMin = true;
            ExtMinX = v1;
            ExtMinY = v2;
        }
    }
    void setVariableString(const std::string &key, const std::string &value, int) override
    {
        if (key == "$DWGCODEPAGE")
            CodePage = value;
        else if (key == "$ACADVER")
            Version = value;
    }

    void addBlock(const DL_BlockData &data) override
    {
        m_block = &Blocks[data.name];
        *m_block = Block{data.bpx, data.bpy, {}};
    }
    void endBlock() override { m_block = nullptr; }

    void addLine(const DL_LineData &d) override
    {
        Entity &e = Add(EntityKind::Line);
        e.Points = {{d.x1, d.y1, 0}, {d.x2, d.y2, 0}};
    }
    void addArc(const DL_ArcData &d) override
    {
        Entity &e = Add(EntityKind::Arc);
        e.Cx = d.cx;
        e.Cy = d.cy;
        e.Radius = d.radius;
        e.Angle1 = d.angle1;
        e.Angle2 = d.angle2;
    }
    void addCircle(const DL_CircleData &d) override
    {
        Entity &e = Add(EntityKind::Circle);
        e.Cx = d.cx;
        e.Cy = d.cy;
        e.Radius = d.radius;
    }
    void addPolyline(const DL_PolylineData &d) override
    {
        Entity &e = Add(EntityKind::Polyline);
        e.Closed = (d.flags & 1) != 0;
        m_polyline = true;
    }
    void addVertex(const DL_VertexData &d) override
    {
        if (!m_polyline || Current().empty())
            return;
        Entity &e = Current().back();
        Count(m_points);
        e.Points.push_back({d.x, d.y, d.bulge});
        e.Line = Here();
    }
    void addSolid(const DL_SolidData &d) override
    {
        Entity &e = Add(EntityKind::Solid);
        for (int i = 0; i < 4; ++i)
            e.Points.push_back({d.x[i], d.y[i], 0});
    }
    void addHatch(const DL_HatchData &) override
    {
        Add(EntityKind::Hatch);
        m_hatch = true;
    }
    void addHatchLoop(const DL_HatchLoopData &) override
    {
        if (m_hatch && !Current().empty())
            Current().back().Loops.emplace_back();
    }
    void addHatchEdge(const DL_HatchEdgeData &d) override
    {
        if (!m_hatch || Current().empty() || Current().back().Loops.empty())
            return;
        Count(m_points, std::int64_t(d.vertices.size()) + 1);
        Current().back().Loops.back().Edges.push_back(d);
    }
    void addText(const DL_TextData &d) override
    {
        Entity &e = Add(EntityKind::Text);
        // The point written last: the alignment point when the text is aligned.
        const bool aligned = d.hJustification != 0 || d.vJustification != 0;
        e.Points = {{aligned ? d.apx : d.ipx, aligned ? d.apy : d.ipy, 0}};
        e.Height = d.height;
        e.Rotation = d.angle * 180 / std::numbers::pi;
        e.Justification = d.hJustification;
        e.Text = d.text;
    }
    void addInsert(const DL_InsertData &d) override
    {
        Entity &e = Add(EntityKind::Insert);
        e.Points = {{d.ipx, d.ipy, 0}};
        e.Block = d.name;
        e.ScaleX = d.sx;
        e.ScaleY = d.sy;
        e.Rotation = d.angle;
    }

private:
    std::vector<Entity> &Current() { return m_block ? m_block->Entities : Model; }
    std::int64_t Here() const { return m_lines.LineAt(std::int64_t(m_stream.tellg())); }
    // Entities and vertices as read, before any insertion: a file with
    // more than one import may make is refused before it is all held.
    void Count(std::int64_t &counter, std::int64_t n = 1)
    {
        counter += n;
        if (m_entities > m_budget.Objects || m_points > m_budget.Points)
            throw ImportFileError::AtLine(Reason::OverBudget, Here());
    }
    Entity &Add(EntityKind kind)
    {
        Count(m_entities);
        m_polyline = m_hatch = false;
        Entity &e = Current().emplace_back();
        e.Kind = kind;
        e.Line = Here();
        return e;
    }

    std::istringstream &m_stream;
    const LineIndex &m_lines;
    const TImportBudget m_budget;
    Block *m_block = nullptr;
    bool m_polyline = false;
    bool m_hatch = false;
    std::int64_t m_entities = 0, m_points = 0;
};

// The objects the drawing makes with every insertion expanded (each text
// one per character and its header), counted before any is made; a block
// that inserts itself or nests too deep is refused as in the expansion.
class ExpansionCount {
public:
    ExpansionCount(const Collector &c, std::int64_t budget) : m_c(c), m_budget(budget) {}

    void Check()
    {
        std::int64_t total = 0;
        for (const Entity &e : m_c.Model) {
            total += Cost(e, 0);
            if (total > m_budget)
                throw ImportFileError::AtLine(Reason::OverBudget, e.Line);
        }
    }

private:
    std::int64_t Cost(const Entity &e, int depth)
    {
        switch (e.Kind) {
        case EntityKind::Text:
            return 1 + std::int64_t(e.Text.size());
        case EntityKind::Insert:
            return 1 + BlockCost(e, depth);
        default:
            return 1;
        }
    }

    std::int64_t BlockCost(const Entity &insert, int depth)
    {
        const auto it = m_c.Blocks.find(insert.Block);
        if (it == m_c.Blocks.end())
            return 0;
        const auto known = m_cost.find(insert.Block);
        if (known != m_cost.end()) {
            if (known->second < 0) // still being counted: it inserts itself
                throw ImportFileError::AtLine(Reason::Damaged, insert.Line);
            return known->second;
        }
        if (depth >= kMaxInsertDepth)
            throw ImportFileError::AtLine(Reason::Damaged, insert.Line);
        m_cost[insert.Block] = -1;
        std::int64_t sum = 0;
        for (const Entity &child : it->second.Entities) {
            // Capped one past the budget, so no sum leaves the range.
            sum = std::min(sum + Cost(child, depth + 1), m_budget + 1);
        }
        m_cost[insert.Block] = sum;
        return sum;
    }

    const Collector &m_c;
    const std::int64_t m_budget;
    std::map<std::string, std::int64_t> m_cost; // -1 while counting
};

// ---- making the objects ----

// Maps the drawing's units into model units with y down (before the
// $EXTMIN offsets), after an insertion's move, scale and turn.
struct Affine {
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
    void Apply(double &x, double &y) const
    {
        const double nx = A * x + B * y + E;
        const double ny = C * x + D * y + F;
        x = nx;
        y = ny;
    }
    Affine Then(const Affine &inner) const // this ∘ inner
    {
        return {A * inner.A + B * inner.C, A * inner.B + B * inner.D, C * inner.A + D * inner.C,
                C * inner.B + D * inner.D, A * inner.E + B * inner.F + E, C * inner.E + D * inner.F + F};
    }
    double Scale() const { return std::sqrt(std::fabs(A * D - B * C)); }
};

// The drawing's own lower-left corner in model units (smallest x, largest
// y with y down), for a file whose header gives no extent.
struct DrawnExtent {
    double MinX = HUGE_VAL, MaxY = -HUGE_VAL;
    std::int64_t MinXLine = 0, MaxYLine = 0;
    std::int64_t Line = 0; // of the entity being made
    void Take(double x, double y)
    {
        if (x < MinX) {
            MinX = x;
            MinXLine = Line;
        }
        if (y > MaxY) {
            MaxY = y;
            MaxYLine = Line;
        }
    }
    bool Empty() const { return MinX == HUGE_VAL; }
};

class DxfSink : public TPointSink {
public:
    DxfSink(TPolylinePoints &points, const Affine &t, double offX, double offY, DrawnExtent &extent)
        : m_points(points), m_t(t), m_offX(offX), m_offY(offY), m_extent(extent)
    {
    }
    void AddPoint(double x, double y, bool drawn) override
    {
        m_t.Apply(x, y);
        m_extent.Take(x, y);
        m_points.AddPoint(x - m_offX, y - m_offY, drawn);
    }

private:
    TPolylinePoints &m_points;
    const Affine &m_t;
    double m_offX, m_offY;
    DrawnExtent &m_extent;
};

std::int32_t Shifted(std::int32_t v, std::int64_t by, std::int64_t line)
{
    const std::int64_t r = std::int64_t(v) + by;
    if (r < -2147483647 || r > 2147483647)
        throw ImportFileError::AtLine(Reason::TooLarge, line);
    return std::int32_t(r);
}

double Clamped(double v) { return std::clamp(v, -kClamp, kClamp); }

QString DecodeText(const std::string &raw, const std::string &codePage, const std::string &version)
{
    const QByteArray bytes = QByteArray::fromStdString(raw);
    QString text;
    // From AutoCAD 2007 on (AC1021) drawings are written in UTF-8.
    if (version >= "AC1021") {
        text = QString::fromUtf8(bytes);
    } else {
        QString page = QString::fromStdString(codePage).trimmed().toUpper();
        if (page == QLatin1String("ANSI_1252"))
            text = DecodeCodePage(CodePage::Cp1252, bytes);
        else if (page == QLatin1String("ANSI_1250"))
            text = DecodeCodePage(CodePage::Cp1250, bytes);
        else if (page == QLatin1String("DOS850"))
            text = DecodeCodePage(CodePage::Cp850, bytes);
        else {
            QStringDecoder decoder;
            if (page.startsWith(QLatin1String("ANSI_")))
                decoder = QStringDecoder(("windows-" + page.mid(5)).toLatin1().constData());
            else if (page.startsWith(QLatin1String("DOS")))
                decoder = QStringDecoder(("IBM" + page.mid(3)).toLatin1().constData());
            text = decoder.isValid() ? decoder.decode(bytes) : FromAnsi(bytes);
        }
    }
    // Characters the code page cannot hold are written as \U+XXXX.
    for (qsizetype i = text.indexOf(QLatin1String("\\U+")); i >= 0; i = text.indexOf(QLatin1String("\\U+"), i + 1)) {
        bool ok = false;
        const uint code = text.mid(i + 3, 4).toUInt(&ok, 16);
        if (ok && text.mid(i + 3, 4).size() == 4)
            text.replace(i, 7, QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1));
    }
    return text;
}

// "%%" and three characters: their leading digits are a character code
// (only the first occurrence). The control codes d, p and c stand for
// degree, plus-minus and diameter; anything else stays as it is rather
// than becoming a character 0.
QString ReplaceControlCode(QString text)
{
    const qsizetype i = text.indexOf(QLatin1String("%%"));
    if (i < 0 || i + 2 >= text.size())
        return text;
    const QString three = text.mid(i + 2, 3);
    if (three[0].isDigit()) {
        int value = 0;
        for (QChar c : three) {
            if (!c.isDigit())
                break;
            value = value * 10 + c.digitValue();
        }
        text.replace(i, 2 + three.size(), QChar(char16_t(value & 0xFF)));
        return text;
    }
    const char16_t code = three[0].toLower().unicode();
    const char16_t replacement = code == u'd' ? u'\u00B0' : code == u'p' ? u'\u00B1' : code == u'c' ? u'\u00D8'
                                 : code == u'%' ? u'%' : 0;
    if (replacement)
        text.replace(i, 3, QChar(replacement));
    return text;
}

class Builder {
public:
    Builder(const Collector &c, const TBMObject &defaults, const TDxfImportSettings &s, std::int64_t points)
        : m_c(c), m_defaults(defaults), m_s(s), m_group(s.FirstGroup), m_budget(points)
    {
        const double f = s.UnitFactor;
        // An empty drawing's extent is written as 1e20: that is no extent.
        if (c.HasExtMin && std::fabs(c.ExtMinX) < kClamp && std::fabs(c.ExtMinY) < kClamp) {
            m_hasExtent = true;
            m_offX = f * Clamped(c.ExtMinX);
            m_offY = -f * Clamped(c.ExtMinY) - s.PlateHeight;
        }
    }

    TDxfImport Run()
    {
        const Affine model{m_s.UnitFactor, 0, 0, -m_s.UnitFactor, 0, 0};
        std::vector<std::string> inserting;
        for (const Entity &e : m_c.Model)
            Make(e, model, inserting);
        // Without an extent in the header the drawing's own one takes its
        // place: its lower-left corner lands on the plate's, as with one.
        if (!m_hasExtent && !m_extent.Empty())
            ShiftAll(-std::int64_t(std::nearbyint(m_extent.MinX)), m_extent.MinXLine,
                     std::int64_t(m_s.PlateHeight) - std::int64_t(std::nearbyint(m_extent.MaxY)), m_extent.MaxYLine);
        return std::move(m_result);
    }

private:
    void ShiftAll(std::int64_t dx, std::int64_t xLine, std::int64_t dy, std::int64_t yLine)
    {
        for (auto &o : m_result.Objects) {
            for (std::int32_t *x : {&o->XL, &o->XR, &o->UXL, &o->UXR, &o->AnchorX})
                *x = Shifted(*x, dx, xLine);
            for (std::int32_t *y : {&o->YL, &o->YR, &o->UYL, &o->UYR, &o->AnchorY})
                *y = Shifted(*y, dy, yLine);
            for (TPolyPoint &p : o->Points) {
                p.X = Shifted(p.X, dx, xLine);
                p.Y = Shifted(p.Y, dy, yLine);
            }
        }
    }

    void Make(const Entity &e, const Affine &t, std::vector<std::string> &inserting)
    {
        m_extent.Line = e.Line;
        try {
            switch (e.Kind) {
            case EntityKind::Text:
                MakeText(e, t);
                return;
            case EntityKind::Insert:
                Insert(e, t, inserting);
                return;
            default:
                MakePolyline(e, t);
            }
        } catch (const ImportFileError &error) {
            if (error.OffsetIsLine)
                throw;
            throw ImportFileError::AtLine(error.What, e.Line);
        }
    }

    std::unique_ptr<TBMObject> NewObject(std::uint8_t kind) const { return NewImportObject(m_defaults, kind); }

    void MakePolyline(const Entity &e, const Affine &t)
    {
        auto o = NewObject(ObjectKind::Polyline);
        TPolylinePoints points(*o, &m_budget);
        DxfSink sink(points, t, m_offX, m_offY, m_extent);
        switch (e.Kind) {
        case EntityKind::Line:
            sink.AddPoint(Clamped(e.Points[0].X), Clamped(e.Points[0].Y), false);
            sink.AddPoint(Clamped(e.Points[1].X), Clamped(e.Points[1].Y), true);
            break;
        case EntityKind::Polyline:
            Polyline(e, sink);
            break;
        case EntityKind::Arc:
            // A zero radius has no arc (its steps would divide by it).
            if (e.Angle1 != e.Angle2 && Clamped(e.Radius) > 0)
                Arc(Clamped(e.Cx), Clamped(e.Cy), Clamped(e.Radius), e.Angle1, e.Angle2, t.Scale() / m_s.UnitFactor, sink);
            break;
        case EntityKind::Circle:
            Circle(e, t.Scale() / m_s.UnitFactor, sink);
            break;
        case EntityKind::Solid:
            for (int i : {0, 1, 3, 2, 0})
                sink.AddPoint(Clamped(e.Points[i].X), Clamped(e.Points[i].Y), true);
            break;
        case EntityKind::Hatch:
            Hatch(e, t.Scale() / m_s.UnitFactor, sink);
            break;
        default:
            break;
        }
        if (!points.HasBounds())
            return;
        points.ApplyBounds();
        m_result.Objects.push_back(std::move(o));
    }

    // Flattened in model units about the origin (the step count follows
    // the radius there), then placed in the drawing's units.
    void Circle(const Entity &e, double scale, TPointSink &sink)
    {
        class Placed : public TPointSink {
        public:
            Placed(TPointSink &to, double cx, double cy, double k) : m_to(to), m_cx(cx), m_cy(cy), m_k(k) {}
            void AddPoint(double x, double y, bool drawn) override { m_to.AddPoint(m_cx + x / m_k, m_cy - y / m_k, drawn); }

        private:
            TPointSink &m_to;
            double m_cx, m_cy, m_k;
        };
        const double k = m_s.UnitFactor * scale;
        const double r = Clamped(e.Radius);
        if (!(r > 0) || !(k > 0))
            return;
        Placed placed(sink, Clamped(e.Cx), Clamped(e.Cy), k);
        FlattenCircle(0, 0, k * r, placed);
    }

    // An arc of about r + 1 points (r in model units), counter-clockwise
    // from start to end angle in degrees, through 0 when the end is below.
    void Arc(double cx, double cy, double r, double startDeg, double endDeg, double scale, TPointSink &sink)
    {
        const double f = m_s.UnitFactor;
        const double start = std::trunc(10 * startDeg) / 10, end = std::trunc(10 * endDeg) / 10;
        const double s = start / 180 * std::numbers::pi;
        double e = end / 180 * std::numbers::pi;
        if (start > end)
            e += 2 * std::numbers::pi;
        const double sweep = e - s;
        const double rModel = r * f * scale;
        const double step = sweep / std::min(rModel, kMaxArcSteps);
        auto at = [&](double a, bool drawn) { sink.AddPoint(cx + r * std::cos(a), cy + r * std::sin(a), drawn); };
        double a = s;
        at(a, false);
        while (a + step < e) {
            a += step;
            at(a, true);
        }
        at(e, true);
    }

    // The arc a bulge puts between two vertices: one point every 0.1 radian
    // from the first; the second is added by the caller.
    static void BulgeArc(const Vertex &p1, const Vertex &p2, double bulge, TPointSink &sink)
    {
        const double dx = p2.X - p1.X, dy = p2.Y - p1.Y;
        const double c = std::hypot(dx, dy);
        // Equal points have no arc between them (its radius divides by 0).
        if (!(c > 0) || bulge == 0)
            return;
        const double theta = 4 * std::atan(bulge);
        const double mx = (p1.X + p2.X) / 2, my = (p1.Y + p2.Y) / 2;
        const double k = (c / 2) / std::tan(theta / 2);
        const double cx = mx - dy / c * k, cy = my + dx / c * k;
        const double radius = std::hypot(p1.X - cx, p1.Y - cy);
        double a = std::atan2(p1.Y - cy, p1.X - cx);
        const double step = theta >= 0 ? kBulgeStep : -kBulgeStep;
        for (double swept = 0; swept <= std::fabs(theta); swept += kBulgeStep) {
            sink.AddPoint(cx + radius * std::cos(a), cy + radius * std::sin(a), true);
            a += step;
        }
    }

    // The first vertex is a move; each later one is reached by a line, or
    // by the arc of the bulge the vertex before it carries; a closed
    // polyline returns to its first vertex the same way.
    void Polyline(const Entity &e, TPointSink &sink)
    {
        if (e.Points.empty())
            return;
        std::vector<Vertex> v = e.Points;
        for (Vertex &p : v) {
            p.X = Clamped(p.X);
            p.Y = Clamped(p.Y);
            p.Bulge = Clamped(p.Bulge);
        }
        sink.AddPoint(v[0].X, v[0].Y, false);
        const std::size_t n = v.size() + (e.Closed && v.size() > 1 ? 1 : 0);
        for (std::size_t i = 1; i < n; ++i) {
            const Vertex &prev = v[i - 1];
            const Vertex &cur = v[i % v.size()];
            BulgeArc(prev, cur, prev.Bulge, sink);
            sink.AddPoint(cur.X, cur.Y, true);
        }
    }

    // Edge loops draw their lines and arcs (ellipse and spline edges are
    // passed over); polyline loops as polylines.
    void Hatch(const Entity &e, double scale, TPointSink &sink)
    {
        for (const EdgeLoop &loop : e.Loops) {
            bool first = true;
            double lastX = 0, lastY = 0;
            for (const DL_HatchEdgeData &edge : loop.Edges) {
                if (edge.type == 1) {
                    const double x1 = Clamped(edge.x1), y1 = Clamped(edge.y1);
                    if (first || x1 != lastX || y1 != lastY)
                        sink.AddPoint(x1, y1, false);
                    lastX = Clamped(edge.x2);
                    lastY = Clamped(edge.y2);
                    sink.AddPoint(lastX, lastY, true);
                    first = false;
                } else if (edge.type == 2 && Clamped(edge.radius) > 0) {
                    // Hatch arcs are given in radians; clockwise ones mirrored.
                    double a1 = edge.angle1 * 180 / std::numbers::pi, a2 = edge.angle2 * 180 / std::numbers::pi;
                    if (!edge.ccw) {
                        const double s = -a2;
                        a2 = -a1;
                        a1 = s;
                    }
                    if (a1 != a2) {
                        Arc(Clamped(edge.cx), Clamped(edge.cy), Clamped(edge.radius), a1, a2, scale, sink);
                        first = false;
                    }
                } else if (edge.type == 0 && !edge.vertices.empty()) {
                    Entity poly;
                    poly.Closed = true;
                    for (const auto &vx : edge.vertices)
                        if (vx.size() >= 2)
                            poly.Points.push_back({vx[0], vx[1], vx.size() >= 3 ? vx[2] : 0.0});
                    Polyline(poly, sink);
                }
            }
        }
    }

    void Insert(const Entity &e, const Affine &t, std::vector<std::string> &inserting)
    {
        const auto it = m_c.Blocks.find(e.Block);
        if (it == m_c.Blocks.end())
            return;
        // A block that inserts itself would never end.
        if (std::find(inserting.begin(), inserting.end(), e.Block) != inserting.end()
            || int(inserting.size()) >= kMaxInsertDepth)
            throw ImportFileError::AtLine(Reason::Damaged, e.Line);
        const Block &block = it->second;
        // In the drawing's own units: p -> insertion point + R S (p - base point).
        const double a = Clamped(e.Rotation) * std::numbers::pi / 180;
        const double co = std::cos(a), si = std::sin(a);
        const double sx = Clamped(e.ScaleX), sy = Clamped(e.ScaleY);
        Affine insert{co * sx, -si * sy, si * sx, co * sy, 0, 0};
        const double bx = Clamped(block.BaseX), by = Clamped(block.BaseY);
        insert.E = Clamped(e.Points[0].X) - (insert.A * bx + insert.B * by);
        insert.F = Clamped(e.Points[0].Y) - (insert.C * bx + insert.D * by);
        inserting.push_back(e.Block);
        const double rotation = m_rotation, heightScale = m_heightScale;
        m_rotation += Clamped(e.Rotation);
        m_heightScale *= std::fabs(sy);
        for (const Entity &child : block.Entities)
            Make(child, t.Then(insert), inserting);
        m_rotation = rotation;
        m_heightScale = heightScale;
        inserting.pop_back();
    }

    void MakeText(const Entity &e, const Affine &t)
    {
        const double f = m_s.UnitFactor;
        const QString text = ReplaceControlCode(DecodeText(e.Text, m_c.CodePage, m_c.Version));
        if (text.isEmpty())
            return;
        double x = Clamped(e.Points[0].X), y = Clamped(e.Points[0].Y);
        t.Apply(x, y);
        m_extent.Take(x, y);
        const std::int32_t px = CheckedRound(x - m_offX, e.Line);
        const std::int32_t py = CheckedRound(y - m_offY, e.Line);
        const std::int32_t group = m_group++;
        auto header = NewObject(ObjectKind::DataHeader);
        header->Group = group;
        header->GroupIndex = 0;
        for (int m : {1, 3, 5, 8, 12})
            header->TextFlags.Include(m);
        header->FontType = FontKind::Engraving;
        header->Width = header->Height = 0;
        header->Size = CheckedRound(f * Clamped(e.Height) * m_heightScale, e.Line);
        // Taller texts are engraved in the font made for large letters.
        if (header->Size > 400 && !m_s.LargeTextFont.isEmpty())
            header->FontName = m_s.LargeTextFont;
        static constexpr std::uint8_t kAnchors[] = {7, 8, 9, 9, 8, 9};
        if (e.Justification >= 0 && e.Justification <= 5)
            header->AnchorPos = kAnchors[e.Justification];
        header->XL = header->XR = header->UXL = header->UXR = px;
        header->YL = header->YR = header->UYL = header->UYR = py;
        header->Rotation = std::int32_t(std::trunc(std::fmod(10 * (Clamped(e.Rotation) + m_rotation), 36000.0)));
        header->AddLine(text);
        header->UpdateAnchorPoint();
        header->BoundsFromAnchor();
        const TBMObject &h = *header;
        std::vector<std::unique_ptr<TBMObject>> chars;
        std::int32_t index = 0;
        for (QChar ch : text) {
            auto c = std::make_unique<TBMObject>();
            TBMJob::CopyObject(h, *c);
            c->ClearLines();
            c->Kind = ObjectKind::Character;
            c->Marked = 1;
            c->Group = group;
            c->GroupIndex = ++index;
            c->GroupOption = 0;
            c->Rotation = 0;
            c->Slant = 0;
            c->AddLine(QString(ch));
            c->ClearPoints();
            chars.push_back(std::move(c));
        }
        m_result.Objects.push_back(std::move(header));
        for (auto &c : chars)
            m_result.Objects.push_back(std::move(c));
        m_result.TextGroups.push_back(group);
    }

    static std::int32_t CheckedRound(double v, std::int64_t line)
    {
        const double r = std::nearbyint(v);
        if (!(r >= -2147483647.0 && r <= 2147483647.0))
            throw ImportFileError::AtLine(Reason::TooLarge, line);
        return std::int32_t(r);
    }

    const Collector &m_c;
    const TBMObject &m_defaults;
    const TDxfImportSettings &m_s;
    std::int32_t m_group;
    double m_offX = 0, m_offY = 0;
    double m_rotation = 0, m_heightScale = 1;
    bool m_hasExtent = false;
    DrawnExtent m_extent;
    std::int64_t m_budget; // points still to be made
    TDxfImport m_result;
};

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

} // namespace

QByteArray DxfWithBoundedCounts(const QByteArray &dxf)
{
    const LineIndex lines(dxf);
    std::string text = dxf.toStdString();
    CheckGroups(dxf, lines, text);
    return QByteArray::fromStdString(text);
}

TDxfImport ReadDxfDrawing(const QByteArray &dxf, const TBMObject &defaults, const TDxfImportSettings &settings)
{
    const LineIndex lines(dxf);
    std::string text = dxf.toStdString();
    if (!CheckGroups(dxf, lines, text))
        return {};
    std::istringstream stream(std::move(text));
    const TImportBudget budget = ImportBudgetFor(dxf.size());
    Collector collector(stream, lines, budget);
    DL_Dxf reader;
    reader.in(stream, &collector);
    ExpansionCount(collector, budget.Objects).Check();
    return Builder(collector, defaults, settings, budget.Points).Run();
}

double DxfUnitFactor() { return ProgramOptions && ProgramOptions->MSystem == 3 ? 2540.0 : 100.0; }

bool ImportDxfFile(const QString &fileName)
{
    if (!CurrentJob || !ObjectSelection)
        return false;
    TDxfImportSettings settings;
    settings.UnitFactor = DxfUnitFactor();
    settings.PlateHeight = CurrentJob->Plate().Height;
    // A font that is not installed would draw nothing on the screen.
    const QString fontFolder = ProgramOptions ? ProgramOptions->DirQuvian : QString();
    if (!InstalledEngravingFonts(fontFolder).contains(settings.LargeTextFont, Qt::CaseInsensitive))
        settings.LargeTextFont.clear();
    settings.FirstGroup = CurrentJob->NextFreeGroup();
    static const TBMObject plain;
    // A pipe, a device or a file beyond the limit is refused before a byte is read.
    const TUserFileRead file = ReadUserFile(fileName, kDxfMaxFileBytes);
    if (!file) {
        ShowError(UserFileRefusalText(fileName, file, kDxfMaxFileBytes), Text(51));
        return false;
    }
    TDxfImport reading;
    try {
        reading = ReadDxfDrawing(file.Bytes, DefaultObject ? *DefaultObject : plain, settings);
    } catch (const ImportFileError &e) {
        ShowImportError(e, fileName);
        return false;
    } catch (const std::bad_alloc &) {
        ShowImportError(ImportFileError(Reason::OverBudget), fileName);
        return false;
    }
    if (reading.Objects.empty()) {
        ShowError(Text(255), Text(51));
        return false;
    }
    AddImportedDrawing(reading.Objects, reading.TextGroups);
    return true;
}

} // namespace lx
