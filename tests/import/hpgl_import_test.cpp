/*
 * Checks the HPGL importer by reading plots from memory and comparing the resulting objects with
 * expected coordinates, text groups and errors. Most tests pass a short literal plot through Read
 * and compare with values worked out by hand. The last two take plots from GNU graph and from the
 * program's own machine writer, and compare the drawn segments with those found by a small
 * separate parser here. Throughout, plot units are scaled by 2.54, y changes sign, and results are
 * rounded to whole units.
 */
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "import/hpgl_import.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_path_writer.h"
#include "machines/machine_send.h"
#include "import/import_error.h"
#include "model/bm_object.h"

using namespace lx;

namespace {

// Keeps the import result alive while a test looks into it. Of returns plain pointers to objects
// that r owns, in their import order, so they must not outlive the Plot.
struct Plot {
    THpglImport r;
    std::vector<const TBMObject *> Of(std::uint8_t kind) const
    {
        std::vector<const TBMObject *> out;
        for (const auto &o : r.Objects)
            if (o->Kind == kind)
                out.push_back(o.get());
        return out;
    }
};

Plot Read(const char *data, std::int32_t defaultSize = 500)
{
    TBMObject defaults;
    defaults.Size = defaultSize;
    defaults.FontName = QStringLiteral("Standard");
    THpglImportSettings s;
    // The label test expects this number as the group of its first text.
    s.FirstGroup = 7;
    return {ReadHpglPlot(QByteArray(data), defaults, s)};
}

std::vector<TPolyPoint> PointsOf(const TBMObject &o) { return o.Points; }

TEST(HpglImport, PenDownPairsBecomeSegmentsWithRepeatedJoints)
{
    const Plot p = Read("IN;PU100,100;PD200,100,200,200;");
    ASSERT_TRUE(p.r.Started);
    const auto lines = p.Of(ObjectKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    // 100 and 200 plot units become 254 and 508. Each segment stores both its ends, so two
    // segments make four points and the shared corner appears twice.
    const std::vector<TPolyPoint> want{{254, -254, 1}, {508, -254, 1}, {508, -254, 1}, {508, -508, 1}};
    EXPECT_EQ(PointsOf(*lines[0]), want);
    EXPECT_EQ(lines[0]->XL, 254);
    EXPECT_EQ(lines[0]->XR, 508);
    // The bounds are ordered by value after the sign change, so YL is the more negative end.
    EXPECT_EQ(lines[0]->YL, -508);
    EXPECT_EQ(lines[0]->YR, -254);
    EXPECT_TRUE(lines[0]->Marked);
}

TEST(HpglImport, PenUpMovesLeaveNoEmptyPolylines)
{
    // The pen-up pairs start polylines that get no point; none of them stays.
    const Plot p = Read("IN;PU10,10,20,20,30,30;PD40,40;");
    ASSERT_EQ(p.r.Objects.size(), 1u);
    // The line starts at the last pen-up pair: 30 × 2.54 = 76.2 gives 76, and 40 × 2.54 = 101.6
    // gives 102.
    const std::vector<TPolyPoint> want{{76, -76, 1}, {102, -102, 1}};
    EXPECT_EQ(PointsOf(*p.r.Objects[0]), want);
}

TEST(HpglImport, LabelMakesATextGroupSizedBySI)
{
    const Plot p = Read("IN;PU0,0;SI0.2,0.3;LBABC;");
    const auto headers = p.Of(ObjectKind::DataHeader);
    ASSERT_EQ(headers.size(), 1u);
    const TBMObject &h = *headers[0];
    // The width equals three characters of 200, with 0.2 read as 200 units. The height and size
    // equal 0.7 of the 300 that 0.3 gives in the same way.
    EXPECT_EQ(h.Width, 600);
    EXPECT_EQ(h.Height, 210);
    EXPECT_EQ(h.Size, 210);
    EXPECT_EQ(h.Group, 7);
    // The header object is index 0 of the group and holds the whole text; the characters follow
    // with indices from 1, one letter each.
    EXPECT_EQ(h.GroupIndex, 0);
    EXPECT_EQ(h.GetLine(1), QStringLiteral("ABC"));
    EXPECT_TRUE(h.TextFlags.Has(1) && h.TextFlags.Has(3) && !h.TextFlags.Has(0));
    const auto chars = p.Of(ObjectKind::Character);
    ASSERT_EQ(chars.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chars[std::size_t(i)]->GroupIndex, i + 1);
        EXPECT_EQ(chars[std::size_t(i)]->Group, 7);
        EXPECT_EQ(chars[std::size_t(i)]->GetLine(1), QString(QChar(u'A' + i)));
        EXPECT_EQ(chars[std::size_t(i)]->AnchorPos, 7);
        EXPECT_EQ(chars[std::size_t(i)]->FontName, QStringLiteral("Standard"));
    }
    EXPECT_EQ(p.r.TextGroups, std::vector<std::int32_t>{7});
}

TEST(HpglImport, LabelBeforeAnySITakesTheDefaultCharacterHeight)
{
    const Plot p = Read("IN;PU0,0;LBXY;", 420);
    const auto headers = p.Of(ObjectKind::DataHeader);
    ASSERT_EQ(headers.size(), 1u);
    // The default height is taken as it is, 420, without the 0.7 seen when SI sets the size.
    EXPECT_EQ(headers[0]->Size, 420);
    EXPECT_EQ(headers[0]->Height, 420);
}

TEST(HpglImport, CircleIsCentredOnThePenAndCIWithoutRadiusDrawsNothing)
{
    const Plot p = Read("IN;PU100,100;CI5;CI;");
    const auto circles = p.Of(ObjectKind::Circle);
    ASSERT_EQ(circles.size(), 1u);
    // The diameter is 2 × 5 × 2.54 = 25.4, rounded to 25. The box is built from that rounded
    // value: half of it is 12.5, and the right edge is 242 + 25 = 267.
    EXPECT_EQ(circles[0]->Width, 25);
    EXPECT_EQ(circles[0]->Height, 25);
    // Centre (254, -254): left and top round 241.5 and -266.5 to even.
    EXPECT_EQ(circles[0]->XL, 242);
    EXPECT_EQ(circles[0]->YL, -266);
    EXPECT_EQ(circles[0]->XR, 267);
    EXPECT_EQ(circles[0]->AnchorPos, 1);
}

TEST(HpglImport, ArcMovesThePenOnlyAndTheNextLineStartsAtItsEnd)
{
    // From (100, 0) a quarter turn about (0, 0) ends at (0, 100).
    const Plot p = Read("IN;PU100,0;AA0,0,90;PD0,0;");
    const auto lines = p.Of(ObjectKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    // The arc adds no points of its own. Its end (0, 100) shows up only as the start of the next
    // line, at (0, -254).
    const std::vector<TPolyPoint> want{{0, -254, 1}, {0, 0, 1}};
    EXPECT_EQ(PointsOf(*lines[0]), want);
}

TEST(HpglImport, UnknownCommandsConsumeTheirNumbersAndLowerCaseSeparates)
{
    const Plot p = Read("IN;DF;XX1,2,3;AP4;RP5,6;SP2;PU10,10;pd;PD20,10;");
    const auto lines = p.Of(ObjectKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    // Had the numbers after XX, AP, RP or SP been taken as coordinates, there would be points
    // beyond this one segment from (10, 10) to (20, 10).
    const std::vector<TPolyPoint> want{{25, -25, 1}, {51, -25, 1}};
    EXPECT_EQ(PointsOf(*lines[0]), want);
}

TEST(HpglImport, RelativeMovesAndZoomMovesDrawRed)
{
    const Plot rel = Read("IN;PU10,10;PR;PD10,0,0,10;");
    ASSERT_EQ(rel.r.Objects.size(), 1u);
    // Steps add up before rounding: 10 + 10 = 20 plot units give 50.8, hence 51, where adding two
    // rounded steps of 25 would give 50.
    const std::vector<TPolyPoint> want{{25, -25, 1}, {51, -25, 1}, {51, -25, 1}, {51, -51, 1}};
    EXPECT_EQ(PointsOf(*rel.r.Objects[0]), want);

    // A zoom move with the pen up starts a red polyline; the next one draws
    // into it, from the rounded target of the first.
    const Plot zm = Read("IN;PU0,0;ZM10,0,0;ZM100,0,1;");
    const auto lines = zm.Of(ObjectKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->FillColor, 255);
    const std::vector<TPolyPoint> drawn{{25, 0, 1}, {254, 0, 1}};
    EXPECT_EQ(PointsOf(*lines[0]), drawn);
}

TEST(HpglImport, DataWithoutAStartImportsNothing)
{
    // The last case ends in a lone I, which must not count as the start command.
    for (const char *data : {"", "PU10,10;PD20,20;", "PU10,10;PD20,20;I"}) {
        const Plot p = Read(data);
        EXPECT_FALSE(p.r.Started) << data;
        EXPECT_TRUE(p.r.Objects.empty()) << data;
    }
}

TEST(HpglImport, BadNumbersAreRefusedWithTheirByteOffset)
{
    // Signs and points in their places are numbers.
    const Plot signed_ = Read("IN;PU+10,-10;PD+.5,7.;");
    ASSERT_EQ(signed_.r.Objects.size(), 1u);
    // A negative y in the plot turns positive here. 0.5 × 2.54 = 1.27 gives 1, and 7 × 2.54 =
    // 17.78 gives -18 after the sign change.
    const std::vector<TPolyPoint> want{{25, 25, 1}, {1, -18, 1}};
    EXPECT_EQ(signed_.r.Objects[0]->Points, want);

    struct Case {
        const char *data;
        std::int64_t offset;
    };
    // A malformed number is reported at its first byte, 5 in three of these cases. A coordinate
    // without a partner is reported just behind the closing semicolon, 16 and 13 here. Offsets
    // count from the start of the data, so the two bytes before IN in the last case are included.
    for (const Case c : {Case{"IN;PU10-20,5;", 5}, Case{"IN;PU10,10;PD20;", 16}, Case{"IN;PA.;", 5}, Case{"IN;PA+-1,2;", 5},
                         Case{"xxIN;PD1,2,3;", 13}}) {
        try {
            Read(c.data);
            ADD_FAILURE() << c.data << " was accepted";
        } catch (const ImportFileError &e) {
            EXPECT_EQ(e.What, ImportFileError::Reason::BadNumber) << c.data;
            EXPECT_EQ(e.Offset, c.offset) << c.data;
        }
    }
}

// Pen-down segments of a plot, read independently: PD sets the pen, PA
// coordinates move it; every drawn step is one segment in plot units.
std::multiset<std::vector<long>> DrawnSegments(const QByteArray &plot, double factor)
{
    // A multiset ignores the order of segments and how they are grouped into polylines, but still
    // counts a segment drawn twice.
    std::multiset<std::vector<long>> out;
    bool down = false;
    double x = 0, y = 0;
    for (const QByteArray &raw : plot.split(';')) {
        const QByteArray cmd = raw.trimmed();
        if (cmd.size() < 2)
            continue;
        const QByteArray name = cmd.left(2);
        if (name == "PU" || name == "PD")
            down = name == "PD";
        if (name != "PU" && name != "PD" && name != "PA")
            continue;
        // Spaces and commas both separate numbers. A command without parameters leaves one empty
        // item, which the pairwise loop below passes over.
        const QList<QByteArray> nums = cmd.mid(2).replace(' ', ',').split(',');
        for (int i = 0; i + 1 < nums.size(); i += 2) {
            const double nx = nums[i].toDouble() * factor;
            const double ny = -nums[i + 1].toDouble() * factor;
            // The position is kept unrounded and rounded only when stored, so errors do not build
            // up. nearbyint rounds halves to even by default, as the circle test expects of the
            // importer; lround then merely converts to long.
            if (down)
                out.insert({std::lround(std::nearbyint(x)), std::lround(std::nearbyint(y)),
                            std::lround(std::nearbyint(nx)), std::lround(std::nearbyint(ny))});
            x = nx;
            y = ny;
        }
    }
    return out;
}

// Brings imported objects into the form DrawnSegments returns. Points come in start and end pairs,
// so the step is 2; a step of 1 would add a false segment between each pair and the next.
std::multiset<std::vector<long>> ImportedSegments(const THpglImport &r)
{
    std::multiset<std::vector<long>> out;
    for (const auto &o : r.Objects)
        for (std::size_t i = 0; i + 1 < o->Points.size(); i += 2)
            out.insert({o->Points[i].X, o->Points[i].Y, o->Points[i + 1].X, o->Points[i + 1].Y});
    return out;
}

TEST(HpglImport, PlotsOfGnuGraphMatchTheirCoordinates)
{
    QProcess graph;
    graph.start(QStringLiteral("graph"), {QStringLiteral("-T"), QStringLiteral("hpgl"), QStringLiteral("-C")});
    ASSERT_TRUE(graph.waitForStarted()) << "plotutils' graph is missing (scripts/deps.sh installs it)";
    // The blank line separates two data sets, so graph draws two lines, not one joined line.
    graph.write("0 0\n3 7\n5 2\n9 9\n\n1 8\n4 4\n");
    // graph reads until its input ends; with the channel left open it would keep waiting and
    // waitForFinished would time out.
    graph.closeWriteChannel();
    ASSERT_TRUE(graph.waitForFinished());
    const QByteArray plot = graph.readAllStandardOutput();
    ASSERT_TRUE(plot.contains("PD")) << plot.left(200).toStdString();

    TBMObject defaults;
    const THpglImport r = ReadHpglPlot(plot, defaults, {});
    const auto want = DrawnSegments(plot, 2.54);
    // The data alone make only 3 + 1 = 4 segments; the rest comes from what graph draws around
    // them. The bound keeps two nearly empty sets from passing as a match.
    ASSERT_GT(want.size(), 50u);
    EXPECT_EQ(ImportedSegments(r), want);
}

TEST(HpglImport, PlotsOfTheMachineWriterComeBackAtTheirCoordinates)
{
    MachineSendState state;
    state.ProtocolType = ProtocolHpgl;
    // Must agree with the factor given to DrawnSegments below.
    state.HpglUnitFactor = 2.54;
    MachineOutputWriter out;
    ASSERT_TRUE(out.open());
    // The header goes first because the importer starts only at IN, which is checked after reading
    // the file back.
    out.write(HpglHeader(false));
    const MachineOutputTexts texts;
    MachinePathWriter writer(state, out, texts);
    // The third value of a point is 0 for a move and 1 for a drawn step. The paths cover a closed
    // shape, a negative coordinate and a step of one unit, which is smaller than a plot unit.
    for (const std::vector<TPolyPoint> &points :
         {std::vector<TPolyPoint>{{0, 0, 0}, {2540, 0, 1}, {2540, 1270, 1}, {0, 1270, 1}, {0, 0, 1}},
          std::vector<TPolyPoint>{{5000, 300, 0}, {7777, 4444, 1}, {-120, 3333, 1}},
          std::vector<TPolyPoint>{{100, 100, 0}, {101, 99, 1}}}) {
        MachinePathObject o;
        o.Points = points;
        writer.OutputPath(o);
    }
    // The file is read back by name through a second handle, so buffered output must reach it
    // first.
    ASSERT_TRUE(out.flush());
    QFile file(out.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray plot = file.readAll();
    ASSERT_TRUE(plot.startsWith("IN;")) << plot.toStdString();

    TBMObject defaults;
    const THpglImport r = ReadHpglPlot(plot, defaults, {});
    // The expected segments come from the written plot, not from the points above, so any rounding
    // done while writing does not count as an import error.
    const auto want = DrawnSegments(plot, 2.54);
    // The three paths draw 4 + 2 + 1 segments, so this also shows that the writer dropped none.
    ASSERT_EQ(want.size(), 7u) << plot.toStdString();
    EXPECT_EQ(ImportedSegments(r), want);
}

} // namespace
