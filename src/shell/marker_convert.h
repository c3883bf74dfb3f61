#pragma once
// The marker path's converter: two string lists and the 32-bit bitmap that
// the sheet composer paints page copies on. Made once at start-up.
#include <QImage>
#include <QStringList>
#include <memory>

namespace lx {

class TMarkerConvert {
public:
    TMarkerConvert() : Bitmap(1, 1, QImage::Format_ARGB32) {}

    QStringList List1;
    QStringList List2;
    QImage Bitmap;
};

extern std::unique_ptr<TMarkerConvert> MarkerConvert;

} // namespace lx
