/*
 * Checks how glyph outlines become straight segments and then flagged polyline points, from the
 * search for a face to what the painter leaves in an object. Single glyphs go through
 * TTTFToVectorConverter, whose segment counts are compared with the pieces FreeType delivers.
 * Whole objects go through BuildTrueTypeTextOutline, which fills Points in model units with Y
 * growing downwards. A text's size is the height of its capital, so several expected values divide
 * by 1409, the capital height of the face used for Arial. The last test writes a font of its own
 * to reach the case where that height can't be measured.
 */
#include "render/truetype_strokes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "model/bm_object.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "model/bm_job.h"
#include "render/truetype_face.h"
#include "render/truetype_text_painter.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

const char *const Faces[] = {"Liberation Sans", "DejaVu Sans"};

// Counts the pieces of an outline as FreeType hands them over.
struct PieceCounter : TOutlineSink {
    int Lines = 0, Quads = 0, Cubics = 0;
    double X = 0, Y = 0;
    void MoveTo(double x, double y) override { X = x, Y = y; }
    void LineTo(double x, double y) override
    {
        // A line that ends where the pen already stands is not counted, as when a contour is
        // closed onto a start point it has reached. The total can then be compared with the
        // converter's segments, which the glyph test expects to have no counterpart for such a
        // line.
        if (x != X || y != Y)
            ++Lines;
        X = x, Y = y;
    }
    void QuadTo(double, double, double x, double y) override { ++Quads, X = x, Y = y; }
    void CubicTo(double, double, double, double, double x, double y) override { ++Cubics, X = x, Y = y; }
};

// The box is 800 wide and 1000 high, from Y 2000 down to 3000. At the default size and unscaled,
// the baseline falls on YR, and the expected heights in the tests below are derived from that.
TBMObject Character(const QString &face, const QString &text, std::int32_t size = 1000)
{
    TBMObject o;
    o.Kind = ObjectKind::Character;
    o.FontName = face;
    o.TrueType = 1;
    o.FontType = FontKind::TrueType;
    o.Size = size;
    o.XL = 1000;
    o.YL = 2000;
    o.XR = 1800;
    o.YR = 3000;
    o.AddLine(text);
    return o;
}

class TrueTypeStrokes : public ::testing::Test {
protected:
    // The tests write to the global paint context, hooks and settings. Resetting on both sides
    // keeps a test from inheriting values and from passing its own on, even when an ASSERT leaves
    // it early.
    void SetUp() override { test::ResetPaintState(); }
    void TearDown() override { test::ResetPaintState(); }
};

} // namespace

TEST_F(TrueTypeStrokes, FontsOfTheSetUpAreFound)
{
    for (const char *face : Faces) {
        const auto f = FindTrueTypeFace(QString::fromLatin1(face), 0);
        ASSERT_TRUE(f) << face;
        EXPECT_EQ(f->Match().Family, QString::fromLatin1(face));
    }
    // "Arial" is drawn with its metric-compatible alias.
    const auto arial = FindTrueTypeFace(QStringLiteral("Arial"), 0);
    ASSERT_TRUE(arial);
    EXPECT_EQ(arial->Match().Family, QStringLiteral("Liberation Sans"));
    // Both metrics are in font units. Their sum, 1854 + 434 = 2288, is the cell height that the
    // printer width test at the end of this group calculates with.
    EXPECT_EQ(arial->WinAscent(), 1854);
    EXPECT_EQ(arial->WinDescent(), 434);
    const auto bold = FindTrueTypeFace(QStringLiteral("Arial"), 1);
    ASSERT_TRUE(bold);
    // A different file shows that a bold face of its own was found, and not the regular one handed
    // out again.
    EXPECT_NE(bold->Match().File, arial->Match().File);
}

TEST_F(TrueTypeStrokes, StraightGlyphGivesOneSegmentPerOutlinePoint)
{
    for (const char *face : Faces) {
        TTTFToVectorConverter c;
        c.FontName = QString::fromLatin1(face);
        c.FontSize = 1000;
        // Starts at a value the call can't give for this letter, so the 0 expected below must have
        // been written by the call. An "I" stands on the baseline and has nothing beneath it.
        double descent = 99;
        const auto strokes = c.GetCharStrokes(u'I', descent);
        ASSERT_TRUE(strokes) << face;
        EXPECT_EQ(strokes->Count(), 4) << face;
        EXPECT_EQ(descent, 0) << face;
        // A closed rectangle: each segment starts where the one before ends.
        for (int i = 0; i < 4; ++i) {
            // (i + 3) % 4 is the index before i, wrapping round: for i = 0 it is 3, so the first
            // segment must start where the last one ends.
            EXPECT_EQ((*strokes)[i].X1, (*strokes)[(i + 3) % 4].X2);
            EXPECT_EQ((*strokes)[i].Y1, (*strokes)[(i + 3) % 4].Y2);
            EXPECT_EQ((*strokes)[i].Tag, 0);
        }
    }
}

TEST_F(TrueTypeStrokes, EachQuadraticPieceGivesPrecisionSegments)
{
    std::vector<std::pair<TRealPoint, TRealPoint>> segments;
    // Neither coordinate has an exact binary form. The exact comparisons below therefore hold only
    // if the end point is passed on as given, and not reached by adding up steps.
    const TRealPoint e{10.3, -7.1};
    const TRealPoint last = FlattenQuadratic({0, 0}, {5, 9}, e, 8, segments);
    ASSERT_EQ(segments.size(), 8u);
    EXPECT_EQ(segments.back().second, e);
    EXPECT_EQ(last, e);
    for (std::size_t i = 1; i < segments.size(); ++i)
        EXPECT_EQ(segments[i].first, segments[i - 1].second);
    // Emptied so that the size below counts the segments of the second call alone.
    segments.clear();
    FlattenQuadratic({0, 0}, {5, 9}, e, 3, segments);
    EXPECT_EQ(segments.size(), 3u);

    // Whole glyphs: lines one segment each, quadratic pieces eight.
    for (const char *face : Faces) {
        // Letters with curves in both faces, which the check for more than zero quadratic pieces
        // confirms. Without curves the factor of eight would go untested.
        for (char16_t ch : {u'O', u'S', u'g', u'8'}) {
            const auto f = FindTrueTypeFace(QString::fromLatin1(face), 0);
            PieceCounter pieces;
            ASSERT_TRUE(f->Outline(ch, &pieces, nullptr));
            TTTFToVectorConverter c;
            c.FontName = QString::fromLatin1(face);
            c.FontSize = 2000;
            double descent = 0;
            const auto strokes = c.GetCharStrokes(ch, descent);
            ASSERT_TRUE(strokes);
            EXPECT_GT(pieces.Quads, 0);
            // A glyph of 4 lines and 10 quadratic pieces would have to give 4 + 8 x 10 = 84
            // segments. The pieces are counted in font units and the strokes made at size 2000, as
            // scaling doesn't change the number.
            EXPECT_EQ(strokes->Count(), pieces.Lines + 8 * pieces.Quads) << face << " " << char(ch);
        }
    }
}

TEST_F(TrueTypeStrokes, BoundsAndSegmentAccess)
{
    TStrokeCollection empty;
    EXPECT_EQ(empty.GetBounds(), (TStrokeBounds{0, 0, 0, 0}));
    TStrokeCollection c;
    c.Add({0, 5, -3, 9, 4});
    c.Add({1, 2, 7, -1, 8});
    // The fields after the tag are X1, Y1, X2, Y2. The smallest X, -1, comes from the second
    // segment's end and the smallest Y, -3, from the first one's start, so both ends of every
    // segment have to be looked at.
    EXPECT_EQ(c.GetBounds(), (TStrokeBounds{-1, -3, 9, 8}));
    TStrokeSegment s{9, 9, 9, 9, 9};
    // Indexes start at 0, so with two segments 2 is one past the end. The caller's segment must
    // then keep its old values.
    c.GetSegment(2, s);
    EXPECT_EQ(s, (TStrokeSegment{9, 9, 9, 9, 9}));
    c.GetSegment(1, s);
    EXPECT_EQ(s, (TStrokeSegment{1, 2, 7, -1, 8}));
}

TEST_F(TrueTypeStrokes, SpaceGivesNoPointsAndNoRules)
{
    TTTFToVectorConverter c;
    double descent = 42;
    // A glyph without an outline gives a null result and leaves the caller's descent as it was,
    // hence the 42 afterwards.
    EXPECT_EQ(c.GetCharStrokes(u' ', descent), nullptr);
    EXPECT_EQ(descent, 42);
    TBMObject o = Character(QStringLiteral("Arial"), QStringLiteral(" "));
    // The bits 4 and 8 ask for underline and strike-out. Even so, a blank must leave Points empty.
    o.FontStyle = 4 | 8;
    BuildTrueTypeTextOutline(o, {});
    EXPECT_TRUE(o.Points.empty());
    // Another character keeps its underline and strike-out.
    TBMObject x = Character(QStringLiteral("Arial"), QStringLiteral("x"));
    x.FontStyle = 4 | 8;
    BuildTrueTypeTextOutline(x, {});
    // With YL 2000 and size 1000 the underline lies at 3100, a tenth of the size below the
    // baseline, and the strike-out at 2500, halfway up.
    const std::int32_t underline = x.YL + 1000 + 100;
    const std::int32_t strike = x.YL + 500;
    auto rule = [&](std::int32_t y) {
        // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap round to a
        // huge number for an empty list.
        for (std::size_t i = 0; i + 2 < x.Points.size(); ++i) {
            // A rule is three points in a row: flag 0 moves to the left edge, flag 1 repeats that
            // point, and flag 1 draws to the right edge. It spans the object's box from 1000 to
            // 1800, not the width of the letter.
            if (x.Points[i] == TPolyPoint{x.XL, y, 0} && x.Points[i + 1] == TPolyPoint{x.XL, y, 1}
                && x.Points[i + 2] == TPolyPoint{x.XR, y, 1})
                return true;
        }
        return false;
    };
    EXPECT_TRUE(rule(underline));
    EXPECT_TRUE(rule(strike));
}

TEST_F(TrueTypeStrokes, CapitalIsTheTextHeightAndTheLastPointIsDoubled)
{
    for (const char *face : Faces) {
        TBMObject o = Character(QString::fromLatin1(face), QStringLiteral("M"));
        BuildTrueTypeTextOutline(o, {});
        ASSERT_GE(o.Points.size(), 3u);
        EXPECT_EQ(o.Points.front().Flag, 0);
        const TPolyPoint &last = o.Points.back();
        // The list ends with the same point twice, both with flag 1. Code that counts or cuts
        // points has to allow for the repeated one.
        EXPECT_EQ(last, o.Points[o.Points.size() - 2]);
        EXPECT_EQ(last.Flag, 1);
        std::int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (const TPolyPoint &p : o.Points) {
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        // The baseline lies ScaleY x Size below the cell's top.
        EXPECT_NEAR(bottom, o.YL + 1000, 1) << face;
        // Y grows downwards, so the capital reaches from the baseline at 3000 up to 2000. One unit
        // of tolerance covers the rounding to whole coordinates.
        EXPECT_NEAR(top, o.YL, 1) << face;
    }
}

TEST_F(TrueTypeStrokes, SuperscriptHalvesAndRaisesThenRestores)
{
    TBMObject o = Character(QStringLiteral("Liberation Sans"), QStringLiteral("M"));
    o.ScaleY = 1.2;
    // Flag 15 makes a superscript and flag 16, further down, a subscript.
    o.TextFlags.Include(15);
    BuildTrueTypeTextOutline(o, {});
    // The smaller size and shifted box serve only while the outline is built. If they stayed in
    // the object, building it a second time would halve and shift the text again.
    EXPECT_EQ(o.Size, 1000);
    EXPECT_EQ(o.YL, 2000);
    EXPECT_EQ(o.YR, 3000);
    std::int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (const TPolyPoint &p : o.Points) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    // Bottom raised by half the old height x ScaleY; half the height.
    EXPECT_NEAR(bottom, 3000 - 600, 1);
    // At ScaleY 1.2 the full capital is 1200 high and the halved one 600. It stands between 1800
    // and 2400, so its top rises above YL.
    EXPECT_NEAR(bottom - top, 600, 1);

    TBMObject sub = Character(QStringLiteral("Liberation Sans"), QStringLiteral("M"));
    sub.TextFlags.Include(16);
    BuildTrueTypeTextOutline(sub, {});
    std::int32_t subTop = INT32_MAX;
    for (const TPolyPoint &p : sub.Points)
        subTop = std::min(subTop, p.Y);
    // The subscript is not raised: its top moves down by half the size, from 2000 to 2500.
    EXPECT_NEAR(subTop, 2000 + 500, 1);
    EXPECT_EQ(sub.YL, 2000);
    EXPECT_EQ(sub.Size, 1000);
}

TEST_F(TrueTypeStrokes, WidthFollowsTheCapitalNotTheScreen)
{
    // The same object built with canvases of different resolution.
    std::vector<TPolyPoint> first;
    for (int dpi : {96, 144}) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(int(dpi / 0.0254));
        image.setDotsPerMeterY(int(dpi / 0.0254));
        TPaintCanvas canvas(image, CanvasKind::Surface);
        PaintContext().PaintCanvas = &canvas;
        TBMObject o = Character(QStringLiteral("Arial"), QStringLiteral("W"));
        o.ScaleX = 0.8;
        BuildTrueTypeTextOutline(o, {});
        // The context holds a bare pointer to a canvas that dies at the end of this pass, so it is
        // cleared first.
        PaintContext().PaintCanvas = nullptr;
        if (first.empty())
            first = o.Points;
        else
            EXPECT_EQ(o.Points, first);
    }
    ASSERT_FALSE(first.empty());
    // "W" is 1933 units wide on an "M" 1409 high; ScaleX 0.8.
    std::int32_t left = INT32_MAX, right = INT32_MIN;
    for (const TPolyPoint &p : first) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
    }
    const auto f = FindTrueTypeFace(QStringLiteral("Arial"), 0);
    TGlyphBox w, m;
    ASSERT_TRUE(f->Outline(u'W', nullptr, &w));
    ASSERT_TRUE(f->Outline(u'M', nullptr, &m));
    // The width comes from the glyph's box, not from its advance. A glyph as wide as the "M" is
    // high would come out 0.8 x 1000 = 800 wide.
    EXPECT_NEAR(right - left, 0.8 * 1000 * (w.XMax - w.XMin) / m.Height(), 3);
}

TEST_F(TrueTypeStrokes, CharAdvanceIsTheAdvanceOverTheCapitalHeight)
{
    // 569 is the advance of "I" in font units: 569 x 1000 / 1409 is about 403.8, and half of that
    // at size 500. A blank has an advance although it has no outline, and size 0 gives 0.
    EXPECT_NEAR(TrueTypeCharAdvance(QStringLiteral("Arial"), 1000, 0, u'I'), 569.0 * 1000 / 1409, 1);
    EXPECT_NEAR(TrueTypeCharAdvance(QStringLiteral("Arial"), 500, 0, u'I'), 569.0 * 500 / 1409, 1);
    EXPECT_GT(TrueTypeCharAdvance(QStringLiteral("Arial"), 1000, 0, u' '), 0);
    EXPECT_EQ(TrueTypeCharAdvance(QStringLiteral("Arial"), 0, 0, u'I'), 0);
    // Bold is wider than regular.
    EXPECT_GT(TrueTypeCharAdvance(QStringLiteral("Arial"), 1000, 1, u'n'),
              TrueTypeCharAdvance(QStringLiteral("Arial"), 1000, 0, u'n'));
}

TEST_F(TrueTypeStrokes, PainterBuildsTheOutlineThroughItsHook)
{
    TBMJob &job = test::NewCurrentJob();
    auto c = std::make_unique<TBMObject>(Character(QStringLiteral("Arial"), QStringLiteral("A")));
    // The reference is taken before the pointer is moved into the job. Afterwards c is null, and
    // ch is the way to the object.
    TBMObject &ch = *c;
    job.AddObject(std::move(c));
    PainterHooks.BuildTrueTypeOutline = [](TBMObject &o) { BuildTrueTypeTextOutline(o, {}); };
    PainterSettings.TextRenderType = 1;
    // The job is painted on NullCanvas(), so the test looks at the points the hook leaves in the
    // object rather than at pixels.
    TEngrave().PaintJobOnCanvas(NullCanvas());
    EXPECT_GT(ch.Points.size(), 5u);
}

TEST_F(TrueTypeStrokes, PrinterCharWidthUsesTheCalibratedEm)
{
    TLogFont font;
    font.FaceName = QStringLiteral("Arial");
    font.Height = -10; // an em of 10 logical units, 200 pixels
    const std::int32_t plain = GetTrueTypeCharWidth(u'I', font, 1.0);
    const std::int32_t spaced = GetTrueTypeCharWidth(u'I', font, 2.0);
    // em 200 px; k = cell / (em - descent) for Liberation Sans.
    const double em = 200, cell = em * 2288 / 2048, descent = em * 434 / 2048;
    const double k = cell / (em - descent);
    // For an em of 200 the cell is 223.44 and the descent 42.38, so k is about 1.418. The "I" is
    // 55.57 pixels wide, and 5 x 1.418 x 55.57 gives about 394. Spacing 2.0 adds one blank of the
    // same width, about 788 in all.
    EXPECT_NEAR(plain, 5 * k * 569 * em / 2048, 1);
    EXPECT_NEAR(spaced - plain, 5 * k * 569 * em / 2048, 1); // the space is as wide as "I"
}

// ---- a face without "M" and "A" ----

namespace {

// A minimal TrueType font "NoCapitals": one glyph, "I", a 100 x 700 bar.
QByteArray NoCapitalsFont()
{
    // Font files store the high byte first. The masks also turn negative numbers into two's
    // complement, so -200 is written as FF 38.
    auto u16 = [](QByteArray &b, int v) { b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF)); };
    auto u32 = [&](QByteArray &b, quint32 v) { u16(b, int(v >> 16)), u16(b, int(v & 0xFFFF)); };
    QByteArray head;
    u32(head, 0x00010000), u32(head, 0x00010000), u32(head, 0), u32(head, 0x5F0F3CF5);
    u16(head, 0x000B), u16(head, 1000);
    head.append(QByteArray(16, '\0'));
    u16(head, 100), u16(head, 0), u16(head, 200), u16(head, 700);
    u16(head, 0), u16(head, 8), u16(head, 2), u16(head, 0), u16(head, 0);
    QByteArray hhea;
    u32(hhea, 0x00010000), u16(hhea, 800), u16(hhea, 0xFFFF & -200), u16(hhea, 0), u16(hhea, 500);
    u16(hhea, 0), u16(hhea, 0), u16(hhea, 200), u16(hhea, 1), u16(hhea, 0), u16(hhea, 0);
    hhea.append(QByteArray(8, '\0'));
    u16(hhea, 0), u16(hhea, 2);
    QByteArray maxp;
    u32(maxp, 0x00010000), u16(maxp, 2), u16(maxp, 4), u16(maxp, 1), u16(maxp, 0), u16(maxp, 0), u16(maxp, 2);
    maxp.append(QByteArray(18, '\0'));
    QByteArray hmtx;
    // One advance and left bearing for each of the two glyphs. The bearing of 100 must agree with
    // the left edge of the bar's box.
    u16(hmtx, 500), u16(hmtx, 0), u16(hmtx, 300), u16(hmtx, 100);
    QByteArray glyf;
    u16(glyf, 1), u16(glyf, 100), u16(glyf, 0), u16(glyf, 200), u16(glyf, 700); // one contour, its box
    u16(glyf, 3), u16(glyf, 0); // last point 3, no instructions
    glyf.append(QByteArray(4, '\x01'));
    // Coordinates are stored as steps from the point before. Together with the Y steps they give
    // (100,0), (100,700), (200,700) and (200,0), the four corners that later become four segments.
    for (int dx : {100, 0, 100, 0})
        u16(glyf, dx & 0xFFFF);
    for (int dy : {0, 700, 0, -700})
        u16(glyf, dy & 0xFFFF);
    while (glyf.size() % 4)
        glyf.append('\0');
    QByteArray loca;
    // Three offsets bound two glyphs: 0 to 0 leaves the first one empty, and the second runs to
    // the end of glyf. The entries hold half the byte offset, so glyf needs an even length; its 34
    // bytes are padded to 36, which gives 18.
    u16(loca, 0), u16(loca, 0), u16(loca, int(glyf.size() / 2));
    QByteArray cmap;
    u16(cmap, 0), u16(cmap, 1), u16(cmap, 3), u16(cmap, 1), u32(cmap, 12);
    u16(cmap, 4), u16(cmap, 32), u16(cmap, 0), u16(cmap, 4), u16(cmap, 4), u16(cmap, 1), u16(cmap, 0);
    u16(cmap, 'I'), u16(cmap, 0xFFFF), u16(cmap, 0), u16(cmap, 'I'), u16(cmap, 0xFFFF);
    // The delta is added to the character code modulo 65536. For 'I', 73 + 65464 = 65537 gives
    // glyph 1, and the closing entry 0xFFFF + 1 gives glyph 0.
    u16(cmap, (1 - 'I') & 0xFFFF), u16(cmap, 1), u16(cmap, 0), u16(cmap, 0);
    QByteArray name;
    const QString family = QStringLiteral("NoCapitals"), style = QStringLiteral("Regular");
    // The strings start after a header of 6 bytes and two records of 12. The family takes 20 bytes
    // in UTF-16, which is the offset of the style name.
    u16(name, 0), u16(name, 2), u16(name, 6 + 24);
    u16(name, 3), u16(name, 1), u16(name, 0x409), u16(name, 1), u16(name, int(family.size() * 2)), u16(name, 0);
    u16(name, 3), u16(name, 1), u16(name, 0x409), u16(name, 2), u16(name, int(style.size() * 2)),
        u16(name, int(family.size() * 2));
    for (const QString &s : {family, style})
        for (QChar c : s)
            u16(name, c.unicode());

    // The table directory has to be sorted by tag, so a new table must go in at its place in the
    // alphabet.
    const std::vector<std::pair<const char *, QByteArray>> tables = {
        {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
        {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}, {"name", name}};
    QByteArray font;
    // The values 128, 3 and 0 follow from the eight tables: 16 x 8, the power of two that gives 8,
    // and no remainder. They have to change with the number of tables.
    u32(font, 0x00010000), u16(font, int(tables.size())), u16(font, 128), u16(font, 3), u16(font, 0);
    // The first table follows the header and directory, at 12 + 16 x 8 = 140. Each table is padded
    // to four bytes, but the directory records its unpadded length.
    quint32 offset = 12 + 16 * quint32(tables.size());
    QByteArray body;
    for (const auto &[tag, data] : tables) {
        font.append(tag, 4);
        u32(font, 0), u32(font, offset + quint32(body.size())), u32(font, quint32(data.size()));
        body.append(data);
        while (body.size() % 4)
            body.append('\0');
    }
    return font + body;
}

} // namespace

TEST_F(TrueTypeStrokes, FaceWithoutMAndAGivesNothing)
{
    // Static, so that the folder outlives the test: the font stays registered with Fontconfig for
    // the rest of the process.
    static QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("NoCapitals.ttf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(NoCapitalsFont());
    file.close();
    ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(path.toUtf8().constData())));

    const auto face = FindTrueTypeFace(QStringLiteral("NoCapitals"), 0);
    ASSERT_TRUE(face);
    // Fontconfig answers an unknown family with a substitute, so finding some face proves little.
    // The path shows that it is the font just written.
    ASSERT_EQ(face->Match().File, path);
    // The face itself is sound: its "I" converts.
    TTTFToVectorConverter c;
    c.FontName = QStringLiteral("NoCapitals");
    c.FontSize = 1000;
    double descent = 0;
    const auto strokes = c.GetCharStrokes(u'I', descent);
    ASSERT_TRUE(strokes);
    EXPECT_EQ(strokes->Count(), 4);

    // Nothing to scale by: no points, no advance.
    EXPECT_EQ(TrueTypeReferenceHeight(QStringLiteral("NoCapitals"), 1000, 0), 0);
    TBMObject o = Character(QStringLiteral("NoCapitals"), QStringLiteral("I"));
    BuildTrueTypeTextOutline(o, {});
    EXPECT_TRUE(o.Points.empty());
    EXPECT_EQ(TrueTypeCharAdvance(QStringLiteral("NoCapitals"), 1000, 0, u'I'), 0);
    EXPECT_FALSE(TTrueTypeTextFont(QStringLiteral("NoCapitals"), 0, 1000).Valid());
    EXPECT_TRUE(TTrueTypeTextFont(QStringLiteral("Arial"), 0, 1000).Valid());
}
