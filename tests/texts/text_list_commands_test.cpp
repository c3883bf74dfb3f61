/*
 * Checks the commands that work on the text list as a whole: export, choice of reader, table name,
 * search, copies by count, column lookup and the path of a variable print job. Most tests fill the
 * shared list, run one command and compare cells, positions or bytes. Row 0 holds the headings and
 * column 0 the row numbers, so data starts at 1/1. Refused input is tested along with the good
 * cases, including that a refused export leaves no file behind.
 */
#include "texts_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "texts/text_list_commands.h"

using namespace lx;

namespace {

using TextListCommandsTest = lx::test::TextsTest;

// Builds the expected bytes by hand, low byte first, so they depend neither on the machine's byte
// order nor on the exporter. "Ä", U+00C4, gives C4 00.
QByteArray Utf16Le(const QString &text)
{
    QByteArray b;
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

TEST_F(TextListCommandsTest, ExportWritesUtf16WithMarkAndCrLf)
{
    FillList({{"a", "Ä", "c"}, {"1", "@#TEXT0_x#@", ""}});
    // With false a variable field is exported as its shown text "x"; with true the raw field is
    // kept. An empty last cell still gets its separator, so the column count can be read back.
    const QByteArray shown = TextListExportBytes(false, QStringLiteral(" | "));
    EXPECT_EQ(shown, QByteArray("\xFF\xFE", 2) + Utf16Le(QStringLiteral("a | Ä | c\r\n1 | x | \r\n")));
    const QByteArray raw = TextListExportBytes(true, QStringLiteral(";"));
    EXPECT_EQ(raw, QByteArray("\xFF\xFE", 2) + Utf16Le(QStringLiteral("a;Ä;c\r\n1;@#TEXT0_x#@;\r\n")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QString problem;
    ASSERT_TRUE(ExportTextList(path, false, QStringLiteral(" | "), &problem)) << problem.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), shown);
}

TEST_F(TextListCommandsTest, CellsTheFormatCannotHoldAreNamedAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    // A separator or line break inside a cell would shift the columns or rows on reading. The
    // problem text names the cell by column letter and row, here B2.
    struct Case {
        const char *cell;
        const char *separator;
    } cases[] = {{"x | y", " | "}, {"two\nlines", ";"}, {"cr\rhere", ";"}};
    for (const Case &c : cases) {
        FillList({{"a", "b"}, {"c", QString::fromUtf8(c.cell)}});
        QString problem;
        EXPECT_FALSE(ExportTextList(path, true, QString::fromUtf8(c.separator), &problem)) << c.cell;
        EXPECT_EQ(problem, "B2");
        EXPECT_FALSE(QFile::exists(path));
    }
    FillList({{"a"}});
    QString problem;
    // When the folder is missing the cells are fine, so the problem text has to come from opening
    // the file.
    EXPECT_FALSE(ExportTextList(dir.filePath(QStringLiteral("missing/list.txt")), true, QStringLiteral(";"), &problem));
    EXPECT_FALSE(problem.isEmpty());
}

TEST_F(TextListCommandsTest, ReaderGoesByExtension)
{
    EXPECT_EQ(ReaderForFile(QStringLiteral("/x/Liste.XLSX")), TextListReader::Excel);
    EXPECT_EQ(ReaderForFile(QStringLiteral("data.xls")), TextListReader::Excel);
    EXPECT_EQ(ReaderForFile(QStringLiteral("a.tbl")), TextListReader::Table);
    EXPECT_EQ(ReaderForFile(QStringLiteral("b.docx")), TextListReader::Word);
    // Names that merely hold the letters are text files.
    EXPECT_EQ(ReaderForFile(QStringLiteral("/DOCS/xlsnames.txt")), TextListReader::Text);
    EXPECT_EQ(ReaderForFile(QStringLiteral("Doctors.txt")), TextListReader::Text);
}

TEST_F(TextListCommandsTest, TableNameIsInfoLineNine)
{
    // Starts with a single info line: reading the missing ninth gives an empty name, and writing
    // it pads the list to 9 without touching the first.
    job.JobInfo = {QStringLiteral("one")};
    EXPECT_EQ(TextListTableName(job), "");
    SetTextListTableName(job, QStringLiteral("Liste.txt"));
    ASSERT_EQ(job.JobInfo.size(), 9);
    EXPECT_EQ(job.JobInfo.first(), "one");
    EXPECT_EQ(TextListTableName(job), "Liste.txt");
}

TEST_F(TextListCommandsTest, SearchVisitsEveryCellAndTheStartLast)
{
    FillList({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    using Cells = std::vector<std::pair<int, int>>;
    Cells visited;
    const auto visit = [&](int c, int r) { visited.emplace_back(c, r); };

    TextList().SetCurrentCell(2, 2);
    // A forward search starts after the current cell, goes row by row, wraps at the end and tests
    // the start cell last. Here the start cell 2/2 is itself the match, found on the sixth visit.
    EXPECT_TRUE(SearchTextList(QStringLiteral("D"), true, visit));
    EXPECT_EQ(visited, (Cells{{1, 3}, {2, 3}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(TextList().CurrentCol(), 2);
    EXPECT_EQ(TextList().CurrentRow(), 2);

    visited.clear();
    // With false the walk runs backwards: from 2/2 to 1/2 and then 2/1, which matches and becomes
    // the current cell.
    EXPECT_TRUE(SearchTextList(QStringLiteral("b"), false, visit));
    EXPECT_EQ(visited, (Cells{{1, 2}, {2, 1}}));
    EXPECT_EQ(TextList().CurrentCol(), 2);
    EXPECT_EQ(TextList().CurrentRow(), 1);

    visited.clear();
    EXPECT_FALSE(SearchTextList(QStringLiteral("zz"), true, visit));
    EXPECT_EQ(visited.size(), 6u);
    EXPECT_EQ(visited.back(), std::make_pair(2, 1));
    // Whole cells only; letters a to z without regard to case.
    EXPECT_FALSE(SearchTextList(QStringLiteral(""), true));
    FillList({{"Größe"}});
    EXPECT_FALSE(SearchTextList(QStringLiteral("GRÖSSE"), true));
    EXPECT_TRUE(SearchTextList(QStringLiteral("GRöße"), true));
}

TEST_F(TextListCommandsTest, CountsBecomeRows)
{
    FillList({{"r1", "3"}, {"r2", "0"}, {"r3", "2"}});
    // The count is the total number of rows wanted, so "3" adds two copies and "0" removes the
    // row. Copies get an empty count, which keeps a second run from multiplying them, and the row
    // numbers are renewed.
    ASSERT_TRUE(CreateCopiesFromColumn(2));
    EXPECT_EQ(Column(TextList(), 1), QStringList({"r1", "r1", "r1", "r3", "r3"}));
    EXPECT_EQ(Column(TextList(), 2), QStringList({"3", "", "", "2", ""}));
    EXPECT_EQ(Column(TLSaveList(), 1), Column(TextList(), 1));
    EXPECT_EQ(TextList().Cell(0, 5), "5");
}

TEST_F(TextListCommandsTest, NegativeCountsAndTheLastRowEndTheWalk)
{
    // A negative count or one that is no number leaves its row as it is, and the last row can
    // still be copied.
    FillList({{"a", "-2"}, {"b", "x"}, {"c", "2"}});
    ASSERT_TRUE(CreateCopiesFromColumn(2));
    EXPECT_EQ(Column(TextList(), 1), QStringList({"a", "b", "c", "c"}));

    // The grid cannot shrink below two rows, so removing the only data row empties it instead.
    FillList({{"only", "0"}});
    ASSERT_TRUE(CreateCopiesFromColumn(2));
    EXPECT_EQ(TextList().RowCount(), 2);
    EXPECT_EQ(Column(TextList(), 1), QStringList({""}));
    EXPECT_FALSE(CreateCopiesFromColumn(5));
}

TEST_F(TextListCommandsTest, ColumnHelpers)
{
    FillList({{"a", "x", "1"}, {"a", "x", "2"}, {"b", "x", "3"}});
    TextList().SetCell(2, 0, QStringLiteral("*Layout"));
    TextList().SetCell(3, 0, QStringLiteral("Printer"));
    EXPECT_EQ(FindLayoutColumn(QStringLiteral("Layout")), 2);
    EXPECT_EQ(FindLayoutColumn(QString()), -1);
    EXPECT_EQ(FindPrinterColumn(), 3);
    // The result is the first row that differs from the start row. Column 1 holds a, a, b and
    // gives 3; column 2 is equal throughout and gives 4, one past the last row.
    EXPECT_EQ(FindTextListRunEnd(1, 1), 3);
    EXPECT_EQ(FindTextListRunEnd(2, 1), 4);
}

TEST_F(TextListCommandsTest, VariablePrintAcceptsOnlyPlainNamesInsideItsFolder)
{
    // The folder's trailing slash is not doubled. Names with a separator, a colon or only blanks
    // yield an empty path, as does an empty folder.
    EXPECT_EQ(VariablePrintJobPath(QStringLiteral("/data/jobs/"), QStringLiteral("Schild 1")), "/data/jobs/Schild 1.qxf");
    for (const char *bad : {"", "../x", "a/b", "a\\b", "..", "c:x", "  "})
        EXPECT_TRUE(VariablePrintJobPath(QStringLiteral("/data/jobs"), QString::fromUtf8(bad)).isEmpty()) << bad;
    EXPECT_TRUE(VariablePrintJobPath(QString(), QStringLiteral("a")).isEmpty());
}

} // namespace
