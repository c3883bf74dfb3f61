/*
 * Puts a pen, brush and pen position on top of one QPainter. The constructors open the painter
 * through Start; a canvas of the null kind, or one whose device refuses to begin, has none, and
 * drawing calls then paint nothing. Pen and brush setters only store values and mark them dirty;
 * the next shape that needs them passes them on through ApplyPen or ApplyBrush. Raster operation,
 * clip, transform and smoothing reach the painter at once.
 */
#include "render/paint_canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPicture>

namespace lx {

// The lowest byte is red: 0x00FF8040 gives red 64, green 128, blue 255. The top byte is ignored.
QColor ColorFromRGB(TColor colour)
{
    const auto c = std::uint32_t(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), 255);
}

QPaintDevice &ReferenceMeasureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // QImage stores its resolution in dots per metre: 600 / 0.0254 rounds to 23622, which Qt
        // turns back into 600 dots per inch.
        const int dotsPerMetre = qRound(ReferenceMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

TPaintCanvas::TPaintCanvas() = default;

TPaintCanvas::TPaintCanvas(QImage &image, CanvasKind kind)
    : m_kind(kind), m_image(&image)
{
    if (kind != CanvasKind::Null)
        Start(image);
}

TPaintCanvas::TPaintCanvas(QPagedPaintDevice &device, CanvasKind kind)
    : m_kind(kind)
{
    if (kind != CanvasKind::Null)
        Start(device);
}

TPaintCanvas::~TPaintCanvas()
{
    // Painter() hands the painter out, so it may have been ended already. The device must still
    // exist here.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void TPaintCanvas::Start(QPaintDevice &device)
{
    // Set before begin() so that size and resolution can be read even when painting fails to
    // start; m_painter is filled only on success, which is what IsActive reports.
    m_device = &device;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&device))
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBackgroundMode(Qt::TransparentMode);
    m_painter = std::move(painter);
}

int TPaintCanvas::Width() const { return m_device ? m_device->width() : 0; }
int TPaintCanvas::Height() const { return m_device ? m_device->height() : 0; }
int TPaintCanvas::DpiX() const { return m_device ? m_device->logicalDpiX() : 96; }
int TPaintCanvas::DpiY() const { return m_device ? m_device->logicalDpiY() : 96; }

// ---- pen, brush, mode ----

void TPaintCanvas::SetPen(TColor colour, int width, PenStyle style)
{
    m_penColor = colour;
    m_penWidth = width;
    m_penStyle = style;
    m_penDirty = true;
}

void TPaintCanvas::SetPenColor(TColor colour)
{
    m_penColor = colour;
    m_penDirty = true;
}

void TPaintCanvas::SetPenWidth(int width)
{
    m_penWidth = width;
    m_penDirty = true;
}

void TPaintCanvas::SetPenStyle(PenStyle style)
{
    m_penStyle = style;
    m_penDirty = true;
}

void TPaintCanvas::SetBrush(TColor colour, BrushStyle style)
{
    m_brushColor = colour;
    m_brushStyle = style;
    m_brushDirty = true;
}

void TPaintCanvas::SetBrushColor(TColor colour)
{
    m_brushColor = colour;
    m_brushDirty = true;
}

void TPaintCanvas::SetBrushStyle(BrushStyle style)
{
    m_brushStyle = style;
    m_brushDirty = true;
}

void TPaintCanvas::SetRasterOp(RasterOp op)
{
    m_rasterOp = op;
    if (!m_painter)
        return;
    // Mixing modes exist only for raster images; other devices paint plainly.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (m_image) {
        switch (op) {
        case RasterOp::Copy: break;
        case RasterOp::Xor: mode = QPainter::RasterOp_SourceXorDestination; break;
        case RasterOp::NotXor: mode = QPainter::RasterOp_NotSourceXorDestination; break;
        case RasterOp::Mask: mode = QPainter::RasterOp_SourceAndDestination; break;
        }
    }
    m_painter->setCompositionMode(mode);
}

QPen TPaintCanvas::MakePen() const
{
    if (m_penStyle == PenStyle::Clear)
        return QPen(Qt::NoPen);
    QPen pen(ColorFromRGB(m_penColor));
    // A negative width becomes 0, which Qt draws as a cosmetic pen: one pixel wide under any
    // transform.
    pen.setWidth(m_penWidth < 0 ? 0 : m_penWidth);
    // Styled lines are one pixel wide; wider styled pens draw solid.
    if (m_penWidth <= 1) {
        switch (m_penStyle) {
        case PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
        case PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
        case PenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
        default: break;
        }
    }
    // Qt's default square cap would lengthen a line by half the pen width at both ends.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void TPaintCanvas::ApplyPen()
{
    // Without a painter the flag stays set. It also starts set, so the first shape replaces
    // QPainter's own defaults with the canvas's.
    if (!m_penDirty || !m_painter)
        return;
    m_painter->setPen(MakePen());
    m_penDirty = false;
}

void TPaintCanvas::ApplyBrush()
{
    if (!m_brushDirty || !m_painter)
        return;
    const QColor colour = ColorFromRGB(m_brushColor);
    switch (m_brushStyle) {
    case BrushStyle::Solid: m_painter->setBrush(QBrush(colour, Qt::SolidPattern)); break;
    case BrushStyle::Clear: m_painter->setBrush(Qt::NoBrush); break;
    case BrushStyle::BDiagonal: m_painter->setBrush(QBrush(colour, Qt::BDiagPattern)); break;
    case BrushStyle::DiagCross: m_painter->setBrush(QBrush(colour, Qt::DiagCrossPattern)); break;
    case BrushStyle::Vertical: m_painter->setBrush(QBrush(colour, Qt::VerPattern)); break;
    }
    m_brushDirty = false;
}

// ---- drawing ----

void TPaintCanvas::LineTo(QPoint p)
{
    if (m_painter && m_penStyle != PenStyle::Clear) {
        ApplyPen();
        m_painter->drawLine(m_penPos, p);
    }
    // The position moves even when nothing is drawn, so a chain of LineTo calls keeps its place
    // with a clear pen or no painter.
    m_penPos = p;
}

void TPaintCanvas::PolyPolyline(const std::vector<QPoint> &points, const std::vector<int> &counts)
{
    if (!m_painter || m_penStyle == PenStyle::Clear)
        return;
    ApplyPen();
    std::size_t start = 0;
    for (int n : counts) {
        // A bad count ends the loop before it reads past the points: with 5 points and counts 3, 3
        // the first run is drawn and the second, which needs 6, is dropped.
        if (n <= 0 || start + std::size_t(n) > points.size())
            break;
        if (n > 1)
            m_painter->drawPolyline(points.data() + start, n);
        start += std::size_t(n);
    }
}

void TPaintCanvas::PolyPolygon(const std::vector<QPoint> &points, const std::vector<int> &counts)
{
    if (!m_painter)
        return;
    ApplyPen();
    ApplyBrush();
    // The sub-paths share one path because the winding rule works across them: an inner outline
    // running opposite to the outer one leaves a hole, one running the same way is filled.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    std::size_t start = 0;
    for (int n : counts) {
        if (n <= 0 || start + std::size_t(n) > points.size())
            break;
        path.moveTo(points[start]);
        for (int i = 1; i < n; ++i)
            path.lineTo(points[start + std::size_t(i)]);
        path.closeSubpath();
        start += std::size_t(n);
    }
    m_painter->drawPath(path);
}

void TPaintCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_painter)
        return;
    ApplyPen();
    ApplyBrush();
    // A one-pixel outline of QRect(l, t, w, h) covers w + 1 columns; the
    // box ends before its right and bottom edge.
    if (m_penStyle == PenStyle::Clear)
        m_painter->drawRect(QRect(left, top, right - left, bottom - top));
    else
        m_painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TPaintCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_painter)
        return;
    ApplyPen();
    ApplyBrush();
    // Shrunk by one for the outline, as in Rectangle.
    if (m_penStyle == PenStyle::Clear)
        m_painter->drawEllipse(QRect(left, top, right - left, bottom - top));
    else
        m_painter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TPaintCanvas::TextOut(int x, int y, const QString &text, const QFont &font, TColor colour)
{
    if (!m_painter)
        return;
    // The text pen bypasses SetPen; restore() brings the old one back, so a cleared m_penDirty
    // still matches the painter.
    m_painter->save();
    m_painter->setFont(font);
    m_painter->setPen(ColorFromRGB(colour));
    // drawText places the baseline, so the ascent moves y down to it from the top of the text. It
    // is measured for this device because a point size gives different pixels at each resolution.
    const QFontMetrics metrics(font, m_device);
    m_painter->drawText(QPoint(x, y + metrics.ascent()), text);
    m_painter->restore();
}

void TPaintCanvas::DrawImage(const QRect &target, const QImage &image)
{
    if (!m_painter || image.isNull())
        return;
    m_painter->drawImage(target, image);
}

void TPaintCanvas::DrawPicture(const QRect &target, const QPicture &picture)
{
    const QRect frame = picture.boundingRect();
    if (!m_painter || frame.isEmpty() || target.isEmpty())
        return;
    // White like the rastered picture, which has no transparent parts.
    m_painter->fillRect(target, Qt::white);
    m_painter->save();
    // The step written last acts first on a point. With a 200 by 100 frame at (10, 20) and a 400
    // by 300 target at (50, 60), picture point (110, 70) becomes (100, 50), then (200, 150), and
    // lands on (250, 210).
    m_painter->translate(target.topLeft());
    m_painter->scale(double(target.width()) / frame.width(), double(target.height()) / frame.height());
    m_painter->translate(-frame.topLeft());
    m_painter->drawPicture(0, 0, picture);
    m_painter->restore();
}

void TPaintCanvas::SetClipPath(const QPainterPath &path)
{
    // The path is read under the transform in force now and replaces any earlier clip.
    if (m_painter)
        m_painter->setClipPath(path);
}

void TPaintCanvas::ClearClip()
{
    if (m_painter)
        m_painter->setClipping(false);
}

void TPaintCanvas::SetWorldTransform(const QTransform &transform)
{
    if (m_painter)
        m_painter->setWorldTransform(transform);
}

QTransform TPaintCanvas::ModelUnitTransform() const
{
    // One model unit is 1/100 mm; an inch is 2540 of them.
    return QTransform::fromScale(DpiX() / 2540.0, DpiY() / 2540.0);
}

void TPaintCanvas::SetSmoothing(bool on)
{
    if (!m_painter)
        return;
    m_painter->setRenderHint(QPainter::Antialiasing, on);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, on);
    m_painter->setRenderHint(QPainter::TextAntialiasing, on);
}

} // namespace lx
