/*
 * Checks the starting values and the list bookkeeping of TBMObject: what the constructor sets, the
 * typed extension block, and the editing of lines, quantities and points. The tests share a
 * fixture that resets program-wide state on both sides of a test, because a new object takes its
 * divider text from a global default. The point tests fill their objects through a helper that
 * writes the index into coordinates and flag, so a surviving point reveals which one it was.
 */
#include "model/bm_object.h"
#include "model/program_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lx;

namespace {

class BMObject : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

// Point i, counted from 0, is {i, -i} with flag i, so the one-based GetPoint(5) has to give {4,
// -4, 4}. The flag is one byte, so indices above 255 would wrap and no longer identify their
// point.
TBMObject WithPoints(std::uint8_t kind, int count)
{
    TBMObject o;
    o.Kind = kind;
    for (int i = 0; i < count; ++i)
        o.AddPoint({i, -i}, std::uint8_t(i));
    return o;
}

} // namespace

TEST_F(BMObject, NewObjectHasTheConstructorValues)
{
    // Must be set before the object is constructed, since DividerText is filled from it at that
    // moment.
    DivStringDefault = QStringLiteral("<div>");
    ShortTextTable = true;
    const TBMObject o;

    EXPECT_EQ(o.FontName, "Arial");
    EXPECT_EQ(o.TrueType, 1);
    EXPECT_EQ(o.ScaleX, 1.0);
    EXPECT_EQ(o.ScaleY, 1.0);
    EXPECT_EQ(o.Tool, 1);
    EXPECT_EQ(o.GroupIndex, 1);
    EXPECT_EQ(o.ArcEnd, 1800);
    EXPECT_EQ(o.PointMark1, -1);
    EXPECT_EQ(o.PointMark2, -1);
    EXPECT_EQ(o.SeparatorText, QString(QChar(9)));
    EXPECT_EQ(o.DividerText, "<div>");
    EXPECT_EQ(o.ModuleSize, 50);
    EXPECT_EQ(o.ModuleSize2, 50);
    EXPECT_EQ(o.BarcodeValue2, 928);
    EXPECT_EQ(o.BarcodeValue1, 100);
    EXPECT_EQ(o.ModuleChoice, -1);
    EXPECT_EQ(o.SpareInt5, 50);
    EXPECT_EQ(o.UndoChange, 1);
    EXPECT_EQ(o.NeedsRefresh, 1);
    EXPECT_EQ(o.ColumnOption1, 1);
    EXPECT_EQ(o.HeadSave1, 1);
    EXPECT_EQ(o.HeadSave2, 1);
    EXPECT_EQ(o.BarcodeFontName, "Arial");
    EXPECT_TRUE(o.Bitmap.isNull());
    EXPECT_TRUE(o.Lines.isEmpty() && o.Quantities.isEmpty() && o.Points.empty() && o.Links.empty());
    EXPECT_EQ(o.PDFData.PositionNoSide, 1);
    EXPECT_EQ(o.PDFData.Rotation, 1);
    EXPECT_EQ(o.PDFData.ContentWidth, 0.0);
    EXPECT_EQ(o.PDFData.FileNameSource, 0);
    // Creating an object leaves program-wide flags alone.
    EXPECT_TRUE(ShortTextTable);

    // Extension block: zero everywhere except value 21 (int16) = -1.
    for (int n = 1; n <= TObjectExtension::Count; ++n) {
        // The getter has to match the type of the value's number, because a mismatched one throws
        // instead of converting.
        switch (TObjectExtension::TypeOf(n)) {
        case TObjectExtension::Type::Int32: EXPECT_EQ(o.Extension.Int32(n), 0) << n; break;
        case TObjectExtension::Type::Int16:
            EXPECT_EQ(o.Extension.Int16(n), n == 21 ? -1 : 0) << n;
            break;
        case TObjectExtension::Type::WideString: EXPECT_TRUE(o.Extension.Text(n).isEmpty()) << n; break;
        case TObjectExtension::Type::Bytes8: EXPECT_EQ(o.Extension.EightBytes(n), TObjectExtension::Bytes8{}); break;
        case TObjectExtension::Type::Bytes4: EXPECT_EQ(o.Extension.FourBytes(n), TObjectExtension::Bytes4{}); break;
        }
    }
}

TEST_F(BMObject, ExtensionValuesAreTyped)
{
    TObjectExtension e;
    EXPECT_EQ(TObjectExtension::TypeOf(10), TObjectExtension::Type::Int16);
    EXPECT_EQ(TObjectExtension::TypeOf(17), TObjectExtension::Type::WideString);
    EXPECT_EQ(TObjectExtension::TypeOf(39), TObjectExtension::Type::Bytes8);
    EXPECT_EQ(TObjectExtension::TypeOf(51), TObjectExtension::Type::Bytes4);
    // SetEci stores into value 10, so the typed getter for that number must read the same 26 back.
    e.SetEci(26);
    EXPECT_EQ(e.Int16(10), 26);
    e.SetText(46, QStringLiteral("x"));
    EXPECT_EQ(std::get<QString>(e.At(46)), "x");
    // A wrong type and a number outside the block both end in logic_error. Value 10 is an Int16,
    // so SetInt32 refuses it; numbering starts at 1, so 0 is outside, as is 52.
    EXPECT_THROW(e.SetInt32(10, 1), std::logic_error);
    EXPECT_THROW(e.Int16(1), std::logic_error);
    EXPECT_THROW(e.At(0), std::logic_error);
    EXPECT_THROW(e.At(52), std::logic_error);
}

TEST_F(BMObject, QuantitiesFollowTheirLines)
{
    TBMObject o;
    for (const char *t : {"a", "b", "c"})
        o.AddLine(QString::fromLatin1(t));
    EXPECT_TRUE(o.Quantities.isEmpty()); // AddLine leaves quantities alone
    o.AddQuantity(5);
    o.AddQuantity(6);

    EXPECT_EQ(o.GetQuantity(1), 5);
    EXPECT_EQ(o.GetQuantity(3), 1); // no entry: quantity 1
    o.SetQuantity(4, 7);
    EXPECT_EQ(o.Quantities, (QStringList{"5", "6", "1", "7"}));

    TBMObject one;
    for (const char *t : {"a", "b", "c"})
        one.AddLine(QString::fromLatin1(t));
    one.AddQuantity(9);
    one.DeleteLine(2);
    EXPECT_EQ(one.Lines, (QStringList{"a", "c"}));
    EXPECT_EQ(one.Quantities, (QStringList{"9"}));
    one.DeleteLine(1); // line 1 takes its quantity along
    EXPECT_EQ(one.Lines, (QStringList{"c"}));
    EXPECT_TRUE(one.Quantities.isEmpty());

    one.ClearLines();
    EXPECT_EQ(one.LineCount(), 0);
    EXPECT_THROW(one.GetLine(1), std::out_of_range);
    EXPECT_THROW(one.SetLine(0, "x"), std::out_of_range);

    TBMObject bad;
    // Quantities are kept as text, and an entry that isn't a number counts as 1, just like a
    // missing one.
    bad.GetQuantities() << QStringLiteral("x");
    EXPECT_EQ(bad.GetQuantity(1), 1);
}

// Polylines and drill marks keep their own shape but not the contours a
// paint appended after it: those would be offset again by the next paint.
TEST_F(BMObject, ClearPointsKeepsOwnShapesAndResetsMarks)
{
    struct Case { std::uint8_t kind; std::int32_t mark1, mark2; int pointsLeft; };
    // A mark is the zero-based index of the last point to keep: mark 1 leaves 2 of the 3 points.
    // PointMark2 counts only when PointMark1 is -1, and with both at -1 the two shape kinds keep
    // all 3. The other kinds lose every point whatever their marks say.
    const Case cases[] = {
        {ObjectKind::Polyline, 1, 2, 2}, {ObjectKind::DrillMark, 1, 2, 2},
        {ObjectKind::Polyline, -1, 1, 2}, {ObjectKind::Polyline, -1, -1, 3},
        {ObjectKind::Character, 1, 2, 0}, {ObjectKind::Rectangle, 1, 2, 0}, {ObjectKind::DataHeader, 1, 2, 0},
    };
    for (const Case &c : cases) {
        TBMObject o = WithPoints(c.kind, 3);
        o.PointMark1 = c.mark1;
        o.PointMark2 = c.mark2;
        o.ClearPoints();
        EXPECT_EQ(o.PointCount(), c.pointsLeft) << int(c.kind);
        EXPECT_EQ(o.PointMark1, -1);
        EXPECT_EQ(o.PointMark2, -1);
    }
}

TEST_F(BMObject, TrimPointsCutsBackToTheMark)
{
    struct Case { int mark1, mark2, points, left; };
    // Mark 4 keeps indices 0 to 4, hence 5 of 9 points. Mark 0 is a real mark that keeps one
    // point; only -1 means no mark. Mark 6 would keep 7 points, but with 3 present nothing is cut
    // or added.
    const Case cases[] = {
        {-1, 4, 9, 5},
        {-1, -1, 9, 9},
        {2, 4, 9, 3},  // PointMark1 wins
        {6, -1, 3, 3}, // fewer points than the mark keeps
        {0, -1, 4, 1},
    };
    for (const Case &c : cases) {
        TBMObject o = WithPoints(ObjectKind::Polyline, c.points);
        o.PointMark1 = c.mark1;
        o.PointMark2 = c.mark2;
        o.TrimPoints();
        EXPECT_EQ(o.PointCount(), c.left) << c.mark1 << "/" << c.mark2;
        EXPECT_EQ(o.PointMark1, -1);
        EXPECT_EQ(o.PointMark2, -1);
        if (c.left > 0) {
            // The last remaining point must still be the one first added at that place, which
            // proves the cut was made at the end of the list.
            EXPECT_EQ(o.GetPoint(c.left), (TPolyPoint{c.left - 1, -(c.left - 1), std::uint8_t(c.left - 1)}));
        }
    }
}

TEST_F(BMObject, PointOperationsAreOneBased)
{
    TBMObject o;
    // AddPoint returns a zero-based index, whereas GetPoint, SetPoint and MovePoint count from 1.
    // Its result needs 1 added before it is passed to them.
    EXPECT_EQ(o.AddPoint({1, 2}, 7), 0);
    EXPECT_EQ(o.AddPoint({3, 4}, 8), 1);

    o.MovePoint(1, 10, false, 20);
    EXPECT_EQ(o.GetPoint(1), (TPolyPoint{10, 20, 7}));
    // With true the two numbers are offsets: 3 + 10 = 13 and 4 - 20 = -16. With false, as above,
    // they replace the coordinates. The flag stays as it was either way.
    o.MovePoint(2, 10, true, -20);
    EXPECT_EQ(o.GetPoint(2), (TPolyPoint{13, -16, 8}));

    o.SetPoint(2, {0, 0}, 1);
    TPoint p;
    std::uint8_t flag = 0;
    o.GetPoint(2, p, flag);
    EXPECT_EQ(p, (TPoint{0, 0}));
    EXPECT_EQ(flag, 1);

    EXPECT_THROW(o.GetPoint(0), std::out_of_range);
    EXPECT_THROW(o.MovePoint(3, 0, true, 0), std::out_of_range);
    o.FreePoints();
    EXPECT_EQ(o.PointCount(), 0);
}
