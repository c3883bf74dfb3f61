/*
 * Renders a job into an off-screen image by lending it to the drawing globals. CurrentJob,
 * ScreenFactors and PaintFlags are set up for the page, the plate is drawn with a plain QPainter,
 * and the engrave engine then paints on the same image. A scope guard puts the globals back, so
 * nothing else may rely on them while this runs.
 */
#include "production/order_form_page.h"

#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <optional>
#include <utility>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"

namespace lx {

namespace {

constexpr int kMargin = 10;

} // namespace

QImage DrawOrderFormPage(std::unique_ptr<TBMJob> &job, QSize box)
{
    if (box.isEmpty())
        return {};
    QImage image(box, QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    if (!job || job->Count() == 0)
        return image;
    const TBMObject &plate = job->Plate();
    // At 20 pixels or less the two margins leave no room to fit the plate. Leaving here happens
    // before a global is touched.
    if (plate.Width <= 0 || plate.Height <= 0 || box.width() <= 2 * kMargin || box.height() <= 2 * kMargin)
        return image;

    // The painter draws the current job: the form's job is it for the paint.
    std::swap(CurrentJob, job);
    const TScreenFactors keptFactors = ScreenFactors;
    const TPaintFlags keptFlags = PaintFlags;
    const std::uint8_t keptFrames = CurrentJob->ShowTextFrames;
    // The text frame flag goes back while CurrentJob is still the form's job; swapping first would
    // write it into the other job.
    const auto back = qScopeGuard([&] {
        CurrentJob->ShowTextFrames = keptFrames;
        PaintFlags = keptFlags;
        ScreenFactors = keptFactors;
        std::swap(CurrentJob, job);
    });
    CurrentJob->ShowTextFrames = 0;
    PaintFlags.PreviewPainting = true;
    ScreenFactors.FitScreenFactors(plate.Width, plate.Height, box.width() - 2 * kMargin, box.height() - 2 * kMargin);
    // Needs the fitted scale: a plate 280 pixels wide in a box of 300 starts at 10.
    ScreenFactors.OriginX = (box.width() - ModelToPixels(plate.Width)) / 2;
    ScreenFactors.OriginY = (box.height() - ModelToPixels(plate.Height)) / 2;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(ColorFromRGB(CurrentJob->SurfaceColor));
        // A one-pixel outline reaches x + width, so 280 pixels need a width of 279.
        const QRect rect(ScreenFactors.OriginX, ScreenFactors.OriginY, ModelToPixels(plate.Width) - 1,
                         ModelToPixels(plate.Height) - 1);
        if (plate.BorderKind == 1)
            p.drawEllipse(rect);
        else
            p.drawRect(rect);
    }
    std::optional<TEngrave> own;
    TEngrave &engine = EngraveEngine ? *EngraveEngine : own.emplace();
    {
        TPaintCanvas canvas(image, CanvasKind::Other);
        engine.PaintJobOnCanvas(canvas);
    }
    return image;
}

} // namespace lx
