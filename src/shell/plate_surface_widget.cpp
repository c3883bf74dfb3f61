/*
 * Draws the current job into an off-screen image and copies that image to the widget. A resize
 * refits the plate through the shared ScreenFactors, and the next paint reads its origin and scale
 * from there, so the fit has to come before the paint. The picture is built from the back
 * forwards: workspace colour, plate outline, grid, then the job's objects. Without a job to show
 * it ends after the workspace colour.
 */
#include "shell/plate_surface_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "editor/editor_state.h"
#include "editor/graph_grid.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "shell/shell_state.h"

namespace lx {

TPlateSurfaceWidget::TPlateSurfaceWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Zeichenflaeche"));
    setMinimumSize(200, 150);
    // Qt then skips erasing the background before a paint. This holds because paintEvent covers
    // the whole widget with a picture of the widget's own size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void TPlateSurfaceWidget::FitPlate()
{
    if (!CurrentJob || CurrentJob->Count() == 0)
        return;
    const TBMObject &plate = CurrentJob->Plate();
    ScreenFactors.FitPlateToScreen(plate.Width, plate.Height, width(), height());
}

void TPlateSurfaceWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window being minimised or closed keeps its mapping.
    if (MainWindowClosing || (width() < 200 && height() < 150))
        return;
    // Both sides must be under the minimum for the fit to be skipped: a widget 150 wide and 400
    // high still gets here.
    FitPlate();
}

void TPlateSurfaceWidget::mousePressEvent(QMouseEvent *event)
{
    DrawingSurfaceActive = true;
    if (event->button() == Qt::RightButton && ShowContextMenu)
        ShowContextMenu(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

void TPlateSurfaceWidget::PaintPicture()
{
    const TColor workspace = ProgramOptions ? ProgramOptions->WorkspaceColor : 0x808080;
    // Made anew for each paint, so the picture follows the widget's size without help from
    // resizeEvent.
    m_picture = QImage(size(), QImage::Format_RGB32);
    // A system colour (negative value) has no RGB of its own here.
    m_picture.fill(workspace >= 0 ? ColorFromRGB(workspace) : palette().color(QPalette::Dark));
    if (!CurrentJob || CurrentJob->Count() == 0 || MainWindowClosing)
        return;

    TBMJob &job = *CurrentJob;
    const TBMObject &plate = job.Plate();
    const QRect plateRect(ScreenFactors.OriginX, ScreenFactors.OriginY, ModelToPixels(plate.Width),
                          ModelToPixels(plate.Height));
    {
        // The enclosing block ends this painter before the canvases below are made on the same
        // image; Qt allows one active painter per paint device.
        QPainter p(&m_picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(ColorFromRGB(job.SurfaceColor));
        if (plate.BorderKind == 1)
            p.drawEllipse(plateRect);
        else if (plate.Radius > 0)
            p.drawRoundedRect(plateRect, ModelToPixels(plate.Radius), ModelToPixels(plate.Radius));
        else
            p.drawRect(plateRect);
    }
    if (GraphGrid && ProgramOptions && ProgramOptions->ShowGrid) {
        TPaintCanvas gridCanvas(m_picture, CanvasKind::Surface);
        GraphGrid->OriginX = ScreenFactors.OriginX;
        GraphGrid->OriginY = ScreenFactors.OriginY;
        GraphGrid->Width = width();
        GraphGrid->Height = height();
        // The canvas is a local of this block, so the shared grid must give the pointer back
        // before the block ends.
        GraphGrid->Canvas = &gridCanvas;
        GraphGrid->DrawGrid();
        GraphGrid->Canvas = nullptr;
    }
    // While an output runs the engine is left alone, and the surface shows plate and grid without
    // the objects.
    if (EngraveEngine && !PaintFlags.OutputRunning) {
        PaintFlags.SurfacePaintActive = true;
        TPaintCanvas canvas(m_picture, CanvasKind::Surface);
        EngraveEngine->PaintJobOnCanvas(canvas);
        PaintFlags.SurfacePaintActive = false;
    }
}

void TPlateSurfaceWidget::paintEvent(QPaintEvent *)
{
    PaintPicture();
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}

} // namespace lx
