/*
 * Checks how a page layout passes between the values a user edits and the record a job stores, and
 * what is worked out from it: cards on a page, their automatic positions, the totals shown for
 * multi-matrix pages and the paths of article files. The mapping, card and path tests call free
 * functions on plain values and compare the results with worked tables. The label test needs a
 * job, so it runs on the output fixture and turns on switches of one layout in sequence; its later
 * readings build on the switches set before them.
 */
#include "output/print_layout.h"

#include "model/bm_job.h"
#include "output/output_device.h"
#include "output/output_fixture.h"

namespace lx::test {
namespace {

TEST(PrintLayoutMapping, EditsAndRecordMapBothWaysForEveryKind)
{
    TPrinterLayout record;
    record.MaterialWidth = 21000;
    record.MaterialLength = 29700;
    record.BorderLeft = 1;
    record.BorderTop = 2;
    record.BorderRight = 3;
    record.BorderBottom = 4;
    record.RowDistance = 5;
    record.ColDistance = 6;
    record.XOffset = 7;
    record.YOffset = 8;
    record.MultiMatrixPos = 9; // not an edit: stays
    for (std::uint8_t kind = 0; kind <= 5; ++kind) {
        TPrinterLayout back = record;
        // Three values are cleared in the copy, so equality holds only if LayoutFromEdits writes
        // them back; a field it left out would stay 0. MultiMatrixPos comes through in the copy
        // itself.
        back.MaterialWidth = back.BorderLeft = back.XOffset = 0;
        LayoutFromEdits(back, EditsFromLayout(record, kind), kind);
        EXPECT_EQ(back, record) << int(kind);
    }
    // What the user sees on the printer for a layout turned by 90 degrees.
    TLayoutEdits e;
    e.MaterialWidth = 100;
    e.MaterialLength = 200;
    e.BorderLeft = 1;
    e.BorderTop = 2;
    e.BorderRight = 3;
    e.BorderBottom = 4;
    e.RowDistance = 5;
    e.ColDistance = 6;
    e.XOffset = 7;
    e.YOffset = 8;
    struct Case {
        std::uint8_t kind;
        std::array<std::int32_t, 10> record; // width length left top right bottom row col x y
    };
    // Kinds 3 and 5 swap width with length, rows with columns and X with Y, and move the borders
    // round by one side. For kind 3 the record's left takes the edit's bottom (4), its top the
    // left (1), its right the top (2) and its bottom the right (3); kind 5 goes the other way
    // round. Kind 4 exchanges opposite borders and keeps the rest.
    const Case cases[] = {
        {0, {100, 200, 1, 2, 3, 4, 5, 6, 7, 8}},
        {1, {100, 200, 1, 2, 3, 4, 5, 6, 7, 8}},
        {3, {200, 100, 4, 1, 2, 3, 6, 5, 8, 7}},
        {4, {100, 200, 3, 4, 1, 2, 5, 6, 7, 8}},
        {5, {200, 100, 2, 3, 4, 1, 6, 5, 8, 7}},
    };
    for (const Case &c : cases) {
        TPrinterLayout l;
        LayoutFromEdits(l, e, c.kind);
        const std::array<std::int32_t, 10> got = {l.MaterialWidth, l.MaterialLength, l.BorderLeft, l.BorderTop,
                                                  l.BorderRight, l.BorderBottom, l.RowDistance, l.ColDistance,
                                                  l.XOffset, l.YOffset};
        EXPECT_EQ(got, c.record) << int(c.kind);
    }
}

TEST(PrintLayoutCards, CardsOnAPage)
{
    struct Case {
        std::int32_t page, card, outer, inner, expected;
    };
    // The outer margin counts on both sides, the inner one between cards: three cards need 100 + 3
    // x 1000 + 2 x 100 + 100 = 3400, so 3500 holds 3 and 3300 holds 2. A card width of 0 gives 0
    // cards, and an outer margin of 1 already keeps a card as wide as the page off it.
    const Case cases[] = {
        {3500, 1000, 0, 0, 3}, {3300, 1000, 100, 100, 2}, {3500, 1000, 100, 100, 3}, {3500, 1000, 100, 200, 2},
        {3500, 0, 0, 0, 0},    {100, 1000, 0, 0, 0},      {1000, 1000, 1, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardsOnPage(c.page, 5000, c.card, 1000, c.outer, c.inner).Across, c.expected)
            << c.page << " " << c.card << " " << c.outer << " " << c.inner;
    EXPECT_EQ(CardsOnPage(3500, 5000, 1000, 1000, 0, 0).Down, 5);
}

TEST(PrintLayoutCards, AutomaticPositions)
{
    TAutoPositionInput in;
    in.Count = 3;
    in.Across = 2;
    in.Down = 2;
    in.CardWidth = 1000;
    in.CardLength = 500;
    in.PageWidth = 3000;
    in.PageLength = 2000;
    in.Outer = 100;
    in.Inner = 50;
    in.HeaderHeight = 300;
    // The second column starts at 100 + 1000 + 50 = 1150. The first row lies below header and
    // margin at 300 + 100 = 400; with Across 2 the third card wraps to 400 + 500 + 50 = 950.
    EXPECT_EQ(AutoPositions(AutoPositionMode::LeftWithMargin, in),
              (std::vector<TPoint>{{100, 400}, {1150, 400}, {100, 950}}));
    // Gaps (3000 - 2000) div 3 = 333 and (2000 - 300 - 1000) div 3 = 233.
    EXPECT_EQ(AutoPositions(AutoPositionMode::Distributed, in),
              (std::vector<TPoint>{{333, 533}, {1666, 533}, {333, 1266}}));
    // 3 columns of a 3000 page; one row: free (2000 - 300 - 500) div 2 = 600 above.
    EXPECT_EQ(AutoPositions(AutoPositionMode::CentredBlock, in),
              (std::vector<TPoint>{{0, 900}, {1000, 900}, {2000, 900}}));
    in.PageWidth = 3500; // three and a half cards: a quarter card each side
    in.HeaderHeight = 0;
    in.PageLength = 500;
    EXPECT_EQ(AutoPositions(AutoPositionMode::CentredBlock, in),
              (std::vector<TPoint>{{250, 0}, {1250, 0}, {2250, 0}}));
    in.Count = 0;
    EXPECT_TRUE(AutoPositions(AutoPositionMode::LeftWithMargin, in).empty());
}

class PrintLayoutJobTest : public OutputFixture {};

TEST_F(PrintLayoutJobTest, PageLabelsShowTheRasterOfAMultiMatrixPage)
{
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.MaterialWidth = 60000; // 2 x 1 plates of 300 x 200 mm
    l.MaterialLength = 20000;
    l.MatrixPerPageX = 2;
    l.MatrixPerPageY = 3;
    l.MultiMatrixPos = 4;
    TLayoutInfoTexts t = LayoutInfoTexts(*CurrentJob, TCardFit{2, 3});
    EXPECT_TRUE(t.MaterialMax.endsWith(QStringLiteral("2")));
    EXPECT_EQ(t.PageMax, t.MaterialMax); // no multi-matrix: the material's
    SetMultiMatrixSwitch(l, true);
    t = LayoutInfoTexts(*CurrentJob, TCardFit{2, 3});
    EXPECT_TRUE(t.PageMax.endsWith(QStringLiteral("8"))) << t.PageMax.toStdString(); // 4 positions x 2
    EXPECT_TRUE(t.PageInXInY.contains(QStringLiteral("2 / "))) << t.PageInXInY.toStdString();
    EXPECT_TRUE(t.PageInXInY.endsWith(QStringLiteral("3")));
    // PageMax now counts the full 2 x 3 raster instead of the 4 set positions, while PagePlates
    // stays at 4 positions x 2 plates = 8.
    SetAutoGridSwitch(l, true);
    t = LayoutInfoTexts(*CurrentJob, TCardFit{2, 3});
    EXPECT_TRUE(t.PageMax.endsWith(QStringLiteral("12"))); // 2 x 3 raster x 2
    EXPECT_EQ(t.PagePlates, QStringLiteral("8"));
}

TEST(ProductionArticleTest, NamePartsMayNotLeaveTheFolder)
{
    EXPECT_EQ(ProductionArticlePath(QStringLiteral("/d/Artikel"), QStringLiteral("FG"), QStringLiteral("123"),
                                    QStringLiteral("01"), QStringLiteral("ALU"), QStringLiteral(".qxf")),
              QStringLiteral("/d/Artikel/FG 123 - 01 ALU.qxf"));
    // A separator or a parent step in a name part would change the folder the file lands in. The
    // refusal shows as an empty path, which a caller has to test before using it.
    for (const char *bad : {"../x", "a/b", "a\\b", ".."})
        EXPECT_TRUE(ProductionArticlePath(QStringLiteral("/d/Artikel"), QStringLiteral("FG"), QString::fromLatin1(bad),
                                          QStringLiteral("01"), QStringLiteral("ALU"), QStringLiteral(".pa"))
                        .isEmpty())
            << bad;
}

} // namespace
} // namespace lx::test
