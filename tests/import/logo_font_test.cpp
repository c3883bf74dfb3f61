// Logo fonts (FNT, FT9): the reader, the glyph interpreter and the Import
// dialog's measuring and placing, on fonts written by the test.
#include <QPoint>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/editor_state.h"
#include "editor/editor_test_job.h"
#include "editor/object_selection.h"
#include "import/import_error.h"
#include "import/import_test_fixture.h"
#include "import/logo_font.h"
#include "model/bm_job.h"
#include "settings/progress_reporter.h"
#include "support/logo_font_writer.h"

using namespace lx;
using lx::test::LogoFontTables;

namespace {

QByteArray Bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (const int x : v)
        b.append(char(x));
    return b;
}

// Patterns the glyphs of the cases call.
LogoFontTables WithPatterns()
{
    LogoFontTables t;
    t.Patterns[0] = Bytes({0xFF});       // never run: number 0 is no pattern
    t.Patterns[1] = Bytes({0xFF, 0x55}); // four (1, 1), then four (0, 1)
    t.Patterns[2] = Bytes({0x3B, 0xFF}); // steps (-1, -1), then one and four of them
    t.Patterns[3] = Bytes({0x13});       // pen up, then (1, 1)
    t.Patterns[4] = Bytes({0x05, 0xC0}); // read from pair 1: pen down, then (1, 1)
    return t;
}

constexpr double kGlyphScale = 1 / 2.54; // model values in glyph units

struct Drawing {
    TLogoFontImport state;
    std::vector<std::unique_ptr<TBMObject>> objects;
};

// Measures, then places at (x, y) with the scale, as the dialog does.
Drawing Draw(const QByteArray &file, const QString &extension, const QByteArray &text, double scale = kGlyphScale,
             std::int32_t x = 0, std::int32_t y = 0)
{
    const TBMObject defaults;
    const TDahlgrenFont font = ReadDahlgrenFont(file, extension);
    Drawing d;
    EXPECT_TRUE(ConvertDahlgrenText(font, text, false, 0, 0, d.state, defaults).Objects.empty());
    d.state.ScaleX = d.state.ScaleY = scale;
    TDahlgrenConversion r = ConvertDahlgrenText(font, text, true, x, y, d.state, defaults);
    EXPECT_FALSE(r.Cancelled);
    d.objects = std::move(r.Objects);
    return d;
}

// Every object's points relative to the first point of the first object;
// each object starts with a move and goes on drawn.
std::vector<std::vector<QPoint>> Runs(const Drawing &d)
{
    std::vector<std::vector<QPoint>> runs;
    if (d.objects.empty())
        return runs;
    const TPolyPoint origin = d.objects.front()->Points.front();
    for (const auto &o : d.objects) {
        EXPECT_EQ(o->Kind, ObjectKind::Polyline);
        std::vector<QPoint> run;
        for (std::size_t i = 0; i < o->Points.size(); ++i) {
            EXPECT_EQ(o->Points[i].Flag, i == 0 ? 0 : 1);
            run.emplace_back(o->Points[i].X - origin.X, o->Points[i].Y - origin.Y);
        }
        runs.push_back(run);
    }
    return runs;
}

struct CommandCase {
    const char *name;
    std::map<int, QByteArray> glyphs;
    QByteArray text;
    std::vector<std::vector<QPoint>> runs;
};

TEST(LogoFontGlyphs, EachCommandDrawsItsMovement)
{
    const std::vector<CommandCase> cases = {
        {"0x12 up", {{'A', Bytes({0x71, 0x12, 5})}}, "A", {{{0, 0}, {0, -5}}}},
        {"0x13 down", {{'A', Bytes({0x71, 0x13, 5})}}, "A", {{{0, 0}, {0, 5}}}},
        {"0x18 right", {{'A', Bytes({0x71, 0x18, 5})}}, "A", {{{0, 0}, {5, 0}}}},
        {"0x1B right", {{'A', Bytes({0x71, 0x1B, 5})}}, "A", {{{0, 0}, {5, 0}}}},
        {"0x1C left", {{'A', Bytes({0x71, 0x1C, 5})}}, "A", {{{0, 0}, {-5, 0}}}},
        {"b: 16 bits up", {{'A', Bytes({0x71, 0x62, 0x2C, 0x01})}}, "A", {{{0, 0}, {0, -300}}}},
        {"c: 16 bits down", {{'A', Bytes({0x71, 0x63, 0x2C, 0x01})}}, "A", {{{0, 0}, {0, 300}}}},
        {"h: 16 bits right", {{'A', Bytes({0x71, 0x68, 0x2C, 0x01})}}, "A", {{{0, 0}, {300, 0}}}},
        {"l: 16 bits left", {{'A', Bytes({0x71, 0x6C, 0x2C, 0x01})}}, "A", {{{0, 0}, {-300, 0}}}},
        {"packed 0x21, m 2, k 1, 0xC0", {{'A', Bytes({0x71, 0x21, 2, 1, 0xC0})}}, "A", {{{0, 0}, {3, 3}}}},
        {"packed 0x20", {{'A', Bytes({0x71, 0x20, 2, 1, 0xC0})}}, "A", {{{0, 0}, {3, -3}}}},
        {"packed 0x22", {{'A', Bytes({0x71, 0x22, 2, 1, 0xC0})}}, "A", {{{0, 0}, {3, -3}}}},
        {"packed 0x24", {{'A', Bytes({0x71, 0x24, 2, 1, 0xC0})}}, "A", {{{0, 0}, {-3, -3}}}},
        {"packed 0x25", {{'A', Bytes({0x71, 0x25, 2, 1, 0xC0})}}, "A", {{{0, 0}, {-3, 3}}}},
        // 10 11 | 00 ...: X 2, Y 1, the first pair alone X 1, Y 0.
        {"packed m 3, k 1, 0xB0", {{'A', Bytes({0x71, 0x21, 3, 1, 0xB0})}}, "A", {{{0, 0}, {7, 3}}}},
        // Two bytes: the first has no 00 pair, so the second counts too.
        {"packed over two bytes", {{'A', Bytes({0x71, 0x21, 1, 2, 0xFF, 0x90})}}, "A", {{{0, 0}, {7, 7}}}},
        {"two segments", {{'A', Bytes({0x71, 0x18, 0x0A, 0x12, 0x0A})}}, "A", {{{0, 0}, {10, 0}, {10, -10}}}},
        // 0x40 does nothing; 0x99 is a prefix whose operand 0x70 is no pen-up.
        {"nothing and unknown prefix", {{'A', Bytes({0x71, 0x40, 0x99, 0x70, 0x18, 5})}}, "A", {{{0, 0}, {5, 0}}}},
        {"pen up starts a new run",
         {{'A', Bytes({0x71, 0x18, 5, 0x70, 0x18, 5, 0x13, 2, 0x71, 0x18, 5})}},
         "A",
         {{{0, 0}, {5, 0}}, {{10, 2}, {15, 2}}}},
        {"pattern", {{'A', Bytes({0x71, 0x01, 1})}}, "A", {{{0, 0}, {4, 4}, {4, 8}}}},
        {"pattern turning its steps", {{'A', Bytes({0x71, 0x01, 2})}}, "A", {{{0, 0}, {-1, -1}, {-5, -5}}}},
        {"pattern lifting the pen",
         {{'A', Bytes({0x71, 0x18, 2, 0x01, 3, 0x71, 0x18, 2})}},
         "A",
         {{{0, 0}, {2, 0}}, {{3, 1}, {5, 1}}}},
        {"pattern read from pair 1 puts the pen down", {{'A', Bytes({0x01, 4})}}, "A", {{{0, 0}, {1, 1}}}},
        {"pattern 0 does nothing", {{'A', Bytes({0x71, 0x01, 0, 0x18, 5})}}, "A", {{{0, 0}, {5, 0}}}},
        {"character 0 does nothing",
         {{0, Bytes({0x71, 0x18, 9})}, {'A', Bytes({0x71, 0x18, 5})}},
         QByteArray("\0A", 2),
         {{{0, 0}, {5, 0}}}},
        {"prefix pending into the next glyph",
         {{'A', Bytes({0x71, 0x18})}, {'B', Bytes({5, 0x13, 2})}},
         "AB",
         {{{0, 0}, {5, 0}, {5, 2}}}},
        {"glyphs go on where the last ended",
         {{'A', Bytes({0x71, 0x18, 5, 0x70})}, {'B', Bytes({0x13, 3, 0x71, 0x18, 5})}},
         "AB",
         {{{0, 0}, {5, 0}}, {{5, 3}, {10, 3}}}},
        // Radius 0 takes its four bytes along and draws nothing.
        {"arc of radius 0", {{'A', Bytes({0x71, 0x30, 0, 0x12, 7, 0x12, 7, 0x18, 5})}}, "A", {{{0, 0}, {5, 0}}}},
    };
    for (const CommandCase &c : cases) {
        LogoFontTables t = WithPatterns();
        t.Glyphs = c.glyphs;
        for (const auto &[file, extension] :
             {std::pair{test::FntFile(t), QStringLiteral("FNT")},
              std::pair{test::Ft9File("LOGO", t), QStringLiteral("ft9")}}) {
            const Drawing d = Draw(file, extension, c.text);
            EXPECT_EQ(Runs(d), c.runs) << c.name << " (" << extension.toStdString() << ")";
        }
    }
}

// Arcs: every point on the ellipse round the centre, the end where the
// end position puts it, the step count of the angle rule.
TEST(LogoFontGlyphs, ArcsRunOnTheirEllipse)
{
    struct ArcCase {
        const char *name;
        int prefix, aspect;
        QPoint centre, end; // relative to the start
        double radiusX;
        std::size_t points;
    };
    // r 100 (L 141): position 0 is the top, 141 a quarter further clockwise.
    const std::vector<ArcCase> cases = {
        {"digit 0, backwards, circle", 0x30, 128, {0, 100}, {100, 100}, 100, 21},
        {"digit 5, forwards, half as wide", 0x35, 64, {0, 100}, {-50, 100}, 50, 41},
        {"digit 2, turned half round", 0x32, 128, {0, -100}, {-100, -100}, 100, 21},
    };
    for (const ArcCase &c : cases) {
        LogoFontTables t;
        t.Glyphs['A'] = Bytes({0x71, c.prefix, 100, c.aspect, 0, 0, 141});
        const Drawing d = Draw(test::FntFile(t), QStringLiteral("FNT"), "A");
        const auto runs = Runs(d);
        ASSERT_EQ(runs.size(), 1u) << c.name;
        const std::vector<QPoint> &run = runs.front();
        EXPECT_EQ(run.size(), c.points) << c.name;
        EXPECT_EQ(run.back(), c.end) << c.name;
        for (const QPoint &p : run) {
            const double u = (p.x() - c.centre.x()) / c.radiusX, v = (p.y() - c.centre.y()) / 100.0;
            EXPECT_NEAR(u * u + v * v, 1.0, 0.03) << c.name << " at " << p.x() << "," << p.y();
        }
    }
}

TEST(LogoFontReader, FntAndFt9HoldTheSameTables)
{
    LogoFontTables t = WithPatterns();
    QByteArray longGlyph;
    for (int i = 0; i < 100; ++i)
        longGlyph += Bytes({0x71, 0x18, i % 7 + 1});
    t.Glyphs['A'] = longGlyph; // spans several blocks
    t.Glyphs['~'] = Bytes({0x71, 0x12, 1});
    const TDahlgrenFont fnt = ReadDahlgrenFont(test::FntFile(t), QStringLiteral("FNT"));
    const QByteArray ft9File = test::Ft9File("Wappen", t);
    const TDahlgrenFont ft9 = ReadDahlgrenFont(ft9File, QStringLiteral("Ft9"));
    EXPECT_EQ(fnt.Name, QStringLiteral("Font File"));
    EXPECT_EQ(ft9.Name, QStringLiteral("Wappen"));
    // The blocks' headers: 0xC0 and 0x71 0x40 announce 64 bytes each.
    EXPECT_EQ(std::uint8_t(ft9File[9 + 1]), 0xC0);
    EXPECT_EQ(std::uint8_t(ft9File[9 + 66 + 1]), 0x71);
    EXPECT_EQ(std::uint8_t(ft9File[9 + 66 + 2]), 0x40);
    for (const TDahlgrenFont *f : {&fnt, &ft9}) {
        EXPECT_EQ(f->HeaderValue1, 0x1234);
        EXPECT_EQ(f->HeaderValue2, 7);
        EXPECT_EQ(f->HeaderValue4, 9);
        EXPECT_EQ(f->Glyphs['A'], longGlyph);
        EXPECT_EQ(f->Glyphs['~'], Bytes({0x71, 0x12, 1}));
        EXPECT_EQ(f->Patterns[2], Bytes({0x3B, 0xFF, 0}));
        EXPECT_TRUE(f->Patterns[0].isEmpty());
    }
}

TEST(LogoFontReader, CutOffFileNamesTheOffsetWhereItStops)
{
    LogoFontTables t = WithPatterns();
    t.Glyphs['A'] = Bytes({0x71, 0x18, 5, 0x12, 5});
    t.Glyphs['B'] = Bytes({0x71, 0x13, 5});
    for (const auto &[file, extension] :
         {std::pair{test::FntFile(t), QStringLiteral("FNT")}, std::pair{test::Ft9File("LOGO", t), QStringLiteral("FT9")}}) {
        // In the header, the pattern table, the glyph table and before the closing 255.
        for (const qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(30), file.size() - 8, file.size() - 1}) {
            try {
                ReadDahlgrenFont(file.left(cut), extension);
                ADD_FAILURE() << "no error at " << cut << " " << extension.toStdString();
            } catch (const ImportFileError &e) {
                EXPECT_EQ(e.What, ImportFileError::Reason::FontCutOff);
                EXPECT_EQ(e.Offset, cut) << extension.toStdString();
            }
        }
        EXPECT_NO_THROW(ReadDahlgrenFont(file, extension));
    }
    // A pattern without its closing 0 runs into the end of the file.
    QByteArray unclosed = test::FntFile(t);
    unclosed.truncate(21); // inside the first pattern
    unclosed += QByteArray(40, char(0x55));
    EXPECT_THROW(ReadDahlgrenFont(unclosed, QStringLiteral("FNT")), ImportFileError);
}

TEST(LogoFontReader, GlyphEntryShorterThanItsHeaderIsDamaged)
{
    LogoFontTables t;
    t.Glyphs['A'] = Bytes({0x71, 0x18, 5});
    QByteArray file = test::FntFile(t);
    const qsizetype at = file.indexOf(char('A')) + 1; // its length, low byte first
    file[at] = char(3);
    try {
        ReadDahlgrenFont(file, QStringLiteral("FNT"));
        ADD_FAILURE() << "no error";
    } catch (const ImportFileError &e) {
        EXPECT_EQ(e.What, ImportFileError::Reason::Damaged);
    }
}

// Arcs of many turns on a small radius: the work budget stops them.
TEST(LogoFontGlyphs, EndlessArcsAreRefusedNotRunForHours)
{
    LogoFontTables t;
    QByteArray glyph = Bytes({0x71});
    for (int i = 0; i < 40; ++i)
        glyph += Bytes({0x35, 1, 128, 0, 0xFF, 0xFF});
    t.Glyphs['A'] = glyph;
    const TDahlgrenFont font = ReadDahlgrenFont(test::FntFile(t), QStringLiteral("FNT"));
    TLogoFontImport state;
    try {
        ConvertDahlgrenText(font, "A", false, 0, 0, state, TBMObject());
        ADD_FAILURE() << "no error";
    } catch (const ImportFileError &e) {
        EXPECT_EQ(e.What, ImportFileError::Reason::FontTooLarge);
    }
}

// ---- through the Import dialog's model, in the job ----

class LogoFontImportTest : public test::ImportJobTest {
protected:
    // "!" draws 10 right, "^" (twice in the set) 10 down, "A" 20 right;
    // each glyph ends with a pen-up step of 5 to the next.
    static LogoFontTables Logo()
    {
        LogoFontTables t;
        t.Glyphs['!'] = Bytes({0x71, 0x18, 10, 0x70, 0x18, 5});
        t.Glyphs['^'] = Bytes({0x71, 0x13, 10, 0x70, 0x12, 10, 0x18, 5});
        t.Glyphs['A'] = Bytes({0x71, 0x18, 20, 0x70, 0x18, 5});
        return t;
    }
    std::vector<const TBMObject *> Added(int before) const
    {
        std::vector<const TBMObject *> v;
        for (int i = before + 1; i < CurrentJob->Count(); ++i)
            v.push_back(&CurrentJob->Items(i));
        return v;
    }
};

TEST_F(LogoFontImportTest, MeasuringOnOpeningMakesNoObjectAndOkPlacesTheRuns)
{
    test::AddRect(0, 0, 100, 100).Marked = 1;
    const QString path = Write(QStringLiteral("logo.fnt"), test::FntFile(Logo()));
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(ObjectSelection->CountMarked(), 0);
    // x from 0 to 45 glyph units (114.3), y from 0 to 10 (25.4).
    EXPECT_EQ(filter.ImportMinX, 0);
    EXPECT_EQ(filter.ImportMaxX, 114);
    EXPECT_EQ(filter.ImportMaxY, 25);
    EXPECT_EQ(filter.ImportOriginalWidth, 114);
    EXPECT_EQ(filter.ImportOriginalHeight, 25);
    EXPECT_EQ(filter.Fields.Width, QStringLiteral("1.14"));

    filter.Fields.PositionX = QStringLiteral("10");
    filter.Fields.PositionY = QStringLiteral("20");
    filter.Accept();
    EXPECT_EQ(notifier.count(), 0u);
    // Four drawn runs ("!", "^", "A", "^") and their group.
    const auto added = Added(1);
    ASSERT_EQ(added.size(), 5u);
    int polylines = 0;
    for (const TBMObject *o : added)
        polylines += o->Kind == ObjectKind::Polyline;
    EXPECT_EQ(polylines, 4);
    const TBMObject &first = *added[0];
    ASSERT_EQ(first.Points.size(), 2u);
    EXPECT_EQ(first.Points[0], (TPolyPoint{1000, 2000, 0}));
    EXPECT_EQ(first.Points[1], (TPolyPoint{1025, 2000, 1}));
    const TBMObject &hat = *added[1]; // from x 15 (38.1) down 10
    EXPECT_EQ(hat.Points[0], (TPolyPoint{1038, 2000, 0}));
    EXPECT_EQ(hat.Points[1], (TPolyPoint{1038, 2025, 1}));
    EXPECT_EQ(added[3]->Points[1], (TPolyPoint{1114, 2025, 1}));
    EXPECT_GT(added[4]->Group, 0);
    for (const TBMObject *o : added)
        EXPECT_TRUE(o->Marked);
    ObjectSelection->RecalcBounds();
    EXPECT_EQ(ObjectSelection->Left, 1000);
    EXPECT_EQ(ObjectSelection->Top, 2000);
    EXPECT_EQ(ObjectSelection->Right, 1114);
    EXPECT_EQ(ObjectSelection->Bottom, 2025);
}

TEST_F(LogoFontImportTest, ScaleInversionAndAngleShapeThePlacedDrawing)
{
    const QString path = Write(QStringLiteral("LOGO.FT9"), test::Ft9File("LOGO", Logo()));
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
    filter.Fields.ScaleX = filter.Fields.ScaleY = QStringLiteral("200");
    filter.Fields.PositionX = QStringLiteral("10");
    filter.Fields.PositionY = QStringLiteral("20");
    filter.Fields.Inverted = true;
    filter.Fields.Angle = QStringLiteral("90");
    filter.Accept();
    EXPECT_EQ(notifier.count(), 0u);
    const auto added = Added(0);
    ASSERT_EQ(added.size(), 5u);
    // Twice the size, upside down, its top-left corner at the position (the
    // measured extent of 25 counting 50): the strokes of "!" on the lower
    // edge, "^" rising from it (10 units are 50.8, so one above the edge).
    EXPECT_EQ(added[0]->Points[0], (TPolyPoint{1000, 2050, 0}));
    EXPECT_EQ(added[0]->Points[1], (TPolyPoint{1051, 2050, 1}));
    EXPECT_EQ(added[1]->Points[0], (TPolyPoint{1076, 2050, 0}));
    EXPECT_EQ(added[1]->Points[1], (TPolyPoint{1076, 1999, 1}));
    for (const TBMObject *o : added)
        EXPECT_EQ(o->Rotation, 900);
}

TEST_F(LogoFontImportTest, BadFontsAreNamedWithTheirOffsetAndLeaveTheJob)
{
    test::AddRect(0, 0, 100, 100);
    const QByteArray fnt = test::FntFile(Logo());
    const QByteArray ft9 = test::Ft9File("LOGO", Logo());
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("cut.fnt"), fnt.left(25)},
                                      std::pair{QStringLiteral("cut2.fnt"), fnt.left(fnt.size() - 3)},
                                      std::pair{QStringLiteral("cut.ft9"), ft9.left(ft9.size() - 10)}}) {
        notifier.clear();
        EXPECT_EQ(filter.Open(Write(name, bytes)), TImportFilter::OpenResult::Failed) << name.toStdString();
        EXPECT_EQ(Objects(), 1);
        ASSERT_EQ(notifier.count(), 1u);
        const QString text = notifier.last().text;
        EXPECT_TRUE(text.contains(name)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(Byte %1)").arg(bytes.size()), Qt::CaseInsensitive))
            << text.toStdString();
    }
    // A font whose glyphs draw nothing says so.
    LogoFontTables blank;
    blank.Glyphs['A'] = Bytes({0x18, 5});
    notifier.clear();
    EXPECT_EQ(filter.Open(Write(QStringLiteral("leer.fnt"), test::FntFile(blank))), TImportFilter::OpenResult::Failed);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("leer.fnt")));
    EXPECT_EQ(Objects(), 1);
}

// Asks to cancel at the first poll.
class CancellingProgress final : public ProgressReporter {
public:
    void Begin(const QString &, const QString &, int) override {}
    void SetAction(const QString &) override {}
    void SetProgressText(const QString &) override {}
    void SetPosition(int) override {}
    void SetCancelAllowed(bool) override {}
    bool PollCancel() override { return true; }
    void End() override {}
};

TEST_F(LogoFontImportTest, CancelWhilePlacingAddsNothing)
{
    const QString path = Write(QStringLiteral("logo.fnt"), test::FntFile(Logo()));
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
    CancellingProgress progress;
    ProgressReporter *previous = SetProgressReporter(&progress);
    filter.Accept();
    SetProgressReporter(previous);
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(notifier.count(), 0u);
}

} // namespace
