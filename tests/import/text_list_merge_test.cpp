/*
 * Exercises the merging of texts out of job, Word and Excel files, the bytes of the saved text
 * file, and the rows of measuring points built from a sheet. The tests write their own input,
 * MergeSourceFiles lists the job files of a folder, CollectTexts turns a file list into a grid,
 * and GridRows flattens that grid for comparison. In the grids column 0 and row 0 hold headers, so
 * texts start at cell (1, 1). TextList() and CurrentJob are shared with the program, so a test
 * that checks them must set them after its last job file is written.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "files/job_file_test_fixture.h"
#include "import/measuring_points.h"
#include "import/text_list_merge.h"
#include "platform/workbook_reader.h"
#include "support/xlsx_test_workbook.h"
#include "table_fixtures.h"

using namespace lx;
using namespace lx::test;

namespace {

class TextListMerge : public JobFileProgram {
protected:
    // A job file whose text table holds the rows (cells split at ",").
    void SaveJobWithTable(const QString &path, const QStringList &rows)
    {
        // Writing a job file goes through the program's shared text list, so whatever that held
        // before the call is lost.
        ResetTextList(TextList(), {});
        // One header column plus two text columns, and one header row above the texts: three rows
        // of text need a height of 4.
        TextList().SetSize(3, int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows[r].split(QLatin1Char(','));
            for (int c = 0; c < cells.size(); ++c)
                TextList().SetCell(c + 1, r + 1, cells[c]);
        }
        TBMJob job;
        job.AddObject(std::make_unique<TBMObject>(CurrentJob->Plate()));
        job.FileName = path;
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(SaveToFile(job, {}));
    }
};

} // namespace

TEST_F(TextListMerge, JobFilesInOrderWithoutTouchingTheJob)
{
    const QString top = QDir(work).filePath(QStringLiteral("merge"));
    QDir().mkpath(top + QStringLiteral("/sub"));
    SaveJobWithTable(top + QStringLiteral("/b.qxf"), {"b1,x", "b2,y", "b3,z"});
    // The extension in capitals must still count as a job file, and the rows differ from those of
    // b.qxf so that the order of reading shows in the grid.
    SaveJobWithTable(top + QStringLiteral("/sub/a.QXF"), {"a1,1", "a2,2"});
    // A second way to a.QXF: a search that followed it would return three files instead of two.
    QFile::link(top + QStringLiteral("/sub"), top + QStringLiteral("/link"));
    WriteBytes(top + QStringLiteral("/notes.txt"), "nichts");

    // The current job and the text lists as the user left them.
    ResetTextList(TextList(), {});
    TextList().SetCell(1, 1, QStringLiteral("ungespeichert"));
    // Copied after the last SaveJobWithTable, which rewrites the shared list; the comparison at
    // the end needs this state and not the helper's rows.
    const TTextListGrid before = TextList();
    CurrentJob->FileName = QStringLiteral("offen.qxf");
    const int objects = CurrentJob->Count();

    const QStringList files = MergeSourceFiles(top, MergeFileType::Jobs, true);
    ASSERT_EQ(files.size(), 2); // the link is not followed
    // The subfolder's file comes before b.qxf, which lies directly in the folder.
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("sub/a.QXF")));
    TTextListGrid grid;
    QString problem;
    QStringList seen;
    // The callback gets the name of a file as reading goes on; collecting the names shows that it
    // follows the order of the list.
    ASSERT_TRUE(CollectTexts(files, {}, grid, &problem, [&](const QString &f) { seen.append(f); }));
    EXPECT_EQ(seen, files);
    EXPECT_EQ(GridRows(grid), (QStringList{"a1,1", "a2,2", "b1,x", "b2,y", "b3,z"}));
    // Row numbers run on across files: two rows from a.QXF and three from b.qxf make b3 row 5.
    EXPECT_EQ(grid.Cell(0, 5), QStringLiteral("5"));
    EXPECT_EQ(grid.Cell(2, 0), DefaultColumnHeader(2));
    EXPECT_EQ(MergeSourceFiles(top, MergeFileType::Jobs, false).size(), 1);

    // A damaged file ends the reading with its name; what was read stays.
    WriteBytes(top + QStringLiteral("/c.qxf"), "QXF kaputt");
    // c.qxf comes after both good files, so their five rows are in the grid when reading stops.
    // With the header row that makes 6; a grid that kept the rows of the earlier call would have
    // more.
    EXPECT_FALSE(CollectTexts(MergeSourceFiles(top, MergeFileType::Jobs, true), {}, grid, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("c.qxf")));
    EXPECT_EQ(grid.RowCount(), 6);

    EXPECT_EQ(TextList(), before);
    EXPECT_EQ(CurrentJob->FileName, QStringLiteral("offen.qxf"));
    EXPECT_EQ(CurrentJob->Count(), objects);

    // An empty folder: an empty collection.
    QDir().mkpath(top + QStringLiteral("/leer"));
    ASSERT_TRUE(CollectTexts(MergeSourceFiles(top + QStringLiteral("/leer"), MergeFileType::Jobs, true), {}, grid,
                             &problem));
    // The grid still held five rows from the failed run, so equality with a new grid shows that a
    // call replaces the content instead of adding to it.
    EXPECT_EQ(grid, TTextListGrid());
}

TEST_F(TextListMerge, WordAndExcelModes)
{
    const QString doc = QDir(work).filePath(QStringLiteral("cab.docx"));
    QString error;
    ASSERT_TRUE(WriteTestDocx(doc, {"A", "B", "C"}, {}, &error)) << error.toStdString();
    TMergeOptions o;
    o.Type = MergeFileType::Word;
    o.LastEntryAsHeadline = true;
    o.ColumnWidth = 90;
    TTextListGrid grid;
    ASSERT_TRUE(CollectTexts({doc}, o, grid, nullptr));
    // The last paragraph moves to the front, so A, B, C becomes C, A, B, here with one paragraph
    // to a row.
    EXPECT_EQ(GridRows(grid), (QStringList{"C", "A", "B"}));
    o.ColumnMode = true;
    // Column mode gives a file one row with its texts side by side. Naming the same file twice
    // yields two rows, as duplicates are not dropped.
    ASSERT_TRUE(CollectTexts({doc, doc}, o, grid, nullptr));
    EXPECT_EQ(GridRows(grid), (QStringList{"C,A,B", "C,A,B"}));
    EXPECT_EQ(grid.ColWidth(3), 90);

    const QString book = QDir(work).filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(WriteTestWorkbook(book, {{"a", " b", "c"}, {"d", "e", "f"}}));
    // Clears the headline and width settings of the Word part, which would otherwise carry over.
    o = {};
    o.Type = MergeFileType::Excel;
    o.ColumnMode = true;
    ASSERT_TRUE(CollectTexts({book}, o, grid, nullptr));
    // In column mode the two sheet rows are strung together into one grid row, and without Trim
    // the blank before b stays.
    EXPECT_EQ(GridRows(grid), QStringList{"a, b,c,d,e,f"});
    o.ColumnMode = false;
    o.Trim = true;
    ASSERT_TRUE(CollectTexts({book, book}, o, grid, nullptr));
    EXPECT_EQ(GridRows(grid), (QStringList{"a,b,c", "d,e,f", "a,b,c", "d,e,f"}));
}

TEST_F(TextListMerge, SavedFileBytes)
{
    TTextListGrid grid;
    grid.SetSize(3, 3);
    grid.SetCell(1, 1, QStringLiteral("a"));
    grid.SetCell(2, 1, QStringLiteral("\u00DF"));
    grid.SetCell(1, 2, QStringLiteral("c"));
    QString problem;
    ASSERT_TRUE(SaveCollectedTexts(work, QStringLiteral("Texte.txt"), grid, QStringLiteral(" | "), &problem));
    QFile f(QDir(work).filePath(QStringLiteral("Texte.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two bytes per character, low byte first, with no byte order mark and no header row. Row 1
    // has 5 characters and row 2 has 4, as its empty second cell still gets the separator; with CR
    // and LF that is (7 + 6) * 2 = 26 bytes. The length must be passed because the text contains
    // zero bytes.
    EXPECT_EQ(f.readAll(), QByteArray("a\0 \0|\0 \0\xDF\0\r\0\n\0c\0 \0|\0 \0\r\0\n\0", 26));
    // A name has to be a plain file name: parent folders, subfolders and an empty name are refused
    // with a message.
    for (const char *bad : {"../x.txt", "sub/x.txt", "", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SaveCollectedTexts(work, QString::fromUtf8(bad), grid, QStringLiteral(" | "), &problem));
        EXPECT_FALSE(problem.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(QDir(work).filePath(QStringLiteral("../x.txt"))));
}

TEST(MeasuringPoints, RowsOfTheFirstSheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("punkte.xlsx"));
    // Columns are the axis letter, the name, a height text and then pairs of axis and value in
    // varying order, with a remark last. The rows starting with "Text" and with a small "n" give
    // no point.
    ASSERT_TRUE(WriteTestWorkbook(path, {{"N", "P 1", "+1,25+", "E", "12", "N", "7", "Z", "3", "Stütze A"},
                                         {"Text", "nicht"},
                                         {"Z", "P2", "0", "Z", "5"},
                                         {"n", "klein"},
                                         {"E", "P3"}}));
    const auto sheet = ReadFirstWorkbookSheet(path);
    ASSERT_TRUE(sheet);
    const auto points = MeasuringPointRows(*sheet);
    ASSERT_EQ(points.size(), 3u); // the point in the last used row is read
    const QStringList n = points[0];
    // Field 2 is the value of the point's own axis, here 7 for N. The height loses its leading
    // plus but keeps the trailing one, and the name loses its blank inside the coordinate code.
    EXPECT_EQ(n, (QStringList{"N", "P 1", "7", "1,25+", "\\~COORP1E12N7Z3~\\", "/ E = 12 mm / N = 7 mm / Z = 3 mm",
                              "Markierung an Stützenflansch/-steg", "(weiße Kunststoffmarke mit",
                              "senkrechtem schwarzem Strich)", "Stütze A"}));
    EXPECT_EQ(points[1][2], QStringLiteral("5"));
    EXPECT_EQ(points[1].mid(6, 3),
              (QStringList{"Markierung an Stütze/Wand, etc.", "(rote Kunststoffmarke)", ""}));
    // P3 has no pairs at all, so it stays a point but its own coordinate is empty.
    EXPECT_EQ(points[2][0], QStringLiteral("E"));
    EXPECT_EQ(points[2][2], QString());

    TTextListGrid grid;
    ResetTextList(grid, {});
    grid.SetColCount(12);
    PlaceMeasuringPoints(points, grid);
    EXPECT_EQ(grid.RowCount(), 5); // three points and one empty row
    EXPECT_EQ(grid.Cell(1, 2), QStringLiteral("Z"));
    EXPECT_EQ(grid.Cell(1, 4), QString());
    // Field i of a point goes to column i + 1, so the remark in field 9 is found in column 10.
    EXPECT_EQ(grid.Cell(10, 1), QStringLiteral("Stütze A"));
}
