#include "machines/machine_path_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "machines/bitmap_engraving.h"
#include "machines/machine_output_writer.h"

namespace lx {
namespace {

QByteArray Num(std::int64_t v)
{
    return QByteArray::number(qlonglong(v));
}

// Machine displays take single bytes; the program's texts are Western European.
QByteArray MachineText(const QString &text)
{
    return text.toLatin1();
}

// v / f truncated toward zero, exactly as std::int64_t(double(v) / f), mostly
// without a division: |v| times 2^64 / f in whole numbers gives the quotient
// in the high half and its fraction in the low half, within 2^-23 of the
// true quotient, and the double quotient lies within 2^-13 of it (|v| below
// 2^40). So both truncate alike unless the fraction is within 2^-10 of a
// whole number; only then, or for a factor of 1 or less, is v divided.
class HpglScale {
public:
    explicit HpglScale(double f)
        : m_f(f), m_one(f == 1.0), m_inverse(f > 1.0 ? std::uint64_t(0x1p64L / static_cast<long double>(f)) : 0)
    {
    }
    std::int64_t operator()(std::int64_t v) const
    {
        constexpr std::int64_t exact = std::int64_t(1) << 53; // whole numbers a double holds
        if (m_one && v > -exact && v < exact)
            return v;
        const std::uint64_t a = v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v);
        if (m_inverse != 0 && a < (std::uint64_t(1) << 40)) {
            const unsigned __int128 product = static_cast<unsigned __int128>(a) * m_inverse;
            const std::uint64_t fraction = std::uint64_t(product);
            constexpr std::uint64_t margin = std::uint64_t(1) << 54; // 2^-10 of a whole number
            if (fraction - margin < 0 - 2 * margin) {
                const std::int64_t whole = std::int64_t(product >> 64);
                return v < 0 ? -whole : whole;
            }
        }
        return std::int64_t(double(v) / m_f);
    }

private:
    double m_f;
    bool m_one;
    std::uint64_t m_inverse; // 2^64 / f, for factors above 1
};

} // namespace

MachineStep StepToPoint(MachineSendState &state, std::int32_t px, std::int32_t py, int page)
{
    MachineStep step;
    step.X = std::int64_t(px) + state.OriginX;
    step.Y = std::int64_t(py) + state.OriginY;
    if (state.PagedOutput && page >= 0 && std::size_t(page) < state.PageYOffsets.size())
        step.Y -= state.PageYOffsets[std::size_t(page)];
    step.Dx = step.X - state.LastMachineX;
    step.Dy = step.Y - state.LastMachineY;
    state.MachineX += step.Dx;
    state.MachineY += step.Dy;
    return step;
}

QByteArray QxfParameterBlock(std::int32_t height, std::int32_t depth, const TEngraveParameters &p)
{
    return "P" + Num(height) + "," + Num(depth) + "," + Num(p.DOWNSPEED) + "," + Num(std::int64_t(p.DELAY) * 10) + ","
           + Num(p.SPEED) + ",";
}

MachinePathWriter::MachinePathWriter(MachineSendState &state, MachineOutputWriter &out,
                                     const MachineOutputTexts &texts)
    : m_state(state), m_out(out), m_texts(texts)
{
}

std::uint8_t MachinePathWriter::SwitchPass(std::uint8_t kind, std::uint8_t previous)
{
    const bool frame = kind == EngraveFrame && previous != EngraveFrame;
    const bool cutOut = kind == EngraveCutOut && previous != EngraveCutOut;
    if ((frame || cutOut)
        && (m_state.ProtocolType == ProtocolQxf || m_state.ProtocolType == ProtocolQxf2))
        m_out.write(MachineText(frame ? m_texts.FrameLine : m_texts.CutOutLine));
    return kind;
}

int MachinePathWriter::FindToolSlotForPath(std::int32_t toolWidth, std::int32_t colour)
{
    for (int i = 0; i < MachineToolCount; ++i) {
        const TMachineTool &tool = m_state.Tools[std::size_t(i)];
        if (tool.Size == toolWidth)
            return i + 1;
        if (m_state.UseColorForToolChanger && tool.Color == colour) {
            m_state.CurrentToolColour = colour;
            return i + 1;
        }
    }
    return 1;
}

void MachinePathWriter::writePassDefinitions(const MachinePathObject &object, std::int32_t passDepth)
{
    const TEngraveParameters &p = object.Params;
    const bool cutOut = object.Mode == EngraveCutOut;
    const std::int32_t total = cutOut ? p.BTHICKNESS : p.DEPTH;
    // A pass depth of 0 (or beyond the total) is one pass at full depth.
    std::int32_t d = passDepth;
    if (d <= 0 || d > total)
        d = total;
    std::int32_t n = d > 0 ? total / d : 0;
    const std::int32_t rest = d > 0 ? total - n * d : 0;

    // The cleaning pass goes once more over the path, deeper by its extra depth.
    const bool cleaning = !cutOut && object.CleaningPass;
    const int lastPass = n + (rest > 0 ? 1 : 0) + (cleaning ? 1 : 0);
    // Mode 1 prompts before every pass but the first, mode 2 before the last.
    auto prompt = [&](int k) -> QByteArray {
        if (cutOut || k == 1 || (object.PassPromptMode != 1 && !(object.PassPromptMode == 2 && k == lastPass)))
            return {};
        QByteArray s = (",W0,S0,D" + MachineText(m_texts.BetweenPasses)).left(24);
        s = (s + ",t4,D").left(29);
        s = (s + MachineText(m_texts.SecondLine)).left(45);
        return (s + ",S1").left(48);
    };
    auto tail = [&](std::int32_t depth) { return QxfParameterBlock(p.HEIGHT, depth, p) + "b,"; };
    auto pass = [&](int k, std::int32_t z, std::int32_t depth) {
        QByteArray c;
        if (cutOut) {
            c = "B" + Num(k) + ",D" + MachineText(m_texts.CutOutPass) + " " + Num(k) + ",Z" + Num(z) + ",0,WO,P"
                + Num(p.BHEIGHT) + "," + Num(depth) + "," + Num(p.BDOWNSPEED) + "," + Num(std::int64_t(p.BDELAY) * 10)
                + "," + Num(p.BSPEED) + ",b,W1,";
        } else {
            c = "B" + Num(k) + prompt(k) + ",Z" + Num(z) + ",0," + tail(depth);
        }
        m_out.write(c);
    };
    for (int k = 1; k <= n; ++k)
        pass(k, d, std::int32_t(k) * d);
    if (rest > 0)
        pass(n + 1, rest, total);
    if (cleaning)
        m_out.write("B" + Num(lastPass) + prompt(lastPass) + "," + tail(std::int32_t(std::int64_t(total) + object.CleaningDepth)));
    m_out.write("B0,f,");
}

void MachinePathWriter::writePoint(const MachinePathObject &object, std::int32_t px, std::int32_t py, bool draw)
{
    const auto [x, y, dx, dy] = StepToPoint(m_state, px, py, object.Page);
    if (m_state.MachineOutputActive) {
        switch (m_state.ProtocolType) {
        case ProtocolQxf: {
            const bool bridge = !draw && m_state.PenDown && std::abs(dx) <= 1 && std::abs(dy) <= 1;
            m_out.writeQxfStep(!draw && !bridge, dx, dy);
            break;
        }
        case ProtocolHpgl: {
            const double f = m_state.HpglUnitFactor > 0 ? m_state.HpglUnitFactor : 1.0;
            // The conversion truncates toward zero.
            m_out.writeHpglPoint(draw, std::int64_t(double(x) / f), std::int64_t(-double(y) / f));
            break;
        }
        default:
            break; // VBI writes no commands
        }
    }
    m_state.LastMachineX = m_state.MachineX;
    m_state.LastMachineY = m_state.MachineY;
    m_state.PenDown = draw;
}

// Each point as writePoint writes it. A run that starts where the machine
// stands is formatted in one go: here and now, or by the writer's workers
// while the passes run in parallel.
void MachinePathWriter::writePoints(const MachinePathObject &object, int first, int last)
{
    if (first > last)
        return;
    MachineSendState &s = m_state;
    const TPolyPoint *pt = object.Points.data() + (first - 1);
    const TPolyPoint *const end = object.Points.data() + last;
    const bool qxf = s.ProtocolType == ProtocolQxf;
    if (!s.MachineOutputActive || (!qxf && s.ProtocolType != ProtocolHpgl) || s.MachineX != s.LastMachineX
        || s.MachineY != s.LastMachineY) {
        for (; pt != end; ++pt)
            writePoint(object, pt->X, pt->Y, pt->Flag != 0);
        return;
    }
    const std::int64_t originX = s.OriginX;
    std::int64_t originY = s.OriginY;
    if (s.PagedOutput && object.Page >= 0 && std::size_t(object.Page) < s.PageYOffsets.size())
        originY -= s.PageYOffsets[std::size_t(object.Page)];
    PointRun here;
    PointRun &run = m_deferRuns ? m_runs.emplace_back() : here; // kept until the workers are done
    run.Points = pt;
    run.OriginX = originX;
    run.OriginY = originY;
    run.LastX = s.LastMachineX;
    run.LastY = s.LastMachineY;
    run.PenDown = s.PenDown;
    run.Hpgl = !qxf;
    run.HpglFactor = s.HpglUnitFactor > 0 ? s.HpglUnitFactor : 1.0;
    m_out.writeDeferred({FormatPointRun, &run, std::size_t(end - pt)});
    // Each step moves the machine to its point, so the run ends on its last one.
    const TPolyPoint &lastPoint = end[-1];
    s.MachineX = s.LastMachineX = lastPoint.X + originX;
    s.MachineY = s.LastMachineY = lastPoint.Y + originY;
    s.PenDown = lastPoint.Flag != 0;
}

// Points [from, to) of a run, each as writePoint writes it; a part that
// does not start the run takes the position and pen from the point before it.
char *MachinePathWriter::FormatPointRun(const void *context, std::size_t from, std::size_t to, char *p)
{
    const PointRun &run = *static_cast<const PointRun *>(context);
    const TPolyPoint *pt = run.Points + from;
    const TPolyPoint *const end = run.Points + to;
    // The run's fields in locals: every store through p may alias them, and
    // the compiler would load them again per point.
    const std::int64_t originX = run.OriginX, originY = run.OriginY;
    if (run.Hpgl) {
        const HpglScale scale(run.HpglFactor);
        for (; pt != end; ++pt) {
            const std::int64_t x = pt->X + originX, y = pt->Y + originY;
            p = MachineOutputWriter::FormatHpglPoint(p, pt->Flag != 0, scale(x), scale(-y));
        }
        return p;
    }
    // Steps come from the points as they stand: the origin drops out of a
    // difference, so only the run's start is moved by it.
    std::int64_t lastX = run.LastX - originX, lastY = run.LastY - originY;
    bool penDown = run.PenDown;
    if (from > 0) {
        lastX = pt[-1].X;
        lastY = pt[-1].Y;
        penDown = pt[-1].Flag != 0;
    }
    const auto &steps = MachineOutputWriter::Digits.Steps;
    for (; pt != end; ++pt) {
        const std::int64_t x = pt->X, y = pt->Y;
        const std::int64_t dx = x - lastX, dy = y - lastY;
        lastX = x;
        lastY = y;
        if (pt->Flag != 0) [[likely]] {
            // Drawn steps are most of a path, and mostly short: two table entries.
            penDown = true;
            const std::uint64_t atX = std::uint64_t(dx + 9999), atY = std::uint64_t(dy + 9999);
            if (std::max(atX, atY) < 19999) [[likely]] {
                std::memcpy(p, steps[atX], 8);
                p += steps[atX][7];
                std::memcpy(p, steps[atY], 8);
                p += steps[atY][7];
            } else {
                p = MachineOutputWriter::FormatQxfStep(p, false, dx, dy);
            }
            continue;
        }
        // A pen-up step of at most one unit right after drawing bridges the gap drawn.
        const bool bridge = penDown && std::abs(dx) <= 1 && std::abs(dy) <= 1;
        penDown = false;
        p = MachineOutputWriter::FormatQxfStep(p, !bridge, dx, dy);
    }
    return p;
}

void MachinePathWriter::OutputPath(const MachinePathObject &object)
{
    MachineSendState &s = m_state;
    const TEngraveParameters &p = object.Params;
    const bool qxf = s.ProtocolType == ProtocolQxf;
    const bool hpgl = s.ProtocolType == ProtocolHpgl;
    if (!qxf && !hpgl && s.ProtocolType != ProtocolVbi)
        return; // the other dialects have writers of their own

    const int start = object.FirstPathPoint();
    const int count = int(object.Points.size());
    const std::int32_t passDepth =
        (p.BGDEPTH < p.DEPTH || object.Mode == EngraveCutOut) ? p.BGDEPTH : p.DEPTH;

    // The first two points carry the object's commands; the rest are plain points.
    for (int i = start; i <= std::min(count, 2); ++i) {
        const TPolyPoint &pt = object.Points[std::size_t(i - 1)];
        bool draw = pt.Flag != 0;
        if (i == 1) {
            s.PenDown = false;
            draw = false;
            if (!SameParameterBlock(p, s.LastParameterBlock) && s.MachineOutputActive
                && object.Mode == EngraveNormal) {
                if (qxf)
                    m_out.write(QxfParameterBlock(p.HEIGHT, p.DEPTH, p));
                else if (hpgl)
                    m_out.write("AS" + Num(p.SPEED) + ";VS" + Num(p.DOWNSPEED) + ";ZO" + Num(p.DEPTH) + ";");
            }
        }
        if (i == 2) {
            if (qxf && object.Mode == EngraveNormal && s.MachineOutputActive
                && p.TOOLWIDTH != s.LastParameterBlock.TOOLWIDTH) {
                QByteArray c = ("W0,S0,D" + MachineText(m_texts.ToolChange)).left(23);
                c = (c + "(").left(24);
                c += QByteArray::number(p.TOOLWIDTH / 100.0, 'f', s.InchDisplay ? 3 : 2);
                c += " mm) !,t4,D" + MachineText(m_texts.SecondLine) + ",S1,";
                m_out.write(c);
            }
            if (hpgl && s.MachineOutputActive
                && (p.TOOLWIDTH != s.LastParameterBlock.TOOLWIDTH || object.Colour != s.CurrentToolColour))
                m_out.write("SP" + Num(FindToolSlotForPath(p.TOOLWIDTH, object.Colour)) + ";");
            s.LastParameterBlock = p;
            if (object.Mode != EngraveCutOut)
                SwitchPass(object.Mode, 0);
            if (qxf && s.MachineOutputActive && (object.Mode == EngraveCutOut || object.MultiPass))
                writePassDefinitions(object, passDepth);
        }
        writePoint(object, pt.X, pt.Y, draw);
    }
    writePoints(object, std::max(start, 3), count);
    if (s.MachineOutputActive && qxf && (object.Mode == EngraveCutOut || object.MultiPass))
        m_out.write("l,");
}

void MachinePathWriter::OutputPasses(const std::vector<MachinePathObject> &objects, int first, int last,
                                     const TEngraveParameters &defaults)
{
    static constexpr std::uint8_t ModeOfPass[4] = {EngraveNone, EngraveNormal, EngraveCutOut, EngraveFrame};
    // A long job's points are formatted on worker threads while this one
    // writes; the bytes are the same.
    const int workers = m_parallel.Workers >= 0 ? m_parallel.Workers : MachineOutputWriter::DefaultWorkers();
    std::size_t points = 0;
    for (const MachinePathObject &object : objects)
        points += object.Points.size();
    const bool parallel = workers > 0 && m_parallel.BatchPoints > 0 && points >= m_parallel.MinPoints
                          && m_state.MachineOutputActive && !m_out.parallel()
                          && (m_state.ProtocolType == ProtocolQxf || m_state.ProtocolType == ProtocolHpgl);
    struct Section {
        MachinePathWriter &w;
        bool on;
        ~Section()
        {
            if (on) {
                w.m_out.endParallel(); // the workers are done with the runs after it
                w.m_deferRuns = false;
                w.m_runs.clear();
            }
        }
    } section{*this, parallel};
    if (parallel) {
        m_out.beginParallel(workers, m_parallel.BatchPoints);
        m_deferRuns = m_out.parallel();
    }
    std::uint8_t previous = 0;
    for (int pass = std::max(first, 1); pass <= std::min(last, 3); ++pass) {
        const std::uint8_t mode = ModeOfPass[pass];
        for (std::size_t j = 0; j < objects.size(); ++j) {
            const MachinePathObject &object = objects[j];
            if (object.Mode == EngraveCutOut && previous != EngraveCutOut)
                previous = SwitchPass(EngraveCutOut, previous);
            if (object.Mode == EngraveNone || object.Mode != mode)
                continue;
            if (object.Raster) {
                OutputBitmapObject(m_out, m_state, *object.Raster, object.Page);
                continue;
            }
            if (j == 0)
                m_state.LastParameterBlock = defaults;
            OutputPath(object);
        }
    }
}

} // namespace lx
