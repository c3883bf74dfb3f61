/*
 * Turns a job's objects into machine commands, grouped by kind of work and then by tool width or
 * colour. ToolGroupedObjects collects paths and rasters, and OutputByToolAndDepth takes them
 * through tool record, depth passes and points. The protocol decides the form: QXF text, a binary
 * machine file or G-code. All methods share MachineSendState, which carries position, pen state,
 * parameters and block number from one object to the next, so the order of calls shapes the
 * output. For G-code, GCodeHeader has to come first, as it sets the block number and the pending
 * plunge.
 */
#include "machines/tool_grouped_output.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "machines/bitmap_engraving.h"
#include "machines/machine_job_paths.h"
#include "machines/machine_output_writer.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {
namespace {

// v formatted with at least two digits ("00").
QByteArray TwoDigits(int v)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", v);
    return buffer;
}

constexpr char CrLf[] = "\r\n";

// A G-code block is written per point: digits from the writer's tables.
// Both may write a few bytes past the number's end.
char *PutInteger(char *p, std::int64_t v)
{
    return MachineOutputWriter::WriteNumber(p, v);
}

char *PutHundredths(char *p, std::int64_t hundredths)
{
    return MachineOutputWriter::WriteHundredths(p, hundredths);
}

char *PutText(char *p, const char *text, std::size_t size)
{
    std::memcpy(p, text, size);
    return p + size;
}

// The next block number as "N<n>" in one word, counted up in its digits:
// formatted anew for every block, the numbers cost a fifth of the G-code.
// Numbers beyond seven digits (or below 0) are formatted each time. The
// rare paths take and give values only, so that the counter stays in
// registers inside the loop.
class BlockNumbers {
public:
    // m_text holds the text of m_next, the number not yet written; each branch of put restores
    // that before it returns.
    explicit BlockNumbers(std::int64_t next) : m_next(next) { m_text = Word(next, m_size); }
    std::int64_t next() const { return m_next; }
    // Up to 24 bytes at p.
    [[gnu::always_inline]] char *put(char *p)
    {
        if (m_size == 0) [[unlikely]] {
            p = Formatted(p, m_next);
            ++m_next;
            m_text = Word(m_next, m_size);
            return p;
        }
        // Eight bytes are copied whatever the size, but p moves on by m_size only, so the next
        // text overwrites the surplus.
        std::memcpy(p, &m_text, 8);
        p += m_size;
        ++m_next;
        // Bit position of the last digit: N18 has size 3, so the shift is 16. Adding 1 to that
        // byte gives N19 and cannot carry while the digit is below 9.
        const unsigned last = 8 * (m_size - 1);
        if (((m_text >> last) & 0xff) != '9') [[likely]] {
            m_text += std::uint64_t(1) << last;
        } else if (m_size > 2 && ((m_text >> (last - 8)) & 0xff) != '9') {
            // A carry into the digit before: ..x9 to ..(x+1)0.
            m_text = m_text + (std::uint64_t(1) << (last - 8)) - (std::uint64_t(9) << last);
        } else {
            // Several nines at the end, or a lone 9 behind the N, are formatted anew: N199 to
            // N200, N9 to N10. The test m_size > 2 above keeps the carry out of the letter N.
            m_text = Word(m_next, m_size);
        }
        return p;
    }

private:
    // "N<n>" in a word, first byte lowest, and its size; size 0 when it does not fit.
    [[gnu::noinline]] static std::uint64_t Word(std::int64_t n, unsigned &size)
    {
        size = 0;
        // The shifts in put need the first character in the lowest byte, hence little-endian only.
        // N and seven digits fill the 8 bytes: 9999999 fits, 10000000 does not.
        if (std::endian::native != std::endian::little || n < 0 || n >= 10000000)
            return 0;
        char text[24] = {'N'};
        size = unsigned(PutInteger(text + 1, n) - text);
        std::uint64_t word = 0;
        std::memcpy(&word, text, 8);
        return word;
    }
    [[gnu::noinline]] static char *Formatted(char *p, std::int64_t n)
    {
        *p = 'N';
        return PutInteger(p + 1, n);
    }

    std::uint64_t m_text = 0; // "N" and the digits
    std::int64_t m_next = 0;
    unsigned m_size = 0; // bytes of m_text in use; 0: formatted each time
};

// A block text kept beside the run's loop, copied in a fixed width when short.
struct RunBlockText {
    static constexpr std::size_t Room = 96; // longer texts take the per-point path
    char Text[Room + 32] = {};
    std::size_t Size = 0;
    // A text that is too long returns false and leaves the former text in place.
    bool set(const char *text, std::size_t size)
    {
        if (size > Room)
            return false;
        std::memcpy(Text, text, size);
        Size = size;
        return true;
    }
    bool set(const QByteArray &text) { return set(text.constData(), std::size_t(text.size())); }
    // Up to Room + 32 bytes at p.
    char *put(char *p) const
    {
        if (Size <= 32) [[likely]]
            std::memcpy(p, Text, 32);
        else
            std::memcpy(p, Text, Size);
        return p + Size;
    }
};

} // namespace

QByteArray HundredthsText(std::int64_t hundredths)
{
    char buffer[48];
    return QByteArray(buffer, PutHundredths(buffer, hundredths) - buffer);
}

// Collects the objects to engrave in job order; item 0 is never included, and an empty take
// accepts every object. One object can add two entries, its path and then its raster, so the list
// may be longer than outputCount, which counts objects.
std::vector<MachinePathObject> ToolGroupedObjects(TBMJob &job, int from, const MachinePathContext &context,
                                                  int *outputCount, const std::function<bool(const TBMObject &)> &take)
{
    std::vector<MachinePathObject> objects;
    int count = 0;
    for (int i = std::max(1, from); i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.EngraveMode == EngraveNone || (take && !take(o)))
            continue;
        if (o.Kind != ObjectKind::DataHeader && (!o.Points.empty() || o.Kind == ObjectKind::Picture))
            ++count;
        MachinePathObject path;
        if (MachinePathOfObject(job, o, context, path) && !path.Points.empty()) {
            path.CutterCompensation = o.ToolpathCorrection;
            objects.push_back(std::move(path));
        }
        if (MachineRasterOfObject(job, o, context, path))
            objects.push_back(std::move(path));
    }
    if (outputCount)
        *outputCount = count;
    return objects;
}

ToolGroupedWriter::ToolGroupedWriter(MachineSendState &state, MachineOutputWriter &out,
                                     const MachineOutputTexts &texts, const ToolGroupedOptions &options)
    : m_state(state), m_out(out), m_texts(texts), m_options(options)
{
}

// List 0 holds engraving widths, list 1 cut-out widths, ascending and without repeats: 300, 100,
// 300 becomes 100, 300. Widths of 0 or less and the largest int32 value form no group. Frames have
// no list, because their pass is not sorted.
std::array<std::vector<std::int32_t>, 2>
ToolGroupedWriter::CollectToolWidths(const std::vector<MachinePathObject> &objects)
{
    std::array<std::vector<std::int32_t>, 2> widths;
    for (int k = 0; k < 2; ++k) {
        const std::uint8_t mode = k == 0 ? EngraveNormal : EngraveCutOut;
        std::vector<std::int32_t> &list = widths[std::size_t(k)];
        for (const MachinePathObject &o : objects)
            if (o.Mode == mode && o.Params.TOOLWIDTH > 0 && o.Params.TOOLWIDTH < std::numeric_limits<std::int32_t>::max())
                list.push_back(o.Params.TOOLWIDTH);
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return widths;
}

// Runs the passes first to last, held within 1 to 3: engraving, cut-outs, frame. Within a pass the
// objects go by colour slot, by ascending width or in list order. Returns the number of cut-outs
// left out because no used slot names their colour; the other orders add nothing to it.
int ToolGroupedWriter::OutputByToolAndDepth(const std::vector<MachinePathObject> &objects, int first, int last,
                                            const TEngraveParameters &defaults, int outputObjectCount)
{
    static constexpr std::uint8_t ModeOfPass[4] = {EngraveNone, EngraveNormal, EngraveCutOut, EngraveFrame};
    MachineSendState &s = m_state;
    s.LastProgressPercent = 0;
    s.ToolChangeWritten = false;
    const std::array<std::vector<std::int32_t>, 2> widths = CollectToolWidths(objects);
    s.CurrentMode = EngraveNormal;
    // Without a changer the default tool counts as mounted already, so a first engraving of that
    // width and the current colour writes no tool record.
    s.CurrentParams = defaults;
    // With a changer the first object always gets its tool.
    if (s.ToolChanger)
        s.CurrentParams.TOOLWIDTH = 0;
    s.OutputObjectCount = outputObjectCount;
    s.ObjectsOutput = 0;

    int leftOut = 0;
    for (int pass = std::max(first, 1); pass <= std::min(last, 3); ++pass) {
        const std::uint8_t mode = ModeOfPass[pass];
        if (pass == 2 && m_options.PauseBeforeCutOut && Protocol() == ProtocolQxf2 && !m_options.MultiMatrix)
            m_out.write("W0,S0,DPause - Taste 6!,t4,S1,");
        const bool sorted = m_options.SortByToolWidth && pass != 3;
        // Colour order applies to cut-outs only, and only while sorting by width is on too; the
        // slots give the order of the groups.
        if (sorted && pass == 2 && m_options.SortCutOutsByColour) {
            const auto &colours = m_options.SortColours;
            for (std::size_t k = 0; k < colours.size(); ++k) {
                if (!colours[k].Use)
                    continue;
                // A colour in two slots is still one group: its objects go once.
                bool earlier = false;
                for (std::size_t j = 0; j < k; ++j)
                    earlier = earlier || (colours[j].Use && colours[j].Colour == colours[k].Colour);
                if (earlier)
                    continue;
                for (const MachinePathObject &o : objects)
                    if (o.Mode == mode && o.Colour == colours[k].Colour)
                        OutputGroupedObject(o);
            }
            for (const MachinePathObject &o : objects) {
                const bool inUse = std::any_of(colours.begin(), colours.end(), [&o](const auto &c) {
                    return c.Use && c.Colour == o.Colour;
                });
                if (o.Mode == mode && !inUse)
                    ++leftOut;
            }
        } else if (sorted) {
            for (const std::int32_t width : widths[pass == 1 ? 0 : 1])
                for (const MachinePathObject &o : objects)
                    if (o.Mode == mode && o.Params.TOOLWIDTH == width)
                        OutputGroupedObject(o);
        } else {
            for (const MachinePathObject &o : objects)
                if (o.Mode == mode)
                    OutputGroupedObject(o);
        }
    }
    return leftOut;
}

void ToolGroupedWriter::OutputGroupedObject(const MachinePathObject &object)
{
    // Paths of every kind (barcodes already encoded into theirs); pictures
    // and rastered barcodes through the bitmap entry.
    if (object.Raster)
        OutputBitmapObject(m_out, m_state, *object.Raster, object.Page);
    else if (!object.Points.empty())
        OutputToolObject(object);
}

// Mode, width and colour are compared with what the last record left in the state, and one
// difference is enough for a new record. The state takes over all three afterwards, so a following
// object with the same tool writes none.
void ToolGroupedWriter::OutputToolObject(const MachinePathObject &object)
{
    MachineSendState &s = m_state;
    // The tool comes over the object's start before any tool record.
    OutputPoint(object, 1);
    if (s.CurrentMode != object.Mode || s.CurrentParams.TOOLWIDTH != object.Params.TOOLWIDTH
        || object.Colour != s.CurrentToolColour) {
        WriteToolRecord(object);
        s.CurrentMode = object.Mode;
        s.CurrentParams.TOOLWIDTH = object.Params.TOOLWIDTH;
        s.CurrentToolColour = object.Colour;
    }
    OutputDepthPasses(object);
}

void ToolGroupedWriter::WriteToolRecord(const MachinePathObject &object)
{
    MachineSendState &s = m_state;
    const std::int32_t width = object.Params.TOOLWIDTH;
    switch (Protocol()) {
    case ProtocolVevazoru:
        if (s.MachineFile) {
            s.MachineFile->WriteToolWidthRecord(NbfToolKind(object.Mode), width);
            s.MachineFile->WriteEndOfBlock();
        }
        break;
    case ProtocolGcode: {
        const bool changer = s.ToolChanger || m_options.GCodeToolChangeMode == 2;
        // G-code writes a tool block with a changer or with mode 1 or 2; otherwise the change is
        // passed over.
        if (!changer && m_options.GCodeToolChangeMode != 1)
            break;
        const int slot = FindToolSlot(width, object.Colour);
        // A factor of 0 or less counts as 100, which leaves the width as it is. With factor 254 a
        // width of 254 becomes 100 hundredths.
        const double factor = m_options.DisplayUnitFactor > 0 ? m_options.DisplayUnitFactor : 100;
        const auto d = std::int64_t(std::nearbyint(double(width) * 100.0 / factor));
        WriteGCodeBlock(" T" + QByteArray::number(slot) + " D" + HundredthsText(d) + CrLf);
        // Goes back to the last position written. OutputToolObject outputs point 1 before the tool
        // record, so that is the new object's start and not the old one's end.
        WriteGCodeBlock(" G00 " + GCodePosition(s.GCodeReturnX, s.GCodeReturnY));
        s.ToolChangeWritten = true;
        break;
    }
    case ProtocolQxf2:
        if (s.ToolChanger) {
            m_out.write("c" + QByteArray::number(FindToolSlotForMode(width, object.Mode)) + ",");
        } else {
            // The operator changes the tool: a prompt on the machine's display.
            QByteArray line = ("W0,S0,D" + m_texts.ToolChange.toLatin1()).left(23);
            // The prompt is cut to display columns: the head ends by 23, a space follows, the tool
            // name ends by 40. Texts are cut but not padded, so shorter ones move the rest to the
            // left.
            line = (line + " ").left(24);
            if (object.Mode == EngraveNormal)
                line = ((line + m_texts.NormalTool.toLatin1()).left(40) + "/").left(41);
            else if (object.Mode == EngraveFrame)
                line = (line + m_texts.FrameTool.toLatin1()).left(40);
            else
                line = (line + m_texts.CutOutTool.toLatin1()).left(40);
            QByteArray w = HundredthsText(width);
            if (w.size() < 5)
                w.prepend(QByteArray(5 - w.size(), '0'));
            m_out.write(line + w + " mm,t4,S1,");
        }
        break;
    default:
        break;
    }
}

// Usage is a bit set: 1 engraving, 2 cut-out, 4 frame, so a tool with 3 serves the first two. The
// lowest fitting slot wins. The search starts at 2 because slot 1 is the answer when nothing fits,
// as for a mode without a bit.
int ToolGroupedWriter::FindToolSlotForMode(std::int32_t width, std::uint8_t mode) const
{
    const std::int32_t bit = mode == EngraveNormal ? 1 : mode == EngraveFrame ? 4 : mode == EngraveCutOut ? 2 : 0;
    for (int k = 2; k <= MachineToolCount; ++k) {
        const TMachineTool &tool = m_state.Tools[std::size_t(k - 1)];
        if (tool.Size == width && (tool.Usage & bit) != 0)
            return k;
    }
    return 1;
}

// Searches by colour or by exact width, as the state says, and falls back to slot 1. A colour
// match also stores the colour in the state, so this is more than a lookup.
int ToolGroupedWriter::FindToolSlot(std::int32_t width, std::int32_t colour)
{
    for (int k = 1; k <= MachineToolCount; ++k) {
        const TMachineTool &tool = m_state.Tools[std::size_t(k - 1)];
        if (m_state.UseColorForToolChanger) {
            if (tool.Color == colour) {
                m_state.CurrentToolColour = colour;
                return k;
            }
        } else if (tool.Size == width) {
            return k;
        }
    }
    return 1;
}

// Writes the move to one point, index counted from 1; an index outside the path does nothing.
// Position and pen state are left for the next call, so the order of points matters. WriteGCodeRun
// and WriteMachineFileRun repeat these rules in their loops and have to change along with them.
void ToolGroupedWriter::OutputPoint(const MachinePathObject &object, int index)
{
    MachineSendState &s = m_state;
    if (index < 1 || std::size_t(index) > object.Points.size())
        return;
    const TPolyPoint &pt = object.Points[std::size_t(index - 1)];
    const bool draw = index != 1 && index != object.FirstMark && index != object.SecondMark && pt.Flag != 0;

    const MachineStep step = StepToPoint(s, pt.X, pt.Y, object.Page);
    const std::int64_t dx = step.Dx, dy = step.Dy;

    // A step with the pen up of at most one unit per axis, straight after a drawn one, goes out as
    // work, so the tool stays down: (1, -1) bridges, (2, 0) does not. PenDown is false afterwards,
    // so a second such step is travel. G-code has no bridge.
    const bool bridge = !draw && s.PenDown && std::abs(dx) <= 1 && std::abs(dy) <= 1;
    switch (Protocol()) {
    case ProtocolQxf2:
        // A zero move is dropped by the writer.
        m_out.writeQxfStep(!draw && !bridge, dx, dy);
        break;
    case ProtocolVevazoru:
        if (s.MachineFile) {
            if (draw || bridge)
                s.MachineFile->WriteWorkMove(std::int32_t(dx), std::int32_t(dy));
            else
                s.MachineFile->WriteTravelMove(std::int32_t(dx), std::int32_t(dy));
        }
        break;
    case ProtocolGcode:
        WriteGCodePoint(object, draw);
        break;
    default:
        break;
    }
    // Updated last, because WriteGCodePoint still compares with the point before.
    s.LastMachineX = s.MachineX;
    s.LastMachineY = s.MachineY;
    s.PenDown = draw;
}

// GCodeCoor 0 adds no offset, 1 the height to Y, 2 the width to X, 3 both; larger values count as
// 1. Model point (100, 200) with width 1000, height 500 and GCodeCoor 3 gives X 1200 and Y 600 in
// hundredths. The line break is included.
char *ToolGroupedWriter::PutGCodePosition(char *p, std::int64_t mx, std::int64_t my) const
{
    // The machine's X axis takes the model's Y.
    std::int64_t a = my, b = mx;
    const std::uint8_t coor = m_options.GCodeCoor <= 3 ? m_options.GCodeCoor : 1;
    if (coor == 2 || coor == 3)
        a += m_options.GCodeTableWidth;
    if (coor == 1 || coor == 3)
        b += m_options.GCodeTableHeight;
    *p++ = 'X';
    p = PutHundredths(p, a);
    p = PutText(p, " Y", 2);
    p = PutHundredths(p, b);
    return PutText(p, CrLf, 2);
}

QByteArray ToolGroupedWriter::GCodePosition(std::int64_t mx, std::int64_t my) const
{
    char buffer[96];
    return QByteArray(buffer, PutGCodePosition(buffer, mx, my) - buffer);
}

void ToolGroupedWriter::WriteGCodeBlock(const char *text, std::size_t size)
{
    // The 32 spare bytes take the block number. Longer texts go through the general write, and
    // both ways use up one number.
    if (size <= 1024) {
        m_out.writeInPlace(size + 32, [&](char *p) { return PutText(PutBlockNumber(p), text, size); });
    } else {
        char number[48];
        char *const end = PutBlockNumber(number);
        m_out.write(QByteArray(number, end - number) + QByteArray(text, qsizetype(size)));
    }
}

// GCodeLineNumber is the next free number and rises with each call, so a block calls this once.
char *ToolGroupedWriter::PutBlockNumber(char *p)
{
    *p = 'N';
    return PutInteger(p + 1, m_state.GCodeLineNumber++);
}

void ToolGroupedWriter::WriteGCodeBlock(const QByteArray &text)
{
    WriteGCodeBlock(text.constData(), std::size_t(text.size()));
}

void ToolGroupedWriter::WriteGCodeMove(bool rapid, std::int64_t mx, std::int64_t my)
{
    // "N<n> G01 X.. Y..": the block of every point, formatted where it is
    // written; the position is kept for a tool change.
    m_out.writeInPlace(128, [&](char *p) {
        p = PutText(PutBlockNumber(p), rapid ? " G00 " : " G01 ", 5);
        return PutGCodePosition(p, mx, my);
    });
    m_state.GCodeReturnX = mx;
    m_state.GCodeReturnY = my;
}

// Returns the opening blocks and resets the state, so the text has to go out before any other
// block. N1 to N4 are fixed and counting starts at 5: with cooling and swarf removal on, M08 gets
// N5, M82 gets N6 and the next block N7.
QByteArray ToolGroupedWriter::GCodeHeader(std::int32_t spindleSpeed, bool cooling, bool sprayCooling,
                                          bool swarfRemoval)
{
    MachineSendState &s = m_state;
    s.GCodeLineNumber = 5;
    QByteArray coolant;
    for (const auto &[on, code] : {std::pair{cooling, " M08"}, std::pair{sprayCooling, " M07"},
                                   std::pair{swarfRemoval, " M82"}})
        if (on)
            coolant += "N" + QByteArray::number(s.GCodeLineNumber++) + code + CrLf;
    // The tool counts as raised, so the first drawn point plunges first.
    s.PlungePending = true;
    s.GCodeReturnX = s.GCodeReturnY = 0;
    const QByteArray spindle = m_options.UseZForPower ? QByteArray(" 0") : QByteArray::number(spindleSpeed);
    return "N1 G21\r\nN2 G90\r\nN3 M03\r\nN4 S" + spindle + CrLf + coolant;
}

// Holds each value that BuildRunTexts puts into a text or chooses one by. A value newly used there
// has to be added here, or stale texts would go on being written.
std::array<std::int64_t, 7> ToolGroupedWriter::RunKey(const MachinePathObject &object) const
{
    const TEngraveParameters &c = m_state.CurrentParams;
    return {c.HEIGHT, c.DEPTH, c.DOWNSPEED, c.SPEED, c.DELAY, c.BTHICKNESS, object.Mode == EngraveNormal ? 1 : 0};
}

bool ToolGroupedWriter::RunTextsStale(const MachinePathObject &object) const
{
    // An empty lift text means the texts were never built, whatever the key says.
    return RunKey(object) != m_runKey || m_state.GCodeToolUp.isEmpty();
}

// Keeps the blocks around a stroke as text without their numbers, which are added on writing.
// CurrentParams must already be those of the pass, as WriteParameterCommand leaves them.
void ToolGroupedWriter::BuildRunTexts(const MachinePathObject &object)
{
    MachineSendState &s = m_state;
    const TEngraveParameters &c = s.CurrentParams;
    m_runKey = RunKey(object);
    s.GCodeToolUp = " G00 Z" + HundredthsText(c.HEIGHT) + CrLf;
    // F counts per minute, hence the 60: DOWNSPEED 500 gives 30000 hundredths. The product is
    // taken in 64 bits, since 40000000 times 60 would overflow 32.
    s.GCodeToolDown = " G01 Z-" + HundredthsText(c.DEPTH) + " F" + HundredthsText(std::int64_t(c.DOWNSPEED) * 60) + CrLf;
    s.GCodeFeed = " F" + HundredthsText(std::int64_t(c.SPEED) * 60) + CrLf;
    s.GCodeLaserFeed = " F " + HundredthsText(c.SPEED) + CrLf;
    s.GCodePower = object.Mode == EngraveNormal ? " S " + HundredthsText(c.DEPTH) + CrLf
                                                : " S " + HundredthsText(std::int64_t(c.BTHICKNESS) * 10) + CrLf;
    s.GCodeDwell = " G04 H" + HundredthsText(c.DELAY) + CrLf;
}

// PenDown tells whether the point before was drawn, PlungePending whether the tool must go down
// before the next drawn one. The caller updates PenDown only after this call.
void ToolGroupedWriter::WriteGCodePoint(const MachinePathObject &object, bool draw)
{
    MachineSendState &s = m_state;
    const bool power = m_options.UseZForPower;
    if (draw) {
        // The run texts, rebuilt only when what they carry changed.
        if (!s.PenDown && RunTextsStale(object))
            BuildRunTexts(object);
        // The order matters: up to clearance height, down to depth, dwell, cutting feed,
        // compensation if set, and only then the first G01. With UseZForPower there is no plunge,
        // and each drawn move is followed by its feed and power instead.
        if (s.PlungePending && !power) {
            WriteGCodeBlock(s.GCodeToolUp);
            WriteGCodeBlock(s.GCodeToolDown);
            WriteGCodeBlock(s.GCodeDwell);
            WriteGCodeBlock(s.GCodeFeed);
            if (object.CutterCompensation == 1)
                WriteGCodeBlock(" G41\r\n", 6);
            else if (object.CutterCompensation == 2)
                WriteGCodeBlock(" G42\r\n", 6);
            s.PlungePending = false;
        }
        WriteGCodeMove(false, s.MachineX, s.MachineY);
        if (power) {
            WriteGCodeBlock(s.GCodeLaserFeed);
            WriteGCodeBlock(s.GCodePower);
        }
        return;
    }
    // Lifts once per stroke: later points with the pen up find PlungePending set and only travel.
    if (s.PenDown && !s.PlungePending) {
        WriteGCodeBlock(" G00 G40\r\n", 10);
        if (power)
            WriteGCodeBlock(" S 0\r\n", 6);
        else
            WriteGCodeBlock(s.GCodeToolUp);
        s.PlungePending = true;
    }
    // A point where the machine already stands writes no move, so a start point output twice,
    // before the tool record and with the pass, travels once.
    if (s.MachineX != s.LastMachineX || s.MachineY != s.LastMachineY) {
        WriteGCodeMove(true, s.MachineX, s.MachineY);
        if (power)
            WriteGCodeBlock(" S 0\r\n", 6);
    }
}

// Plans the depth passes, then writes pause, progress, parameters and points for each. Depth grows
// by step, in the last pass by lastIncrement. DEPTH 250 with step 100 leaves a rest of 50, so
// three passes reach 100, 200 and 250; DEPTH 200 leaves none, so the second and last pass takes a
// full step.
void ToolGroupedWriter::OutputDepthPasses(const MachinePathObject &object)
{
    MachineSendState &s = m_state;
    ++s.ObjectsOutput;
    const TEngraveParameters &p = object.Params;
    // The pass plan. A depth per pass of 0 cannot divide: one pass at full depth.
    int passes = 1;
    std::uint8_t pauseMode = 0;
    std::int32_t step = 0;
    std::int64_t lastIncrement = 0;
    if (object.Mode == EngraveNormal) {
        lastIncrement = p.DEPTH;
        if (object.MultiPass) {
            pauseMode = object.PassPromptMode;
            step = p.BGDEPTH;
            if (step > 0) {
                passes = p.DEPTH / step;
                lastIncrement = p.DEPTH % step;
                // Added before the test for 0, so an evenly divided depth gets an extra pass:
                // DEPTH 200, step 100 and cleaning 10 give 100, 200 and 210.
                if (object.CleaningPass)
                    lastIncrement += object.CleaningDepth;
                if (lastIncrement != 0)
                    ++passes;
                else
                    lastIncrement = step;
            }
        }
    } else if (m_options.LaserVector) {
        step = p.BGDEPTH;
        passes = m_options.LaserPasses;
        lastIncrement = 0;
    } else {
        step = p.BGDEPTH;
        lastIncrement = p.BTHICKNESS;
        if (step > 0) {
            passes = p.BTHICKNESS / step;
            lastIncrement = p.BTHICKNESS % step;
            if (lastIncrement != 0)
                ++passes;
            else
                lastIncrement = step;
        }
    }

    // The laser cuts every pass at one step's depth, at the job's laser speed.
    const bool laser = m_options.LaserVector && object.Mode != EngraveNormal;
    // Only the laser needs a copy, because its speed replaces the object's and the caller's list
    // must stay unchanged.
    std::optional<MachinePathObject> laserObject;
    if (laser) {
        laserObject = object;
        laserObject->Params.BSPEED = std::int32_t(std::int64_t(m_options.LaserSpeed) * 100);
    }
    const MachinePathObject &passObject = laser ? *laserObject : object;
    std::int64_t depth = m_options.LaserVector ? step : 0;
    for (int pass = 1; pass <= passes; ++pass) {
        if (pass < passes) {
            // Mode 1 asks before every pass, mode 2 before the last one only.
            if (pauseMode == 1)
                WritePause(pass, passes, false);
            if (!m_options.LaserVector)
                depth += step;
        } else {
            if (pauseMode == 1 || pauseMode == 2)
                WritePause(pass, passes, true);
            if (!m_options.LaserVector)
                depth += lastIncrement;
        }
        // The machine shows how far the job is, whenever the whole percent changes.
        const double v = s.OutputObjectCount > 0 ? 100.0 / s.OutputObjectCount * (s.ObjectsOutput - 1) : 0.0;
        // Shown for the first object, or when truncating and rounding agree on a new percent.
        // Three objects give 0, 33.3 and 66.7: 0 and 33 are shown, 66 is not.
        const int percent = int(v);
        if ((percent == int(std::nearbyint(v)) && percent != s.LastProgressPercent) || s.ObjectsOutput == 1) {
            WriteProgress(percent, pass, passes);
            s.LastProgressPercent = percent;
        }
        WriteParameterCommand(passObject, std::int32_t(depth));
        OutputObjectPoints(passObject);
    }
}

void ToolGroupedWriter::WritePause(int pass, int passes, bool last)
{
    switch (Protocol()) {
    case ProtocolQxf2: {
        // The head has at most 23 characters, and the last prompt goes without a count. Otherwise
        // blanks lead up to 34, the pass text ends by 50, and the count follows, pass 2 of 5 as
        // 02/05.
        QByteArray line = ("W0,S0,D" + m_texts.BetweenPasses.toLatin1()).left(23);
        if (last) {
            m_out.write((line + ",t4,S1,").left(30));
            break;
        }
        line = (line + QByteArray(11, ' ')).left(34);
        line = (line + m_texts.CutOutPass.toLatin1()).left(50);
        line = (line + " ").left(51);
        m_out.write(line + TwoDigits(pass) + "/" + TwoDigits(passes) + ",t4,S1,");
        break;
    }
    case ProtocolVevazoru:
        if (!m_state.MachineFile)
            break;
        if (last)
            m_state.MachineFile->WritePauseRecord(1);
        else
            m_state.MachineFile->WritePassPause(std::int16_t(pass), std::int16_t(passes));
        m_state.MachineFile->WriteEndOfBlock();
        break;
    case ProtocolGcode:
        WriteGCodeBlock(" M00\r\n", 6);
        break;
    default:
        break;
    }
}

// QXF shows three digits, 7 as 007%. The machine file takes the percent as one byte, so it is
// clamped before the cast. G-code gets no progress.
void ToolGroupedWriter::WriteProgress(int percent, int pass, int passes)
{
    if (Protocol() == ProtocolQxf2) {
        QByteArray line = ("D" + m_texts.Progress.toLatin1()).left(17);
        line = (line + " ").left(18);
        char pct[16];
        std::snprintf(pct, sizeof pct, "%03d", percent);
        m_out.write(line + pct + "%" + m_texts.CutOutPass.toLatin1() + " " + TwoDigits(pass) + "/"
                    + TwoDigits(passes) + ",");
    } else if (Protocol() == ProtocolVevazoru && m_state.MachineFile) {
        m_state.MachineFile->WriteStepRecord(std::uint8_t(std::clamp(percent, 0, 100)));
    }
}

// Brings the object's engraving or cutting values into CurrentParams and sends them. G-code writes
// nothing here: changed values make RunTextsStale true, and the new texts go out with a later
// plunge. TOOLWIDTH is left alone, as OutputToolObject compares it to decide on a tool record.
void ToolGroupedWriter::WriteParameterCommand(const MachinePathObject &object, std::int32_t depth)
{
    TEngraveParameters &c = m_state.CurrentParams;
    const TEngraveParameters &p = object.Params;
    if (object.Mode == EngraveNormal) {
        c.SPEED = p.SPEED;
        c.DOWNSPEED = p.DOWNSPEED;
        c.HEIGHT = p.HEIGHT;
        c.DELAY = p.DELAY;
    } else {
        c.SPEED = p.BSPEED;
        c.DOWNSPEED = p.BDOWNSPEED;
        c.HEIGHT = p.BHEIGHT;
        c.DELAY = p.BDELAY;
    }
    c.DEPTH = depth;
    if (Protocol() == ProtocolQxf2)
        m_out.write(QxfParameterBlock(c.HEIGHT, c.DEPTH, c));
    else if (Protocol() == ProtocolVevazoru && m_state.MachineFile)
        m_state.MachineFile->WriteParameterRecord(c.SPEED, c.DOWNSPEED, c.HEIGHT, c.DEPTH, c.DELAY);
}

void ToolGroupedWriter::OutputObjectPoints(const MachinePathObject &object)
{
    const int start = object.FirstPathPoint();
    const int count = int(object.Points.size());
    if (start > count)
        return;
    // The first point may start where the machine does not stand; behind
    // it the machine is at each point in turn, and the rest of the path is
    // formatted in one loop.
    OutputPoint(object, start);
    // Both loops have to give the same output as OutputPoint, which still serves QXF.
    if (Protocol() == ProtocolGcode)
        WriteGCodeRun(object, start + 1, count);
    else if (Protocol() == ProtocolVevazoru && m_state.MachineFile)
        WriteMachineFileRun(object, start + 1, count);
    else
        for (int i = start + 1; i <= count; ++i)
            OutputPoint(object, i);
}

// Points first..last (1-based, first > 1) as OutputPoint writes them, the
// machine standing at the point before first. The blocks are formatted
// straight into the writer's buffer by one loop that keeps the machine's
// state in locals.
void ToolGroupedWriter::WriteGCodeRun(const MachinePathObject &object, int first, int last)
{
    MachineSendState &s = m_state;
    if (first > last)
        return;
    const std::int64_t originX = s.OriginX;
    std::int64_t originY = s.OriginY;
    // With paged output the start of the object's step is taken off: if step 2 starts at 30000, a
    // point at Y 30500 goes to 500 from the origin. A page without an entry is not shifted.
    if (s.PagedOutput && object.Page >= 0 && std::size_t(object.Page) < s.PageYOffsets.size())
        originY -= s.PageYOffsets[std::size_t(object.Page)];
    const TPolyPoint *pt = object.Points.data() + (first - 1);
    const int firstMark = object.FirstMark, secondMark = object.SecondMark;

    RunBlockText toolUp, toolDown, dwell, feed;
    auto takeTexts = [&] {
        return toolUp.set(s.GCodeToolUp) && toolDown.set(s.GCodeToolDown) && dwell.set(s.GCodeDwell)
               && feed.set(s.GCodeFeed);
    };
    // Asked once, since only BuildRunTexts changes the answer within the run. Until then the
    // copies are the former texts, and a lift before the next stroke uses them, as in
    // WriteGCodePoint.
    bool stale = RunTextsStale(object);
    if (m_options.UseZForPower || !takeTexts()) {
        // A laser's power blocks, or texts too long for the loop: point by point.
        for (int i = first; i <= last; ++i, ++pt) {
            const bool draw = pt->Flag != 0 && i != firstMark && i != secondMark;
            s.MachineX = pt->X + originX;
            s.MachineY = pt->Y + originY;
            WriteGCodePoint(object, draw);
            s.LastMachineX = s.MachineX;
            s.LastMachineY = s.MachineY;
            s.PenDown = draw;
        }
        return;
    }

    const std::uint8_t coor = m_options.GCodeCoor <= 3 ? m_options.GCodeCoor : 1;
    // The machine's X axis takes the model's Y.
    const std::int64_t addA = coor == 2 || coor == 3 ? m_options.GCodeTableWidth : 0;
    const std::int64_t addB = coor == 1 || coor == 3 ? m_options.GCodeTableHeight : 0;
    RunBlockText compensation;
    if (object.CutterCompensation == 1)
        compensation.set(" G41\r\n", 6);
    else if (object.CutterCompensation == 2)
        compensation.set(" G42\r\n", 6);
    RunBlockText lift;
    lift.set(" G00 G40\r\n", 10);

    // From here until the loop ends the locals are current and the state is not. BuildRunTexts may
    // be called inside because it reads only parameters; a call that needs position, pen state or
    // block number may not.
    std::int64_t lastX = s.LastMachineX, lastY = s.LastMachineY;
    std::int64_t returnX = s.GCodeReturnX, returnY = s.GCodeReturnY;
    bool penDown = s.PenDown, plungePending = s.PlungePending;
    BlockNumbers number(s.GCodeLineNumber);
    // The most one point writes: six blocks of a number and a text.
    constexpr std::size_t Longest = 1024;
    // Five texts of at most 96 bytes with numbers of at most 24 make 600, which leaves over 400
    // for the move and for bytes written past an end.
    static_assert(Longest <= MachineOutputWriter::Slack);
    char *p = m_out.beginCommands(Longest);
    char *limit = m_out.bufferEnd() - Longest;
    std::size_t points = 0;
    auto move = [&](char *q, bool rapid, std::int64_t x, std::int64_t y) __attribute__((always_inline)) {
        q = number.put(q);
        // The literal has 8 bytes with its terminator, so a fixed-width copy does; the number
        // overwrites the two zero bytes behind the X.
        std::memcpy(q, rapid ? " G00 X\0" : " G01 X\0", 8);
        q = PutHundredths(q + 6, y + addA);
        std::memcpy(q, " Y", 2);
        q = PutHundredths(q + 2, x + addB);
        std::memcpy(q, CrLf, 2);
        return q + 2;
    };
    for (int i = first; i <= last; ++i, ++pt) {
        // Tested once per point, as limit leaves room for a whole one. The points so far are
        // handed over with the bytes, and the count restarts so that none counts twice.
        if (p > limit) [[unlikely]] {
            m_out.endCommands(p, points);
            points = 0;
            p = m_out.beginCommands(Longest);
            limit = m_out.bufferEnd() - Longest;
        }
        ++points;
        // Point 1 needs no test, since first is greater than 1.
        const bool draw = pt->Flag != 0 && i != firstMark && i != secondMark;
        const std::int64_t x = pt->X + originX, y = pt->Y + originY;
        if (draw) {
            if (!penDown && stale) [[unlikely]] {
                BuildRunTexts(object);
                takeTexts(); // rebuilt texts are short
                stale = false;
            }
            if (plungePending) [[unlikely]] {
                p = toolUp.put(number.put(p));
                p = toolDown.put(number.put(p));
                p = dwell.put(number.put(p));
                p = feed.put(number.put(p));
                if (compensation.Size > 0)
                    p = compensation.put(number.put(p));
                plungePending = false;
            }
            p = move(p, false, x, y);
            returnX = x;
            returnY = y;
        } else {
            if (penDown && !plungePending) {
                p = lift.put(number.put(p));
                p = toolUp.put(number.put(p));
                plungePending = true;
            }
            if (x != lastX || y != lastY) {
                p = move(p, true, x, y);
                returnX = x;
                returnY = y;
            }
        }
        lastX = x;
        lastY = y;
        penDown = draw;
    }
    // Hands over the rest and brings the state up to date; a value left out here would give the
    // next object a wrong position, pen state or block number.
    m_out.endCommands(p, points);
    s.MachineX = s.LastMachineX = lastX;
    s.MachineY = s.LastMachineY = lastY;
    s.GCodeReturnX = returnX;
    s.GCodeReturnY = returnY;
    s.PenDown = penDown;
    s.PlungePending = plungePending;
    s.GCodeLineNumber = int(number.next());
}

// The same for the binary machine file: one record per point.
void ToolGroupedWriter::WriteMachineFileRun(const MachinePathObject &object, int first, int last)
{
    MachineSendState &s = m_state;
    if (first > last)
        return;
    const std::int64_t originX = s.OriginX;
    std::int64_t originY = s.OriginY;
    if (s.PagedOutput && object.Page >= 0 && std::size_t(object.Page) < s.PageYOffsets.size())
        originY -= s.PageYOffsets[std::size_t(object.Page)];
    std::int64_t lastX = s.LastMachineX, lastY = s.LastMachineY;
    bool penDown = s.PenDown;
    // Takes room for one record per point, so each turn of the loop has to put exactly one, for a
    // step of length 0 too.
    char *p = s.MachineFile->AppendMoves(last - first + 1);
    const TPolyPoint *pt = object.Points.data() + (first - 1);
    for (int i = first; i <= last; ++i, ++pt) {
        const bool draw = pt->Flag != 0 && i != object.FirstMark && i != object.SecondMark;
        const std::int64_t x = pt->X + originX, y = pt->Y + originY;
        // Records hold steps, not positions, so lastX and lastY have to start where the machine
        // stands.
        const std::int64_t dx = x - lastX, dy = y - lastY;
        // The bridge of OutputPoint; penDown still describes the point before, as it changes at
        // the end of the turn.
        const bool bridge = !draw && penDown && std::abs(dx) <= 1 && std::abs(dy) <= 1;
        p = TDorvoBinaryFile::PutMove(p, draw || bridge ? NbfOpcode::WorkMove : NbfOpcode::TravelMove,
                                      std::int32_t(dx), std::int32_t(dy));
        lastX = x;
        lastY = y;
        penDown = draw;
    }
    s.MachineX = s.LastMachineX = lastX;
    s.MachineY = s.LastMachineY = lastY;
    s.PenDown = penDown;
}

} // namespace lx
