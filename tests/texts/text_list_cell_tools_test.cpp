/*
 * Exercises the tools that rewrite cells of the text list in place: counter values, job ends,
 * printer command rows, folder parts and check digits. Each test fills the list, calls a tool and
 * reads the cells back. Several also read TLSaveList, because the tools must keep that second list
 * in step with the visible one. Where a tool takes a column, -1 stands for all columns.
 */
#include "texts_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "texts/text_list_cell_tools.h"

using namespace lx;

namespace {

using CellToolsTest = lx::test::TextsTest;

// The value is the second field and is replaced as text, so the zeros of "007" survive. A value
// with a letter, or a cell without the counter form, returns false and leaves the cell untouched.
TEST_F(CellToolsTest, CounterValueKeepsItsWidth)
{
    QString cell = QStringLiteral("@+CCT1,1,5,2#@");
    EXPECT_TRUE(SetCellCounterValue(cell, QStringLiteral("007")));
    EXPECT_EQ(cell, "@+CCT1,007,5,2#@");
    EXPECT_EQ(ParseCellCounterField(cell).Value, "007");
    EXPECT_FALSE(SetCellCounterValue(cell, QStringLiteral("7a")));
    EXPECT_EQ(cell, "@+CCT1,007,5,2#@");
    QString plain = QStringLiteral("a,b,c");
    EXPECT_FALSE(SetCellCounterValue(plain, QStringLiteral("1")));
    EXPECT_EQ(plain, "a,b,c");
}

TEST_F(CellToolsTest, JobEndsOfMarkedRowsAndOfTheCurrentRow)
{
    FillList({{"a"}, {"b"}, {"c"}, {"d"}});
    for (int r : {1, 2, 4})
        MarkTextListRow(r);
    // The first call also clears the marks. The later calls therefore find none and fall back on
    // the current row, 3, switching its job end on and then off.
    ToggleJobEndsOfMarkedRows();
    for (int r : {1, 2, 4}) {
        EXPECT_FALSE(IsTextListRowMarked(r)) << r;
        EXPECT_TRUE(TextList().Cell(0, r).contains("#JE@")) << r;
        EXPECT_TRUE(TLSaveList().Cell(0, r).contains("#JE@")) << r;
    }
    EXPECT_FALSE(TextList().Cell(0, 3).contains("#JE@"));
    TextList().SetCurrentCell(1, 3);
    ToggleJobEndsOfMarkedRows();
    EXPECT_TRUE(TextList().Cell(0, 3).contains("#JE@"));
    ToggleJobEndsOfMarkedRows();
    EXPECT_FALSE(TextList().Cell(0, 3).contains("#JE@"));
}

TEST_F(CellToolsTest, ModulePrintingCommandRows)
{
    FillList({{"a"}, {"b"}});
    TextList().SetCurrentCell(1, 2);
    // One call adds two rows: the label end before the current row and the module printing command
    // at the top, which the list lacked. With the heading row that makes 5.
    InsertModulePrintingCommand(InsertedCommand::LabelEnd, 0);
    EXPECT_EQ(Column(TextList(), 1), QStringList({":#moduleprinting", "a", ":#labelend", "b"}));
    InsertModulePrintingCommand(InsertedCommand::ModulePrinting, 0);
    EXPECT_EQ(TextList().RowCount(), 5);
    // The existing command in row 1 is rewritten with the length 3, so the row count stays at 5.
    InsertModulePrintingCommand(InsertedCommand::ModulePrintingWithLengths, 3);
    EXPECT_EQ(TextList().Cell(1, 1), ":#moduleprinting+:#DL3;");
    EXPECT_EQ(TextList().RowCount(), 5);
}

TEST_F(CellToolsTest, FolderPartsSplitAtEitherSeparator)
{
    EXPECT_EQ(CellFolderPart(QStringLiteral("C:\\a\\b.pdf")), "C:\\a\\");
    EXPECT_EQ(CellFileName(QStringLiteral("/x/y/b.pdf")), "b.pdf");
    EXPECT_EQ(CellFolderPart(QStringLiteral("b.pdf")), "");

    FillList({{"C:\\old\\one.pdf", "plain.pdf"}, {"/old/two.plt", "/x/"}});
    // Three of the four cells have a folder part. "/x/" counts although it has no file name, and
    // "plain.pdf" is left alone.
    EXPECT_EQ(ReplaceCellFolders(QStringLiteral("/new/"), -1), 3);
    EXPECT_EQ(Column(TextList(), 1), QStringList({"/new/one.pdf", "/new/two.plt"}));
    EXPECT_EQ(Column(TextList(), 2), QStringList({"plain.pdf", "/new/"}));
    EXPECT_EQ(Column(TLSaveList(), 1), Column(TextList(), 1));

    FillList({{"C:\\old\\one.v2.pdf", "\\dir\\"}});
    // The name is cut at its first dot, so "one.v2.pdf" becomes "one" and not "one.v2".
    EXPECT_EQ(RemoveCellFolderInfo(1), 1);
    EXPECT_EQ(TextList().Cell(1, 1), "one");
    EXPECT_EQ(RemoveCellFolderInfo(-1), 0); // the empty file name stays
    EXPECT_EQ(TextList().Cell(2, 1), "\\dir\\");
}

TEST_F(CellToolsTest, AddingFoldersFindsFilesByExtensionInTurn)
{
    QTemporaryDir dir;
    for (const char *name : {"a.pdf", "a.plt", "B.PLT", "c.wmf", "d.txt"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FillList({{"a", "x"}, {"b", "c"}, {"d", "../a"}});
    // "a" fits two files and takes the .pdf before the .plt. "b" finds B.PLT despite the case, and
    // "d" stays because .txt is not among the extensions tried.
    EXPECT_EQ(AddCellFolders(dir.path(), 1), 2);
    EXPECT_EQ(Column(TextList(), 1), QStringList({dir.path() + "/a.pdf", dir.path() + "/B.PLT", "d"}));
    EXPECT_EQ(Column(TextList(), 2), QStringList({"x", "c", "../a"}));
    // Only "c" is left to resolve: cells that already hold a path, "../a" among them, are not
    // changed.
    EXPECT_EQ(AddCellFolders(dir.path(), -1), 1);
    EXPECT_EQ(TextList().Cell(2, 2), dir.path() + "/c.wmf");
    EXPECT_EQ(TLSaveList().Cell(2, 2), dir.path() + "/c.wmf");
}

TEST_F(CellToolsTest, CheckTextsCarryTheSumsOverTheRows)
{
    FillList({{"1", "2"}, {"x", "3"}, {"", ""}});
    // The sum runs on from row to row. In row 2 the "x" uses up no weight, so the 3 is multiplied
    // by the first weight, 4.
    AppendCheckDigitColumn();
    ASSERT_EQ(TextList().ColCount(), 4);
    // 4 x 1 + 9 x 2 = 22; then + 4 x 3 = 34; an empty row keeps 34.
    EXPECT_EQ(Column(TextList(), 3), QStringList({"22", "34", "34"}));

    FillList({{"1"}, {"55555"}});
    AppendCheckDigitColumn();
    // 4 below 10 gets a leading 0; 4 + 100 = 104 keeps its last two digits.
    EXPECT_EQ(Column(TextList(), 2), QStringList({"04", "04"}));
}

} // namespace
