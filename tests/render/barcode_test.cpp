/*
 * GoogleTest cases that set up a TBarcode through setters and public fields, have it draw with
 * CreatePolyLine or GetBitmap, and check what comes back: points, pixels, error value, measures
 * and text. Points arrive five to a rectangle, and the helpers at the top turn such a list into an
 * outline check or a bounding box. The static render and encode counters are compared as
 * differences, which shows when work was repeated and when it was saved. Two tests near the end
 * take snapshots of whole results and demand that two routes to the same barcode agree.
 */
#include "render/barcode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace lx;

namespace {

// The seeds lie far outside the coordinates used here, so the first point replaces all four. With
// an empty list they survive, minX above maxX, and the equality checks on the edges fail instead
// of passing by chance.
struct Extent {
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
};

Extent ExtentOf(const std::vector<TBarcodePolyPoint> &points)
{
    Extent e;
    for (const auto &p : points) {
        e.minX = std::min(e.minX, p.X);
        e.minY = std::min(e.minY, p.Y);
        e.maxX = std::max(e.maxX, p.X);
        e.maxY = std::max(e.maxY, p.Y);
    }
    return e;
}

// Every five points are one closed axis-parallel rectangle starting with a move.
void ExpectClosedRectangles(const std::vector<TBarcodePolyPoint> &points)
{
    // Keeps the reads up to i + 4 inside the list. ASSERT_EQ in a helper returns from the helper
    // alone, so the calling test carries on after a failure here.
    ASSERT_EQ(points.size() % 5, 0u);
    for (size_t i = 0; i < points.size(); i += 5) {
        EXPECT_EQ(points[i].Flag, 0);
        for (int k = 1; k < 5; ++k)
            EXPECT_EQ(points[i + k].Flag, 1);
        EXPECT_EQ(points[i + 4].X, points[i].X);
        EXPECT_EQ(points[i + 4].Y, points[i].Y);
        // Corner order: a horizontal edge first, then a vertical one, then back to the starting X.
        // The text band test relies on it when it takes the third point's Y as the bottom of a
        // bar.
        EXPECT_EQ(points[i + 1].Y, points[i].Y);
        EXPECT_EQ(points[i + 2].X, points[i + 1].X);
        EXPECT_EQ(points[i + 3].X, points[i].X);
    }
}

} // namespace

TEST(Barcode, FreshComponentEncodesQrCodeOfTwentyOneModules)
{
    TBarcode c;
    EXPECT_EQ(c.Symbology(), Symbology::QRCode);
    EXPECT_TRUE(c.ShowText());
    EXPECT_EQ(c.Height(), 50);
    EXPECT_EQ(c.FontSize(), 8);
    EXPECT_FLOAT_EQ(c.Scale(), 1.0f);
    EXPECT_EQ(c.SymbologyName(), QStringLiteral("QR Code"));

    c.SetInputText("HELLO");
    // Needed for points at all: with the default mode of 0 the content is encoded but BCPolyLine
    // stays empty.
    c.BCOutputMode = 1;
    c.BarcodePixSize = 10;
    // QRect built from two corners has right() 1210 but width() 211. The span that counts here is
    // right minus left, 210, which is 21 modules of 10 units, so the symbol touches all four
    // edges.
    c.CreatePolyLine(QRect(QPoint(1000, 1000), QPoint(1210, 1210)));
    EXPECT_EQ(c.BCErrorVal, 0);
    EXPECT_EQ(c.SymbolRows(), 21);
    EXPECT_EQ(c.SymbolWidth(), 21);
    ASSERT_FALSE(c.BCPolyLine().empty());
    ExpectClosedRectangles(c.BCPolyLine());
    // 21 modules of 10 units, centred in a rectangle of exactly that size.
    const Extent e = ExtentOf(c.BCPolyLine());
    EXPECT_EQ(e.minX, 1000);
    EXPECT_EQ(e.maxX, 1210);
    EXPECT_EQ(e.minY, 1000);
    EXPECT_EQ(e.maxY, 1210);
    // The raster image of the same settings has the same proportions.
    const QImage &image = c.GetBitmap();
    EXPECT_EQ(image.width(), image.height());
    // A dark pixel at the very corner also means that the image has no light margin around the
    // symbol.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)); // finder pattern corner in the fore colour
}

TEST(Barcode, OutOfRangeSettersRaiseAndKeepTheValue)
{
    struct Case {
        const char *name;
        std::function<void(TBarcode &)> set;
        // Returning double lets int and float properties share one table. Both convert without
        // loss, so the comparison before and after can be exact.
        std::function<double(const TBarcode &)> get;
    };
    const std::vector<Case> cases = {
        {"FontSize 101", [](TBarcode &c) { c.SetFontSize(101); }, [](const TBarcode &c) { return c.FontSize(); }},
        {"Height 1001", [](TBarcode &c) { c.SetHeight(1001); }, [](const TBarcode &c) { return c.Height(); }},
        {"BorderWidth 1001", [](TBarcode &c) { c.SetBorderWidth(1001); },
         [](const TBarcode &c) { return c.BorderWidth(); }},
        {"Columns 67", [](TBarcode &c) { c.SetColumns(67); }, [](const TBarcode &c) { return c.Columns(); }},
        {"Rows 45", [](TBarcode &c) { c.SetRows(45); }, [](const TBarcode &c) { return c.Rows(); }},
        {"SymbolVersion 85", [](TBarcode &c) { c.SetSymbolVersion(85); },
         [](const TBarcode &c) { return c.SymbolVersion(); }},
        {"Scale 0", [](TBarcode &c) { c.SetScale(0); }, [](const TBarcode &c) { return c.Scale(); }},
        {"DotSize -1", [](TBarcode &c) { c.SetDotSize(-1); }, [](const TBarcode &c) { return c.DotSize(); }},
    };
    for (const Case &k : cases) {
        // A new component for each row, so a value wrongly accepted in one row cannot disturb the
        // next.
        TBarcode c;
        const double before = k.get(c);
        try {
            k.set(c);
            // This failure is not fatal: the value is still compared below and the remaining rows
            // still run.
            ADD_FAILURE() << k.name << " did not raise";
        } catch (const EBarcodeRangeError &e) {
            EXPECT_STREQ(e.what(), "TBarcode property out of range") << k.name;
        }
        EXPECT_EQ(k.get(c), before) << k.name;
    }
    // The upper bounds themselves are accepted.
    TBarcode c;
    // No expectation is needed around these calls, since an exception leaving the test body fails
    // the test.
    c.SetFontSize(100);
    c.SetHeight(1000);
    c.SetColumns(66);
    c.SetRows(44);
    c.SetSymbolVersion(84);
    EXPECT_EQ(c.SymbolVersion(), 84);
}

TEST(Barcode, RasterIsRenderedOncePerChangeAndEciAloneIsNoChange)
{
    TBarcode c;
    c.SetInputText("ABC");
    // The counter is static and earlier tests have already moved it, so only the difference from
    // this reading means anything.
    const long before = TBarcode::RasterRenderCount();
    c.GetBitmap();
    EXPECT_EQ(TBarcode::RasterRenderCount(), before + 1);
    c.GetBitmap();
    c.GetText();
    EXPECT_EQ(TBarcode::RasterRenderCount(), before + 1);
    // A public field, written without a setter. Changing it alone leaves NeedsEncoding false, and
    // the next GetBitmap renders nothing new.
    c.EciEncoding = TEciEncoding::enUtf8;
    c.GetBitmap();
    EXPECT_EQ(TBarcode::RasterRenderCount(), before + 1);
    EXPECT_FALSE(c.NeedsEncoding());
    c.SetInputText("ABCD");
    EXPECT_TRUE(c.NeedsEncoding());
    c.GetBitmap();
    EXPECT_EQ(TBarcode::RasterRenderCount(), before + 2);
    // Setting the same value again is no change either.
    c.SetInputText("ABCD");
    // False for two reasons together: the GetBitmap before it cleared the mark left by "ABCD", and
    // setting an equal text does not raise it again.
    EXPECT_FALSE(c.NeedsEncoding());
}

TEST(Barcode, RasterShowsTrueColours)
{
    TBarcode c;
    c.SetInputText("HELLO");
    // The low byte is red, so 0x0000FF must come out as qRgb(255, 0, 0). Swapped channels would
    // show as blue here.
    c.SetForeColor(0x0000FF); // red as 0x00BBGGRR
    c.SetBackColor(0xFF0000); // blue
    const QImage &image = c.GetBitmap();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    // The finder pattern's white ring, one module (2 pixels) inside.
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255));
}

TEST(Barcode, OutputModeZeroEncodesButGivesNoPoints)
{
    TBarcode c;
    c.SetInputText("HELLO");
    c.BarcodePixSize = 10;
    const long before = TBarcode::LibraryEncodeCount();
    c.CreatePolyLine(QRect(0, 0, 1000, 1000));
    EXPECT_EQ(TBarcode::LibraryEncodeCount(), before + 1);
    EXPECT_EQ(c.BCErrorVal, 0);
    EXPECT_TRUE(c.BCPolyLine().empty());

    c.SetSymbology(Symbology::EAN);
    c.SetInputText("ABC");
    c.CreatePolyLine(QRect(0, 0, 1000, 1000));
    // Values from 5 up mean that the content was refused. Lower non-zero values are warnings that
    // still give a symbol, as the PDF417 test shows with 2.
    EXPECT_GE(c.BCErrorVal, 5);
    EXPECT_TRUE(c.BCPolyLine().empty());
}

TEST(Barcode, TextBandCentresLinearSymbolsByTheirShortestBars)
{
    // EAN-13: the guard bars are longer than the others.
    TBarcode c;
    c.SetSymbology(Symbology::EAN);
    c.SetInputText("400638133393");
    c.BCOutputMode = 1;
    c.BarcodePixSize = 20;
    c.KlarTextFontHeight = 300;
    c.KlarTextDistance = 30;
    const QRect r(QPoint(0, 0), QPoint(4000, 4000));
    c.CreatePolyLine(r);
    ASSERT_EQ(c.BCErrorVal, 0);
    const auto &pts = c.BCPolyLine();
    // A set drops repeated values and sorts the rest. Y grows downwards, so the first entry is the
    // bottom of the short bars and the last that of the guards.
    std::set<int> bottoms;
    int top = 1 << 30;
    for (size_t i = 0; i < pts.size(); i += 5) {
        bottoms.insert(pts[i + 2].Y);
        top = std::min(top, pts[i].Y);
    }
    ASSERT_EQ(bottoms.size(), 2u); // short and guard bars
    const int shortBottom = *bottoms.begin();
    const int guardBottom = *bottoms.rbegin();
    // The font height of 300 plus three times the text distance of 30, 390 in all.
    const int band = 300 + 90;
    // Short bars plus the band sit in the middle; the guards reach into the band.
    EXPECT_NEAR(top - r.top(), r.bottom() - (shortBottom + band), 1);
    EXPECT_GT(guardBottom, shortBottom);
    // Both measures are compared with the Y of a bottom edge, not with the length of a bar. The
    // rectangle starts at Y 0, so a position within it and an absolute one are the same here.
    EXPECT_EQ(c.SymbolInnerHeight, shortBottom);
    EXPECT_EQ(c.SymbolOuterHeight, guardBottom);
}

TEST(Barcode, StretchingBothWaysFillsTheRectangleExactly)
{
    TBarcode c;
    c.SetSymbology(Symbology::Code128);
    c.SetInputText("HELLO");
    c.BCOutputMode = 1;
    c.BarcodePixSize = 10;
    c.FitStretchWidth = true;
    c.FitStretchHeight = true;
    c.CreatePolyLine(QRect(QPoint(1000, 2000), QPoint(5000, 3000)));
    const Extent e = ExtentOf(c.BCPolyLine());
    EXPECT_EQ(e.minX, 1000);
    EXPECT_EQ(e.maxX, 5000);
    EXPECT_EQ(e.minY, 2000);
    EXPECT_EQ(e.maxY, 3000);

    // A QR Code keeps square modules: the smaller side, centred.
    c.SetSymbology(Symbology::QRCode);
    // Text, output mode and both stretch flags are still set from the first half. The height of
    // 1000 limits the side, which leaves (4000 - 1000) / 2 = 1500 on the left and right, so X runs
    // from about 2500 to 3500.
    c.CreatePolyLine(QRect(QPoint(1000, 2000), QPoint(5000, 3000)));
    const Extent q = ExtentOf(c.BCPolyLine());
    EXPECT_EQ(q.minY, 2000);
    EXPECT_EQ(q.maxY, 3000);
    EXPECT_NEAR(q.maxX - q.minX, 1000, 2);
    EXPECT_NEAR(q.minX - 1000, 5000 - q.maxX, 2);
}

TEST(Barcode, ShrinkingTheWidthAloneShrinksBothDirections)
{
    TBarcode c;
    c.SetSymbology(Symbology::Code128);
    c.SetInputText("Hello");
    c.BCOutputMode = 1;
    c.BarcodePixSize = 50;
    // Natural size first.
    c.CreatePolyLine(QRect(QPoint(0, 0), QPoint(100000, 100000)));
    const Extent natural = ExtentOf(c.BCPolyLine());
    const double w = natural.maxX - natural.minX, h = natural.maxY - natural.minY;

    c.FitShrinkWidth = true;
    // Only the width is too small, the height stays ample. A halved height can therefore come only
    // from the width's factor being applied to both directions. The cast to int drops a fraction,
    // which the tolerance of 2 allows for.
    c.CreatePolyLine(QRect(QPoint(0, 0), QPoint(int(w / 2), 100000)));
    const Extent shrunk = ExtentOf(c.BCPolyLine());
    EXPECT_NEAR(shrunk.maxX - shrunk.minX, w / 2, 2);
    EXPECT_NEAR(shrunk.maxY - shrunk.minY, h / 2, 2);
}

TEST(Barcode, WarningsStillGiveTheSymbol)
{
    TBarcode c;
    c.SetSymbology(Symbology::PDF417);
    // The setter accepts up to 66, so 31 passes it and the limit of 30 is met only while encoding.
    c.SetColumns(31); // the library allows 30 and warns
    c.SetInputText("Hello");
    c.BCOutputMode = 1;
    c.BarcodePixSize = 10;
    c.CreatePolyLine(QRect(0, 0, 5000, 5000));
    EXPECT_EQ(c.BCErrorVal, 2);
    EXPECT_FALSE(c.BCPolyLine().empty());
    EXPECT_NO_THROW(c.GetBitmap());
}

TEST(Barcode, ParameterTextRoundTrips)
{
    TBarcode c;
    c.SetSymbolVersion(5);
    c.SetSecurityLevel(TSecurityLevel::sl2);
    c.BCOutputMode = 1;
    const QString text = c.BarcodeParameter();
    // Fields have the form "#letter,value;" between ":#P;" and "#E;". The switch "#t" is 0 here
    // although a fresh component has ShowText true, because a QR Code does not carry it.
    EXPECT_EQ(text, QStringLiteral(":#P;#n,QR Code;#v,5;#t,0;#e,2;#i,0;#m,1;#E;"));

    TBarcode d;
    // Symbology and input mode start out different from what the text holds, so the checks below
    // show that they were really read from it.
    d.SetSymbology(Symbology::Code128);
    d.SetInputMode(TInputMode::imGs1);
    d.SetBarcodeParameter(text);
    EXPECT_EQ(d.Symbology(), Symbology::QRCode);
    EXPECT_EQ(d.SymbolVersion(), 5);
    EXPECT_EQ(d.SecurityLevel(), TSecurityLevel::sl2);
    EXPECT_EQ(d.InputMode(), TInputMode::imData);
    EXPECT_EQ(d.BCOutputMode, 1);
    EXPECT_EQ(d.BarcodeParameter(), text);

    // Linear symbols carry their show-text switch; a text without "#E;" is
    // read up to its last ";".
    TBarcode e;
    e.SetBarcodeParameter(QStringLiteral(":#P;#n,Code 93;#t,0;#e,3;#m,4"));
    EXPECT_EQ(e.Symbology(), 17);
    EXPECT_FALSE(e.ShowText());
    EXPECT_EQ(e.SecurityLevel(), TSecurityLevel::sl3);
    // "#m,4" has no closing ";", so it lies beyond the last one and is dropped. The mode stays 0.
    EXPECT_EQ(e.BCOutputMode, 0);
    EXPECT_EQ(e.BarcodeParameter(), QStringLiteral(":#P;#n,Code 93;#t,0;#e,3;#i,0;#m,0;#E;"));

    // Without ":#P" nothing changes; an unknown name raises.
    TBarcode f;
    f.SetBarcodeParameter(QStringLiteral("#n,Code 93;"));
    EXPECT_EQ(f.Symbology(), Symbology::QRCode);
    EXPECT_THROW(f.SetSymbologyName(QStringLiteral("Code 4711")), EBarcodeError);
}

TEST(Barcode, RepeatedPolylinesComeFromTheCache)
{
    TBarcode c;
    c.SetSymbology(Symbology::Code128);
    c.SetInputText("Cached");
    c.BCOutputMode = 1;
    c.BarcodePixSize = 20;
    const QRect r(0, 0, 4000, 2000);
    const long before = TBarcode::LibraryEncodeCount();
    c.CreatePolyLine(r);
    // Plain auto makes a copy. A reference would be compared with itself after the second
    // CreatePolyLine.
    const auto first = c.BCPolyLine();
    const QString text = c.GetText();
    c.CreatePolyLine(r);
    EXPECT_EQ(c.GetText(), text);
    EXPECT_EQ(TBarcode::LibraryEncodeCount(), before + 1);
    EXPECT_EQ(c.BCPolyLine(), first);
    // Another rectangle or content encodes anew.
    c.CreatePolyLine(QRect(0, 0, 5000, 2000));
    c.SetInputText("Other");
    c.CreatePolyLine(r);
    // One encoding for the new rectangle and one for the new text in the old rectangle, on top of
    // the first: a stored polyline is reused only if both match.
    EXPECT_EQ(TBarcode::LibraryEncodeCount(), before + 3);
    EXPECT_EQ(c.GetText(), QStringLiteral("Other"));
}

namespace {

// Holds copies, so a result outlives the next encoding on the same component.
struct Encoded {
    int Error = 0;
    std::vector<TBarcodePolyPoint> Points;
    QString Text;
    int OffSet = 0, Outer = 0, Inner = 0, FirstWidth = 0;
};

void ExpectSame(const Encoded &a, const Encoded &b)
{
    EXPECT_EQ(a.Error, b.Error);
    EXPECT_EQ(a.Points, b.Points);
    EXPECT_EQ(a.Text, b.Text);
    if (b.Error >= 5)
        return; // a refused content leaves the measures of the one before
    EXPECT_EQ(a.OffSet, b.OffSet);
    EXPECT_EQ(a.Outer, b.Outer);
    EXPECT_EQ(a.Inner, b.Inner);
    EXPECT_EQ(a.FirstWidth, b.FirstWidth);
}

Encoded Encode(TBarcode &c, const QRect &r)
{
    c.CreatePolyLine(r);
    // The values are matched to the fields by position. The last four are all int, so reordering
    // the struct would mix up the measures without a compiler error.
    Encoded e{c.BCErrorVal, c.BCPolyLine(), {}, c.SymbolOffSet, c.SymbolOuterHeight, c.SymbolInnerHeight,
              c.SymbolFirstWidth};
    // Refused content leaves Text empty, so GetText is called only when there is a symbol to read
    // from.
    if (c.BCErrorVal < 5)
        e.Text = c.GetText();
    return e;
}

} // namespace

// Plain Code 128 bars are read from the symbol's row of modules instead of
// the library's vectors: the same points and measures, in every subset,
// with and without a text band, stretched or kept at the module size.
TEST(Barcode, Code128BarsFromRowsAreTheLibrarysVectors)
{
    struct Case {
        int symbology;
        const char *content;
        int textHeight;
        bool stretch;
    };
    const Case cases[] = {
        {Symbology::Code128, "ART-000042", 0, false},
        {Symbology::Code128, "1234567890123456", 300, false}, // subset C
        {Symbology::Code128, "a", 0, true},
        {Symbology::Code128, "Mixed 12345 text\tand ~ signs", 250, true},
        {38, "Subset B 0042", 300, false}, // Code 128 in subset B alone
    };
    const QRect r(QPoint(100, 50), QPoint(9000, 3000));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.content);
        // Index 0 holds the result drawn from the library's vectors, index 1 the one from the row
        // of modules.
        Encoded both[2];
        for (int rows = 0; rows < 2; ++rows) {
            TBarcode c;
            // Points taken from a cache would say nothing about the drawing path chosen on the
            // next line.
            c.SetCacheEnabled(false);
            c.SetRowBarsEnabled(rows == 1);
            c.SetSymbology(k.symbology);
            c.SetInputText(k.content);
            c.BCOutputMode = 1;
            c.BarcodePixSize = 20;
            c.KlarTextFontHeight = k.textHeight;
            c.KlarTextDistance = 30;
            c.FitStretchWidth = c.FitStretchHeight = k.stretch;
            both[rows] = Encode(c, r);
        }
        ASSERT_EQ(both[0].Error, 0);
        // Keeps two empty lists from passing as equal. Even the shortest content, "a", has 3 bars
        // each for start, letter and check and 4 for stop: 13 rectangles, or 65 points against the
        // 50 required.
        EXPECT_GE(both[0].Points.size(), 5u * 10);
        ExpectSame(both[1], both[0]);
    }
}

// One component encodes barcode after barcode into the library symbol it
// keeps: nothing of the one before (a QR version, an ECI, a failed content,
// a taller EAN) shows in the next.
TEST(Barcode, KeptSymbolEncodesAsAFreshOne)
{
    struct Step {
        int symbology;
        const char *content;
        int version;
        TEciEncoding eci;
        int height;
    };
    // The order matters: each row follows one whose leftovers would show in it, such as valid
    // content after a refused one, or a default height after one of 80.
    const Step steps[] = {
        {Symbology::QRCode, "https://example.org/1", 7, TEciEncoding::enUtf8, 0},
        {Symbology::Code128, "after a QR", 0, TEciEncoding::enDefault, 0},
        {Symbology::EAN, "12345678901X", 0, TEciEncoding::enDefault, 0}, // refused
        {Symbology::EAN, "400638133393", 0, TEciEncoding::enDefault, 80},
        {Symbology::Code128, "after an EAN", 0, TEciEncoding::enDefault, 0},
        {Symbology::QRCode, "short", 0, TEciEncoding::enDefault, 0},
        {Symbology::DataMatrix, "DM 1", 0, TEciEncoding::enDefault, 0},
        {Symbology::Code128, "x", 0, TEciEncoding::enDefault, 0},
    };
    const QRect r(QPoint(0, 0), QPoint(6000, 3000));
    auto set = [](TBarcode &c, const Step &s) {
        // Comes first, since it would undo settings made before it.
        c.ResetToDefaults();
        c.SetCacheEnabled(false);
        c.SetSymbology(s.symbology);
        c.SetSymbolVersion(s.version);
        c.EciEncoding = s.eci;
        // 0 means that the default height stays. The 80 set for the EAN must therefore be gone
        // after the reset, or the Code 128 that follows would come out at the wrong height.
        if (s.height > 0)
            c.SetHeight(s.height);
        c.SetInputText(s.content);
        c.BCOutputMode = 1;
        c.BarcodePixSize = 20;
    };
    // Lives through the whole loop, while its counterpart is built anew for each step.
    TBarcode kept;
    int refused = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.content);
        TBarcode fresh;
        set(fresh, s);
        set(kept, s);
        const Encoded expected = Encode(fresh, r);
        refused += expected.Error >= 5 ? 1 : 0;
        // The fresh result goes second because ExpectSame looks at that argument's error to decide
        // whether the measures are compared.
        ExpectSame(Encode(kept, r), expected);
    }
    // Exactly one step must fail. With none, encoding after a failure would go untested; with
    // more, other steps would skip the comparison of their measures.
    EXPECT_EQ(refused, 1);
}
