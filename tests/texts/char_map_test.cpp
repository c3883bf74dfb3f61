/*
 * Checks the table of Unicode blocks, the column count derived from a width and a cell size, the
 * grid that lays a code range out in cells, and the decimal and hex label of a code. Blocks are
 * numbered from 1, and the range string of a block is what the grid's Fill takes, so the tests
 * feed one into the other.
 */
#include <gtest/gtest.h>

#include "texts/char_map.h"

using namespace lx;

namespace {

TEST(CharMapTest, BlocksAndRanges)
{
    EXPECT_EQ(GetUnicodeBlockRange(1), "0000..007F");
    EXPECT_EQ(GetUnicodeBlockRange(164), "FFF0..FFFF");
    // Numbers outside the table, here 0 and 165, fall back to the whole 16-bit range.
    EXPECT_EQ(GetUnicodeBlockRange(0), "0000..FFFF");
    EXPECT_EQ(GetUnicodeBlockRange(165), "0000..FFFF");
    // The blocks follow each other without gaps or overlaps.
    for (int i = 2; i <= UnicodeBlockCount; ++i)
        EXPECT_GT(UnicodeBlock(i).First, UnicodeBlock(i - 1).Last) << i;
    EXPECT_EQ(UnicodeBlock(1).First, 0);
}

TEST(CharMapTest, ColumnCountFromWidthAndCellSize)
{
    EXPECT_EQ(CharMapColumnCount(600, 20), 26);
    EXPECT_EQ(CharMapColumnCount(610, 20), 27);
    EXPECT_EQ(CharMapColumnCount(60, 20), 1); // narrower than four cells
    EXPECT_EQ(CharMapColumnCount(10, 20), 1);
    // A cell size of 0 still gives one column.
    EXPECT_EQ(CharMapColumnCount(100, 0), 1);
}

TEST(CharMapTest, GridFillsInReadingOrder)
{
    TCharGrid grid;
    grid.Fill(GetUnicodeBlockRange(1), 26);
    // 128 characters in 26 columns need 5 rows, which is 130 cells, so two are left over.
    EXPECT_EQ(grid.Rows(), 5);
    int characters = 0;
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Columns(); ++c)
            characters += grid.Code(c, r) >= 0;
    EXPECT_EQ(characters, 128);
    EXPECT_EQ(grid.Cell(0, 0), QString(QChar(0)));
    // The column comes first, then the row: 2 * 26 + 1 = 53.
    EXPECT_EQ(grid.Code(1, 2), 53);
    EXPECT_EQ(grid.Cell(25, 4), " "); // the last row is padded with blanks
    EXPECT_EQ(grid.Code(25, 4), -1);

    // A surrogate block only has empty cells; they still take their place.
    grid.Fill(QStringLiteral("D7FE..D801"), 4);
    EXPECT_EQ(grid.Cell(0, 0), QString(QChar(0xD7FE)));
    EXPECT_EQ(grid.Cell(2, 0), "");
    EXPECT_EQ(grid.Code(3, 0), -1);
    for (int b = 1; b <= UnicodeBlockCount; ++b) {
        if (UnicodeBlock(b).First != 0xD800)
            continue;
        grid.Fill(GetUnicodeBlockRange(b), 30);
        for (int r = 0; r < grid.Rows(); ++r)
            for (int c = 0; c < grid.Columns(); ++c)
                EXPECT_EQ(grid.Code(c, r), -1);
    }
    // A range that cannot be read empties the grid instead of keeping the cells of the last fill.
    grid.Fill(QStringLiteral("bad"), 4);
    EXPECT_EQ(grid.CellCount(), 0);
}

TEST(CharMapTest, CodeText)
{
    EXPECT_EQ(CharCodeText(0xC4), "196/$00C4");
    EXPECT_EQ(CharCodeText(0xFFFD), "65533/$FFFD");
}

} // namespace
