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
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "0.00"}, {5, "0.05"}, {-5, "-0.05"}, {2468, "24.68"}, {-12345, "-123.45"}, {60000, "600.00"}};
    for (const auto &[v, text] : cases)
        EXPECT_EQ(HundredthsText(v), QByteArray(text)) << v;
}

} // namespace
} // namespace lx
