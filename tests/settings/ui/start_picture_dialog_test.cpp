/*
 * Checks that the start picture window opens only if the folder holds a Start.bmp, and that the
 * picture is fitted into the image area with its proportions kept.
 */
#include "settings/start_picture_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace lx {
namespace {

TEST(StartPictureWindow, OpensOnlyWithAPicture)
{
    QTemporaryDir dir;
    EXPECT_FALSE(TStartBMPDlg::ShowIfPresent(dir.path()));

    // Twice as wide as the image area: half size, centred between equal bands.
    const QSize area = TStartBMPDlg::ImageAreaSize();
    QImage picture(area.width() * 2, area.height(), QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("Start.bmp")), "BMP"));

    bool shown = false;
    // ShowIfPresent() blocks until the window closes, so the checks are queued beforehand and end
    // with the closing click.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TStartBMPDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        shown = true;
        const QImage image = window->StartImage->pixmap().toImage();
        ASSERT_EQ(image.size(), area);
        // Half size leaves a quarter of the height above and below: at a height of 400, rows 100
        // to 299 are blue.
        const int band = area.height() / 4;
        EXPECT_NE(image.pixelColor(area.width() / 2, band - 1), QColor(0, 0, 200));
        EXPECT_EQ(image.pixelColor(area.width() / 2, band), QColor(0, 0, 200));
        EXPECT_EQ(image.pixelColor(area.width() / 2, area.height() - band - 1), QColor(0, 0, 200));
        EXPECT_NE(image.pixelColor(area.width() / 2, area.height() - band), QColor(0, 0, 200));
        window->Button1->click();
    });
    EXPECT_TRUE(TStartBMPDlg::ShowIfPresent(dir.path()));
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace lx
