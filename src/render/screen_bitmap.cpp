/*
 * Holds a picture and replaces it with a resized, turned, slanted, mapped or whitened copy. The
 * geometric methods work out the size of the new canvas and a transform about the picture's
 * centre, then leave the drawing to one shared helper. Each step starts from the result of the one
 * before, so resampling losses add up over several calls.
 */
#include "render/screen_bitmap.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lx {

namespace {

constexpr QImage::Format Format32 = QImage::Format_ARGB32;

QImage To32(const QImage &image)
{
    return image.format() == Format32 ? image : image.convertToFormat(Format32);
}

// Draws source into a fresh width x height image filled with fill, through
// the transform (source pixels to destination pixels).
QImage Transformed(const QImage &source, int width, int height, QColor fill, const QTransform &transform)
{
    if (width < 1 || height < 1)
        return QImage();
    QImage out(width, height, Format32);
    // Filled before drawing: corners the transformed picture does not cover keep this colour, and
    // an empty source gives a plain area.
    out.fill(fill);
    if (source.isNull())
        return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setTransform(transform);
    p.drawImage(QPointF(0, 0), source);
    return out;
}

} // namespace

TScreenBitmap::TScreenBitmap(QColor background)
    : Background(background)
{
}

TScreenBitmap::TScreenBitmap(const QImage &picture, QColor background)
    : Bitmap(To32(picture)), Background(background)
{
}

// A size below 1 clears the picture. An empty picture becomes a plain area of the background
// colour.
void TScreenBitmap::ResampleTo(int width, int height)
{
    const QImage source = To32(Bitmap);
    if (width < 1 || height < 1) {
        Bitmap = QImage();
        return;
    }
    if (source.width() == width && source.height() == height)
        return; // same size: the picture as it is
    QTransform t;
    if (!source.isNull())
        t.scale(double(width) / source.width(), double(height) / source.height());
    Bitmap = Transformed(source, width, height, Background, t);
}

void TScreenBitmap::Rotate(double angle)
{
    const QImage source = To32(Bitmap);
    if (source.isNull())
        return;
    const double w = source.width();
    const double h = source.height();
    const double a = angle * std::numbers::pi / 180.0;
    // Size of the box around the turned picture: 100 x 50 at 90 degrees gives 50 x 100. Rounding
    // to nearest absorbs the tiny remainder that cos leaves there.
    const int w2 = int(std::nearbyint(std::fabs(std::cos(a)) * w + std::fabs(std::sin(a)) * h));
    const int h2 = int(std::nearbyint(std::fabs(std::sin(a)) * w + std::fabs(std::cos(a)) * h));
    // Qt turns clockwise on the page for positive angles; objects turn the other way.
    QTransform t;
    // Qt applies the last call first: the centre goes to the origin, the picture turns, then it
    // moves to the middle of the new canvas.
    t.translate(w2 / 2.0, h2 / 2.0);
    t.rotate(-angle);
    t.translate(-w / 2.0, -h / 2.0);
    Bitmap = Transformed(source, w2, h2, Background, t);
}

void TScreenBitmap::Slant(double angle)
{
    const QImage source = To32(Bitmap);
    if (source.isNull())
        return;
    const double w = source.width();
    const double h = source.height();
    const double factor = std::tan(angle * std::numbers::pi / 180.0);
    if (!std::isfinite(factor))
        return;
    // At 45 degrees the factor is 1, so a 200 x 100 picture becomes 300 wide: the top row ends up
    // 100 further right than the bottom edge.
    const int w2 = int(std::nearbyint(w + std::fabs(factor) * h));
    // x' = x - factor * (y - h/2): rows above the middle move right.
    const QTransform shear = QTransform::fromTranslate(-w / 2.0, -h / 2.0) * QTransform(1, 0, -factor, 1, 0, 0)
                             * QTransform::fromTranslate(w2 / 2.0, h / 2.0);
    Bitmap = Transformed(source, w2, int(h), Qt::white, shear);
}

void TScreenBitmap::Map(const QTransform &linear)
{
    const QImage source = To32(Bitmap);
    if (source.isNull() || !linear.isInvertible())
        return;
    const double w = source.width();
    const double h = source.height();
    // Just the width and height of the box are used, so linear should carry no translation: one
    // would push the picture off the middle of the canvas.
    const QRectF box = linear.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
    const int w2 = std::max(1, int(std::nearbyint(box.width())));
    const int h2 = std::max(1, int(std::nearbyint(box.height())));
    const QTransform t = QTransform::fromTranslate(-w / 2.0, -h / 2.0) * linear
                         * QTransform::fromTranslate(w2 / 2.0, h2 / 2.0);
    Bitmap = Transformed(source, w2, h2, Background, t);
}

void TScreenBitmap::BlendOverWhite(int alpha)
{
    const QImage source = To32(Bitmap);
    if (source.isNull())
        return;
    QImage out(source.size(), Format32);
    out.fill(Qt::white);
    QPainter p(&out);
    // Values outside 0 to 255 are clamped. An alpha of 51 is an opacity of 0.2, which turns opaque
    // black into grey 204; 0 leaves plain white.
    p.setOpacity(std::clamp(alpha, 0, 255) / 255.0);
    p.drawImage(QPointF(0, 0), source);
    p.end();
    Bitmap = out;
}

} // namespace lx
