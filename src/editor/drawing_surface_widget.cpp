#include "editor/drawing_surface_widget.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include "editor/tool_cursors.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

namespace {

TShiftState ShiftOf(const QMouseEvent &event)
{
    TShiftState shift;
    shift.Keys = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    shift.Buttons = event.buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    return shift;
}

} // namespace

TDrawingSurfaceWidget::TDrawingSurfaceWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Zeichenflaeche"));
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);

    TSurfaceToolHooks &hooks = m_tools.Hooks;
    hooks.InvalidateSurface = [this] { Invalidate(); };
    hooks.UpdateOverlay = [this] { update(); };
    hooks.SetCursor = [this](SurfaceCursor cursor) { setCursor(SurfaceQCursor(cursor)); };
    PainterHooks.SurfaceCanvas = [this] { return m_renderer.ActiveCanvas(); };
}

TDrawingSurfaceWidget::~TDrawingSurfaceWidget()
{
    PainterHooks.SurfaceCanvas = nullptr;
}

void TDrawingSurfaceWidget::FitPlate()
{
    if (CurrentJob && CurrentJob->Count() > 0) {
        const TBMObject &plate = CurrentJob->Plate();
        ScreenFactors.FitPlateToScreen(plate.Width, plate.Height, width(), height());
    }
    Invalidate();
}

void TDrawingSurfaceWidget::Invalidate()
{
    m_dirty = true;
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    QMetaObject::invokeMethod(this, &TDrawingSurfaceWidget::RenderQueued, Qt::QueuedConnection);
}

void TDrawingSurfaceWidget::RenderQueued()
{
    m_renderQueued = false;
    // Hidden (the window is not shown yet), the size is not the final one
    // and nobody sees the picture: drawn when shown.
    if (m_dirty && isVisible())
        RenderFrameNow();
}

bool TDrawingSurfaceWidget::RenderFrameNow()
{
    if (width() <= 0 || height() <= 0)
        return false;
    // Asked for from inside a paint (the painter lets events through): the
    // picture being drawn must not be replaced under the painter, or the
    // painter draws with the freed picture's engine. The running paint
    // draws again when it ends.
    if (m_rendering) {
        m_dirty = true;
        return false;
    }
    m_tools.SurfaceWidth = width();
    m_tools.SurfaceHeight = height();
    // Drawn into the second picture: a paint meanwhile shows the last whole one.
    if (m_back.size() != size())
        m_back = QImage(size(), QImage::Format_RGB32);
    const bool suppressed = Suppressed && Suppressed();
    // The zoom tool keeps the view it set while it is in use.
    const bool fit = m_tools.ToolInUse() != Tool::ZoomIn;
    m_dirty = false;
    const TScreenFactors before = ScreenFactors;
    bool rendered = false;
    {
        const QScopedValueRollback<bool> busy(m_rendering, true);
        rendered = m_renderer.Render(m_back, fit, suppressed);
    }
    if (!rendered) {
        m_dirty = true;
        return false;
    }
    m_frame.swap(m_back);
    // The last picture is kept to draw the next into, unless its size is gone.
    if (m_back.size() != m_frame.size())
        m_back = QImage();
    if (ViewMoved && (before.ScaleFactor != ScreenFactors.ScaleFactor || before.OriginX != ScreenFactors.OriginX
                      || before.OriginY != ScreenFactors.OriginY))
        ViewMoved();
    // Asked for again while it was drawn (from inside the painter).
    if (m_dirty)
        Invalidate();
    m_tools.RefreshEditor();
    update();
    return true;
}

QImage TDrawingSurfaceWidget::Composed() const
{
    QImage picture = m_frame.copy();
    if (picture.isNull())
        return picture;
    QPainter p(&picture);
    m_tools.PaintOverlay(p);
    return picture;
}

void TDrawingSurfaceWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_frame.size() != size()) {
        const TColor workspace = ProgramOptions ? ProgramOptions->WorkspaceColor : 0x808080;
        p.fillRect(rect(), workspace >= 0 ? ColorFromRGB(workspace) : palette().color(QPalette::Dark));
    }
    if (!m_frame.isNull())
        p.drawImage(0, 0, m_frame);
    m_tools.PaintOverlay(p);
}

void TDrawingSurfaceWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_dirty)
        Invalidate();
}

void TDrawingSurfaceWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_tools.SurfaceWidth = width();
    m_tools.SurfaceHeight = height();
    Invalidate();
}

void TDrawingSurfaceWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    m_tools.MouseDown(event->button(), ShiftOf(*event), p.x(), p.y());
}

void TDrawingSurfaceWidget::mouseMoveEvent(QMouseEvent *event)
{
    const TShiftState shift = ShiftOf(*event);
    // No button held any more: the release went elsewhere (another window
    // took the mouse), and the press ends without it.
    if (shift.Buttons == Qt::NoButton)
        m_tools.CancelGesture();
    const QPoint p = event->position().toPoint();
    m_tools.MouseMove(shift, p.x(), p.y());
}

void TDrawingSurfaceWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const TShiftState shift = ShiftOf(*event);
    const QPoint p = event->position().toPoint();
    m_tools.MouseUp(event->button(), shift, p.x(), p.y());
    // A release the tools passed over (an output running) still ends the press.
    if (shift.Buttons == Qt::NoButton)
        m_tools.CancelGesture();
}

void TDrawingSurfaceWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_tools.PressHeld()) {
        m_tools.CancelGesture();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TDrawingSurfaceWidget::focusOutEvent(QFocusEvent *event)
{
    // A popup menu takes the keys for a while and gives them back.
    if (event->reason() != Qt::PopupFocusReason)
        m_tools.CancelGesture();
    QWidget::focusOutEvent(event);
}

void TDrawingSurfaceWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_tools.CancelGesture();
    QWidget::changeEvent(event);
}

void TDrawingSurfaceWidget::hideEvent(QHideEvent *event)
{
    m_tools.CancelGesture();
    QWidget::hideEvent(event);
}

} // namespace lx
