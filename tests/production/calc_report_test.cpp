// The rows of the calculation window: material on plates and rolls in the
// window's unit, one resource's time and cost, and the total cost with and
// without work steps. Materials and resources come from the material list.
#include <gtest/gtest.h>

#include <QLocale>

#include "costing_fixture.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "production/calc_report.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "settings/program_option.h"

namespace lx::test {
namespace {

// With the fixture's path lengths FG gives 10000 mm / 50 = 200 s in XY and 500 mm / 10 = 50 s in
// Z. These 250 s at 36.00 an hour cost 2.50.
const QString kFG = QStringLiteral("FG#ResTyp:XYZ;ResBearb:B;VXY:50;VZ:10;ResKosten:36;KEinheit:3;");
// AU has no Z speed: 10000 mm / 100 = 100 s. Its expected cost is the flat 25.00, whatever the
// time, so the two resources cover two ways of charging.
const QString kAU = QStringLiteral("AU#ResTyp:XY;ResBearb:B;VXY:100;ResKosten:25;KEinheit:5;");

// Runs the window's evaluations on the job of the costing fixture, with fixed path lengths in
// place of measured ones. The expected times and costs in the tests follow from these lengths and
// the two resource lines above, so a change to either shifts the figures in several tests.
class CalcReportTest : public JobCostingTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below write to CurrentJob and to the
        // resource folder.
        JobCostingTest::SetUp();
        CurrentJob->Materialcode = QStringLiteral("PL10");
        // Lengths are in hundredths of a millimetre: 10000 mm in XY and 500 mm in Z.
        tools.Standard.ObjectLength = 1000000;
        tools.Standard.ZLength = 50000;
        // Both materials list both resources, in opposite order, so a lookup has to go by the
        // resource's name and not by its position.
        WriteMc(QStringLiteral("PL10"), {kFG, kAU});
        WriteMc(QStringLiteral("AL01"), {kAU, kFG});
    }
    static void WriteMc(const QString &code, const QStringList &lines)
    {
        // One file per material code. The entries are numbered from 0 and their count is stored
        // beside them, so the two must agree.
        IniFile mc(QDir(ResourceDir()).filePath(code + QStringLiteral(".mc")));
        mc.WriteInteger(QStringLiteral("Resource"), QStringLiteral("NoOfUseableRes"), int(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            mc.WriteString(QStringLiteral("Resource"), QStringLiteral("UseableRes%1").arg(i), lines[i]);
    }
};

TEST_F(CalcReportTest, UnitsOfTheWindow)
{
    // Lengths go in as hundredths of a millimetre, areas as whole square millimetres: 250000 is
    // 2.50 m, while 2500000 is 2.50 m². The same number 10000 therefore reads 100.00 mm as a
    // length and 10000.00 mm² as an area.
    struct Case { int index; double length, area; const char *lengthText, *areaText; };
    const Case cases[] = {{0, 10000, 10000, "100.00 mm", "10000.00 mm²"},
                          {1, 10000, 10000, "10.00 cm", "100.00 cm²"},
                          {2, 250000, 2500000, "2.50 m", "2.50 m²"}};
    for (const Case &c : cases) {
        const TCalcUnit unit = CalcUnitChoice(c.index);
        EXPECT_EQ(CalcLengthText(c.length, unit), QString::fromUtf8(c.lengthText));
        EXPECT_EQ(CalcAreaText(c.area, unit), QString::fromUtf8(c.areaText));
    }
}

TEST_F(CalcReportTest, PlateMaterialRowsInCentimetres)
{
    const TMaterialEvaluation e = EvaluateMaterial(tools, *CurrentJob, CalcUnitChoice(1));
    ASSERT_TRUE(e.ErrorLabel.isEmpty());
    ASSERT_TRUE(e.Message.isEmpty()) << e.Message.toStdString();
    // Ten pages at 2 x 2 pages a plate need 2.5 plates: two whole ones and a last one cut to half
    // its length, 15 of 30 cm. The plate total counts that last one in full, 3 x 40.00 = 120.00,
    // and this is the material cost the total cost test expects.
    const TCalcGrid expected = {
        {"", "Abmessungen", "Menge"},
        {"Benötige Platten:", "20.00 x 30.00 cm", "2"},
        {"Länge letzte Platte:", "20.00 x 15.00 cm", "---"},
        {"", "", ""},
        {"", "Anzahl", "Nutzungsgrad"},
        {"Nutzung Label/Seite (Matrixaufbau):", "10", "100.00 %"},
        {"Aufteilung (max. Label pro Seite):", "In X: 2", "In Y: 5"},
        {"", "", ""},
        {"Nutzungsgrad Material/Autragsmenge:", "", "25.00 %"},
        {"Anzahl Seiten:", "", "10"},
        {"Aufteilung (max. Seiten pro Material):", "In X: 2", "In Y: 2"},
        {"", "", ""},
        {"", "", "Gesamt"},
        {"Platten", "40.00 €", "120.00 €"},
        {"Materialpreis", "", "80.00 €"},
    };
    EXPECT_EQ(e.Rows, expected);
    EXPECT_EQ(material.MaterialCode, "PL10");
}

TEST_F(CalcReportTest, RollRowsAndTooSmallPlates)
{
    CurrentJob->Materialcode = QStringLiteral("RL01");
    TMaterialEvaluation e = EvaluateMaterial(tools, *CurrentJob, CalcUnitChoice(0));
    // The job needs 600 mm, less than one roll of 50000 mm, so it shows 0 whole rolls and one
    // rest. Three pages take up 300 of the 320 mm width, which is 93.75 %.
    const TCalcGrid roll = {
        {"", "Rolle", "Menge"},
        {"Benötige Rollen:", "320.00 x 50000.00 mm", "0"},
        {"Restlänge:", "320.00 x 600.00 mm", "1"},
        {"", "", ""},
        {"", "Anzahl", "Nutzungsgrad"},
        {"Nutzung Label/Seite:", "3", "100.00 %"},
        {"Nutzung Seite/Rollenbreite:", "3", "93.75 %"},
    };
    EXPECT_EQ(e.Rows, roll);

    // Plates too small for the job are reported through ErrorLabel, and no rows come back, not
    // even the headings.
    CurrentJob->Materialcode = QStringLiteral("KURZ");
    e = EvaluateMaterial(tools, *CurrentJob, CalcUnitChoice(0));
    EXPECT_EQ(e.ErrorLabel, "Fehler: Materialabmessungen sind zu klein!");
    EXPECT_TRUE(e.Rows.empty());
}

TEST_F(CalcReportTest, ResourceRows)
{
    // The resource list is set by hand here, so this test does not depend on the .mc files.
    material.UsableResources = {kFG};
    TCalcGrid rows;
    QString error;
    ASSERT_TRUE(EvaluateResource(tools, QStringLiteral("FG"), rows, &error));
    // Both rows show the same 10500.00 mm, the XY and Z lengths together, though each time comes
    // from its own length. Only the last row carries a cost: 250 s / 3600 x 36.00 = 2.50.
    const TCalcGrid expected = {
        {"", "Dauer (hh:mm:ss)", "Verbrauch", "Kosten", "Einheit", "Gesamt"},
        {"XY:", "00:03:20", "10500.00 mm", "36.00", "EUR/h", ""},
        {"Z:", "00:00:50", "10500.00 mm", "36.00", "EUR/h", ""},
        {"", "", "", "", "", ""},
        {"Gesamt:", "00:04:10", "", "", "", "2.50"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(CalcReportTest, TotalCostWithAndWithoutWorkSteps)
{
    const QStringList header{"Ressource", "Material", "Kosten Ressource", "Kosten Material", "Dauer"};
    const QStringList own{"FG", "PL10", "2.50", "120.00", "00:04:10"};
    QStringList problems;
    // nullopt and an empty list differ: nullopt gives the job's own row alone, an empty list adds
    // the blank row and the total.
    EXPECT_EQ(EvaluateTotalCost(tools, *CurrentJob, std::nullopt, problems), (TCalcGrid{header, own}));
    EXPECT_EQ(EvaluateTotalCost(tools, *CurrentJob, QStringList(), problems),
              (TCalcGrid{header, own, QStringList(5, QString()), {"", "GESAMT", "2.50", "120.00", ""}}));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

    // Two plates and the rest row of AL01 (12.50 each); no material adds 0.
    const QStringList steps{QStringLiteral("AL01#AU#Alu silber#Auftrag##01"), QStringLiteral("Kein Material#FG"),
                            QStringLiteral("#AU")};
    const TCalcGrid rows = EvaluateTotalCost(tools, *CurrentJob, steps, problems);
    // The total adds the job's own row to the steps: 2.50 + 25.00 + 2.50 + 25.00 = 55.00 and
    // 120.00 + 37.50 = 157.50. Durations are not added up.
    const TCalcGrid expected = {header,
                                own,
                                {"AU", "AL01", "25.00", "37.50", "00:01:40"},
                                {"FG", "Kein Material", "2.50", "0.00", "00:04:10"},
                                {"AU", "", "25.00", "0.00", "00:01:40"},
                                QStringList(5, QString()),
                                {"", "GESAMT", "55.00", "157.50", ""}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

    // A resource the material does not list: no figure, a message.
    CurrentJob->RessourceID = QStringLiteral("ZZ");
    const TCalcGrid missing = EvaluateTotalCost(tools, *CurrentJob, std::nullopt, problems);
    EXPECT_EQ(missing[1], (QStringList{"ZZ", "PL10", "", "120.00", ""}));
    // problems is shared by all the calls above, so the exact match also shows that the earlier
    // ones added nothing.
    EXPECT_EQ(problems, QStringList{"Ressource ZZ: Der Parameter „ResKosten“ fehlt oder ist keine Zahl."});
}

} // namespace
} // namespace lx::test
