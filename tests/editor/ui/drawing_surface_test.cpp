// The drawing surface as a window: mouse events through Qt, the picture
// drawn outside the paint event, the rulers and the zoom commands.
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <sstream>

#include "editor/drawing_area_widget.h"
#include "editor/drawing_surface_widget.h"
#include "editor/ruler_widget.h"
#include "editor/surface_fixture.h"
#include "support/time_bounds.h"

namespace lx::test {
namespace {

// Shows a real drawing area for each test and plays the mouse on its surface. Points are given in
// model units and turned into widget pixels by At(), so results are exact only where the grid
// snaps or the same pixel conversion is used for the expected value.
class DrawingSurfaceTest : public SurfaceFixture {
protected:
    TEngrave engine;
    std::unique_ptr<TDrawingAreaWidget> area;
    TDrawingSurfaceWidget *surface = nullptr;

    void SetUp() override
    {
        // The base fixture and the engine come before the widget, which works on the job, the
        // options and the engine.
        SurfaceFixture::SetUp();
        EngraveEngine = &engine;
        area = std::make_unique<TDrawingAreaWidget>();
        area->resize(900, 700);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        surface = area->Surface();
        ASSERT_TRUE(surface->RenderFrameNow());
    }

    void TearDown() override
    {
        // The widget goes first, while the job and the options it works on still exist.
        area.reset();
        SurfaceFixture::TearDown();
    }

    TSurfaceTools &Tools() { return surface->Tools(); }

    void Press(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(surface, button, keys, p);
    }
    void Move(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // A move has no button of its own; the held ones are passed in buttons. With NoButton
        // there it is a plain hover, or the first move after a release that went elsewhere.
        QMouseEvent event(QEvent::MouseMove, QPointF(p), surface->mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                          keys);
        QApplication::sendEvent(surface, &event);
    }
    void Release(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(surface, button, keys, p);
    }
    void DragTo(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Press(from, keys);
        // A move halfway comes before the last one, so that the surface sees a drag in progress
        // and not just its end point.
        Move((from + to) / 2, keys);
        Move(to, keys);
        Release(to, keys);
    }
    void ClickAt(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Press(p, keys);
        Release(p, keys);
    }
    // The conversion uses the view at the time of the call, so a point taken before a zoom does
    // not fit after it.
    static QPoint At(std::int32_t x, std::int32_t y) { return {Px(x), Py(y)}; }
    static TRectL Frame(const TBMObject &o) { return {o.XL, o.YL, o.XR, o.YR}; }

    void UseGrid(bool on)
    {
        options->UseGrid = on;
        // Changing the option alone is not enough: the grid takes its settings over in
        // LoadOptions.
        GraphGrid->LoadOptions(*options);
    }
};

TEST_F(DrawingSurfaceTest, RectangleDragCreatesARectangleWithTheDraggedFrame)
{
    Tools().ChooseTool(Tool::Rectangle, false);
    // Both corners lie one pixel off the grid points. Without the grid the frame keeps that pixel,
    // with it the corners are drawn to 5000, 4000 and 12000, 9000.
    const QPoint from = At(5000, 4000) + QPoint(1, -1);
    const QPoint to = At(12000, 9000) + QPoint(-1, 1);
    DragTo(from, to);
    TBMObject *r = Last();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, ObjectKind::Rectangle);
    // The expected frame goes through the same pixel conversion as the mouse, so rounding falls
    // the same way on both sides.
    EXPECT_EQ(Frame(*r), (TRectL{PixelsToModel(from.x() - ScreenFactors.OriginX),
                                 PixelsToModel(from.y() - ScreenFactors.OriginY),
                                 PixelsToModel(to.x() - ScreenFactors.OriginX),
                                 PixelsToModel(to.y() - ScreenFactors.OriginY)}));
    EXPECT_EQ(r->Width, r->XR - r->XL);
    EXPECT_TRUE(r->Marked);

    // With the grid the frame lands on its points.
    UseGrid(true);
    DragTo(from, to);
    EXPECT_EQ(Frame(*Last()), (TRectL{5000, 4000, 12000, 9000}));
    // The plate is item 0 and counts, so two rectangles make three.
    EXPECT_EQ(Job().Count(), 3);
}

TEST_F(DrawingSurfaceTest, RectangleStaysInsideThePlateMargins)
{
    TBMObject &plate = Job().Plate();
    // A margin of 1000 on each side of the 30000 x 20000 plate leaves 1000 to 29000 across and
    // 1000 to 19000 down.
    plate.UXL = plate.UYL = plate.UXR = plate.UYR = 1000;
    Tools().ChooseTool(Tool::Rectangle, false);
    const QPoint outsideTopLeft = At(0, 0) - QPoint(20, 20);
    const QPoint outsideBottomRight = At(30000, 20000) + QPoint(30, 30);
    UseGrid(true);
    DragTo(outsideTopLeft, outsideBottomRight);
    EXPECT_EQ(Frame(*Last()), (TRectL{1000, 1000, 29000, 19000}));

    UseGrid(false);
    DragTo(outsideTopLeft, outsideBottomRight);
    const TRectL f = Frame(*Last());
    // Without the grid an edge can only land on a whole pixel, so it may miss the margin by up to
    // the size of one.
    const std::int32_t pixel = PixelsToModel(1);
    EXPECT_NEAR(f.Left, 1000, pixel);
    EXPECT_NEAR(f.Bottom, 19000, pixel);

    // Without the option the frame follows the mouse off the plate.
    options->UsePlateMargin = false;
    DragTo(outsideTopLeft, outsideBottomRight);
    // The drag starts 20 pixels left of x = 0.
    EXPECT_LT(Last()->XL, 0);
}

TEST_F(DrawingSurfaceTest, AFrameOfAMillimetreOrLessMakesNothing)
{
    Tools().ChooseTool(Tool::Rectangle, false);
    const QPoint from = At(5000, 5000);
    // Two pixels are less than a millimetre at this scale.
    ASSERT_LE(PixelsToModel(2), 100);
    DragTo(from, from + QPoint(2, 2));
    Tools().ChooseTool(Tool::Circle, false);
    DragTo(from, from + QPoint(2, 1));
    EXPECT_EQ(Job().Count(), 1);
    // Two pixels wide but 40 high: one side above the limit is enough to make the object.
    DragTo(from, from + QPoint(2, 40));
    ASSERT_EQ(Job().Count(), 2);
    EXPECT_EQ(Last()->Kind, ObjectKind::Circle);
}

TEST_F(DrawingSurfaceTest, CtrlGivesVerticalAndDiagonalPolylineSegments)
{
    Tools().ChooseTool(Tool::Polyline, false);
    const QPoint start = At(5000, 5000);
    ClickAt(start);
    // The polyline is set click by click, so the mouse moves between two points with no button
    // held.
    Move(start + QPoint(25, 90), Qt::ControlModifier, Qt::NoButton);
    // 25 pixels across and 90 down is nearer to the vertical than to a diagonal, so the point
    // keeps the x of the start.
    ClickAt(start + QPoint(25, 90), Qt::ControlModifier);
    // Seen from the second point, now at 0, 90, this is 125 across and 60 down, about 26 degrees.
    // That is nearer to the diagonal than to the horizontal, so both differences come out equal.
    ClickAt(start + QPoint(125, 150), Qt::ControlModifier);
    // The popup's "Beenden".
    Tools().StopPolyline();
    TBMObject *line = Last();
    ASSERT_EQ(line->PointCount(), 3);
    const TPolyPoint a = line->GetPoint(1);
    const TPolyPoint b = line->GetPoint(2);
    const TPolyPoint c = line->GetPoint(3);
    EXPECT_EQ(b.X, a.X);
    EXPECT_GT(b.Y, a.Y);
    EXPECT_EQ(c.X - b.X, c.Y - b.Y);
    EXPECT_GT(c.X - b.X, 0);
    EXPECT_TRUE(line->Marked);
}

TEST_F(DrawingSurfaceTest, AClickOutsideClearsTheSelectionAndShiftKeepsIt)
{
    TBMObject &r = AddRect(5000, 5000, 9000, 8000);
    ClickAt(At(7000, 6000));
    EXPECT_TRUE(r.Marked);
    // Both clicks go to the same empty place, so only the key decides whether the mark stays.
    ClickAt(At(20000, 15000), Qt::ShiftModifier);
    EXPECT_TRUE(r.Marked);
    ClickAt(At(20000, 15000));
    EXPECT_FALSE(r.Marked);
    EXPECT_EQ(Selection().CountMarked(), 0);
}

TEST_F(DrawingSurfaceTest, AMoveOfLessThanTwoPixelsSavesNoUndoStep)
{
    TBMObject &r = AddRect(5000, 5000, 9000, 8000);
    r.UndoChange = 0; // an object the job had before, not one made in a step
    // The click marks the rectangle first. The copies are counted after it, so the numbers below
    // belong to the drags alone.
    ClickAt(At(7000, 6000));
    const int copies = UndoCopies();
    DragTo(At(7000, 6000), At(7000, 6000) + QPoint(1, 1));
    EXPECT_EQ(r.XL, 5000);
    EXPECT_EQ(UndoCopies(), copies);
    EXPECT_EQ(Tools().ToolInUse(), Tool::Mark);

    DragTo(At(7000, 6000), At(7000, 6000) + QPoint(20, 0));
    EXPECT_EQ(r.XL, 5000 + PixelsToModel(20));
    // The whole drag adds one copy, however many moves it had.
    EXPECT_EQ(UndoCopies(), copies + 1);
    Selection().UnmarkAll();
    Selection().Undo();
    EXPECT_EQ(r.XL, 5000);
}

TEST_F(DrawingSurfaceTest, AHandleDragScalesAboutTheOppositeHandle)
{
    TBMObject &r = AddRect(5000, 5000, 9000, 8000);
    ClickAt(At(7000, 6000));
    ASSERT_TRUE(r.Marked);
    const auto centre = [&](int number) {
        // Handle numbers start at 3: number 3 is Handles[0] at the top left, number 11 is
        // Handles[8] at the bottom right.
        const TSelection &h = Selection().Handles[std::size_t(number - 3)];
        return QPoint((h.Left + h.Right) / 2, (h.Top + h.Bottom) / 2);
    };
    // Bottom right outwards: the top left corner stays.
    const QPoint grab = centre(11);
    const QPoint to = At(13000, 10000);
    DragTo(grab, to);
    EXPECT_EQ(r.XL, 5000);
    EXPECT_EQ(r.YL, 5000);
    // The dragged corner follows the mouse only to within whole pixels, so two pixels of
    // difference are allowed. The fixed corner above must not move at all.
    EXPECT_NEAR(r.XR, 13000, PixelsToModel(2));
    EXPECT_NEAR(r.YR, 10000, PixelsToModel(2));
    EXPECT_EQ(Tools().ToolInUse(), Tool::Mark);

    // Top left: the bottom right corner stays.
    const std::int32_t right = r.XR;
    const std::int32_t bottom = r.YR;
    // The handles are laid out again for the scaled rectangle before centre(3) reads their places.
    surface->RenderFrameNow();
    DragTo(centre(3), centre(3) + QPoint(40, 40));
    EXPECT_NEAR(r.XR, right, 1);
    EXPECT_NEAR(r.YR, bottom, 1);
    EXPECT_GT(r.XL, 5000);
    EXPECT_GT(r.YL, 5000);
}

TEST_F(DrawingSurfaceTest, TwoZoomInsAndTwoZoomOutsReturnToTheFirstView)
{
    // Whole views are kept as copies, so the way back can be compared in every factor and not just
    // in the scale.
    const TScreenFactors first = ScreenFactors;
    QScrollBar *bar = area->HorizontalScrollBar();
    Tools().ChooseTool(Tool::ZoomIn, false);
    DragTo(At(5000, 5000), At(12000, 10000));
    ASSERT_EQ(Tools().History().Count(), 1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), Tools().Scroll().LastHScrollPos);
    const TScreenFactors second = ScreenFactors;
    DragTo(At(7000, 6000), At(9000, 7000));
    ASSERT_EQ(Tools().History().Count(), 2);
    // Repaints keep the zoomed view.
    ASSERT_TRUE(surface->RenderFrameNow());
    // The second view must differ from the one before it, or the steps back would prove nothing.
    EXPECT_NE(ScreenFactors, second);

    area->ZoomOut();
    EXPECT_EQ(ScreenFactors, second);
    EXPECT_TRUE(bar->isVisible());
    area->ZoomOut();
    EXPECT_EQ(ScreenFactors, first);
    // Back at the first view nothing is left to scroll, so the bar hides again.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(ZoomHistoryDepth, 0);
}

TEST_F(DrawingSurfaceTest, ThePictureIsDrawnOutsideThePaintEventAndHandlesOverIt)
{
    TBMObject &r = AddRect(5000, 5000, 9000, 8000);
    r.EngraveMode = 1;
    surface->Invalidate();
    // Invalidate only marks the picture as out of date. The new one is drawn later from the event
    // loop, which is why the wait has to let events run.
    EXPECT_FALSE(surface->FrameValid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface->FrameValid(); }, kWaitMs));
    const QImage frame = surface->Frame();
    EXPECT_EQ(frame.size(), surface->size());
    int dark = 0;
    // Counts dark pixels along the top edge at y = 5000, well away from the corners at 5000 and
    // 9000. More than half is enough, so small gaps do no harm.
    for (int x = Px(6000); x < Px(8000); ++x)
        dark += frame.pixelColor(x, Py(5000)).lightness() < 100;
    EXPECT_GT(dark, (Px(8000) - Px(6000)) / 2);

    ClickAt(At(7000, 6000));
    const TSelection &h = Selection().Handles[4]; // the centre handle, inside the rectangle
    // The same pixel is white in the stored frame and black in the composed picture: the handles
    // are laid over a copy, so a changed selection needs no new drawing of the objects.
    EXPECT_EQ(surface->Frame().pixelColor(h.Left - 1, h.Top - 1), QColor(Qt::white));
    EXPECT_EQ(surface->Composed().pixelColor(h.Left - 1, h.Top - 1), QColor(Qt::black));
}

// A press held on the surface ends without its release when the user
// presses Escape, gives the keys to another field or another window, or
// when the release went elsewhere (the next move comes without the button):
// nothing is drawn, moved, scaled, marked or dragged, and the release that
// may still come changes nothing.
TEST_F(DrawingSurfaceTest, AHeldPressEndsOnEscapeOrWhenTheSurfaceIsLeft)
{
    // What a gesture could change: every object's kind, frame and mark, a
    // polyline's points, and whether the job counts as saved.
    const auto jobState = [] {
        // The state is one text, so a single comparison covers all objects and a failure prints
        // which one changed.
        std::ostringstream out;
        const TBMJob &job = *CurrentJob;
        out << "saved " << int(job.Saved) << '\n';
        for (int i = 1; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            out << int(o.Kind) << " (" << o.XL << ',' << o.YL << ',' << o.XR << ',' << o.YR << ") marked "
                << int(o.Marked);
            if (o.Kind == ObjectKind::Polyline)
                for (const TPolyPoint &p : o.Points)
                    out << ' ' << p.X << '/' << p.Y;
            out << '\n';
        }
        return out.str();
    };
    // The field sits in the same window and can take the keys while that window stays active;
    // elsewhere has no parent and is a window of its own.
    QLineEdit field(area.get());
    field.show();
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    AddRect(5000, 5000, 9000, 8000);
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Polyline;
        o->Points = {{15000, 5000, 0}, {22000, 5000, 1}, {22000, 12000, 1}};
        o->BoundsFromPoints();
        o->UXL = 15000, o->UYL = 5000, o->UXR = 22000, o->UYR = 12000;
        Job().AddObject(std::move(o));
        // Set after the objects are added, so that a gesture which marks the job as changed shows
        // up in the state.
        Job().Saved = 1;
    }
    const auto markRectangle = [&] {
        Tools().ChooseTool(Tool::Mark, false);
        ClickAt(At(7000, 6000));
        ASSERT_EQ(Selection().CountMarked(), 1);
    };
    // A dragged node is held by the node editor and not by MouseIsDown, so it has to be asked for
    // separately. HeldNode is negative when none is held.
    const auto nodeHeld = [&] {
        auto *editor = dynamic_cast<TNodeEditor *>(Tools().ActiveEditor());
        return editor && editor->HeldNode >= 0;
    };

    // The start point is a function because some starts exist only after prepare, such as the
    // handles of a rectangle that has just been marked.
    struct Gesture {
        const char *what;
        std::function<void()> prepare;
        std::function<QPoint()> from;
        QPoint to;
    };
    const Gesture gestures[] = {
        {"a rectangle drawn", [&] { Tools().ChooseTool(Tool::Rectangle, false); }, [] { return At(12000, 12000); },
         At(16000, 16000)},
        {"a freehand line", [&] { Tools().ChooseTool(Tool::Freehand, false); }, [] { return At(12000, 12000); },
         At(16000, 14000)},
        {"the selection moved", markRectangle, [] { return At(7000, 6000); }, At(10000, 10000)},
        {"the selection scaled", markRectangle,
         [] {
             const TSelection &h = Selection().Handles[8]; // bottom right
             return QPoint((h.Left + h.Right) / 2, (h.Top + h.Bottom) / 2);
         },
         At(13000, 12000)},
        {"a rubber band",
         [&] {
             Tools().ChooseTool(Tool::Mark, false);
             // The band runs from 4000, 4000 to 10000, 9000 and encloses the rectangle, so an
             // ordinary release could mark it. It starts with no mark to make that visible.
             Selection().UnmarkAll();
         },
         [] { return At(4000, 4000); }, At(10000, 9000)},
        {"a node dragged",
         [&] {
             Tools().ChooseTool(Tool::Mark, false);
             Tools().ChooseTool(Tool::NodeEdit, false);
             // The click inside the polyline's frame opens the editor on it; the drag then starts
             // on its last point at 22000, 12000.
             ClickAt(At(20000, 8000));
             ASSERT_TRUE(Tools().ActiveEditor());
         },
         [] { return At(22000, 12000); }, At(25000, 15000)},
    };
    struct End {
        const char *how;
        std::function<void(QPoint at)> end;
    };
    const End ends[] = {
        {"Escape", [&](QPoint) { QTest::keyClick(surface, Qt::Key_Escape); }},
        {"the keys to another field", [&](QPoint) { field.setFocus(Qt::TabFocusReason); }},
        {"another window activated",
         [&](QPoint) {
             elsewhere.show();
             elsewhere.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
         }},
        {"a move without the button", [&](QPoint at) { Move(at + QPoint(5, 5), Qt::NoModifier, Qt::NoButton); }},
    };
    // All runs share one job. That works because no run may change an object, and prepare sets the
    // tool and the marks it needs.
    for (const Gesture &g : gestures) {
        for (const End &e : ends) {
            SCOPED_TRACE(std::string(g.what) + ", ended by " + e.how);
            // The end before may have left another window active, and a press can only give the
            // surface the keys in an active window.
            elsewhere.hide();
            area->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
            g.prepare();
            // An ASSERT inside prepare leaves only that function, so the failure is looked for
            // here before the gesture goes on.
            ASSERT_FALSE(HasFatalFailure());
            // Taken after prepare, whose clicks may change marks, and before the press, so that
            // only the gesture itself is compared.
            const std::string before = jobState();
            const int tool = Tools().ToolInUse();
            const QPoint from = g.from();
            Press(from);
            ASSERT_TRUE(surface->hasFocus());
            Move((from + g.to) / 2);
            Move(g.to);
            ASSERT_TRUE(Tools().MouseIsDown() || nodeHeld()) << "the press is held";

            e.end(g.to);
            EXPECT_FALSE(Tools().MouseIsDown());
            EXPECT_FALSE(nodeHeld());
            EXPECT_EQ(Tools().ToolInUse(), tool);
            // The release that still arrives must not finish the gesture that has already ended.
            Release(g.to);
            EXPECT_EQ(jobState(), before);
            EXPECT_EQ(Tools().ToolInUse(), tool);
        }
    }
}

TEST_F(DrawingSurfaceTest, RulersFollowTheView)
{
    TRulerWidget *ruler = area->XRuler();
    ruler->Picture();
    // The horizontal ruler also spans the panel of the vertical one, so the origin is shifted by
    // that panel's width.
    EXPECT_EQ(ruler->Ruler().Offset, ScreenFactors.OriginX + area->YRulerPanel()->width());
    // One step per millimetre: the plate is 30000 units wide, and 30000 / 100 gives 300.
    EXPECT_EQ(ruler->Ruler().EndIndex, 300);
    options->RulerOrigin = 7;
    area->YRuler()->Picture();
    // With this origin the vertical ruler counts from y = 20000, the bottom edge of the plate.
    EXPECT_EQ(area->YRuler()->Ruler().Offset, Py(20000));
}

} // namespace
} // namespace lx::test
