/*
 * Paints a ruler into an image and copies that to the widget, fetching a fresh view and setting
 * the ruler up again for each picture.
 */
#include "editor/ruler_widget.h"

#include <QPainter>

#include "render/paint_canvas.h"

namespace lx {

TRulerWidget::TRulerWidget(int orientation, QWidget *parent) : QWidget(parent), m_ruler(orientation)
{
    setObjectName(orientation == RulerKind::Vertical ? QStringLiteral("YRulerPaintBox")
                                                     : QStringLiteral("XRulerPaintBox"));
    if (orientation == RulerKind::Vertical)
        setFixedWidth(22);
    else
        setFixedHeight(20);
}

QImage TRulerWidget::Picture()
{
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(palette().color(QPalette::Window).lighter(110));
    // Without a source the result is the plain background.
    if (!ViewSource)
        return picture;
    TRulerView view = ViewSource();
    view.PanelWidth = width();
    view.PanelHeight = height();
    SetUpRuler(m_ruler, view);
    TPaintCanvas canvas(picture, CanvasKind::Other);
    m_ruler.Canvas = &canvas;
    m_ruler.Paint();
    // The canvas is local to this call, so the ruler must not keep its address; Paint() does
    // nothing while Canvas is null.
    m_ruler.Canvas = nullptr;
    return picture;
}

void TRulerWidget::paintEvent(QPaintEvent *)
{
    const QImage picture = Picture();
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

} // namespace lx
