#pragma once
// A picture held as a 32-bit image and reshaped in place before it is
// drawn: resampled, rotated about its centre, sheared, or blended towards
// white. Pixels that no source pixel covers take the background colour.
#include <QColor>
#include <QImage>
#include <QTransform>

namespace lx {

class TScreenBitmap {
public:
    // background: the job's background colour (its material surface colour).
    explicit TScreenBitmap(QColor background = Qt::white);
    explicit TScreenBitmap(const QImage &picture, QColor background = Qt::white);

    QImage Bitmap;     // the picture; every operation replaces it
    QImage WorkBitmap; // for the callers' own use
    QColor Background;

    // Scales to width x height pixels; a size below 1 leaves an empty picture.
    void ResampleTo(int width, int height);
    // Turns counter-clockwise on the page by angle degrees into a bitmap just
    // large enough for the turned picture.
    void Rotate(double angle);
    // Leans the picture right by angle degrees (top edge to the right, about
    // the middle row) into a bitmap wide enough for it; uncovered pixels white.
    void Slant(double angle);
    // Maps the picture through a linear map of the page (pixels, y down)
    // about its centre into a bitmap just large enough for it: a slant, a
    // turn and a mirror in one, as a group gives them.
    void Map(const QTransform &linear);
    // Mixes the picture over white: 255 keeps it, 0 gives white.
    void BlendOverWhite(int alpha);
};

} // namespace lx
