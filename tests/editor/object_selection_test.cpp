#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace lx;
using namespace lx::test;

namespace {

class Selection : public ::testing::Test {
protected:
    void SetUp() override { NewEditor(); }
    void TearDown() override { ResetEditor(); }

    TMarkObj &sel() { return *ObjectSelection; }

    // A probe of 2 x 2 model units around (x, y).
    bool ClickAt(std::int32_t x, std::int32_t y, bool keep = false)
    {
        sel().SetRect(x - 1, y - 1, x + 1, y + 1);
        return sel().SelectAtPoint(keep);
    }
};

} // namespace

TEST_F(Selection, MarkAllLeavesAPlateOnlyJobAndTheCounterAlone)
{
    sel().SetRect(1, 2, 3, 4);
    sel().MarkCounter = 5;
    sel().MarkAll();
    EXPECT_EQ(sel().Rect(), (TRectL{1, 2, 3, 4}));
    EXPECT_EQ(Job().Plate().Marked, 0);

    AddRect(100, 100, 200, 200);
    AddRect(50, 150, 120, 400);
    TBMObject &barcodeChar = AddRect(0, 0, 10000, 10000);
    barcodeChar.Kind = ObjectKind::Character;
    barcodeChar.FontType = FontKind::Barcode;
    sel().MarkAll();
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2, 3}));
    // The character of a barcode is marked but does not widen the rectangle.
    EXPECT_EQ(sel().Rect(), (TRectL{50, 100, 200, 400}));
    EXPECT_EQ(sel().MarkCounter, 5);
    EXPECT_EQ(Job().Plate().Marked, 0);
}

TEST_F(Selection, ClickOnOverlappingObjectsPicksTheEarlierAndKeepExtends)
{
    TBMObject &a = AddRect(0, 0, 1000, 1000);
    TBMObject &b = AddRect(500, 500, 2000, 2000);
    ASSERT_TRUE(ClickAt(700, 700));
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1}));
    EXPECT_EQ(sel().LastHit(), &a);
    EXPECT_EQ(a.GroupIndex, 1);
    EXPECT_EQ(sel().Rect(), (TRectL{0, 0, 1000, 1000}));

    // Keep: the next click adds b with the next number; the probe is
    // widened by b (the caller recomputes the bounds of the whole selection).
    ASSERT_TRUE(ClickAt(1500, 1500, true));
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(b.GroupIndex, 2);
    EXPECT_EQ(sel().Rect(), (TRectL{500, 500, 2000, 2000}));
    sel().RecalcBounds();
    EXPECT_EQ(sel().Rect(), (TRectL{0, 0, 2000, 2000}));
    EXPECT_EQ(sel().CountMarked(), 2);

    // A click on nothing clears the selection and finds nothing.
    EXPECT_FALSE(ClickAt(5000, 5000));
    EXPECT_TRUE(MarkedIndices().empty());
    EXPECT_EQ(sel().MarkCounter, 0);
}

TEST_F(Selection, ClickOnAGroupMemberMarksTheWholeGroup)
{
    AddRect(0, 0, 100, 100, 4);
    AddRect(200, 0, 300, 100, 4);
    TBMObject &header = AddRect(0, 0, 300, 100, 4);
    header.Kind = ObjectKind::DataHeader;
    AddRect(5000, 5000, 6000, 6000); // not in the group

    ASSERT_TRUE(ClickAt(250, 50));
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(header.GroupIndex, 1);
    EXPECT_EQ(sel().CountMarked(), 1);
    EXPECT_EQ(sel().CountMarkedObjects(), 3);
    EXPECT_EQ(sel().LastHit(), &Job().Items(2));
    // The probe widened by the header.
    EXPECT_EQ(sel().Rect(), (TRectL{0, 0, 300, 100}));
}

TEST_F(Selection, PdfObjectsArePickedOnlyOnTheirSignAndWhenUnlocked)
{
    struct Case {
        std::int16_t page;
        std::uint8_t locked;
        std::int32_t sign;
        bool picked;
    };
    const Case cases[] = {
        {3, 0, 2, false}, {0, 0, 2, true}, {2, 0, 2, true}, {2, 1, 2, false}, {0, 1, 7, false},
    };
    for (const Case &c : cases) {
        NewEditor();
        TBMObject &pdf = AddPdf(0, 0, 1000, 1000, c.page);
        pdf.PDFData.Locked = c.locked;
        TBMObject &below = AddRect(0, 0, 2000, 2000);
        CurrentSignNumber = c.sign;
        SCOPED_TRACE(testing::Message() << "page " << c.page << " locked " << int(c.locked) << " sign " << c.sign);
        ASSERT_TRUE(ClickAt(500, 500));
        // A PDF object that may not be picked lets the click through to the object below.
        EXPECT_EQ(pdf.Marked, c.picked ? 1 : 0);
        EXPECT_EQ(below.Marked, c.picked ? 0 : 1);

        // The same rule for a dragged frame.
        sel().SetRect(-10, -10, 3000, 3000);
        sel().MarkObjectsInFrame(false);
        EXPECT_EQ(pdf.Marked, c.picked ? 1 : 0);
        EXPECT_EQ(below.Marked, 1);
    }
}

TEST_F(Selection, FrameAroundOneCharacterMarksTheWholeTextButCoversOnlyTheCharacter)
{
    TBMObject &header = AddFixedText(3, 1000, 1000, 1400, 1200, 4); // characters 100 wide
    AddRect(5000, 5000, 5100, 5100);
    sel().SetRect(1090, 990, 1210, 1210); // holds character 2 only
    sel().MarkObjectsInFrame(false);
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(header.GroupIndex, 1);
    EXPECT_EQ(sel().Rect(), (TRectL{1100, 1000, 1200, 1200}));
    EXPECT_TRUE(sel().IsSingleTextGroupSelected());

    // A frame holding nothing keeps the frame as the rectangle.
    sel().SetRect(20000, 20000, 20100, 20100);
    sel().MarkObjectsInFrame(false);
    EXPECT_TRUE(MarkedIndices().empty());
    EXPECT_EQ(sel().Rect(), (TRectL{20000, 20000, 20100, 20100}));
}

TEST_F(Selection, ClickOnANestedTextMarksTheGroupHoldingIt)
{
    // Text 3 whose characters were grouped into group 9.
    TBMObject &text = AddFixedText(3, 1000, 1000, 1200, 1200, 2);
    for (int i = 2; i <= 3; ++i) {
        Job().Items(i).Links.push_back({3, i - 1, 0});
        Job().Items(i).Group = 9;
    }
    TBMObject &outer = AddRect(1000, 1000, 1200, 1200, 9);
    outer.Kind = ObjectKind::DataHeader;
    // The text header lies first but picks nothing on its own: the
    // character below the probe marks the outer group and the text with it.
    EXPECT_TRUE(ClickAt(1050, 1100));
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sel().LastHit(), &Job().Items(2));

    // Reached through a character, the outer group and the text come together.
    text.UXL = text.UXR = text.UYL = text.UYR = -5;
    EXPECT_TRUE(ClickAt(1050, 1100));
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Selection, MarkGroupFollowsLinksOnceEvenWhenTheyFormACycle)
{
    // A damaged job: group 1's member names group 2 and group 2's names group 1.
    TBMObject &m1 = AddRect(0, 0, 10, 10, 1);
    m1.Links.push_back({2, 1, 1});
    TBMObject &m2 = AddRect(20, 0, 30, 10, 2);
    m2.Links.push_back({1, 1, 1});
    m2.Links.push_back({1, 1, 1});
    TBMObject &h1 = AddRect(0, 0, 10, 10, 1);
    h1.Kind = ObjectKind::DataHeader;
    TBMObject &h2 = AddRect(20, 0, 30, 10, 2);
    h2.Kind = ObjectKind::DataHeader;
    AddRect(100, 100, 110, 110, 5);

    sel().MarkGroup(1);
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(h1.GroupIndex, 1);
    EXPECT_EQ(h2.GroupIndex, 2);
    EXPECT_EQ(sel().MarkCounter, 2);

    sel().UnmarkGroup(2);
    EXPECT_EQ(MarkedIndices(), (std::vector<int>{1, 3}));
}

TEST_F(Selection, GetMarkedByNumberReturnsNullPastTheEnd)
{
    AddRect(0, 0, 10, 10);
    AddRect(0, 0, 10, 10).Marked = 1;
    AddRect(0, 0, 10, 10);
    AddRect(0, 0, 10, 10).Marked = 1;
    int index = -1;
    EXPECT_EQ(sel().GetMarkedByNumber(2, index), &Job().Items(4));
    EXPECT_EQ(index, 5);
    EXPECT_EQ(sel().GetMarkedByNumber(3, index), nullptr);
    EXPECT_EQ(index, Job().Count());
    EXPECT_EQ(sel().GetMarkedByNumber(0, index), nullptr);
}

TEST_F(Selection, HandlesSurroundTheRectangleInScreenPixels)
{
    ScreenFactors.ScaleFactor = 0.5;
    ScreenFactors.OriginX = 10;
    ScreenFactors.OriginY = 20;
    sel().SetRect(100, 200, 300, 401); // pixels x 60..160, y 120..220 (200.5 to even)
    sel().PlaceHandles();
    const TRectL expected[9] = {
        {54, 114, 60, 120},   {107, 114, 113, 120}, {160, 114, 166, 120},
        {54, 167, 60, 173},   {107, 167, 113, 173}, {160, 167, 166, 173},
        {54, 220, 60, 226},   {107, 220, 113, 226}, {160, 220, 166, 226},
    };
    for (int k = 0; k < 9; ++k) {
        const TSelection &h = sel().Handles[std::size_t(k)];
        EXPECT_EQ(h.Number, k + 3);
        EXPECT_EQ((TRectL{h.Left, h.Top, h.Right, h.Bottom}), expected[k]) << "handle " << k + 3;
    }
}

TEST_F(Selection, HitTestFindsHandlesStrictlyTheInsideAndSingleTexts)
{
    AddRect(1000, 1000, 2000, 2000);
    EXPECT_EQ(sel().HitTest(1500, 1500), HitKind::Nothing); // nothing marked

    ASSERT_TRUE(ClickAt(1500, 1500));
    sel().PlaceHandles();
    // Handle 3 spans 994..1000: one pixel inside it, and on its border.
    EXPECT_EQ(sel().HitTest(995, 995), 3);
    EXPECT_EQ(sel().HitTest(994, 995), HitKind::Nothing);
    EXPECT_EQ(sel().HitTest(2003, 1500), 8);
    EXPECT_EQ(sel().HitTest(1200, 1300), HitKind::Inside);
    EXPECT_EQ(sel().HitTest(3000, 1300), HitKind::Nothing);

    NewEditor();
    AddFixedText(2, 1000, 1000, 2000, 2000, 2);
    ASSERT_TRUE(ClickAt(1200, 1500));
    sel().PlaceHandles();
    EXPECT_EQ(sel().HitTest(1200, 1300), HitKind::TextInside);
}

TEST_F(Selection, PointInSelectionWidensANarrowSelectionForTheTestOnly)
{
    sel().SetRect(1000, 1000, 1040, 2000); // 40 wide
    EXPECT_TRUE(sel().PointInSelection(1080, 1500));
    EXPECT_TRUE(sel().PointInSelection(951, 1500));
    EXPECT_FALSE(sel().PointInSelection(1090, 1500));
    EXPECT_FALSE(sel().PointInSelection(1020, 2010)); // tall enough: not widened
    EXPECT_EQ(sel().Rect(), (TRectL{1000, 1000, 1040, 2000}));
    EXPECT_EQ(Job().Saved, 1);
}

TEST_F(Selection, UnmarkAllDisablesUndoAndMarkObjectSavesAStep)
{
    std::vector<bool> undoStates;
    int loads = 0;
    EditorHooks.SetUndoEnabled = [&](bool on) { undoStates.push_back(on); };
    EditorHooks.RefreshObjectSettings = [&](bool load) { loads += load ? 1 : 0; };

    TBMObject &o = AddRect(300, 400, 100, 200); // stored reversed
    sel().MarkObject(o);
    EXPECT_EQ(sel().Rect(), (TRectL{100, 200, 300, 400}));
    EXPECT_EQ(o.GroupIndex, 1);
    ASSERT_EQ(UndoJob->Count(), 2);
    EXPECT_EQ(UndoJob->Items(1).UndoChange, 1);
    EXPECT_EQ(loads, 1);
    // Unmark first (disable), then the saved step enables the command.
    EXPECT_EQ(undoStates, (std::vector<bool>{false, true}));

    sel().UnmarkAll();
    EXPECT_EQ(undoStates.back(), false);
    EXPECT_EQ(UndoJob->Count(), 2);
    EXPECT_EQ(sel().MarkCounter, 0);
    EXPECT_EQ(o.Marked, 0);
}

TEST_F(Selection, InverseTogglesOnTheMarkedObjectsOnlyAndUndoBringsItBack)
{
    TBMObject &a = AddRect(0, 0, 1000, 1000);
    TBMObject &b = AddRect(2000, 0, 3000, 1000);
    TBMObject &c = AddRect(4000, 0, 5000, 1000);
    // Objects of a loaded job, not made in the coming step.
    for (TBMObject *o : {&a, &b, &c})
        o->UndoChange = 0;
    c.Inverse = 1;
    a.Marked = 1;
    c.Marked = 1;
    sel().ToggleMarkedInverse();
    EXPECT_EQ((std::vector<int>{a.Inverse, b.Inverse, c.Inverse}), (std::vector<int>{1, 0, 0}));
    sel().ToggleMarkedInverse();
    EXPECT_EQ((std::vector<int>{a.Inverse, b.Inverse, c.Inverse}), (std::vector<int>{0, 0, 1}));

    // The command saves a step first; undo restores the flag.
    sel().SaveUndo();
    sel().ToggleMarkedInverse();
    ASSERT_EQ(a.Inverse, 1);
    sel().Undo();
    EXPECT_EQ(Job().Items(1).Inverse, 0);
    EXPECT_EQ(Job().Items(3).Inverse, 1);

    TBMObject copy;
    TBMJob::CopyObject(Job().Items(3), copy);
    EXPECT_EQ(copy.Inverse, 1);
}

TEST_F(Selection, RedrawMarkedDrawsHandlesAndObjectsThroughThePainter)
{
    TEngrave engine;
    EngraveEngine = &engine;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage blank = image;

    TBMObject &line = AddRect(100, 100, 300, 200);
    line.Kind = ObjectKind::Polyline;
    line.LineColor = 0x0000FF; // red
    line.UseLineColor = 1;
    line.AddPoint({100, 150}, 0);
    line.AddPoint({300, 150}, 1);
    line.Marked = 1;
    sel().SetRect(100, 100, 300, 200);
    sel().PlaceHandles();

    {
        TPaintCanvas canvas(image, CanvasKind::Surface);
        sel().RedrawMarked(&canvas, HandleDrawMode::Overlay);
    }
    EXPECT_EQ(image.pixelColor(200, 150), QColor(Qt::red));
    // Handle 3 lies at 94..100: a white box in a black frame.
    EXPECT_EQ(image.pixelColor(93, 93), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(97, 97), QColor(Qt::white));

    // Toggled, a second draw takes the handles away again.
    QImage toggled = blank;
    {
        TPaintCanvas canvas(toggled, CanvasKind::Surface);
        sel().DrawHandles(canvas);
    }
    EXPECT_EQ(toggled.pixelColor(97, 97), QColor(Qt::black));
    {
        TPaintCanvas canvas(toggled, CanvasKind::Surface);
        sel().DrawHandles(canvas);
    }
    EXPECT_EQ(toggled, blank);

    // Without a canvas and without a surface nothing is drawn.
    const QImage before = image;
    sel().RedrawMarked();
    EXPECT_EQ(image, before);
}

TEST_F(Selection, ThePainterReachesTheSelectionThroughItsHooks)
{
    ConnectSelectionToPainter();
    AddRect(0, 0, 100, 100).Marked = 1;
    AddRect(500, 0, 600, 300).Marked = 1;
    EXPECT_EQ(PainterHooks.CountMarked(), 2);
    PainterHooks.RecalcMarkedBounds();
    EXPECT_EQ(sel().Rect(), (TRectL{0, 0, 600, 300}));
    ObjectSelection.reset();
    EXPECT_EQ(PainterHooks.CountMarked(), 0);
}

// A marked group's header is the selection's rectangle: its members and
// the header of a text nested in it (whose rectangle a scale of the group
// leaves as it was) do not widen it. Without the header marked, or with
// links that leave every header inside another, what is marked counts.
TEST_F(Selection, TheRectangleOfAMarkedGroupIsItsHeaders)
{
    // Text 3 whose characters were grouped into group 9 with a rectangle.
    TBMObject &text = AddFixedText(3, 1000, 1000, 2000, 1200, 2);
    for (int i = 2; i <= 3; ++i) {
        Job().Items(i).Links.push_back({3, i - 1, 0});
        Job().Items(i).Group = 9;
    }
    TBMObject &rect = AddRect(1000, 1500, 1601, 1800, 9);
    rect.Links.push_back({0, 1, 0});
    TBMObject &outer = AddRect(1000, 1000, 1600, 1800, 9);
    outer.Kind = ObjectKind::DataHeader;
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    sel().RecalcBounds();
    EXPECT_EQ(sel().Rect(), (TRectL{1000, 1000, 1600, 1800}));
    EXPECT_EQ(sel().Handles[8].Left, ModelToPixels(1600) + ScreenFactors.OriginX) << "the handles follow";

    // The header not marked: the text's header and the rectangle count.
    outer.Marked = 0;
    sel().RecalcBounds();
    EXPECT_EQ(sel().Rect(), (TRectL{1000, 1000, 2000, 1800}));

    // A damaged job, each header inside the other: everything marked counts.
    outer.Group = 3;
    text.Group = 9;
    Job().Items(2).Group = 3;
    Job().Items(2).Links = {{9, 1, 0}};
    outer.Marked = 1;
    sel().RecalcBounds();
    EXPECT_EQ(sel().Rect(), (TRectL{1000, 1000, 2000, 1800}));
}
