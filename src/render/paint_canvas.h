#pragma once
// The canvas the painter draws on: a QPainter on a QImage, a QPrinter or a
// QPdfWriter, with the pen, brush, pen position and raster operation of a
// classic device context. The kind tells the painter which canvas it is
// drawing on; the null canvas draws nothing at all and serves the paints
// that only build point lists.
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/bm_object.h"

class QImage;
class QPicture;
class QPen;
class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

namespace lx {

enum class CanvasKind : std::uint8_t {
    Surface,           // the drawing surface of the main window
    PrinterGraphic,    // printing and PDF pages
    FullScreenPreview, // the full-screen print preview
    Other,             // laser and label bitmaps, previews, thumbnails
    Null,              // geometry only: nothing is drawn
};

enum class PenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, Clear };
enum class BrushStyle : std::uint8_t { Solid, Clear, BDiagonal, DiagCross, Vertical };
// Only an image canvas mixes; elsewhere every mode paints as Copy.
enum class RasterOp : std::uint8_t { Copy, Xor, NotXor, Mask };

// A packed 0x00BBGGRR colour as an opaque QColor.
QColor ColorFromRGB(TColor colour);

// The device that text measurements use in place of a default printer, so
// that layouts are the same on every machine: 600 dots per inch.
QPaintDevice &ReferenceMeasureDevice();
inline constexpr int ReferenceMeasureDpi = 600;

class TPaintCanvas {
public:
    // The null canvas.
    TPaintCanvas();
    // Paints on image, which must stay alive while the canvas exists.
    TPaintCanvas(QImage &image, CanvasKind kind);
    // Paints on a printer or a PDF writer; painting starts here and the page
    // ends with the canvas. A device that cannot start painting leaves the
    // canvas without a painter (IsActive false): it then draws nothing.
    TPaintCanvas(QPagedPaintDevice &device, CanvasKind kind);
    ~TPaintCanvas();
    TPaintCanvas(const TPaintCanvas &) = delete;
    TPaintCanvas &operator=(const TPaintCanvas &) = delete;

    CanvasKind Kind() const { return m_kind; }
    bool IsNull() const { return m_kind == CanvasKind::Null; }
    bool IsActive() const { return m_painter != nullptr; }
    QPainter *Painter() { return m_painter.get(); }
    QImage *Image() { return m_image; }

    // Device size in pixels and resolution in dots per inch (the null canvas: 0 and 96).
    int Width() const;
    int Height() const;
    int DpiX() const;
    int DpiY() const;

    // ---- pen, brush, mode ----
    void SetPen(TColor colour, int width = 0, PenStyle style = PenStyle::Solid);
    void SetPenColor(TColor colour);
    void SetPenWidth(int width);
    void SetPenStyle(PenStyle style);
    TColor PenColor() const { return m_penColor; }
    int PenWidth() const { return m_penWidth; }
    PenStyle GetPenStyle() const { return m_penStyle; }
    void SetBrush(TColor colour, BrushStyle style = BrushStyle::Solid);
    void SetBrushColor(TColor colour);
    void SetBrushStyle(BrushStyle style);
    TColor BrushColor() const { return m_brushColor; }
    BrushStyle GetBrushStyle() const { return m_brushStyle; }
    void SetRasterOp(RasterOp op);
    RasterOp GetRasterOp() const { return m_rasterOp; }

    // ---- drawing in device pixels ----
    void MoveTo(QPoint p) { m_penPos = p; }
    void LineTo(QPoint p);
    QPoint PenPos() const { return m_penPos; }
    // counts[i] points of points form sub-path i.
    void PolyPolyline(const std::vector<QPoint> &points, const std::vector<int> &counts);
    // Closed sub-paths filled together with the nonzero winding rule.
    void PolyPolygon(const std::vector<QPoint> &points, const std::vector<int> &counts);
    // The box from (left, top) up to, but not including, (right, bottom).
    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    // Text with its top-left corner at (x, y), on a transparent background.
    void TextOut(int x, int y, const QString &text, const QFont &font, TColor colour);
    void DrawImage(const QRect &target, const QImage &image);
    // A recorded picture played on white, its frame stretched over target.
    void DrawPicture(const QRect &target, const QPicture &picture);

    // ---- clip and world transform ----
    void SetClipPath(const QPainterPath &path);
    void ClearClip();
    void SetWorldTransform(const QTransform &transform);
    void ResetWorldTransform() { SetWorldTransform(QTransform()); }
    // Device pixels per model unit (1/100 mm) at the device resolution: the
    // page transform under which one page unit is one model unit.
    QTransform ModelUnitTransform() const;
    // Smoothing for the drawings in model units; the pixel drawings stay aliased.
    void SetSmoothing(bool on);

    // The objects' name labels: editing aids of a fixed size in pixels. A
    // picture too small to hold them beside the objects leaves them out.
    void SetNameLabels(bool on) { m_nameLabels = on; }
    bool NameLabels() const { return m_nameLabels; }

private:
    void Start(QPaintDevice &device);
    void ApplyPen();
    void ApplyBrush();
    QPen MakePen() const;

    CanvasKind m_kind = CanvasKind::Null;
    QImage *m_image = nullptr;
    QPaintDevice *m_device = nullptr;
    std::unique_ptr<QPainter> m_painter;
    TColor m_penColor = 0;
    int m_penWidth = 0;
    PenStyle m_penStyle = PenStyle::Solid;
    TColor m_brushColor = 0xFFFFFF;
    BrushStyle m_brushStyle = BrushStyle::Solid;
    RasterOp m_rasterOp = RasterOp::Copy;
    QPoint m_penPos;
    bool m_penDirty = true;
    bool m_brushDirty = true;
    bool m_nameLabels = true;
};

} // namespace lx
