// The material and article workbooks of the production articles: codes,
// links and parameter sets read by header, parameter sets and links written
// back without disturbing the rest, and the article list.
#include <gtest/gtest.h>

#include <QFile>

#include "fa_fixture.h"
#include "production/fa_database.h"

namespace lx::test {
namespace {

using FaDataBaseTest = FaTest;

// The constructor reads the workbooks, so ReadError can be checked at once. The Load calls then
// fill the lists, resources before material codes, and LoadMaterial picks one material from them.
TEST_F(FaDataBaseTest, MaterialCodesLinksAndPreferredResource)
{
    TLudexFADataBase db;
    EXPECT_TRUE(db.ReadError.isEmpty()) << db.ReadError.toStdString();
    db.LoadResources();
    db.LoadMaterialCodes();
    db.LoadParameterSets();
    // The first sheet row holds "M 1234"; the leading M and the space are dropped from the code.
    EXPECT_EQ(db.MaterialCodeList, (QStringList{"1234", "2000", "3000"}));
    // Columns are found by their header: the description comes before the colour here, although
    // the sheet has them the other way round.
    EXPECT_EQ(db.MaterialLines.first(), "1234\tAcryl\trot\t3");
    // XX is listed although the material sheet has no column for it; only linking to it fails.
    EXPECT_EQ(db.ResourceIds, (QStringList{"FG", "LA", "DS", "XX"}));
    EXPECT_EQ(db.ResourceLines[1], "LA\tLaser");
    // A row without an id still gets its line, with an empty first field.
    EXPECT_EQ(db.ParameterSetLines, (QStringList{"P01\tGravur", "\tfrei", "P07\tLaser"}));
    EXPECT_EQ(db.ResourceName(QStringLiteral("DS")), "Druck");

    // A code may be asked for with or without its M; both must load the same material.
    for (const char *code : {"M1234", "1234"}) {
        SCOPED_TRACE(code);
        TLudexFADataBase d;
        d.LoadResources();
        d.LoadMaterialCodes();
        ASSERT_TRUE(d.LoadMaterial(QString::fromLatin1(code)));
        EXPECT_EQ(d.LoadedCode, "1234");
        EXPECT_EQ(d.LinkedResources, (QStringList{"FG", "LA"}));
        // These ids come from the cells under the resource columns. The "x" under FG links it
        // without naming a set, and the resource's own id stands in. "P07 +P" under LA names the
        // set and marks the resource as preferred. The empty DS cell makes no link.
        EXPECT_EQ(d.LinkedParameterIds, (QStringList{"FG", "P07"}));
        EXPECT_EQ(d.LinkedResourceLines, (QStringList{"FG\tFräsen", "LA\tLaser"}));
        EXPECT_EQ(d.PreferredResource, "LA");
        // The preferred resource is selected even though FG is linked before it.
        EXPECT_EQ(d.SelectedResource, "LA");
        EXPECT_DOUBLE_EQ(d.MaterialWidth, 600);
        EXPECT_DOUBLE_EQ(d.MaterialLength, 400);
        EXPECT_DOUBLE_EQ(d.MaterialCostValue, 12.5);
        EXPECT_EQ(d.MaterialUnitType, "PL");
        EXPECT_EQ(d.MaterialDescription, "Acryl");
        EXPECT_EQ(d.UnitF, "qmm");
        EXPECT_EQ(d.MaterialCostUnit, "qm");
    }

    // Without a preferred link the first linked resource is selected; a
    // cost that is no number reads as 0; an unknown code keeps the material.
    ASSERT_TRUE(db.LoadMaterial(QStringLiteral("2000")));
    EXPECT_EQ(db.SelectedResource, "FG");
    EXPECT_TRUE(db.PreferredResource.isEmpty());
    EXPECT_EQ(db.MaterialCostValue, 0);
    EXPECT_FALSE(db.LoadMaterial(QStringLiteral("9999")));
    EXPECT_EQ(db.LoadedCode, "2000");

    ASSERT_TRUE(db.LoadParameterSet(QStringLiteral("P01"), QStringLiteral("FG")));
    EXPECT_EQ(db.ResourcePara.TypeCode, "T");
    // The parameter sheet has no material column; 2000 is the code of the material loaded above.
    EXPECT_EQ(db.ResourcePara.MaterialCode, "2000");
    EXPECT_DOUBLE_EQ(db.ResourcePara.TimePerOrder, 10);
    EXPECT_DOUBLE_EQ(db.ResourcePara.TimePerPiece, 2);
    EXPECT_DOUBLE_EQ(db.ResourcePara.ConsumptionCost, 1.5);
    EXPECT_FALSE(db.LoadParameterSet(QStringLiteral("P99"), QStringLiteral("FG")));
    // The failed load of P99 leaves the set loaded before it in place.
    EXPECT_EQ(db.ResourcePara.ParameterId, "P01");
}

// StoreResourceLinks works from ResourcePara and changes two places: the row of the parameter set,
// and the cell of the material under the resource's column, which receives the set's id. Both
// changes stay in memory until SaveMaterialList.
TEST_F(FaDataBaseTest, ParameterSetsOverwriteTheirRowFillTheFirstEmptyRowAndKeepTheRest)
{
    TLudexFADataBase db;
    db.LoadResources();
    db.LoadMaterialCodes();
    ASSERT_TRUE(db.LoadMaterial(QStringLiteral("3000")));
    TResourcePara p;
    p.ParameterId = QStringLiteral("P01");
    p.ResourceId = QStringLiteral("DS");
    p.MaterialCode = QStringLiteral("3000");
    p.TypeCode = QStringLiteral("V");
    p.Name = QStringLiteral("Erst");
    p.TimePerOrder = 4;
    db.ResourcePara = p;
    QString error;
    ASSERT_TRUE(db.StoreResourceLinks(&error)) << error.toStdString();
    // The same id again, with a new name and time: it has to hit the same row, not add a second
    // P01.
    p.Name = QStringLiteral("Zweit");
    p.TimePerOrder = 4.5;
    db.ResourcePara = p;
    ASSERT_TRUE(db.StoreResourceLinks(&error));
    // An id not in the sheet yet. It takes the row that has no id, replacing its name "frei",
    // instead of a new row after P07.
    p.ParameterId = QStringLiteral("P20");
    p.ResourceId = QStringLiteral("LA");
    p.Name = QStringLiteral("Neu");
    db.ResourcePara = p;
    ASSERT_TRUE(db.StoreResourceLinks(&error));
    db.LoadParameterSets();
    EXPECT_EQ(db.ParameterSetLines, (QStringList{"P01\tZweit", "P20\tNeu", "P07\tLaser"}));
    // Nothing reached the file yet.
    TLudexFADataBase before;
    // A second database reads the workbook from disk and so shows the state before the save.
    before.LoadParameterSets();
    EXPECT_EQ(before.ParameterSetLines.first(), "P01\tGravur");

    ASSERT_TRUE(db.SaveMaterialList(&error)) << error.toStdString();
    // M and N are the columns LA and DS, so M4 and N4 are the new links of material 3000. M2 and
    // J3 belong to other materials and must survive unchanged, the preferred mark and the cost
    // given as text included. repr tells the number 4.5 from a text.
    const QString seen = Openpyxl(materials, QStringLiteral(
        "m=book['Material']\n"
        "print(book.sheetnames)\n"
        "print(m['A1'].font.b, m['A2'].value, m['M4'].value, m['N4'].value, m['M2'].value, repr(m['J3'].value))\n"
        "p=book['Parameter']\n"
        "print(p.max_row, p['A2'].value, p['C2'].value, repr(p['F2'].value), p['A3'].value, p['C3'].value, p['A4'].value)\n"
        "n=book['Notizen']\n"
        "print(n['A1'].value, n['A1'].font.b, n['B3'].value)\n"));
    // Four rows are the header and three sets, as before the save. The last line shows that the
    // notes sheet kept its text, its bold font and its number.
    EXPECT_EQ(seen.toStdString(), "['Material', 'Ressourcen', 'Parameter', 'Notizen']\n"
                                  "True M 1234 P20 P01 P07 +P 'teuer'\n"
                                  "4 P01 Zweit 4.5 P20 Neu P07\n"
                                  "bleibt True 3.25");
}

// LinkResource checks for the resource's column before it changes anything, so a refused link
// leaves neither unsaved changes nor a new entry in the linked lists.
TEST_F(FaDataBaseTest, LinksNeedTheResourceColumnAndAWorkbookOnDisk)
{
    TLudexFADataBase db;
    db.LoadResources();
    db.LoadMaterialCodes();
    ASSERT_TRUE(db.LoadMaterial(QStringLiteral("2000")));
    QString error;
    EXPECT_FALSE(db.LinkResource(QStringLiteral("XX"), QStringLiteral("2000"), &error));
    EXPECT_EQ(error.toStdString(), "The resource \"XX\" has no column in the material list \""
                                       + QDir::toNativeSeparators(materials).toStdString() + "\".");
    EXPECT_FALSE(db.HasUnsavedChanges());
    EXPECT_EQ(db.LinkedResources, QStringList{"FG"});

    // The code is again accepted with its M. A link made without a parameter set is written as
    // "STD", and the linked lists follow at once, before any save.
    ASSERT_TRUE(db.LinkResource(QStringLiteral("DS"), QStringLiteral("M2000"), &error));
    EXPECT_EQ(db.LinkedResources, (QStringList{"FG", "DS"}));
    EXPECT_EQ(db.LinkedParameterIds, (QStringList{"P01", "STD"}));
    EXPECT_EQ(db.LinkedResourceLines.last(), "DS\tDruck");

    // Deleted since it was read: made again, well-formed, from the copy in
    // memory with the change in it.
    ASSERT_TRUE(QFile::remove(materials));
    ASSERT_TRUE(db.SaveMaterialList(&error)) << error.toStdString();
    EXPECT_FALSE(db.HasUnsavedChanges());
    // N3 is the DS cell of material 2000, the change that had not been saved when the file was
    // removed. The header font and the first parameter headers show that the other contents came
    // back too.
    const QString again = Openpyxl(materials, QStringLiteral(
        "m=book.worksheets[0]\n"
        "print(book.sheetnames, m['A1'].value, m['A1'].font.b, m['N3'].value, m['D2'].value)\n"
        "print([c.value for c in book.worksheets[2][1]][:3])\n"));
    EXPECT_EQ(again.toStdString(), "['Material', 'Ressourcen', 'Parameter', 'Notizen'] Materialcode True STD 600\n"
                                   "['ParameterID', 'Type', 'Bezeichnung']");
    // The rebuilt file must also give the same links when the program itself reads it.
    TLudexFADataBase back;
    back.LoadResources();
    back.LoadMaterialCodes();
    ASSERT_TRUE(back.LoadMaterial(QStringLiteral("2000")));
    EXPECT_EQ(back.LinkedParameterIds, (QStringList{"P01", "STD"}));
    ASSERT_TRUE(QFile::remove(materials));
    // With no workbook on disk the lists stay empty, and a code that was known before is not
    // found.
    TLudexFADataBase none;
    none.LoadResources();
    none.LoadMaterialCodes();
    EXPECT_TRUE(none.ResourceIds.isEmpty());
    EXPECT_TRUE(none.MaterialCodeList.isEmpty());
    EXPECT_FALSE(none.LoadMaterial(QStringLiteral("1234")));
}

// The article calls need none of the Load calls before them. StoreArticle writes to the file at
// once, so openpyxl sees both articles without a separate save.
TEST_F(FaDataBaseTest, ArticleListStoreAndFindByWholeEntries)
{
    TLudexFADataBase db;
    QStringList list;
    // With true, each line is the number, a tab and the name, and the row without a number is
    // included. With false, only the numbers come back and that row is left out.
    ASSERT_TRUE(db.ListArticles(list, true));
    EXPECT_EQ(list, (QStringList{"A1\tErster", "\tOhne Nummer", "A3\tDritter"}));
    ASSERT_TRUE(db.ListArticles(list, false));
    EXPECT_EQ(list, (QStringList{"A1", "A3"}));

    QString number;
    // References are compared as whole entries between the semicolons. "123" also occurs inside
    // A1's "41234", yet only A3 has it as an entry.
    EXPECT_TRUE(db.FindArticle(QStringLiteral("123"), number));
    EXPECT_EQ(number, "A3");
    EXPECT_TRUE(db.FindArticle(QStringLiteral("41234"), number));
    EXPECT_EQ(number, "A1");
    EXPECT_FALSE(db.FindArticle(QStringLiteral("1234"), number));
    // A failed search clears the number, so the A1 found just before does not linger.
    EXPECT_TRUE(number.isEmpty());

    QString error;
    // A3 exists, so its row is overwritten and its references are replaced as a whole, not added
    // to.
    ASSERT_TRUE(db.StoreArticle(QStringLiteral("A3"), QStringLiteral("Dritter neu"),
                                {QStringLiteral("123"), QStringLiteral("55")}, &error))
        << error.toStdString();
    ASSERT_TRUE(db.StoreArticle(QStringLiteral("B9"), QStringLiteral("Neuer"), {QStringLiteral("9")}, &error));
    const QString seen = Openpyxl(articles, QStringLiteral(
        "a=book['Artikel']\n"
        "print(book.sheetnames, a['A1'].font.b)\n"
        "for r in a.iter_rows(min_row=2, values_only=True): print(r)\n"
        "print(book['Notizen']['B2'].value, book['Notizen']['B2'].font.b)\n"));
    // B9 goes after the last row. The row without a number is not reused here, unlike the free row
    // of the parameter sheet. Each reference is followed by a semicolon, even a single one.
    EXPECT_EQ(seen.toStdString(), "['Artikel', 'Notizen'] True\n"
                                  "('A1', 'Erster', '41234;77;')\n"
                                  "(None, 'Ohne Nummer', None)\n"
                                  "('A3', 'Dritter neu', '123;55;')\n"
                                  "('B9', 'Neuer', '9;')\n"
                                  "auch True");
    EXPECT_TRUE(db.FindArticle(QStringLiteral("55"), number));
    EXPECT_EQ(number, "A3");
}

// An unreadable workbook and a deleted one are handled differently: the first is refused and left
// untouched, the second is made anew by the next StoreArticle, on the same database object.
TEST_F(FaDataBaseTest, WorkbooksThatCannotBeReadOrWrittenNameTheFile)
{
    QFile bad(articles);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("no workbook");
    bad.close();
    TLudexFADataBase db;
    EXPECT_TRUE(db.ReadError.contains(QDir::toNativeSeparators(articles))) << db.ReadError.toStdString();
    QString error;
    // The old entry has to go even though the call fails.
    QStringList list{QStringLiteral("alt")};
    EXPECT_FALSE(db.ListArticles(list, true, &error));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(db.StoreArticle(QStringLiteral("A1"), QStringLiteral("x"), {}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("\"") + QDir::toNativeSeparators(articles) + "\" cannot be read"))
        << error.toStdString();
    // The refused store must not have replaced the user's file, whatever it contains.
    EXPECT_EQ(ReadAll(articles), "no workbook");

    // A list the user deleted is made again, empty with its header row,
    // when the first article goes in.
    ASSERT_TRUE(QFile::remove(articles));
    // The name holds characters that are markup in the workbook's XML, so they have to be escaped
    // on writing to come back unchanged.
    ASSERT_TRUE(db.StoreArticle(QStringLiteral("A1"), QStringLiteral("x & <y>"), {QStringLiteral("77")}, &error))
        << error.toStdString();
    const QString seen = Openpyxl(articles, QStringLiteral(
        "a=book.worksheets[0]\n"
        "print(book.sheetnames, a['A1'].font.b)\n"
        "for r in a.iter_rows(values_only=True): print(r)\n"));
    EXPECT_EQ(seen.toStdString(), "['Produktionsartikel'] True\n"
                                  "('Produktionsartikel', 'Infotext', 'Artikelnummern')\n"
                                  "('A1', 'x & <y>', '77;')");
    QStringList listed;
    ASSERT_TRUE(db.ListArticles(listed, true, &error));
    EXPECT_EQ(listed, QStringList{"A1\tx & <y>"});
    QString number;
    EXPECT_TRUE(db.FindArticle(QStringLiteral("77"), number));
    EXPECT_EQ(number, "A1");
}

} // namespace
} // namespace lx::test
