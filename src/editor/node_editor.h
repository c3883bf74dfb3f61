#pragma once
// On-canvas editors of the drawing surface. While one is active the
// surface offers it every mouse event first and stops when the editor
// reports the event as handled. The node editor lets the user drag the
// points (nodes) of one polyline; it lives until the tool changes.
#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/object_selection.h"
#include "editor/surface_mouse.h"

class QPainter;

namespace lx {

class TBMObject;

class TBrakmelEditor {
public:
    virtual ~TBrakmelEditor() = default;

    // The editing frame, pixels.
    TRectL Frame;

    // Each returns true when it handled the event.
    virtual bool MouseMove(TShiftState shift, int x, int y) = 0;
    virtual bool MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) = 0;
    virtual bool MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void Activate() = 0;
    // The view's scale or origin changed.
    virtual void Refresh() = 0;
    // Called before the editor goes.
    virtual void Finish() = 0;
    // Draws the editor over the surface's picture.
    virtual void Paint(QPainter &painter) const = 0;
    // A press of the editor's is held (a node being dragged).
    virtual bool Dragging() const { return false; }
    // That press ends without its release: what it dragged stays where it was.
    virtual void CancelDrag() {}
};

// A node: the index of its point and its 6 x 6 pixel square.
struct TNodeRecord {
    std::int32_t Index = 0;
    TRectL Rect;
};

class TNodeEditor : public TBrakmelEditor {
public:
    std::vector<TNodeRecord> Nodes;
    QPoint DragPoint;              // where the held node is being dragged, pixels
    std::int32_t HeldNode = -1;    // index of the node being dragged; -1 none
    TBMObject *EditedObject = nullptr; // the polyline; owned by CurrentJob
    // The surface the editor draws on: asked to show the job again.
    std::function<void()> InvalidateSurface;

    bool MouseMove(TShiftState shift, int x, int y) override;
    bool MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    bool MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void Activate() override;
    void Refresh() override;
    void Finish() override;
    void Paint(QPainter &painter) const override;
    bool Dragging() const override { return HeldNode >= 0; }
    void CancelDrag() override { HeldNode = -1; }

    void BuildNodes();
    void FreeNodes() { Nodes.clear(); }
    // The point index of the first node whose square holds (x, y), edges
    // included; -1 for none.
    std::int32_t NodeAt(int x, int y) const;

private:
    // The edited object while it is still in the job.
    TBMObject *Object() const;
    QPoint PointPixels(int index) const;
};

} // namespace lx
