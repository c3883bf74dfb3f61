/*
 * Finds the canvas of the running paint and maps model units onto it, using the shared paint
 * context, flags, screen factors and settings. These are read afresh on each call, so they must be
 * set before the paint asks.
 */
#include "render/paint_canvas_state.h"

#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"

namespace lx {

TPaintContext &PaintContext()
{
    static TPaintContext context;
    return context;
}

TPaintCanvas &NullCanvas()
{
    static TPaintCanvas canvas;
    return canvas;
}

TPaintCanvas &CurrentCanvas()
{
    TPaintCanvas *canvas = PaintContext().PaintCanvas;
    return canvas ? *canvas : NullCanvas();
}

QPoint ToScreen(std::int32_t x, std::int32_t y)
{
    return QPoint(ScreenFactors.ModelToPixels(x) + ScreenFactors.OriginX,
                  ScreenFactors.ModelToPixels(y) + ScreenFactors.OriginY);
}

PageMapping MapPage(TPaintCanvas &canvas, bool pdf)
{
    PageMapping m;
    if (!PaintFlags.OutputJobActive) {
        m.Zoom = ScreenFactors.ScaleFactor;
        m.Origin = QPointF(ScreenFactors.OriginX, ScreenFactors.OriginY);
    }
    // Tested after the screen case so that it overrides that mapping when both apply. While
    // dimensioning is active, only a call with pdf set gets the page mapping.
    if (PaintFlags.PrinterOutputActive && (pdf || !PainterSettings.DimensioningActive)) {
        m.Origin = QPointF();
        m.Page = canvas.ModelUnitTransform();
        m.Zoom = 1.0;
    } else if (PaintFlags.OutputJobActive && PaintFlags.PdfOutputActive) {
        m.Zoom = ScreenFactors.ScaleFactor;
    }
    return m;
}

} // namespace lx
