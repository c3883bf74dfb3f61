#pragma once
// The drawing area of the main window: the surface with the horizontal
// ruler above it, the vertical ruler left of it and the two scroll bars
// that pan a zoomed view; and the zoom commands, which change the view of
// all of them together.
#include <QWidget>

class QFrame;
class QScrollBar;

namespace lx {

class TDrawingSurfaceWidget;
class TRulerWidget;
class TSurfaceTools;

class TDrawingAreaWidget : public QWidget {
    Q_OBJECT

public:
    explicit TDrawingAreaWidget(QWidget *parent = nullptr);

    TDrawingSurfaceWidget *Surface() const { return m_surface; }
    TSurfaceTools &Tools() const;
    TRulerWidget *XRuler() const { return m_xRuler; }
    TRulerWidget *YRuler() const { return m_yRuler; }
    QFrame *XRulerPanel() const { return m_xPanel; }
    QFrame *YRulerPanel() const { return m_yPanel; }
    QScrollBar *HorizontalScrollBar() const { return m_hScroll; }
    QScrollBar *VerticalScrollBar() const { return m_vScroll; }

    // The view changed: scroll bars and rulers follow, the surface is
    // drawn again, an active node editor rebuilds its squares.
    void ApplyView();
    // The rulers paint again.
    void RefreshRulers();

    // ---- zoom commands ----
    void ZoomOut();
    void FullPage();
    void AllObjectsMax();
    // The full-page preview's fit (the selection stays).
    void PreviewFit();

private:
    void ScrollBarMoved(bool horizontal, int position);

    TDrawingSurfaceWidget *m_surface = nullptr;
    TRulerWidget *m_xRuler = nullptr;
    TRulerWidget *m_yRuler = nullptr;
    QFrame *m_xPanel = nullptr;
    QFrame *m_yPanel = nullptr;
    QScrollBar *m_hScroll = nullptr;
    QScrollBar *m_vScroll = nullptr;
    bool m_syncing = false;
};

} // namespace lx
