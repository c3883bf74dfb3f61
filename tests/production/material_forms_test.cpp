// The logic behind the material and article windows: resource parameter
// rows and the line built back, material fields read from their texts,
// work-step rows, the production article's files and MaterialCalc.ini.
#include <gtest/gtest.h>

#include "costing_fixture.h"
#include "files/job_file.h"
#include "platform/ini_file.h"
#include "production/calc_report.h"
#include "production/material_forms.h"

namespace lx::test {
namespace {

using MaterialFormsTest = CostingTest;

TEST_F(MaterialFormsTest, ResourceLineSplitsIntoGridsAndBuildsBackKnownPairsOnly)
{
    // The id stands before "#", followed by pairs of name and value, each closed by a semicolon.
    // "1,5" is kept as text with its comma and is not turned into a number.
    const TResourceValueRows rows = ResourceValueRows(QStringLiteral(
        "FG#ResTyp:A;MaxVXY:200;VXY:50;ResBearb:S;VUnit:2;ResZeitEinheit:2;KEinheit:8;ResKosten:1,5;"));
    ASSERT_EQ(rows.Properties.size(), 3u);
    // Coded values go into the properties with their meaning as a note, for example ResTyp A as
    // "Arbeitsleistung". Plain values go into the second grid, where a unit code keeps its number
    // beside the note.
    EXPECT_EQ(rows.Properties[0].Label, "Typ:");
    EXPECT_EQ(rows.Properties[0].Note, "Arbeitsleistung");
    EXPECT_EQ(rows.Properties[1].Note, "Zuschnitt/Ausfräsen etc.");
    EXPECT_EQ(rows.Properties[2].Note, "m/sec");
    ASSERT_EQ(rows.Values.size(), 4u);
    struct Row {
        const char *label, *value, *note;
    };
    const Row expected[] = {{"Vorschub (XY):", "50", ""},
                            {"Einheit Zeit:", "2", "pro Auftrag"},
                            {"Einheit Kosten:", "8", "EUR/m²"},
                            {"Kosten:", "1,5", "EUR"}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(rows.Values[i].Label, QString::fromUtf8(expected[i].label)) << i;
        EXPECT_EQ(rows.Values[i].Value, QString::fromUtf8(expected[i].value)) << i;
        EXPECT_EQ(rows.Values[i].Note, QString::fromUtf8(expected[i].note)) << i;
    }
    // "MaxVXY" is not a known name and is dropped; properties come first.
    EXPECT_EQ(ResourceParamsFromRows(rows),
              "ResTyp:A;ResBearb:S;VUnit:2;VXY:50;ResZeitEinheit:2;KEinheit:8;ResKosten:1,5;");
}

TEST_F(MaterialFormsTest, MaterialFieldsShowUnsetLengthsAsDashesAndRollLengthsInMetres)
{
    TMaterialParameter m;
    // -1 marks a length that is not set. It must not be formatted as a number, which would show
    // -0.01.
    m.Width = -1;
    m.Length = -1;
    // Thickness and cost are stored in hundredths: 150 shows as 1.50 and 1250 as 12.50.
    m.Thickness = 150;
    m.MaterialCost = 1250;
    m.MaterialType = 1;
    TMaterialFieldTexts t = MaterialFieldTexts(m);
    EXPECT_EQ(t.Width, "---");
    EXPECT_EQ(t.Length, "---");
    EXPECT_EQ(t.Thickness, "1.50");
    EXPECT_EQ(t.Cost, "12.50");
    // Type 2 is a roll. Its length is divided by 1000 instead of 100, so 5000000 shows as 5000.00.
    // The index for the selection list counts from 0 and is one less than the type.
    m.MaterialType = 2;
    m.Length = 5000000;
    EXPECT_EQ(MaterialFieldTexts(m).Length, "5000.00");
    EXPECT_EQ(MaterialFieldTexts(m).TypeIndex, 1);
}

// A number that does not parse used to be skipped while the rest was
// stored; now the field is named and nothing changes.
TEST_F(MaterialFormsTest, UnparsableNumberNamesTheFieldAndStoresNothing)
{
    // The record starts with values that differ from those in the texts below, so a partial store
    // would show in at least one field.
    TMaterialParameter m;
    m.Width = 100;
    m.Length = 200;
    m.Thickness = 30;
    m.MaterialCost = 400;
    m.Colour = QStringLiteral("alt");
    m.MaterialType = 1;
    struct Case {
        const char *field;
        TMaterialFieldTexts texts;
    };
    // The texts stand in the order width, length, thickness, colour, cost, then the two list
    // indices. In each case one number fails: letters, trailing text as in "1x", an empty field or
    // a number word. The others would parse, so the checks must finish before the first field is
    // stored.
    const Case cases[] = {
        {"Breite (mm)", {"abc", "1", "1", "neu", "1", 1, 1}},
        {"Länge", {"1", "1x", "1", "neu", "1", 1, 1}},
        {"Stärke (mm)", {"1", "1", "", "neu", "1", 1, 1}},
        {"Preis", {"1", "1", "1", "neu", "zehn", 1, 1}},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(StoreMaterialFields(m, c.texts, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.field))) << error.toStdString();
        EXPECT_EQ(m.Width, 100);
        EXPECT_EQ(m.Length, 200);
        EXPECT_EQ(m.Thickness, 30);
        EXPECT_EQ(m.MaterialCost, 400);
        EXPECT_EQ(m.Colour, "alt");
        EXPECT_EQ(m.MaterialType, 1);
    }
    QString error;
    // The record was of type 1 until now, and the index 1 in these texts makes it a roll. The
    // length has to be converted by the new type: 2.5 becomes 2500, whereas the old type would
    // give 250.
    ASSERT_TRUE(StoreMaterialFields(m, {"87.655", "2.5", "0.125", "neu", "3.5", 1, 1}, &error)) << error.toStdString();
    EXPECT_EQ(m.Width, 8766);      // halves to even: 8765.5
    EXPECT_EQ(m.Length, 2500);     // a roll's length in metres × 1000
    EXPECT_EQ(m.Thickness, 12);    // 12.5 to even
    EXPECT_EQ(m.MaterialCost, 350);
    // Both indices count from 0 and the stored codes from 1.
    EXPECT_EQ(m.MaterialType, 2);
    EXPECT_EQ(m.CostUnit, 2);
    EXPECT_EQ(m.Colour, "neu");
}

TEST_F(MaterialFormsTest, WorkStepRowsCountFromTwoAndLeaveOutAMissingMaterial)
{
    TArticleData a;
    a.ResourceId = QStringLiteral("FG");
    a.ArticleNo = QStringLiteral("A100");
    a.ArticleVersion = QStringLiteral("03");
    a.MaterialCode = QStringLiteral("AL01");
    a.MaterialDescription = QStringLiteral("Alu silber");
    a.ResourceName = QStringLiteral("Gravur");
    // A step is one line of six parts joined by "#": material code, resource, material
    // description, resource name, note and version. An empty part keeps its separator, so the
    // others stay in their places; without a code the line begins with "#".
    a.Worksteps << WorkStepLine(QString(), QStringLiteral("LX"), QStringLiteral("ohne Material"),
                                QStringLiteral("Laser"), QStringLiteral("vorsichtig"), QStringLiteral("03"))
                << WorkStepLine(QStringLiteral("PL10"), QStringLiteral("DS"), QStringLiteral("Platte weiß"),
                                QStringLiteral("Durchbruch"), QString(), QStringLiteral("04"));
    EXPECT_EQ(a.Worksteps[0], "#LX#ohne Material#Laser#vorsichtig#03");
    const std::vector<QStringList> rows = ArticleWorkStepRows(a);
    // The article itself is row 1, which is why its first further step is numbered 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{"1", "FG A100 - 03 AL01", "Gravur / Alu silber", ""}));
    // With no material code the text ends after the version, without a trailing blank. The version
    // comes from the step and not from the article, as row 3 shows with 04 against 03.
    EXPECT_EQ(rows[1], (QStringList{"2", "LX A100 - 03", "Laser / ohne Material", "vorsichtig"}));
    EXPECT_EQ(rows[2], (QStringList{"3", "DS A100 - 04 PL10", "Durchbruch / Platte weiß", ""}));
    // The order form gets just the steps and no article. Its numbering still begins at 2, and the
    // material description stands where the article number was, with an M before the code.
    const std::vector<QStringList> order = OrderFormWorkStepRows(a.Worksteps);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0][0], "2");
    EXPECT_EQ(order[1][1], "DS Platte weiß - 04 MPL10");
}

TEST_F(MaterialFormsTest, ArticleDataGoesBackIntoTheJobCutTo255Characters)
{
    TBMJob job;
    TArticleData a = ArticleDataOf(job);
    // A text of 300 characters is stored as 255. The work steps are a list and come back
    // unchanged.
    a.CustomerName = QString(300, QLatin1Char('k'));
    a.Worksteps = {QStringLiteral("a#b#c#d#e#f")};
    StoreArticleData(job, a);
    EXPECT_EQ(job.CustomerName.size(), 255);
    EXPECT_EQ(job.JobWorksteps, a.Worksteps);
}

// TEST_F takes the suite name from the fixture class, so this empty class lists these tests under
// their own name while using the set-up of JobCostingTest.
class ProductionArticleTest : public JobCostingTest {};

TEST_F(ProductionArticleTest, WritesTheJobAndItsProductionDataBesideIt)
{
    TBMJob &job = *CurrentJob;
    job.RessourceID = QStringLiteral("FG");
    job.ArticleNo = QStringLiteral("A100");
    job.ArticleVersionNo = QStringLiteral("02");
    job.Materialcode = QStringLiteral("AL01");
    job.JobWorksteps = {QStringLiteral("#LX#ohne Material#Laser##02")};
    QString pa, error;
    // Both files share one base name made of resource, article number, version and material code.
    // The job is saved as ".qxf" and its production data as ".pa".
    ASSERT_TRUE(CreateProductionArticle(tools, job, &pa, &error)) << error.toStdString();
    const QDir dir(ProductionArticleDir());
    EXPECT_EQ(pa, dir.filePath(QStringLiteral("FG A100 - 02 AL01.pa")));
    const QString qxf = dir.filePath(QStringLiteral("FG A100 - 02 AL01.qxf"));
    EXPECT_TRUE(QFileInfo(qxf).size() > 0);
    // The job now points to the saved file. The expected lines are therefore produced afterwards,
    // since they include this path in the "PA#" entry.
    EXPECT_EQ(job.FileName, qxf);
    QStringList lines;
    tools.Job = &job;
    tools.GetProductionData(lines);
    // The file is UTF-8 text with CRLF between the lines and one more at the end.
    EXPECT_EQ(QString::fromUtf8(ReadAll(pa)), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QStringLiteral("PA#") + qxf));
    // The saved job reads back with its steps.
    TBMJob back;
    // LoadFromFile reads the file named in the job object, so the path is set first. The step has
    // an empty note, and its "##" must survive the round trip.
    back.FileName = qxf;
    ASSERT_TRUE(LoadFromFile(back, &error)) << error.toStdString();
    EXPECT_EQ(back.JobWorksteps, job.JobWorksteps);
}

// The base name is made of job texts; one that leads out of the folder
// used to be written wherever it pointed.
TEST_F(ProductionArticleTest, NameLeavingTheFolderIsRefusedAndNothingIsWritten)
{
    // The names cover a path upwards, both kinds of separator and the bare "..".
    for (const char *article : {"../../x", "a/b", "a\\b", ".."}) {
        TBMJob &job = *CurrentJob;
        job.ArticleNo = QString::fromUtf8(article);
        // A refused call has to leave the job's own file name in place, or a later save would go
        // elsewhere.
        job.FileName = QStringLiteral("vorher.qxf");
        QString error;
        // The path result is optional and may be passed as null.
        EXPECT_FALSE(CreateProductionArticle(tools, job, nullptr, &error)) << article;
        EXPECT_TRUE(error.contains(QString::fromUtf8(article))) << error.toStdString();
        EXPECT_EQ(job.FileName, "vorher.qxf");
        // The name is checked before the target folder is created, so not even an empty folder is
        // left behind.
        EXPECT_FALSE(QFileInfo::exists(ProductionArticleDir())) << article;
        EXPECT_TRUE(QDir(OrderDir()).entryList({QStringLiteral("*.pa"), QStringLiteral("*.qxf")}, QDir::Files).isEmpty());
    }
}

// The calculation window showed, for a code without a row, the material
// loaded before.
TEST_F(ProductionArticleTest, UnknownCodeAfterAKnownOneEvaluatesNoMaterial)
{
    // Both evaluations share the same tools object, and with it the material loaded for "PL10".
    // For "NIX" that earlier material must not be used again: the rows are empty and the label
    // names the code.
    TCalcUnit unit;
    CurrentJob->Materialcode = QStringLiteral("PL10");
    const TMaterialEvaluation known = EvaluateMaterial(tools, *CurrentJob, unit);
    EXPECT_FALSE(known.UnknownMaterial);
    EXPECT_FALSE(known.Rows.empty());
    CurrentJob->Materialcode = QStringLiteral("NIX");
    const TMaterialEvaluation unknown = EvaluateMaterial(tools, *CurrentJob, unit);
    EXPECT_TRUE(unknown.UnknownMaterial);
    EXPECT_TRUE(unknown.Rows.empty());
    EXPECT_TRUE(unknown.ErrorLabel.contains(QStringLiteral("NIX")));
}

TEST_F(MaterialFormsTest, MaterialCalcSectionsDefaultsAndGlues)
{
    // Both folders are redirected below the test's own root, so no real settings are read or
    // changed.
    SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
    SetProgramDirOverride(root.filePath(QStringLiteral("program")));
    ASSERT_TRUE(QDir().mkpath(ProgramDir()));
    {
        // The inner block ends this object's life before the path is requested below.
        IniFile shipped(QDir(ProgramDir()).filePath(QStringLiteral("MaterialCalc.ini")));
        shipped.WriteString(QStringLiteral("Leer"), QStringLiteral("Name"), QStringLiteral("Leer"));
        shipped.WriteString(QStringLiteral("Alu"), QStringLiteral("GeschwXY"), QStringLiteral("12,5"));
        shipped.WriteString(QStringLiteral("Kleber"), QStringLiteral("3M"), QStringLiteral("1"));
    }
    // The file was written to the program folder, but the path returned lies in the user's
    // configuration folder. The values read there are those of the shipped file.
    const QString path = MaterialCalcPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(UserConfigDir()).absolutePath());
    const IniFile ini(path);
    // "Kleber" holds the glues and is left out of the list of materials.
    EXPECT_EQ(MaterialCalcSections(ini), (QStringList{"Leer", "Alu"}));
    // This section has nothing but a name, so the eleven values are the defaults, written with the
    // decimal comma. "Alu" sets GeschwXY, the first of them, which turns 10 into 12,5.
    EXPECT_EQ(MaterialCalcValues(ini, QStringLiteral("Leer")),
              (QStringList{"10", "5", "3", "1", "3", "0,4", "2,0", "29,00", "120,00", "10,00", "0,50"}));
    EXPECT_EQ(MaterialCalcValues(ini, QStringLiteral("Alu")).front(), "12,5");
    // "Kein" is put in front as the choice of no glue; the other entry is a key of the "Kleber"
    // section, not its value.
    EXPECT_EQ(MaterialCalcGlues(ini), (QStringList{"Kein", "3M"}));
    // The overrides are not tied to the test object, so they are reset here for the tests that
    // follow in the same process.
    SetUserConfigDirOverride(QString());
    SetProgramDirOverride(QString());
}

TEST_F(MaterialFormsTest, MissingWorkbookMessageNamesFileAndFolder)
{
    // The material object is given a folder with no workbook in it. The message takes the folder
    // from this object and shows it with the separators of the platform.
    TMaterialParameter m(root.filePath(QStringLiteral("leer")));
    const QString text = MissingMaterialListMessage(m);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Die Materialdaten Datei Ludex Materialliste V2.xlsx")));
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(root.filePath(QStringLiteral("leer")))));
}

} // namespace
} // namespace lx::test
