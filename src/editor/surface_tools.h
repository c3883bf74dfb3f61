#pragma once
// The tool state machine of the drawing surface: the tool in use, and what
// a press, move and release of the mouse do with it to CurrentJob and to
// ObjectSelection — marking, moving, scaling by a handle, freehand lines,
// rectangles, circles, polylines, measuring, zooming into a frame, drill
// holes and marks, the node editor. Positions are pixels of the surface
// (ScreenFactors maps them to model units). Widgets feed it mouse events;
// tests drive it with synthetic ones.
//
// Feedback while dragging is not drawn here: the machine keeps what is to
// be shown (rubber band, move frame, freehand path, rubber line) and
// PaintOverlay draws it, with the selection handles and the node editor,
// over the surface's picture.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/node_editor.h"
#include "editor/object_selection.h"
#include "editor/surface_mouse.h"
#include "editor/tool_selection.h"
#include "editor/zoom_history.h"

class QPainter;

namespace lx {

class TBMObject;

// Two corners as drawn: (X1, Y1) the start, (X2, Y2) the moving one.
struct TBand {
    std::int32_t X1 = 0;
    std::int32_t Y1 = 0;
    std::int32_t X2 = 0;
    std::int32_t Y2 = 0;
    bool operator==(const TBand &) const = default;
};

// The drill toolbar as the drill tool reads it.
struct TDrillInput {
    int Type = 0;       // 0 "Punkt", 1 "Kreis", 2 "Durchbruch"
    QString Diameter;   // millimetres, as typed
    QString ToolWidth;
};

// Where the surface reaches the windows around it. Each hook is optional.
struct TSurfaceToolHooks {
    // Status bar panels 0 and 1.
    std::function<void(int panel, const QString &text)> SetStatusText;
    // A note for the user that needs no box (a window not available yet).
    std::function<void(const QString &text)> ShowNotice;
    // The job has to be drawn again / only the feedback over it changed.
    std::function<void()> InvalidateSurface;
    std::function<void()> UpdateOverlay;
    // The view (scale, origin, scroll bars) changed: rulers and scroll bars follow.
    std::function<void()> ViewChanged;
    std::function<void()> UpdateObjectInfo;
    std::function<void(SurfaceCursor cursor)> SetCursor;
    std::function<void(bool busy)> SetBusyCursor;
    // "PolylinePopupMenu" or "ObjectPopupMenu" at a surface position.
    std::function<void(const QString &menu, int x, int y)> ShowPopupMenu;
    std::function<TDrillInput()> DrillInput;
    std::function<void(const QString &text)> SetDrillDiameterText;
    std::function<void(const QString &text)> SetToolWidthText;
    // The PDF part list and the page thumbnail of the PDF list tools.
    std::function<void()> RefreshPdfPartList;
    std::function<void()> RefreshPageThumbnail;
    // The text list: mark the columns a variable object's name uses.
    std::function<void(const QString &name)> MarkTextListColumns;
    // The text entry window for a new fixed text, the variable-text window,
    // the placeholder dialog; frame in model units. Empty: not available.
    std::function<void(const TRectL &frame, TBMObject &prepared)> OpenTextEntry;
    std::function<void(const TRectL &frame, bool show)> OpenVariableTextEntry;
    std::function<void(const TRectL &frame, bool noSize)> RunPlaceholderDialog;
    // The tool changed (check marks of the tool buttons).
    std::function<void(int tool)> ToolChanged;
    // The press went to the surface (the main window's keys follow it).
    std::function<void()> SurfacePressed;
};

class TSurfaceTools {
public:
    TSurfaceTools();
    ~TSurfaceTools();
    TSurfaceTools(const TSurfaceTools &) = delete;
    TSurfaceTools &operator=(const TSurfaceTools &) = delete;

    TSurfaceToolHooks Hooks;
    // Pixel size of the surface.
    std::int32_t SurfaceWidth = 0;
    std::int32_t SurfaceHeight = 0;

    // The zoom history and scroll state; the machine's own until the main
    // window hands it its history.
    TZoomHistory &History() { return *m_history; }
    TSurfaceScroll &Scroll() { return m_scroll; }
    void UseHistory(TZoomHistory *history);
    TZoomContext ZoomContext();

    // ---- tools ----
    int ToolInUse() const { return m_tool; }
    // Stores the tool, ends an active editor and tells the properties window.
    void SetToolInUse(int tool);
    // A tool command of the main window: sets the tool and its cursor and
    // treats the selection by the kind of tool (busy: keeps it).
    void ChooseTool(int tool, bool busy);
    SurfaceCursor Cursor() const { return m_cursor; }

    // ---- the mouse ----
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y);

    // ---- the polyline popup ----
    void StopPolyline();
    void ClosePolyline();

    // ---- the node editor ----
    // A node editor for the first polyline whose outline box holds the
    // model rectangle; the active editor is replaced, or none is kept.
    bool OpenNodeEditorAt(const TRectL &frame);
    TBrakmelEditor *ActiveEditor() const { return m_editor.get(); }
    void EndActiveEditor();
    // The view changed: the active editor rebuilds what it shows.
    void RefreshEditor();

    // ---- state (read by the window, the object-info bar and the tests) ----
    bool CreatingObject() const { return m_creating; }
    TBMObject *NewObject() const;
    bool MouseIsDown() const { return m_mouseDown; }
    QPoint DragStart() const { return m_dragStart; }
    QPoint PressPoint() const { return m_pressPoint; }
    TBand RubberBand() const { return m_band; }
    TBand SelectionFrame() const { return m_frame; }
    // The measure tool with the button held: its line.
    bool Measuring() const { return m_tool == Tool::Measure && m_mouseDown; }
    // A press on the surface is held: a button down for a tool (drawing,
    // moving, scaling, a rubber band) or on a node of the node editor.
    bool PressHeld() const;
    // The user is in the middle of a gesture on the surface: a press held,
    // or a part-list entry being dragged onto it.
    bool GestureUnderWay() const { return PressHeld() || m_tool == Tool::PartListDrag; }
    // The held press ends without its release (Escape, the surface lost the
    // focus or its window, the release went elsewhere): nothing is made,
    // moved or scaled, and the tool chosen stays in use.
    void CancelGesture();

    // Draws the feedback, the selection handles and the node editor.
    void PaintOverlay(QPainter &painter) const;

    // ---- helpers of the handlers ----
    void ClampToPlateArea(int &x, int &y) const;
    void ClampToPlateHeight(int &y) const;
    // (x, y) snapped to the grid while snapping is on.
    QPoint Snap(int x, int y) const;
    // The rectangle between two pixel points, ordered, in model units:
    // through the grid while snapping is on.
    TRectL ModelFrame(int x1, int y1, int x2, int y2) const;

private:
    enum class Feedback : std::uint8_t { None, Rect, DashedRect, MoveRect, Ellipse, Line, Freehand };

    bool UsePlateMargin() const;
    void SyncGrid() const;
    QPoint ToModel(int x, int y) const;
    TBand NewRubberBand(TShiftState shift, int x, int y) const;
    // The end of a segment from start towards (x, y): vertical, horizontal
    // or at 45 degrees, inside the plate area.
    QPoint SegmentEnd(QPoint start, int x, int y) const;
    TBand SquareFrame(QPoint start, int x, int y) const;
    void ShowStatus(int x, int y) const;
    void SetCursor(SurfaceCursor cursor);
    void ClearFeedback();
    void Invalidate() const;
    void Overlay() const;
    void Notice(const QString &what) const;
    TRectL SelectionPixels() const;

    void ReleaseMark(TShiftState shift, int x, int y);
    void ReleaseMove(int x, int y);
    void ReleaseShape(std::uint8_t kind, const TRectL &frame);
    void ReleaseDrill();
    void ReleaseZoom(int x, int y);
    void FinishNewPolyline();
    // The object a press began and its release did not finish leaves the
    // job again, which is as saved as before it.
    void DropNewObject();

    int m_tool = Tool::Mark;
    SurfaceCursor m_cursor = SurfaceCursor::Cross;
    bool m_creating = false;
    TBMObject *m_newObject = nullptr;
    // The held press began the new object (a freehand line, a polyline's
    // first point), and the job's saved flag before it.
    bool m_pressMadeObject = false;
    std::uint8_t m_savedBeforeNew = 1;
    std::unique_ptr<TBrakmelEditor> m_editor;
    std::int32_t m_moveLimitLeft = 0;
    std::int32_t m_moveLimitTop = 0;
    std::int32_t m_moveLimitRight = 0;
    std::int32_t m_moveLimitBottom = 0;
    bool m_mouseDown = false;
    QPoint m_dragStart;
    QPoint m_pressPoint;
    TBand m_band;
    TBand m_frame;

    Feedback m_feedback = Feedback::None;
    TBand m_feedbackBand;
    std::vector<QPoint> m_freehand;

    std::unique_ptr<TZoomHistory> m_ownHistory;
    TZoomHistory *m_history = nullptr;
    TSurfaceScroll m_scroll;
};

} // namespace lx
