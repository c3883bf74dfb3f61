// Scales and dials on a 100 x 60 mm plate, and the scale files.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/scale_wizard.h"
#include "editor_test_job.h"
#include "i18n/language_text_store.h"
#include "platform/message_texts.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "text_test_font.h"

namespace lx {
namespace {

using test::Job;

// Strokes are compared by exact coordinates and direction, so the same line drawn from its other
// end counts as different.
struct Stroke {
    TPoint from, to;
    bool operator==(const Stroke &) const = default;
};

// One label as read back from its header object; the characters that follow the header are not
// collected here.
struct Label {
    std::int32_t X = 0, Y = 0; // anchor (the label's centre)
    QString Text;
    std::int32_t Rotation = 0;
};

// Gives each test an empty plate of 10000 x 6000 hundredths of a millimetre, a known engraving
// font and the default scale settings in s. A test changes s, calls Make and reads the result back
// from the job through Strokes, Labels or Texts.
class Scale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Label texts use the default locale, so it is pinned to get "0.5" whatever the machine's
        // language is.
        QLocale::setDefault(QLocale::c());
        test::NewEditor(10000, 6000);
        m_font = test::InstallTestFont();
        s.Font = QString::fromLatin1(test::TestFontName);
        s.TrueType = false;
    }
    // The editor, the text measuring and the default locale are shared by the whole process; they
    // are put back so that later tests do not inherit them.
    void TearDown() override
    {
        test::ResetTextMeasuring();
        test::ResetEditor();
        QLocale::setDefault(QLocale::system());
    }

    // Objects are added to the current job. A test that makes a second scale must call NewEditor
    // first, or the helpers below would still find the first polyline.
    TScaleResult Make(const TScaleParts &parts = {}) { return GenerateScale(Job(), s, parts); }

    static const TBMObject *Polyline()
    {
        // Item 0 is there before a scale is made, so the search for generated objects starts at 1.
        for (int i = 1; i < Job().Count(); ++i)
            if (Job().Items(i).Kind == ObjectKind::Polyline)
                return &Job().Items(i);
        return nullptr;
    }

    // The strokes of the polyline; every one must be a pen-up point followed
    // by a pen-down point (a dial's arc is checked apart).
    static std::vector<Stroke> Strokes(int skip = 0)
    {
        // skip is the number of leading points that belong to a dial's arc. An odd remainder means
        // that a stroke has lost one of its ends, and is reported before the points are paired.
        std::vector<Stroke> out;
        const TBMObject *p = Polyline();
        if (!p)
            return out;
        EXPECT_EQ((p->PointCount() - skip) % 2, 0);
        for (int i = skip; i + 1 < p->PointCount(); i += 2) {
            const TPolyPoint a = p->Points[std::size_t(i)];
            const TPolyPoint b = p->Points[std::size_t(i + 1)];
            EXPECT_EQ(a.Flag, 0) << "point " << i;
            EXPECT_EQ(b.Flag, 1) << "point " << i + 1;
            out.push_back({{a.X, a.Y}, {b.X, b.Y}});
        }
        return out;
    }

    // Labels come back in job order, which the tests rely on when they index them. value(0) gives
    // an empty string for a header without lines instead of failing on the index.
    static std::vector<Label> Labels()
    {
        std::vector<Label> out;
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &h = Job().Items(i);
            if (h.Kind == ObjectKind::DataHeader)
                out.push_back({h.AnchorX, h.AnchorY, h.Lines.value(0), h.Rotation});
        }
        return out;
    }

    static QStringList Texts()
    {
        QStringList out;
        for (const Label &l : Labels())
            out << l.Text;
        return out;
    }

    // Tests start from the defaults: 0 to 100 in steps of 1 over a width of 5000, a long tick and
    // a label at every tenth step, a middle tick at every fifth.
    TScaleData s;
    std::unique_ptr<QTemporaryDir> m_font;
};

TEST_F(Scale, HorizontalCentimetreScale)
{
    const TScaleResult r = Make();
    ASSERT_EQ(r.Fault, ScaleFault::None);
    const std::vector<Stroke> strokes = Strokes();
    // The base line plus 101 ticks, as both ends of the range 0 to 100 get one.
    ASSERT_EQ(strokes.size(), 102u);
    EXPECT_EQ(strokes[0], (Stroke{{2500, 3000}, {7500, 3000}})) << "the base line";
    int longTicks = 0, middleTicks = 0;
    for (int i = 0; i <= 100; ++i) {
        const Stroke &t = strokes[std::size_t(i + 1)];
        // The test for ten comes first because multiples of ten are also multiples of five. Step 5
        // gives a middle tick of 500 at X 2750, from Y 2750 to 3250; step 10 gives a long one of
        // 800 at X 3000.
        const std::int32_t u = i % 10 == 0 ? 800 : i % 5 == 0 ? 500 : 300;
        longTicks += u == 800;
        middleTicks += u == 500;
        EXPECT_EQ(t, (Stroke{{2500 + 50 * i, 3000 - u / 2}, {2500 + 50 * i, 3000 + u / 2}})) << i;
    }
    EXPECT_EQ(longTicks, 11);
    EXPECT_EQ(middleTicks, 10);
    const std::vector<Label> labels = Labels();
    ASSERT_EQ(labels.size(), 11u);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_EQ(labels[std::size_t(k)].Text, QString::number(10 * k));
        EXPECT_EQ(labels[std::size_t(k)].X, 2500 + 500 * k);
        // The long tick ends at 3000 - 400 = 2200 + 400, and the label's centre lies another 400
        // higher, at 2200.
        EXPECT_EQ(labels[std::size_t(k)].Y, 3000 - 800) << "half the long tick above its top end";
        EXPECT_EQ(labels[std::size_t(k)].Rotation, 0);
    }
    // Everything new is marked, and nothing else is.
    EXPECT_EQ(r.Objects, Job().Count() - 1);
    for (int i = 1; i < Job().Count(); ++i)
        EXPECT_EQ(Job().Items(i).Marked, 1) << i;
    EXPECT_EQ(Job().Items(Job().Count() - 1).Kind, ObjectKind::Polyline) << "ticks after the labels";
}

TEST_F(Scale, CountingDownAndLeavingShortTicksOut)
{
    // The step stays positive although the range falls; the direction comes from the start and end
    // values alone.
    s.StartValue = 100;
    s.EndValue = 0;
    ASSERT_EQ(Make().Fault, ScaleFault::None);
    EXPECT_EQ(Texts(), (QStringList{"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"}));

    test::NewEditor(10000, 6000);
    s.StartValue = 0;
    s.EndValue = 100;
    s.UseSLines = false;
    // A label is now asked for at each step, so that steps without a tick are what holds labels
    // back.
    s.TextStep = 1;
    ASSERT_EQ(Make().Fault, ScaleFault::None);
    const std::vector<Stroke> strokes = Strokes();
    ASSERT_EQ(strokes.size(), 22u) << "base line and the 21 long and middle ticks";
    // Index 0 is the base line. The remaining ticks are five steps of 50 apart.
    for (std::size_t k = 1; k < strokes.size(); ++k)
        EXPECT_EQ(strokes[k].from.X, 2500 + 250 * int(k - 1));
    QStringList every5;
    for (int v = 0; v <= 100; v += 5)
        every5 << QString::number(v);
    EXPECT_EQ(Texts(), every5) << "no label where there is no tick";
}

TEST_F(Scale, TickCountsOfStraightScales)
{
    struct Case {
        double end;
        int kind;
        std::size_t ticks;
    };
    // Horizontal scales truncate the number of steps, vertical ones round it (halves to even).
    const Case cases[] = {{2.5, ScaleKind::Horizontal, 3}, {2.5, ScaleKind::Vertical, 3},
                          {3.5, ScaleKind::Horizontal, 4}, {3.5, ScaleKind::Vertical, 5}};
    for (const Case &c : cases) {
        test::NewEditor(10000, 6000);
        s.EndValue = c.end;
        s.Orientation = c.kind;
        ASSERT_EQ(Make().Fault, ScaleFault::None) << c.end;
        EXPECT_EQ(Strokes().size(), c.ticks + 1) << c.end << " kind " << c.kind;
    }
    // The vertical scale's ticks go down from the top, left of the line.
    const std::vector<Stroke> strokes = Strokes();
    EXPECT_EQ(strokes[0], (Stroke{{5000, 500}, {5000, 5500}}));
    EXPECT_EQ(strokes[1], (Stroke{{5400, 500}, {4600, 500}}));
    // The last case of the loop is still in the job: a vertical scale with 4 steps, so ticks are
    // 5000 / 4 = 1250 apart.
    EXPECT_EQ(strokes[2].from.Y, 500 + 1250);
}

TEST_F(Scale, TickEndsByBaseLinePosition)
{
    struct Case {
        int position;
        std::int32_t top, bottom;
        bool baseLine;
    };
    // With a long tick of 800 at the line's height of 3000, Top puts the whole tick below the
    // line, Bottom puts it above, and the other two split it into 400 on each side.
    const Case cases[] = {{ScaleLinePosition::Top, 3000, 3800, true},
                          {ScaleLinePosition::Middle, 2600, 3400, true},
                          {ScaleLinePosition::Bottom, 2200, 3000, true},
                          {ScaleLinePosition::NoBaseLine, 2600, 3400, false}};
    for (const Case &c : cases) {
        test::NewEditor(10000, 6000);
        s.LinePosition = c.position;
        ASSERT_EQ(Make().Fault, ScaleFault::None);
        const std::vector<Stroke> strokes = Strokes();
        // Without a base line the first tick moves up to index 0.
        const Stroke &first = strokes[c.baseLine ? 1 : 0];
        EXPECT_EQ(first, (Stroke{{2500, c.top}, {2500, c.bottom}})) << c.position;
        EXPECT_EQ(strokes.size(), c.baseLine ? 102u : 101u) << "position 3 draws no base line";
    }
    // Without "Basislinie anzeigen" the line shrinks to a point at its end.
    test::NewEditor(10000, 6000);
    s.LinePosition = ScaleLinePosition::Middle;
    s.DrawScaleBaseLine = false;
    ASSERT_EQ(Make().Fault, ScaleFault::None);
    // The stroke is kept with zero length, so the ticks still begin at index 1.
    EXPECT_EQ(Strokes()[0], (Stroke{{7500, 3000}, {7500, 3000}}));
}

// A label is a header object followed directly by one object per character. All share a group
// number, with group index 0 for the header and 1 upwards for the characters, so "2.5" takes four
// objects, the point included.
TEST_F(Scale, LabelsAreTextGroupsOfTheirDigits)
{
    s.StartValue = 0;
    s.EndValue = 2.5;
    s.Step = 0.5;
    s.TextStep = 1;
    s.TextColor = 0x0000ff;
    ASSERT_EQ(Make().Fault, ScaleFault::None);
    EXPECT_EQ(Texts(), (QStringList{"0", "0.5", "1", "1.5", "2", "2.5"}));
    std::vector<std::int32_t> groups;
    for (int i = 1; i < Job().Count(); ++i) {
        const TBMObject &h = Job().Items(i);
        if (h.Kind != ObjectKind::DataHeader)
            continue;
        groups.push_back(h.Group);
        EXPECT_NE(h.Group, 0);
        EXPECT_EQ(h.GroupIndex, 0);
        EXPECT_TRUE(h.TextFlags.Has(1) && h.TextFlags.Has(3) && h.TextFlags.Has(4) && h.TextFlags.Has(5));
        EXPECT_FALSE(h.TextFlags.Has(2));
        EXPECT_EQ(h.Size, 200);
        EXPECT_EQ(h.LineColor, 0x0000ff);
        EXPECT_EQ(h.FontType, FontKind::Engraving);
        const QString text = h.Lines.value(0);
        for (int k = 1; k <= text.size(); ++k) {
            // Stops the test before Items is asked for a character beyond the end of the job.
            ASSERT_LT(i + k, Job().Count());
            const TBMObject &c = Job().Items(i + k);
            EXPECT_EQ(c.Kind, ObjectKind::Character);
            EXPECT_EQ(c.Group, h.Group);
            EXPECT_EQ(c.GroupIndex, k);
            // Group indexes count from 1 and string positions from 0, hence k - 1.
            EXPECT_EQ(c.Lines, QStringList{text.mid(k - 1, 1)});
            EXPECT_EQ(c.FontName, s.Font);
            EXPECT_EQ(c.TrueType, 0);
        }
    }
    // std::unique removes equal neighbours only, so the numbers must be sorted for a repeated
    // group to show up.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(std::unique(groups.begin(), groups.end()), groups.end()) << "a group of its own for each label";

    // A TrueType scale marks its labels so.
    test::NewEditor(10000, 6000);
    s.TrueType = true;
    s.Font = QStringLiteral("DejaVu Sans");
    ASSERT_EQ(Make().Fault, ScaleFault::None);
    for (int i = 1; i < Job().Count(); ++i) {
        const TBMObject &o = Job().Items(i);
        if (o.Kind == ObjectKind::DataHeader) {
            EXPECT_EQ(o.TrueType, 1);
            EXPECT_EQ(o.FontType, FontKind::TrueType);
            EXPECT_EQ(o.FontName, QStringLiteral("DejaVu Sans"));
        }
    }
}

// On a full circle the values 0 and 360 fall on the same spot. The label of the start value is
// left out so that the two do not overlap, while both ticks remain.
TEST_F(Scale, FullCircleDialKeepsTheEndLabelOnly)
{
    s.Orientation = ScaleKind::Dial;
    s.StartValue = 0;
    s.EndValue = 360;
    s.Step = 10;
    s.TextStep = 1;
    s.StartAngle = 0;
    // Angles are in tenths of a degree, so 3600 is one full turn.
    s.EndAngle = 3600;
    ASSERT_EQ(Make().Fault, ScaleFault::None);
    QStringList expected;
    for (int v = 10; v <= 360; v += 10)
        expected << QString::number(v);
    EXPECT_EQ(Texts(), expected);
    // The arc: its first point lifts the pen, the rest draw; then the ticks.
    const TBMObject *p = Polyline();
    ASSERT_TRUE(p);
    // The number of points in the arc for radius 3000: 6000 / 15 + 15 = 415, plus the starting
    // point, makes 416. Strokes must skip exactly these, or the pairs of tick points would be read
    // out of step.
    const int arc = int(2 * 3000 / 15 + 15) + 1;
    EXPECT_EQ(p->Points[0].Flag, 0);
    for (int k = 1; k < arc; ++k)
        ASSERT_EQ(p->Points[std::size_t(k)].Flag, 1) << k;
    const std::vector<Stroke> ticks = Strokes(arc);
    // 36 steps of ten have 37 ends; the first and last ticks coincide.
    EXPECT_EQ(ticks.size(), 37u);
    // Start angle 0 points left of the centre; ticks run from the inside out.
    EXPECT_EQ(ticks[0], (Stroke{{5000 - 2600, 3000}, {5000 - 3400, 3000}}));
}

TEST_F(Scale, SegmentDialLabelsTheMiddlesOfItsSegments)
{
    s.Orientation = ScaleKind::Dial;
    // The number of segments now decides how many labels there are: four, although the range up to
    // 100 would allow far more.
    s.UseStepAbsolute = false;
    s.NoOfSegments = 4;
    s.StartValue = 1;
    s.EndValue = 100;
    s.Step = 1;
    s.StartAngle = 0;
    s.EndAngle = 3600;
    s.TextSegmentPos = 0;
    ASSERT_EQ(Make().Fault, ScaleFault::None);
    const std::vector<Label> labels = Labels();
    ASSERT_EQ(labels.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        const Label &l = labels[std::size_t(j)];
        EXPECT_EQ(l.Text, QString::number(j + 1));
        // Direction: a quarter circle per segment, half of one in; start angle 0 is -pi.
        const double a = std::atan2(l.Y - 3000, l.X - 5000);
        // Y grows downwards, so a rising angle runs clockwise on the plate. Label 0 is expected at
        // -135 degrees, left of and above the centre; label 1 at -45 degrees, right of and above
        // it.
        double expected = -M_PI + M_PI / 4 + j * M_PI / 2;
        if (expected > M_PI)
            expected -= 2 * M_PI;
        EXPECT_NEAR(a, expected, 0.01) << j;
        // Beyond the short tick's outer end (r + 150) by half a tick.
        EXPECT_NEAR(std::hypot(l.X - 5000, l.Y - 3000), 3000 + 300, 2) << j;
    }
}

TEST_F(Scale, DialLabelRotations)
{
    // The first tick at 90 degrees points straight up.
    s.Orientation = ScaleKind::Dial;
    s.StartAngle = 900;
    s.EndAngle = 1800;
    s.EndValue = 10;
    // Expected rotations of the first label in tenths of a degree, indexed by the rotation choice.
    const std::int32_t expected[] = {0, 1800, 900, 0};
    for (int choice = 0; choice < 4; ++choice) {
        test::NewEditor(10000, 6000);
        s.TextRotationAngle = choice;
        ASSERT_EQ(Make().Fault, ScaleFault::None);
        const std::vector<Label> labels = Labels();
        // Ten steps with a label at every tenth leave the two end values.
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].Rotation, expected[choice]) << choice;
        EXPECT_EQ(labels[0].X, 5000);
        // The top of the circle touches Y 0, so this label has a negative Y. It is still made,
        // although it lies beyond the plate's edge.
        EXPECT_LT(labels[0].Y, 3000 - 3000) << "above the dial";
    }
}

// Settings are refused before the job is touched: neither the number of objects nor the existing
// marks may change. The marked rectangle makes this visible, since a successful scale leaves only
// its own objects marked.
TEST_F(Scale, BadSettingsAddNothingAndNameTheField)
{
    test::NewEditor(10000, 6000);
    test::AddRect(100, 100, 200, 200).Marked = 1;
    struct Case {
        const char *what;
        void (*change)(TScaleData &);
        ScaleFault fault;
        // Number of the text that names the faulty field; 0 where no single field is to blame.
        int field;
    };
    const Case cases[] = {
        {"zero step", [](TScaleData &d) { d.Step = 0; }, ScaleFault::EmptyRange, 0},
        {"range below a step", [](TScaleData &d) { d.EndValue = 0.5; }, ScaleFault::EmptyRange, 0},
        {"equal start and end", [](TScaleData &d) { d.StartValue = d.EndValue = 100; }, ScaleFault::EmptyRange, 0},
        {"long ticks at every 0th", [](TScaleData &d) { d.LLinePos = 0; }, ScaleFault::ZeroInterval, 13529},
        {"middle ticks at every 0th", [](TScaleData &d) { d.MLinePos = 0; }, ScaleFault::ZeroInterval, 13530},
        {"label at every 0th", [](TScaleData &d) { d.TextStep = 0; }, ScaleFault::ZeroInterval, 13528},
        {"no segments",
         [](TScaleData &d) {
             d.Orientation = ScaleKind::Dial;
             d.UseStepAbsolute = false;
             d.NoOfSegments = 0;
         },
         ScaleFault::ZeroInterval, 13547},
        {"10,001 ticks", [](TScaleData &d) { d.EndValue = 10000; }, ScaleFault::TooManyTicks, 0},
        {"a billion ticks", [](TScaleData &d) { d.Step = 1e-7; }, ScaleFault::TooManyTicks, 0},
        {"a dial of 10 km",
         [](TScaleData &d) {
             d.Orientation = ScaleKind::Dial;
             d.Radius = 1000000000;
         },
         ScaleFault::TooLarge, 13507},
    };
    for (const Case &c : cases) {
        // Each case changes a fresh copy, so one bad value cannot hide another.
        TScaleData d = s;
        c.change(d);
        const int before = Job().Count();
        const TScaleResult r = GenerateScale(Job(), d);
        EXPECT_EQ(r.Fault, c.fault) << c.what;
        EXPECT_EQ(r.FieldText, c.field) << c.what;
        EXPECT_EQ(Job().Count(), before) << c.what;
        EXPECT_EQ(Job().Items(1).Marked, 1) << c.what << ": the marks stay";
    }
    // Just below the limit it works; switched-off ticks need no interval.
    TScaleData d = s;
    // 0 to 9999 in steps of 1 makes 10000 ticks, the most that is accepted; an end value of 10000
    // was refused above.
    d.EndValue = 9999;
    EXPECT_EQ(CheckScaleData(d).Fault, ScaleFault::None);
    d.UseLLines = false;
    // The same zero interval that was a fault above is accepted once the long ticks are switched
    // off.
    d.LLinePos = 0;
    EXPECT_EQ(CheckScaleData(d).Fault, ScaleFault::None);

    // The messages name the fields in the user's language.
    TLanguagePropertyDialog &texts = LanguagePropertyDialog();
    test::UseProgramLanguage(texts, test::GermanLanguage);
    // The results are filled in by hand, so the wording is tested apart from the checks that
    // normally produce them.
    TScaleResult zero;
    zero.Fault = ScaleFault::ZeroInterval;
    zero.FieldText = 13529;
    EXPECT_EQ(ScaleFaultMessage(zero, texts),
              QStringLiteral("Der Wert im Feld \"große Striche an jeder\" muss mindestens 1 sein; die Skala wurde "
                             "nicht erstellt."));
    TScaleResult range;
    range.Fault = ScaleFault::EmptyRange;
    EXPECT_TRUE(ScaleFaultMessage(range, texts).contains(QStringLiteral("\"Startwert\" und \"Endwert\"")));
    test::UseProgramLanguage(texts, 0);
    EXPECT_EQ(ScaleFaultMessage(zero, texts),
              QStringLiteral("The value in the field \"Long ticks at every\" must be at least 1; the scale was not "
                             "made."));
    TScaleResult many;
    many.Fault = ScaleFault::TooManyTicks;
    many.TickCount = 10001;
    EXPECT_TRUE(ScaleFaultMessage(many, texts).startsWith(QStringLiteral("The scale would have 10001 ticks")));
    TScaleResult large;
    large.Fault = ScaleFault::TooLarge;
    large.FieldText = 13507;
    EXPECT_EQ(ScaleFaultMessage(large, texts),
              QStringLiteral("The value in the field \"Radius\" is too large for a scale; the scale was not made."));
    // The chosen language outlives this test unless it is reset.
    ResetMessageTexts();
}

// Works in a temporary folder of its own, which QTemporaryDir deletes together with its files when
// the fixture is destroyed.
class ScaleFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString File(const char *name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
    // A failed ASSERT here leaves just this helper; the calling test goes on. The file is closed
    // on return, so the bytes are on disk before a test reads them.
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(ScaleFiles, SaveAndLoadGiveTheSameSettings)
{
    // The values include a fraction, a negative number, switched-off flags and a font name with
    // spaces and brackets, each of which has to survive the trip through text.
    TScaleData d;
    d.StartValue = 2.5;
    d.EndValue = -12.25;
    d.Step = 0.75;
    d.Orientation = ScaleKind::Dial;
    d.Radius = 4321;
    d.StartAngle = 450;
    d.EndAngle = 2700;
    d.NoOfSegments = 7;
    d.LinePosition = ScaleLinePosition::NoBaseLine;
    d.UseMLines = false;
    d.Font = QStringLiteral("Norm West 1L (1451-3).QV2");
    d.TrueType = false;
    d.UseFixedCharDistance = true;
    d.UseStepAbsolute = false;
    d.CharDistance = 150;
    d.StepStartAngle = 300;
    d.LineColor = 0x00ff00;
    d.TextColor = 0x123456;
    d.TextRotationAngle = 3;
    d.TextSegmentPos = 2;
    d.DrawScaleBaseLine = false;
    const QString path = File("dial.scw");
    ASSERT_TRUE(WriteScaleFile(path, d));
    QFile f(path);
    // Opened without text mode, so the CR LF line ends stay visible to the comparison.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Start and end values are stored in hundredths as whole numbers: 2.5 becomes 250 and -12.25
    // becomes -1225.
    EXPECT_TRUE(text.startsWith("[SCALEDATA]\r\nWIDTH=5000\r\nHEIGHT=5000\r\nSTARTVALUE=250\r\nENDVALUE=-1225\r\n"))
        << text.constData();
    EXPECT_TRUE(text.endsWith("TEXTROTATIONANGLE=3\r\nTEXTSEGMENTPOS=2\r\nDRAWSCALEBASELINE=0\r\n"));
    EXPECT_EQ(text.count('\n'), 35);
    // Loading into the missing-key values lets a key that was not saved or not read show up as a
    // difference from d.
    TScaleData back = MissingKeyScaleData();
    ASSERT_TRUE(ReadScaleFile(path, back));
    EXPECT_EQ(back, d);
}

TEST_F(ScaleFiles, AFileWithoutKeysGivesTheMissingValues)
{
    // The section line alone makes a file valid. Missing keys replace what d held before, so the
    // defaults of TScaleData do not survive the load.
    const QString path = File("empty.scw");
    Write(path, "[SCALEDATA]\r\n");
    TScaleData d;
    ASSERT_TRUE(ReadScaleFile(path, d));
    EXPECT_EQ(d, MissingKeyScaleData());
    EXPECT_EQ(d.Width, 1000);
    EXPECT_EQ(d.StartValue, 100);
    EXPECT_EQ(d.EndValue, 100);
    // Start and end are both 100, so such a file loads but cannot be made into a scale until the
    // range is changed.
    EXPECT_EQ(CheckScaleData(d).Fault, ScaleFault::EmptyRange);
}

TEST_F(ScaleFiles, WhatIsNoScaleFileChangesNothing)
{
    TScaleData d;
    d.Width = 1234;
    const TScaleData before = d;
    // The explicit length is needed because of the zero bytes; without it the array would end at
    // the first of them.
    Write(File("job.qxf"), QByteArray("\x01\x02QXF\0\0[PLATE]\r\nWIDTH=1\r\n", 24));
    // Has a WIDTH key but in another section, so a reader that ignored sections would overwrite
    // 1234.
    Write(File("other.ini"), "[PROGRAM]\r\nWIDTH=1\r\n");
    for (const char *name : {"job.qxf", "other.ini", "missing.scw"}) {
        EXPECT_FALSE(ReadScaleFile(File(name), d)) << name;
        EXPECT_EQ(d, before) << name;
    }
    // A folder can carry the right name and exist, yet it cannot be read as a file.
    QDir().mkpath(File("folder.scw"));
    EXPECT_FALSE(ReadScaleFile(File("folder.scw"), d));
    EXPECT_EQ(d, before);
}

TEST_F(ScaleFiles, ExtensionAndAtomicSave)
{
    // Only the end of the path counts, in either case of letters. An extension in the middle of
    // the name or in a folder's name does not stop a new one from being added.
    EXPECT_EQ(WithScaleFileExtension(QStringLiteral("/a/dial")), QStringLiteral("/a/dial.scw"));
    EXPECT_EQ(WithScaleFileExtension(QStringLiteral("/a/dial.scw")), QStringLiteral("/a/dial.scw"));
    EXPECT_EQ(WithScaleFileExtension(QStringLiteral("/a/DIAL.SCW")), QStringLiteral("/a/DIAL.SCW"));
    EXPECT_EQ(WithScaleFileExtension(QStringLiteral("/a/dial.scw.bak")), QStringLiteral("/a/dial.scw.bak.scw"));
    EXPECT_EQ(WithScaleFileExtension(QStringLiteral("/a.scw/dial")), QStringLiteral("/a.scw/dial.scw"));
    // A save into a folder that does not exist fails with the reason and leaves nothing.
    QString error;
    EXPECT_FALSE(WriteScaleFile(File("no/such/x.scw"), TScaleData{}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(File("no/such/x.scw")));
}

TEST(ScaleStart, StartValuesFollowTheMeasuringSystemAndObjectDefaults)
{
    TProgramOptionValues o;
    o.MSystem = 1;
    o.Font = QStringLiteral("Norm West 1L (1451-3).QV2");
    o.UseTT = false;
    o.EngraveParameters.TOOLWIDTH = 25;
    TScaleData mm = StartScaleData(o);
    EXPECT_EQ(mm.Width, 5000);
    EXPECT_EQ(mm.LLineSize, 800);
    EXPECT_EQ(mm.CharHeight, 200);
    EXPECT_EQ(mm.Font, o.Font);
    EXPECT_FALSE(mm.TrueType);
    EXPECT_EQ(mm.LineWidth, 25);
    EXPECT_EQ(mm.TextStep, 10);
    o.MSystem = 3;
    const TScaleData inch = StartScaleData(o);
    // Inch users get round inch sizes instead of converted metric ones: 5080 is 2 inches, 762 is
    // 0.3 inch, and the character height of 0.08 inch, 203.2, becomes 203.
    EXPECT_EQ(inch.Width, 5080);
    EXPECT_EQ(inch.Height, 5080);
    EXPECT_EQ(inch.Radius, 2540);
    EXPECT_EQ(inch.LLineSize, 762);
    EXPECT_EQ(inch.MLineSize, 508);
    EXPECT_EQ(inch.SLineSize, 254);
    EXPECT_EQ(inch.CharHeight, 203);
}

TEST(ScaleLabel, GeneralNumbersInTheUsersNotation)
{
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(ScaleLabelText(2.5), QStringLiteral("2,5"));
    // 0.1 * 3 is slightly more than 0.3 in binary, so the label must be rounded to avoid a long
    // tail of digits.
    EXPECT_EQ(ScaleLabelText(0.1 * 3), QStringLiteral("0,3"));
    EXPECT_EQ(ScaleLabelText(100), QStringLiteral("100"));
    EXPECT_EQ(ScaleLabelText(-0.0), QStringLiteral("0"));
    // Rounded to seven digits, with neither an exponent nor the German thousands separators.
    EXPECT_EQ(ScaleLabelText(1234567.8), QStringLiteral("1234568"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ScaleLabelText(2.5), QStringLiteral("2.5"));
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace lx
