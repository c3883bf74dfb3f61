/*
 * Arranges the drawing surface, two rulers and two scroll bars in a grid and keeps them in step
 * with the view held in ScreenFactors. The zoom commands change that view through a TZoomContext
 * and then call ApplyView, which passes it on to the bars, the node editor, the surface and the
 * rulers. In the other direction, a bar moved by the user reaches ScrollBarMoved, which pans the
 * view and refreshes the rest. m_syncing keeps the first path from setting off the second.
 */
#include "editor/drawing_area_widget.h"

#include <QFrame>
#include <algorithm>
#include <QGridLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editor/drawing_surface_widget.h"
#include "editor/ruler_widget.h"
#include "editor/zoom_history.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// The layout makes the panel the parent of content, so the panel deletes it. The panel itself has
// no parent until it is added to the grid.
QFrame *Panel(QWidget *content)
{
    auto *panel = new QFrame;
    panel->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return panel;
}

} // namespace

TDrawingAreaWidget::TDrawingAreaWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WorkSize"));
    // The surface, the panels and the bars are created without a parent; adding them to the grid
    // below makes this widget their owner.
    m_surface = new TDrawingSurfaceWidget;
    m_xRuler = new TRulerWidget(RulerKind::Horizontal);
    m_yRuler = new TRulerWidget(RulerKind::Vertical);
    m_xPanel = Panel(m_xRuler);
    m_yPanel = Panel(m_yRuler);
    m_xPanel->setObjectName(QStringLiteral("XRulerPanel"));
    m_yPanel->setObjectName(QStringLiteral("YRulerPanel"));
    m_hScroll = new QScrollBar(Qt::Horizontal);
    m_vScroll = new QScrollBar(Qt::Vertical);
    m_hScroll->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_vScroll->setObjectName(QStringLiteral("VerticalScrollBar"));
    for (QScrollBar *bar : {m_hScroll, m_vScroll}) {
        // Positions are hundredths of the plate's extent.
        bar->setRange(0, 100);
        bar->setEnabled(false);
        // Hidden explicitly, so that showing the parent does not bring the bars up. They appear
        // once ApplyView finds Shown set.
        bar->hide();
    }

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The horizontal ruler starts at the left edge of the vertical one.
    grid->addWidget(m_xPanel, 0, 0, 1, 2);
    grid->addWidget(m_yPanel, 1, 0);
    grid->addWidget(m_surface, 1, 1);
    grid->addWidget(m_vScroll, 1, 2);
    grid->addWidget(m_hScroll, 2, 1);
    // Row 1 and column 1 take all the spare space, so the surface grows with the window while
    // rulers and bars keep their thickness.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    // Builds a fresh snapshot on each call, so the rulers hold no copy that could go stale.
    // Without a job or options those fields keep the defaults of TRulerView.
    const auto view = [this](bool horizontal) {
        TRulerView v;
        if (CurrentJob && CurrentJob->Count() > 0) {
            const TBMObject &plate = CurrentJob->Plate();
            v.PlateExtent = horizontal ? plate.Width : plate.Height;
            v.UnitFactor = CurrentJob->UnitFactor;
        }
        if (ProgramOptions) {
            v.MeasuringSystem = ProgramOptions->MSystem;
            v.RulerOrigin = ProgramOptions->RulerOrigin;
        }
        v.Scale = ScreenFactors.ScaleFactor;
        v.OriginX = ScreenFactors.OriginX;
        v.OriginY = ScreenFactors.OriginY;
        // The horizontal ruler also spans the column of the vertical one, so its left edge lies
        // this far left of the surface.
        v.YRulerPanelWidth = m_yPanel->width();
        return v;
    };
    m_xRuler->ViewSource = [view] { return view(true); };
    m_yRuler->ViewSource = [view] { return view(false); };
    // Rendering can refit the plate and so change ScreenFactors without passing through ApplyView;
    // the rulers would then show the old scale.
    m_surface->ViewMoved = [this] { RefreshRulers(); };

    connect(m_hScroll, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarMoved(true, v); });
    connect(m_vScroll, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarMoved(false, v); });

    TSurfaceTools &tools = m_surface->Tools();
    tools.Hooks.ViewChanged = [this] { ApplyView(); };
}

TSurfaceTools &TDrawingAreaWidget::Tools() const
{
    return m_surface->Tools();
}

void TDrawingAreaWidget::RefreshRulers()
{
    m_xRuler->update();
    m_yRuler->update();
}

void TDrawingAreaWidget::ApplyView()
{
    const TSurfaceScroll &s = Tools().Scroll();
    // setValue emits valueChanged, which would lead to ScrollBarMoved and pan the view a second
    // time.
    m_syncing = true;
    for (QScrollBar *bar : {m_hScroll, m_vScroll}) {
        const bool horizontal = bar == m_hScroll;
        // At least 1, so that a click beside the slider still moves it when the large change is 0.
        bar->setPageStep(std::max(1, horizontal ? s.HLargeChange : s.VLargeChange));
        bar->setValue(horizontal ? s.LastHScrollPos : s.LastVScrollPos);
        bar->setEnabled(s.Shown);
        bar->setVisible(s.Shown);
    }
    m_syncing = false;
    Tools().RefreshEditor();
    m_surface->Invalidate();
    RefreshRulers();
}

void TDrawingAreaWidget::ScrollBarMoved(bool horizontal, int position)
{
    if (m_syncing)
        return;
    TZoomContext zoom = Tools().ZoomContext();
    const bool moved = horizontal ? ScrollHorizontally(zoom, position) : ScrollVertically(zoom, position);
    // The view is as it was, so nothing needs to be drawn again.
    if (!moved)
        return;
    // ApplyView is not needed here: the bar already stands at the new position.
    RefreshRulers();
    Tools().RefreshEditor();
    m_surface->Invalidate();
}

void TDrawingAreaWidget::ZoomOut()
{
    // The call below needs its qualifier, because inside the class the plain name finds this
    // member, which takes no argument.
    TZoomContext zoom = Tools().ZoomContext();
    ::lx::ZoomOut(zoom);
    ApplyView();
}

void TDrawingAreaWidget::FullPage()
{
    TZoomContext zoom = Tools().ZoomContext();
    ZoomFullPage(zoom);
    ApplyView();
}

void TDrawingAreaWidget::AllObjectsMax()
{
    TZoomContext zoom = Tools().ZoomContext();
    ZoomAllObjects(zoom);
    ApplyView();
}

void TDrawingAreaWidget::PreviewFit()
{
    TZoomContext zoom = Tools().ZoomContext();
    ZoomForPreview(zoom);
    // As in the other zoom commands, this must follow the change of view; until then the bars
    // still show the old position.
    ApplyView();
}

} // namespace lx
