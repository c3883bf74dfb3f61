// The output of the tool-changing machines beyond what the golden files
// pin down: slot lookups, tool records on colour changes, the objects the
// progress counts, and the number texts of G-code.
#include "machines/tool_grouped_output.h"

#include <gtest/gtest.h>

#include <QFile>

#include "machines/machine_job_paths.h"
#include "machines/machine_output_writer.h"
#include "model/bm_job.h"

namespace lx {
namespace {

MachinePathObject Line(std::int32_t y, std::int32_t width, std::int32_t colour, std::uint8_t mode = EngraveNormal)
{
    MachinePathObject o;
    o.Mode = mode;
    o.Colour = colour;
    o.Params.TOOLWIDTH = width;
    o.Params.DEPTH = 20;
    o.Params.BTHICKNESS = 100;
    o.Params.BGDEPTH = 100;
    o.Points = {{0, y, 0}, {500, y, 1}};
    return o;
}

class ToolGroupedTest : public ::testing::Test {
protected:
    MachineSendState state;
    MachineOutputWriter out;
    MachineOutputTexts texts;
    ToolGroupedOptions options;

    void SetUp() override
    {
        ASSERT_TRUE(out.open());
        texts.ToolChange = QStringLiteral("Tool");
        texts.NormalTool = QStringLiteral("normal");
        texts.CutOutTool = QStringLiteral("cut");
        texts.FrameTool = QStringLiteral("frame");
    }
    QByteArray Written()
    {
        EXPECT_TRUE(out.flush());
        QFile f(out.fileName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(ToolGroupedTest, SlotLookups)
{
    state.Tools[0] = {100, 3, 0xFF};
    state.Tools[1] = {50, 1, 0xFF00};
    state.Tools[3] = {100, 2, 0xFF0000};
    state.Tools[5] = {100, 4, 0xFF0000};
    ToolGroupedWriter w(state, out, texts, options);
    // By mode: slot 1 is never looked at, the usage bit must fit.
    EXPECT_EQ(w.FindToolSlotForMode(100, EngraveCutOut), 4);
    EXPECT_EQ(w.FindToolSlotForMode(100, EngraveFrame), 6);
    EXPECT_EQ(w.FindToolSlotForMode(100, EngraveNormal), 1);
    EXPECT_EQ(w.FindToolSlotForMode(50, EngraveNormal), 2);
    // By width, slot 1 included; by colour, which also becomes the tool's colour.
    EXPECT_EQ(w.FindToolSlot(100, 0xFF0000), 1);
    EXPECT_EQ(w.FindToolSlot(77, 0), 1);
    state.UseColorForToolChanger = true;
    EXPECT_EQ(w.FindToolSlot(100, 0xFF0000), 4);
    EXPECT_EQ(state.CurrentToolColour, 0xFF0000);
    EXPECT_EQ(w.FindToolSlot(50, 0x123456), 1);
}

TEST_F(ToolGroupedTest, ColourChangeAloneGetsAToolRecord)
{
    state.ProtocolType = ProtocolQxf2;
    state.ToolChanger = true;
    state.Tools[2] = {50, 1, 0};
    ToolGroupedWriter w(state, out, texts, options);
    // Same width and mode, colours 1, 2, 2: records before the first and the second only.
    w.OutputByToolAndDepth({Line(0, 50, 1), Line(1000, 50, 2), Line(2000, 50, 2)}, 1, 3, TEngraveParameters(), 3);
    EXPECT_EQ(Written().count("c3,"), 2);
    EXPECT_EQ(state.CurrentToolColour, 2);
    EXPECT_EQ(state.CurrentParams.TOOLWIDTH, 50);
}

TEST_F(ToolGroupedTest, GCodeWithoutChangerStillFollowsTheTool)
{
    state.ProtocolType = ProtocolGcode;
    ToolGroupedWriter w(state, out, texts, options);
    w.OutputByToolAndDepth({Line(0, 20, 0), Line(1000, 30, 5, EngraveCutOut)}, 1, 3, TEngraveParameters(), 2);
    const QByteArray g = Written();
    EXPECT_FALSE(g.contains(" T")) << g.constData();
    EXPECT_EQ(state.CurrentParams.TOOLWIDTH, 30);
    EXPECT_EQ(state.CurrentMode, EngraveCutOut);
    EXPECT_EQ(state.CurrentToolColour, 5);
}

TEST_F(ToolGroupedTest, CutOutsOfNoColourInUseAreCounted)
{
    state.ProtocolType = ProtocolQxf2;
    options.SortByToolWidth = true;
    options.SortCutOutsByColour = true;
    options.SortColours = {{{1, true}, {2, false}, {0, false}, {0, false}, {0, false}}};
    ToolGroupedWriter w(state, out, texts, options);
    const int leftOut = w.OutputByToolAndDepth(
        {Line(0, 50, 1, EngraveCutOut), Line(1000, 50, 2, EngraveCutOut), Line(2000, 50, 3, EngraveCutOut),
         Line(3000, 50, 3, EngraveNormal)},
        1, 3, TEngraveParameters(), 4);
    // Colour 2's slot is not in use: it is left out like colour 3; the normal object is not a cut-out.
    EXPECT_EQ(leftOut, 2);
    EXPECT_EQ(state.ObjectsOutput, 2);
}

// An object's path is written in one loop behind its first point; it must
// give what writing the points one by one gives, in every state the loop
// takes a point in: path-start markers inside the path, drawn points,
// moves and bridges, a page's offset, the laser's power blocks, numbers
// past eight digits, and a first point where the machine does not stand.
// Block numbers carry over digits and past seven digits; a lift before
// the first plunge takes the text left from before, however long.
TEST(ToolGroupedPathRun, SameAsPointByPoint)
{
    struct Case {
        const char *name;
        std::uint8_t protocol;
        bool power;
        bool paged;
        int firstMark, secondMark;
        bool penDown;
        int lineNumber = 9998;
        QByteArray toolUp = {};
    };
    const Case cases[] = {
        {"G-code", ProtocolGcode, false, false, -1, -1, false},
        {"G-code, markers, pen down", ProtocolGcode, false, false, 5, 9, true},
        {"G-code, laser power, page", ProtocolGcode, true, true, -1, 7, false},
        {"G-code, numbers from 0", ProtocolGcode, false, false, -1, -1, false, 0},
        {"G-code, numbers into eight digits", ProtocolGcode, false, false, -1, -1, true, 9999990},
        {"G-code, numbers past nine digits", ProtocolGcode, false, false, -1, -1, true, 1999999990},
        {"G-code, earlier lift text", ProtocolGcode, false, false, 0, -1, true, 1099, " G00 Z9.99\r\n"},
        {"G-code, long earlier lift text", ProtocolGcode, false, false, 0, -1, true, 5,
         " G00 Z" + QByteArray(120, '7') + "\r\n"},
        {"machine file", ProtocolVevazoru, false, false, -1, -1, false},
        {"machine file, markers, page, pen down", ProtocolVevazoru, false, true, 4, 12, true},
    };
    MachinePathObject object;
    object.Mode = EngraveNormal;
    object.Page = 1;
    object.CutterCompensation = 1;
    object.Params.DEPTH = 30;
    object.Params.HEIGHT = 250;
    object.Params.SPEED = 12;
    object.Params.DOWNSPEED = 7;
    object.Params.DELAY = 3;
    // Draws, a one-unit step after drawing (a bridge), a zero move, moves,
    // negative and very large positions.
    object.Points = {{0, 0, 0},        {100, 0, 1},       {101, 1, 0},          {101, 1, 0},  {200, -50, 1},
                     {250, -50, 1},    {-3000, 400, 0},   {-2999, 400, 1},      {5000, 5000, 1}, {5001, 5000, 0},
                     {5001, 5001, 0},  {1900000000, 7, 1}, {1900000000, -1900000000, 1}, {12, 12, 0}, {13, 13, 1},
                     {14, 13, 1},      {15, 40, 0},       {16, 41, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        object.FirstMark = c.firstMark;
        object.SecondMark = c.secondMark;
        ToolGroupedOptions options;
        options.UseZForPower = c.power;
        MachineSendState start;
        start.ProtocolType = c.protocol;
        start.OriginX = 40;
        start.OriginY = -70;
        start.PagedOutput = c.paged;
        start.PageYOffsets = {0, 1000};
        start.MachineX = 17; // not where the last point was: the first step takes the difference
        start.LastMachineX = 3;
        start.MachineY = start.LastMachineY = -9;
        start.PenDown = c.penDown;
        start.PlungePending = !c.penDown;
        start.GCodeLineNumber = c.lineNumber;
        start.GCodeToolUp = c.toolUp;
        if (c.protocol == ProtocolVevazoru)
            start.MachineFile.emplace();
        const MachineOutputTexts texts;

        MachineSendState runState = start;
        MachineOutputWriter runOut;
        ASSERT_TRUE(runOut.open());
        ToolGroupedWriter run(runState, runOut, texts, options);
        run.OutputDepthPasses(object);
        ASSERT_TRUE(runOut.flush());

        // One pass of a normal object: its parameters, then each point.
        MachineSendState pointState = start;
        MachineOutputWriter pointOut;
        ASSERT_TRUE(pointOut.open());
        ToolGroupedWriter points(pointState, pointOut, texts, options);
        TEngraveParameters &current = pointState.CurrentParams;
        current.SPEED = object.Params.SPEED;
        current.DOWNSPEED = object.Params.DOWNSPEED;
        current.HEIGHT = object.Params.HEIGHT;
        current.DELAY = object.Params.DELAY;
        current.DEPTH = object.Params.DEPTH;
        if (pointState.MachineFile) {
            pointState.MachineFile->WriteStepRecord(0);
            pointState.MachineFile->WriteParameterRecord(current.SPEED, current.DOWNSPEED, current.HEIGHT,
                                                         current.DEPTH, current.DELAY);
        }
        for (int i = object.FirstPathPoint(); i <= int(object.Points.size()); ++i)
            points.OutputPoint(object, i);
        ASSERT_TRUE(pointOut.flush());

        auto read = [](const MachineOutputWriter &out) {
            QFile f(out.fileName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        };
        EXPECT_EQ(read(runOut), read(pointOut));
        if (c.protocol == ProtocolGcode)
            EXPECT_GT(read(runOut).count("\r\n"), 10);
        if (!c.toolUp.isEmpty()) {
            EXPECT_TRUE(read(runOut).contains(c.toolUp));
        }
        if (runState.MachineFile) {
            EXPECT_EQ(runState.MachineFile->Data().toHex(), pointState.MachineFile->Data().toHex());
            EXPECT_GT(runState.MachineFile->Data().size(), 9 * 10);
        }
        EXPECT_EQ(runState.MachineX, pointState.MachineX);
        EXPECT_EQ(runState.MachineY, pointState.MachineY);
        EXPECT_EQ(runState.LastMachineX, pointState.LastMachineX);
        EXPECT_EQ(runState.LastMachineY, pointState.LastMachineY);
        EXPECT_EQ(runState.PenDown, pointState.PenDown);
        EXPECT_EQ(runState.PlungePending, pointState.PlungePending);
        EXPECT_EQ(runState.GCodeLineNumber, pointState.GCodeLineNumber);
        EXPECT_EQ(runState.GCodeReturnX, pointState.GCodeReturnX);
        EXPECT_EQ(runState.GCodeReturnY, pointState.GCodeReturnY);
    }
}

TEST(ToolGroupedObjects, CountAndPaths)
{
    TBMJob job;
    auto add = [&job](std::uint8_t kind, std::uint8_t mode, std::vector<TPolyPoint> points) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = kind;
        o->EngraveMode = mode;
        o->Points = std::move(points);
        o->ToolpathCorrection = 2;
        job.AddObject(std::move(o));
    };
    add(ObjectKind::Plate, 0, {});
    add(ObjectKind::Polyline, EngraveNormal, {{0, 0, 0}, {10, 0, 1}});
    add(ObjectKind::Polyline, EngraveNone, {{0, 0, 0}, {10, 0, 1}}); // not engraved
    add(ObjectKind::Polyline, EngraveNormal, {});                    // nothing to cut
    add(ObjectKind::Picture, EngraveNormal, {});                     // counts, has no path here
    add(ObjectKind::DataHeader, EngraveNormal, {{0, 0, 0}});         // a text's header: no count
    int count = -1;
    const std::vector<MachinePathObject> paths = ToolGroupedObjects(job, 1, MachinePathContext(), &count);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].CutterCompensation, 2);
    // A step of a split plate takes only its objects.
    EXPECT_TRUE(ToolGroupedObjects(job, 1, MachinePathContext(), &count, [](const TBMObject &) { return false; })
                    .empty());
    EXPECT_EQ(count, 0);
}

TEST(HundredthsText, PointWhateverTheSign)
{
    // Every length of the whole part, on both sides of where the short form ends.
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "0.00"},
        {5, "0.05"},
        {-5, "-0.05"},
        {99, "0.99"},
        {100, "1.00"},
        {2468, "24.68"},
        {-12345, "-123.45"},
        {60000, "600.00"},
        {999999, "9999.99"},
        {-999999, "-9999.99"},
        {1000000, "10000.00"},
        {-1000001, "-10000.01"},
        {123456789, "1234567.89"},
        {INT64_MAX, "92233720368547758.07"},
        {INT64_MIN, "-92233720368547758.08"}};
    for (const auto &[v, text] : cases)
        EXPECT_EQ(HundredthsText(v), QByteArray(text)) << v;
}

} // namespace
} // namespace lx
