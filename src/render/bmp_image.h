#pragma once
// Windows bitmap files with 32 bits per pixel (blue, green, red and an
// unused byte; rows bottom-up), as other programs expect screen shots.
#include <QByteArray>
#include <QImage>

namespace lx {

// The whole file; empty for a null image.
QByteArray EncodeBmp32(const QImage &image);

} // namespace lx
