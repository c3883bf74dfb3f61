// The tool state machine driven with synthetic mouse events; the view is
// 2 pixels per millimetre with the plate's corner at (40, 30), so one
// pixel is 50 model units.
#include "surface_fixture.h"

#include "editor/selection_transforms.h"
#include "platform/message_texts.h"

namespace lx::test {
namespace {

class SurfaceToolsTest : public SurfaceFixture {
protected:
    TSurfaceTools tools;

    void SetUp() override
    {
        SurfaceFixture::SetUp();
        tools.SurfaceWidth = 800;
        tools.SurfaceHeight = 600;
    }
};

TEST_F(SurfaceToolsTest, CtrlPolylineSegmentsAreVerticalOrDiagonalAndKeepTheirDirection)
{
    tools.ChooseTool(Tool::Polyline, false);
    Click(tools, {100, 100});
    ASSERT_TRUE(tools.CreatingObject());
    TBMObject *line = tools.NewObject();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Kind, ObjectKind::Polyline);
    EXPECT_EQ(line->UseFillColor, 0);

    // Less than 40 pixels across: vertical.
    tools.MouseMove(Up(Qt::ControlModifier), 120, 200);
    EXPECT_EQ(tools.RubberBand().X2, 100);
    Click(tools, {120, 200}, Qt::ControlModifier);
    // Both offsets 40 or more: 45 degrees, by the x distance.
    Click(tools, {200, 260}, Qt::ControlModifier);
    // Rising to the right stays rising.
    Click(tools, {300, 250}, Qt::ControlModifier);
    ASSERT_EQ(line->PointCount(), 4);
    const auto p = [&](int i) { return line->GetPoint(i); };
    EXPECT_EQ(p(2).X, p(1).X);
    EXPECT_GT(p(2).Y, p(1).Y);
    EXPECT_EQ(p(3).X - p(2).X, 5000);
    EXPECT_EQ(p(3).Y - p(2).Y, 5000);
    EXPECT_EQ(p(4).X - p(3).X, 5000);
    EXPECT_EQ(p(4).Y - p(3).Y, -5000);

    tools.StopPolyline();
    EXPECT_FALSE(tools.CreatingObject());
    EXPECT_EQ(MarkedCount(), 1);
}

TEST_F(SurfaceToolsTest, DiagonalSegmentIsShortenedWhereThePlateEnds)
{
    // The plate's bottom edge is at pixel 430.
    tools.ChooseTool(Tool::Polyline, false);
    Click(tools, {100, 380});
    Click(tools, {300, 500}, Qt::ControlModifier);
    TBMObject *line = tools.NewObject();
    ASSERT_EQ(line->PointCount(), 2);
    const TPolyPoint a = line->GetPoint(1);
    const TPolyPoint b = line->GetPoint(2);
    EXPECT_EQ(b.Y, 20000);
    EXPECT_EQ(b.X - a.X, b.Y - a.Y);
}

TEST_F(SurfaceToolsTest, FreehandLineBecomesTheSelection)
{
    tools.ChooseTool(Tool::Freehand, false);
    tools.MouseDown(Qt::LeftButton, Left(), 100, 100);
    for (int x = 110; x <= 150; x += 10)
        tools.MouseMove(Left(), x, 100 + (x - 100) / 2);
    tools.MouseUp(Qt::LeftButton, Up(), 160, 130);
    TBMObject *line = Last();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Kind, ObjectKind::Polyline);
    EXPECT_EQ(line->PointCount(), 6);
    EXPECT_EQ(line->Marked, 1);
    EXPECT_FALSE(tools.CreatingObject());
    EXPECT_EQ(line->GetPoint(6).X, 6000);
}

TEST_F(SurfaceToolsTest, MarkFrameMarksWhatLiesInsideAndShiftExtends)
{
    AddRect(2000, 2000, 4000, 4000);
    AddRect(6000, 2000, 8000, 4000);
    TBMObject &far = AddRect(20000, 10000, 22000, 12000);
    Drag(tools, {70, 60}, {220, 120});
    EXPECT_EQ(MarkedCount(), 2);
    EXPECT_FALSE(far.Marked);
    // The frame becomes the selection's rectangle and handles.
    EXPECT_EQ(Selection().Left, 2000);
    EXPECT_EQ(Selection().Right, 8000);

    Click(tools, {Px(21000), Py(11000)}, Qt::ShiftModifier);
    EXPECT_EQ(MarkedCount(), 3);
}

TEST_F(SurfaceToolsTest, LockedJobOnlyClearsTheSelection)
{
    TBMObject &r = AddRect(2000, 2000, 4000, 4000);
    Selection().MarkObject(r);
    Job().PasswordProtected = 1;
    tools.ChooseTool(Tool::Rectangle, true);
    Drag(tools, {300, 300}, {400, 400});
    EXPECT_EQ(Job().Count(), 2);
    EXPECT_FALSE(r.Marked);
}

TEST_F(SurfaceToolsTest, DrillMarksAreMovedEvenFromAHandle)
{
    tools.ChooseTool(Tool::Drill, false);
    tools.Hooks.DrillInput = [] { return TDrillInput{0, QStringLiteral("5"), QStringLiteral("1")}; };
    Click(tools, {140, 130});
    TBMObject *mark = Last();
    ASSERT_EQ(mark->Kind, ObjectKind::DrillMark);
    EXPECT_EQ(mark->XL, 5000);
    EXPECT_EQ(mark->Width, 1);
    ASSERT_EQ(mark->PointCount(), 2);
    EXPECT_EQ(mark->GetPoint(1).Flag, 0);
    EXPECT_EQ(mark->GetPoint(2).Flag, 1);

    tools.ChooseTool(Tool::Mark, false);
    Selection().PlaceHandles();
    const TSelection &handle = Selection().Handles[8]; // number 11, outside the point
    const QPoint grab((handle.Left + handle.Right) / 2, (handle.Top + handle.Bottom) / 2);
    tools.MouseDown(Qt::LeftButton, Left(), grab.x(), grab.y());
    EXPECT_EQ(tools.ToolInUse(), Tool::Move);
    tools.MouseMove(Left(), grab.x() + 20, grab.y());
    tools.MouseUp(Qt::LeftButton, Up(), grab.x() + 20, grab.y());
    EXPECT_EQ(mark->XL, 6000);
    EXPECT_EQ(tools.ToolInUse(), Tool::Mark);
}

// An object standing partly off the plate: a click on it, and a jitter of
// one pixel, move nothing although the plate margin would pull the release
// point inwards; a real drag moves it into the plate's area.
TEST_F(SurfaceToolsTest, AClickOnAnObjectOffThePlateEdgeMovesNothing)
{
    struct Case {
        const char *what;
        QPoint press; // pixels from the object's middle
        QPoint release;
        bool moves;
    } cases[] = {
        {"click", {0, 0}, {0, 0}, false},
        {"one pixel", {0, 0}, {1, -1}, false},
        {"drag", {0, 0}, {30, 20}, true},
    };
    for (const Case &c : cases) {
        Selection().UnmarkAll();
        std::vector<bool> gone(std::size_t(Job().Count()), true);
        gone[0] = false;
        Job().DeleteObjects(gone);
        ASSERT_EQ(Job().Count(), 1);
        TBMObject &r = AddRect(-1500, 3000, 2500, 5000); // overhangs the left edge
        const TRectL before{r.XL, r.YL, r.XR, r.YR};
        tools.ChooseTool(Tool::Mark, false);
        const QPoint middle(Px(500), Py(4000));
        Click(tools, middle);
        ASSERT_TRUE(r.Marked) << c.what;
        tools.MouseDown(Qt::LeftButton, Left(), middle.x() + c.press.x(), middle.y() + c.press.y());
        ASSERT_EQ(tools.ToolInUse(), Tool::Move) << c.what;
        if (c.release != c.press)
            tools.MouseMove(Left(), middle.x() + c.release.x(), middle.y() + c.release.y());
        tools.MouseUp(Qt::LeftButton, Up(), middle.x() + c.release.x(), middle.y() + c.release.y());
        EXPECT_EQ(tools.ToolInUse(), Tool::Mark) << c.what;
        const TRectL after{r.XL, r.YL, r.XR, r.YR};
        if (c.moves) {
            EXPECT_NE(after, before) << c.what;
            EXPECT_GE(r.XL, 0) << c.what << ": kept inside the plate's area";
        } else {
            EXPECT_EQ(after, before) << c.what;
            EXPECT_EQ(Selection().Left, before.Left) << c.what;
        }
    }
}

TEST_F(SurfaceToolsTest, DrillHoleSizesAreMendedWithMessages)
{
    TDrillInput input{2, QStringLiteral("3"), QStringLiteral("5")};
    QString diameterText;
    tools.Hooks.DrillInput = [&] { return input; };
    tools.Hooks.SetDrillDiameterText = [&](const QString &t) { diameterText = t; };
    tools.ChooseTool(Tool::Drill, false);

    // A cut-through smaller than its tool becomes the tool's size.
    Click(tools, {140, 130});
    TBMObject *hole = Last();
    ASSERT_EQ(hole->Kind, ObjectKind::DrillHole);
    EXPECT_EQ(hole->EngraveMode, 3);
    EXPECT_EQ(hole->XL, hole->XR);
    EXPECT_EQ(hole->EngraveParams.TOOLWIDTH, 500);
    EXPECT_EQ(hole->FillColor, 0xFF0000);
    EXPECT_EQ(diameterText, QStringLiteral("5"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, QStringLiteral("228"));

    // A circle of diameter 4: radius 200 about the press point.
    input = {1, QStringLiteral("4"), QStringLiteral("x")};
    Click(tools, {140, 130});
    hole = Last();
    EXPECT_EQ(hole->EngraveMode, 1);
    EXPECT_EQ(hole->XL, 4800);
    EXPECT_EQ(hole->Width, 400);
    EXPECT_EQ(notifier.last().text, QStringLiteral("229"));
}

TEST_F(SurfaceToolsTest, ZoomFrameAndTheLimitsOfTheZoomTool)
{
    tools.ChooseTool(Tool::ZoomIn, false);
    // 5 model units or less: nothing (a click).
    Click(tools, {200, 200});
    EXPECT_TRUE(tools.History().Empty());
    // A frame 100 x 75 pixels on an 800 x 600 surface: 8 times larger.
    Drag(tools, {100, 100}, {200, 175});
    ASSERT_EQ(tools.History().Count(), 1);
    EXPECT_NEAR(ScreenFactors.ScaleFactor, 0.16, 1e-9);
    EXPECT_TRUE(tools.Scroll().Shown);
    // The frame's centre, pixel 150 or model x 5500, comes to the surface's centre.
    EXPECT_EQ(ModelToPixels(5500) + ScreenFactors.OriginX, 400);
    // 2 pixels across at this scale would pass 400 pixels per millimetre.
    Drag(tools, {300, 300}, {302, 302});
    EXPECT_EQ(tools.History().Count(), 1);
}

TEST_F(SurfaceToolsTest, NodeEditorDragsOnePointOfAPolyline)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Polyline;
    o->Points = {{5000, 5000, 0}, {10000, 5000, 1}, {10000, 9000, 1}};
    o->BoundsFromPoints();
    o->UXL = 5000;
    o->UYL = 5000;
    o->UXR = 10000;
    o->UYR = 9000;
    TBMObject &line = *o;
    Job().AddObject(std::move(o));

    tools.ChooseTool(Tool::NodeEdit, false);
    // A frame in no polyline keeps no editor.
    Drag(tools, {500, 400}, {510, 410});
    EXPECT_EQ(tools.ActiveEditor(), nullptr);
    Click(tools, {Px(7000), Py(6000)});
    auto *editor = dynamic_cast<TNodeEditor *>(tools.ActiveEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Nodes.size(), 3u);

    // The border of the last node's square hits it.
    const int x = Px(10000) + 3;
    const int y = Py(9000) - 3;
    tools.MouseDown(Qt::LeftButton, Left(), x, y);
    EXPECT_EQ(editor->HeldNode, 2);
    tools.MouseMove(Left(), 300, 300);
    tools.MouseUp(Qt::LeftButton, Up(), 300, 300);
    EXPECT_EQ(line.GetPoint(3).X, PixelsToModel(300 - OriginX));
    EXPECT_EQ(line.GetPoint(3).Y, PixelsToModel(300 - OriginY));
    EXPECT_EQ(editor->HeldNode, -1);
    EXPECT_EQ(editor->Nodes[2].Rect.Left, 297);
    EXPECT_EQ(Job().Saved, 0);

    tools.ChooseTool(Tool::Mark, false);
    EXPECT_EQ(tools.ActiveEditor(), nullptr);
}

TEST_F(SurfaceToolsTest, StatusBarShowsTheToolAndTheFrame)
{
    QString panels[2];
    tools.Hooks.SetStatusText = [&](int panel, const QString &text) { panels[panel] = text; };
    LengthFormat = QStringLiteral("0.00");
    tools.MouseMove(Up(), 140, 130);
    EXPECT_EQ(panels[0], QString());
    EXPECT_EQ(panels[1], QStringLiteral("(50.00/50.00)"));
    tools.ChooseTool(Tool::Rectangle, false);
    tools.MouseDown(Qt::LeftButton, Left(), 140, 130);
    tools.MouseMove(Left(), 240, 180);
    EXPECT_EQ(panels[0], QStringLiteral("Rechteck 50.00 x 25.00"));
    EXPECT_EQ(panels[1], QStringLiteral("(50.00/50.00) (100.00/75.00)"));
}

TEST_F(SurfaceToolsTest, TextToolsSayThatTheirWindowIsNotThereYet)
{
    QString notice;
    tools.Hooks.ShowNotice = [&](const QString &text) { notice = text; };
    tools.ChooseTool(Tool::FixedText, false);
    Drag(tools, {100, 100}, {200, 150});
    EXPECT_TRUE(notice.endsWith(QStringLiteral("Text"))) << notice.toStdString();
    EXPECT_EQ(Job().Count(), 1);
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// Another tool chosen while a polyline is being drawn ends the line as
// "Stop" does: it stays with its points (marked, until a drawing tool
// clears the selection as it always does), the status
// bar no longer speaks of a new object, and the polyline tool then starts a
// new line instead of adding to the old one. A line of a single point is
// no line and goes.
TEST_F(SurfaceToolsTest, AnotherToolEndsAnUnfinishedPolyline)
{
    for (const int other : {Tool::Mark, Tool::Rectangle, Tool::Circle, Tool::Freehand, Tool::FixedText}) {
        for (const int clicks : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "tool " << other << ", " << clicks << " points");
            ObjectSelection->UnmarkAll();
            while (Job().Count() > 1)
                Job().DeleteObject(Job().Count() - 1);
            QString status;
            tools.Hooks.SetStatusText = [&status](int panel, const QString &text) {
                if (panel == 0)
                    status = text;
            };
            tools.ChooseTool(Tool::Polyline, false);
            for (int k = 0; k < clicks; ++k)
                Click(tools, {100 + 40 * k, 100 + 20 * k});
            TBMObject *line = tools.NewObject();
            ASSERT_NE(line, nullptr);
            tools.ChooseTool(other, false);
            EXPECT_FALSE(tools.CreatingObject());
            EXPECT_EQ(tools.NewObject(), nullptr);
            if (clicks == 1) {
                EXPECT_EQ(Job().Count(), 1) << "a single point is no line";
            } else {
                ASSERT_EQ(Job().Count(), 2);
                EXPECT_EQ(Last()->PointCount(), clicks);
                // A drawing tool starts with nothing marked.
                EXPECT_EQ(Last()->Marked, other == Tool::Mark ? 1 : 0);
            }
            tools.MouseMove(Up(), 300, 300);
            EXPECT_FALSE(status.startsWith(MessageText(77))) << status.toStdString();

            // The polyline tool starts afresh.
            tools.ChooseTool(Tool::Polyline, false);
            Click(tools, {400, 300});
            TBMObject *fresh = tools.NewObject();
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(fresh->PointCount(), 1);
            if (clicks > 1)
                EXPECT_EQ(Job().Items(1).PointCount(), clicks) << "the ended line keeps its points";
            tools.StopPolyline();
            tools.Hooks.SetStatusText = nullptr;
        }
    }
}

} // namespace
} // namespace lx::test
