/*
 * Turns mouse presses, moves and releases into one changed point of a polyline. Nodes caches a
 * pixel square per point for hit testing and painting, so it has to be rebuilt when the points,
 * the scale or the origin change. During a drag just DragPoint moves and the job is written on
 * release, which is why a cancelled drag has nothing to undo. Press, release and paint each ask
 * Object() again, because the polyline can leave the job between two events.
 */
#include "editor/node_editor.h"

#include <QPainter>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/screen_factors.h"

namespace lx {

TBMObject *TNodeEditor::Object() const
{
    // The object may have gone with an undo or a delete meanwhile.
    if (!EditedObject || !CurrentJob || CurrentJob->IndexOf(EditedObject) < 0)
        return nullptr;
    return EditedObject;
}

// Checks neither EditedObject nor index; callers confirm Object() and the point count first.
QPoint TNodeEditor::PointPixels(int index) const
{
    const TPolyPoint &p = EditedObject->Points[std::size_t(index)];
    return {ModelToPixels(p.X) + ScreenFactors.OriginX, ModelToPixels(p.Y) + ScreenFactors.OriginY};
}

void TNodeEditor::BuildNodes()
{
    FreeNodes();
    const TBMObject *o = Object();
    if (!o)
        return;
    // The stored coordinates as they are, without the object's transforms.
    for (int i = 0; i < int(o->Points.size()); ++i) {
        const QPoint p = PointPixels(i);
        // Three pixels each way: a point at x = 100 spans 97 to 103, and NodeAt counts both edges.
        Nodes.push_back({i, {p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3}});
    }
}

std::int32_t TNodeEditor::NodeAt(int x, int y) const
{
    for (const TNodeRecord &n : Nodes) {
        if (n.Rect.Left <= x && x <= n.Rect.Right && n.Rect.Top <= y && y <= n.Rect.Bottom)
            return n.Index;
    }
    return -1;
}

void TNodeEditor::Activate()
{
    if (const TBMObject *o = Object()) {
        Frame = {ModelToPixels(o->UXL) + ScreenFactors.OriginX - 6, ModelToPixels(o->UYL) + ScreenFactors.OriginY - 6,
                 ModelToPixels(o->UXR) + ScreenFactors.OriginX + 6, ModelToPixels(o->UYR) + ScreenFactors.OriginY + 6};
    }
    BuildNodes();
}

void TNodeEditor::Refresh()
{
    BuildNodes();
}

void TNodeEditor::Finish()
{
    FreeNodes();
}

bool TNodeEditor::MouseDown(Qt::MouseButton, TShiftState, int x, int y)
{
    HeldNode = NodeAt(x, y);
    // Nodes can outlast the object, so a hit alone is not enough; clearing HeldNode makes the
    // following move and release decline too.
    if (HeldNode < 0 || !Object()) {
        HeldNode = -1;
        return false;
    }
    DragPoint = QPoint(x, y);
    return true;
}

bool TNodeEditor::MouseMove(TShiftState shift, int x, int y)
{
    if (HeldNode < 0)
        return false;
    if (shift.Has(Qt::LeftButton))
        DragPoint = QPoint(x, y);
    return true;
}

bool TNodeEditor::MouseUp(Qt::MouseButton, TShiftState, int x, int y)
{
    if (HeldNode < 0)
        return false;
    TBMObject *o = Object();
    // The points may have become fewer since the press, so the index is tested again.
    if (o && HeldNode < int(o->Points.size())) {
        TPolyPoint &p = o->Points[std::size_t(HeldNode)];
        p.X = PixelsToModel(x - ScreenFactors.OriginX);
        p.Y = PixelsToModel(y - ScreenFactors.OriginY);
        // The job changed: closing it must offer to save.
        CurrentJob->Saved = 0;
    }
    // Cleared before the repaint, or Paint would still draw the drag lines.
    HeldNode = -1;
    Refresh();
    if (InvalidateSurface)
        InvalidateSurface();
    return true;
}

void TNodeEditor::Paint(QPainter &painter) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    // The squares come from the cache, so a held node's square stays at its stored place during
    // the drag.
    for (const TNodeRecord &n : Nodes)
        painter.drawRect(QRect(n.Rect.Left, n.Rect.Top, n.Rect.Right - n.Rect.Left, n.Rect.Bottom - n.Rect.Top));
    const TBMObject *o = Object();
    if (o && HeldNode >= 0 && HeldNode < int(o->Points.size())) {
        // The lines to the neighbours follow the dragged node.
        painter.setPen(QPen(Qt::blue, 1));
        if (HeldNode > 0)
            painter.drawLine(DragPoint, PointPixels(HeldNode - 1));
        if (HeldNode + 1 < int(o->Points.size()))
            painter.drawLine(DragPoint, PointPixels(HeldNode + 1));
    }
    painter.restore();
}

} // namespace lx
