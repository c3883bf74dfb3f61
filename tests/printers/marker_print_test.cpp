// The arithmetic and bookkeeping of the two-colour runs: turns to wind,
// the transport's command line, the diameter cell, and stepping through the
// rows and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "printers/marker_print.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

namespace lx::test {
namespace {

TEST(MarkerPrintTurns, TotalLengthAndDiameterGiveTwoToFiveTurns)
{
    struct Case {
        double total;
        int diameter;
        int korr;
        int turns;
    };
    // x = total / (d x 100 x pi)
    auto forX = [](double x, int d) { return std::int32_t(std::lround(x * d * 100 * std::numbers::pi)); };
    const Case cases[] = {
        {4000, 10, 35, 2},              // x 1.27: 1, limited to 2
        {8000, 10, 35, 3},              // x 2.55
        {20000, 10, 35, 5},             // x 6.37: limited to 5
        {double(forX(3.30, 10)), 10, 35, 3},
        {double(forX(3.40, 10)), 10, 35, 4},
        {double(forX(3.30, 10)), 10, 25, 4}, // a smaller correction rounds up sooner
        {double(forX(4.10, 7)), 7, 0, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " / " << c.diameter << " mm, korr " << c.korr);
        EXPECT_EQ(RolamTurns(std::int32_t(c.total), c.diameter, c.korr), c.turns);
    }
    EXPECT_EQ(RolamTurnsCommand(2), QByteArray("HMCA--r02"));
    EXPECT_EQ(RolamTurnsCommand(5), QByteArray("HMCA--r05"));
}

TEST(MarkerPrintTurns, CommandsAreFramedWithSohEtbAndCrLf)
{
    EXPECT_EQ(RolamCommandLine("HAST--r"), QByteArray("\x01" "HAST--r" "\x17\r\n"));
    EXPECT_EQ(RolamCommandLine(RolamTurnsCommand(3)), QByteArray("\x01" "HMCA--r03" "\x17\r\n"));
}

class MarkerRows : public ::testing::Test {
protected:
    void SetUp() override { ResetTextList(TextList(), {}); }
    void TearDown() override { ResetTextList(TextList(), {}); }
    // rows data rows; "*" in front of the marked ones.
    static void Fill(int rows, std::initializer_list<int> marked = {}, int diameterColumn = 2,
                     std::initializer_list<const char *> diameters = {})
    {
        TTextListGrid &g = TextList();
        g.SetSize(3, rows + 1);
        for (int r = 1; r <= rows; ++r) {
            g.SetCell(0, r, QString::number(r));
            g.SetCell(1, r, QStringLiteral("K%1").arg(r));
        }
        for (int r : marked)
            g.SetCell(0, r, QStringLiteral("*") + QString::number(r));
        int r = 1;
        for (const char *d : diameters)
            g.SetCell(diameterColumn, r++, QString::fromUtf8(d));
    }
};

TEST_F(MarkerRows, DiameterCellIsAWholeNumberOrSixMillimetres)
{
    Fill(4, {}, 2, {"7", "7,5", "", " 12 "});
    EXPECT_EQ(GetTextListDiameter(1, 2), 700);
    EXPECT_EQ(GetTextListDiameter(2, 2), 600);
    EXPECT_EQ(GetTextListDiameter(3, 2), 600);
    EXPECT_EQ(GetTextListDiameter(4, 2), 1200);
    EXPECT_FALSE(WholeNumberCell(QStringLiteral("7.5")));
    EXPECT_EQ(EffectiveDiameterControlMode(1), 1);
    for (std::uint8_t m : {0, 2, 3, 7})
        EXPECT_EQ(EffectiveDiameterControlMode(m), 0) << int(m);
}

TEST_F(MarkerRows, MarkedRowsAreFoundForwardAndBack)
{
    Fill(6, {2, 5});
    TMarkerRowState s;
    s.RowMode = 2;
    EXPECT_EQ(s.NextMarkedRow(true), 2);
    s.Row = 2;
    EXPECT_EQ(s.NextMarkedRow(false), 5);
    s.Row = 5;
    EXPECT_EQ(s.NextMarkedRow(false), 7); // one past the last row
    s.FirstRow = 2;
    s.Row = 5;
    EXPECT_EQ(s.PrevMarkedRow(), 2);
    EXPECT_EQ(s.PrevMarkedRow(), 2); // at 0 the first row
}

TEST_F(MarkerRows, AdvanceAndSteppingFollowTheCopies)
{
    Fill(3);
    TMarkerRowState s;
    s.RowMode = 1;
    s.FirstRow = s.Row = 1;
    s.LastRow = 3;
    s.Copies = s.CopiesLeft = 2;
    // Printing order: (row, copy number)
    std::vector<std::pair<int, int>> order;
    while (s.Row <= s.LastRow) {
        order.emplace_back(s.Row, s.Copies - s.CopiesLeft + 1);
        s.Advance();
    }
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}));

    // Back from the end: the last copy of row 3, then its first copy, then row 2's last.
    struct Step {
        bool back;
        bool moved;
        int row, copy;
    };
    const Step steps[] = {
        {true, true, 3, 2}, {true, true, 3, 1}, {true, true, 2, 2}, {false, true, 3, 1},
        {false, true, 3, 2}, {false, false, 3, 2}, {true, true, 3, 1},
    };
    for (const Step &st : steps) {
        const bool moved = st.back ? s.StepBack() : s.StepForward();
        EXPECT_EQ(moved, st.moved);
        EXPECT_EQ(s.Row, st.row);
        EXPECT_EQ(s.Copies - s.CopiesLeft + 1, st.copy);
    }
    // The run's first label has nothing before it.
    s.Row = 1;
    s.CopiesLeft = s.Copies;
    EXPECT_FALSE(s.StepBack());
    EXPECT_EQ(s.Row, 1);
}

TEST_F(MarkerRows, SteppingInMarkedModeSkipsUnmarkedRows)
{
    Fill(6, {2, 5});
    TMarkerRowState s;
    s.RowMode = 2;
    s.FirstRow = 2;
    s.LastRow = 6;
    s.Row = 5;
    EXPECT_TRUE(s.StepBack());
    EXPECT_EQ(s.Row, 2);
    EXPECT_FALSE(s.StepBack());
    EXPECT_TRUE(s.StepForward());
    EXPECT_EQ(s.Row, 5);
    EXPECT_FALSE(s.StepForward());
}

} // namespace
} // namespace lx::test
