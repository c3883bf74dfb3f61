#include "texts_test_support.h"

#include "texts/text_list_tools.h"

using namespace lx;

namespace {

using TextListToolsTest = lx::test::TextsTest;
using Cells = std::vector<std::pair<int, int>>;

TEST_F(TextListToolsTest, SearchWalksFromTheCurrentCellAndComparesItLast)
{
    FillList({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    Cells visited;
    const auto visit = [&](int c, int r) { visited.emplace_back(c, r); };

    // From the last cell forward the walk starts again at (1, 1).
    TextList().SetCurrentCell(2, 3);
    EXPECT_TRUE(SearchTextListCells(QStringLiteral("A"), false, true, visit));
    EXPECT_EQ(visited, (Cells{{1, 1}}));
    EXPECT_EQ(std::make_pair(TextList().CurrentCol(), TextList().CurrentRow()), std::make_pair(1, 1));

    // A text only in the current cell is found after every other cell.
    visited.clear();
    TextList().SetCurrentCell(2, 2);
    EXPECT_TRUE(SearchTextListCells(QStringLiteral("d"), true, true, visit));
    EXPECT_EQ(visited, (Cells{{1, 3}, {2, 3}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(std::make_pair(TextList().CurrentCol(), TextList().CurrentRow()), std::make_pair(2, 2));

    // Backward: along the row to column 1, then the previous row from its end,
    // from row 1 to the last row.
    visited.clear();
    TextList().SetCurrentCell(1, 1);
    EXPECT_FALSE(SearchTextListCells(QStringLiteral("zz"), false, false, visit));
    EXPECT_EQ(visited, (Cells{{2, 3}, {1, 3}, {2, 2}, {1, 2}, {2, 1}, {1, 1}}));
    EXPECT_EQ(std::make_pair(TextList().CurrentCol(), TextList().CurrentRow()), std::make_pair(1, 1));
}

TEST_F(TextListToolsTest, CellTestsIgnoreTheCaseOfAToZOnly)
{
    struct Case {
        const char *cell, *text;
        bool whole, expected;
    } cases[] = {
        {"Abc", "aBC", true, true},      {"xAbcx", "abc", true, false}, {"xAbcx", "abc", false, true},
        {"Größe", "GRÖSSE", false, false}, {"Größe", "gRöß", false, true}, {"ä", "Ä", true, false},
        {"anything", "", false, false},  {"", "", true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellMatchesSearch(QString::fromUtf8(c.cell), QString::fromUtf8(c.text), c.whole), c.expected)
            << c.cell << " / " << c.text << " whole " << c.whole;
}

TEST_F(TextListToolsTest, ReplaceAllFindsWithoutCaseButReplacesOnlyWhatWasTyped)
{
    FillList({{"AB ab", "AB"}, {"xaby", "none"}});
    EXPECT_EQ(ReplaceAllInTextList(QStringLiteral("ab"), QStringLiteral("x"), false), 2);
    EXPECT_EQ(TextList().Cell(1, 1), "AB x");
    // Found without case, but no occurrence as typed: unchanged and not counted.
    EXPECT_EQ(TextList().Cell(2, 1), "AB");
    EXPECT_EQ(TextList().Cell(1, 2), "xxy");
    EXPECT_EQ(TLSaveList().Cell(1, 1), "AB x");

    // Whole cell: the cell "AB" is the search text without regard to case.
    EXPECT_EQ(ReplaceAllInTextList(QStringLiteral("ab"), QStringLiteral("neu"), true), 1);
    EXPECT_EQ(TextList().Cell(2, 1), "neu");
    EXPECT_EQ(TextList().Cell(1, 1), "AB x");

    // An empty search text would pass every cell: nothing changes.
    const TTextListGrid before = TextList();
    EXPECT_EQ(ReplaceAllInTextList(QString(), QStringLiteral("x"), false), 0);
    EXPECT_EQ(ReplaceAllInTextList(QString(), QStringLiteral("x"), true), 0);
    EXPECT_EQ(TextList(), before);
}

TEST_F(TextListToolsTest, ReplaceInTheSelectionViewReachesTheFullList)
{
    FillList({{"keep"}, {"ab"}, {"keep ab"}, {"ab"}});
    MarkTextListRow(2);
    MarkTextListRow(4);
    SetTextListSelectionView(true);
    ASSERT_EQ(TextList().RowCount(), 3);
    EXPECT_EQ(ReplaceAllInTextList(QStringLiteral("ab"), QStringLiteral("cd"), false), 2);
    // Row 3 of the full list was not shown and stays.
    EXPECT_EQ(Column(TLSaveList(), 1), (QStringList{"keep", "cd", "keep ab", "cd"}));
    SetTextListSelectionView(false);
    EXPECT_EQ(Column(TextList(), 1), (QStringList{"keep", "cd", "keep ab", "cd"}));
}

TEST_F(TextListToolsTest, SeparatorsAreCleanedWithBlanksTrimmedOnlyWhenAsked)
{
    EXPECT_EQ(SeparatorOf(SeparatorChoice::Individual, QStringLiteral(" | ")), " | ");
    EXPECT_EQ(SeparatorOf(SeparatorChoice::Tab, QStringLiteral("x")), "\t");
    EXPECT_EQ(SeparatorOf(SeparatorChoice::TwoTabs, QString()), "\t\t");
    EXPECT_EQ(SeparatorOf(SeparatorChoice::LineFeed, QString()), "\n");

    FillList({{"a | b", "  c  "}, {"", " x\ty\t "}});
    EXPECT_EQ(ClearSeparatorsInTextList(QStringLiteral(" | "), false), 1);
    EXPECT_EQ(TextList().Cell(1, 1), "ab");
    EXPECT_EQ(TextList().Cell(2, 1), "  c  ");
    EXPECT_EQ(TLSaveList().Cell(1, 1), "ab");

    // Blanks first (spaces only), then the separator.
    EXPECT_EQ(ClearSeparatorsInTextList(QStringLiteral("\t"), true), 2);
    EXPECT_EQ(TextList().Cell(2, 1), "c");
    EXPECT_EQ(TextList().Cell(2, 2), "xy");
    // An empty separator removes nothing.
    EXPECT_EQ(ClearSeparatorsInTextList(QString(), false), 0);
    EXPECT_EQ(TextList().Cell(1, 2), "");
}

TEST_F(TextListToolsTest, CleaningTheSelectionViewLeavesUnchangedFieldsOfTheFullList)
{
    // The view shows the expanded text; an untouched cell must keep its field.
    FillList({{"@#TEXT0_wert#@", "a | b"}});
    MarkTextListRow(1);
    SetTextListSelectionView(true);
    ASSERT_EQ(TextList().Cell(1, 1), "wert");
    EXPECT_EQ(ClearSeparatorsInTextList(QStringLiteral(" | "), true), 1);
    EXPECT_EQ(TLSaveList().Cell(1, 1), "@#TEXT0_wert#@");
    EXPECT_EQ(TLSaveList().Cell(2, 1), "ab");
}

TEST_F(TextListToolsTest, TextContentListHasAColumnPerTextObject)
{
    const auto text = [this](std::uint32_t flags, QStringList lines, bool marked) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->TextFlags.Bits = flags;
        o->Lines = std::move(lines);
        o->Marked = marked;
        job.AddObject(std::move(o));
    };
    text(2, {"fest", "zweite"}, false);
    text(1, {"v1", "v2", "v3"}, true);
    text(2, {"markiert"}, true);
    TTextListGrid grid;
    FillTextContentGrid(job, false, grid);
    ASSERT_EQ(grid.ColCount(), 4);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(Column(grid, 1), (QStringList{"fest", "", ""}));
    EXPECT_EQ(Column(grid, 2), (QStringList{"v1", "v2", "v3"}));
    EXPECT_EQ(grid.Cell(0, 3), "3");
    FillTextContentGrid(job, true, grid);
    ASSERT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cell(2, 1), "markiert");
}

} // namespace
