#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "import/curve_flattening.h"
#include "import/dxf_count_drawing.h"
#include "import/dxf_import.h"
#include "import/import_budget.h"
#include "import/import_error.h"
#include "import/import_test_fixture.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"

using namespace lx;

namespace {

const char *kFixtureScript = LUDEX_TEST_DATA_DIR "/../tools/dxf_fixtures.py";

class DxfImportTest : public test::ImportJobTest {
protected:
    static inline QTemporaryDir *s_dir = nullptr;

    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QString::fromUtf8(kFixtureScript), s_dir->path()});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << "python3-ezdxf is missing (scripts/deps.sh installs it): "
                                   << p.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static QString Fixture(const char *name) { return s_dir->filePath(QString::fromLatin1(name)); }
    static QByteArray Bytes(const char *name)
    {
        QFile f(Fixture(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    }
    // An ezdxf file cut down to its ENTITIES section (no header at all).
    static QByteArray EntitiesOnly(const char *name)
    {
        const QByteArray all = Bytes(name);
        const qsizetype start = all.indexOf("ENTITIES");
        const qsizetype sectionStart = all.lastIndexOf("SECTION", start);
        const qsizetype end = all.indexOf("ENDSEC", start);
        const qsizetype codeStart = all.lastIndexOf('\n', all.lastIndexOf('\n', sectionStart - 1) - 1) + 1;
        return all.mid(codeStart, end + 6 - codeStart) + "\n  0\nEOF\n";
    }

    // A plate height of 0 keeps the drawing's y mirrored about 0.
    TDxfImport Read(const QByteArray &bytes, double factor = 100, std::int32_t plateHeight = 0)
    {
        TDxfImportSettings s;
        s.UnitFactor = factor;
        s.PlateHeight = plateHeight;
        s.FirstGroup = 7;
        return ReadDxfDrawing(bytes, *DefaultObject, s);
    }
    TDxfImport Read(const char *name, double factor = 100, std::int32_t plateHeight = 0)
    {
        return Read(Bytes(name), factor, plateHeight);
    }

    static std::vector<TPolyPoint> Points(const TBMObject &o)
    {
        std::vector<TPolyPoint> v;
        for (int i = 1; i <= o.PointCount(); ++i)
            v.push_back(o.GetPoint(i));
        return v;
    }
    static int Drawn(const TBMObject &o)
    {
        int n = 0;
        for (const TPolyPoint &p : Points(o))
            n += p.Flag;
        return n;
    }
    static std::string Dump(const std::vector<TPolyPoint> &v)
    {
        std::string s;
        for (const TPolyPoint &p : v)
            s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + "," + std::to_string(p.Flag) + ")";
        return s;
    }
};

TEST_F(DxfImportTest, LinesBecomeMovePlusDrawnPointWithTheOffsetsOfTheHeader)
{
    struct Case {
        const char *name;
        bool entitiesOnly;
        double factor;
        std::vector<TPolyPoint> points;
    };
    const std::vector<Case> cases = {
        // $EXTMIN (10, 20): (xmin, ymin) lands on (0, H), (xmin + 1, ymin + 1) on (f, H - f).
        {"extmin.dxf", false, 100, {{0, 40000, 0}, {100, 39900, 1}}},
        {"line_extmin0.dxf", false, 100, {{0, 40000, 0}, {1000, 40000, 1}}},
        // The inch system multiplies by 2540.
        {"extmin.dxf", false, 2540, {{0, 40000, 0}, {2540, 37460, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " f=" + std::to_string(c.factor));
        const TDxfImport r = Read(c.entitiesOnly ? EntitiesOnly(c.name) : Bytes(c.name), c.factor, 40000);
        ASSERT_EQ(r.Objects.size(), 1u);
        const TBMObject &o = *r.Objects[0];
        EXPECT_EQ(o.Kind, ObjectKind::Polyline);
        EXPECT_TRUE(o.Marked);
        EXPECT_EQ(Points(o), c.points) << Dump(Points(o));
        // Move points do not widen the bounds: only the drawn end spans them.
        EXPECT_EQ(o.XL, c.points[1].X);
        EXPECT_EQ(o.XR, c.points[1].X);
        EXPECT_EQ(o.YL, c.points[1].Y);
        EXPECT_EQ(o.Width, 0);
    }
}

TEST_F(DxfImportTest, ClosedPolylinesReturnToTheirFirstVertex)
{
    for (const char *name : {"lwclosed.dxf", "poly2d.dxf"}) {
        SCOPED_TRACE(name);
        const TDxfImport r = Read(name);
        ASSERT_EQ(r.Objects.size(), 1u);
        const std::vector<TPolyPoint> expected = {{0, 0, 0}, {1000, 0, 1}, {1000, -500, 1}, {0, 0, 1}};
        EXPECT_EQ(Points(*r.Objects[0]), expected) << Dump(Points(*r.Objects[0]));
        EXPECT_EQ(r.Objects[0]->Width, 1000);
        EXPECT_EQ(r.Objects[0]->Height, 500);
    }
}

TEST_F(DxfImportTest, BulgeOneIsAHalfCircleInTenthRadianSteps)
{
    const TDxfImport r = Read("bulge.dxf");
    ASSERT_EQ(r.Objects.size(), 1u);
    const std::vector<TPolyPoint> p = Points(*r.Objects[0]);
    // Move, the walk from the first vertex (0, 0.1, ... 3.1 rad: 32 points), the second vertex.
    ASSERT_EQ(p.size(), 34u) << Dump(p);
    EXPECT_EQ(p.front(), (TPolyPoint{0, 0, 0}));
    EXPECT_EQ(p.back(), (TPolyPoint{1000, 0, 1}));
    // Counter-clockwise in the drawing: below the chord, so below it on screen is y > 0.
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        EXPECT_NEAR(std::hypot(p[i].X - 500, p[i].Y), 500, 1) << i;
        EXPECT_GE(p[i].Y, 0) << i;
    }
    EXPECT_NEAR(p[16].Y, 500, 2); // 1.5 rad: about the lowest point
    // A bulge between two equal vertices adds no arc (it used to divide by zero).
    const TDxfImport same = Read("bulge_same.dxf");
    ASSERT_EQ(same.Objects.size(), 1u);
    const std::vector<TPolyPoint> expected = {{300, -300, 0}, {300, -300, 1}, {500, -300, 1}};
    EXPECT_EQ(Points(*same.Objects[0]), expected) << Dump(Points(*same.Objects[0]));
}

TEST_F(DxfImportTest, ArcsCirclesAndTheirDegenerateCases)
{
    // 350° to 10° sweeps 20° through 0°, about r + 1 points (r = 1000).
    const TDxfImport arc = Read("arc.dxf");
    ASSERT_EQ(arc.Objects.size(), 1u);
    const std::vector<TPolyPoint> a = Points(*arc.Objects[0]);
    EXPECT_NEAR(double(a.size()), 1002, 2);
    EXPECT_EQ(a.front().Flag, 0);
    const double s = 350 * std::numbers::pi / 180, e = 10 * std::numbers::pi / 180;
    EXPECT_NEAR(a.front().X, 1000 * std::cos(s), 1);
    EXPECT_NEAR(a.front().Y, -1000 * std::sin(s), 1); // below the x axis in the drawing: y > 0
    EXPECT_NEAR(a.back().X, 1000 * std::cos(e), 1);
    EXPECT_NEAR(a.back().Y, -1000 * std::sin(e), 1);
    for (const TPolyPoint &p : a)
        EXPECT_GT(p.X, 980);
    EXPECT_EQ(arc.Objects[0]->XR, 1000);

    // Radius 0 (its steps divided by it) and equal angles add nothing.
    EXPECT_TRUE(Read("arc_zero.dxf").Objects.empty());

    // r 10 mm = 1000 units: n = 76, one move and 77 drawn points round (20, 30).
    const TDxfImport circle = Read("circle.dxf");
    ASSERT_EQ(circle.Objects.size(), 1u);
    const TBMObject &c = *circle.Objects[0];
    EXPECT_EQ(c.PointCount(), 78);
    EXPECT_EQ(Drawn(c), 77);
    EXPECT_EQ(c.GetPoint(1), (TPolyPoint{3000, -3000, 0}));
    EXPECT_EQ(c.GetPoint(2), (TPolyPoint{3000, -3000, 1}));
    EXPECT_EQ(c.GetPoint(78), (TPolyPoint{3000, -3000, 1}));
    EXPECT_EQ(c.XL, 1000);
    EXPECT_EQ(c.XR, 3000);
    EXPECT_EQ(c.YL, -4000);
    EXPECT_EQ(c.YR, -2000);
}

TEST_F(DxfImportTest, TextsBecomeEngravingFontGroups)
{
    const QString defaultFont = DefaultObject->FontName;
    const TDxfImport r = Read("text.dxf");
    ASSERT_EQ(r.Objects.size(), 6u);
    EXPECT_EQ(r.TextGroups, (std::vector<std::int32_t>{7, 8}));
    const TBMObject &big = *r.Objects[0];
    EXPECT_EQ(big.Kind, ObjectKind::DataHeader);
    EXPECT_EQ(big.Group, 7);
    EXPECT_EQ(big.FontType, FontKind::Engraving);
    EXPECT_EQ(big.Size, 500);
    EXPECT_EQ(big.FontName, QStringLiteral("UNIVRS55.QV2"));
    EXPECT_EQ(big.GetLine(1), QStringLiteral("Ab"));
    EXPECT_EQ(big.AnchorPos, 7);
    // No extent in the file: the first text's anchor is the drawing's corner.
    EXPECT_EQ(big.AnchorX, 0);
    EXPECT_EQ(big.AnchorY, 0);
    for (int m : {1, 3, 5, 8, 12})
        EXPECT_TRUE(big.TextFlags.Has(m)) << m;
    const TBMObject &b = *r.Objects[2];
    EXPECT_EQ(b.Kind, ObjectKind::Character);
    EXPECT_EQ(b.Group, 7);
    EXPECT_EQ(b.GroupIndex, 2);
    EXPECT_EQ(b.GetLine(1), QStringLiteral("b"));
    const TBMObject &small = *r.Objects[3];
    EXPECT_EQ(small.Size, 300);
    EXPECT_EQ(small.FontName, defaultFont);

    struct Case {
        const char *name;
        QString text;
    };
    for (const Case &c : {Case{"degree.dxf", QString(QChar(176)) + u'C'},
                          Case{"umlaut_r2000.dxf", QStringLiteral("M\u00fcller")},
                          Case{"umlaut_r2018.dxf", QStringLiteral("M\u00fcller \u0141\u00f3d\u017a")}}) {
        const TDxfImport t = Read(c.name);
        ASSERT_FALSE(t.Objects.empty()) << c.name;
        EXPECT_EQ(t.Objects[0]->GetLine(1), c.text) << c.name;
        EXPECT_EQ(t.Objects.size(), std::size_t(c.text.size() + 1)) << c.name;
    }
}

TEST_F(DxfImportTest, InsertsDrawTheirBlocksMovedScaledAndTurned)
{
    const TDxfImport r = Read("insert.dxf");
    ASSERT_EQ(r.Objects.size(), 2u);
    // (0,0)-(10,0) scaled 2 and turned 90° at (50, 0): (50, 0)-(50, 20).
    const std::vector<TPolyPoint> line = {{5000, 0, 0}, {5000, -2000, 1}};
    EXPECT_EQ(Points(*r.Objects[0]), line) << Dump(Points(*r.Objects[0]));
    // The circle of radius 1 becomes one of radius 2 round (50, 0), its
    // steps counted for the drawn radius: trunc(200 / 15 + 10) = 23.
    const TBMObject &c = *r.Objects[1];
    EXPECT_EQ(Drawn(c), 24);
    EXPECT_EQ(c.XL, 4800);
    EXPECT_EQ(c.XR, 5200);
    EXPECT_NEAR(c.YL, -200, 3); // 24 steps do not fall on the top and bottom
    EXPECT_NEAR(c.YR, 200, 3);

    const TDxfImport nested = Read("nested.dxf");
    ASSERT_EQ(nested.Objects.size(), 1u);
    const std::vector<TPolyPoint> inner = {{1100, -1000, 0}, {1100, -1100, 1}};
    EXPECT_EQ(Points(*nested.Objects[0]), inner) << Dump(Points(*nested.Objects[0]));

    // A block that inserts itself is refused, naming a line.
    try {
        Read("self.dxf");
        ADD_FAILURE() << "no error";
    } catch (const ImportFileError &e) {
        EXPECT_EQ(e.What, ImportFileError::Reason::Damaged);
        EXPECT_TRUE(e.OffsetIsLine);
        EXPECT_GT(e.Offset, 0);
    }
}

TEST_F(DxfImportTest, HatchEdgeLoopsSolidsAndPassedOverEntities)
{
    const TDxfImport h = Read("hatch.dxf");
    ASSERT_EQ(h.Objects.size(), 1u);
    const TBMObject &o = *h.Objects[0];
    // One object for the loop: the lines and the right half circle (x up to 15).
    EXPECT_EQ(o.XL, 0);
    EXPECT_EQ(o.XR, 1500);
    EXPECT_EQ(o.YL, -1000);
    EXPECT_EQ(o.YR, 0);
    EXPECT_GT(o.PointCount(), 500);

    const TDxfImport s = Read("solid.dxf");
    ASSERT_EQ(s.Objects.size(), 1u);
    const std::vector<TPolyPoint> solid = {{0, 0, 1}, {1000, 0, 1}, {1000, -500, 1}, {0, -500, 1}, {0, 0, 1}};
    EXPECT_EQ(Points(*s.Objects[0]), solid) << Dump(Points(*s.Objects[0]));

    // MTEXT and POINT are passed over; the line stays.
    EXPECT_EQ(Read("others.dxf").Objects.size(), 1u);
}

TEST_F(DxfImportTest, DamagedFilesAreRefusedWithTheirLine)
{
    const QByteArray good = Bytes("line_r12.dxf");
    struct Case {
        const char *what;
        QByteArray bytes;
        ImportFileError::Reason reason;
    };
    QByteArray comma = good;
    const qsizetype ten = comma.indexOf("\n 10\n", comma.indexOf("LINE"));
    comma.replace(ten + 5, 1, "1,5");
    QByteArray letters = good;
    letters.replace(ten + 5, 1, "x");
    QByteArray badCode = good;
    badCode.replace(ten + 1, 3, "1O");
    const std::vector<Case> cases = {
        {"cut inside the line", good.left(good.indexOf("\n 11\n", good.indexOf("LINE")) + 3), ImportFileError::Reason::Truncated},
        {"cut after a code", good.left(good.indexOf(" 21\n", good.indexOf("LINE")) + 4), ImportFileError::Reason::Truncated},
        {"decimal comma", comma, ImportFileError::Reason::BadNumber},
        {"letters", letters, ImportFileError::Reason::BadNumber},
        {"code not a number", badCode, ImportFileError::Reason::Damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Read(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ImportFileError &e) {
            EXPECT_EQ(e.What, c.reason);
            EXPECT_TRUE(e.OffsetIsLine);
            EXPECT_GT(e.Offset, 0);
        }
    }
    // No section at all: nothing, no error from the reader.
    EXPECT_TRUE(Read(QByteArray("  0\nEOF\n")).Objects.empty());
}

// Texts over 4 mm are engraved in the large-letter font, but only where it
// is installed: a missing font draws nothing on the screen or the page.
TEST_F(DxfImportTest, LargeTextsTakeTheirFontOnlyWhereItIsInstalled)
{
    QDir(dir.path()).mkdir(QStringLiteral("fonts"));
    options->DirQuvian = dir.filePath(QStringLiteral("fonts"));
    const QString defaultFont = DefaultObject->FontName;
    struct Case {
        const char *installed; // a file in the font folder, or none
        QString font;          // the big text's font after the import
    };
    for (const Case &c : {Case{nullptr, defaultFont}, Case{"univrs55.qv2", QStringLiteral("UNIVRS55.QV2")}}) {
        SCOPED_TRACE(c.installed ? c.installed : "none");
        if (c.installed)
            Write(QStringLiteral("fonts/") + QString::fromLatin1(c.installed), "QV2");
        const int from = CurrentJob->Count();
        ASSERT_TRUE(ImportDxfFile(Fixture("text.dxf")));
        int big = 0, small = 0;
        for (int i = from; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = CurrentJob->Items(i);
            if (o.Kind != ObjectKind::Character)
                continue;
            if (o.Size == 500) {
                ++big;
                EXPECT_EQ(o.FontName, c.font);
            } else {
                ++small;
                EXPECT_EQ(o.FontName, defaultFont);
            }
        }
        EXPECT_EQ(big, 2);
        EXPECT_EQ(small, 2);
    }
}

TEST_F(DxfImportTest, ImportAddsOneMarkedGroupOrNothingWithAMessage)
{
    const int before = Objects();
    ASSERT_TRUE(ImportDxfFile(Fixture("text.dxf")));
    // Two texts (3 objects each) and the group's header.
    EXPECT_EQ(Objects(), before + 7);
    const TBMObject *outer = nullptr;
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        EXPECT_TRUE(o.Marked);
        if (o.Kind == ObjectKind::DataHeader && o.Group != 7 && o.Group != 8 && o.Group != 0)
            outer = &o;
    }
    ASSERT_NE(outer, nullptr);
    // The texts were laid out: the header has the width of its characters.
    const TBMObject *text = ObjectSelection->FindGroupHeader(outer->Group - 2);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->Width, 0);
    EXPECT_EQ(text->Height, 500);
    EXPECT_EQ(notifier.count(), 0u);

    // A truncated file: a message naming it and its line; the job stays.
    const QByteArray good = Bytes("circle.dxf");
    const QString cut = Write(QStringLiteral("cut.dxf"), good.left(good.size() / 2));
    const int count = CurrentJob->Count();
    EXPECT_FALSE(ImportDxfFile(cut));
    EXPECT_EQ(CurrentJob->Count(), count);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("cut.dxf"))) << notifier.last().text.toStdString();
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("line"))) << notifier.last().text.toStdString();

    // A drawing without anything usable says so.
    EXPECT_FALSE(ImportDxfFile(Write(QStringLiteral("empty.dxf"), "  0\nEOF\n")));
    EXPECT_EQ(CurrentJob->Count(), count);
    EXPECT_EQ(notifier.count(), 2u);
}

// Small files asking for more than memory holds: refused before anything
// of that size is taken, in seconds, naming a line; the job stays.
TEST_F(DxfImportTest, SmallFilesAskingForTooMuchAreRefusedBeforeTheMemoryIsTaken)
{
    // B1 draws 15 lines, every later block inserts the one before 15
    // times, the model space inserts B5 15 times: 15^6 lines from 3 KB.
    QByteArray nested = "  0\nSECTION\n  2\nBLOCKS\n";
    for (int b = 1; b <= 5; ++b) {
        nested += "  0\nBLOCK\n  8\n0\n  2\nB" + QByteArray::number(b) + "\n 70\n0\n 10\n0\n 20\n0\n";
        for (int i = 0; i < 15; ++i)
            nested += b == 1 ? "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                             : "  0\nINSERT\n  8\n0\n  2\nB" + QByteArray::number(b - 1) + "\n 10\n1\n 20\n0\n";
        nested += "  0\nENDBLK\n";
    }
    nested += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 15; ++i)
        nested += "  0\nINSERT\n  8\n0\n  2\nB5\n 10\n0\n 20\n0\n";
    nested += "  0\nENDSEC\n  0\nEOF\n";
    // One polyline whose vertex count dxflib would allocate up front.
    const QByteArray vertices = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n200000000\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    // 300 texts of 1000 characters: one object each.
    QByteArray text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 300; ++i)
        text += "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n" + QByteArray(1000, 'x') + "\n";
    text += "0\nENDSEC\n0\nEOF\n";
    struct Case {
        const char *what;
        QByteArray bytes;
        ImportFileError::Reason reason;
    };
    // A line longer than dxflib's buffer used to stop its reading without end.
    const QByteArray longLine = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n" + QByteArray(1024, 'x')
                                + "\n0\nENDSEC\n0\nEOF\n";
    const std::vector<Case> cases = {
        {"nested insertions", nested, ImportFileError::Reason::OverBudget},
        {"a line longer than the reader's buffer", longLine, ImportFileError::Reason::Damaged},
        {"vertex count beyond the file", vertices, ImportFileError::Reason::Damaged},
        {"texts of too many characters", text, ImportFileError::Reason::OverBudget},
    };
    EXPECT_LT(nested.size(), 4000);
    EXPECT_LT(vertices.size(), 100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        ImportFileError error(ImportFileError::Reason::Unreadable);
        try {
            Read(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ImportFileError &e) {
            error = e;
        }
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(error.What, c.reason);
        EXPECT_TRUE(error.OffsetIsLine);
        EXPECT_GT(error.Offset, 0);

        // Through the main window's import: the message, the job unchanged.
        const int count = CurrentJob->Count();
        const std::size_t messages = notifier.count();
        const QString file = Write(QStringLiteral("big.dxf"), c.bytes);
        EXPECT_FALSE(ImportDxfFile(file));
        EXPECT_EQ(CurrentJob->Count(), count);
        ASSERT_EQ(notifier.count(), messages + 1);
        EXPECT_EQ(notifier.last().text, ImportErrorMessage(error, file));
        EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("big.dxf"))) << notifier.last().text.toStdString();
    }
    // The budget's own words, in both languages.
    for (int language : {0, 1}) {
        test::UseProgramLanguage(LanguagePropertyDialog(), language);
        const QString message = ImportErrorMessage(ImportFileError::AtLine(ImportFileError::Reason::OverBudget, 9), QStringLiteral("a.dxf"));
        EXPECT_TRUE(message.contains(QStringLiteral("a.dxf")) && message.contains(QStringLiteral("9"))) << message.toStdString();
        EXPECT_NE(message, ImportErrorMessage(ImportFileError::AtLine(ImportFileError::Reason::TooLarge, 9), QStringLiteral("a.dxf")));
    }
}

// The budget grows with the file: the fixed numbers for small files, in
// proportion to the bytes above them.
TEST(ImportBudget, GrowsWithTheFileAboveTheFixedFloor)
{
    struct Case {
        std::int64_t bytes, objects, points;
    };
    const Case cases[] = {
        {-1, kImportMaxObjects, kImportMaxPoints},
        {0, kImportMaxObjects, kImportMaxPoints},
        {4000, kImportMaxObjects, kImportMaxPoints},
        {16'000'000, kImportMaxObjects, kImportMaxPoints},
        {50'000'000, 500'000, 25'000'000},
        {std::int64_t(1) << 40, (std::int64_t(1) << 40) / 100, std::int64_t(1) << 39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        const TImportBudget b = ImportBudgetFor(c.bytes);
        EXPECT_EQ(b.Objects, c.objects);
        EXPECT_EQ(b.Points, c.points);
    }
}

// More entities than the fixed budget, each written as a drawing program
// writes it (handle, owner, subclass markers: about 110 bytes a line): the
// drawing imports. The same count in the fewest bytes a line can take asks
// for more than its file holds and is refused, naming a line.
TEST_F(DxfImportTest, ALargeDrawingOfRealEntitiesImportsBeyondTheFixedBudget)
{
    const int count = int(kImportMaxObjects) + 5000;
    QByteArray real = "  0\nSECTION\n  2\nENTITIES\n";
    QByteArray bare = real;
    real.reserve(qsizetype(count) * 120);
    for (int i = 0; i < count; ++i) {
        const QByteArray x = QByteArray::number((i % 1000) * 0.5), y = QByteArray::number((i / 1000) * 0.5);
        real += "  0\nLINE\n  5\n" + QByteArray::number(i + 0x100, 16).toUpper()
                + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n" + x + "\n 20\n" + y
                + "\n 30\n0.0\n 11\n" + x + "\n 21\n" + y + "\n 31\n0.0\n";
        bare += "0\nLINE\n10\n" + x + "\n20\n" + y + "\n11\n1\n21\n1\n";
    }
    real += "  0\nENDSEC\n  0\nEOF\n";
    bare += "0\nENDSEC\n0\nEOF\n";
    ASSERT_GT(real.size() / count, 100);
    ASSERT_LT(bare.size() / kImportBytesPerObject, kImportMaxObjects);

    const TDxfImport drawing = Read(real);
    ASSERT_EQ(drawing.Objects.size(), std::size_t(count));
    EXPECT_EQ(drawing.Objects.back()->Points.size(), 2u);

    try {
        Read(bare);
        ADD_FAILURE() << "no error";
    } catch (const ImportFileError &e) {
        EXPECT_EQ(e.What, ImportFileError::Reason::OverBudget);
        EXPECT_TRUE(e.OffsetIsLine);
        EXPECT_GT(e.Offset, 0);
    }
}

// ezdxf saves an unset extent ($EXTMIN 1e20): the drawing's own lower-left
// corner takes its place and lands on the plate's, as with an extent.
TEST_F(DxfImportTest, DrawingsWithoutAnExtentLandOnThePlate)
{
    struct Case {
        const char *name;
        bool entitiesOnly;
        double factor;
        std::vector<TPolyPoint> points;
    };
    const std::vector<Case> cases = {
        // (1, 2)-(3, 4): (1, 2) is the corner.
        {"line_r12.dxf", false, 100, {{0, 40000, 0}, {200, 39800, 1}}},
        {"line_r2000.dxf", false, 100, {{0, 40000, 0}, {200, 39800, 1}}},
        {"line_r12.dxf", true, 100, {{0, 40000, 0}, {200, 39800, 1}}},
        {"line_r12.dxf", true, 2540, {{0, 40000, 0}, {5080, 34920, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.entitiesOnly ? " entities only" : ""));
        const TDxfImport r = Read(c.entitiesOnly ? EntitiesOnly(c.name) : Bytes(c.name), c.factor, 40000);
        ASSERT_EQ(r.Objects.size(), 1u);
        EXPECT_EQ(Points(*r.Objects[0]), c.points) << Dump(Points(*r.Objects[0]));
        EXPECT_EQ(r.Objects[0]->XL, c.points[1].X);
        EXPECT_EQ(r.Objects[0]->YL, c.points[1].Y);
    }
    // A text's anchor counts: two texts, the lower one's anchor on (0, H).
    const TDxfImport t = Read("text.dxf", 100, 40000);
    ASSERT_EQ(t.Objects.size(), 6u);
    EXPECT_EQ(t.Objects[0]->AnchorX, 0);
    EXPECT_EQ(t.Objects[0]->AnchorY, 40000);
    EXPECT_EQ(t.Objects[3]->AnchorY, 40000 - 800);

    // The main window's import of a whole ezdxf file lands inside the plate.
    ASSERT_TRUE(ImportDxfFile(Fixture("line_r12.dxf")));
    const TBMObject &plate = CurrentJob->Plate();
    const TBMObject *line = nullptr;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::Polyline)
            line = &CurrentJob->Items(i);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPoint(1), (TPolyPoint{0, plate.Height, 0}));
    EXPECT_EQ(line->XR, 200);
    EXPECT_EQ(line->YL, plate.Height - 200);
}

// A count group of a drawing: its entity, code and value, its line (from
// 0), and how many groups and how many of a code follow it in its entity.
struct CountGroup {
    QByteArray Entity;
    int Code = 0;
    long long Value = 0;
    qsizetype Line = 0;
    long long GroupsAfter = 0;
    std::map<int, long long> CodesAfter;
    long long After(int code) const { return CodesAfter.count(code) ? CodesAfter.at(code) : 0; }
};

std::vector<CountGroup> CountGroups(const QByteArray &dxf)
{
    static const std::map<QByteArray, std::vector<int>> kCounts = {
        {"LWPOLYLINE", {90}}, {"SPLINE", {72, 73, 74}}, {"LEADER", {76}}, {"HATCH", {91, 93, 95, 96}}};
    const QList<QByteArray> lines = dxf.split('\n');
    std::vector<CountGroup> counts;
    std::size_t open = 0; // the first count of the entity being read
    QByteArray entity;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QByteArray value = lines[i + 1].trimmed();
        if (code == 0) {
            open = counts.size();
            entity = value;
            continue;
        }
        for (std::size_t k = open; k < counts.size(); ++k) {
            ++counts[k].GroupsAfter;
            ++counts[k].CodesAfter[code];
        }
        const auto it = kCounts.find(entity);
        if (it != kCounts.end() && std::count(it->second.begin(), it->second.end(), code))
            counts.push_back({entity, code, value.toLongLong(), i + 1, 0, {}});
    }
    return counts;
}

// The drawing with every count's value line replaced.
QByteArray WithCounts(const QByteArray &dxf, const std::vector<CountGroup> &counts,
                      const std::function<long long(const CountGroup &, qsizetype lines)> &value)
{
    QList<QByteArray> lines = dxf.split('\n');
    for (const CountGroup &c : counts)
        lines[c.Line] = QByteArray::number(value(c, lines.size()));
    return lines.join('\n');
}

// dxflib takes memory for as many vertices, knots or control points as a
// count says before it reads them: each count a drawing hands on is held to
// the items its entity carries, so a file of counts just under what the
// rest of it could hold reads in time with its size. Real counts stay.
TEST_F(DxfImportTest, CountsAreHeldToTheItemsTheirEntityCarries)
{
    // Polylines of 0 to 4 vertices, each counting just under the rest of the file.
    const std::vector<int> vertices = {1, 3, 0, 2, 4, 1};
    const QByteArray inflated = test::CountDrawing(vertices, true);
    const QByteArray bounded = DxfWithBoundedCounts(inflated);
    EXPECT_EQ(bounded.size(), inflated.size());
    EXPECT_EQ(bounded.count('\n'), inflated.count('\n'));
    const std::vector<CountGroup> written = CountGroups(inflated), handed = CountGroups(bounded);
    ASSERT_EQ(handed.size(), vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_GT(written[i].Value, 4 * (long long)(vertices.size() - i));
        EXPECT_EQ(handed[i].Value, vertices[i]) << i;
        EXPECT_EQ(handed[i].Value, handed[i].After(10)) << i;
    }
    const TDxfImport fromInflated = Read(inflated), fromExact = Read(test::CountDrawing(vertices, false));
    ASSERT_EQ(fromInflated.Objects.size(), fromExact.Objects.size());
    ASSERT_FALSE(fromExact.Objects.empty());
    for (std::size_t i = 0; i < fromExact.Objects.size(); ++i)
        EXPECT_EQ(Points(*fromInflated.Objects[i]), Points(*fromExact.Objects[i])) << i;

    // A real file of every kind of count is handed on as it is.
    const QByteArray real = Bytes("counts.dxf");
    EXPECT_EQ(DxfWithBoundedCounts(real), real);
    const std::vector<CountGroup> counts = CountGroups(real);
    ASSERT_EQ(counts.size(), 14u);
    // Every count raised to just under the rest of the file: polylines',
    // splines' and leaders' come back to the items that follow them, which
    // the real file counted; a hatch's to no more than the groups after it.
    const QByteArray raised = WithCounts(real, counts, [](const CountGroup &c, qsizetype lines) {
        return (lines - c.Line) / 2 - 1;
    });
    const std::vector<CountGroup> back = CountGroups(DxfWithBoundedCounts(raised));
    ASSERT_EQ(back.size(), counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
        SCOPED_TRACE(counts[i].Entity.toStdString() + " " + std::to_string(counts[i].Code));
        EXPECT_GT(CountGroups(raised)[i].Value, counts[i].GroupsAfter);
        if (counts[i].Entity == "HATCH") {
            EXPECT_GE(back[i].Value, counts[i].Value);
            EXPECT_LE(back[i].Value, counts[i].GroupsAfter);
        } else {
            EXPECT_EQ(back[i].Value, counts[i].Value);
        }
    }
    const TDxfImport fromRaised = Read(raised), fromReal = Read(real);
    ASSERT_EQ(fromRaised.Objects.size(), fromReal.Objects.size());
    ASSERT_EQ(fromReal.Objects.size(), 3u); // two polylines and the hatch
    for (std::size_t i = 0; i < fromReal.Objects.size(); ++i)
        EXPECT_EQ(Points(*fromRaised.Objects[i]), Points(*fromReal.Objects[i])) << i;

    // A count under the items that follow stays: dxflib keeps only that many.
    const QByteArray fewer = WithCounts(real, {counts[0]}, [](const CountGroup &, qsizetype) { return 2; });
    EXPECT_EQ(DxfWithBoundedCounts(fewer), fewer);
}

} // namespace
