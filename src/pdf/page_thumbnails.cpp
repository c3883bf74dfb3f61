/*
 * Draws a small picture of one job page by borrowing the program's normal drawing state. The
 * shared screen factors, paint context and thumbnail flag are saved, set up for a bitmap of the
 * plate's proportions, used by the object painter and put back at the end. An empty plate or box
 * returns a null image before any of that state is touched.
 */
#include "pdf/page_thumbnails.h"

#include <QPainter>

#include <algorithm>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "pdf/pdf_object_painter.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"

namespace lx {

QImage DrawPageThumbnailImage(TBMJob &job, int page, QSize box)
{
    const TBMObject &plate = job.Plate();
    if (plate.Width <= 0 || plate.Height <= 0 || box.isEmpty())
        return {};
    const TScreenFactors savedFactors = ScreenFactors;
    TPaintContext &context = PaintContext();
    TPaintCanvas *savedCanvas = context.PaintCanvas;
    TBMObject *savedObject = context.PaintObject;
    const bool savedFlag = PaintFlags.DrawingPageThumbnail;
    PaintFlags.DrawingPageThumbnail = true;
    ScreenFactors.FitScreenFactors(plate.Width, plate.Height, box.width(), box.height());

    // At least one pixel each way, since a very narrow plate could round to 0 and give a null
    // image.
    QImage image(std::max(1, ModelToPixels(plate.Width)), std::max(1, ModelToPixels(plate.Height)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        TPaintCanvas canvas(image, CanvasKind::Other);
        context.PaintCanvas = &canvas;
        // Item 0 is left out; drawing starts at item 1.
        for (int i = 1; i < job.Count(); ++i) {
            TBMObject &o = job.Items(i);
            context.PaintObject = &o;
            if (o.FontType == FontKind::PdfPage) {
                if (o.PDFData.JobPage == page || o.PDFData.JobPage == 0)
                    DrawPDFObject(o);
            } else if (o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1))) {
                if (QPainter *p = canvas.Painter()) {
                    p->save();
                    // The corners below are already in pixels, so a transform left on the painter
                    // would move them twice.
                    p->setWorldTransform(QTransform());
                    p->setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
                    p->setBrush(Qt::NoBrush);
                    const QPoint a(ModelToPixels(o.XL) + ScreenFactors.OriginX,
                                   ModelToPixels(o.YL) + ScreenFactors.OriginY);
                    const QPoint b(ModelToPixels(o.XR) + ScreenFactors.OriginX,
                                   ModelToPixels(o.YR) + ScreenFactors.OriginY);
                    p->drawRect(QRect(a, b).normalized());
                    p->restore();
                }
            }
        }
        // Put back while the local canvas still exists, so the context does not point at a
        // destroyed one.
        context.PaintCanvas = savedCanvas;
    }
    {
        // The plate's edge: a white page on a white strip would not show.
        QPainter edge(&image);
        edge.setPen(QColor(128, 128, 128));
        // A one-pixel outline reaches one pixel past its rectangle: at 200 pixels wide, the
        // reduced width of 199 marks columns 0 and 199.
        edge.drawRect(image.rect().adjusted(0, 0, -1, -1));
    }
    context.PaintObject = savedObject;
    PaintFlags.DrawingPageThumbnail = savedFlag;
    ScreenFactors = savedFactors;
    return image;
}

} // namespace lx
