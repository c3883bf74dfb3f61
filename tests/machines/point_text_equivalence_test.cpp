// The point formatting of long runs (whichever path the processor takes)
// against the plain per-point formatting, byte for byte.
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "machines/machine_output_writer.h"
#include "machines/machine_path_writer.h"

namespace lx {
namespace {

// Numbers at the edges of every digit count, of the step texts' table
// (2^14) and of 32 bits.
constexpr std::int64_t EquivalenceEdges[] = {
    0,       1,        9,        10,        99,         100,        999,           1000,
    9999,    10000,    16384,    32768,     99999,      100000,     999999,        1000000,
    9999999, 10000000, 99999999, 100000000, 999999999, 1000000000, INT32_MAX - 1, INT32_MAX};

struct EquivalenceRandom {
    std::uint64_t State = 0x9e3779b97f4a7c15ull;
    std::uint32_t Next()
    {
        State = State * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(State >> 33);
    }
    std::int64_t Below(std::int64_t n) { return std::int64_t(Next() % std::uint64_t(n)); }
};

std::int32_t ClampToInt32(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A number near an edge (either sign), or any 32-bit number, or a small one.
std::int64_t EquivalenceNumber(EquivalenceRandom &r)
{
    switch (r.Below(4)) {
    case 0:
        return std::int64_t(std::int32_t(r.Next()));
    case 1:
        return r.Below(200001) - 100000;
    default: {
        const std::int64_t edge = EquivalenceEdges[r.Below(std::size(EquivalenceEdges))] + r.Below(3) - 1;
        return r.Below(2) == 0 ? edge : -edge;
    }
    }
}

// HPGL: points whose quotients by f land on the edges, on whole numbers
// (multiples of 50: 2.54 is 127 / 50) or one unit beside them, or
// anywhere in 32 bits. Half the stretches of 16 points keep to quotients
// of at most five digits, a quarter to six, the others go anywhere.
std::vector<TPolyPoint> HpglEquivalencePoints(EquivalenceRandom &r, double f, std::int64_t originX, std::int64_t originY)
{
    std::vector<TPolyPoint> points;
    for (int i = 0; i < 60000; ++i) {
        const int stretch = i / 16 % 4;
        std::int64_t coordinate[2];
        for (int c = 0; c < 2; ++c) {
            const std::int64_t origin = c == 0 ? originX : originY;
            const std::int64_t sign = c == 0 ? 1 : -1; // y is turned
            std::int64_t quotient = EquivalenceNumber(r);
            switch (r.Below(3)) {
            case 0:
                quotient = (r.Below(4001) - 2000) * 50;
                break;
            case 1:
                quotient = r.Below(2) == 0 ? quotient : r.Below(200001) - 100000;
                break;
            default:
                break;
            }
            if (stretch != 0)
                quotient %= stretch == 1 ? 1000000 : 100000;
            coordinate[c] = std::llround(double(sign * quotient) * f) - origin + (r.Below(2) == 0 ? 0 : r.Below(3) - 1);
        }
        points.push_back({ClampToInt32(coordinate[0]), ClampToInt32(coordinate[1]), std::uint8_t(r.Below(3))});
    }
    return points;
}

// QXF: steps of every digit count and sign, tiny steps and none (bridges,
// dropped moves), and jumps across the whole 32-bit range.
std::vector<TPolyPoint> QxfEquivalencePoints(EquivalenceRandom &r)
{
    std::vector<TPolyPoint> points;
    std::int64_t x = 0, y = 0;
    for (int i = 0; i < 60000; ++i) {
        switch (r.Below(4)) {
        case 0:
            x += r.Below(3) - 1;
            y += r.Below(3) - 1;
            break;
        case 1:
            x = EquivalenceNumber(r);
            y = EquivalenceNumber(r);
            break;
        default:
            x += EquivalenceNumber(r) % 20000;
            y += EquivalenceNumber(r) % 20000;
        }
        const std::int32_t px = ClampToInt32(x), py = ClampToInt32(y);
        x = px;
        y = py;
        points.push_back({px, py, std::uint8_t(r.Below(3) == 0 ? 0 : 1 + r.Below(2))});
    }
    return points;
}

// Each point as writePoint writes it, through the per-point formatting.
std::string EquivalenceReference(const std::vector<TPolyPoint> &points, bool hpgl, double f, std::int64_t originX,
                                 std::int64_t originY)
{
    std::string out;
    char text[MachineOutputWriter::LongestPoint + 16];
    std::int64_t lastX = 0, lastY = 0;
    bool penDown = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool draw = i != 0 && points[i].Flag != 0;
        const std::int64_t x = points[i].X + originX, y = points[i].Y + originY;
        const std::int64_t dx = x - lastX, dy = y - lastY;
        char *end = text;
        if (hpgl) {
            end = MachineOutputWriter::FormatHpglPoint(text, draw, std::int64_t(double(x) / f),
                                                       std::int64_t(-double(y) / f));
        } else {
            const bool bridge = !draw && penDown && std::abs(dx) <= 1 && std::abs(dy) <= 1;
            end = MachineOutputWriter::FormatQxfStep(text, !draw && !bridge, dx, dy);
        }
        out.append(text, std::size_t(end - text));
        lastX = x;
        lastY = y;
        penDown = draw;
    }
    return out;
}

TEST(MachinePointTexts, LongRunsWriteWhatEachPointWritesAlone)
{
    EquivalenceRandom random;
    const std::int64_t originX = -317, originY = 12049;
    for (const double f : {1.0, 2.54, 0.4, 3.0, 0.9999, 1e-3}) {
        for (const bool hpgl : {true, false}) {
            if (!hpgl && f != 1.0)
                continue; // QXF does not scale
            const std::vector<TPolyPoint> points =
                hpgl ? HpglEquivalencePoints(random, f, originX, originY) : QxfEquivalencePoints(random);
            MachineSendState state;
            state.ProtocolType = hpgl ? ProtocolHpgl : ProtocolQxf;
            state.HpglUnitFactor = f;
            state.OriginX = originX;
            state.OriginY = originY;
            MachinePathObject object;
            object.Points = points;
            object.Mode = EngraveNormal;
            state.LastParameterBlock = object.Params; // nothing but the points
            MachineOutputWriter out;
            ASSERT_TRUE(out.open());
            const MachineOutputTexts texts;
            MachinePathWriter writer(state, out, texts);
            writer.OutputPath(object);
            ASSERT_TRUE(out.flush());
            QFile file(out.fileName());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const std::string got = file.readAll().toStdString();
            const std::string expected = EquivalenceReference(points, hpgl, f, originX, originY);
            // Where they part, with what comes before it.
            std::size_t at = 0;
            while (at < got.size() && at < expected.size() && got[at] == expected[at])
                ++at;
            const std::size_t from = at < 40 ? 0 : at - 40;
            EXPECT_TRUE(at == got.size() && at == expected.size())
                << (hpgl ? "HPGL" : "QXF") << " factor " << f << " at byte " << at << ": \"" << got.substr(from, 80)
                << "\" instead of \"" << expected.substr(from, 80) << '"';
        }
    }
}

// QXF runs made for the eight-point rounds: mostly steps at the digit
// counts' and the step table's edges (just inside and just outside), with
// pens up a quarter of the time (bridges, moves, dropped zero moves) and
// now and then a jump between the ends of 32 bits, whose step wraps round
// in 32-bit arithmetic.
std::vector<TPolyPoint> QxfRoundPoints(EquivalenceRandom &r)
{
    static constexpr std::int64_t Steps[] = {0, 1, 2, 9, 10, 99, 100, 999, 1000, 9999, 10000, 16383, 16384, 16385};
    static constexpr std::int32_t Ends[] = {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX - 1, INT32_MAX};
    std::vector<TPolyPoint> points;
    std::int64_t x = 0, y = 0;
    for (int i = 0; i < 40000; ++i) {
        if (r.Below(200) == 0) {
            x = Ends[r.Below(std::size(Ends))];
            y = Ends[r.Below(std::size(Ends))];
        } else {
            for (std::int64_t *c : {&x, &y}) {
                const std::int64_t step = r.Below(3) == 0 ? Steps[r.Below(std::size(Steps))] : r.Below(2000);
                *c += r.Below(2) == 0 ? step : -step;
            }
        }
        const std::int32_t px = ClampToInt32(x), py = ClampToInt32(y);
        x = px;
        y = py;
        points.push_back({px, py, std::uint8_t(r.Below(4) == 0 ? 0 : 1 + r.Below(2))});
    }
    return points;
}

// The bytes OutputPath writes for one object of nothing but points.
std::string PathBytes(const std::vector<TPolyPoint> &points, bool hpgl, double f, std::int64_t originX,
                      std::int64_t originY)
{
    MachineSendState state;
    state.ProtocolType = hpgl ? ProtocolHpgl : ProtocolQxf;
    state.HpglUnitFactor = f;
    state.OriginX = std::int32_t(originX);
    state.OriginY = std::int32_t(originY);
    MachinePathObject object;
    object.Points = points;
    object.Mode = EngraveNormal;
    state.LastParameterBlock = object.Params;
    MachineOutputWriter out;
    if (!out.open())
        return "(no output file)";
    const MachineOutputTexts texts;
    MachinePathWriter writer(state, out, texts);
    writer.OutputPath(object);
    if (!out.flush())
        return "(flush failed)";
    QFile file(out.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return file.readAll().toStdString();
}

// With the processor's wide formatting and without it (where it has none,
// the plain path twice), long runs and every short length of run against
// the per-point formatting.
TEST(MachinePointTexts, WideAndPlainFormattingWriteTheSame)
{
    struct AllowWide {
        ~AllowWide() { MachinePathWriter::AllowWideFormatting(true); }
    } restore;
    const std::int64_t originX = -317, originY = 12049;
    for (const bool wide : {false, true}) {
        MachinePathWriter::AllowWideFormatting(wide);
        EquivalenceRandom random;
        struct Case {
            const char *Name;
            bool Hpgl;
            double Factor;
            std::vector<TPolyPoint> Points;
        };
        const Case cases[] = {{"QXF rounds", false, 1.0, QxfRoundPoints(random)},
                              {"QXF", false, 1.0, QxfEquivalencePoints(random)},
                              {"HPGL", true, 2.54, HpglEquivalencePoints(random, 2.54, originX, originY)}};
        for (const Case &c : cases) {
            const std::string expected = EquivalenceReference(c.Points, c.Hpgl, c.Factor, originX, originY);
            EXPECT_TRUE(PathBytes(c.Points, c.Hpgl, c.Factor, originX, originY) == expected)
                << c.Name << (wide ? ", wide" : ", plain");
        }
        // Runs of every length to beyond two rounds of sixteen past the first point and
        // the two that carry the object's commands, from eight places in the points.
        const std::vector<TPolyPoint> &round = cases[0].Points;
        for (std::size_t length = 1; length <= 44; ++length)
            for (std::size_t start = 0; start < 8; ++start) {
                const std::vector<TPolyPoint> part(round.begin() + std::ptrdiff_t(start * 97),
                                                   round.begin() + std::ptrdiff_t(start * 97 + length));
                EXPECT_EQ(PathBytes(part, false, 1.0, originX, originY),
                          EquivalenceReference(part, false, 1.0, originX, originY))
                    << length << " points from " << start * 97 << (wide ? ", wide" : ", plain");
            }
    }
}

} // namespace
} // namespace lx
