// The laser menu's picture filters and the stamp relief: the relief's
// ramps, borders and combination against a pixel-by-pixel visit of the
// edges in place, the mirrors and colour filters, and the commands on the
// marked picture with their message and undo step.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <random>

#include "editor/edit_commands.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/picture_filters.h"
#include "editor_test_job.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

QImage Filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

// Reports a pixel whose channels differ but still returns its red value, so the caller's own
// comparison runs as well.
int Grey(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
    return qRed(p);
}

// The relief as described: edges tested on the picture being changed, row
// by row from the top, each ramp written at once.
void StampReliefOneByOne(QImage &image, int position)
{
    image.convertTo(QImage::Format_ARGB32);
    const int p = position < 1 ? 1 : position;
    // Reach of the ramp and its fall per step, both by integer division: position 10 gives a reach
    // of 5 and a step of 25, position 7 a reach of 3 and a step of 36.
    const int c = p / 2, s = 255 / p;
    // The average is cut to a whole number, so it is 255 just when all three channels are 255.
    auto bright = [&](int x, int y) {
        const QRgb q = image.pixel(x, y);
        return (qRed(q) + qGreen(q) + qBlue(q)) / 3;
    };
    auto white = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu; };
    // The outermost rows and columns are left out as centres, which keeps the 3 x 3 neighbourhood
    // inside the picture.
    for (int y = 1; y <= image.height() - 2; ++y)
        for (int x = 1; x <= image.width() - 2; ++x) {
            if (!white(x, y))
                continue;
            // A white pixel is an edge when one of its neighbours is not white. The centre is
            // tested too but, being white, never decides.
            bool edge = false;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    edge = edge || bright(x + i, y + j) != 255;
            if (!edge)
                continue;
            for (int dy = -c; dy <= c; ++dy)
                for (int dx = -c; dx <= c; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
                        continue;
                    // Distance is counted in steps along x plus steps along y. The lowest value
                    // lies at the corners and cannot fall below 0, because twice the reach is at
                    // most p: position 10 ends at 255 - 25 * 10 = 5.
                    const int h = 255 - s * (std::abs(dx) + std::abs(dy));
                    // Pixels are raised and never lowered, so where ramps overlap the higher one
                    // stays. At the positions tested a ramp is below 255 away from its centre, so
                    // writing in place makes no new white pixel and no new edge.
                    if (bright(px, py) < h)
                        image.setPixel(px, py, qRgba(h, h, h, qAlpha(image.pixel(px, py))));
                }
        }
}

// An all-white picture has no darker neighbour and the other colours offer no white centre, so
// neither condition for an edge can be met.
TEST(StampRelief, PlainPicturesHaveNoEdges)
{
    for (QRgb colour : {kWhite, kBlack, qRgb(128, 40, 200)})
        for (int position : {0, 1, 10, 100}) {
            QImage image = Filled(40, 30, colour);
            const QImage before = image;
            StampRelief(image, position);
            EXPECT_EQ(image, before) << position;
        }
}

TEST(StampRelief, DiamondRampAtPositionTen)
{
    // One white pixel in black: its ramp reaches five pixels each way.
    QImage image = Filled(21, 21, kBlack);
    image.setPixel(10, 10, kWhite);
    StampRelief(image, 10);
    // The grey is 255 - 25 * (|dx| + |dy|): 205 at (1,1), 130 at (5,0) and 5 in the corner (5,-5).
    // Six steps along an axis lie outside the reach and stay black, although the formula would
    // still give 105 there.
    struct {
        int dx, dy, grey;
    } const cases[] = {
        {0, 0, 255}, {1, 0, 230}, {0, -1, 230}, {1, 1, 205}, {5, 0, 130},
        {-5, 5, 5},  {5, -5, 5},  {6, 0, 0},    {0, 6, 0},   {6, 6, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Grey(image, 10 + c.dx, 10 + c.dy), c.grey) << c.dx << "," << c.dy;
}

TEST(StampRelief, BorderIsRaisedButNeverACentre)
{
    // White on the outermost row alone: no edge.
    QImage border = Filled(12, 12, kBlack);
    border.setPixel(5, 0, kWhite);
    border.setPixel(0, 6, kWhite);
    const QImage before = border;
    StampRelief(border, 10);
    EXPECT_EQ(border, before);

    // One row in: the border row gets the ramp.
    QImage inner = Filled(12, 12, kBlack);
    // The centre at (5,1) is one step from (5,0) and two from (6,0), hence 230 and 205. The part
    // of the ramp above the picture is cut off.
    inner.setPixel(5, 1, kWhite);
    StampRelief(inner, 10);
    EXPECT_EQ(Grey(inner, 5, 0), 230);
    EXPECT_EQ(Grey(inner, 6, 0), 205);
    EXPECT_EQ(Grey(inner, 5, 2), 230);
}

TEST(StampRelief, PositionZeroLeavesThePicture)
{
    QImage image = Filled(20, 20, kBlack);
    image.fill(kWhite);
    // Unlike the plain pictures this one has edges along the stroke. Position 0 counts as 1, whose
    // reach is 0, so just the white centre itself would be written.
    for (int x = 5; x < 15; ++x)
        image.setPixel(x, 10, kBlack);
    const QImage before = image;
    StampRelief(image, 0);
    EXPECT_EQ(image, before);
}

// Holds StampRelief against the plain visit above. The seed is fixed, but the distributions may
// give other values with another standard library; the comparison does not depend on which picture
// comes out.
TEST(StampRelief, EqualsVisitingTheEdgesInPlace)
{
    // Black strokes, grey patches, coloured and half-transparent pixels on
    // white, with the edges close enough for ramps to overlap.
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        QImage image = Filled(61, 47, kWhite);
        std::uniform_int_distribution<int> x(0, 60), y(0, 46), v(0, 255), len(1, 14);
        for (int k = 0; k < 25; ++k) {
            const int x0 = x(random), y0 = y(random), l = len(random);
            // Of the 25 strokes, those with k divisible by 5 get a random colour and alpha, the
            // remaining multiples of 3 are grey and the rest black.
            const QRgb colour = k % 5 == 0   ? qRgba(v(random), v(random), v(random), v(random))
                                : k % 3 == 0 ? qRgb(200, 200, 200)
                                             : kBlack;
            // Odd strokes run to the right and even ones down. Clamping to column 60 and row 46
            // keeps a stroke that is too long inside the picture.
            for (int i = 0; i < l; ++i)
                image.setPixel(std::min(60, x0 + (k % 2 ? i : 0)), std::min(46, y0 + (k % 2 ? 0 : i)), colour);
        }
        // Covers a reach of 0 at position 1, odd positions where the divisions round, and at 100 a
        // reach of 50, more than the picture's 47 rows.
        for (int position : {1, 2, 3, 7, 10, 33, 100}) {
            QImage fast = image, slow = image;
            StampRelief(fast, position);
            StampReliefOneByOne(slow, position);
            ASSERT_EQ(fast, slow) << "round " << round << " position " << position;
        }
    }
}

TEST(StampRelief, IndexedAndMonochromePicturesBecome32Bit)
{
    QImage mono(16, 16, QImage::Format_Mono);
    // In this format fill and setPixel take an index into the colour table, so 0 means black and 1
    // white here.
    mono.fill(0);
    mono.setColor(0, kBlack);
    mono.setColor(1, kWhite);
    mono.setPixel(8, 8, 1);
    EXPECT_TRUE(IsMonochrome(mono));
    StampRelief(mono, 10);
    EXPECT_EQ(mono.depth(), 32);
    EXPECT_EQ(Grey(mono, 9, 8), 230);
}

TEST(PictureFilters, MirrorsExchangeSidesAndTwiceRestore)
{
    QImage image(5, 3, QImage::Format_ARGB32);
    // Each pixel gets its own colour, so one that lands in the wrong place shows.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgba(x * 50, y * 100, 7, 255 - x * y * 10));
    QImage topBottom = image;
    MirrorTopBottom(topBottom);
    EXPECT_EQ(topBottom.pixel(1, 0), image.pixel(1, 2));
    // With three rows the middle one is its own mirror image and must stay.
    EXPECT_EQ(topBottom.pixel(4, 1), image.pixel(4, 1));
    QImage leftRight = image;
    MirrorLeftRight(leftRight);
    EXPECT_EQ(leftRight.pixel(0, 2), image.pixel(4, 2));

    QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    QImage mono = image.convertToFormat(QImage::Format_Mono);
    // Mirroring has to work within each format and keep it, whereas inverting or raising a relief
    // turns a monochrome picture into 32 bits.
    for (const QImage &original : {image, indexed, mono}) {
        QImage a = original, b = original;
        MirrorTopBottom(a);
        MirrorTopBottom(a);
        MirrorLeftRight(b);
        MirrorLeftRight(b);
        EXPECT_EQ(a, original);
        EXPECT_EQ(b, original);
        EXPECT_EQ(a.format(), original.format());
    }
}

TEST(PictureFilters, GreyAndInvertAlpha)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    image.setPixel(2, 0, qRgba(255, 0, 0, 100));
    image.setPixel(3, 0, qRgba(10, 200, 30, 0));

    QImage grey = image;
    GreyPicture(grey);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(grey.pixel(2, 0), qRgba(60, 60, 60, 255)) << "alpha becomes opaque";
    EXPECT_EQ(qAlpha(grey.pixel(3, 0)), 255);
    // The plain average of 10, 200 and 30 is 80, so a result above 130 needs a much heavier weight
    // on green.
    const int g = qRed(grey.pixel(3, 0));
    EXPECT_GT(g, 130) << "green weighs most";

    QImage inverted = image;
    InvertPicture(inverted);
    EXPECT_EQ(inverted.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(inverted.pixel(2, 0), qRgba(0, 255, 255, 100)) << "alpha kept";
    EXPECT_EQ(inverted.pixel(3, 0), qRgba(245, 55, 225, 0));

    QImage mono(8, 1, QImage::Format_Mono);
    mono.setColor(0, kBlack);
    mono.setColor(1, kWhite);
    mono.fill(0);
    // Index 0 is black, so each pixel must come out white. The mask below leaves alpha out of the
    // comparison.
    InvertPicture(mono);
    EXPECT_EQ(mono.depth(), 32);
    EXPECT_EQ(mono.pixel(3, 0) & 0xFFFFFFu, 0xFFFFFFu);
}

// Runs the commands on a fresh editor for each test. The notifier records the messages they raise
// and supplies the answers queued for their questions. The language is set because the tests
// compare message texts word for word.
class PictureCommands : public ::testing::Test {
protected:
    test::ScriptedNotifier notifier;

    void SetUp() override
    {
        test::NewEditor(20000, 10000);
        test::UseProgramLanguage(LanguagePropertyDialog(), 0);
    }
    void TearDown() override { test::ResetEditor(); }

    // Adds the picture as the job's last object, which is why the tests find it again at Count() -
    // 1. It is not marked yet; each test decides that itself.
    TBMObject &AddPicture(const QImage &bitmap)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Picture;
        o->XL = o->UXL = 1000;
        o->YL = o->UYL = 1000;
        o->XR = o->UXR = 3000;
        o->YR = o->UYR = 2000;
        o->Width = 2000;
        o->Height = 1000;
        o->Bitmap = bitmap;
        test::Job().AddObject(std::move(o));
        return test::Job().Items(test::Job().Count() - 1);
    }
};

TEST_F(PictureCommands, ThePictureAmongTheMarkedChangesAndUndoRestoresIt)
{
    TBMObject &rect = test::AddRect(100, 100, 500, 500);
    QImage bitmap = Filled(20, 10, kWhite);
    bitmap.setPixel(3, 4, qRgb(10, 20, 30));
    AddPicture(bitmap);
    ObjectSelection->MarkAll();

    // What pixel (3,4) shows after each filter on a 20 x 10 bitmap. The mirrors move the coloured
    // pixel to (3,5) or (16,4) and bring white to its old place.
    const struct {
        PictureFilter filter;
        QRgb at34;
    } cases[] = {
        {PictureFilter::Invert, qRgb(245, 235, 225)},
        {PictureFilter::MirrorTopBottom, kWhite},
        {PictureFilter::MirrorLeftRight, kWhite},
        {PictureFilter::Grey, qRgb(18, 18, 18)},
    };
    for (const auto &c : cases) {
        // The rectangle is marked as well and comes first in the job, so the command has to pass
        // over it to reach the picture.
        ObjectSelection->MarkAll();
        ASSERT_TRUE(ApplyPictureFilter(c.filter));
        const TBMObject *picture = FirstMarkedPicture(test::Job());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Bitmap.pixel(3, 4) & 0xFFFFFFu, c.at34 & 0xFFFFFFu);
        EXPECT_NE(picture->Bitmap, bitmap);
        UndoLastStep();
        const TBMObject &back = test::Job().Items(test::Job().Count() - 1);
        EXPECT_EQ(back.Kind, ObjectKind::Picture);
        EXPECT_EQ(back.Bitmap, bitmap) << "undo brings the bitmap back";
    }
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(rect.Kind, ObjectKind::Rectangle);
}

TEST_F(PictureCommands, WithoutAMarkedPictureTheMessageAndNothingChanges)
{
    TBMObject &rect = test::AddRect(100, 100, 500, 500);
    const QImage bitmap = Filled(8, 8, kBlack);
    AddPicture(bitmap);
    // Something is marked, just not the picture, so the message must come from the missing picture
    // and not from an empty selection.
    rect.Marked = 1;
    for (PictureFilter f : {PictureFilter::Grey, PictureFilter::Invert})
        EXPECT_FALSE(ApplyPictureFilter(f));
    EXPECT_FALSE(CreateStampRelief(10));
    // Two filters and the relief, with one message for each refused command.
    ASSERT_EQ(notifier.count(), 3u);
    EXPECT_EQ(notifier.last().text, QStringLiteral("No picture is selected. Please select a picture first."));
    EXPECT_EQ(notifier.last().caption, LanguagePropertyDialog().GetText(45073));
    EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
    EXPECT_EQ(test::Job().Items(test::Job().Count() - 1).Bitmap, bitmap);
}

TEST_F(PictureCommands, MonochromeStampAsksFirst)
{
    QImage mono(12, 12, QImage::Format_Mono);
    mono.setColor(0, kBlack);
    mono.setColor(1, kWhite);
    mono.fill(0);
    mono.setPixel(6, 6, 1);
    TBMObject &picture = AddPicture(mono);
    picture.Marked = 1;
    // No and Cancel both end the command with false and leave the monochrome bitmap as it was.
    for (MessageButton answer : {MessageButton::No, MessageButton::Cancel}) {
        notifier.answer(answer);
        EXPECT_FALSE(CreateStampRelief(10));
        EXPECT_EQ(picture.Bitmap, mono);
    }
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, QStringLiteral("Convert the data to grey levels?"));
    EXPECT_TRUE(notifier.last().buttons.contains(MessageButton::Cancel));
    notifier.answer(MessageButton::Yes);
    EXPECT_TRUE(CreateStampRelief(10));
    EXPECT_EQ(picture.Bitmap.depth(), 32);
    // One step from the white pixel at (6,6) the ramp for position 10 gives 255 - 25 = 230, which
    // shows that the relief ran after the conversion.
    EXPECT_EQ(Grey(picture.Bitmap, 7, 6), 230);
    // One undo step takes back the conversion and the relief together.
    UndoLastStep();
    EXPECT_EQ(test::Job().Items(test::Job().Count() - 1).Bitmap, mono);
}

} // namespace
} // namespace lx
