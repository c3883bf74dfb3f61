#pragma once
// Windows colour values (0x00BBGGRR) as the files store pixels, and Qt's
// 0xAARRGGBB pixels.
#include <QImage>
#include <QRgb>
#include <cstdint>

namespace lx {

inline std::int32_t ColorFromRgb(QRgb rgb)
{
    return std::int32_t(std::uint32_t(qRed(rgb)) | (std::uint32_t(qGreen(rgb)) << 8) |
                        (std::uint32_t(qBlue(rgb)) << 16));
}

inline QRgb RgbFromColor(std::int32_t colour)
{
    const auto c = std::uint32_t(colour);
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace lx
