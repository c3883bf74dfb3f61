/*
 * Finds the start picture and composes it into an image of a given size. ComposeStartPicture fills
 * the canvas first and draws into the rectangle from StartPictureTarget, so whatever the scaled
 * picture leaves free keeps the background colour.
 */
#include "settings/start_picture.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

#include "platform/ini_file.h"

namespace lx {

QString FindStartPicture(const QString &programFolder)
{
    // QDir takes an empty path as the current directory, which must not be searched here.
    if (programFolder.isEmpty())
        return {};
    const QString path = FindFileIgnoringCase(QDir(programFolder).filePath(QLatin1String(StartPictureFileName)));
    return QFileInfo(path).isFile() ? path : QString();
}

QRect StartPictureTarget(QSize area, QSize picture)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // A picture of 800x400 in an area of 480x320 gives sx 0.6 and sy 0.8; 0.6 wins, so it becomes
    // 480x240 at left 0, top 40.
    const double sx = double(area.width()) / picture.width();
    const double sy = double(area.height()) / picture.height();
    const double s = sy <= sx ? sy : sx;
    const int width = int(std::nearbyint(picture.width() * s));
    const int height = int(std::nearbyint(picture.height() * s));
    const int left = int(std::nearbyint(area.width() - picture.width() * s)) / 2;
    const int top = int(std::nearbyint(area.height() - picture.height() * s)) / 2;
    return QRect(left, top, width, height);
}

QImage ComposeStartPicture(const QImage &picture, QSize area, const QColor &background)
{
    QImage canvas(area, QImage::Format_RGB32);
    canvas.fill(background);
    const QRect target = StartPictureTarget(area, picture.size());
    if (!target.isEmpty()) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    }
    return canvas;
}

} // namespace lx
