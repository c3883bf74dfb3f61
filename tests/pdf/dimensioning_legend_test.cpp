#include "pdf/dimensioning_legend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "settings/program_texts.h"
#include "support/xlsx_test_workbook.h"

namespace lx::test {
namespace {

class DimensioningLegendTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        LanguagePropertyDialog().SetShowTextIds(false);
    }
};

TEST_F(DimensioningLegendTest, RowsMemoAndFreeKeysComeFromThePapersColumns)
{
    // A4-H with every column, A3-Q without its "T-" column; "X-A4-H" twice (the last counts).
    const QString file = LegendWorkbook(temp.path(), true);
    ASSERT_TRUE(WriteTestWorkbook(file, {
        {"Schlüssel", "I-A4-H", "X-A4-H", "Y-A4-H", "T-A4-H", "b-A4-H", "h-A4-H", "X-A4-H", "I-A3-Q", "X-A3-Q", "Y-A3-Q"},
        {"firma", "Muster GmbH", "1", "20", "4", "", "", "10", "Groß", "30", "40"},
        {"#memo", "", "", "150", "3", "80", "40", "120", "", "", ""},
        {"#date", "nie", "", "30", "3", "", "", "10", "", "5", "6"},
        {"", "verloren", "", "1", "1", "", "", "1", "", "", ""},
        {"kaputt", "X fehlt", "", "40", "3", "", "", "zehn", "", "", ""},
    }));
    std::vector<TLegendRow> grid;
    TLegendMemo memo;
    ASSERT_TRUE(LoadLegend(file, 0, grid, memo));
    ASSERT_EQ(grid.size(), 6u);
    EXPECT_EQ(grid[1].Key, "firma");
    EXPECT_EQ(grid[1].Text, "Muster GmbH");
    EXPECT_EQ(grid[1].X, "10");
    EXPECT_EQ(grid[1].Y, "20");
    EXPECT_EQ(grid[1].Size, "4");
    EXPECT_TRUE(grid[2].Key.isEmpty()) << "the #memo row stays as it was";
    EXPECT_EQ(memo.X, "120");
    EXPECT_EQ(memo.Y, "150");
    EXPECT_EQ(memo.Size, "3");
    EXPECT_EQ(memo.Width, "80");
    EXPECT_EQ(memo.Height, "40");
    EXPECT_EQ(grid[3].Key, LanguagePropertyDialog().GetText(38886));
    EXPECT_EQ(grid[3].Key, "Datum");
    EXPECT_TRUE(grid[3].Text.isEmpty());
    EXPECT_TRUE(grid[4].Key.isEmpty());

    // Drawn: only rows with a key and numbers for X and Y, in 1/100 mm.
    grid[3].Text = "14.12.2026";
    std::vector<TLegendText> texts = LegendTexts(grid);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "Muster GmbH");
    EXPECT_EQ(texts[0].X, 1000);
    EXPECT_EQ(texts[0].Y, 2000);
    EXPECT_EQ(texts[0].Size, 400);
    EXPECT_EQ(texts[1].Text, "14.12.2026");

    // Another paper: a typed text survives where the sheet has none; the
    // missing size column leaves the size empty.
    grid[1].Text = "getippt";
    ASSERT_TRUE(LoadLegend(file, 3, grid, memo));
    EXPECT_EQ(grid[1].Text, "Groß");
    EXPECT_EQ(grid[1].X, "30");
    EXPECT_TRUE(grid[1].Size.isEmpty());
    texts = LegendTexts(grid);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].Size, 0);

    // A missing workbook changes nothing.
    const std::vector<TLegendRow> before = grid;
    EXPECT_FALSE(LoadLegend(LegendWorkbook(temp.path(), false), 0, grid, memo));
    EXPECT_EQ(grid.size(), before.size());
}

} // namespace
} // namespace lx::test
