// The mouse handling of the drawing surface, tool by tool.
#include "editor/surface_tools.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/editor_state.h"
#include "editor/graph_grid.h"
#include "editor/selection_transforms.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Segments with the Ctrl key: an offset below this many pixels snaps to
// the axis.
constexpr int SegmentSnap = 40;

// A selection released less than this many pixels from where it was
// grabbed was clicked, not moved.
constexpr int MoveThreshold = 2;

// Gives null for a missing job and for one without objects, so a caller that tested the result may
// read the plate. CurrentJob remains the owner.
TBMJob *Job()
{
    return CurrentJob && CurrentJob->Count() > 0 ? CurrentJob.get() : nullptr;
}

void RefreshObjectSettings(bool loadSelection)
{
    if (EditorHooks.RefreshObjectSettings)
        EditorHooks.RefreshObjectSettings(loadSelection);
}

// Zero counts as positive, so the result is 1 or -1 and a drag exactly level with its start still
// has a direction.
int Sign(int v) { return v < 0 ? -1 : 1; }

// Takes the number of decimals from LengthFormat: "0.00" has 4 characters with the point at 1,
// giving 4 - 1 - 1 = 2; without a point 2 is used. With a factor of 100, 1234 model units become
// "12.34".
QString FormatUnits(std::int64_t modelUnits)
{
    const TBMJob *job = Job();
    const double factor = job && job->UnitFactor > 0 ? job->UnitFactor : 100;
    const int point = LengthFormat.indexOf(u'.');
    const int decimals = point < 0 ? 2 : int(LengthFormat.size()) - point - 1;
    return QString::number(double(modelUnits) / factor, 'f', decimals);
}

// Every marked object is a PDF object.
bool AllMarkedArePdf(const TBMJob &job)
{
    // any makes the answer false when nothing is marked; otherwise an empty selection would pass
    // as all PDF, and ReleaseMove could go on to delete.
    bool any = false;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        if (o.FontType != FontKind::PdfPage)
            return false;
        any = true;
    }
    return any;
}

// Every marked object is a drill mark of 1 x 1 model units.
bool AllMarkedArePoints(const TBMJob &job)
{
    bool any = false;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        // Tests the size and not the kind; ReleaseDrill gives its marks Width and Height 1 for
        // this.
        if (o.Width != 1 || o.Height != 1)
            return false;
        any = true;
    }
    return any;
}

// A new object with every property of DefaultObject.
std::unique_ptr<TBMObject> FromDefaults()
{
    auto o = std::make_unique<TBMObject>();
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *o);
    return o;
}

// Below this a dragged side makes no text frame.
constexpr std::int32_t SmallestDrawnTextFrame = 101;

// Whether a dragged frame (model units) is large enough for a text frame;
// a smaller one counts as a click.
bool IsDrawnTextFrame(const TRectL &frame)
{
    // Both sides must reach 101 units, so a frame of 500 x 100 still counts as a click.
    return frame.Right - frame.Left >= SmallestDrawnTextFrame && frame.Bottom - frame.Top >= SmallestDrawnTextFrame;
}

// The frame a click with the variable-text tool makes, from left/top.
TRectL DefaultTextFrame(std::int32_t left, std::int32_t top)
{
    // One line of the default text size, five times as wide as high.
    const std::int32_t size = DefaultObject && DefaultObject->Size > 0 ? DefaultObject->Size : 500;
    // With a default size of 500 and no usable default width, the frame is 500 high and 2500 wide.
    // Neither side falls below the smallest drawn frame, so the result would itself pass
    // IsDrawnTextFrame.
    const std::int32_t height = std::max(size, SmallestDrawnTextFrame);
    const std::int32_t width = DefaultObject && DefaultObject->Width >= SmallestDrawnTextFrame
                                   ? DefaultObject->Width
                                   : std::max(5 * size, SmallestDrawnTextFrame);
    return {.Left = left, .Top = top, .Right = left + width, .Bottom = top + height};
}

} // namespace

TSurfaceTools::TSurfaceTools() : m_ownHistory(std::make_unique<TZoomHistory>()), m_history(m_ownHistory.get()) {}

TSurfaceTools::~TSurfaceTools()
{
    // Node editing still open is finished here, while the members its InvalidateSurface callback
    // reaches through this still exist.
    if (m_editor)
        m_editor->Finish();
}

void TSurfaceTools::UseHistory(TZoomHistory *history)
{
    // The given history is not owned and must stay alive while it is in use here. Null switches
    // back to the tools' own history.
    m_history = history ? history : m_ownHistory.get();
}

TZoomContext TSurfaceTools::ZoomContext()
{
    return TZoomContext{*m_history, m_scroll, SurfaceWidth, SurfaceHeight};
}

TBMObject *TSurfaceTools::NewObject() const
{
    // An undo or a delete may have taken the object away meanwhile.
    const TBMJob *job = Job();
    // m_newObject is a plain pointer to an object the job owns. It is handed out only after the
    // job was found to contain it at an index above 0, so callers must ask here and not use the
    // member directly.
    return job && m_newObject && job->IndexOf(m_newObject) > 0 ? m_newObject : nullptr;
}

// ---------------------------------------------------------------------------
// Small helpers

bool TSurfaceTools::UsePlateMargin() const
{
    // Without program options the margin is respected.
    return !ProgramOptions || ProgramOptions->UsePlateMargin;
}

// Sets the same origin as DrawGrid in the repaint, so a point snaps to the dots as drawn. It runs
// before each Snap because scrolling or zooming moves the origin between mouse events.
void TSurfaceTools::SyncGrid() const
{
    if (!GraphGrid)
        return;
    const TBMJob *job = Job();
    GraphGrid->OriginX = ScreenFactors.OriginX;
    GraphGrid->OriginY = ScreenFactors.OriginY;
    if (job && GraphGrid->RulerOrigin == 7)
        GraphGrid->OriginY += ModelToPixels(job->Plate().Height);
}

// Pixels in and pixels out. Without a GraphGrid the point comes back unchanged.
QPoint TSurfaceTools::Snap(int x, int y) const
{
    if (!GraphGrid)
        return {x, y};
    SyncGrid();
    std::int32_t sx = x;
    std::int32_t sy = y;
    GraphGrid->SnapPoint(x, y, sx, sy);
    return {sx, sy};
}

// Turns a surface pixel into model units by first taking off the plate's origin. With snapping on,
// the grid does the conversion, so the result lies on the grid and need not match the exact pixel.
QPoint TSurfaceTools::ToModel(int x, int y) const
{
    if (GraphGrid && GraphGrid->Snap)
        return {GraphGrid->SnapXPixels(x - ScreenFactors.OriginX), GraphGrid->SnapYPixels(y - ScreenFactors.OriginY)};
    return {PixelsToModel(x - ScreenFactors.OriginX), PixelsToModel(y - ScreenFactors.OriginY)};
}

TRectL TSurfaceTools::ModelFrame(int x1, int y1, int x2, int y2) const
{
    const QPoint a = ToModel(x1, y1);
    const QPoint b = ToModel(x2, y2);
    return NormalizeRect(a.x(), a.y(), b.x(), b.y());
}

TRectL TSurfaceTools::SelectionPixels() const
{
    // Without a selection object the rectangle is all zeros.
    if (!ObjectSelection)
        return {};
    const TMarkObj &s = *ObjectSelection;
    return {ModelToPixels(s.Left) + ScreenFactors.OriginX, ModelToPixels(s.Top) + ScreenFactors.OriginY,
            ModelToPixels(s.Right) + ScreenFactors.OriginX, ModelToPixels(s.Bottom) + ScreenFactors.OriginY};
}

void TSurfaceTools::ClampToPlateArea(int &x, int &y) const
{
    const TBMJob *job = Job();
    if (!job)
        return;
    const TBMObject &plate = job->Plate();
    int left = ModelToPixels(plate.UXL) + ScreenFactors.OriginX;
    int top = ModelToPixels(plate.UYL) + ScreenFactors.OriginY;
    int right = ModelToPixels(plate.Width - plate.UXR) + ScreenFactors.OriginX;
    int bottom = ModelToPixels(plate.Height - plate.UYR) + ScreenFactors.OriginY;
    if (m_tool == Tool::Move) {
        // The whole selection stays inside the area.
        left += m_moveLimitLeft;
        top += m_moveLimitTop;
        right -= m_moveLimitRight;
        bottom -= m_moveLimitBottom;
    }
    // If the moved selection is wider than the area, the limits cross and left lies beyond right.
    // The later test then wins and x ends at right, whatever it was; y ends at bottom in the same
    // way.
    if (x < left)
        x = left;
    if (x > right)
        x = right;
    if (y < top)
        y = top;
    if (y > bottom)
        y = bottom;
}

void TSurfaceTools::ClampToPlateHeight(int &y) const
{
    const TBMJob *job = Job();
    if (!job)
        return;
    const TBMObject &plate = job->Plate();
    const std::int32_t marginSum = plate.UYL + plate.UYR;
    const int top = ModelToPixels(marginSum) + ScreenFactors.OriginY;
    const int bottom = ModelToPixels(plate.Height - marginSum) + ScreenFactors.OriginY;
    if (y < top)
        y = top;
    if (y > bottom)
        y = bottom;
}

void TSurfaceTools::SetCursor(SurfaceCursor cursor)
{
    // Remembered so that MouseMove can hand the cursor in use to HoverCursor.
    m_cursor = cursor;
    if (Hooks.SetCursor)
        Hooks.SetCursor(cursor);
}

void TSurfaceTools::Invalidate() const
{
    if (Hooks.InvalidateSurface)
        Hooks.InvalidateSurface();
}

void TSurfaceTools::Overlay() const
{
    if (Hooks.UpdateOverlay)
        Hooks.UpdateOverlay();
}

// Forgets the shape drawn during a drag, but not the band or the press itself. The caller has to
// ask for the overlay or a repaint.
void TSurfaceTools::ClearFeedback()
{
    m_feedback = Feedback::None;
    m_freehand.clear();
}

void TSurfaceTools::Notice(const QString &what) const
{
    // Used where a tool has no dialog hook. Without a notice hook either, the text goes to the
    // first status panel.
    const QString text = LanguagePropertyDialog().GetText(90000) + u' ' + what;
    if (Hooks.ShowNotice)
        Hooks.ShowNotice(text);
    else if (Hooks.SetStatusText)
        Hooks.SetStatusText(0, text);
}

// ---------------------------------------------------------------------------
// Tools

void TSurfaceTools::SetToolInUse(int tool)
{
    // A line being drawn ends with its tool, as "Stop" ends it; a single
    // point is no line. Left open, the status bar would go on showing it
    // and the polyline tool would later add to it.
    if (m_creating && tool != Tool::Polyline && m_tool == Tool::Polyline) {
        if (TBMObject *line = NewObject(); line && line->PointCount() < 2) {
            DropNewObject();
            ClearFeedback();
            Invalidate();
        } else {
            FinishNewPolyline();
        }
    }
    // Set after the open line was dealt with, which depends on the old tool, and before the hooks
    // below, so that they already see the new one.
    m_tool = tool;
    EndActiveEditor();
    RefreshObjectSettings(false);
    if (Hooks.ToolChanged)
        Hooks.ToolChanged(tool);
    Overlay();
}

void TSurfaceTools::ChooseTool(int tool, bool busy)
{
    switch (KindOfTool(tool)) {
    case ToolKind::Marking:
        SetToolInUse(tool);
        SetCursor(SurfaceCursor::Cross);
        break;
    case ToolKind::Drawing:
        SetToolInUse(tool);
        SetCursor(ToolCursor(tool));
        // While an output runs the selection stays as it is.
        if (!busy) {
            if (ObjectSelection)
                ObjectSelection->UnmarkAll();
            Invalidate();
        }
        break;
    case ToolKind::Drill:
        SetToolInUse(tool);
        SetCursor(SurfaceCursor::Drill);
        break;
    case ToolKind::Zoom:
        // The return comes before SetToolInUse, so the earlier tool and its cursor stay in use.
        if (busy)
            return;
        SetToolInUse(tool);
        SetCursor(SurfaceCursor::Zoom);
        break;
    }
}

void TSurfaceTools::EndActiveEditor()
{
    if (!m_editor)
        return;
    // Finish runs before the editor is destroyed; callers rely on m_editor being empty afterwards.
    m_editor->Finish();
    m_editor.reset();
    Overlay();
}

void TSurfaceTools::RefreshEditor()
{
    if (m_editor)
        m_editor->Refresh();
}

// Opens the node editor on the first polyline, in object order, whose enclosing rectangle holds
// the whole frame; a click gives a frame without extent. The editor open before is finished even
// when no polyline is found and the result is false.
bool TSurfaceTools::OpenNodeEditorAt(const TRectL &frame)
{
    EndActiveEditor();
    TBMJob *job = Job();
    if (!job)
        return false;
    for (int i = 1; i < job->Count(); ++i) {
        TBMObject &o = job->Items(i);
        if (o.Kind != ObjectKind::Polyline)
            continue;
        // For an object these four fields are compared as model coordinates of a rectangle, unlike
        // the plate's, which ClampToPlateArea uses as margin widths.
        if (frame.Left >= o.UXL && frame.Right <= o.UXR && frame.Top >= o.UYL && frame.Bottom <= o.UYR) {
            auto editor = std::make_unique<TNodeEditor>();
            // The editor keeps a plain pointer to an object of the job, so it must be closed with
            // EndActiveEditor before that object goes.
            editor->EditedObject = &o;
            editor->InvalidateSurface = [this] { Invalidate(); };
            editor->Activate();
            m_editor = std::move(editor);
            Overlay();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Press

void TSurfaceTools::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    if (PaintFlags.MatrixPreviewShown)
        return;
    if (Hooks.SurfacePressed)
        Hooks.SurfacePressed();
    TBMJob *job = Job();
    if (!job)
        return;
    if (job->PasswordProtected) {
        if (ObjectSelection)
            ObjectSelection->UnmarkAll();
        Overlay();
        return;
    }
    // The position before margin and grid change it; ReleaseDrill places its object here.
    m_pressPoint = QPoint(x, y);
    if (PaintFlags.OutputRunning || EditorBusy)
        return;
    // The node editor has the first claim. When it takes the press, m_mouseDown stays false, so
    // the tool's own release code does not run for it.
    if (m_editor && m_editor->MouseDown(button, shift, x, y)) {
        Overlay();
        return;
    }
    if (m_tool >= 2 && UsePlateMargin())
        ClampToPlateArea(x, y);
    m_mouseDown = true;
    m_pressMadeObject = false;

    // The listed tools start on the grid. The others keep the pressed pixel; for a move,
    // ReleaseMove snaps the selection's edge and not the mouse position.
    switch (m_tool) {
    case Tool::Freehand:
    case Tool::Rectangle:
    case Tool::Polyline:
    case Tool::Circle:
    case Tool::FixedText:
    case Tool::VariableText:
    case Tool::Drill: m_dragStart = Snap(x, y); break;
    default: m_dragStart = QPoint(x, y); break;
    }

    if (button == Qt::LeftButton) {
        TMarkObj *selection = ObjectSelection.get();
        // A press on the existing selection turns the marking tool into the move tool or a handle
        // tool for this one press. MouseUp and CancelGesture set it back to Tool::Mark.
        if (m_tool == Tool::Mark && selection && selection->CountMarked() >= 1) {
            const std::uint8_t hit = selection->HitTest(x, y);
            // A selection of points has hardly any inside to grab, so for it a hit on a handle
            // also starts a move instead of scaling.
            if (selection->PointInSelection(x, y) || (hit != HitKind::Nothing && AllMarkedArePoints(*job))) {
                m_tool = Tool::Move;
                const TRectL s = SelectionPixels();
                // Distances from the mouse to the selection's edges, read by ClampToPlateArea.
                // With the left edge at 100 and a press at 130 the limit is 30; if the plate area
                // starts at 50, the mouse stops at 80 and the selection's edge at 50.
                m_moveLimitLeft = x - s.Left;
                m_moveLimitTop = y - s.Top;
                m_moveLimitRight = s.Right - x;
                m_moveLimitBottom = s.Bottom - y;
            } else if (hit >= 3 && hit <= 11) {
                // Handles 3 to 11 become tools 5 to 13; MouseMove takes the 2 off again to find
                // the handle.
                m_tool = hit + 2;
                SetCursor(HandleDragCursor(hit));
            }
            RefreshObjectSettings(true);
        } else if ((m_tool == Tool::Freehand || m_tool == Tool::Polyline) && !m_creating) {
            // The object joins the job on the press, still without points. Moves add them for a
            // freehand line, releases for a polyline, whose later presses find m_creating set and
            // make no second object.
            std::unique_ptr<TBMObject> o = FromDefaults();
            o->Kind = ObjectKind::Polyline;
            // An open line is not filled.
            if (m_tool == Tool::Polyline)
                o->UseFillColor = 0;
            m_newObject = o.get();
            // Read before AddObject, so that DropNewObject can put the value back when the new
            // object is dropped.
            m_savedBeforeNew = job->Saved;
            job->AddObject(std::move(o));
            m_creating = true;
            m_pressMadeObject = true;
        }
    }

    m_frame = {x, y, x, y};
    switch (m_tool) {
    case Tool::Freehand:
    case Tool::NodeEdit: {
        const TRectL s = SelectionPixels();
        m_band = {s.Left, s.Top, s.Right, s.Bottom};
        break;
    }
    default:
        if (IsHandleTool(m_tool)) {
            // A handle drag starts from the selection's own rectangle. MouseMove shifts single
            // edges of this band, and the release passes it to ScaleByHandleDrag.
            const TRectL s = SelectionPixels();
            m_band = {s.Left, s.Top, s.Right, s.Bottom};
        } else {
            m_band = {x, y, x, y};
        }
        break;
    }
    ClearFeedback();
    // m_freehand holds surface pixels for the overlay only; the object gets its own points in
    // model units.
    if (m_tool == Tool::Freehand)
        m_freehand.push_back(m_dragStart);
}

// ---------------------------------------------------------------------------
// Move

QPoint TSurfaceTools::SegmentEnd(QPoint start, int x, int y) const
{
    // With the Ctrl key a segment runs level, upright or at 45 degrees. The x distance is tested
    // first, so close to the start the upright line wins: from (100, 100) the mouse at (130, 300)
    // gives (100, 300).
    const int sx = start.x();
    const int sy = start.y();
    QPoint end;
    if (std::abs(x - sx) < SegmentSnap) {
        end = QPoint(sx, y);
    } else if (std::abs(y - sy) < SegmentSnap) {
        end = QPoint(x, sy);
    } else {
        // 45 degrees: the x distance first, then both shortened to the
        // smaller one where the plate area cut the corner.
        const int d = std::abs(x - sx);
        // From (100, 100) the mouse at (200, 150) gives d = 100 and the end (200, 200). If the
        // plate area cuts y to 180, m is 80 and the end becomes (180, 180), still at 45 degrees.
        end = QPoint(sx + Sign(x - sx) * d, sy + Sign(y - sy) * d);
        int ex = end.x();
        int ey = end.y();
        ClampToPlateArea(ex, ey);
        const int m = std::min(std::abs(ex - sx), std::abs(ey - sy));
        return QPoint(sx + Sign(x - sx) * m, sy + Sign(y - sy) * m);
    }
    int ex = end.x();
    int ey = end.y();
    ClampToPlateArea(ex, ey);
    return QPoint(ex, ey);
}

TBand TSurfaceTools::SquareFrame(QPoint start, int x, int y) const
{
    // The x distance sets the side and y gives only the direction: from (100, 100) the mouse at
    // (160, 90) gives y2 = 40. If the plate cuts y2 to 70, the height is 30 and x2 is drawn back
    // to 130, so the frame stays square.
    const int side = std::abs(x - start.x());
    int y2 = start.y() + Sign(y - start.y()) * side;
    ClampToPlateHeight(y2);
    int x2 = x;
    const int height = std::abs(y2 - start.y());
    if (height < side)
        x2 = start.x() + Sign(x - start.x()) * height;
    return {start.x(), start.y(), x2, y2};
}

TBand TSurfaceTools::NewRubberBand(TShiftState shift, int x, int y) const
{
    // A move keeps the raw mouse position, because the grid is applied to the selection's edge on
    // release.
    if (m_tool != Tool::Move) {
        const QPoint p = Snap(x, y);
        x = p.x();
        y = p.y();
    }
    TBand band{m_dragStart.x(), m_dragStart.y(), x, y};
    const bool segmentTool = m_tool == Tool::Polyline || m_tool == Tool::Freehand;
    // Segment tools accept Ctrl together with other keys or buttons, since a polyline's line also
    // follows the mouse with no button held. The square frame needs exactly Ctrl and the left
    // button.
    if (segmentTool && shift.Has(Qt::ControlModifier)) {
        const QPoint end = SegmentEnd(m_dragStart, x, y);
        band.X2 = end.x();
        band.Y2 = end.y();
    } else if (!IsHandleTool(m_tool) && shift.Is(Qt::ControlModifier, Qt::LeftButton)) {
        band = SquareFrame(m_dragStart, x, y);
    }
    return band;
}

void TSurfaceTools::ShowStatus(int x, int y) const
{
    if (!Hooks.SetStatusText)
        return;
    const auto corner = [](std::int32_t mx, std::int32_t my) {
        return u'(' + FormatUnits(mx) + u'/' + FormatUnits(my) + u')';
    };
    // While nothing is drawn or dragged, the plain mouse position is shown, without the grid.
    const std::int32_t mx = PixelsToModel(x - ScreenFactors.OriginX);
    const std::int32_t my = PixelsToModel(y - ScreenFactors.OriginY);
    QString panel0;
    QString panel1 = corner(mx, my);
    if (m_creating || m_mouseDown) {
        // Reads m_band, so MouseMove must store the new band before it calls this. The corners go
        // through ToModel and show the snapped values.
        const TRectL f = ModelFrame(m_band.X1, m_band.Y1, m_band.X2, m_band.Y2);
        const QString size = FormatUnits(std::int64_t(f.Right) - f.Left) + QStringLiteral(" x ")
                             + FormatUnits(std::int64_t(f.Bottom) - f.Top);
        panel0 = (m_creating ? MessageText(77) : ToolStatusName(m_tool)) + u' ' + size;
        const QPoint a = ToModel(m_band.X1, m_band.Y1);
        const QPoint b = ToModel(m_band.X2, m_band.Y2);
        panel1 = corner(a.x(), a.y()) + u' ' + corner(b.x(), b.y());
    }
    Hooks.SetStatusText(0, panel0);
    Hooks.SetStatusText(1, panel1);
}

void TSurfaceTools::MouseMove(TShiftState shift, int x, int y)
{
    if (PaintFlags.MatrixPreviewShown)
        return;
    TBMJob *job = Job();
    if (!job)
        return;
    if (job->PasswordProtected) {
        if (ObjectSelection && ObjectSelection->CountMarkedObjects() > 0) {
            ObjectSelection->UnmarkAll();
            Overlay();
        }
        return;
    }
    if (PaintFlags.OutputRunning || EditorBusy)
        return;
    if (m_editor && m_editor->MouseMove(shift, x, y)) {
        Overlay();
        return;
    }
    // The margin holds the mouse back only during a drag; with no button held the status shows
    // positions outside it too.
    if (m_mouseDown && m_tool != Tool::Mark && UsePlateMargin())
        ClampToPlateArea(x, y);

    if ((m_tool == Tool::Mark || m_tool == Tool::Move) && ObjectSelection) {
        SurfaceCursor cursor = m_cursor;
        if (HoverCursor(ObjectSelection->HitTest(x, y), cursor))
            SetCursor(cursor);
    }

    // Built before the switch, because the freehand and polyline cases then move m_dragStart on.
    TBand band = NewRubberBand(shift, x, y);
    bool changed = false;
    if (m_mouseDown) {
        changed = true;
        switch (m_tool) {
        case Tool::Mark:
        case Tool::ZoomIn:
            m_feedback = Feedback::DashedRect;
            m_feedbackBand = band;
            m_frame = band;
            break;
        case Tool::Move: {
            // The objects stay where they are until the release, so the outline is the unchanged
            // selection shifted by the mouse's whole way since the press.
            const TRectL s = SelectionPixels();
            const int dx = band.X2 - m_dragStart.x();
            const int dy = band.Y2 - m_dragStart.y();
            m_feedback = Feedback::MoveRect;
            m_feedbackBand = {s.Left + dx, s.Top + dy, s.Right + dx, s.Bottom + dy};
            break;
        }
        case Tool::Freehand:
            SetCursor(SurfaceCursor::PaintBrush);
            m_freehand.push_back(QPoint(x, y));
            m_feedback = Feedback::Freehand;
            if (m_creating) {
                if (TBMObject *o = NewObject()) {
                    // The object may have left the job during the drag; NewObject then gives null
                    // and no point is added, while the overlay line goes on.
                    o->AddPoint({PixelsToModel(x - ScreenFactors.OriginX), PixelsToModel(y - ScreenFactors.OriginY)},
                                1);
                }
            }
            m_dragStart = Snap(x, y);
            break;
        case Tool::Rectangle:
            SetCursor(SurfaceCursor::Rectangle);
            m_feedback = Feedback::Rect;
            m_feedbackBand = band;
            break;
        case Tool::Polyline:
            // The start follows the mouse while the button is down, because the point is added
            // only on release. Afterwards the line to the mouse begins at this place.
            m_dragStart = QPoint(x, y);
            SetCursor(SurfaceCursor::Polyline);
            m_feedback = Feedback::None;
            break;
        case Tool::Circle:
            SetCursor(SurfaceCursor::Circle);
            m_feedback = Feedback::Ellipse;
            m_feedbackBand = band;
            break;
        case Tool::FixedText:
        case Tool::VariableText:
        case Tool::Placeholder:
            SetCursor(m_tool == Tool::FixedText      ? SurfaceCursor::Text
                      : m_tool == Tool::VariableText ? SurfaceCursor::VText
                                                     : SurfaceCursor::Drag);
            m_feedback = Feedback::DashedRect;
            m_feedbackBand = band;
            break;
        case Tool::Measure:
            SetCursor(SurfaceCursor::Measure);
            m_feedback = Feedback::Line;
            m_feedbackBand = band;
            break;
        default:
            if (IsHandleTool(m_tool)) {
                // Only the dragged edges follow the mouse.
                const TBand previous = m_band;
                band = previous;
                // The handles count row by row from 3 at the top left to 11 at the bottom right.
                // Handle 7, the centre, moves no edge.
                switch (m_tool - 2) {
                case 3: band.X1 = x; band.Y1 = y; break;
                case 4: band.Y1 = y; break;
                case 5: band.X2 = x; band.Y1 = y; break;
                case 6: band.X1 = x; break;
                case 8: band.X2 = x; break;
                case 9: band.X1 = x; band.Y2 = y; break;
                case 10: band.Y2 = y; break;
                case 11: band.X2 = x; band.Y2 = y; break;
                default: break;
                }
                if (shift.Is(Qt::ControlModifier, Qt::LeftButton)) {
                    // A corner keeps the aspect: y moves outwards as far as x.
                    switch (m_tool - 2) {
                    case 3: band.Y1 = previous.Y1 - (previous.X1 - x); break;
                    case 5: band.Y1 = previous.Y1 - (x - previous.X2); break;
                    case 9: band.Y2 = previous.Y2 + (previous.X1 - x); break;
                    case 11: band.Y2 = previous.Y2 + (x - previous.X2); break;
                    default: break;
                    }
                }
                m_feedback = Feedback::DashedRect;
                m_feedbackBand = band;
            } else {
                changed = false;
            }
            break;
        }
    } else if (m_tool == Tool::Polyline && m_creating && job->Count() > 1) {
        // The line from the last point to the mouse.
        m_feedback = Feedback::Line;
        m_feedbackBand = band;
        changed = true;
    }
    // The next handle move starts from this band, and so does the scaling on release.
    m_band = band;
    ShowStatus(x, y);
    if (m_tool == Tool::Measure && m_mouseDown && Hooks.UpdateObjectInfo)
        Hooks.UpdateObjectInfo();
    if (changed)
        Overlay();
}

// ---------------------------------------------------------------------------
// Release

void TSurfaceTools::MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    if (PaintFlags.MatrixPreviewShown)
        return;
    TBMJob *job = Job();
    if (!job)
        return;
    if (job->PasswordProtected) {
        if (ObjectSelection)
            ObjectSelection->UnmarkAll();
        m_mouseDown = false;
        ClearFeedback();
        Overlay();
        return;
    }
    if (PaintFlags.OutputRunning || EditorBusy) {
        if (Hooks.RefreshPageThumbnail)
            Hooks.RefreshPageThumbnail();
        return;
    }
    if (m_editor && m_editor->MouseUp(button, shift, x, y)) {
        Overlay();
        return;
    }
    // A release without its press: the press was cancelled, or taken
    // while an output ran.
    if (!m_mouseDown)
        return;
    if (Hooks.SetBusyCursor)
        Hooks.SetBusyCursor(true);

    // Whether the selection was dragged at all is the mouse's own travel:
    // the plate margin below pulls an object that overhangs the plate
    // inwards, which a plain click must not do.
    const bool moved = std::abs(x - m_dragStart.x()) >= MoveThreshold || std::abs(y - m_dragStart.y()) >= MoveThreshold;
    if (m_tool != Tool::Mark && UsePlateMargin())
        ClampToPlateArea(x, y);
    {
        const QPoint p = Snap(x, y);
        x = p.x();
        y = p.y();
    }

    TBMObject *newObject = NewObject();
    const bool segmentTool = m_tool == Tool::Polyline || m_tool == Tool::Freehand;
    if (segmentTool && shift.Has(Qt::ControlModifier) && newObject && newObject->PointCount() > 0) {
        // The angle is measured from the last stored point, since m_dragStart followed the mouse
        // during the press. The end then becomes the start of the next line.
        const TPolyPoint &last = newObject->Points.back();
        m_dragStart = QPoint(ModelToPixels(last.X) + ScreenFactors.OriginX, ModelToPixels(last.Y) + ScreenFactors.OriginY);
        const QPoint end = SegmentEnd(m_dragStart, x, y);
        x = end.x();
        y = end.y();
        m_dragStart = end;
    } else if (shift.Is(Qt::ControlModifier) && !IsHandleTool(m_tool) && m_tool != Tool::Move) {
        // The released button is no longer in the shift state, so Ctrl alone is tested here, while
        // NewRubberBand tests Ctrl with the left button for the same drag. Ordering the corners
        // makes m_dragStart the upper left one.
        const TBand square = SquareFrame(m_dragStart, x, y);
        const TRectL r = NormalizeRect(square.X1, square.Y1, square.X2, square.Y2);
        m_dragStart = QPoint(r.Left, r.Top);
        x = r.Right;
        y = r.Bottom;
    }

    // Cleared before the hooks below open menus or dialogs, so that a mouse event arriving
    // meanwhile does not go on with this drag.
    m_mouseDown = false;
    bool repaint = true;
    ClearFeedback();
    // Taken after the Ctrl rules above, which may have replaced both the start and the end.
    const TRectL frame = ModelFrame(m_dragStart.x(), m_dragStart.y(), x, y);

    if (button == Qt::RightButton) {
        if (Hooks.ShowPopupMenu) {
            const bool polyline = m_tool == Tool::Polyline && m_creating;
            Hooks.ShowPopupMenu(polyline ? QStringLiteral("PolylinePopupMenu") : QStringLiteral("ObjectPopupMenu"), x, y);
        }
    } else if (button == Qt::LeftButton) {
        switch (m_tool) {
        case Tool::Mark:
            // Marking changes no object, so the overlay with the handles is enough and the picture
            // is not drawn again. ReleaseMark refreshes the object settings itself.
            repaint = false;
            ReleaseMark(shift, x, y);
            break;
        case Tool::Move:
            if (moved)
                ReleaseMove(x, y);
            m_tool = Tool::Mark;
            break;
        case Tool::Freehand:
            if (newObject) {
                // The last point goes through ToModel and so lies on the grid when snapping is on;
                // the points added on the way do not. The bounds must exist before the anchor
                // point is derived and the object marked.
                const QPoint p = ToModel(x, y);
                newObject->AddPoint({p.x(), p.y()}, 1);
                newObject->BoundsFromPoints();
                newObject->UpdateAnchorPoint();
                m_creating = false;
                if (ObjectSelection)
                    ObjectSelection->MarkObject(*newObject);
            }
            m_creating = false;
            m_newObject = nullptr;
            break;
        case Tool::Rectangle: ReleaseShape(ObjectKind::Rectangle, frame); break;
        case Tool::Circle: ReleaseShape(ObjectKind::Circle, frame); break;
        case Tool::Polyline:
            // Each release adds one point and leaves the line open, until the popup menu or a
            // change of tool ends it. If the object has left the job, drawing ends here.
            if (m_creating && newObject && job->Count() > 1) {
                const QPoint p = ToModel(x, y);
                newObject->AddPoint({p.x(), p.y()}, 1);
            } else {
                m_creating = false;
                m_newObject = nullptr;
            }
            break;
        case Tool::FixedText: {
            if (ObjectSelection)
                ObjectSelection->UnmarkAll();
            if (Hooks.OpenTextEntry) {
                // The text is not added to the job here. The hook gets it by reference as a
                // template, and it is destroyed at the end of this case.
                std::unique_ptr<TBMObject> text = FromDefaults();
                text->FontType = text->TrueType ? FontKind::TrueType : FontKind::Engraving;
                text->Name = QStringLiteral("-");
                if (Hooks.SetBusyCursor)
                    Hooks.SetBusyCursor(false);
                Hooks.OpenTextEntry(frame, *text);
            } else {
                Notice(ToolStatusName(m_tool));
            }
            break;
        }
        case Tool::VariableText: {
            if (ObjectSelection)
                ObjectSelection->UnmarkAll();
            // Here a click and a frame too small for a text both give the default frame at the
            // same upper left corner.
            const TRectL box = IsDrawnTextFrame(frame) ? frame : DefaultTextFrame(frame.Left, frame.Top);
            if (Hooks.OpenVariableTextEntry)
                Hooks.OpenVariableTextEntry(box, true);
            else
                Notice(ToolStatusName(m_tool));
            break;
        }
        case Tool::Measure: break;
        case Tool::ZoomIn: ReleaseZoom(x, y); break;
        case Tool::Drill: ReleaseDrill(); break;
        case Tool::NodeEdit: OpenNodeEditorAt(frame); break;
        case Tool::Placeholder:
            if (ObjectSelection)
                ObjectSelection->UnmarkAll();
            // The second argument is true when both sides are below 100 units, that is for a
            // click.
            if (Hooks.RunPlaceholderDialog)
                Hooks.RunPlaceholderDialog(frame, frame.Right - frame.Left < 100 && frame.Bottom - frame.Top < 100);
            else
                Notice(QStringLiteral("PDF"));
            break;
        default:
            if (IsHandleTool(m_tool)) {
                // A click on a handle is no drag: the band taken from the
                // selection's pixels would give factors just off 1.
                if (ObjectSelection && moved) {
                    // ScaleByHandleDrag saves no undo step, so it has to happen here, before any
                    // frame changes; MoveMarked saves its own.
                    ObjectSelection->SaveUndo();
                    ScaleByHandleDrag(*ObjectSelection, m_tool, m_band.X1, m_band.Y1, m_band.X2, m_band.Y2);
                    // The handles follow the new frames until the repaint
                    // takes the drawn outlines.
                    ObjectSelection->RecalcBoundsFromFrames();
                }
                m_tool = Tool::Mark;
            }
            break;
        }
    }

    if (repaint) {
        Invalidate();
        RefreshObjectSettings(true);
    } else {
        Overlay();
    }
    if (Hooks.SetBusyCursor)
        Hooks.SetBusyCursor(false);
    if (Hooks.UpdateObjectInfo)
        Hooks.UpdateObjectInfo();
    if (Hooks.RefreshPageThumbnail)
        Hooks.RefreshPageThumbnail();
}

void TSurfaceTools::ReleaseMark(TShiftState shift, int x, int y)
{
    TMarkObj *selection = ObjectSelection.get();
    TBMJob *job = Job();
    if (!selection || !job)
        return;
    TRectL frame = ModelFrame(m_dragStart.x(), m_dragStart.y(), x, y);
    // Too small to be a frame: a point on its left or top edge.
    if (std::int64_t(frame.Right) - frame.Left < 100)
        frame.Right = frame.Left;
    if (std::int64_t(frame.Bottom) - frame.Top < 100)
        frame.Bottom = frame.Top;
    // Neither marking method is given the frame, so it has to be in the selection's rectangle
    // first. RecalcBounds below then replaces it by the bounds of what was marked.
    selection->SetRect(frame.Left, frame.Top, frame.Right, frame.Bottom);
    // Shift alone keeps the earlier marks; together with another key it does not.
    const bool keep = shift.Is(Qt::ShiftModifier);
    if (frame.Right == frame.Left || frame.Bottom == frame.Top)
        selection->SelectAtPoint(keep);
    else
        selection->MarkObjectsInFrame(keep);
    selection->RecalcBounds();

    if (selection->CountMarked() == 1) {
        int index = 0;
        const TBMObject *o = selection->GetMarkedByNumber(1, index);
        if (o && o->TextFlags.Has(0) && Hooks.MarkTextListColumns)
            Hooks.MarkTextListColumns(o->Name);
    } else if (EditorHooks.ClearTextListColumnMarks) {
        EditorHooks.ClearTextListColumnMarks();
    }
    RefreshObjectSettings(true);
}

void TSurfaceTools::ReleaseMove(int x, int y)
{
    TMarkObj *selection = ObjectSelection.get();
    TBMJob *job = Job();
    if (!selection || !job)
        return;
    if (AllMarkedArePdf(*job) && x > SurfaceWidth) {
        // Dragged off the surface: the PDF objects go, as a step that can
        // be undone.
        selection->DeleteMarked(true);
        if (Hooks.RefreshPdfPartList)
            Hooks.RefreshPdfPartList();
        return;
    }
    std::int32_t dx = PixelsToModel(x - m_dragStart.x());
    std::int32_t dy = PixelsToModel(y - m_dragStart.y());
    if (GraphGrid && GraphGrid->Snap) {
        // Snaps the selection's left edge where it would land. From 1030 a dx of 250 leads to
        // 1280; if the grid puts that at 1300, dx becomes 270.
        dx = GraphGrid->SnapXModel(selection->Left + dx) - selection->Left;
        dy = GraphGrid->SnapYModel(selection->Top + dy) - selection->Top;
    }
    // Tested again because snapping can take the whole distance away. MoveMarked would save an
    // undo step even for a move by nothing.
    if (ModelToPixels(std::abs(dx)) >= MoveThreshold || ModelToPixels(std::abs(dy)) >= MoveThreshold)
        MoveMarked(*selection, dx, dy, 0, false);
}

void TSurfaceTools::ReleaseShape(std::uint8_t kind, const TRectL &frame)
{
    TBMJob *job = Job();
    std::unique_ptr<TBMObject> o = FromDefaults();
    o->Kind = kind;
    o->XL = frame.Left;
    o->YL = frame.Top;
    o->XR = frame.Right;
    o->YR = frame.Bottom;
    // One side above 100 is enough to keep the object below: 500 x 20 stays, 100 x 100 is dropped.
    o->Width = frame.Right - frame.Left;
    o->Height = frame.Bottom - frame.Top;
    o->UpdateAnchorPoint();
    // A click, or a frame of a millimetre or less, makes nothing.
    if (!job || !(o->Width > 100 || o->Height > 100))
        return;
    // Taken before the move. The object keeps its address when the job becomes its owner, while o
    // is empty afterwards.
    TBMObject &added = *o;
    job->AddObject(std::move(o));
    if (ObjectSelection)
        ObjectSelection->MarkObject(added);
}

void TSurfaceTools::ReleaseZoom(int x, int y)
{
    TZoomContext zoom = ZoomContext();
    const TRectL frame = ModelFrame(m_dragStart.x(), m_dragStart.y(), x, y);
    // When no zoom took place, the view is unchanged and nothing has to be placed again.
    if (!ZoomInToFrame(zoom, frame, m_dragStart.x(), m_dragStart.y(), x, y))
        return;
    // Handles and node squares are placed in surface pixels, so both must be worked out anew for
    // the new scale.
    if (ObjectSelection)
        ObjectSelection->PlaceHandles();
    RefreshEditor();
    if (Hooks.ViewChanged)
        Hooks.ViewChanged();
}

void TSurfaceTools::ReleaseDrill()
{
    TBMJob *job = Job();
    if (!job)
        return;
    // Uses the place of the press, not of the release, and without the grid.
    const std::int32_t x = PixelsToModel(m_pressPoint.x() - ScreenFactors.OriginX);
    const std::int32_t y = PixelsToModel(m_pressPoint.y() - ScreenFactors.OriginY);
    const TDrillInput input = Hooks.DrillInput ? Hooks.DrillInput() : TDrillInput{};
    std::unique_ptr<TBMObject> o = FromDefaults();
    if (input.Type == 0) {
        o->Kind = ObjectKind::DrillMark;
        o->XL = o->XR = x;
        o->YL = o->YR = y;
        o->Width = o->Height = 1;
        // FromDefaults may have copied points from DefaultObject; they must go before the mark's
        // own two are added.
        o->FreePoints();
        o->AddPoint({x, y}, 0);
        o->AddPoint({x, y}, 1);
    } else {
        o->Kind = ObjectKind::DrillHole;
        const double factor = job->UnitFactor > 0 ? job->UnitFactor : 100;
        double diameter = 0;
        double toolWidth = 0;
        const bool diameterOk = ParseDrillValue(input.Diameter, diameter);
        const bool toolWidthOk = ParseDrillValue(input.ToolWidth, toolWidth);
        // d and w are radii in model units: a diameter of 5 with a factor of 100 gives 250. A
        // value that cannot be read counts as 0 until it is replaced below.
        std::int32_t d = diameterOk ? std::int32_t(std::nearbyint(diameter * factor / 2)) : 0;
        std::int32_t w = toolWidthOk ? std::int32_t(std::nearbyint(toolWidth * factor / 2)) : 0;
        const auto warn = [](int message) {
            ShowMessage({MessageText(message), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        };
        // An unreadable value is replaced by the other one, in the input field too. If neither can
        // be read, both stay 0 and both warnings appear.
        if (!diameterOk) {
            d = w;
            if (Hooks.SetDrillDiameterText)
                Hooks.SetDrillDiameterText(input.ToolWidth);
            warn(228);
        }
        if (!toolWidthOk) {
            w = d;
            if (Hooks.SetToolWidthText)
                Hooks.SetToolWidthText(input.Diameter);
            warn(229);
        }
        // The hole cannot be narrower than the tool. A diameter of 3 with a tool of 4 gives d =
        // 150 and w = 200, and d is raised to 200.
        if (d < w) {
            d = w;
            if (Hooks.SetDrillDiameterText)
                Hooks.SetDrillDiameterText(input.ToolWidth);
            warn(228);
        }
        if (input.Type == 1) {
            o->EngraveMode = 1;
            o->FillColor = ProgramOptions ? ProgramOptions->ColorSubstrate : o->FillColor;
            o->XL = x - d;
            o->YL = y - d;
            o->XR = x + d;
            o->YR = y + d;
        } else {
            // The frame is the path of the tool's centre, so the tool's radius is taken off. A
            // hole of 10 with a tool of 2 gives 500 - 100 = 400, and the tool's outer edge then
            // reaches 500.
            const std::int32_t r = d - w;
            o->EngraveMode = 3;
            o->FillColor = ProgramOptions ? ProgramOptions->ColorBreach : o->FillColor;
            o->XL = x - r;
            o->YL = y - r;
            o->XR = x + r;
            o->YR = y + r;
            // Computed from the full width, not from w, whose rounding would be doubled: 0.25 with
            // a factor of 100 gives 25, whereas its half is rounded to 12 and would give 24. 2 * w
            // is the fallback for a width that could not be read.
            o->EngraveParams.TOOLWIDTH =
                toolWidthOk ? std::int32_t(std::nearbyint(toolWidth * factor)) : std::int32_t(2 * std::int64_t(w));
        }
        o->Width = o->XR - o->XL;
        o->Height = o->YR - o->YL;
    }
    o->UpdateAnchorPoint();
    TBMObject &added = *o;
    job->AddObject(std::move(o));
    if (ObjectSelection)
        ObjectSelection->MarkObject(added);
}

// ---------------------------------------------------------------------------
// Polyline popup

void TSurfaceTools::FinishNewPolyline()
{
    // Ends the drawing state even when the object has left the job; then there is simply nothing
    // to bound or mark.
    TBMObject *o = NewObject();
    if (o) {
        o->BoundsFromPoints();
        o->UpdateAnchorPoint();
        if (ObjectSelection)
            ObjectSelection->MarkObject(*o);
    }
    m_creating = false;
    m_newObject = nullptr;
    ClearFeedback();
    Invalidate();
}

void TSurfaceTools::DropNewObject()
{
    TBMJob *job = Job();
    if (TBMObject *o = NewObject(); o && job) {
        // The index is looked up again at this moment, since objects may have come or gone since
        // the press.
        job->TakeObject(job->IndexOf(o));
        // Restored after the removal, so the job reports the same saved state as before the press
        // that made the object.
        job->Saved = m_savedBeforeNew;
    }
    m_creating = false;
    m_newObject = nullptr;
}

void TSurfaceTools::StopPolyline()
{
    FinishNewPolyline();
}

void TSurfaceTools::ClosePolyline()
{
    // Closes the line by repeating its first point, with that point's flag. The fill setting comes
    // back from the defaults because MouseDown switched it off for an open line.
    if (TBMObject *o = NewObject()) {
        if (DefaultObject)
            o->UseFillColor = DefaultObject->UseFillColor;
        if (!o->Points.empty()) {
            // A copy, not a reference: AddPoint may make Points grow, which would leave a
            // reference into it dangling.
            const TPolyPoint first = o->Points.front();
            o->AddPoint({first.X, first.Y}, first.Flag);
        }
    }
    FinishNewPolyline();
}

// ---------------------------------------------------------------------------
// A press ended without its release

bool TSurfaceTools::PressHeld() const
{
    // A drag inside the node editor does not set m_mouseDown, so both places are asked.
    return m_mouseDown || (m_editor && m_editor->Dragging());
}

void TSurfaceTools::CancelGesture()
{
    if (!PressHeld())
        return;
    if (m_editor)
        m_editor->CancelDrag();
    if (m_mouseDown) {
        m_mouseDown = false;
        // Moving and scaling borrowed their tool from the press.
        if (m_tool == Tool::Move || IsHandleTool(m_tool))
            m_tool = Tool::Mark;
        // A freehand line is made from press to release; a polyline's
        // first press made an object that has no point yet.
        if (m_pressMadeObject) {
            // The flag is set only for the press that made the object. Cancelling a later press of
            // a polyline keeps the line with its points, and drawing can go on.
            DropNewObject();
            Invalidate();
        }
        m_pressMadeObject = false;
    }
    ClearFeedback();
    // After the tool was set back, so that the cursor fits the tool now in use.
    SetCursor(ToolCursor(m_tool));
    Overlay();
}

// ---------------------------------------------------------------------------
// Overlay

void TSurfaceTools::PaintOverlay(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const TBand &b = m_feedbackBand;
    // A band may run in any direction, but this QRect constructor expects the upper left corner
    // first.
    const QRect rect = QRect(QPoint(std::min(b.X1, b.X2), std::min(b.Y1, b.Y2)),
                             QPoint(std::max(b.X1, b.X2), std::max(b.Y1, b.Y2)));
    QPen pen(Qt::blue, 1);
    switch (m_feedback) {
    case Feedback::None: break;
    case Feedback::Rect:
    case Feedback::MoveRect:
        painter.setPen(pen);
        painter.drawRect(rect);
        break;
    case Feedback::DashedRect:
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawRect(rect);
        break;
    case Feedback::Ellipse:
        painter.setPen(pen);
        painter.drawEllipse(rect);
        break;
    case Feedback::Line:
        painter.setPen(pen);
        painter.drawLine(b.X1, b.Y1, b.X2, b.Y2);
        break;
    case Feedback::Freehand:
        painter.setPen(pen);
        // A single point makes no line yet.
        if (m_freehand.size() > 1)
            painter.drawPolyline(m_freehand.data(), int(m_freehand.size()));
        break;
    }

    // The handles of the selection: a box in the surface colour framed in
    // its complement.
    if (ObjectSelection && ObjectSelection->CountMarked() > 0 && m_feedback != Feedback::MoveRect) {
        // The mask leaves the three colour bytes, also from a negative system colour. White,
        // 0xFFFFFF, has the complement 0x000000, which gives white boxes with a black frame.
        // During a move the handles are left out, as they still stand at the old place.
        const TColor surface = (ProgramOptions ? ProgramOptions->ColorSurface : 0xFFFFFF) & 0xFFFFFF;
        const QColor inner = ColorFromRGB(surface);
        const QColor outer = ColorFromRGB(~surface & 0xFFFFFF);
        for (const TSelection &h : ObjectSelection->Handles) {
            // The frame colour is filled first, one pixel larger on each side; the inner box then
            // covers its middle and leaves a one-pixel border.
            painter.fillRect(QRect(h.Left - 1, h.Top - 1, h.Right - h.Left + 2, h.Bottom - h.Top + 2), outer);
            painter.fillRect(QRect(h.Left, h.Top, h.Right - h.Left, h.Bottom - h.Top), inner);
        }
    }
    if (m_editor)
        m_editor->Paint(painter);
    painter.restore();
}

} // namespace lx
