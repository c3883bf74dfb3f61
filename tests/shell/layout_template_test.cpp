/*
 * Checks the template dialog's logic without a window: a material and colour are chosen from a
 * database and written into the job. OpenLayoutTemplate fills a value record from job, options and
 * database; the search and choose functions change that record and the light barrier option at
 * once. The job itself is changed by ApplyLayoutTemplate, which writes the information lines and
 * recolours the objects. The recolouring goes through the program-wide selection and undo job, so
 * both must exist before it is called.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "shell/layout_template.h"

using namespace lx;

namespace {

// The assertion ends this helper but not its caller, so a failed write is recorded as a failure
// while SetUp goes on.
void Write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// CurrentJob with two coloured objects and a database whose colours are
// Weiss, Hellblau, Blau.
class LayoutTemplate : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TProgramOptionValues options;

    void SetUp() override
    {
        ResetProgramState();
        Write(dir.path() + "/Material/Material.INI", "[General]\nNUM=1\n[Material1]\nName=Folie\nINI=folie.ini\n");
        // The three colours differ in LS, the source of the light barrier value: Weiss has none,
        // Hellblau has 120, and Blau has "x7", which is no number and must count as none.
        Write(dir.path() + "/Material/folie.ini",
              "[General]\nNUM=3\n[Color1]\nName=Weiss\nComment=w1\nComment2=W-2\nCoreColor=11\nSurfaceType=Color\n"
              "SurfaceColor=12\n[Color2]\nName=Hellblau\nComment=hb\nComment2=HB-2\nLS=120\nCoreColor=21\n"
              "SurfaceType=Color\nSurfaceColor=22\n[Color3]\nName=Blau\nComment=b\nLS=x7\nCoreColor=31\n");
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 20000;
        plate->Height = 10000;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->UnitFactor = 2540;
        CurrentJob->UnitName = QStringLiteral("inch");
        // Four lines are there at the start: customer, date, material and price. Applying the
        // template adds its own lines behind them.
        CurrentJob->JobInfo = QStringList{"Kunde", "Datum", "Material 7", "9,90"};
        for (int i = 0; i < 2; ++i) {
            auto o = std::make_unique<TBMObject>();
            o->Kind = ObjectKind::Rectangle;
            o->LineColor = 100 + i;
            o->FillColor = 200 + i;
            o->UndoChange = 0; // made in an earlier step
            CurrentJob->AddObject(std::move(o));
        }
        UndoJob = std::make_unique<TBMJob>();
        UndoJob->AddObject(std::make_unique<TBMObject>());
        DefaultObject = std::make_unique<TBMObject>();
        ObjectSelection = std::make_unique<TMarkObj>();
    }

    void TearDown() override
    {
        // The selection works on the program-wide job, so it is destroyed while that job still
        // exists.
        ObjectSelection.reset();
        ResetProgramState();
    }

    // Each call reads the files afresh from the temporary directory, so a test needs no shared
    // database object.
    TMaterialDatabase db() const { return TMaterialDatabase(dir.path()); }
    TBMJob &job() { return *CurrentJob; }
};

} // namespace

TEST_F(LayoutTemplate, OpensOnTheFirstMaterialAndColourWithTheJobsUnit)
{
    const TLayoutTemplateValues v = OpenLayoutTemplate(job(), options, db());
    // Material and colour numbers count from 1, while ColorIndex is a list position counting from
    // 0.
    EXPECT_EQ(v.MaterialNo, 1);
    EXPECT_EQ(v.ColorNo, 1);
    EXPECT_EQ(v.Lists.ColorIndex, 0);
    EXPECT_EQ(v.Customer, "Kunde");
    EXPECT_TRUE(v.Memo.isEmpty());
    // 20000 / 2540 = 7.874 and 10000 / 2540 = 3.937, in the unit of the job and not that of the
    // options.
    EXPECT_TRUE(v.SizeText.endsWith("7.874 inch x 3.937 inch")) << v.SizeText.toStdString();
    EXPECT_EQ(options.LightBarrierValue, -1);
}

TEST_F(LayoutTemplate, ColourSearchIsCaseSensitiveAndSetsTheLightBarrier)
{
    TLayoutTemplateValues v = OpenLayoutTemplate(job(), options, db());
    // "blau" is found inside Hellblau, because the capital B of the third colour does not match.
    // "Blau" finds the third. "Gruen" finds nothing and falls back to colour 1, even though colour
    // 3 was chosen just before.
    const struct {
        const char *text;
        int color;
        int lightBarrier;
    } cases[] = {{"blau", 2, 120}, {"Blau", 3, -1}, {"Gruen", 1, -1}};
    for (const auto &c : cases) {
        SearchTemplateColor(v, QString::fromUtf8(c.text), options, db());
        EXPECT_EQ(v.ColorNo, c.color) << c.text;
        EXPECT_EQ(v.Lists.ColorIndex, c.color - 1);
        EXPECT_EQ(options.LightBarrierValue, c.lightBarrier) << c.text;
        EXPECT_EQ(v.LightBarrierText.isEmpty(), c.lightBarrier < 0);
    }
}

TEST_F(LayoutTemplate, OkKeepsMaterialAndPriceLinesAndRecoloursInOneUndoStep)
{
    TLayoutTemplateValues v = OpenLayoutTemplate(job(), options, db());
    // The argument is a list position, so 1 means the second colour, Hellblau.
    ChooseTemplateColor(v, 1, options, db());
    v.Memo = QStringList{"m1", "m2"};
    v.ShowHint = true;
    // The first four lines stay as they are. Comment, name and second comment of the colour take
    // places 4 to 6 counted from 0, and the memo starts at 7.
    EXPECT_TRUE(ApplyLayoutTemplate(v, job(), options, *DefaultObject, db()).isEmpty());
    EXPECT_EQ(job().JobInfo,
              (QStringList{"Kunde", "Datum", "Material 7", "9,90", "hb", "Hellblau", "HB-2", "m1", "m2"}));
    EXPECT_EQ(job().MaterialColor, 2);
    EXPECT_EQ(job().SubstrateColor, 21);
    EXPECT_EQ(options.ColorSurface, 22);
    EXPECT_EQ(job().ShowCommentHint, 1);
    for (int i = 1; i <= 2; ++i) {
        // Line and fill both take the core colour 21; the surface colour 22 goes to the options.
        // The objects must not be left selected afterwards.
        EXPECT_EQ(job()[i].LineColor, 21);
        EXPECT_EQ(job()[i].FillColor, 21);
        EXPECT_EQ(job()[i].Marked, 0);
    }
    // One undo brings both objects back.
    ObjectSelection->Undo();
    EXPECT_EQ(job()[1].LineColor, 100);
    EXPECT_EQ(job()[2].LineColor, 101);
    EXPECT_EQ(job()[2].FillColor, 201);
}

TEST_F(LayoutTemplate, CostingMaterialWritesCalculation)
{
    job().MaterialType = 12;
    const TLayoutTemplateValues v = OpenLayoutTemplate(job(), options, db());
    EXPECT_EQ(v.Lists.Comment, "Kalkulation");
    ApplyLayoutTemplate(v, job(), options, *DefaultObject, db());
    EXPECT_EQ(job().JobInfo.at(5), "Kalkulation");
    // Four old lines plus three from the template make 7; the empty memo adds none. "Kalkulation"
    // stands at place 5, where a colour name goes otherwise.
    EXPECT_EQ(job().JobInfo.size(), 7);
}
