/*
 * Checks turning, resampling, slanting and fading of a TScreenBitmap through the size and single
 * pixels of its public Bitmap. Each test builds its own objects, so the order of the tests does
 * not matter. Pattern supplies varied pixels for comparisons with an original, while flat fills
 * show where the picture ends and the background begins.
 */
#include "render/screen_bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lx;

namespace {

QImage Pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    return image;
}

} // namespace

TEST(ScreenBitmap, RotateByNinetyDegreesSwapsTheSize)
{
    TScreenBitmap b(Pattern(200, 100));
    b.Rotate(90);
    EXPECT_EQ(b.Bitmap.size(), QSize(100, 200));
    // Turned counter-clockwise: the old top-right corner is now top-left.
    TScreenBitmap corner(QImage(200, 100, QImage::Format_ARGB32));
    // A QImage made from a size alone has uninitialised pixels, so the fill has to come before the
    // red block.
    corner.Bitmap.fill(Qt::black);
    for (int y = 0; y < 20; ++y)
        for (int x = 180; x < 200; ++x)
            corner.Bitmap.setPixelColor(x, y, Qt::red);
    corner.Rotate(90);
    // Pixel (x, y) goes to (y, 199 - x), so the block at x 180 to 199, y 0 to 19 lands on 0 to 19
    // both ways.
    EXPECT_EQ(corner.Bitmap.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(corner.Bitmap.pixelColor(95, 195), QColor(Qt::black));
}

TEST(ScreenBitmap, RotateByZeroAndResampleToTheSameSizeKeepThePicture)
{
    const QImage original = Pattern(31, 17);
    TScreenBitmap b(original);
    b.Rotate(0);
    EXPECT_EQ(b.Bitmap, original);
    b.ResampleTo(31, 17);
    EXPECT_EQ(b.Bitmap, original);
}

TEST(ScreenBitmap, ResampleScalesAndRejectsEmptySizes)
{
    TScreenBitmap b(QImage(10, 10, QImage::Format_ARGB32), QColor(Qt::blue));
    b.Bitmap.fill(Qt::green);
    b.ResampleTo(40, 20);
    EXPECT_EQ(b.Bitmap.size(), QSize(40, 20));
    EXPECT_EQ(b.Bitmap.pixelColor(20, 10), QColor(Qt::green));
    b.ResampleTo(0, 5);
    EXPECT_TRUE(b.Bitmap.isNull());
}

TEST(ScreenBitmap, RotatedCornersTakeTheBackgroundColour)
{
    TScreenBitmap b(QImage(100, 100, QImage::Format_ARGB32), QColor(Qt::blue));
    b.Bitmap.fill(Qt::white);
    b.Rotate(45);
    // The turned square needs 100 * (cos 45 + sin 45) = 141.4 pixels each way.
    EXPECT_EQ(b.Bitmap.size(), QSize(141, 141));
    EXPECT_EQ(b.Bitmap.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(b.Bitmap.pixelColor(70, 70), QColor(Qt::white));
}

TEST(ScreenBitmap, SlantLeansRightOnWhite)
{
    TScreenBitmap b(QImage(100, 100, QImage::Format_ARGB32), QColor(Qt::blue));
    b.Bitmap.fill(Qt::black);
    b.Slant(45);
    // At 45 degrees the shift equals the height, so 100 more columns are needed. Row 2 then covers
    // about x 98 to 198 and row 97 about x 3 to 103.
    ASSERT_EQ(b.Bitmap.size(), QSize(200, 100));
    EXPECT_EQ(b.Bitmap.pixelColor(190, 2), QColor(Qt::black));  // top row moved right
    EXPECT_EQ(b.Bitmap.pixelColor(5, 2), QColor(Qt::white));
    EXPECT_EQ(b.Bitmap.pixelColor(5, 97), QColor(Qt::black));   // bottom row moved left
    EXPECT_EQ(b.Bitmap.pixelColor(190, 97), QColor(Qt::white));
}

TEST(ScreenBitmap, BlendOverWhiteHalvesTheDistanceToWhite)
{
    const QImage original = Pattern(16, 16);
    TScreenBitmap b(original);
    b.BlendOverWhite(128);
    for (int y = 0; y < 16; y += 5) {
        for (int x = 0; x < 16; x += 5) {
            const QColor o = original.pixelColor(x, y);
            const QColor m = b.Bitmap.pixelColor(x, y);
            // 128 of 255 is slightly more than half, and rounding adds to that, hence the
            // tolerance of 1. An old value of 185 gives 219.9 against the expected 220.
            EXPECT_LE(std::abs(m.red() - (255 + o.red()) / 2), 1);
            EXPECT_LE(std::abs(m.green() - (255 + o.green()) / 2), 1);
            EXPECT_LE(std::abs(m.blue() - (255 + o.blue()) / 2), 1);
        }
    }
    TScreenBitmap keep(original);
    keep.BlendOverWhite(255);
    EXPECT_EQ(keep.Bitmap, original);
    TScreenBitmap white(original);
    white.BlendOverWhite(0);
    EXPECT_EQ(white.Bitmap.pixelColor(7, 7), QColor(Qt::white));
}
