// Material use on plates and rolls, machine times and costs of resources,
// and the production data lines of a job.
#include <gtest/gtest.h>

#include <QLocale>

#include "costing_fixture.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "production/calc_report.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "settings/program_option.h"

namespace lx::test {
namespace {

// Puts the fixture's job on a 200 x 300 mm plate with the code "T". Lengths are in hundredths of a
// millimetre, so 20000 is 200 mm. The tools hold pointers to the job and to this material, so a
// test changes either one in place and simply calculates again.
class CostTest : public JobCostingTest {
protected:
    void SetUp() override
    {
        JobCostingTest::SetUp();
        material.Width = 20000;
        material.Length = 30000;
        material.MaterialCode = QStringLiteral("T");
    }
    // One line per resource: the id, "#", then "key:value;" pairs. CalcResourceCost picks the line
    // by its id.
    void Resource(const QString &line) { material.UsableResources << line; }
};

// Full plates are counted first; the pages left over start rows on one more plate, and only those
// rows add length. Seven pages: one plate holds four, three remain and need two rows of two, so
// the total is 30000 + 2 x 15000 = 60000.
TEST_F(CostTest, PlatesCountFullPlatesRestPagesAndRows)
{
    struct Case { std::int32_t pages, full, rest, rows, restLength, total; };
    // Two pages across, two along: four per plate.
    const Case cases[] = {{10, 2, 2, 1, 15000, 75000}, {6, 1, 2, 1, 15000, 45000}, {7, 1, 3, 2, 30000, 60000},
                          {8, 2, 0, 0, 0, 60000}, {1, 0, 1, 1, 15000, 15000}};
    for (const Case &c : cases) {
        CurrentJob->SheetPageCount = c.pages;
        TMaterialUsage u;
        ASSERT_TRUE(tools.CalcPlateUsage(u));
        EXPECT_EQ(u.PagesAcross, 2);
        EXPECT_EQ(u.PagesAlong, 2);
        EXPECT_EQ(u.PagesPerPlate, 4);
        EXPECT_EQ(u.FullPlates, c.full) << c.pages;
        EXPECT_EQ(u.RestPages, c.rest) << c.pages;
        EXPECT_EQ(u.RestRows, c.rows) << c.pages;
        EXPECT_EQ(u.RestLength, c.restLength) << c.pages;
        EXPECT_EQ(u.TotalLength, c.total) << c.pages;
        // The result is also kept in the tools, where CalcResourceCost finds the length for costs
        // by material.
        EXPECT_EQ(tools.Usage.TotalLength, c.total);
    }
    // The loop ended with a single page, so the job goes back to ten. They take two full plates
    // and start a third, which counts as a whole one in the usage: 0.045 / 0.18 m².
    CurrentJob->SheetPageCount = 10;
    TMaterialUsage u;
    ASSERT_TRUE(tools.CalcPlateUsage(u));
    EXPECT_EQ(u.CopiesAcross, 2);
    EXPECT_EQ(u.CopiesDown, 5);
    EXPECT_EQ(u.CopiesPerPage, 10);
    // Ten 50 x 30 plates fill the 100 x 150 page.
    EXPECT_DOUBLE_EQ(u.PageUsage, 1.0);
    // 30 copies of 0.0015 m² on three plates of 0.06 m².
    EXPECT_DOUBLE_EQ(u.MaterialUsage, 0.25);
    // The program's copy count multiplies the copies but not the plates: 0.09 m² on the same 0.18
    // m².
    options.CopyCount = 2;
    ASSERT_TRUE(tools.CalcPlateUsage(u));
    EXPECT_DOUBLE_EQ(u.MaterialUsage, 0.5);
}

// A roll has no full plates; each started row adds one page length. Three 100 mm pages fit across
// 320 mm, ten pages need four rows, and 4 x 15000 = 60000.
TEST_F(CostTest, RollUsesItsWidthAndLeavesCopiesAlone)
{
    material.Width = 32000;
    material.Length = 5000000;
    TMaterialUsage u;
    // An arbitrary mark: the roll calculation fills in CopiesPerPage but must leave this field as
    // the caller had it.
    u.CopiesAcross = 7;
    ASSERT_TRUE(tools.CalcRollUsage(u));
    EXPECT_EQ(u.PagesAcross, 3);
    EXPECT_EQ(u.FullPlates, 0);
    EXPECT_EQ(u.RestRows, 4);
    EXPECT_EQ(u.TotalLength, 60000);
    EXPECT_EQ(u.CopiesAcross, 7);
    EXPECT_EQ(u.CopiesPerPage, 10);
    // Usage on a roll is the share of its width that pages cover, three times 10000 of 32000. It
    // is not the copies' area, which would give 30 x 1500 mm² on 320 x 600 mm, about 0.23.
    EXPECT_DOUBLE_EQ(u.MaterialUsage, 30000.0 / 32000.0);
}

// Four cases set one size to zero. The last has no zero: a plate 5000 wide is narrower than the
// page of 10000, so no page fits across and the calculation is refused too.
TEST_F(CostTest, ZeroSizesAreRefusedWithAMessage)
{
    struct Case { std::int32_t W, L, w, l; };
    const Case cases[] = {{0, 30000, 10000, 15000}, {20000, 0, 10000, 15000}, {20000, 30000, 0, 15000},
                          {20000, 30000, 10000, 0}, {5000, 30000, 10000, 15000}};
    for (const Case &c : cases) {
        material.Width = c.W;
        material.Length = c.L;
        CurrentJob->PrinterLayout.MaterialWidth = c.w;
        CurrentJob->PrinterLayout.MaterialLength = c.l;
        TMaterialUsage u;
        // Stands for an earlier result, which a refused calculation must not overwrite.
        tools.Usage.TotalLength = 123;
        QString error;
        EXPECT_FALSE(tools.CalcPlateUsage(u, &error)) << c.W << " " << c.w;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Material T:"))) << error.toStdString();
        EXPECT_EQ(tools.Usage.TotalLength, 123);
        EXPECT_FALSE(tools.CalcRollUsage(u, &error));
    }
}

// Hours are not folded into days and may take three digits, as 360000 s shows. 3725 is 3600 + 2 x
// 60 + 5.
TEST(CostTimes, SecondsAsHoursMinutesSeconds)
{
    EXPECT_EQ(SecondsText(3725), "01:02:05");
    EXPECT_EQ(SecondsText(0), "00:00:00");
    EXPECT_EQ(SecondsText(59), "00:00:59");
    EXPECT_EQ(SecondsText(360000), "100:00:00");
}

// ResTyp decides which movements are timed, ResBearb which measured lengths feed them, and
// KEinheit what the rate is multiplied by. The measured lengths, areas and Usage are set by hand,
// so no CalcPlateUsage call has to come first.
TEST_F(CostTest, ResourceTimesAndCostsByTypeAndUnit)
{
    tools.Standard.ObjectLength = 1000000; // 10 m
    tools.Standard.ZLength = 50000;
    tools.CutOuts.ObjectLength = 300000;
    tools.CutOuts.ZLength = 20000;
    // Areas are in whole mm², not in hundredths as the lengths are.
    tools.PdfArea = 400000;
    tools.SurfaceArea = 600000; // 1 m² together
    tools.Usage.TotalLength = 75000;
    material.Width = 100000;
    Resource(QStringLiteral("XY#ResTyp:XY;ResBearb:B;VXY:50;VZ:1;ResKosten:36;KEinheit:3;"));
    // The decimal comma is deliberate: "1,5" has to be read as the rate 1.5, just as "0.5" is read
    // with a point.
    Resource(QStringLiteral("SZ#ResTyp:XYZ;ResBearb:S;VXY:30;VZ:2;ResKosten:1,5;KEinheit:2;"));
    Resource(QStringLiteral("ST#ResTyp:XY;ResBearb:B;VXY:100;ResKosten:0.5;KEinheit:4;"));
    Resource(QStringLiteral("AU#ResTyp:XY;ResBearb:B;VXY:100;ResKosten:25;KEinheit:5;"));
    Resource(QStringLiteral("FX#ResTyp:FX;ResBearb:B;VXY:500;StepSizeY:0.1;ResKosten:12;KEinheit:8;"));
    Resource(QStringLiteral("MA#ResTyp:A;ResKosten:20;KEinheit:8;"));
    Resource(QStringLiteral("LX#ResTyp:X;ResBearb:B;VXY:500;StepSizeY:0.1;ResKosten:0.02;KEinheit:6;"));
    Resource(QStringLiteral("SE#ResTyp:XY;ResBearb:B;VXY:50;ResKosten:2;KEinheit:1;"));

    TResourceEVResult r;
    ASSERT_TRUE(tools.CalcResourceCost(QStringLiteral("XY"), r));
    EXPECT_EQ(r.SecondsXY, 200); // 10 m at 50 mm/s
    // Type XY has no Z movement, so ZLength costs no time and its text stays empty instead of
    // "00:00:00".
    EXPECT_EQ(r.SecondsZ, 0);
    EXPECT_TRUE(r.TimeZText.isEmpty());
    EXPECT_EQ(r.TimeText, "00:03:20");
    EXPECT_EQ(r.TimeTotalText, "00:03:20");
    EXPECT_DOUBLE_EQ(r.Quantity, 1000000);
    EXPECT_EQ(r.QuantityText, "10000.00 mm");
    EXPECT_EQ(r.CostUnitText, "EUR/h");
    EXPECT_DOUBLE_EQ(r.Cost, 2.0); // 200 s of 36 €/h

    // "S" works the cut-outs, not the standard paths.
    ASSERT_TRUE(tools.CalcResourceCost(QStringLiteral("SZ"), r));
    EXPECT_EQ(r.SecondsXY, 100);
    EXPECT_EQ(r.SecondsZ, 100);
    EXPECT_EQ(r.TimeZText, "00:01:40");
    EXPECT_EQ(r.SecondsTotal, 200);
    // The quantity joins both movements: 3000 mm of cut-out paths and 200 mm in Z.
    EXPECT_EQ(r.QuantityText, "3200.00 mm");
    EXPECT_DOUBLE_EQ(r.Rate, 1.5);
    // Unit 2 charges by the minute: 200 / 60 x 1.5.
    EXPECT_DOUBLE_EQ(r.Cost, 5.0);

    struct Case { const char *id; double cost; const char *unit; };
    // FX and MA share unit 8 but not the area: FX takes the PDF and surface areas, MA the material
    // used up. SE charges by the second, 200 s x 2.
    const Case cases[] = {
        {"ST", 15.0, "EUR/Stück"},   // 30 copies
        {"AU", 25.0, "EUR/Auftrag"}, // the rate itself
        {"FX", 12.0, "EUR/m²"},      // 1 m² of area
        {"MA", 15.0, "EUR/m²"},      // 0.75 m of 1 m wide material
        {"LX", 15.0, "EUR/mm"},      // 750 mm of lines
        {"SE", 400.0, "EUR/sec"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(tools.CalcResourceCost(QString::fromLatin1(c.id), r)) << c.id;
        EXPECT_EQ(r.CostUnitText, QString::fromUtf8(c.unit)) << c.id;
        EXPECT_NEAR(r.Cost, c.cost, 1e-9) << c.id;
    }
    // Lines: 75000 / 10 = 7500 lines of a 100 mm page at 500 mm/s.
    ASSERT_TRUE(tools.CalcResourceCost(QStringLiteral("LX"), r));
    EXPECT_EQ(r.SecondsX, 1500);
    EXPECT_EQ(r.TimeText, "00:25:00");
    // The quantity charged is the length of material, 75000 hundredths, not the 750 m travelled
    // over all the lines; 750 x 0.02 gives the 15 above.
    EXPECT_EQ(r.QuantityText, "750.00 mm");
    ASSERT_TRUE(tools.CalcResourceCost(QStringLiteral("FX"), r));
    EXPECT_EQ(r.QuantityText, "1000000.00 mm²");

    // No id: a cleared result.
    r.Cost = 9;
    // An empty id is no error: the call succeeds and wipes what the previous resource left in r.
    ASSERT_TRUE(tools.CalcResourceCost(QString(), r));
    EXPECT_EQ(r.Cost, 0);
    EXPECT_TRUE(r.TimeTotalText.isEmpty());
}

// Each resource line has exactly one fault. Missing and unreadable values share one message, while
// a zero speed or step, which would be a divisor, has its own. The texts are German because the
// fixture opens that language file.
TEST_F(CostTest, UnusableParametersNameResourceAndParameter)
{
    Resource(QStringLiteral("R1#ResTyp:XY;ResBearb:B;VXY:50;KEinheit:3;"));
    Resource(QStringLiteral("R2#ResTyp:XY;ResBearb:B;VXY:50;ResKosten:viel;KEinheit:3;"));
    Resource(QStringLiteral("R3#ResTyp:XY;ResBearb:B;VXY:50;ResKosten:1;"));
    Resource(QStringLiteral("R4#ResTyp:XYZ;ResBearb:B;VXY:0;VZ:5;ResKosten:1;KEinheit:3;"));
    Resource(QStringLiteral("R5#ResTyp:XYZ;ResBearb:S;VXY:10;VZ:abc;ResKosten:1;KEinheit:3;"));
    Resource(QStringLiteral("R6#ResTyp:X;ResBearb:B;VXY:10;StepSizeY:0;ResKosten:1;KEinheit:3;"));
    Resource(QStringLiteral("R7#ResTyp:FX;ResBearb:B;VXY:10;ResKosten:1;KEinheit:3;"));
    struct Case { const char *id, *message; };
    const Case cases[] = {
        {"R1", "Ressource R1: Der Parameter „ResKosten“ fehlt oder ist keine Zahl."},
        {"R2", "Ressource R2: Der Parameter „ResKosten“ fehlt oder ist keine Zahl."},
        {"R3", "Ressource R3: Der Parameter „KEinheit“ fehlt oder ist keine Zahl."},
        {"R4", "Ressource R4: Der Parameter „VXY“ darf nicht 0 sein."},
        {"R5", "Ressource R5: Der Parameter „VZ“ fehlt oder ist keine Zahl."},
        {"R6", "Ressource R6: Der Parameter „StepSizeY“ darf nicht 0 sein."},
        {"R7", "Ressource R7: Der Parameter „StepSizeY“ fehlt oder ist keine Zahl."},
    };
    for (const Case &c : cases) {
        TResourceEVResult r;
        // Must be gone after the failure, so that a caller cannot show the cost of an earlier
        // resource.
        r.Cost = 5;
        QString error;
        EXPECT_FALSE(tools.CalcResourceCost(QString::fromLatin1(c.id), r, &error)) << c.id;
        EXPECT_EQ(error, QString::fromUtf8(c.message));
        EXPECT_EQ(r.Cost, 0) << "no figure for " << c.id;
    }
}

TEST_F(CostTest, ProductionDataLines)
{
    TBMJob &job = *CurrentJob;
    job.FileName = QStringLiteral("/jobs/schild.qxf");
    job.Materialcode = QStringLiteral("AL01");
    job.MaterialCodeName = QStringLiteral("Alu silber");
    job.CustomerName = QStringLiteral("Kunde");
    job.CustomerID = QStringLiteral("K7");
    job.ArticleNo = QStringLiteral("123456");
    // The old entry must vanish: the list is replaced, not extended. The second call below, on the
    // list already filled, relies on the same rule.
    QStringList lines{QStringLiteral("alt")};
    tools.GetProductionData(lines);
    // Neither this test nor the fixture sets FG, Gravur or the version 01; they appear for a job
    // that leaves them alone.
    const QStringList head{"PA#/jobs/schild.qxf", "Materialcode#AL01", "MaterialCodeName#Alu silber",
                           "RessourceID#FG", "ResourceName#Gravur", "CustomerName#Kunde", "CustomerID#K7",
                           "ArticleNo#123456", "ArticleVersionNo#01"};
    // Without worksteps the key is still written, with nothing after it.
    EXPECT_EQ(lines, head + QStringList{"JobWorksteps#"});
    job.JobWorksteps = {QStringLiteral("PL10#DS#Platte#Durchbruch##01"), QStringLiteral("Kein Material#AU")};
    tools.GetProductionData(lines);
    // Each workstep is copied as it stands and followed by "#", so the "##" belongs to the first
    // entry and the line ends in "#".
    EXPECT_EQ(lines, head + QStringList{"JobWorksteps#PL10#DS#Platte#Durchbruch##01#Kein Material#AU#"});
}

} // namespace
} // namespace lx::test
