/*
 * Checks how a part list gets from an Excel workbook into a job and how the two are compared,
 * updated and saved. Write builds small workbooks in a temporary folder; ReadPartList turns one
 * into a TPartListData, and ReadJobPartList gives the same form for a job, so that
 * ComparePartLists can merge both by position number. TPDFListTools keeps the outcome between
 * calls: ApplyComparison is given no lists, just the job, so a comparison has to come first. Other
 * tests cover the cell parsers, the versions of a set and the saving of a sign set.
 */
#include "pdf/part_list_tools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "settings/program_texts.h"
#include "support/xlsx_test_workbook.h"

namespace lx::test {
namespace {

struct Row {
    QString No, Material, Quantity, Text, Version, File;
};

// The defaults make a valid header, so a test changes just the fields it is about.
struct Sheet {
    QString Name = QStringLiteral("Liste Halle 3");
    QString Folder = QStringLiteral("C:\\Etiketten\\Halle3");
    QString Date = QStringLiteral("14.12.2026");
    QString SetName = QStringLiteral("ABC");
    std::vector<Row> Rows;
    int LastRow = -1; // a marker cell in this zero-based row of column F
};

class PartListToolsTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    TPDFListTools tools;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        LanguagePropertyDialog().SetShowTextIds(false);
    }

    QString Write(const QString &name, const Sheet &sheet)
    {
        // Nine header rows, so the first position lands at index 9, which is Excel row 10. The
        // header values sit in column C: name in C2, folder in C4, date in C5 and set name in C6.
        std::vector<QStringList> rows(9);
        rows[1] = {"", "", sheet.Name};
        rows[3] = {"", "", sheet.Folder};
        rows[4] = {"", "", sheet.Date};
        rows[5] = {"", "", sheet.SetName};
        // Column F stays empty between version and file; the file goes into G.
        for (const Row &r : sheet.Rows)
            rows.push_back({r.No, r.Material, r.Quantity, r.Text, r.Version, "", r.File});
        if (sheet.LastRow >= 0) {
            // The table grows only if it is too short; the marker then replaces whatever the row
            // held.
            if (int(rows.size()) <= sheet.LastRow)
                rows.resize(std::size_t(sheet.LastRow + 1));
            rows[std::size_t(sheet.LastRow)] = {"", "", "", "", "", "Ende"};
        }
        const QString path = temp.filePath(name);
        EXPECT_TRUE(WriteTestWorkbook(path, rows));
        return path;
    }

    static TPDFListEntry Entry(const QString &no, const QString &material, std::uint16_t quantity,
                               const QString &text, const QString &version, const QString &file)
    {
        TPDFListEntry e;
        e.PositionName = no;
        e.MaterialName = material;
        e.Quantity = quantity;
        e.Designation = text;
        e.Version = version;
        e.FilePath = file;
        return e;
    }
};

TEST(PartListCells, QuantitiesDatesAndVersions)
{
    // Blanks between digits are dropped and the number ends at the comma or point, so 5,7 becomes
    // 5 and not 6. A cell without a number counts as 0.
    const struct {
        const char *cell;
        int quantity;
    } quantities[] = {{"1 200", 1200}, {"5,7", 5}, {"3.2", 3}, {"1 200,5", 1200}, {"12.0", 12},
                      {"zwölf", 0},    {"", 0},    {" 7 ", 7}};
    for (const auto &q : quantities)
        EXPECT_EQ(CleanQuantity(QString::fromUtf8(q.cell)), q.quantity) << q.cell;

    // Day.month.year with or without leading zeros, year-month-day, and a date followed by a time
    // are accepted. 31.02. has the right form but is no real day.
    EXPECT_EQ(PartListDate("14.12.2026"), QDate(2026, 12, 14));
    EXPECT_EQ(PartListDate("1.3.2026"), QDate(2026, 3, 1));
    EXPECT_EQ(PartListDate("2026-03-01"), QDate(2026, 3, 1));
    EXPECT_EQ(PartListDate("14.12.2026 10:30:00"), QDate(2026, 12, 14));
    EXPECT_FALSE(PartListDate("gestern").isValid());
    EXPECT_FALSE(PartListDate("31.02.2026").isValid());
    EXPECT_FALSE(PartListDate("").isValid());

    // The set name may stand behind other letters and in small letters. The two characters after
    // its hyphen are the version, so XABC-1.xlsx gives 1 with the point; without a hyphen the
    // version is 0.
    const struct {
        const char *file, *version;
    } versions[] = {{"ABC-03 Liste.xlsx", "03"}, {"ABC Liste.xlsx", "0"}, {"XABC-1.xlsx", "1."},
                    {"abc-07.xlsx", "07"}};
    for (const auto &v : versions)
        EXPECT_EQ(ExtractVersion(v.file, "ABC"), v.version) << v.file;

    // Platzhalter gives way to the part of the file name after the first hyphen, up to the next
    // hyphen or the end of the name. Another material is returned as it is.
    EXPECT_EQ(ComparedMaterial("Platzhalter", "X-Alu-01.pdf"), "Alu");
    EXPECT_EQ(ComparedMaterial("Platzhalter", "/daten/Halle-3/X-Alu-01.pdf"), "Alu") << "folders do not count";
    EXPECT_EQ(ComparedMaterial("Platzhalter", "X-Alu.pdf"), "Alu.pdf");
    EXPECT_EQ(ComparedMaterial("Stahl", "X-Alu-01.pdf"), "Stahl");

    // Positions compare as numbers, since as text 10 would come before 2. The page after # decides
    // between equal numbers, and a missing page counts as 0.
    EXPECT_LT(ComparePositionNumbers("2", "10"), 0);
    EXPECT_LT(ComparePositionNumbers("3#1", "3#2"), 0);
    EXPECT_EQ(ComparePositionNumbers("3", "3#0"), 0);
    EXPECT_LT(ComparePositionNumbers("999", "A"), 0) << "unnumbered positions come last";
    EXPECT_LT(ComparePositionNumbers("A", "B"), 0);
}

TEST_F(PartListToolsTest, PositionsStartAtExcelRowTen)
{
    // Index 8 is Excel row 9 and still header; index 9 gives one position. Index 11 gives three,
    // because the empty rows before the marker count too.
    const struct {
        int lastRow; // zero-based
        int positions;
    } cases[] = {{8, 0}, {9, 1}, {11, 3}};
    for (const auto &c : cases) {
        Sheet sheet;
        sheet.LastRow = c.lastRow;
        const QString path = Write(QStringLiteral("rows%1.xlsx").arg(c.lastRow), sheet);
        TPartListData list;
        QString error;
        ASSERT_TRUE(tools.ReadPartList(path, list, &error)) << error.toStdString();
        EXPECT_EQ(list.Count, c.positions) << c.lastRow;
        EXPECT_EQ(int(list.Positions.size()), c.positions);
        EXPECT_EQ(list.Name, "Liste Halle 3");
        EXPECT_EQ(list.CreationDate, "14.12.2026");
        EXPECT_EQ(list.SetName, "ABC");
        EXPECT_EQ(list.Version, "00");
    }
}

TEST_F(PartListToolsTest, ReadsEveryColumnAndJoinsTheFolder)
{
    Sheet sheet;
    sheet.Rows = {{"1", "Alu", "1 200", "Fluchtweg links", "B", "F-01.pdf"},
                  {"2#3", "Stahl", "5,7", "Ausgang", "C", "F-02.pdf"},
                  {"3", "7", "3.2", "Halle", "D", ""}};
    TPartListData list;
    ASSERT_TRUE(tools.ReadPartList(Write("a.xlsx", sheet), list));
    ASSERT_EQ(list.Count, 3);
    const TSinglePartListPos &p = list.Positions[1];
    EXPECT_EQ(p.PositionNo, "2#3");
    EXPECT_EQ(p.Material, "Stahl");
    EXPECT_EQ(p.Quantity, 5);
    EXPECT_EQ(p.PositionText, "Ausgang");
    EXPECT_EQ(p.Version, "C");
    // The folder cell is put in front of the file name, and its backslashes become slashes.
    EXPECT_EQ(p.FileName, "C:/Etiketten/Halle3/F-02.pdf");
    // Reading leaves Source at 0 and Status empty; a comparison gives its result rows their
    // values.
    EXPECT_EQ(p.Source, 0);
    EXPECT_TRUE(p.Status.isEmpty());
    EXPECT_EQ(list.Positions[0].Quantity, 1200);
    EXPECT_EQ(list.Positions[2].Quantity, 3);
    EXPECT_TRUE(list.Positions[2].FileName.isEmpty()) << "no file cell, no file";

    // Without a folder cell the labels lie beside the workbook.
    sheet.Folder.clear();
    ASSERT_TRUE(tools.ReadPartList(Write("b.xlsx", sheet), list));
    EXPECT_EQ(list.Positions[0].FileName, QDir(temp.path()).filePath("F-01.pdf"));
}

TEST_F(PartListToolsTest, ImportReplacesTheJobsListOnlyAfterTheWholeWorkbookIsRead)
{
    TBMJob job;
    // The old list differs from the new ones in the fields checked below, so a partial import
    // would show.
    job.PDFPartList.push_back(Entry("1", "Alt", 4, "alt", "A", "/alt/1.pdf"));
    job.PartListName = "alt";
    job.PartListDate = "01.01.2026";

    Sheet noDate;
    noDate.Date = "bald";
    noDate.Rows = {{"1", "Alu", "1", "neu", "B", "N-01.pdf"}};
    Sheet badPage;
    // The first row is good and the second has no page number after #. An import that wrote row by
    // row would already have changed the job when it fails at A11.
    badPage.Rows = {{"1", "Alu", "1", "neu", "B", "N-01.pdf"}, {"2#x", "Alu", "1", "neu", "B", "N-02.pdf"}};
    QFile junk(temp.filePath("kaputt.xlsx"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("keine Arbeitsmappe");
    junk.close();

    const struct {
        QString path, mustName;
    } bad[] = {{Write("nodate.xlsx", noDate), "C5"},
               {Write("badpage.xlsx", badPage), "A11"},
               {junk.fileName(), ""},
               {temp.filePath("fehlt.xlsx"), ""}};
    for (const auto &b : bad) {
        QString error;
        EXPECT_FALSE(tools.ImportPartListToJob(job, b.path, &error)) << b.path.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(b.path))) << error.toStdString();
        EXPECT_TRUE(error.contains(b.mustName)) << error.toStdString();
        EXPECT_TRUE(error.contains("unverändert")) << "German text: " << error.toStdString();
        ASSERT_EQ(job.PDFPartList.size(), 1u);
        EXPECT_EQ(job.PDFPartList[0].MaterialName, "Alt");
        EXPECT_EQ(job.PartListName, "alt");
        EXPECT_EQ(job.PartListDate, "01.01.2026");
    }

    Sheet good;
    good.Rows = {{"1", "Alu", "2", "neu", "B", "N-01.pdf"}, {"1", "Alu", "3", "doppelt", "B", "N-01.pdf"},
                 {"2#2", "Stahl", "1", "Seite 2", "B", "N-02.pdf"}};
    const QString path = Write("gut.xlsx", good);
    // A fixed time is passed in so that the import date can be compared.
    const QDateTime now(QDate(2026, 12, 15), QTime(7, 5));
    ASSERT_TRUE(tools.ImportPartListToJob(job, path, nullptr, now));
    ASSERT_EQ(job.PDFPartList.size(), 3u) << "rows are never merged";
    EXPECT_EQ(job.PDFPartList[1].Quantity, 3);
    EXPECT_EQ(job.PDFPartList[2].PositionName, "2#2");
    // The page after # is stored apart as well, while PositionName keeps the full 2#2.
    EXPECT_EQ(job.PDFPartList[2].SubNumber, 2);
    EXPECT_EQ(job.PDFPartList[2].FilePath, "C:/Etiketten/Halle3/N-02.pdf");
    EXPECT_EQ(job.PDFPartList[2].Designation, "Seite 2");
    EXPECT_EQ(job.PartListName, "Liste Halle 3");
    EXPECT_EQ(job.PartListDate, "14.12.2026");
    EXPECT_EQ(job.PDFSetName, "ABC");
    EXPECT_EQ(job.PDFSetVersion, "00");
    EXPECT_EQ(job.PartListFileName, path);
    // The system's short format differs between machines, so the expected text is built with the
    // same locale instead of being spelled out.
    const QLocale locale = QLocale::system();
    EXPECT_EQ(job.PartListImportDate, locale.toString(now.date(), QLocale::ShortFormat) + " - " +
                                          locale.toString(now.time(), QLocale::ShortFormat));
}

TEST_F(PartListToolsTest, VersionsOfASetAndWhetherTheJobIsCurrent)
{
    Sheet older, same, later;
    older.Date = "01.12.2026";
    same.Date = "14.12.2026";
    later.Date = "20.12.2026";
    Write("ABC-01 Liste.xlsx", older);
    Write("ABC-03 Liste.xlsx", same);
    Write("ABC Liste.xlsx", later);
    Write("XYZ-09 Liste.xlsx", later);
    QFile other(temp.filePath("ABC-04 Liste.pdf"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    // XYZ-09 belongs to another set and ABC-04 is no workbook, so three files are left, the one
    // without a version first.
    tools.FindVersions(temp.path(), "ABC");
    ASSERT_EQ(tools.VersionCount(), 3);
    TPartListFileVersion v;
    ASSERT_TRUE(tools.GetVersion(1, v));
    EXPECT_EQ(v.FileName, "ABC-01 Liste.xlsx");
    EXPECT_EQ(v.Version, "01");
    EXPECT_EQ(v.CreationDate, "01.12.2026");
    EXPECT_EQ(tools.Versions[0].FileName, "ABC Liste.xlsx");
    EXPECT_EQ(tools.Versions[0].Version, "0");
    EXPECT_FALSE(tools.GetVersion(3, v));

    // A list is current when no version has a later date and exactly one has the same date. Two
    // versions of the same date therefore give false, as does none; a date that cannot be read
    // counts as neither newer nor equal.
    const struct {
        std::vector<const char *> dates;
        bool current;
        int newer, same;
    } cases[] = {
        {{"14.12.2026"}, true, 0, 1},
        {{"14.12.2026", "14.12.2026"}, false, 0, 2},
        {{"01.12.2026", "14.12.2026"}, true, 0, 1},
        {{"14.12.2026", "15.12.2026"}, false, 1, 1},
        {{"01.12.2026"}, false, 0, 0},
        {{"kein Datum", "14.12.2026"}, true, 0, 1},
    };
    for (const auto &c : cases) {
        tools.Versions.clear();
        for (const char *d : c.dates)
            tools.Versions.push_back({"ABC-01.xlsx", "01", d});
        EXPECT_EQ(tools.IsPartListCurrent("ABC", "14.12.2026"), c.current) << c.dates.size();
        // IsPartListCurrent sets both counters as it runs, so they are read after the call.
        EXPECT_EQ(tools.NewerVersionCount, c.newer);
        EXPECT_EQ(tools.SameDateVersionCount, c.same);
    }
}

TEST_F(PartListToolsTest, ComparisonMergesByPositionNumber)
{
    TBMJob job;
    // The job's entries are out of order, yet the result comes out sorted. Position 2 takes its
    // material Alu from X-Alu-01.pdf and so equals the file's row.
    job.PDFPartList = {Entry("4", "Alu", 1, "Vier", "A", "/e/4.pdf"), Entry("1", "Alu", 1, "Eins", "A", "/e/1.pdf"),
                       Entry("2", "Platzhalter", 2, "Zwei", "A", "/e/X-Alu-01.pdf"),
                       Entry("Z", "Alu", 1, "Tafel", "A", "/e/z.pdf")};
    TPartListData jobList;
    TPDFListTools::ReadJobPartList(job, jobList);
    ASSERT_EQ(jobList.Count, 4);
    EXPECT_EQ(jobList.Positions[2].Material, "Alu");

    TPartListData file;
    // The fourth number is the quantity; after it come file, text, position number, material,
    // version and status. Count is a field of its own and has to be set to match the vector.
    file.Positions = {{0, 0, 0, 2, "/e/X-Alu-01.pdf", "Zwei", "2", "Alu", "A", ""},
                      {0, 0, 0, 1, "/e/3.pdf", "Drei", "3", "Alu", "A", ""},
                      {0, 0, 0, 5, "/e/4b.pdf", "Vier!", "4", "Stahl", "B", ""},
                      {0, 0, 0, 1, "/e/y.pdf", "Tafel Y", "Y", "Alu", "A", ""},
                      {0, 0, 0, 1, "/e/z.pdf", "Tafel", "Z", "Alu", "A", ""}};
    file.Count = 5;
    tools.ComparePartLists(jobList, file);

    // 8 is a position only the job has, 9 one only the file has and 0 an equal one. Otherwise each
    // differing field adds its digit and a blank: 1 material, 2 quantity, 3 text, 4 version, 5
    // file. Source is 2 for rows found only in the file and 1 for the others.
    const struct {
        const char *no, *status;
        int source;
    } rows[] = {{"1", "8", 1}, {"2", "0", 1}, {"3", "9", 2}, {"4", "1 2 3 4 5 ", 1}, {"Y", "9", 2}, {"Z", "0", 1}};
    ASSERT_EQ(tools.ResultCount, int(std::size(rows)));
    for (int r = 0; r < tools.ResultCount; ++r) {
        EXPECT_EQ(tools.Results[std::size_t(r)].PositionNo, rows[r].no) << r;
        EXPECT_EQ(tools.Results[std::size_t(r)].Status, rows[r].status) << r;
        EXPECT_EQ(tools.Results[std::size_t(r)].Source, rows[r].source) << r;
    }
    EXPECT_EQ(tools.Results[3].Quantity, 5) << "a row on both sides shows the file's values";
    // 2 new, 1 removed and 1 changed; equal positions are not counted.
    EXPECT_EQ(tools.DiffTotal, 4);
    EXPECT_EQ(tools.NewCount, 2);
    EXPECT_EQ(tools.RemovedCount, 1);
    EXPECT_EQ(tools.ChangedCount, 1);
    // Number and material must both match: the file's position 4 is Stahl, so Alu finds nothing.
    EXPECT_EQ(TPDFListTools::FindPosition(file, "4", "Stahl"), 2);
    EXPECT_EQ(TPDFListTools::FindPosition(file, "4", "Alu"), -1);
}

TEST_F(PartListToolsTest, JobOneTwoFourAgainstFileTwoThreeFour)
{
    Sheet jobSheet, fileSheet;
    // Both sheets use the default folder, so equal file cells give equal paths and no 5 appears in
    // the status.
    jobSheet.Rows = {{"1", "Alu", "1", "Eins", "A", "1.pdf"}, {"2", "Alu", "1", "Zwei", "A", "2.pdf"},
                     {"4", "Alu", "1", "Vier", "A", "4.pdf"}};
    fileSheet.Rows = {{"2", "Alu", "2", "Zwei", "A", "2.pdf"}, {"3", "Alu", "1", "Drei", "A", "3.pdf"},
                      {"4", "Alu", "1", "Vier neu", "A", "4.pdf"}};
    TBMJob job;
    ASSERT_TRUE(tools.ImportPartListToJob(job, Write("job.xlsx", jobSheet)));
    TPartListData jobList, fileList;
    TPDFListTools::ReadJobPartList(job, jobList);
    ASSERT_TRUE(tools.ReadPartList(Write("file.xlsx", fileSheet), fileList));
    tools.ComparePartLists(jobList, fileList);
    ASSERT_EQ(tools.ResultCount, 4);
    // The merge goes up by number: 1 is in the job alone, 2 differs in quantity, 3 is in the file
    // alone and 4 differs in text.
    EXPECT_EQ(tools.Results[0].Status, "8");
    EXPECT_EQ(tools.Results[1].Status, "2 ");
    EXPECT_EQ(tools.Results[2].Status, "9");
    EXPECT_EQ(tools.Results[3].Status, "3 ");
}

TEST_F(PartListToolsTest, ApplyingTheComparisonGivesTheFilesList)
{
    Sheet jobSheet, fileSheet;
    jobSheet.Rows = {{"1", "Alu", "1", "Eins", "A", "1.pdf"},
                     {"2", "Alu", "2", "Zwei", "A", "2.pdf"},
                     {"3", "Alu", "3", "Drei", "A", "3.pdf"},
                     {"4", "Alu", "4", "Vier", "A", "4.pdf"},
                     {"5", "Alu", "5", "Fünf", "A", "5.pdf"},
                     {"6", "Alu", "6", "Sechs", "A", "6.pdf"}};
    fileSheet.Rows = {{"2", "Stahl", "2", "Zwei", "A", "2.pdf"},   // material
                      {"3", "Alu", "7", "Drei", "A", "3.pdf"},     // quantity
                      {"4", "Alu", "4", "Vier neu", "A", "4.pdf"}, // position text
                      {"5", "Alu", "5", "Fünf", "B", "5.pdf"},     // version
                      {"6", "Alu", "6", "Sechs", "A", "6b.pdf"},   // file
                      {"7#2", "Holz", "1", "Sieben", "A", "7.pdf"}};
    TBMJob job;
    ASSERT_TRUE(tools.ImportPartListToJob(job, Write("job.xlsx", jobSheet)));
    TPartListData jobList, fileList;
    TPDFListTools::ReadJobPartList(job, jobList);
    ASSERT_TRUE(tools.ReadPartList(Write("file.xlsx", fileSheet), fileList));
    tools.ComparePartLists(jobList, fileList);
    tools.ApplyComparison(job);

    ASSERT_EQ(job.PDFPartList.size(), 7u);
    // A dropped position is not erased at once; its quantity goes to 0 and
    // DeleteZeroQuantityPDFEntries removes it later.
    EXPECT_EQ(job.PDFPartList[0].Quantity, 0) << "position 1 is no longer needed";
    // ChangeKind does not follow the status digits throughout: material is 1 as a status but 3
    // here, and text is 3 there but 1 here. Quantity 2, version 4, file 5 and new 9 agree, and the
    // dropped position 1 gets the kind of a quantity change.
    const std::uint8_t kinds[] = {2, 3, 2, 1, 4, 5, 9};
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(job.PDFPartList[i].ChangeKind, kinds[i]) << i;
    EXPECT_EQ(job.PDFPartList[6].SubNumber, 2);

    job.DeleteZeroQuantityPDFEntries();
    TPartListData back;
    TPDFListTools::ReadJobPartList(job, back);
    // The counts must agree first, since the loop indexes both lists. Whole positions are
    // compared, so the order and the joined paths have to match too.
    ASSERT_EQ(back.Count, fileList.Count);
    for (int i = 0; i < back.Count; ++i)
        EXPECT_EQ(back.Positions[std::size_t(i)], fileList.Positions[std::size_t(i)]) << i;
}

TEST_F(PartListToolsTest, StatusTextsNameTheFieldThatDiffered)
{
    // Each digit becomes a field name with a trailing blank, and a bar separates the names. 0, 8
    // and 9 stand alone and describe the whole position.
    const struct {
        const char *status, *text;
    } cases[] = {
        {"0", "Positionen identisch"},
        {"2 3 ", "Menge |Positionstext "},
        {"1 ", "Material "},
        {"5 ", "Datei "},
        {"1 2 3 4 5 ", "Material |Menge |Positionstext |Version |Datei "},
        {"8", "Nicht mehr benötigt"},
        {"9", "Neue Position"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComparisonStatusText(c.status), QString::fromUtf8(c.text)) << c.status;
}

TEST_F(PartListToolsTest, SignSetFilesStayInTheirFolder)
{
    EXPECT_EQ(SignSetFilePath("/jobs", "ABC", "03"), "/jobs/ABC-03.qxf");
    // A slash or backslash in the set name would change the folder, .. names the parent folder,
    // and a blank part leaves the name incomplete. Each gives an empty path and an error text.
    for (const auto &[set, version] : std::vector<std::pair<QString, QString>>{
             {"../ABC", "03"}, {"A/B", "03"}, {"A\\B", "03"}, {"ABC", ".."}, {"", "03"}, {"ABC", " "}}) {
        QString error;
        EXPECT_TRUE(SignSetFilePath("/jobs", set, version, &error).isEmpty()) << set.toStdString();
        EXPECT_TRUE(error.contains("nichts gespeichert")) << error.toStdString();
    }
}

TEST_F(PartListToolsTest, SavingASignSetNeverTakesAnotherSetsFile)
{
    TBMJob job;
    job.FileName = "/jobs/mein Auftrag.qxf";
    job.PartListName = "alt";
    QFile other(temp.filePath("ABC-03.qxf"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("anderer Satz");
    other.close();
    int saved = 0;
    // The callback writes to j.FileName, so SaveSignSet has to put the new path there before the
    // call. The counter shows whether it was called at all.
    const auto save = [&](TBMJob &j) {
        ++saved;
        QFile f(j.FileName);
        return f.open(QIODevice::WriteOnly) && f.write("Satz") == 4;
    };

    QString error;
    EXPECT_EQ(SaveSignSet(job, temp.path(), "Halle 3", "ABC", "03", save, &error), SignSetSaveResult::Exists);
    EXPECT_TRUE(error.contains("ABC-03.qxf")) << error.toStdString();
    EXPECT_EQ(job.FileName, "/jobs/mein Auftrag.qxf") << "a later Save must not overwrite the other set";
    EXPECT_EQ(job.PartListName, "alt");
    EXPECT_EQ(SaveSignSet(job, temp.path(), "Halle 3", "../ABC", "04", save, &error), SignSetSaveResult::BadName);
    EXPECT_EQ(job.FileName, "/jobs/mein Auftrag.qxf");
    // Both refusals come before the callback, so nothing was written.
    EXPECT_EQ(saved, 0);

    EXPECT_EQ(SaveSignSet(job, temp.path(), "Halle 3", "ABC", "04", save, &error), SignSetSaveResult::Saved);
    EXPECT_EQ(job.FileName, temp.filePath("ABC-04.qxf"));
    EXPECT_EQ(job.PartListName, "Halle 3");
    EXPECT_EQ(job.PDFSetName, "ABC");
    EXPECT_EQ(job.PDFSetVersion, "04");
    EXPECT_TRUE(QFile::exists(temp.filePath("ABC-04.qxf")));
    QFile check(temp.filePath("ABC-03.qxf"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "anderer Satz");

    // A failed write leaves the job as it was.
    EXPECT_EQ(SaveSignSet(job, temp.path(), "X", "ABC", "05", [](TBMJob &) { return false; }, &error),
              SignSetSaveResult::Failed);
    EXPECT_EQ(job.FileName, temp.filePath("ABC-04.qxf"));
    EXPECT_EQ(job.PDFSetVersion, "04");
}

} // namespace
} // namespace lx::test
