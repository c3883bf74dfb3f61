/*
 * Checks where a start picture lands in its area, how it is composed onto a background colour and
 * how its file is found in a folder. The composition test repeats the geometry of the first
 * placement case, so a failure in both points to the placement.
 */
#include "settings/start_picture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lx {
namespace {

TEST(StartPicture, TargetKeepsProportionsAndCentres)
{
    struct Case {
        QSize area;
        QSize picture;
        QRect expected;
    };
    // Worked example: 200x50 in 100x100 shrinks to 100x25 and leaves 75 rows, so the top is 37. A
    // picture without size gives an empty rectangle.
    const Case cases[] = {
        {{400, 300}, {800, 300}, {0, 75, 400, 150}},  // twice as wide: half size, equal bands
        {{400, 300}, {400, 300}, {0, 0, 400, 300}},
        {{400, 300}, {100, 150}, {100, 0, 200, 300}}, // enlarged to the height
        {{100, 100}, {200, 50}, {0, 37, 100, 25}},    // 75 halved by truncation
        {{3, 100}, {2, 3}, {0, 48, 3, 4}},            // 4.5 rounds to 4, 95.5 to 96
        {{400, 300}, {0, 0}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StartPictureTarget(c.area, c.picture), c.expected)
            << c.picture.width() << "x" << c.picture.height();
}

TEST(StartPicture, ComposedWithBandsAboveAndBelow)
{
    QImage picture(800, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QImage image = ComposeStartPicture(picture, {400, 300}, Qt::white);
    ASSERT_EQ(image.size(), QSize(400, 300));
    // The target is 150 rows high from row 75, so it covers 75 to 224. The four rows test both
    // sides of each edge, at both ends and the middle.
    for (int x : {0, 200, 399}) {
        EXPECT_EQ(image.pixelColor(x, 74), QColor(Qt::white)) << x;
        EXPECT_EQ(image.pixelColor(x, 75), QColor(Qt::red)) << x;
        EXPECT_EQ(image.pixelColor(x, 224), QColor(Qt::red)) << x;
        EXPECT_EQ(image.pixelColor(x, 225), QColor(Qt::white)) << x;
    }
}

TEST(StartPicture, FoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FindStartPicture(dir.path()).isEmpty());
    EXPECT_TRUE(FindStartPicture(QString()).isEmpty());
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("Start.BMP")), "BMP"));
    EXPECT_EQ(FindStartPicture(dir.path()), dir.filePath(QStringLiteral("Start.BMP")));
}

} // namespace
} // namespace lx
