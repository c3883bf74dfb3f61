#pragma once
// The straight drawing of a Code 128 for the benchmarks' baselines: libzint
// encodes in process, its bar rectangles go to the painter in one call and
// the readable text below them as text.
#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <zint.h>

#include <vector>

namespace lx::test {

inline void DrawZintCode128(QPainter &p, const QString &text, const QRectF &box, double textHeight, const QFont &font)
{
    zint_symbol *s = ZBarcode_Create();
    s->symbology = BARCODE_CODE128;
    s->show_hrt = 0;
    const QByteArray bytes = text.toLatin1();
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size())) < ZINT_ERROR
        && ZBarcode_Buffer_Vector(s, 0) < ZINT_ERROR && s->vector) {
        const double barsH = box.height() - 2 * textHeight;
        const double sx = box.width() / s->vector->width, sy = barsH / s->vector->height;
        std::vector<QRectF> rects;
        for (const zint_vector_rect *r = s->vector->rectangles; r; r = r->next)
            rects.emplace_back(box.left() + r->x * sx, box.top() + r->y * sy, r->width * sx, r->height * sy);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRects(rects.data(), int(rects.size()));
        p.setPen(Qt::black);
        p.setFont(font);
        p.drawText(QRectF(box.left(), box.top() + barsH, box.width(), 2 * textHeight), Qt::AlignCenter, text);
    }
    ZBarcode_Delete(s);
}

} // namespace lx::test
