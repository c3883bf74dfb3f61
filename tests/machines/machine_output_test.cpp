// Machine commands of small jobs, byte for byte, and the file they go into.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QImage>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "machines/bitmap_engraving.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_path_writer.h"
#include "support/time_bounds.h"

namespace lx {
namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

MachineOutputTexts Texts()
{
    MachineOutputTexts t;
    t.FrameLine = QStringLiteral("W0,S0,DRahmen,S1,");
    t.CutOutLine = QStringLiteral("W0,S0,DDurchbruch,S1,");
    t.ToolChange = QStringLiteral("Werkzeug wechseln");
    t.SecondLine = QStringLiteral("Start");
    t.CutOutPass = QStringLiteral("Durchbruch");
    t.BetweenPasses = QStringLiteral("Naechster Durchgang");
    return t;
}

TEngraveParameters Params()
{
    TEngraveParameters p;
    p.TOOLWIDTH = 50;
    p.SPEED = 1000;
    p.DOWNSPEED = 300;
    p.HEIGHT = 500;
    p.DEPTH = 20;
    p.DELAY = 5;
    p.BTHICKNESS = 160;
    p.BHEIGHT = 300;
    p.BGDEPTH = 40;
    p.BDOWNSPEED = 200;
    p.BDELAY = 3;
    p.BSPEED = 800;
    return p;
}

std::vector<TPolyPoint> Pts(std::initializer_list<TPolyPoint> p)
{
    return p;
}

// Runs one set-up against a fresh send and returns the bytes written.
QByteArray RunSend(const std::function<void(MachineSendState &)> &setUp,
               const std::function<void(MachinePathWriter &)> &body)
{
    MachineSendState state;
    state.LastParameterBlock = Params();
    setUp(state);
    MachineOutputWriter out;
    EXPECT_TRUE(out.open());
    const MachineOutputTexts texts = Texts();
    MachinePathWriter writer(state, out, texts);
    body(writer);
    EXPECT_TRUE(out.flush());
    return ReadAll(out.fileName());
}

MachinePathObject Path(std::vector<TPolyPoint> points, std::uint8_t mode = EngraveNormal)
{
    MachinePathObject o;
    o.Points = std::move(points);
    o.Mode = mode;
    o.Params = Params();
    return o;
}

TEST(MachineDialects, QxfAndHpglBytesOfSmallPaths)
{
    struct Case {
        const char *what;
        std::function<void(MachineSendState &)> setUp;
        MachinePathObject object;
        QByteArray expected;
    };
    auto otherTool = [](MachineSendState &s) { s.LastParameterBlock.TOOLWIDTH = 30; };
    auto none = [](MachineSendState &) {};
    MachinePathObject cutOut = Path(Pts({{0, 0, 0}, {100, 0, 1}, {100, 50, 1}}), EngraveCutOut);
    MachinePathObject cutOutRest = cutOut;
    cutOutRest.Params.BTHICKNESS = 170;
    MachinePathObject cutOutZero = cutOut;
    cutOutZero.Params.BGDEPTH = 0;
    MachinePathObject multi = Path(Pts({{0, 0, 0}, {10, 0, 1}}));
    multi.Params.DEPTH = 50;
    multi.Params.BGDEPTH = 20;
    multi.MultiPass = true;
    MachinePathObject prompted = multi;
    prompted.PassPromptMode = 1;
    MachinePathObject marked = Path(Pts({{0, 0, 0}, {10, 0, 1}, {20, 0, 1}, {20, 5, 1}}));
    marked.FirstMark = 1; // starts at point 3
    MachinePathObject frame = Path(Pts({{0, 0, 0}, {0, 7, 1}}), EngraveFrame);
    auto sameMulti = [](MachineSendState &s) {
        s.LastParameterBlock.DEPTH = 50;
        s.LastParameterBlock.BGDEPTH = 20;
    };

    const Case cases[] = {
        {"three points, parameters unchanged", none, Path(Pts({{100, 200, 0}, {300, 200, 1}, {300, 500, 1}})),
         "M100,200,200,0,0,300,"},
        {"after another tool: P line and cut tool prompt", otherTool,
         Path(Pts({{100, 200, 0}, {300, 200, 1}, {300, 500, 1}})),
         "P500,20,300,50,1000,M100,200,W0,S0,DWerkzeug wechsel(0.50 mm) !,t4,DStart,S1,200,0,0,300,"},
        {"zero first move dropped, one-unit gap drawn over, two-unit gap moved", none,
         Path(Pts({{0, 0, 0}, {100, 0, 1}, {101, 1, 0}, {200, 1, 1}, {202, 1, 0}, {210, 1, 1}})),
         "100,0,1,1,99,0,M2,0,8,0,"},
        {"first point is always reached with the tool up", none, Path(Pts({{5, 5, 1}, {9, 5, 1}})), "M5,5,4,0,"},
        {"loop starts after the point mark, its flag kept", none, marked, "20,0,0,5,"},
        {"frame writes its frame line", none, frame, "W0,S0,DRahmen,S1,0,7,"},
        {"cut-out 160/40: four passes", none, cutOut,
         "B1,DDurchbruch 1,Z40,0,WO,P300,40,200,30,800,b,W1,"
         "B2,DDurchbruch 2,Z40,0,WO,P300,80,200,30,800,b,W1,"
         "B3,DDurchbruch 3,Z40,0,WO,P300,120,200,30,800,b,W1,"
         "B4,DDurchbruch 4,Z40,0,WO,P300,160,200,30,800,b,W1,"
         "B0,f,100,0,0,50,l,"},
        {"cut-out 170/40: remainder pass to full thickness", none, cutOutRest,
         "B1,DDurchbruch 1,Z40,0,WO,P300,40,200,30,800,b,W1,"
         "B2,DDurchbruch 2,Z40,0,WO,P300,80,200,30,800,b,W1,"
         "B3,DDurchbruch 3,Z40,0,WO,P300,120,200,30,800,b,W1,"
         "B4,DDurchbruch 4,Z40,0,WO,P300,160,200,30,800,b,W1,"
         "B5,DDurchbruch 5,Z10,0,WO,P300,170,200,30,800,b,W1,"
         "B0,f,100,0,0,50,l,"},
        {"cut-out with pass depth 0: one pass at full thickness", none, cutOutZero,
         "B1,DDurchbruch 1,Z160,0,WO,P300,160,200,30,800,b,W1,B0,f,100,0,0,50,l,"},
        {"multi-pass 50/20", sameMulti, multi,
         "B1,Z20,0,P500,20,300,50,1000,b,B2,Z20,0,P500,40,300,50,1000,b,"
         "B3,Z10,0,P500,50,300,50,1000,b,B0,f,10,0,l,"},
        {"multi-pass with a prompt before every later pass", sameMulti, prompted,
         "B1,Z20,0,P500,20,300,50,1000,b,"
         "B2,W0,S0,DNaechster Durchg,t4,DStart,S1,Z20,0,P500,40,300,50,1000,b,"
         "B3,W0,S0,DNaechster Durchg,t4,DStart,S1,Z10,0,P500,50,300,50,1000,b,B0,f,10,0,l,"},
        {"empty cut-out writes only its end", none, Path({}, EngraveCutOut), "l,"},
    };
    for (const Case &c : cases) {
        const MachinePathObject object = c.object;
        const QByteArray got = RunSend(c.setUp, [&](MachinePathWriter &w) { w.OutputPath(object); });
        EXPECT_EQ(got.toStdString(), c.expected.toStdString()) << c.what;
    }
}

TEST(MachineDialects, HpglTruncatesTowardZeroAndTurnsY)
{
    const QByteArray got = RunSend(
        [](MachineSendState &s) {
            s.ProtocolType = ProtocolHpgl;
            s.HpglUnitFactor = 2.5;
            s.LastParameterBlock.DEPTH = 99;
            s.LastParameterBlock.TOOLWIDTH = 30;
            s.Tools[2].Size = 50;
        },
        [](MachinePathWriter &w) { w.OutputPath(Path(Pts({{5, 5, 0}, {-7, 13, 1}, {8, -12, 1}}))); });
    EXPECT_EQ(got.toStdString(), "AS1000;VS300;ZO20;PU2 -2;SP3;PD-2 -5;PD3 4;");
}

// Long paths: every point after the first two, as the commands each point
// gives on its own (the step from the last position, the pen's bridge over
// a tiny move, the dropped zero move; HPGL truncating coordinate / factor,
// y turned), across block ends, with origin and page offset, in several
// paths one after the other.
TEST(MachineDialects, LongPathsWriteEveryPointAsItsOwnStep)
{
    std::vector<TPolyPoint> points;
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // From the high bits: the low ones of the sequence repeat soon.
    auto pick = [&next](std::uint32_t n) { return std::int64_t((next() >> 16) % n); };
    for (int i = 0; i < 40000; ++i) {
        TPolyPoint p;
        switch (pick(6)) {
        case 0: // a tiny step or none (bridges, zero moves, the smallest moves)
            p = points.empty() ? TPolyPoint{} : points.back();
            p.X += std::int32_t(pick(5) - 2);
            p.Y += std::int32_t(pick(5) - 2);
            break;
        case 1: // far, up to the whole range of a coordinate
            p = {std::int32_t(next()), std::int32_t(next()), 0};
            break;
        case 2: // a multiple of 127 (quotients by 2.54 close to whole numbers)
            p = {std::int32_t(next() % 20000) * 127 - 1270000, -std::int32_t(next() % 20000) * 127, 0};
            break;
        case 3: { // a step at the edge of the short steps, either way
            p = points.empty() ? TPolyPoint{} : points.back();
            const std::int64_t edge[] = {9998, 9999, 10000, 10001};
            const std::int64_t dx = edge[pick(4)], dy = edge[pick(4)];
            p.X = std::int32_t(p.X + (pick(2) == 0 ? dx : -dx)); // wraps at the ends of the range
            p.Y = std::int32_t(p.Y + (pick(2) == 0 ? dy : -dy));
            break;
        }
        default:
            p = {std::int32_t(next() % 200000) - 100000, std::int32_t(next() % 100000) - 50000, 0};
        }
        p.Flag = std::uint8_t(pick(3) != 0);
        points.push_back(p);
    }
    points.push_back({INT32_MAX, INT32_MIN, 1});
    points.push_back({INT32_MIN, INT32_MAX, 0});
    points.push_back({0, 0, 1});

    for (const std::uint8_t protocol : {std::uint8_t(ProtocolQxf), std::uint8_t(ProtocolHpgl)}) {
        for (const double factor : {2.54, 2.5, 1.0, 0.4, 3.0, 0.9999}) {
            if (protocol == ProtocolQxf && factor != 2.54)
                continue; // QXF does not scale
            const std::int32_t originX = -123, originY = 4567, pageOffset = 30000;
            // The reference: each point on its own, from a fresh send.
            std::string expected;
            std::int64_t lastX = 0, lastY = 0;
            bool penDown = false;
            for (int part = 0; part < 3; ++part) {
                const std::size_t from = std::size_t(part) * points.size() / 3;
                const std::size_t to = std::size_t(part + 1) * points.size() / 3;
                for (std::size_t i = from; i < to; ++i) {
                    bool draw = points[i].Flag != 0;
                    if (i == from) {
                        penDown = false;
                        draw = false;
                    }
                    const std::int64_t x = std::int64_t(points[i].X) + originX;
                    const std::int64_t y = std::int64_t(points[i].Y) + originY - (part == 1 ? pageOffset : 0);
                    const std::int64_t dx = x - lastX, dy = y - lastY;
                    if (protocol == ProtocolQxf) {
                        const bool bridge = !draw && penDown && std::abs(dx) <= 1 && std::abs(dy) <= 1;
                        const bool move = !draw && !bridge;
                        if (!(move && dx == 0 && dy == 0))
                            expected += (move ? "M" : "") + std::to_string(dx) + "," + std::to_string(dy) + ",";
                    } else {
                        expected += std::string(draw ? "PD" : "PU") + std::to_string(std::int64_t(double(x) / factor))
                                    + " " + std::to_string(std::int64_t(-double(y) / factor)) + ";";
                    }
                    lastX = x;
                    lastY = y;
                    penDown = draw;
                }
            }
            const QByteArray got = RunSend(
                [&](MachineSendState &s) {
                    s.ProtocolType = protocol;
                    s.HpglUnitFactor = factor;
                    s.OriginX = originX;
                    s.OriginY = originY;
                    s.PagedOutput = true;
                    s.PageYOffsets = {0, pageOffset};
                },
                [&](MachinePathWriter &w) {
                    for (int part = 0; part < 3; ++part) {
                        MachinePathObject o = Path(std::vector<TPolyPoint>(
                            points.begin() + std::ptrdiff_t(std::size_t(part) * points.size() / 3),
                            points.begin() + std::ptrdiff_t(std::size_t(part + 1) * points.size() / 3)));
                        o.Page = part == 1 ? 1 : part == 2 ? 5 : 0; // page 5 has no offset
                        w.OutputPath(o);
                    }
                });
            // The paths' parameters are the last ones sent: nothing but points.
            EXPECT_EQ(got.toStdString(), expected) << (protocol == ProtocolQxf ? "QXF" : "HPGL") << " factor " << factor;
        }
    }
}

TEST(MachineDialects, OriginAndPageOffsetMoveEveryPoint)
{
    const QByteArray got = RunSend(
        [](MachineSendState &s) {
            s.OriginX = 1000;
            s.OriginY = 2000;
            s.PagedOutput = true;
            s.PageYOffsets = {0, 30000};
        },
        [](MachinePathWriter &w) {
            MachinePathObject o = Path(Pts({{10, 30100, 0}, {20, 30100, 1}}));
            o.Page = 1;
            w.OutputPath(o);
        });
    EXPECT_EQ(got.toStdString(), "M1010,2100,10,0,");
}

TEST(MachineDialects, ToolSlotBySizeOrColour)
{
    MachineSendState s;
    s.Tools[1].Size = 40;
    s.Tools[4].Size = 70;
    s.Tools[3].Color = 0xFF0000;
    MachineOutputWriter out;
    const MachineOutputTexts texts = Texts();
    MachinePathWriter w(s, out, texts);
    EXPECT_EQ(w.FindToolSlotForPath(70, 1), 5);
    EXPECT_EQ(w.FindToolSlotForPath(99, 0xFF0000), 1) << "colour ignored unless the machine uses it";
    s.UseColorForToolChanger = true;
    EXPECT_EQ(w.FindToolSlotForPath(99, 0xFF0000), 4);
    EXPECT_EQ(s.CurrentToolColour, 0xFF0000);
}

TEST(MachineDialects, VbiWritesNothing)
{
    const QByteArray got = RunSend([](MachineSendState &s) { s.ProtocolType = ProtocolVbi; },
                               [](MachinePathWriter &w) {
                                   MachinePathObject o = Path(Pts({{0, 0, 0}, {5, 5, 1}}), EngraveCutOut);
                                   w.OutputPath(o);
                               });
    EXPECT_TRUE(got.isEmpty()) << got.toStdString();
}

TEST(MachinePasses, NormalThenCutOutsThenFrames)
{
    TEngraveParameters defaults = Params();
    MachinePathObject normal = Path(Pts({{10, 10, 0}, {20, 10, 1}}));
    MachinePathObject cut = Path(Pts({{0, 0, 0}, {30, 0, 1}}), EngraveCutOut);
    cut.Params.BTHICKNESS = 40;
    MachinePathObject frame = Path(Pts({{0, 0, 0}, {0, 50, 1}}), EngraveFrame);
    MachinePathObject off = Path(Pts({{0, 0, 0}, {9, 9, 1}}), EngraveNone);
    const std::vector<MachinePathObject> page = {normal, cut, off, frame};

    const QByteArray got = RunSend([](MachineSendState &s) { s.LastParameterBlock.HEIGHT = 1; },
                               [&](MachinePathWriter &w) { w.OutputPasses(page, 1, 3, defaults); });
    EXPECT_EQ(got.toStdString(),
              // pass 1: the first object is compared with the defaults, so no P line
              "M10,10,10,0,"
              // the cut-out line as soon as the walk meets the first cut-out
              "W0,S0,DDurchbruch,S1,"
              // pass 2
              "M-20,-10,B1,DDurchbruch 1,Z40,0,WO,P300,40,200,30,800,b,W1,B0,f,30,0,l,"
              // pass 3
              "M-30,0,W0,S0,DRahmen,S1,0,50,");

    const QByteArray onlyFrames = RunSend([](MachineSendState &) {},
                                      [&](MachinePathWriter &w) { w.OutputPasses({frame}, 3, 3, defaults); });
    EXPECT_EQ(onlyFrames.toStdString(), "W0,S0,DRahmen,S1,0,50,");
}

TEST(MachineOutputWriter, DropsOnlyTheZeroMoveAndKeepsEverythingElse)
{
    MachineOutputWriter out;
    ASSERT_TRUE(out.open());
    out.write("P1,2,3,4,5,");
    out.write("M0,0,");
    out.write("R0,0,");
    out.write("0,0,");
    QByteArray big;
    for (int i = 0; i < 30000; ++i)
        big += "12,-7,";
    out.write(big);
    out.write("l,");
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(ReadAll(out.fileName()), "P1,2,3,4,5,R0,0,0,0," + big + "l,");
    ASSERT_TRUE(out.truncate());
    out.write("AF,");
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(ReadAll(out.fileName()), "AF,");
}

TEST(MachineOutputWriter, PointNumbersAreWrittenInFullAtEveryLengthAndAcrossBlocks)
{
    const std::int64_t values[] = {0, 1, -1, 9, 10, -10, 99, 100, 999, 1000, 9999, -9999, 10000, -10001, 99999, 123456789,
                                   99999999, -99999999, 100000000, -100000000, 10000001,
                                   -2147483648LL, 4294967296LL, INT64_MAX, INT64_MIN};
    MachineOutputWriter out;
    ASSERT_TRUE(out.open());
    std::string expected;
    // Enough points to fill several blocks, so commands meet the block ends.
    for (int round = 0; round < 3000; ++round) {
        for (std::int64_t v : values) {
            const std::int64_t w = v == INT64_MIN ? v : -v;
            out.writeQxfStep(round % 2 == 0, v, w);
            if (round % 2 == 0 && v == 0 && w == 0)
                continue; // the zero move
            expected += (round % 2 == 0 ? "M" : "") + std::to_string(v) + "," + std::to_string(w) + ",";
            out.writeHpglPoint(round % 3 == 0, w, v);
            expected += std::string(round % 3 == 0 ? "PD" : "PU") + std::to_string(w) + " " + std::to_string(v) + ";";
        }
    }
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(ReadAll(out.fileName()).toStdString(), expected);
}

// A job of every kind of object the passes write, for comparing the
// threaded output with the one-thread output: parameter changes, tool
// changes, multi-pass and cleaning passes, cut-outs, frames, a raster
// picture, tiny steps (bridges, zero moves), negative and far coordinates,
// paths of one and two points and paths far longer than a batch.
std::vector<MachinePathObject> VariedJob()
{
    std::uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    auto points = [&](int n) {
        std::vector<TPolyPoint> v;
        for (int i = 0; i < n; ++i) {
            TPolyPoint p;
            const std::uint32_t r = next() % 6;
            if (r == 0 && !v.empty()) {
                p = v.back();
                p.X += int(next() % 3) - 1;
                p.Y += int(next() % 3) - 1;
            } else if (r == 1) {
                p = {std::int32_t(next()), std::int32_t(next()), 0};
            } else {
                p = {std::int32_t(next() % 200000) - 100000, std::int32_t(next() % 100000) - 50000, 0};
            }
            p.Flag = std::uint8_t(next() % 3 != 0);
            v.push_back(p);
        }
        return v;
    };
    std::vector<MachinePathObject> job;
    const int sizes[] = {1, 2, 3, 1500, 17, 40, 900, 3, 2600, 1, 60, 700, 2, 3100, 33};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::uint8_t modes[] = {EngraveNormal, EngraveNormal, EngraveCutOut, EngraveFrame, EngraveNone};
        MachinePathObject o = Path(points(sizes[i]), modes[i % 5]);
        o.Params.TOOLWIDTH = 50 + 10 * int(i % 3);
        o.Params.DEPTH = 20 + int(i % 2) * 30;
        o.Colour = std::int32_t(i % 4);
        o.MultiPass = i % 4 == 1;
        o.CleaningPass = i % 8 == 1;
        o.CleaningDepth = 5;
        o.PassPromptMode = std::uint8_t(i % 3);
        o.Page = int(i % 3);
        job.push_back(std::move(o));
    }
    job[4].FirstMark = 2;
    auto raster = std::make_shared<MachineRasterPicture>();
    raster->Bitmap = QImage(8, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            raster->Bitmap.setPixel(x, y, (x + y) % 3 == 0 ? 0xff000000 : 0xffffffff);
    raster->Left = -3000;
    raster->Top = 700;
    raster->Width = 8000;
    raster->Height = 300;
    MachinePathObject picture;
    picture.Mode = EngraveNormal;
    picture.Params = Params();
    picture.Raster = raster;
    job.insert(job.begin() + 6, picture);
    return job;
}

// The threaded passes give the bytes and the end state of the one-thread
// passes, whatever the batch size and however many workers, over several
// pages of the same send.
TEST(MachinePasses, ThreadedOutputIsTheOneThreadOutputByteForByte)
{
    const std::vector<MachinePathObject> job = VariedJob();
    struct Result {
        QByteArray bytes;
        std::int64_t x, y;
        bool penDown;
        std::size_t batches;
    };
    auto send = [&](std::uint8_t protocol, double factor, const MachineParallelOptions &options) {
        MachineSendState state;
        state.ProtocolType = protocol;
        state.HpglUnitFactor = factor;
        state.LastParameterBlock = Params();
        state.OriginX = -1234;
        state.OriginY = 987;
        state.PagedOutput = true;
        state.PageYOffsets = {0, 40000}; // page 2 has none
        state.Tools[1].Size = 60;
        MachineOutputWriter out;
        EXPECT_TRUE(out.open());
        const MachineOutputTexts texts = Texts();
        MachinePathWriter writer(state, out, texts);
        writer.setParallel(options);
        for (int page = 0; page < 2; ++page) {
            writer.OutputPasses(job, 1, 3, Params());
            out.write(page == 0 ? "R0,0,end of page," : "end,");
        }
        writer.OutputPasses(job, 2, 3, Params()); // the cut-outs and frames again
        EXPECT_TRUE(out.flush());
        return Result{ReadAll(out.fileName()), state.MachineX, state.MachineY, state.PenDown, out.parallelBatches()};
    };
    const std::pair<std::uint8_t, double> dialects[] = {{ProtocolQxf, 2.54}, {ProtocolHpgl, 2.54}, {ProtocolHpgl, 0.37}};
    for (const auto &[protocol, factor] : dialects) {
        const Result one = send(protocol, factor, {0, 8192, 0});
        ASSERT_GT(one.bytes.size(), 100000);
        EXPECT_EQ(one.batches, 0u);
        // Batches of one point split every run after its first point.
        const std::pair<int, std::size_t> configs[] = {{3, 1}, {1, 7}, {3, 1000}, {1, 8192}, {4, 8192}};
        for (const auto &[workers, batch] : configs) {
            {
                const Result threaded = send(protocol, factor, {workers, batch, 0});
                const std::string what = std::string(protocol == ProtocolQxf ? "QXF" : "HPGL") + " factor "
                                         + std::to_string(factor) + ", " + std::to_string(workers) + " workers, batch "
                                         + std::to_string(batch);
                EXPECT_GT(threaded.batches, 1u) << what;
                // Compared as a whole first, so that a failure names the first difference.
                if (threaded.bytes != one.bytes) {
                    qsizetype at = 0;
                    while (at < threaded.bytes.size() && at < one.bytes.size() && threaded.bytes[at] == one.bytes[at])
                        ++at;
                    ADD_FAILURE() << what << ": bytes differ from " << at << ": "
                                  << one.bytes.mid(std::max<qsizetype>(0, at - 40), 80).toStdString() << " against "
                                  << threaded.bytes.mid(std::max<qsizetype>(0, at - 40), 80).toStdString();
                }
                EXPECT_EQ(threaded.x, one.x) << what;
                EXPECT_EQ(threaded.y, one.y) << what;
                EXPECT_EQ(threaded.penDown, one.penDown) << what;
            }
        }
    }
    // Below the job size where threads pay, the passes stay on this thread.
    const Result small = send(ProtocolQxf, 2.54, {3, 1000, 10000000});
    EXPECT_EQ(small.batches, 0u);
    EXPECT_EQ(small.bytes, send(ProtocolQxf, 2.54, {0, 1000, 0}).bytes);
}

// Numbered commands "PU<base+i> -<base+i>;" of a run, for the writer's own tests.
char *FormatNumbers(const void *context, std::size_t from, std::size_t to, char *p)
{
    const std::int64_t base = *static_cast<const std::int64_t *>(context);
    for (std::size_t i = from; i < to; ++i)
        p = MachineOutputWriter::FormatHpglPoint(p, i % 2 != 0, base + std::int64_t(i), -(base + std::int64_t(i)));
    return p;
}

std::string Numbers(std::int64_t base, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += std::string(i % 2 != 0 ? "PD" : "PU") + std::to_string(base + std::int64_t(i)) + " "
             + std::to_string(-(base + std::int64_t(i))) + ";";
    return s;
}

// Runs keep their place among the commands around them: short and long
// runs, runs across batch ends, commands of every size up to longer than a
// block, a flush in the middle of the section.
TEST(MachineOutputWriter, ParallelRunsKeepTheirPlaceAmongOtherCommands)
{
    for (const int workers : {0, 1, 4}) {
        for (const std::size_t batch : {std::size_t(1), std::size_t(5), std::size_t(700)}) {
            MachineOutputWriter out;
            ASSERT_TRUE(out.open());
            std::string expected = "HEAD,";
            out.write("HEAD,");
            std::deque<std::int64_t> bases; // the runs' contexts, kept until the section ends
            std::uint32_t seed = 99;
            auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
            out.beginParallel(workers, batch);
            EXPECT_EQ(out.parallel(), workers > 0);
            for (int step = 0; step < 200; ++step) {
                const std::uint32_t r = next() % 10;
                if (r < 4) {
                    const std::size_t counts[] = {0, 1, 3, batch - 1, batch, batch + 1, 2 * batch + 3, 20 * batch + 11};
                    const std::size_t count = counts[next() % std::size(counts)];
                    bases.push_back(std::int64_t(next() % 100000) - 50000);
                    out.writeDeferred({FormatNumbers, &bases.back(), count});
                    expected += Numbers(bases.back(), count);
                } else if (r < 8) {
                    const std::size_t sizes[] = {1, 7, 300, 40000, 70000};
                    const qsizetype size = qsizetype(sizes[next() % std::size(sizes)]);
                    const QByteArray command(size, char('a' + step % 26));
                    out.write(command);
                    expected += command.toStdString();
                } else if (r == 8) {
                    out.writeQxfStep(false, step, -step);
                    expected += std::to_string(step) + "," + std::to_string(-step) + ",";
                } else {
                    ASSERT_TRUE(out.flush());
                    ASSERT_EQ(ReadAll(out.fileName()).toStdString(), expected);
                }
            }
            out.endParallel();
            EXPECT_FALSE(out.parallel());
            out.write("TAIL,");
            expected += "TAIL,";
            ASSERT_TRUE(out.flush());
            EXPECT_EQ(ReadAll(out.fileName()).toStdString(), expected) << workers << " workers, batch " << batch;
            EXPECT_EQ(out.parallelBatches() > 0, workers > 0);
        }
    }
}

// A run whose worker is held up: the first call off the main thread waits
// until the writer has made its own call, or for far longer than any writer
// waits (however late a loaded machine lets the writer get there), and each
// call is counted.
struct SlowRun {
    std::int64_t Base = 0;
    std::thread::id Main = std::this_thread::get_id();
    std::atomic<int> Calls{0};
};

char *FormatSlowly(const void *context, std::size_t from, std::size_t to, char *p)
{
    auto *run = static_cast<SlowRun *>(const_cast<void *>(context));
    if (run->Calls++ == 0 && std::this_thread::get_id() != run->Main) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lx::test::kFaultMs);
        while (run->Calls.load() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return FormatNumbers(&run->Base, from, to, p);
}

// A worker held up on its batch far longer than the writer waits: the
// writer formats that batch itself, writes it after the batches held before
// it (less than a block) and goes on; the worker's late copy is not written.
TEST(MachineOutputWriter, ABatchHeldUpOnAWorkerIsWrittenFromTheWritersCopyInOrder)
{
    MachineOutputWriter out;
    ASSERT_TRUE(out.open());
    std::string expected;
    std::deque<std::int64_t> bases;
    out.beginParallel(1, 100);
    for (int i = 0; i < 30; ++i) {
        bases.push_back(i * 1000);
        out.writeDeferred({FormatNumbers, &bases.back(), 100});
        expected += Numbers(bases.back(), 100);
    }
    out.write("before,");
    expected += "before,";
    ASSERT_TRUE(out.flush());
    for (int i = 0; i < 3; ++i) { // done before the slow one, held as less than a block
        bases.push_back(500000 + i * 1000);
        out.writeDeferred({FormatNumbers, &bases.back(), 100});
        expected += Numbers(bases.back(), 100);
    }
    SlowRun slow;
    slow.Base = 777000;
    out.writeDeferred({FormatSlowly, &slow, 100}); // a batch of its own, sealed at once
    expected += Numbers(slow.Base, 100);
    for (int wait = 0; slow.Calls.load() == 0 && wait < lx::test::kWaitMs; ++wait) // until the worker has it
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(slow.Calls.load(), 1);
    for (int i = 0; i < 30; ++i) {
        bases.push_back(-i * 1000);
        out.writeDeferred({FormatNumbers, &bases.back(), 100});
        expected += Numbers(bases.back(), 100);
    }
    out.write("after,");
    expected += "after,";
    out.endParallel(); // waits for the held-up worker
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(slow.Calls.load(), 2); // the worker's call and the writer's own
    EXPECT_EQ(ReadAll(out.fileName()).toStdString(), expected);
}

// A write refused half-way (a file-size limit standing in for a full disk)
// fails the writer with the system's reason; the section still ends, with
// every worker done with the runs, and nothing after the failure is written.
TEST(MachineOutputWriter, AFailedWriteInTheParallelSectionFailsTheWriter)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{300000, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    bool flushed = true, failed = false;
    qint64 written = -1;
    {
        MachineOutputWriter out;
        if (out.open()) {
            std::deque<std::int64_t> bases;
            out.beginParallel(3, 1000);
            for (int i = 0; i < 200; ++i) {
                bases.push_back(i * 100000);
                out.writeDeferred({FormatNumbers, &bases.back(), 1000});
                out.write("between,");
            }
            out.endParallel();
            flushed = out.flush(&error);
            failed = out.failed();
            written = QFileInfo(out.fileName()).size();
        }
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(flushed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
    EXPECT_GT(written, 0);
    EXPECT_LE(written, 300000);
}

TEST(MachineOutputWriter, NotOpenedIsAFailure)
{
    MachineOutputWriter out;
    out.write("P1,");
    QString error;
    EXPECT_FALSE(out.flush(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(out.failed());
}

TEST(CopyOutputFile, CopiesWholeOrLeavesTargetAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("out.dat");
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data += char('a' + i % 26);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    const QString target = dir.filePath("x.plt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString error;
    ASSERT_TRUE(CopyOutputFile(source, target, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(target), data);

    EXPECT_FALSE(CopyOutputFile(source, QString()));
    EXPECT_FALSE(CopyOutputFile(source, dir.filePath("missing/x.plt")));
    EXPECT_FALSE(CopyOutputFile(dir.filePath("none.dat"), target));
    EXPECT_EQ(ReadAll(target), data) << "a failed copy leaves the target as it was";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left behind";
}

} // namespace
} // namespace lx
