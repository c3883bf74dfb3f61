#pragma once
// The drawing surface (Zeichenflaeche): shows the job and feeds the mouse
// to the tool state machine. The job is drawn through the painter into a
// picture kept between paints, outside the paint event; a paint event only
// copies that picture and draws the feedback, the handles and the node
// squares over it. A request to redraw the job is coalesced and carried
// out from the event loop.
#include <QImage>
#include <QWidget>
#include <functional>

#include "editor/surface_repaint.h"
#include "editor/surface_tools.h"

namespace lx {

class TDrawingSurfaceWidget : public QWidget {
    Q_OBJECT

public:
    explicit TDrawingSurfaceWidget(QWidget *parent = nullptr);
    ~TDrawingSurfaceWidget() override;

    TSurfaceTools &Tools() { return m_tools; }
    TSurfaceRenderer &Renderer() { return m_renderer; }

    // Fits the plate into the surface (unless a zoom step is held) and
    // draws the job again.
    void FitPlate();
    // The job has to be drawn again: done from the event loop, once, and
    // while hidden when next shown.
    void Invalidate();
    // Draws the job into the picture now (never from a paint event) and
    // asks for a paint. False when nothing was drawn.
    bool RenderFrameNow();
    bool FrameValid() const { return !m_dirty; }
    // The picture of the job, without the feedback drawn over it.
    const QImage &Frame() const { return m_frame; }
    // The picture with the feedback, as a paint shows it (tests, screenshots).
    QImage Composed() const;

    // True while nothing may be drawn (the window is closing, an output or
    // Auto-Job runs).
    std::function<bool()> Suppressed;
    // Called after a drawing that changed the scale or the origin (a resize
    // refits the plate), so that the rulers follow.
    std::function<void()> ViewMoved;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Escape, a lost focus or window, and hiding end a held press.
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void RenderQueued();

    TSurfaceTools m_tools;
    TSurfaceRenderer m_renderer;
    QImage m_frame;
    QImage m_back;
    bool m_dirty = true;
    bool m_renderQueued = false;
    bool m_rendering = false;
};

} // namespace lx
