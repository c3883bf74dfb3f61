// The material list: codes, resources and one material read from the
// workbook, saved back into it without disturbing the rest, the usable
// resources in the ".mc" file, and single resource parameters.
#include <gtest/gtest.h>

#include <QFile>

#include "costing_fixture.h"
#include "production/material_parameter.h"

namespace lx::test {
namespace {

using MaterialParameterTest = CostingTest;

TEST_F(MaterialParameterTest, CodesSkipRowsWithoutCodeAndStayAlignedWithDescriptions)
{
    TMaterialParameter m;
    // An old entry is set first to show that loading replaces the list instead of appending to it.
    m.MaterialCodes << QStringLiteral("alt");
    ASSERT_TRUE(m.LoadMaterialCodes());
    // Seven data rows give six codes. The row "ohne Code" is missing from both lists, so an index
    // into one still fits the other.
    EXPECT_EQ(m.MaterialCodes, (QStringList{"AL01", "PL10", "U3", "RL01", "MM", "KURZ"}));
    EXPECT_EQ(m.MaterialDescriptions, (QStringList{"Alu silber", "Platte weiß", "Unbekannte Einheit rot",
                                                   "Rolle schwarz", "Meterware blau", "Zu klein grün"}));
    // Codes are trimmed when they are loaded, but the text asked for is compared as it is. The
    // sheet's " PL10 " is therefore found as "PL10" only.
    EXPECT_TRUE(m.IsMaterialCode(QStringLiteral("PL10")));
    EXPECT_FALSE(m.IsMaterialCode(QStringLiteral(" PL10 ")));
}

TEST_F(MaterialParameterTest, ResourcesKeepFilledParametersFromResTypToResendAndOnly37Rows)
{
    TMaterialParameter m;
    ASSERT_TRUE(m.LoadResources());
    const TResourceData fg = m.GetResource(0);
    EXPECT_EQ(fg.ResourceId, "FG");
    EXPECT_EQ(fg.Name, "Fräsen Gravur");
    EXPECT_EQ(fg.Processing, "B");
    // StepSizeY and RESEND are empty in this row; the note behind RESEND is not read.
    EXPECT_EQ(fg.Parameters, "ResTyp:XYZ;ResBearb:B;MaxVXY:200;VXY:50;VZ:10;ResKosten:36;KEinheit:3;");
    // An empty cell drops its whole "name:value;" part, so a parameter's position in the text says
    // nothing about which one it is.
    EXPECT_EQ(m.ResourceParams(QStringLiteral("MA")), "ResTyp:A;ResKosten:20;KEinheit:8;");
    EXPECT_EQ(m.ResourceParams(QStringLiteral("LX")), "ResTyp:X;ResBearb:B;VXY:500;StepSizeY:0.1;ResKosten:30;KEinheit:3;");
    // Sheet row 38 is entry 36; rows 39 to 41 are not read.
    EXPECT_EQ(m.GetResource(36).ResourceId, "c9");
    // Entry 36 comes after the header and 36 other resources, so it is index 37 of the fixture's
    // table, and the fillers carry their index as VXY.
    EXPECT_TRUE(m.GetResource(36).Parameters.contains(QStringLiteral("VXY:37;")));
    // Entries 37 to 39 exist in the sheet as d0 to d2 but lie past the limit; 40 is past the end
    // of the table as well. Both cases give an entry with an empty id.
    for (int n = 37; n <= 40; ++n)
        EXPECT_TRUE(m.GetResource(n).ResourceId.isEmpty()) << n;
    EXPECT_TRUE(m.ResourceParams(QStringLiteral("d0")).isEmpty());
}

TEST_F(MaterialParameterTest, MaterialFieldsByHeaderWithDefaultsAndUnits)
{
    TMaterialParameter m;
    m.MaterialCode = QStringLiteral("AL01");
    ASSERT_TRUE(m.LoadMaterial());
    EXPECT_EQ(m.CodeText, "AL01");
    EXPECT_EQ(m.Description, "Alu");
    EXPECT_EQ(m.Colour, "silber");
    // Sizes are kept as whole hundredths, so 87.65 becomes 8765. The cost is scaled the same way:
    // 12.5 becomes 1250.
    EXPECT_EQ(m.Width, 8765);
    EXPECT_EQ(m.Length, 15000);
    EXPECT_EQ(m.Thickness, 150);
    EXPECT_EQ(m.MaterialCost, 1250);
    EXPECT_EQ(m.CostUnit, 1);
    EXPECT_EQ(m.MaterialType, 1);
    EXPECT_EQ(m.UnitText, "mm");
    EXPECT_EQ(m.UnitFactor, 100);

    // The code is found trimmed; unit code 3 keeps the unit; texts that are
    // no number give the defaults.
    m.MaterialCode = QStringLiteral("U3");
    ASSERT_TRUE(m.LoadMaterial());
    EXPECT_EQ(m.Width, 5000);
    // "dick" is no number and gives the default of 10, while the default for the cost text "teuer"
    // is 0.
    EXPECT_EQ(m.Thickness, 10);
    EXPECT_EQ(m.MaterialCost, 0);
    // The unit code itself does change to 3; only the text and the factor stay as the load of AL01
    // left them.
    EXPECT_EQ(m.UnitCode, 3);
    EXPECT_EQ(m.UnitText, "mm");
    EXPECT_EQ(m.UnitFactor, 100);
    m.MaterialCode = QStringLiteral("MM");
    ASSERT_TRUE(m.LoadMaterial());
    EXPECT_EQ(m.UnitText, "m");
    EXPECT_EQ(m.UnitFactor, 1000);
    // The width is scaled by 100 here too: 1.2 gives 120, although the unit factor is now 1000.
    EXPECT_EQ(m.Width, 120);

    // A code without a row changes nothing, usable resources included.
    m.UsableResources = {QStringLiteral("FG#ResTyp:XY;")};
    m.MaterialCode = QStringLiteral("NIX");
    // A missing row still counts as success, so the return value does not tell whether the code
    // was found. The width of 120 is left over from MM.
    ASSERT_TRUE(m.LoadMaterial());
    EXPECT_EQ(m.Width, 120);
    EXPECT_EQ(m.UsableResources, QStringList{"FG#ResTyp:XY;"});
}

TEST_F(MaterialParameterTest, SavingWritesTheRowBackAndKeepsEverythingElse)
{
    TMaterialParameter m;
    // The resources have to be loaded first, because AddUsableResource takes the parameters of FG
    // from them.
    ASSERT_TRUE(m.LoadResources());
    m.MaterialCode = QStringLiteral("AL01");
    ASSERT_TRUE(m.LoadMaterial());
    m.Colour = QStringLiteral(" gebürstet ");
    m.MaterialCost = 1399;
    // The description is changed only in memory; cell B2 must still read "Alu" after the save.
    m.Description = QStringLiteral("nicht gespeichert");
    m.AddUsableResource(QStringLiteral("FG"));
    m.AddUsableResource(QStringLiteral("DS"));
    // This replaces the whole parameter text of DS, so the values copied from the resources sheet
    // are gone from its entry.
    m.SetUsableResourceParams(QStringLiteral("DS"), QStringLiteral("ResTyp:XYZ;VXY:31;"));
    QString error;
    ASSERT_TRUE(m.SaveMaterial(&error)) << error.toStdString();

    // openpyxl: numbers stay numbers, styles and the other sheets are kept.
    const QString seen = Openpyxl(list, QStringLiteral(
        "s=book['Materialien']\n"
        "print(book.sheetnames)\n"
        "print(repr(s['D2'].value), s['D2'].number_format, s['A1'].font.b, repr(s['I2'].value), repr(s['C2'].value), s['B2'].value)\n"
        "print(s['A3'].value, s['D3'].value, s['B5'].value)\n"
        "r=book['Ressourcen']\n"
        "print(r.max_row, r['A2'].value, r['L2'].value)\n"
        "n=book['Notizen']\n"
        "print(n['A1'].value, n['A1'].font.b, n['B3'].value)\n"));
    // The cost of 1399 goes back into the sheet as 13.99, and the colour keeps its blanks. Print
    // puts one space between values, so " PL10 " is followed by two spaces before 200. The 41 rows
    // are the header and 40 resources.
    EXPECT_EQ(seen.toStdString(), "['Materialien', 'Ressourcen', 'Notizen']\n"
                    "87.65 0.00 True 13.99 ' gebürstet ' Alu\n"
                    " PL10  200 Unbekannte Einheit\n"
                    "41 FG nicht lesen\n"
                    "bleibt True 3.25");

    // A fresh object has nothing in memory, so what it shows must come from the workbook and the
    // ".mc" file.
    TMaterialParameter again;
    again.MaterialCode = QStringLiteral("AL01");
    ASSERT_TRUE(again.LoadMaterial());
    EXPECT_EQ(again.Width, 8765);
    EXPECT_EQ(again.MaterialCost, 1399);
    EXPECT_EQ(again.Colour, " gebürstet ");
    EXPECT_EQ(again.UsableResources,
              (QStringList{"FG#ResTyp:XYZ;ResBearb:B;MaxVXY:200;VXY:50;VZ:10;ResKosten:36;KEinheit:3;",
                           "DS#ResTyp:XYZ;VXY:31;"}));
    // A shorter list leaves no stale lines behind.
    again.RemoveUsableResource(QStringLiteral("FG"));
    ASSERT_TRUE(again.SaveMaterial());
    TMaterialParameter third;
    third.MaterialCode = QStringLiteral("AL01");
    // The made-up entry must vanish, since a load that finds the material replaces the list.
    third.UsableResources = {QStringLiteral("x")};
    ASSERT_TRUE(third.LoadMaterial());
    EXPECT_EQ(third.UsableResources, QStringList{"DS#ResTyp:XYZ;VXY:31;"});
    // With FG removed, DS moves from index 1 to 0 and the count drops to 1; no line for the old
    // second entry remains.
    EXPECT_EQ(ReadAll(QDir(ResourceDir()).filePath(QStringLiteral("AL01.mc"))),
              "[Resource]\r\nNoOfUseableRes=1\r\nUseableRes0=DS#ResTyp:XYZ;VXY:31;\r\n");
}

TEST_F(MaterialParameterTest, RefusalsNameTheFileAndChangeNothing)
{
    // The bytes are compared later, so even a rewrite with equal contents but different packing
    // would be noticed.
    const QByteArray before = ReadAll(list);
    TMaterialParameter m;
    m.MaterialCode = QStringLiteral("NIX");
    // A usable resource is set so that there would be something to write; the refusal must also
    // prevent the ".mc" file.
    m.UsableResources = {QStringLiteral("FG#")};
    QString error;
    EXPECT_FALSE(m.SaveMaterial(&error));
    EXPECT_EQ(error, QStringLiteral("Das Material „NIX“ steht nicht in der Materialliste „%1“ und wurde nicht gespeichert.")
                         .arg(QDir::toNativeSeparators(list)));
    EXPECT_EQ(ReadAll(list), before);
    EXPECT_FALSE(QFile::exists(QDir(ResourceDir()).filePath(QStringLiteral("NIX.mc"))));

    // A damaged workbook: every read says so and keeps what was loaded.
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file begins with the signature of a zip archive, as a real workbook does, but no archive
    // follows. A look at the first bytes alone would accept it.
    f.write("PK\x03\x04 kein Archiv");
    f.close();
    m.MaterialCodes = {QStringLiteral("AL01")};
    // The four methods share one signature, so a single loop can call them through member
    // pointers. Saving is among them because it has to read the workbook before it can change it.
    for (auto load : {&TMaterialParameter::LoadMaterialCodes, &TMaterialParameter::LoadResources,
                      &TMaterialParameter::LoadMaterial, &TMaterialParameter::SaveMaterial}) {
        error.clear();
        m.MaterialCode = QStringLiteral("AL01");
        EXPECT_FALSE((m.*load)(&error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Die Materialliste „%1“ kann nicht gelesen werden")
                                         .arg(QDir::toNativeSeparators(list))))
            << error.toStdString();
    }
    // The lists set before the failed calls are still there, so a failed read does not clear them
    // first.
    EXPECT_EQ(m.MaterialCodes, QStringList{"AL01"});
    EXPECT_EQ(m.UsableResources, QStringList{"FG#"});

    // Without a material list the message says so.
    TMaterialParameter none(root.filePath(QStringLiteral("leer")));
    // This object was given a folder of its own, and the message must name the workbook expected
    // in that folder.
    EXPECT_FALSE(none.LoadResources(&error));
    EXPECT_EQ(error, QStringLiteral("Die Materialliste „%1“ ist nicht vorhanden.")
                         .arg(QDir::toNativeSeparators(root.filePath(QStringLiteral("leer/Ludex Materialliste V2.xlsx")))));
}

TEST_F(MaterialParameterTest, ResourceParametersAreFoundByTheirWholeName)
{
    TMaterialParameter m;
    // In the second entry "MaxVXY:200" stands before "VXY:50". A plain text search for "VXY:"
    // would hit the longer name first and return 200 instead of 50.
    m.UsableResources = {QStringLiteral("01#ResTyp:XY;VXY:120;KEinheit:2;"),
                         QStringLiteral("02#ResTyp:XYZ;MaxVXY:200;VXY:50;VZ:;")};
    struct Case { const char *id, *name, *value; };
    // An empty value, a parameter that is absent and an unknown resource all give an empty text,
    // so a caller cannot tell them apart. "XY" is only the end of other names and a value of
    // ResTyp, and must not match.
    const Case cases[] = {{"01", "VXY", "120"}, {"01", "KEinheit", "2"}, {"02", "VXY", "50"},
                          {"02", "MaxVXY", "200"}, {"02", "VZ", ""}, {"02", "ResKosten", ""},
                          {"03", "VXY", ""}, {"02", "XY", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(m.GetResourceParameter(QString::fromLatin1(c.id), QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.value))
            << c.id << " " << c.name;
    EXPECT_EQ(m.UsableResourceCount(), 2);
    // The id is the part of the entry before "#", and indices count from 0.
    EXPECT_EQ(m.UsableResourceId(1), "02");
    EXPECT_EQ(m.IndexOfUsableResource(QStringLiteral("02")), 1);
    EXPECT_EQ(m.IndexOfUsableResource(QStringLiteral("09")), -1);
    EXPECT_TRUE(m.GetUsableResourceEntry(QStringLiteral("09")).isEmpty());
}

} // namespace
} // namespace lx::test
