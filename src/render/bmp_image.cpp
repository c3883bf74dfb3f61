/*
 * Builds a complete bitmap file in memory: a zeroed buffer takes the header fields at their fixed
 * offsets, then the pixels row by row.
 */
#include "render/bmp_image.h"

#include <QtEndian>

namespace lx {

namespace {

void Put16(QByteArray &out, int offset, quint16 v) { qToLittleEndian(v, out.data() + offset); }
void Put32(QByteArray &out, int offset, quint32 v) { qToLittleEndian(v, out.data() + offset); }

} // namespace

QByteArray EncodeBmp32(const QImage &image)
{
    if (image.isNull())
        return {};
    // After the conversion each scan line can be read as QRgb values.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    constexpr int kHeader = 14 + 40;
    // Widened first so that the product cannot overflow int. Four-byte pixels need no row padding:
    // a 2 by 1 image gives 8 bytes here and a file of 62.
    const qint64 pixels = qint64(w) * h * 4;
    QByteArray out(kHeader + pixels, '\0');
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, quint32(kHeader + pixels));
    Put32(out, 10, kHeader);
    Put32(out, 14, 40);
    Put32(out, 18, quint32(w));
    Put32(out, 22, quint32(h)); // positive: bottom-up
    Put16(out, 26, 1);
    Put16(out, 28, 32);
    Put32(out, 30, 0); // no compression
    Put32(out, 34, quint32(pixels));
    Put32(out, 38, 3780); // 96 dpi
    Put32(out, 42, 3780);
    char *dst = out.data() + kHeader;
    // The last image row goes first, to match the positive height.
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            *dst++ = char(qBlue(p));
            *dst++ = char(qGreen(p));
            *dst++ = char(qRed(p));
            *dst++ = 0;
        }
    }
    return out;
}

} // namespace lx
