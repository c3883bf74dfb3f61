#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/atomic_file.h"
#include "render/engraving_font.h"
#include "render/engraving_font_path.h"
#include "render/engraving_text_strokes.h"
#include "support/hostile_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

#include <unistd.h>

using namespace lx;

namespace lx {
// Points in failure messages as numbers, not bytes.
void PrintTo(const TPolyPoint &p, std::ostream *os) { *os << '(' << p.X << ' ' << p.Y << ' ' << int(p.Flag) << ')'; }
} // namespace lx

namespace {

constexpr std::uint8_t L2 = StrokeBit::Line;
constexpr std::uint8_t L6 = StrokeBit::Line | StrokeBit::PenDown;

// A character object 1000 high whose box starts at (100, 1000)-(1100, 2000).
TBMObject Char(QChar c, std::int32_t h = 1000)
{
    TBMObject o;
    o.Kind = ObjectKind::Character;
    o.TrueType = 0;
    o.XL = 100;
    o.YL = 2000 - h;
    o.XR = 1100;
    o.YR = 2000;
    o.Size = h;
    o.Lines = {QString(c)};
    return o;
}

// em 1000: at text height 1000 font units and model units coincide.
void Basic(TEngravingFontV2 &f, int major = 4)
{
    f.UnitsPerEm = 1000;
    f.MajorVersion = major;
    f.SetGlyphMetrics(' ', 1000, 0);
    f.SetGlyphMetrics('A', 800, 0);
    f.AddStroke('A', L2, 0, 0);
    f.AddStroke('A', L2, 0, 0);
    f.AddStroke('A', L6, 1000, 1000);
}

std::vector<TPolyPoint> Points(const TBMObject &o) { return o.Points; }

} // namespace

TEST(EngravingText, SpecialCharacterMapOfOldFonts)
{
    struct Case {
        std::uint16_t in, out;
    };
    for (const Case c : {Case{196, 142}, Case{199, 128}, Case{176, 248}, Case{223, 225}, Case{252, 129},
                         Case{129, 192}, Case{131, 194}, Case{161, 173}, Case{208, 208}, Case{215, 215},
                         Case{221, 221}, Case{255, 255}, Case{65, 65}, Case{0x20AC, 0x20AC}})
        EXPECT_EQ(TEngravingText::MapSpecialChar(c.in), c.out) << c.in;

    // Old fonts look "Ä" up at 142, version-4 fonts at 196.
    TEngravingText t;
    for (int major : {3, 4}) {
        TEngravingFontV2 f;
        Basic(f, major);
        f.AddStroke(142, L2, 0, 0);
        f.AddStroke(142, L6, 10, 10);
        TBMObject o = Char(QChar(0xC4));
        t.BuildCharStrokes(o, f);
        EXPECT_EQ(HasPenDownPoint(o), major < 4) << major;
    }
}

TEST(EngravingText, MissingGlyphsAndAngleBracketsLeaveTwoPenUpPoints)
{
    TEngravingText t;
    TEngravingFontV2 f;
    Basic(f);
    f.AddStroke('>', L2, 0, 0);
    f.AddStroke('>', L6, 500, 500);
    const std::vector<TPolyPoint> twoUp = {{100, 2000, 0}, {1100, 2000, 0}};
    for (QChar c : {QChar('Z'), QChar('>'), QChar('<')}) {
        TBMObject o = Char(c);
        t.BuildCharStrokes(o, f);
        EXPECT_EQ(Points(o), twoUp) << c.toLatin1();
    }
    t.Settings.ManualKerning = false;
    TBMObject o = Char('>');
    t.BuildCharStrokes(o, f);
    EXPECT_TRUE(HasPenDownPoint(o));
}

TEST(EngravingText, CharacterWidths)
{
    QTemporaryDir dir;
    TEngravingFontV2 f;
    Basic(f);
    f.SetGlyphMetrics('>', 600, 0);
    ASSERT_TRUE(SaveQv2File(f, dir.filePath("W.QV2"), Qv2Version::V42));
    TEngravingText t;
    t.Settings.FontFolder = dir.path();
    EXPECT_EQ(t.GetEngravingCharWidth('A', "W.QV2", 500, 1.0), 400);
    // (1.5 - 1) x the space's 1000 x 500 / 1000 extra.
    EXPECT_EQ(t.GetEngravingCharWidth('A', "W.QV2", 500, 1.5), 650);
    EXPECT_EQ(t.GetEngravingCharWidth('>', "W.QV2", 350, 1.0), 35);
    EXPECT_EQ(t.GetEngravingCharWidth('<', "W.QV2", 350, 1.0), -35);
    t.Settings.ManualKerning = false;
    EXPECT_EQ(t.GetEngravingCharWidth('>', "W.QV2", 350, 1.0), 210);
    EXPECT_EQ(t.LastEngravingFontName(), "W.QV2");
    EXPECT_THROW(t.GetEngravingCharWidth('A', "Missing.QV2", 350, 1.0), EngravingFontError);
}

TEST(EngravingText, GlyphPointsFollowHeightFactorAndVerticalOffset)
{
    TEngravingText t;
    TEngravingFontV2 f;
    Basic(f);
    f.SetGlyphMetrics('A', 800, 100);
    TBMObject o = Char('A');
    o.ScaleY = 0.5;
    t.BuildCharStrokes(o, f);
    // x by the text height, y by the scaled height 500, offset 100 x 500 / 1000.
    const std::vector<TPolyPoint> expected = {{100, 2050, 0}, {1100, 1550, 1}};
    EXPECT_EQ(Points(o), expected);
}

TEST(EngravingText, RoundingCarriesKeepRepeatedPointsTogether)
{
    TEngravingText t;
    TEngravingFontV2 f;
    Basic(f);
    for (auto [type, x] : {std::pair{L2, 0}, std::pair{L2, 106}, std::pair{L6, 203}, std::pair{L6, 203},
                           std::pair{L6, 300}})
        f.AddStroke('B', type, x, 0);
    TBMObject o = Char('B', 100); // 1/10 scale: 10.6, 20.3, 20.3, 30
    t.BuildCharStrokes(o, f);
    ASSERT_EQ(o.PointCount(), 4);
    EXPECT_EQ(o.Points[0].X, 100 + 11);
    EXPECT_EQ(o.Points[1].X, 100 + 21);
    EXPECT_EQ(o.Points[2].X, o.Points[1].X); // repeated point: a pen-up start on the same spot
    EXPECT_EQ(o.Points[2].Flag, 0);
    EXPECT_EQ(o.Points[3].Flag, 1);
}

TEST(EngravingText, PenUpPointNearThePenEndIsJoinedOnlyForMachinesOrToolSimulation)
{
    TEngravingFontV2 f;
    Basic(f);
    f.AddStroke('C', L2, 0, 0);
    f.AddStroke('C', L2, 0, 0);
    f.AddStroke('C', L6, 100, 0);
    f.AddStroke('C', L2, 103, 0); // 3 units from the pen end
    f.AddStroke('C', L6, 200, 0);
    struct Case {
        bool machine, toolSim;
        std::int32_t toolWidth;
        std::uint8_t flag;
    };
    for (const Case c : {Case{false, false, 5, 0}, Case{false, true, 5, 1}, Case{true, false, 5, 1},
                         Case{true, false, 2, 0}}) {
        TEngravingText t;
        t.Settings.MachineOutputActive = c.machine;
        t.Settings.ToolSimulation = c.toolSim;
        TBMObject o = Char('C');
        o.EngraveParams.TOOLWIDTH = c.toolWidth;
        t.BuildCharStrokes(o, f);
        ASSERT_EQ(o.PointCount(), 4);
        EXPECT_EQ(o.Points[2].Flag, c.flag) << c.machine << c.toolSim << c.toolWidth;
    }
}

TEST(EngravingText, ArcPointSpacingFollowsTheResolution)
{
    TEngravingFontV2 f;
    Basic(f);
    // Half circle of radius 500 about (1000, 1000).
    f.AddStroke('O', L2, 0, 0);
    f.AddStroke('O', L2, 1500, 1000);
    f.AddStroke('O', StrokeBit::Arc, 1000, 1500);
    f.AddStroke('O', L6, 500, 1000);
    struct Case {
        int resolution;
        bool machine;
        double spacing;
    };
    for (const Case c : {Case{0, false, 60}, Case{1, false, 30}, Case{2, false, 10}, Case{2, true, 5}}) {
        TEngravingText t;
        t.Settings.Resolution = c.resolution;
        t.Settings.MachineOutputActive = c.machine;
        TBMObject o = Char('O');
        t.BuildCharStrokes(o, f);
        ASSERT_GT(o.PointCount(), 3);
        EXPECT_EQ(o.Points.front(), (TPolyPoint{1600, 1000, 0}));
        EXPECT_EQ(o.Points.back(), (TPolyPoint{600, 1000, 1}));
        double sum = 0;
        for (int k = 1; k + 1 < o.PointCount(); ++k) {
            const double d = std::hypot(o.Points[k].X - o.Points[k - 1].X, o.Points[k].Y - o.Points[k - 1].Y);
            sum += d;
            // On the circle about (1100, 1000) in model units, y growing down.
            EXPECT_NEAR(std::hypot(o.Points[k].X - 1100, o.Points[k].Y - 1000), 500, 1.5);
            EXPECT_LT(o.Points[k].Y, 1000 + 1);
        }
        EXPECT_NEAR(sum / (o.PointCount() - 2), c.spacing, 1.0) << c.resolution;
    }
}

TEST(EngravingText, CurveEllipseAndCubicStrokes)
{
    TEngravingText t;
    TEngravingFontV2 f;
    Basic(f);
    // Smooth curve through three points.
    f.AddStroke('S', L2, 0, 0);
    f.AddStroke('S', StrokeBit::Curve3 | L2, 0, 0);
    f.AddStroke('S', 0, 400, 300);
    f.AddStroke('S', 0, 800, 0);
    // Cubic with its control points on one line.
    f.AddStroke('K', L2, 0, 0);
    f.AddStroke('K', StrokeBit::Cubic | L2, 0, 0);
    f.AddStroke('K', 0, 100, 0);
    f.AddStroke('K', 0, 200, 0);
    f.AddStroke('K', 0, 300, 0);
    // Full ellipse about (500, 500) with semi-axes 300 and 200.
    f.AddStroke('E', L2, 0, 0);
    f.AddStroke('E', StrokeBit::Ellipse, 0, 0);
    f.AddStroke('E', 0, 500, 500);
    f.AddStroke('E', 0, 800, 500);
    f.AddStroke('E', 0, 800, 500);
    f.AddStroke('E', 0, 800, 500);
    f.AddStroke('E', StrokeBit::PenDown, 500, 700);

    TBMObject s = Char('S');
    t.BuildCharStrokes(s, f);
    ASSERT_GT(s.PointCount(), 4);
    EXPECT_EQ(s.Points[0], (TPolyPoint{100, 2000, 0}));
    EXPECT_EQ(s.Points[1], (TPolyPoint{100, 2000, 1}));
    EXPECT_EQ(s.Points.back(), (TPolyPoint{900, 2000, 1}));
    bool throughMiddle = false;
    for (const TPolyPoint &p : s.Points)
        throughMiddle |= p.X == 500 && p.Y == 1700;
    EXPECT_TRUE(throughMiddle);

    TBMObject k = Char('K');
    t.BuildCharStrokes(k, f);
    ASSERT_GT(k.PointCount(), 20);
    for (int i = 1; i < k.PointCount(); ++i) {
        EXPECT_EQ(k.Points[i].Y, 2000);
        EXPECT_GT(k.Points[i].X, k.Points[i - 1].X - 1);
    }
    EXPECT_GE(k.Points.back().X, 100 + 290);

    TBMObject e = Char('E');
    t.BuildCharStrokes(e, f);
    ASSERT_GT(e.PointCount(), 15);
    for (const TPolyPoint &p : e.Points) {
        const double u = (p.X - 600) / 300.0, v = (p.Y - 1500) / 200.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 0.02) << p.X << "," << p.Y;
        EXPECT_EQ(p.Flag, 1);
    }
}

namespace {

// A job with a plate, one text header and a character per letter of line.
struct TextJob {
    TBMJob job;
    TBMObject *header = nullptr;
    std::vector<TBMObject *> chars;

    explicit TextJob(const QStringList &lines, const QString &font)
    {
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
        auto h = std::make_unique<TBMObject>();
        h->Kind = ObjectKind::DataHeader;
        h->Group = 7;
        h->GroupIndex = 0;
        h->CharSpacing = 1.0;
        h->Lines = lines;
        header = h.get();
        job.AddObject(std::move(h));
        int number = 0;
        for (const QString &line : lines)
            for (int i = 0; i < line.size(); ++i) {
                auto c = std::make_unique<TBMObject>(Char(line[i]));
                c->Group = 7;
                c->GroupIndex = ++number;
                c->FontName = font;
                c->XL = 1000 * (number - 1);
                c->XR = c->XL + 1000;
                c->UXL = c->XL;
                c->UXR = c->XR;
                c->UYL = c->YL;
                c->UYR = c->YR;
                c->CharSpacing = 1.0;
                c->LineSpacing = 1.0;
                chars.push_back(c.get());
                job.AddObject(std::move(c));
            }
    }
    void GiveEveryCharAPenDownPoint()
    {
        for (TBMObject *c : chars)
            c->AddPoint({c->XL + 500, 1500}, 1);
    }
    std::vector<std::int32_t> Lefts() const
    {
        std::vector<std::int32_t> out;
        for (const TBMObject *c : chars)
            out.push_back(c->XL);
        return out;
    }
};

} // namespace

TEST(EngravingText, TextPassBuildsSuperscriptSubscriptAndUnderline)
{
    QTemporaryDir dir;
    TEngravingFontV2 f;
    Basic(f);
    ASSERT_TRUE(SaveQv2File(f, dir.filePath("T.QV2"), Qv2Version::V42));
    TextJob tj({"AAA"}, "T.QV2");
    tj.chars[0]->TextFlags.Include(15); // superscript
    tj.chars[1]->TextFlags.Include(16); // subscript
    tj.chars[2]->FontStyle = 0x04;      // underline
    tj.chars[2]->ScaleX = 2.0;
    tj.chars[2]->ScaleY = 1.0;

    TEngravingText t;
    t.Settings.FontFolder = dir.path();
    t.BuildTextStrokes(tj.job, *tj.chars[0]);

    // Superscript: half height, bottom raised by half the height.
    EXPECT_EQ(tj.chars[0]->Points, (std::vector<TPolyPoint>{{0, 1500, 0}, {500, 1000, 1}}));
    // Subscript: half height, top lowered by half: bottom 1500 + 500.
    EXPECT_EQ(tj.chars[1]->Points, (std::vector<TPolyPoint>{{1000, 2000, 0}, {1500, 1500, 1}}));
    // Underline 0.1 x the height below the box, over the unscaled width.
    const std::vector<TPolyPoint> underlined = {{2000, 2000, 0}, {3000, 1000, 1}, {2000, 2100, 0}, {2500, 2100, 1}};
    EXPECT_EQ(tj.chars[2]->Points, underlined);
    for (TBMObject *c : tj.chars) { // boxes and heights restored
        EXPECT_EQ(c->YL, 1000);
        EXPECT_EQ(c->YR, 2000);
        EXPECT_EQ(c->Size, 1000);
    }
    // Characters with points are left alone.
    t.BuildTextStrokes(tj.job, *tj.chars[0]);
    EXPECT_EQ(tj.chars[2]->Points, underlined);
}

TEST(EngravingText, PairKerningMovesTheRestOfTheLineAndAlignsIt)
{
    QTemporaryDir dir;
    TEngravingFontV2 f;
    Basic(f);
    f.AddKerningPair('A', 'V', -7);
    ASSERT_TRUE(SaveQv2File(f, dir.filePath("K.QV2"), Qv2Version::V42));

    struct Case {
        int alignFlag; // -1 left
        std::vector<std::int32_t> lefts;
    };
    // "AV-A": A-V kerned by 7; V-"-" and "-"-A are not kerned but still move.
    for (const Case &c : {Case{-1, {0, 993, 1993, 2993}}, Case{8, {3, 996, 1996, 2996}},
                          Case{10, {7, 1000, 2000, 3000}}}) {
        TextJob tj({"AV-A"}, "K.QV2");
        if (c.alignFlag >= 0)
            tj.header->TextFlags.Include(c.alignFlag);
        tj.GiveEveryCharAPenDownPoint();
        TEngravingText t;
        t.Settings.FontFolder = dir.path();
        t.KernText(tj.job, *tj.header);
        EXPECT_EQ(tj.Lefts(), c.lefts) << c.alignFlag;
        EXPECT_TRUE(tj.header->TextFlags.Has(PairKernedTextFlag));
        EXPECT_EQ(tj.chars[1]->XR - tj.chars[1]->XL, 1000);
    }

    // Tool widths spread the pair; a second pass with SELFKERN on does nothing.
    TextJob tj({"AV"}, "K.QV2");
    tj.GiveEveryCharAPenDownPoint();
    for (TBMObject *c : tj.chars)
        c->EngraveParams.TOOLWIDTH = 20;
    TEngravingText t;
    t.Settings.FontFolder = dir.path();
    t.KernText(tj.job, *tj.header);
    EXPECT_EQ(tj.chars[1]->XL, 1000 - (7 - 20));
    t.KernText(tj.job, *tj.header);
    EXPECT_EQ(tj.chars[1]->XL, 1013);
    t.Settings.SelfKerning = false;
    t.KernText(tj.job, *tj.header);
    EXPECT_EQ(tj.chars[1]->XL, 1026);
}

TEST(EngravingText, ProfileKerningOfOldFontsClosesWideGaps)
{
    QTemporaryDir dir;
    TEngravingFontV2 f;
    Basic(f, 2);
    ASSERT_TRUE(SaveQv2File(f, dir.filePath("Old.QV2"), Qv2Version::V20));
    TextJob tj({"IIJ"}, "Old.QV2");
    // Vertical strokes: the first at x 100, the second at x 1400 (gap 1300).
    tj.chars[0]->Points = {{100, 1000, 0}, {100, 2000, 1}};
    tj.chars[1]->Points = {{1400, 1000, 0}, {1400, 2000, 1}};
    // The third reaches only into the topmost band, where the second has nothing.
    tj.chars[2]->Points = {{2100, 700, 0}, {2100, 860, 1}};
    TEngravingText t;
    t.Settings.FontFolder = dir.path();
    t.KernText(tj.job, *tj.header);
    // Target 0.2 x the box height 1000 = 200: the gap closes by 1100.
    EXPECT_EQ(tj.chars[1]->XL, 1000 - 1100);
    // No common band: no kerning of its own, only the line's shift.
    EXPECT_EQ(tj.chars[2]->XL, 2000 - 1100);
    EXPECT_FALSE(tj.header->TextFlags.Has(PairKernedTextFlag));

    std::vector<std::int32_t> profile;
    t.BuildKerningProfile(*tj.chars[0], profile, 90, 1, &tj.job);
    ASSERT_EQ(profile.size(), 90u);
    EXPECT_EQ(profile[0], -715827882); // above the stroke
    EXPECT_EQ(profile[45], 100);
}

TEST(EngravingText, KerningDumpOnlyWhenSwitchedOnAndCapped)
{
    QTemporaryDir dir;
    TextJob tj({"I"}, "none");
    tj.chars[0]->Points = {{100, 1000, 0}, {100, 2000, 1}};
    TEngravingText t;
    t.Settings.KerningDebugFolder = dir.path();
    std::vector<std::int32_t> profile;
    t.BuildKerningProfile(*tj.chars[0], profile, 90, 0, &tj.job);
    const QString path = dir.filePath("Kerning.dbg");
    EXPECT_FALSE(QFile::exists(path));

    t.Settings.KerningDebug = true;
    t.Settings.KerningDebugLimit = 4000;
    t.BuildKerningProfile(*tj.chars[0], profile, 90, 0, &tj.job);
    t.BuildKerningProfile(*tj.chars[0], profile, 90, 0, &tj.job);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith("Zeichen : 1\n" + QByteArray(36, '=') + "\n\n"));
    EXPECT_EQ(text.count("Gesamte Tabelle"), 2);
    for (int i = 0; i < 10; ++i)
        t.BuildKerningProfile(*tj.chars[0], profile, 90, 0, &tj.job);
    EXPECT_LE(QFileInfo(path).size(), 4000 + 2 * 1200);
}

// A dump of 64 GB is not read but started afresh; a pipe under the dump's
// name is neither read nor replaced. Each at once. (No link to a device
// here: a dump written through it would replace the device itself.)
TEST(EngravingText, KerningDumpReadsNoHugeFileAndLeavesPipes)
{
    QTemporaryDir dir;
    auto files = lx::test::MakeRefusedFiles(dir.path(), QStringLiteral("Kerning"), QStringLiteral("dbg"));
    std::erase_if(files, [](const auto &f) { return std::string_view(f.Kind) == "zero"; });
    TextJob tj({"I"}, "none");
    tj.chars[0]->Points = {{100, 1000, 0}, {100, 2000, 1}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.Kind);
        const QString folder = dir.filePath(QLatin1String(f.Kind));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("Kerning.dbg"));
        ASSERT_TRUE(QFile::rename(f.Path, path));
        lx::test::FifoWatchdog unblocker({path});
        TEngravingText t;
        t.Settings.KerningDebugFolder = folder;
        t.Settings.KerningDebug = true;
        std::vector<std::int32_t> profile;
        const lx::test::HangGuard hang(path.toStdString());
        QElapsedTimer clock;
        clock.start();
        try {
            t.BuildKerningProfile(*tj.chars[0], profile, 90, 0, &tj.job);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "threw " << e.what();
        }
        EXPECT_LT(clock.elapsed(), lx::test::kAtOnceMs);
        const QFileInfo after(path);
        if (std::string_view(f.Kind) == "sparse") {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().startsWith("Zeichen : 1\n"));
        } else {
            EXPECT_TRUE(after.exists());
            EXPECT_FALSE(after.isFile());
        }
    }
}

TEST(EngravingText, FontSelectionKeepsRecentFontsAndRereadsChangedFiles)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, std::uint16_t advance, int strokes) {
        TEngravingFontV2 f;
        Basic(f);
        f.SetGlyphMetrics('A', advance, 0);
        for (int i = 0; i < strokes; ++i)
            f.AddStroke('A', L6, i, i);
        ASSERT_TRUE(SaveQv2File(f, dir.filePath(name), Qv2Version::V42));
    };
    write("A.QV2", 100, 0);
    write("B.QV2", 200, 0);
    TEngravingText t;
    t.Settings.FontFolder = dir.path();
    for (int round = 0; round < 3; ++round)
        for (auto [name, advance] : {std::pair{"A.QV2", 100}, std::pair{"B.QV2", 200}}) {
            t.SelectEngravingFont(name);
            EXPECT_EQ(t.CurrentEngravingFont().GetAdvance('A'), advance);
            EXPECT_EQ(t.LastEngravingFontName(), name);
        }
    write("A.QV2", 300, 2); // another size, so the change shows whatever the clock
    t.SelectEngravingFont("A.QV2");
    EXPECT_EQ(t.CurrentEngravingFont().GetAdvance('A'), 300);

    // A font that cannot be read is tried again when selected again.
    EXPECT_THROW(t.SelectEngravingFont("Missing.QV2"), EngravingFontError);
    EXPECT_FALSE(t.LastFontError().isEmpty());
    EXPECT_EQ(t.CurrentEngravingFont().GetStrokeCount('A'), 0);
    t.SelectEngravingFont("Missing.QV2"); // the same name: nothing happens
    t.SelectEngravingFont("B.QV2");
    EXPECT_TRUE(t.LastFontError().isEmpty());
    EXPECT_THROW(t.SelectEngravingFont("Missing.QV2"), EngravingFontError);
}

// A text build looks at each font file once, however often its characters
// change font; the next build sees a file changed in between.
TEST(EngravingText, TextWithFontsChangingPerCharacterSeesAFontChangedBeforeTheNextBuild)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, int strokes) {
        TEngravingFontV2 f;
        Basic(f);
        for (int i = 0; i < strokes; ++i)
            f.AddStroke('A', L6, 10 * i, 10 * i);
        ASSERT_TRUE(SaveQv2File(f, dir.filePath(name), Qv2Version::V42));
    };
    write("A.QV2", 0);
    write("B.QV2", 4);
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    for (int i = 0; i < 6; ++i) {
        auto c = std::make_unique<TBMObject>(Char('A'));
        c->Group = 1;
        c->GroupIndex = i + 1;
        c->FontName = QString::fromLatin1(i % 2 ? "b.qv2" : "A.QV2");
        job.AddObject(std::move(c));
    }
    TEngravingText t;
    t.Settings.FontFolder = dir.path();
    const auto counts = [&] {
        std::vector<std::size_t> n;
        for (int i = 1; i < job.Count(); ++i)
            n.push_back(job.Items(i).Points.size());
        return n;
    };
    for (int build = 0; build < 2; ++build) {
        t.BuildTextStrokes(job, job.Items(1));
        EXPECT_EQ(counts(), (std::vector<std::size_t>{2, 6, 2, 6, 2, 6})) << build;
        job.ClearAllPoints();
    }
    EXPECT_EQ(t.LastEngravingFontName(), QStringLiteral("b.qv2"));

    write("A.QV2", 5); // another size, so the change shows whatever the clock
    t.BuildTextStrokes(job, job.Items(1));
    EXPECT_EQ(counts(), (std::vector<std::size_t>{7, 6, 7, 6, 7, 6}));
    // Selected on its own, outside a build, the file is looked at again.
    write("B.QV2", 1);
    t.SelectEngravingFont("A.QV2");
    t.SelectEngravingFont("B.QV2");
    EXPECT_EQ(t.CurrentEngravingFont().GetStrokeCount('A'), 4);
}

// More fonts than are kept loaded, changing per character in one build and
// named in other cases too: every character gets the strokes of its own font
// even after its font's place was taken by another.
TEST(EngravingText, TextOfMoreFontsThanAreKeptLoadedDrawsEachCharacterInItsFont)
{
    QTemporaryDir dir;
    constexpr int Fonts = int(TEngravingText::CachedFonts) + 2;
    for (int k = 0; k < Fonts; ++k) {
        TEngravingFontV2 f;
        Basic(f);
        for (int i = 0; i <= k; ++i)
            f.AddStroke('A', L6, 10 * i, 10 * i);
        ASSERT_TRUE(SaveQv2File(f, dir.filePath(QStringLiteral("F%1.QV2").arg(k)), Qv2Version::V42));
    }
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    std::vector<std::size_t> expected;
    const int order[] = {0, 1, 0, 2, 3, 1, 4, 5, 0, 5, 2, 4, 3, 1, 0};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        auto c = std::make_unique<TBMObject>(Char('A'));
        c->Group = 1;
        c->GroupIndex = int(i) + 1;
        const QString name = QStringLiteral("F%1.QV2").arg(order[i]);
        c->FontName = i % 3 == 2 ? name.toLower() : name;
        job.AddObject(std::move(c));
        expected.push_back(std::size_t(order[i] + 3)); // the font's strokes and the start point
    }
    TEngravingText t;
    t.Settings.FontFolder = dir.path();
    for (int build = 0; build < 2; ++build) {
        t.BuildTextStrokes(job, job.Items(1));
        std::vector<std::size_t> counts;
        for (int i = 1; i < job.Count(); ++i)
            counts.push_back(job.Items(i).Points.size());
        EXPECT_EQ(counts, expected) << build;
        job.ClearAllPoints();
    }
}

TEST(EngravingText, FontNamesAreFoundWithoutRegardToCaseAndFontsAddedLaterAreFound)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, std::uint16_t advance) {
        TEngravingFontV2 f;
        Basic(f);
        f.SetGlyphMetrics('A', advance, 0);
        ASSERT_TRUE(SaveQv2File(f, dir.filePath(name), Qv2Version::V42));
    };
    write("Upper.QV2", 100);
    TEngravingText t;
    t.Settings.FontFolder = dir.path();
    t.SelectEngravingFont("upper.qv2");
    EXPECT_EQ(t.CurrentEngravingFont().GetAdvance('A'), 100);
    EXPECT_TRUE(t.LastFontError().isEmpty());

    // Not there when the folder was first looked at, then written.
    EXPECT_THROW(t.SelectEngravingFont("Later.QV2"), EngravingFontError);
    write("Later.QV2", 200);
    t.SelectEngravingFont("Upper.QV2");
    t.SelectEngravingFont("LATER.qv2");
    EXPECT_EQ(t.CurrentEngravingFont().GetAdvance('A'), 200);

    // Another folder with a font of the same name is not served the first one.
    QTemporaryDir other;
    TEngravingFontV2 f;
    Basic(f);
    f.SetGlyphMetrics('A', 300, 0);
    ASSERT_TRUE(SaveQv2File(f, other.filePath("UPPER.QV2"), Qv2Version::V42));
    t.Settings.FontFolder = other.path();
    t.SelectEngravingFont("upper.qv2");
    EXPECT_EQ(t.CurrentEngravingFont().GetAdvance('A'), 300);
}

// A font name from a job is a plain file name in the font folder; a name
// with a folder part of its own opens nothing, not even a real font beside
// the folder, and its characters draw as those of a missing font.
TEST(EngravingText, FontNamesWithAFolderPartOpenNothingOutsideTheFontFolder)
{
    const QString shipped = QDir(QCoreApplication::applicationDirPath()).filePath("fonts/Hershey Simplex.QV2");
    ASSERT_TRUE(QFile::exists(shipped)) << "the build makes the engraving fonts";
    QTemporaryDir root;
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath("fonts/sub"));
    const QString fonts = top.filePath("fonts");
    ASSERT_TRUE(QFile::copy(shipped, top.filePath("fonts/UNIVRS55.QV2")));
    ASSERT_TRUE(QFile::copy(shipped, top.filePath("x.qv2"))); // beside the font folder

    EXPECT_EQ(EngravingFontPath(fonts, "UNIVRS55.QV2"), QDir(fonts).filePath("UNIVRS55.QV2"));
    EXPECT_EQ(EngravingFontPath(QString(), "UNIVRS55.QV2"), QString()) << "no folder, no font";

    TEngravingText t;
    t.Settings.FontFolder = fonts;
    const auto drawn = [&](const QString &fontName) {
        TBMJob job;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
        auto c = std::make_unique<TBMObject>(Char('A'));
        c->Group = 1;
        c->GroupIndex = 1;
        c->FontName = fontName;
        job.AddObject(std::move(c));
        t.BuildTextStrokes(job, job.Items(1), false);
        return HasPenDownPoint(job.Items(1));
    };

    t.SelectEngravingFont("UNIVRS55.QV2");
    EXPECT_GT(t.CurrentEngravingFont().GetStrokeCount('A'), 0);
    EXPECT_TRUE(drawn("univrs55.qv2"));

    const QString refused[] = {"../x.qv2", "..\\x.qv2", top.filePath("x.qv2"), "sub/../../x.qv2", "..", "."};
    for (const QString &name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(EngravingFontPath(fonts, name), QString());
        t.SelectEngravingFont("UNIVRS55.QV2");
        EXPECT_THROW(t.SelectEngravingFont(name), EngravingFontError);
        EXPECT_FALSE(t.LastFontError().isEmpty());
        // Had x.qv2 been opened, its strokes would be here.
        EXPECT_EQ(t.CurrentEngravingFont().GetStrokeCount('A'), 0);
        EXPECT_EQ(t.CurrentEngravingFont().UnitsPerEm, 0);
        t.SelectEngravingFont(name); // the same name again: nothing happens
        EXPECT_FALSE(drawn(name)) << "drawn as a missing font";
    }
}

// Characters changing font per character get exactly the strokes the same
// characters get in a text of their font alone, at every resolution; a name
// that finds no file draws as it does alone (the missing-glyph points).
TEST(EngravingText, TextChangingFontPerCharacterDrawsAsEachFontAlone)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("fonts");
    const QString fonts[] = {"Norm West 1L (1451-3).QV2", "Hershey Duplex.QV2", "Hershey Script.QV2",
                             "hershey simplex.qv2", "Missing.QV2"};
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(QFile::exists(QDir(folder).filePath(k == 3 ? "Hershey Simplex.QV2" : fonts[k])))
            << "the build makes the engraving fonts";
    const QString sample = QStringLiteral("Ärger über 25 °C, Maß 5 € – Nr. 1234 AaBbQqRrSs&@ <>");

    // One text of the sample; fontOf gives each character's font.
    const auto build = [&](int resolution, const std::function<int(int)> &fontOf) {
        auto job = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job->AddObject(std::move(plate));
        for (int i = 0; i < sample.size(); ++i) {
            auto c = std::make_unique<TBMObject>(Char(sample[i], 600 + 100 * (i % 3)));
            c->Group = 1;
            c->GroupIndex = i + 1;
            c->FontName = fonts[fontOf(i)];
            c->XL = 700 * i;
            c->XR = c->XL + 650;
            c->ScaleY = i % 4 == 1 ? 1.25 : 1.0;
            if (i % 7 == 3)
                c->FontStyle = 0x04; // underlined
            job->AddObject(std::move(c));
        }
        TEngravingText t;
        t.Settings.FontFolder = folder;
        t.Settings.Resolution = resolution;
        // Built again by the same builder, which then has every font loaded.
        t.BuildTextStrokes(*job, job->Items(1), false);
        job->ClearAllPoints();
        t.BuildTextStrokes(*job, job->Items(1), false);
        return job;
    };
    const int count = int(std::size(fonts));
    for (int resolution : {0, 1, 2}) {
        SCOPED_TRACE(resolution);
        std::vector<std::unique_ptr<TBMJob>> alone;
        for (int f = 0; f < count; ++f)
            alone.push_back(build(resolution, [f](int) { return f; }));
        // Per character in the three fonts (all kept loaded), with a name
        // in other case besides, and in runs of two in all five names.
        struct Mix {
            int run, first, fonts;
        };
        for (const Mix mix : {Mix{1, 0, 3}, Mix{1, 1, 4}, Mix{2, 3, count}}) {
            const auto fontOf = [&mix](int i) { return (mix.first + i / mix.run) % mix.fonts; };
            const auto mixed = build(resolution, fontOf);
            for (int i = 0; i < sample.size(); ++i) {
                const TBMObject &got = mixed->Items(i + 1);
                const TBMObject &want = alone[std::size_t(fontOf(i))]->Items(i + 1);
                ASSERT_FALSE(want.Points.empty());
                EXPECT_EQ(Points(got), Points(want)) << "character " << i << " in " << fonts[fontOf(i)].toStdString();
            }
        }
        // The generated fonts draw something, the missing one only its two points.
        EXPECT_TRUE(HasPenDownPoint(alone[0]->Items(1)));
        EXPECT_EQ(alone[count - 1]->Items(1).Points.size(), 2u);
    }
}

// Builds after quiet ones take the fonts they looked at before without
// looking at each file again; every way a font file can change between two
// builds is still seen by the next one, which draws what a fresh reader of
// the files draws (a font gone: the missing-glyph points).
TEST(EngravingText, TextMixingFontsSeesEveryKindOfChangeToAFontFileBeforeTheNextBuild)
{
    // Four strokes each, so that a change of coordinates keeps the file's size.
    const auto bytes = [](int scale) {
        TEngravingFontV2 f;
        Basic(f);
        for (int i = 1; i <= 4; ++i)
            f.AddStroke('A', L6, scale * i, scale * (5 - i));
        return EncodeQv2(f, Qv2Version::V42);
    };
    const auto put = [](const QString &path, const QByteArray &data) { // in place, as a copy over it does
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(data), data.size());
    };
    struct Change {
        const char *what;
        std::function<void(const QDir &fonts, const QDir &elsewhere)> before, change;
    };
    const auto none = [](const QDir &, const QDir &) {};
    const Change changes[] = {
        {"replaced by a new file", none,
         [&](const QDir &fonts, const QDir &) {
             ASSERT_TRUE(WriteFileAtomically(fonts.filePath("A.QV2"), bytes(30)));
         }},
        {"written over in place, same size", none,
         [&](const QDir &fonts, const QDir &) { put(fonts.filePath("A.QV2"), bytes(30)); }},
        {"deleted", none, [](const QDir &fonts, const QDir &) { ASSERT_TRUE(QFile::remove(fonts.filePath("A.QV2"))); }},
        {"a link to a file in another folder, written over there",
         [&](const QDir &fonts, const QDir &elsewhere) {
             put(elsewhere.filePath("A.QV2"), bytes(10));
             ASSERT_TRUE(QFile::remove(fonts.filePath("A.QV2")));
             ASSERT_TRUE(QFile::link(elsewhere.filePath("A.QV2"), fonts.filePath("A.QV2")));
         },
         [&](const QDir &, const QDir &elsewhere) { put(elsewhere.filePath("A.QV2"), bytes(30)); }},
        {"a second name in another folder, written over through it",
         [&](const QDir &fonts, const QDir &elsewhere) {
             ASSERT_EQ(::link(QFile::encodeName(fonts.filePath("A.QV2")).constData(),
                              QFile::encodeName(elsewhere.filePath("A.QV2")).constData()),
                       0);
         },
         [&](const QDir &, const QDir &elsewhere) { put(elsewhere.filePath("A.QV2"), bytes(30)); }},
        {"the font folder moved away and another put in its place", none,
         [&](const QDir &fonts, const QDir &elsewhere) {
             ASSERT_TRUE(QDir().rename(fonts.path(), elsewhere.filePath("old")));
             ASSERT_TRUE(QDir().mkpath(fonts.path()));
             put(fonts.filePath("A.QV2"), bytes(30));
             put(fonts.filePath("B.QV2"), bytes(20));
         }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root, other;
        const QDir fonts(QDir(root.path()).filePath("fonts")), elsewhere(other.path());
        ASSERT_TRUE(QDir().mkpath(fonts.path()));
        put(fonts.filePath("A.QV2"), bytes(10));
        put(fonts.filePath("B.QV2"), bytes(20));
        c.before(fonts, elsewhere);

        TBMJob job;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
        for (int i = 0; i < 6; ++i) {
            auto o = std::make_unique<TBMObject>(Char('A'));
            o->Group = 1;
            o->GroupIndex = i + 1;
            o->FontName = QString::fromLatin1(i % 2 ? "B.QV2" : "A.QV2");
            job.AddObject(std::move(o));
        }
        // What a reader that has seen nothing before draws from the files as they are.
        const auto fresh = [&] {
            TEngravingText reader;
            reader.Settings.FontFolder = fonts.path();
            reader.BuildTextStrokes(job, job.Items(1), false);
            std::vector<std::vector<TPolyPoint>> points;
            for (int i = 1; i < job.Count(); ++i)
                points.push_back(Points(job.Items(i)));
            job.ClearAllPoints();
            return points;
        };
        TEngravingText t;
        t.Settings.FontFolder = fonts.path();
        const auto build = [&] {
            t.BuildTextStrokes(job, job.Items(1), false);
            std::vector<std::vector<TPolyPoint>> points;
            for (int i = 1; i < job.Count(); ++i)
                points.push_back(Points(job.Items(i)));
            job.ClearAllPoints();
            return points;
        };
        const auto first = fresh();
        for (int quiet = 0; quiet < 3; ++quiet)
            ASSERT_EQ(build(), first) << quiet;
        c.change(fonts, elsewhere);
        const auto changed = fresh();
        ASSERT_NE(changed, first);
        EXPECT_EQ(build(), changed);
        EXPECT_EQ(build(), changed);
    }
}
