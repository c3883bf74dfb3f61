/*
 * Checks the grid behind the text list and its conversion to and from a stored table block. The
 * grid tests cover column letters, resizing and the reset to a stored layout. The block tests
 * write a grid out and read it back, then read blocks with incomplete headings. Column widths have
 * no field of their own in a block: they travel inside the heading cells, which is why odd titles
 * are tried.
 */
#include "texts/text_list_grid.h"
#include "texts/text_table_block.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

// There is no digit for zero in this count: 27 is 1 x 26 + 1 and gives AA, 702 is 26 x 26 + 26 and
// gives ZZ. Zero itself gives an empty text.
TEST(TextListGrid, ColumnLetters)
{
    struct Case {
        int n;
        const char *letters;
    } const cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {0, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(ColumnLetters(c.n), QString::fromLatin1(c.letters)) << c.n;
    EXPECT_EQ(DefaultColumnHeader(3), QStringLiteral("3 / C"));
}

TEST(TextListGrid, ResizingKeepsCellsAndNeverGoesBelowTwo)
{
    TTextListGrid grid;
    grid.SetSize(4, 3);
    grid.SetCell(3, 2, QStringLiteral("corner"));
    grid.SetCell(1, 1, QStringLiteral("kept"));
    grid.SetColWidth(3, 120);
    grid.SetSize(5, 4);
    EXPECT_EQ(grid.Cell(3, 2), QStringLiteral("corner"));
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(grid.ColWidth(3), 120);
    EXPECT_EQ(grid.ColWidth(4), DefaultTextListColumnWidth);
    // Sizes include the heading row and column, so the minimum of 2 leaves one data cell. Outside
    // the grid, reading returns an empty text but writing throws.
    grid.SetSize(0, -3);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(grid.Cell(7, 7), QString());
    EXPECT_THROW(grid.SetCell(2, 0, QString()), std::out_of_range);
}

TEST(TextListGrid, ResetTakesTheStoredLayout)
{
    TTextListGrid grid;
    grid.SetSize(6, 9);
    grid.SetCell(2, 2, QStringLiteral("old"));
    ResetTextList(grid, {80, QString()});
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(1, 0), QStringLiteral("1 / A"));
    EXPECT_EQ(grid.Cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.Cell(1, 1), QString());
    EXPECT_EQ(grid.ColWidth(0), 75);
    EXPECT_EQ(grid.ColWidth(1), 80);

    // Each entry makes one column, and column 0 comes on top, hence 4. The entry "x" is no number
    // and takes the default width 80, yet still counts as a column.
    ResetTextList(grid, {80, QStringLiteral("#100;#x;#140;")});
    ASSERT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.ColWidth(1), 100);
    EXPECT_EQ(grid.ColWidth(2), 80);
    EXPECT_EQ(grid.ColWidth(3), 140);
    EXPECT_EQ(grid.Cell(3, 0), QStringLiteral("3 / C"));
}

TEST(TextTableBlock, GridRoundTripKeepsTitlesAndWidths)
{
    TTextListGrid grid;
    grid.SetSize(5, 3);
    // The titles contain pieces of the width marker. Column 3 is stored as "a:#b:#63;", so the
    // reader has to split at the last marker to return "a:#b".
    const QString titles[] = {QString(), QStringLiteral("Name:"), QStringLiteral("Ort;Stadt"),
                              QStringLiteral("a:#b"), QStringLiteral("ä ✓")};
    for (int c = 0; c < 5; ++c) {
        grid.SetCell(c, 0, titles[c]);
        grid.SetColWidth(c, 60 + c);
        grid.SetCell(c, 1, QStringLiteral("r1c%1").arg(c));
        grid.SetCell(c, 2, QStringLiteral("r2c%1").arg(c));
    }
    const TTextTableBlock block = TextTableBlockFromGrid(grid);
    EXPECT_EQ(block.Rows, 3);
    EXPECT_EQ(block.Columns, 5);
    EXPECT_EQ(block.Cell(1, 0), QStringLiteral("Name::#61;"));
    EXPECT_EQ(block.Cell(1, 2), QStringLiteral("r2c1"));

    TTextListGrid read;
    ReadTextTableIntoGrid(block, read, 75);
    EXPECT_EQ(read, grid);
}

TEST(TextTableBlock, WidthsThatAreNoNumbersAndTitlesWithoutMarker)
{
    TTextTableBlock block;
    block.Rows = 2;
    block.Columns = 3;
    // Cells run column by column: the first two are heading and row 1 of column 0.
    block.Cells = {QStringLiteral(":#75;"), QStringLiteral("1"), QStringLiteral("Titel:#abc;"), QStringLiteral("x"),
                   QStringLiteral("ohne Marke"), QStringLiteral("y")};
    TTextListGrid grid;
    grid.SetSize(3, 2);
    grid.SetColWidth(2, 99);
    ReadTextTableIntoGrid(block, grid, 88);
    EXPECT_EQ(grid.Cell(1, 0), QStringLiteral("Titel"));
    // A marker without a usable number gives the fallback width 88, whereas a title without a
    // marker leaves the grid's earlier width, 99.
    EXPECT_EQ(grid.ColWidth(1), 88);
    EXPECT_EQ(grid.Cell(2, 0), QStringLiteral("ohne Marke"));
    EXPECT_EQ(grid.ColWidth(2), 99);

    // The backup's short form carries no widths.
    ReadTextTableIntoGrid(ShortTextTableBlock(), grid, 88);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.Cell(1, 0), QStringLiteral("1/A"));

    // An empty block still leaves the smallest grid, with the row number of the previous table
    // cleared.
    ReadTextTableIntoGrid(TTextTableBlock(), grid, 88);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), QString());
}

} // namespace
