/*
 * Checks the geometry of card cutting lines, label and card frames, print marks, header line
 * names, position tabs and inner frames against exact coordinates. The generator tests feed edges
 * straight into a line generator and turn its point list into cut pieces, which are then compared
 * by position, length and number. The frame tests instead set options and layout, call one of the
 * functions that add objects to the current job, and read the new objects back from it. A line
 * generator remembers edges it has cut, and the shared card line state remembers print marks, so
 * fresh generators, clearing and the order of calls affect what is added.
 */
#include <algorithm>
#include <set>

#include "output/sheet_fixture.h"

namespace lx::test {
namespace {

using Piece = std::pair<std::int32_t, std::int32_t>; // a cut from, to

// The cuts of a horizontal point list: each line point after a move.
std::vector<Piece> Cuts(const std::vector<TPolyPoint> &points, bool vertical = false)
{
    std::vector<Piece> r;
    // Starts at the second point because a piece runs from the point before it. A point whose flag
    // is not 1 only moves, so the jump to it yields no piece: (0, 500) as a move and (1000, 500)
    // as a line give the single piece 0 to 1000. An empty list gives no pieces.
    for (std::size_t k = 1; k < points.size(); ++k)
        if (points[k].Flag == 1)
            r.emplace_back(vertical ? points[k - 1].Y : points[k - 1].X, vertical ? points[k].Y : points[k].X);
    return r;
}

// Puts the smaller end first and drops the order of the pieces, so lines cut from opposite ends
// compare equal. A multiset keeps duplicates, so a piece cut twice still differs from one cut
// once.
std::multiset<Piece> Normalised(const std::vector<Piece> &cuts)
{
    std::multiset<Piece> r;
    for (auto [a, b] : cuts)
        r.emplace(std::min(a, b), std::max(a, b));
    return r;
}

TEST(CardLineTest, BridgedLineWithTheDefaultsCutsTenPiecesBetweenItsOverlaps)
{
    TCardLineGenerator g;
    std::vector<TPolyPoint> points;
    std::uint8_t dir = 0;
    // The direction is passed as a variable because the call changes it, unlike the plain value
    // given to AddVertical.
    g.AddHorizontal(0, 10000, 500, {0, 500}, {10000, 500}, BridgedLine, points, dir);
    EXPECT_EQ(dir, 1); // flips for the next line
    const std::vector<Piece> cuts = Cuts(points);
    // Two overlaps of 50 around the end nodes plus ten long pieces. The pieces and the nine
    // bridges between them fill 75 to 9925: 10 * 940 + 9 * 50 = 9850. A further bridge of 50
    // separates them from the overlap at each end.
    ASSERT_EQ(cuts.size(), 12u);
    EXPECT_EQ(cuts.front(), Piece(-25, 25)); // overlap at the start
    EXPECT_EQ(cuts.back(), Piece(9975, 10025));
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(cuts[k].second - cuts[k].first, 940) << k;
        // Each start lies one piece and one bridge further on, 940 + 50 = 990: 75, 1065, 2055 and
        // so on up to 8985, which ends at 9925.
        EXPECT_EQ(cuts[k].first, 75 + 990 * (k - 1)) << k;
    }
    EXPECT_EQ(cuts[10].second, 9925);
    for (const TPolyPoint &p : points)
        EXPECT_EQ(p.Y, 500);

    // The same line from the other end cuts the same pieces.
    TCardLineGenerator back;
    std::vector<TPolyPoint> reverse;
    std::uint8_t one = 1;
    // Uses its own generator, as the first one has already cut this edge and would skip it. The
    // ends are swapped and the direction is 1, so cutting begins past the far node, at 10000 + 25.
    back.AddHorizontal(10000, 0, 500, {10000, 500}, {0, 500}, BridgedLine, reverse, one);
    EXPECT_EQ(reverse.front().X, 10025);
    EXPECT_EQ(Normalised(Cuts(reverse)), Normalised(cuts));
}

TEST(CardLineTest, LinesWithoutRoomForACutAreDrawnPlain)
{
    struct Case {
        std::int32_t length, distance, bridge;
    };
    // The first two lines are too short: half an overlap and a bridge at each end already need 2 *
    // (25 + 50) = 150. The last two are long enough, but their distance is zero or negative, and
    // distance plus bridge comes to 0.
    for (const Case c : {Case{100, 1000, 50}, Case{60, 1000, 50}, Case{5000, 0, 0}, Case{5000, -50, 50}}) {
        // A new generator for each case, because the last two cases describe the same edge.
        TCardLineGenerator g;
        g.Settings.Distance = c.distance;
        g.Settings.Bridge = c.bridge;
        std::vector<TPolyPoint> points;
        g.AddVertical(0, c.length, 7, {7, 0}, {7, c.length}, BridgedLine, points, 0);
        ASSERT_EQ(points.size(), 2u) << c.length << " " << c.distance;
        EXPECT_EQ(Cuts(points, true), (std::vector<Piece>{{0, c.length}}));
    }
}

TEST(CardLineTest, TwoByTwoGridCutsEverySharedEdgeAndNodeOnce)
{
    // One generator serves all four cells; its memory of earlier edges is what keeps the four
    // inner edges from being cut again by the neighbouring cell.
    TCardLineGenerator g;
    std::vector<TPolyPoint> points;
    const std::int32_t s = 10000;
    int horizontalCalls = 0;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            const std::int32_t x = c * s, y = r * s;
            std::uint8_t dir = 0;
            g.AddHorizontal(x, x + s, y, {x, y}, {x + s, y}, BridgedLine, points, dir);
            g.AddHorizontal(x, x + s, y + s, {x, y + s}, {x + s, y + s}, BridgedLine, points, dir);
            g.AddVertical(y, y + s, x, {x, y}, {x, y + s}, BridgedLine, points, 0);
            g.AddVertical(y, y + s, x + s, {x + s, y}, {x + s, y + s}, BridgedLine, points, 0);
            horizontalCalls += 2;
        }
    }
    int overlaps = 0, longCuts = 0;
    std::vector<TPolyPoint> line;
    for (std::size_t k = 1; k < points.size(); ++k) {
        if (points[k].Flag != 1)
            continue;
        // Each cut runs along one axis, so one of the two differences is 0 and the sum is the
        // length.
        const std::int32_t len = std::abs(points[k].X - points[k - 1].X) + std::abs(points[k].Y - points[k - 1].Y);
        if (len == 50)
            ++overlaps;
        else if (len == 940)
            ++longCuts;
    }
    // 12 distinct edges of 10 cuts each; 9 nodes, each overlapped once per axis.
    EXPECT_EQ(horizontalCalls, 8);
    EXPECT_EQ(longCuts, 12 * 10);
    EXPECT_EQ(overlaps, 18);
}

class FrameTest : public SheetFixture {
protected:
    // Returns pointers to objects the job still owns, so they must not be used after those objects
    // are removed.
    std::vector<const TBMObject *> Named(const QString &name) const
    {
        std::vector<const TBMObject *> r;
        for (const auto &o : CurrentJob->Objects())
            if (o->Name == name)
                r.push_back(o.get());
        return r;
    }
    // Counts the generated objects in the whole job, not just those of the last call, so totals
    // build up until they are removed.
    int Added() const
    {
        return int(std::count_if(CurrentJob->Objects().begin(), CurrentJob->Objects().end(),
                                 [](const auto &o) { return o->Generated != 0; }));
    }
};

TEST_F(FrameTest, GridLabelFramesAreOneObjectCuttingSharedEdgesOnce)
{
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    // Without gaps the neighbouring labels touch and have edges in common, which is the case under
    // test.
    l.ColDistance = l.RowDistance = 0;
    l.MaterialWidth = Left + 2 * PlateW + 1000;
    l.MaterialLength = Top + 2 * PlateH + 2000;
    Page(1, 4);
    AddLabelFrames(*CurrentJob, SheetMatrix, 4, TFrameContext());
    const auto frames = Named(QStringLiteral("BORDERFRAME"));
    ASSERT_EQ(frames.size(), 1u);
    // Read by X, the three columns give pieces with equal ends, so they only count here; their
    // positions are checked from the points below. Each line takes two points, so line k starts at
    // point 2 * k.
    const std::vector<Piece> h = Cuts(frames[0]->Points);
    // Plain lines: 3 rows across both cells, then 3 columns down both.
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(Normalised({h[0], h[1], h[2]}), Normalised({{Left, Left + 2 * PlateW}, {Left, Left + 2 * PlateW}, {Left, Left + 2 * PlateW}}));
    EXPECT_EQ(frames[0]->Points[0].Y, Top);
    EXPECT_EQ(frames[0]->Points[4].Y, Top + 2 * PlateH);
    // Columns from right to left.
    EXPECT_EQ(frames[0]->Points[6].X, Left + 2 * PlateW);
    EXPECT_EQ(frames[0]->Points[8].X, Left + PlateW);
    EXPECT_EQ(frames[0]->Points[10].X, Left);
    EXPECT_EQ(frames[0]->XL, Left);
    EXPECT_EQ(frames[0]->YR, Top + 2 * PlateH);
    EXPECT_EQ(frames[0]->EngraveMode, 3);
}

TEST_F(FrameTest, CornerMarksAndTheRowsDownTheSides)
{
    options->PrintPageMarksShape = 1;
    options->PrintPageMarkSizes[0] = 300;
    options->PrintPageMarksDirection = 0;
    options->UseDegrid = false;
    CurrentJob->BorderAllowance = 500;
    struct Case {
        bool fixedY;
        std::int32_t fixedYDistance;
        bool useNoInY;
        std::int32_t noInY;
        std::vector<std::array<std::int32_t, 4>> marks; // x1 y1 x2 y2
    };
    // Marks of 300 set in by the allowance of 500: the far row starts at 10000 - 500 - 300 = 9200.
    // The right marks run from 19500 back to 19200, so their XL is greater than their XR.
    const std::vector<std::array<std::int32_t, 4>> corners = {
        {500, 9200, 800, 9500}, {19500, 9200, 19200, 9500}, {500, 500, 800, 800}, {19500, 500, 19200, 800}};
    auto with = [&](std::vector<std::array<std::int32_t, 4>> extra) {
        auto r = corners;
        r.insert(r.end(), extra.begin(), extra.end());
        return r;
    };
    // With four rows the span from 500 to 9200 is split in three, 8700 / 3 = 2900, giving extra
    // rows at 3400 and 6300 after the corners. A fixed distance of 3000 counts up from 500 instead
    // and stops at 9500, as 12500 would be off the sheet.
    const Case cases[] = {
        {false, 0, false, 2, corners},
        {false, 0, true, 1, corners}, // fewer than two: corners only
        {false, 0, true, 4, with({{500, 3400, 800, 3700}, {19500, 3400, 19200, 3700}, {500, 6300, 800, 6600}, {19500, 6300, 19200, 6600}})},
        {true, 3000, false, 2,
         {{500, 500, 800, 800}, {19500, 500, 19200, 800}, {500, 3500, 800, 3800}, {19500, 3500, 19200, 3800},
          {500, 6500, 800, 6800}, {19500, 6500, 19200, 6800}, {500, 9500, 800, 9800}, {19500, 9500, 19200, 9800}}},
        {true, 0, false, 2, {{500, 500, 800, 800}, {19500, 500, 19200, 800}}}, // no distance: one row
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixedY << c.fixedYDistance << c.useNoInY << c.noInY);
        options->FixedY = c.fixedY;
        options->FixedYDistance = c.fixedYDistance;
        options->UseFixedNoInY = c.useNoInY;
        options->FixedNoInY = c.noInY;
        const int before = CurrentJob->Count();
        AddPrintMarks(*CurrentJob, 20000, 10000, false, THeaderLineNames());
        std::vector<std::array<std::int32_t, 4>> got;
        for (int k = before; k < CurrentJob->Count(); ++k) {
            const TBMObject &o = CurrentJob->Items(k);
            EXPECT_EQ(o.Name, QLatin1String(PrintMarkerName));
            EXPECT_EQ(o.Kind, ObjectKind::Rectangle);
            EXPECT_EQ(o.Width, 300);
            got.push_back({o.XL, o.YL, o.XR, o.YR});
        }
        // Compares the sequence as well as the values, so the order in which marks are added
        // matters.
        EXPECT_EQ(got, c.marks);
        RemoveGeneratedObjects(SheetMatrix);
    }
}

TEST_F(FrameTest, MultiMatrixMarksListedTwiceAppearOnce)
{
    options->PrintPageMarksShape = 1;
    options->PrintPageMarkSizes[0] = 300;
    options->PrintPageMarksDirection = 0;
    options->UseDegrid = false;
    AddPrintMarks(*CurrentJob, 20000, 10000, true, THeaderLineNames());
    const int once = Added();
    AddPrintMarks(*CurrentJob, 20000, 10000, true, THeaderLineNames());
    EXPECT_EQ(once, 4);
    EXPECT_EQ(Added(), 4);
    // Clears only the memory of placed marks. The first four objects stay in the job, so adding
    // the same marks again brings the total to 8.
    CardLines().ClearPrintMarks();
    AddPrintMarks(*CurrentJob, 20000, 10000, true, THeaderLineNames());
    EXPECT_EQ(Added(), 8);
}

TEST_F(FrameTest, DirectionMarkAndHeaderLine)
{
    options->PrintPageMarksDirection = 1;
    options->PrintPageMarksShape = 1;
    options->PrintPageMarkSizes[0] = 300;
    options->HeadlineHeight = 3000;
    options->HeadlineBCWidth = 2000;
    options->HeadlineObjDistanceX = 500;
    options->UseDegrid = false;
    CurrentJob->BorderAllowance = 0;
    AddPrintMarks(*CurrentJob, 20000, 10000, false, THeaderLineNames{QStringLiteral("a CUT.pdf"), QStringLiteral("a CARD.pdf"), QStringLiteral("out"), true});
    // Header line off: the triangle only, apex at the middle of its top edge.
    EXPECT_EQ(Added(), 5);
    const TBMObject &triangle = CurrentJob->Items(CurrentJob->Count() - 1);
    ASSERT_EQ(triangle.Points.size(), 4u);
    // The base starts at 9850 and the apex lies 150 further on, at the sheet's middle of 10000.
    // The fourth point returns to the first to close the outline.
    const std::int32_t left = (20000 - 300) / 2;
    EXPECT_EQ(triangle.Points[0], (TPolyPoint{left, 300, 0}));
    EXPECT_EQ(triangle.Points[2], (TPolyPoint{left + 150, 0, 1}));
    EXPECT_EQ(triangle.Points[3], (TPolyPoint{left, 300, 1}));
    // The triangle reference points to one of the objects removed here and must not be read
    // afterwards.
    RemoveGeneratedObjects(SheetMatrix);

    CurrentJob->PrintMarksHeaderText = 1;
    AddPrintMarks(*CurrentJob, 20000, 10000, false, THeaderLineNames{QStringLiteral("a CUT.pdf"), QStringLiteral("a CARD.pdf"), QStringLiteral("out"), true});
    int barcodes = 0, texts = 0;
    for (const auto &o : CurrentJob->Objects()) {
        if (!o->Generated || o->Kind != ObjectKind::DataHeader)
            continue;
        EXPECT_EQ(o->Rotation, 1800);
        if (o->FontType == FontKind::Barcode) {
            ++barcodes;
            EXPECT_LE(o->XR, 20000 - 450);
        } else {
            ++texts;
        }
    }
    EXPECT_EQ(barcodes, 4);
    EXPECT_EQ(texts, 2);
}

TEST(HeaderLineNameTest, DropsExtensionAndSideWords)
{
    EXPECT_EQ(HeaderLineFileName(QStringLiteral("/o/Auftrag 7 CARD.pdf"), QStringLiteral(" CUT.pdf")),
              QStringLiteral("Auftrag 7 CUT.pdf"));
    // " CARD" is five characters: what follows it stays.
    EXPECT_EQ(HeaderLineFileName(QStringLiteral("/o/Auftrag 7 CARD-2.pdf"), QStringLiteral(" CUT.pdf")),
              QStringLiteral("Auftrag 7-2 CUT.pdf"));
    EXPECT_EQ(HeaderLineFileName(QStringLiteral("/o/Job CUT.pdf"), QStringLiteral(" CARD.pdf")),
              QStringLiteral("Job CARD.pdf"));
    EXPECT_EQ(HeaderLineFolderName(QStringLiteral("/data/Ausgabe/Job CUT.pdf")), QStringLiteral("Ausgabe"));
}

TEST_F(FrameTest, CardFramePositionTabAndInnerFrames)
{
    Page(1, 2);
    options->CardLineType = 0;
    AddCardFrame(*CurrentJob, SheetMatrix, TFrameContext());
    const auto card = Named(QStringLiteral("Cardframe"));
    ASSERT_EQ(card.size(), 1u);
    EXPECT_EQ(card[0]->Points.size(), 8u); // four plain sides
    EXPECT_EQ(card[0]->EngraveMode, 2);

    TBMObject pdf;
    pdf.XL = 1000;
    pdf.YL = 2000;
    pdf.XR = 5000;
    pdf.YR = 4000;
    // Each tab is 600 by 1500 and lies outside the box, flush with one corner. Positions 1 and 4
    // stand at the left and right sides, ending at YR; 2 and 3 lie beyond YL, so position 2 covers
    // 1000 to 2500 by 1400 to 2000.
    const std::pair<std::int32_t, std::array<std::int32_t, 4>> corners[] = {
        {1, {1000 - 600, 4000 - 1500, 1000, 4000}},
        {2, {1000, 2000 - 600, 1000 + 1500, 2000}},
        {3, {5000 - 1500, 2000 - 600, 5000, 2000}},
        {4, {5000, 4000 - 1500, 5000 + 600, 4000}},
    };
    for (const auto &[corner, box] : corners) {
        pdf.PDFData.PositionNoSide = corner;
        AddPositionNumberTab(*CurrentJob, pdf, TFrameContext());
        const TBMObject &tab = CurrentJob->Items(CurrentJob->Count() - 1);
        ASSERT_EQ(tab.Points.size(), 5u) << corner;
        EXPECT_EQ(tab.Points.front().X, tab.Points.back().X);
        EXPECT_EQ(tab.Points.front().Y, tab.Points.back().Y);
        EXPECT_EQ(tab.Points.front().Flag, 0);
        EXPECT_EQ((std::array<std::int32_t, 4>{tab.XL, tab.YL, tab.XR, tab.YR}), box) << corner;
    }
    // A position outside 1 to 4 still appends an object, but one without points.
    pdf.PDFData.PositionNoSide = 7;
    AddPositionNumberTab(*CurrentJob, pdf, TFrameContext());
    EXPECT_TRUE(CurrentJob->Items(CurrentJob->Count() - 1).Points.empty());

    TBMObject &plate = CurrentJob->Plate();
    // Four different insets, so that a mix-up of sides would show. The left and top ones are added
    // to the cell's origin, the right and bottom ones taken off its far edges.
    plate.UXL = 100;
    plate.UYL = 200;
    plate.UXR = 300;
    plate.UYR = 400;
    const int before = CurrentJob->Count();
    AddInnerFrames(*CurrentJob, SheetMatrix, 2);
    ASSERT_EQ(CurrentJob->Count(), before + 2);
    const TBMObject &second = CurrentJob->Items(before + 1);
    EXPECT_EQ(second.XL, CellX(1) + 100);
    EXPECT_EQ(second.YL, CellY(0) + 200);
    EXPECT_EQ(second.XR, CellX(1) + PlateW - 300);
    EXPECT_EQ(second.YR, CellY(0) + PlateH - 400);
    EXPECT_EQ(second.Name, QStringLiteral("INNERFRAME")) << "the painter draws it as a line";
}

} // namespace
} // namespace lx::test
