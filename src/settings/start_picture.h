#pragma once
// The picture "start.bmp" of the program folder, shown once at start-up,
// scaled into a fixed image area with its proportions kept and centred.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace lx {

inline constexpr const char *StartPictureFileName = "start.bmp";

// The path of start.bmp in programFolder (found without regard to case);
// empty when there is none.
QString FindStartPicture(const QString &programFolder);

// Where a picture of size picture goes in an area of size area: scaled by the
// smaller of the two factors and centred (sizes rounded halves to even,
// offsets halved by truncation). An empty picture gives an empty rectangle.
QRect StartPictureTarget(QSize area, QSize picture);

// An image of the area's size, filled with background, with picture drawn
// smoothly into StartPictureTarget.
QImage ComposeStartPicture(const QImage &picture, QSize area, const QColor &background);

} // namespace lx
