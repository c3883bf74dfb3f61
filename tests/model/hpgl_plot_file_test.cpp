// HPGL plots read into an object's points: pen moves, relative mode, the
// three-coordinate move, commands passed over, and the fit into the bounds.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "model/bm_object.h"
#include "model/hpgl_plot_file.h"
#include "support/hostile_files.h"

using namespace lx;

namespace {

// The preprocessor splits macro arguments at the commas of a bare braced list. Inside this call's
// parentheses the list passes through EXPECT_EQ as one argument and gets a vector type to compare
// with.
std::vector<TPolyPoint> P(std::initializer_list<TPolyPoint> points) { return points; }

// An object whose bounds equal the plot's box leaves the points as read.
TBMObject Frame(std::int32_t xl, std::int32_t yl, std::int32_t xr, std::int32_t yr)
{
    TBMObject o;
    o.XL = xl;
    o.YL = yl;
    o.XR = xr;
    o.YR = yr;
    // Kind and Group start at values a successful import replaces with Polyline and 0, so a test
    // can tell whether the import touched the object.
    o.Kind = ObjectKind::Rectangle;
    o.Group = 4;
    return o;
}

// Takes the object by value, so the frame stored in a case table stays unchanged. With both fit
// options false the plot is only moved to the frame's corner, not scaled.
std::vector<TPolyPoint> Plot(const char *text, TBMObject o, const THpglFitOptions &fit = {false, false})
{
    ImportHPGLData(o, QByteArray(text), fit);
    return o.Points;
}

void PrintTo(const TPolyPoint &p, std::ostream *os) { *os << "(" << p.X << "," << p.Y << "," << int(p.Flag) << ")"; }

TEST(HpglPlotFile, PenMovesBecomePointPairs)
{
    TBMObject o = Frame(0, -100, 100, 0);
    ImportHPGLData(o, "IN;PU0,0;PD100,0,100,100;", {false, false});
    // Each stroke is stored as its own start and end point, so the corner {100, 0} appears twice.
    // The plot's y axis is negated: 100 becomes -100. The first pen-up move only sets the start
    // and adds no pair.
    EXPECT_EQ(o.Points, P({{0, 0, 1}, {100, 0, 1}, {100, 0, 1}, {100, -100, 1}}));
    EXPECT_EQ(o.Kind, ObjectKind::Polyline);
    EXPECT_EQ(o.Group, 0);
    // The anchor is the middle of the plot's box: x runs from 0 to 100 and y from -100 to 0,
    // giving 50 and -50.
    EXPECT_EQ(o.AnchorX, 50);
    EXPECT_EQ(o.AnchorY, -50);
}

TEST(HpglPlotFile, PlotsInTheirOwnFrameKeepTheirCoordinates)
{
    struct Case {
        const char *name;
        const char *plot;
        TBMObject frame;
        std::vector<TPolyPoint> points;
    } const cases[] = {
        {"later pen-up move", "IN;PU0,0;PD10,0;PU20,0;", Frame(0, 0, 20, 0),
         P({{0, 0, 1}, {10, 0, 1}, {10, 0, 0}, {20, 0, 0}})},
        {"relative after absolute", "IN;PA10,10;PR;PD5,5;", Frame(10, -15, 15, -10), P({{10, -10, 1}, {15, -15, 1}})},
        {"arc consumes its numbers", "IN;PU0,0;AA100,100,90;PD0,10;", Frame(0, -10, 0, 0),
         P({{0, 0, 1}, {0, -10, 1}})},
        {"lower case after IN", "IN;pd10,10;PU0,0;PD0,5;", Frame(0, -5, 0, 0), P({{0, 0, 1}, {0, -5, 1}})},
        {"lower case after PU", "IN;PU0,0;pd10,10;", Frame(0, -10, 10, 0), P({{0, 0, 0}, {10, -10, 0}})},
        {"nothing before I", "PU0,0;PD10,10;", Frame(0, 0, 0, 0), P({})},
        {"line ends, pen and label", "IN;\r\nSP1;PU0,0;\r\nPD3,4;LBtext;", Frame(0, -4, 3, 0),
         P({{0, 0, 1}, {3, -4, 1}})},
        {"three-coordinate move", "IN;PU0,0;ZM5,6,1;ZM7,8,0;", Frame(0, -8, 7, 0),
         P({{0, 0, 1}, {5, -6, 1}, {5, -6, 0}, {7, -8, 0}})},
        {"escape and label commands", "IN;!X12;%0A;PU0,0;PD1,1;", Frame(0, -1, 1, 0), P({{0, 0, 1}, {1, -1, 1}})},
        {"drawing before the first pen-up", "IN;PD0,0,10,0;PU20,0;PD20,10;", Frame(0, -10, 20, 0),
         P({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {10, 0, 1}, {10, 0, 0}, {20, 0, 0}, {20, 0, 1}, {20, -10, 1}})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Plot(c.plot, c.frame), c.points) << c.name;
}

TEST(HpglPlotFile, FitScalesIntoTheBounds)
{
    // The factors are 100/200 = 0.5 for x and 100/100 = 1 for y. With the first option alone the
    // smaller one applies to both axes, so the height becomes 50 and the drawing sits against YL,
    // from 50 to 0.
    const char *plot = "IN;PU0,0;PD200,0,200,100;";
    // Box 200 x 100 into 100 x 100.
    EXPECT_EQ(Plot(plot, Frame(0, 0, 100, 100), {true, false}),
              P({{0, 50, 1}, {100, 50, 1}, {100, 50, 1}, {100, 0, 1}}));
    // The second option lets each axis keep its own factor, so the plot fills the whole 100 x 100
    // and loses its proportions.
    EXPECT_EQ(Plot(plot, Frame(0, 0, 100, 100), {true, true}),
              P({{0, 100, 1}, {100, 100, 1}, {100, 100, 1}, {100, 0, 1}}));
    // Moved to the frame's corner without fitting.
    EXPECT_EQ(Plot(plot, Frame(1000, 2000, 1100, 2100), {false, false}),
              P({{1000, 2100, 1}, {1200, 2100, 1}, {1200, 2100, 1}, {1200, 2000, 1}}));
    // One vertical line: the x factor is 1 before the smaller one is taken.
    EXPECT_EQ(Plot("IN;PU0,0;PD0,400;", Frame(0, 0, 100, 200), {true, false}), P({{0, 200, 1}, {0, 0, 1}}));
}

// Numbers and coordinates beyond what the model holds are the plot's own
// format error, never another exception or a wrapped integer.
TEST(HpglPlotFile, OutOfRangeValuesAreFormatErrors)
{
    // In the last case corner and offset each fit into int32, and only their sum fails: 2147483000
    // + 1000 = 2147484000, above the limit of 2147483647. A range check on the plot's numbers
    // alone would miss it.
    const struct {
        const char *name;
        QByteArray plot;
        TBMObject frame;
    } cases[] = {
        {"beyond the 6-byte real", "IN;PA" + QByteArray(40, '9'), Frame(0, 0, 10, 10)},
        {"beyond the 6-byte real, relative", "IN;PR1," + QByteArray(60, '9') + ";", Frame(0, 0, 10, 10)},
        {"coordinate beyond int32", "IN;PU0,0;PD3000000000,0;", Frame(0, 0, 10, 10)},
        {"frame corner plus offset beyond int32", "IN;PU0,0;PD1000,0;", Frame(2147483000, 0, 2147483600, 100)},
    };
    for (const auto &c : cases) {
        TBMObject o = c.frame;
        o.Points = {{1, 2, 1}};
        EXPECT_THROW(ImportHPGLData(o, c.plot, {false, false}), HpglFormatError) << c.name;
        // The point set beforehand must survive, so the object may only be changed once the whole
        // plot has been read and converted.
        EXPECT_EQ(o.Points, P({{1, 2, 1}})) << c.name;
    }
}

TEST(HpglPlotFile, DamagedPlotChangesNothingAndMissingFileIsFalse)
{
    TBMObject o = Frame(0, 0, 10, 10);
    o.Points = {{1, 2, 1}};
    // One plot has a number with two decimal points, the other a ZM with one of its three numbers.
    // Both must throw before the object is changed.
    EXPECT_THROW(ImportHPGLData(o, "IN;PU0,0;PD1.2.3,4;"), HpglFormatError);
    EXPECT_THROW(ImportHPGLData(o, "IN;PU0,0;ZM5;"), HpglFormatError);
    EXPECT_EQ(o.Points, P({{1, 2, 1}}));
    EXPECT_EQ(o.Kind, ObjectKind::Rectangle);

    QTemporaryDir dir;
    EXPECT_FALSE(ImportHPGL(o, dir.filePath(QStringLiteral("fehlt.plt"))));
    EXPECT_EQ(o.Points, P({{1, 2, 1}}));
    QFile file(dir.filePath(QStringLiteral("Logo.PLT")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("IN;PU0,0;PD10,10;");
    file.close();
    // The file was written as Logo.PLT, so the lookup has to ignore case even where the file
    // system doesn't.
    EXPECT_TRUE(ImportHPGL(o, dir.filePath(QStringLiteral("logo.plt"))));
    EXPECT_EQ(o.Points.size(), 2u);
    QFile empty(dir.filePath(QStringLiteral("leer.plt")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An empty file counts as found, unlike a missing one: the result is true, the old points are
    // dropped and the object becomes a Polyline without points.
    EXPECT_TRUE(ImportHPGL(o, empty.fileName()));
    EXPECT_TRUE(o.Points.empty());
    EXPECT_EQ(o.Kind, ObjectKind::Polyline);
}

// A plot named in a text list that is a pipe, a device or a file of 64 GB
// is taken for missing at once: false, the object as it was.
TEST(HpglPlotFile, PipesDevicesAndHugeFilesAreTakenForMissingAtOnce)
{
    QTemporaryDir dir;
    const auto files = lx::test::MakeRefusedFiles(dir.path(), QStringLiteral("Logo"), QStringLiteral("plt"));
    // Opening a pipe for reading can block until a writer appears, which would hang the test run.
    // The watchdog is declared outside the loop so that it lives through every import.
    lx::test::FifoWatchdog unblocker({files[0].Path});
    for (const auto &f : files) {
        SCOPED_TRACE(f.Kind);
        TBMObject o = Frame(0, 0, 10, 10);
        o.Points = {{1, 2, 1}};
        EXPECT_FALSE(lx::test::RefusedAtOnce(f.Path, true, [&] { return ImportHPGL(o, f.Path); }));
        EXPECT_EQ(o.Points, P({{1, 2, 1}}));
        EXPECT_EQ(o.Kind, ObjectKind::Rectangle);
    }
}

} // namespace
