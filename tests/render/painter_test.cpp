/*
 * Paints small jobs with the real painter and checks what it leaves behind: point lists, drawn
 * boxes, pixels, messages and shared flags. A test adds objects to the current job, sets flags or
 * hooks where it needs them, paints through a canvas and then looks at the objects or the image.
 * The job, flags, screen factors, hooks and settings are global, so the fixture resets the paint
 * state around each test. Hooks stand in for font, barcode and repaint code, and also serve as
 * counters of what the painter called. Objects added to a job are numbered from 1, because a new
 * job already holds item 0.
 */
#include "render/painter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <map>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "i18n/language_table.h"
#include "i18n/language_text_store.h"
#include "settings/program_texts.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

// Gives the pixel where the painter puts a model point. The origin is already in pixels and is
// added after scaling. The result holds for the current screen factors alone, so it must be
// computed with the factors the image was painted with.
QPoint ToScreenForTest(std::int32_t x, std::int32_t y)
{
    return QPoint(ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY);
}

// Keeps each message box request and answers Ok at once, so a paint that reports an error goes on
// without waiting for a user.
class RecordingNotifier : public Notifier {
public:
    std::vector<MessageBoxRequest> shown;
    MessageButton show(const MessageBoxRequest &request) override
    {
        shown.push_back(request);
        return MessageButton::Ok;
    }
};

// Gives each test the same start: a clean paint state and a plate of 30000 x 20000 units fitted to
// the 800 x 600 image that PaintOn makes by default.
class Painter : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResetPaintState();
        ScreenFactors.FitPlateToScreen(30000, 20000, 800, 600);
    }
    void TearDown() override { test::ResetPaintState(); }

    // Paints CurrentJob on a fresh white image of the given canvas kind.
    QImage PaintOn(CanvasKind kind, int w = 800, int h = 600)
    {
        QImage image = test::WhiteImage(w, h);
        {
            // The canvas has to be gone before the image is returned, so that nothing is still
            // painting on it.
            TPaintCanvas canvas(image, kind);
            TEngrave().PaintJobOnCanvas(canvas);
        }
        return image;
    }

    // Copies the lists rather than pointing at them, so they can be compared after a repaint or
    // after the job has been replaced.
    static std::vector<std::vector<TPolyPoint>> PointLists(const TBMJob &job)
    {
        std::vector<std::vector<TPolyPoint>> lists;
        for (int i = 0; i < job.Count(); ++i)
            lists.push_back(job.Items(i).Points);
        return lists;
    }

    // Counts pixels that differ from opaque white. A null area means the whole image; another area
    // has to lie inside it, as pixel() needs valid coordinates.
    static int NonWhitePixels(const QImage &image, QRect area = QRect())
    {
        if (area.isNull())
            area = image.rect();
        int n = 0;
        // QRect gives its bottom and right as the last row and column inside it, hence <= in both
        // loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != 0xFFFFFFFFu)
                    ++n;
        return n;
    }
};

} // namespace

TEST_F(Painter, EveryKindGetsThePointListOfItsShape)
{
    TBMJob &job = test::NewCurrentJob();
    test::FillEveryKindJob(job);
    // These two lists are copied before the paint, because their objects bring their own points
    // and the painter must not change them.
    const auto polyline = job.Items(6).Points;
    const auto drillMark = job.Items(7).Points;

    // The outlines are built as a side effect of painting: the sizes below follow from this one
    // call.
    const QImage image = PaintOn(CanvasKind::Surface);

    EXPECT_EQ(job.Items(1).Points.size(), 5u);             // square rectangle
    EXPECT_EQ(job.Items(2).Points.size(), 4u * 29 + 5);    // radius 100
    // The sign of the radius does not change the count: four corners of 96 points and five edge
    // points make 389.
    EXPECT_EQ(job.Items(3).Points.size(), 4u * 96 + 5);    // radius -600: 95 segments a corner
    EXPECT_EQ(job.Items(4).Points.size(), 1u + 216);       // circle of 1000 at resolution 5
    ASSERT_EQ(job.Items(5).Points.size(), 17u);            // zero circle, all on its corner
    for (const TPolyPoint &p : job.Items(5).Points)
        EXPECT_EQ((std::pair{p.X, p.Y}), (std::pair{3000, 6000}));
    EXPECT_EQ(job.Items(6).Points, polyline);              // a polyline keeps its own points
    EXPECT_EQ(job.Items(7).Points, drillMark);
    EXPECT_EQ(job.Items(7).Width, 1);                      // a drill mark ends 1 x 1
    EXPECT_EQ(job.Items(7).Height, 1);
    // The hole is 500 wide, so n = 115, which gives one move and 116 drawing points.
    EXPECT_EQ(job.Items(8).Points.size(), 1u + 116);       // round drill hole: n = trunc(500 / 5 + 15)
    EXPECT_EQ(job.Items(9).Points.size(), 5u);             // long drill hole: a rectangle
    EXPECT_EQ(job.Items(10).Points.size(), 5u);            // kind 9: the outline only
    EXPECT_EQ(job.Items(11).Points.size(), 5u);            // turned rectangle
    EXPECT_TRUE(job.Items(12).Points.empty());             // picture
    EXPECT_EQ(job.Items(13).Points.size(), 5u);            // frame of a data header

    // The outline box is where the points went: the turned rectangle's is larger than its bounds.
    const TBMObject &turned = job.Items(11);
    // The U fields hold the box of the drawn points, while the X and Y fields keep the frame.
    // Turning a rectangle pushes its corners outside that frame.
    EXPECT_LT(turned.UYL, turned.YL);
    EXPECT_GT(turned.UYR, turned.YR);
    EXPECT_LT(turned.UXL, turned.XL);
    // Something was drawn.
    EXPECT_GT(NonWhitePixels(image), 1000);
}

TEST_F(Painter, NullCanvasBuildsTheSamePointsAndDrawsNothing)
{
    TBMJob &job = test::NewCurrentJob();
    test::FillEveryKindJob(job);
    PaintOn(CanvasKind::Surface);
    const auto onImage = PointLists(job);
    std::vector<std::array<std::int32_t, 4>> boxes;
    // Item 0 comes with the new job and is left out. This is why a box is later looked up at i -
    // 1.
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        boxes.push_back({o.UXL, o.UYL, o.UXR, o.UYR});
    }

    // A second job, built the same way, painted only for its geometry.
    test::ResetPaintState();
    // Both paints need the same factors for their boxes to be comparable.
    ScreenFactors.FitPlateToScreen(30000, 20000, 800, 600);
    TBMJob &again = test::NewCurrentJob();
    test::FillEveryKindJob(again);
    const QImage untouched = PaintOn(CanvasKind::Null);
    EXPECT_EQ(PointLists(again), onImage);
    for (int i = 1; i < again.Count(); ++i) {
        const TBMObject &o = again.Items(i);
        EXPECT_EQ((std::array<std::int32_t, 4>{o.UXL, o.UYL, o.UXR, o.UYR}), boxes[std::size_t(i - 1)]) << i;
    }
    EXPECT_EQ(NonWhitePixels(untouched), 0);

    // The shared null canvas of a paint without a canvas does the same.
    TBMJob &third = test::NewCurrentJob();
    test::FillEveryKindJob(third);
    // With no canvas set, PaintJob falls back to the shared null canvas, so geometry can be built
    // when there is nothing to draw on.
    PaintContext().PaintCanvas = nullptr;
    TEngrave().PaintJob();
    EXPECT_EQ(PointLists(third), onImage);
}

TEST_F(Painter, RepaintKeepsThePointLists)
{
    TBMJob &job = test::NewCurrentJob();
    test::FillEveryKindJob(job);
    PaintOn(CanvasKind::Surface);
    const auto first = PointLists(job);
    // The second paint finds points already there. If the painter appended without checking, each
    // list it builds would come out twice as long.
    const QImage second = PaintOn(CanvasKind::Surface);
    EXPECT_EQ(PointLists(job), first);
}

TEST_F(Painter, OutlineOnlyObjectsAndMovesDrawNothing)
{
    TBMJob &job = test::NewCurrentJob();
    test::AddShape(job, ObjectKind::Outline, 1000, 1000, 9000, 9000);
    // A flag of 0 marks a move. This polyline has no drawing points at all.
    TBMObject &moves = test::AddPolyline(job, {{12000, 2000, 0}, {15000, 6000, 0}, {13000, 9000, 0}});
    const QImage image = PaintOn(CanvasKind::Surface);
    EXPECT_EQ(NonWhitePixels(image), 0);
    EXPECT_EQ(job.Items(1).Points.size(), 5u);
    // Moves count towards the drawn box although they leave no ink: x runs from 12000 to 15000 and
    // y from 2000 to 9000.
    EXPECT_EQ(moves.UXL, 12000);
    EXPECT_EQ(moves.UYL, 2000);
    EXPECT_EQ(moves.UXR, 15000);
    EXPECT_EQ(moves.UYR, 9000);
}

TEST_F(Painter, FrameModeDrawsLinesAndNeverFills)
{
    TBMJob &job = test::NewCurrentJob();
    TBMObject &filled = test::AddShape(job, ObjectKind::Rectangle, 2000, 2000, 12000, 12000, 0x0000FF);
    filled.FillColor = 0x00FF00;
    filled.UseFillColor = 1;
    // The middle of the square lies far from its border, so its colour tells whether the shape was
    // filled.
    const QPoint inside = ToScreenForTest(7000, 7000);
    QImage image = PaintOn(CanvasKind::Surface);
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::green));

    // The outline is built anew for the second paint, so nothing in it can come from the filled
    // one.
    job.Items(1).ClearPoints();
    job.Items(1).EngraveMode = 2;
    image = PaintOn(CanvasKind::Surface);
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(ToScreenForTest(2000, 7000)), QColor(Qt::red)); // LineColor 0x0000FF is red
}

TEST_F(Painter, UnknownKindsAreReportedOncePerPaint)
{
    // Two of the three objects cannot be drawn: one of kind 12 and a plate that is not item 0. The
    // rectangle between them shows that painting goes on after the first message.
    TBMJob &job = test::NewCurrentJob();
    test::AddShape(job, 12, 0, 0, 100, 100);
    test::AddShape(job, ObjectKind::Rectangle, 0, 0, 100, 100);
    test::AddShape(job, ObjectKind::Plate, 0, 0, 100, 100);
    // The painter fetches its texts by number, 238 for the message and 51 for the caption. Setting
    // them here keeps the test free of the program's language.
    SetMessageText(238, QStringLiteral("cannot draw"));
    SetMessageText(51, QStringLiteral("Error"));
    RecordingNotifier notifier;
    ScopedNotifier scope(&notifier);
    PaintOn(CanvasKind::Other);
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[0].text, "cannot draw");
    EXPECT_EQ(notifier.shown[0].caption, "Error");
    EXPECT_EQ(notifier.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(job.Items(2).Points.size(), 5u); // painting went on
    // The texts are shared by the whole program, so they go back to their usual values for the
    // tests that follow.
    ResetMessageTexts();
}

TEST_F(Painter, SheetPreviewPaintsOnlyTheCopies)
{
    TBMJob &job = test::NewCurrentJob();
    test::AddShape(job, ObjectKind::Rectangle, 0, 0, 100, 100);
    test::AddShape(job, ObjectKind::Rectangle, 0, 0, 100, 100);
    test::AddShape(job, ObjectKind::Rectangle, 200, 0, 300, 100);
    PaintFlags.MatrixPreviewShown = true;
    // Painting starts at this index, so items 1 and 2 are skipped and get no points. Item 3 is the
    // first copy.
    PaintFlags.FirstCopyIndex = 3;
    PaintOn(CanvasKind::Surface);
    EXPECT_TRUE(job.Items(1).Points.empty());
    EXPECT_TRUE(job.Items(2).Points.empty());
    EXPECT_EQ(job.Items(3).Points.size(), 5u);
}

TEST_F(Painter, PlateOnlyLeavesTheTextBounds)
{
    test::NewCurrentJob();
    // Four different values that a reset or a fresh calculation would hardly produce, so an
    // overwrite of any one of them shows.
    PaintContext().PaintTextBounds = {1, 2, 3, 4};
    PaintOn(CanvasKind::Surface);
    EXPECT_EQ(PaintContext().PaintTextBounds, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
}

// A variable text without columns made in another language is labelled
// in the language in force; the file's preview draws no labels at all.
TEST_F(Painter, TheNoColumnsLabelIsInTheLanguageInForce)
{
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    // Switches the shared store to a language and reads the text there. The last call decides the
    // language in force, so German has to be read after English for the paints below.
    const auto noColumnsIn = [&](int language) {
        test::UseProgramLanguage(store, language);
        return store.GetText(990);
    };
    const QString english = noColumnsIn(EnglishLanguage);
    const QString german = noColumnsIn(test::GermanLanguage);
    // If both languages had the same text, the comparisons further down would prove nothing.
    ASSERT_NE(english, german);
    TBMJob &job = test::NewCurrentJob();
    job.ShowTextFrames = 1;
    TBMObject &text = test::AddShape(job, ObjectKind::DataHeader, 1000, 1000, 12000, 4000);
    text.TextFlags.Include(0);
    // Paints the same object under another name on a new image, so two results can differ only
    // through the name, the canvas kind or the label setting.
    const auto paint = [&](const QString &name, CanvasKind kind = CanvasKind::Surface, bool labels = true) {
        text.Name = name;
        QImage image = test::WhiteImage(800, 600);
        {
            TPaintCanvas canvas(image, kind);
            canvas.SetNameLabels(labels);
            TEngrave().PaintJobOnCanvas(canvas);
        }
        return image;
    };
    // An empty name gives the picture to compare with: the first check below shows that a name
    // does add ink.
    const QImage unnamed = paint(QString());
    EXPECT_NE(paint(german), unnamed);
    EXPECT_EQ(paint(english), paint(german)) << "made in English, shown in German";
    // With labels switched off the name must leave no trace, so the named and the unnamed picture
    // are equal.
    EXPECT_EQ(paint(english, CanvasKind::Other, false), paint(QString(), CanvasKind::Other, false));

    // The store outlives this test. Its folder and language are set back first and the files
    // opened after that, because opening reads these options.
    store.PlainOptions().programFolder.clear();
    store.PlainOptions().languageIndex = EnglishLanguage;
    store.OpenLanguageFiles();
}

TEST_F(Painter, ObjectsMadeForThePaintAreGoneAfterIt)
{
    TBMJob &job = test::NewCurrentJob();
    test::AddShape(job, ObjectKind::Rectangle, 0, 0, 100, 100);
    int firstSeen = -1;
    int painted = 0;
    // Stands in for the pass that makes objects from variable data. It is given the job and the
    // index to start from, and adds a circle that exists for this paint alone.
    PainterHooks.ExpandVariableData = [&](TBMJob &j, int first) {
        firstSeen = first;
        TBMObject &made = test::AddShape(j, ObjectKind::Circle, 500, 500, 700, 700);
        made.DrawnFlag = 1;
    };
    // The painter calls this hook for the objects it paints, so counting circles here shows that
    // the temporary one was painted once before it was removed.
    PainterHooks.ApplyToolCompensation = [&](TBMObject &o) {
        if (o.Kind == ObjectKind::Circle)
            ++painted;
    };
    PaintOn(CanvasKind::Surface);
    EXPECT_EQ(firstSeen, 1);
    EXPECT_EQ(painted, 1);
    // Item 0 and the rectangle remain. If the circle stayed, each repaint would make the job
    // longer.
    EXPECT_EQ(job.Count(), 2);

    // Machine output paints without the variable data pass.
    firstSeen = -1;
    PaintFlags.MachineOutputActive = true;
    PaintContext().PaintCanvas = &NullCanvas();
    TEngrave().PaintJob();
    EXPECT_EQ(firstSeen, -1);
}

TEST_F(Painter, GroupBoundsUniteTheMembers)
{
    TBMJob &job = test::NewCurrentJob();
    // The header carries the bounds of its group. It starts with a small box at the corner that
    // lies outside the members, so the result shows that its own old frame does not count.
    TBMObject &header = test::AddShape(job, ObjectKind::DataHeader, 0, 0, 10, 10);
    header.Group = 3;
    header.AnchorPos = 1;
    // Of the members' frames: their drawn boxes are turned with a turned group.
    TBMObject &a = test::AddShape(job, ObjectKind::Rectangle, 100, 200, 300, 250);
    a.Group = 3;
    // This drawn box is far larger than the frame. If it were used, the left edge would come out
    // as -100 instead of 50.
    a.UXL = -100, a.UYL = -200, a.UXR = 900, a.UYR = 950;
    TBMObject &b = test::AddShape(job, ObjectKind::Rectangle, 50, 220, 120, 400);
    b.Group = 3;
    b.UXL = 0, b.UYL = 0, b.UXR = 0, b.UYR = 0;
    TBMObject &empty = test::AddShape(job, ObjectKind::DataHeader, 0, 0, 10, 10);
    empty.Group = 5;

    TEngrave painter;
    painter.GroupBounds(3);
    // Left is min(100, 50), top min(200, 220), right max(300, 120) and bottom max(250, 400).
    EXPECT_EQ((std::array{header.XL, header.YL, header.XR, header.YR}), (std::array{50, 200, 300, 400}));
    EXPECT_EQ((std::array{header.UXL, header.UYL, header.UXR, header.UYR}), (std::array{50, 200, 300, 400}));
    EXPECT_EQ(header.Width, 250);
    EXPECT_EQ(header.Height, 200);
    // With anchor position 1 the reference point is the upper left corner, so it follows the new
    // bounds.
    EXPECT_EQ(header.AnchorX, 50);
    EXPECT_EQ(header.AnchorY, 200);

    painter.GroupBounds(5);
    // With no members the start values of the search remain: left is above right, and the size is
    // the distance between them, 2000000. Code that uses these bounds has to expect such a
    // reversed box.
    EXPECT_EQ(empty.XL, 1000000);
    EXPECT_EQ(empty.XR, -1000000);
    EXPECT_EQ(empty.Width, 2000000);
    EXPECT_EQ(empty.Height, 2000000);

    // A nested group is left alone.
    a.Links.push_back({7, 1, 0});
    header.Group = 7;
    a.Group = 7;
    const std::int32_t before = header.XL;
    // If the bounds were worked out again, this edge would pull the header's left side to -500.
    // The link to another group keeps it where it was.
    a.XL = -500;
    painter.GroupBounds(7);
    EXPECT_EQ(header.XL, before);
}

TEST_F(Painter, TurnedPictureMovesItsCentreAboutTheAnchor)
{
    TBMJob &job = test::NewCurrentJob();
    // At 0.1 pixels a unit the frame of 2000 x 1000 units becomes 200 x 100 pixels, and the origin
    // brings the turned centre to (550, 300), inside the image.
    ScreenFactors.ScaleFactor = 0.1;
    ScreenFactors.OriginX = 400;
    ScreenFactors.OriginY = 500;
    TBMObject &picture = test::AddPicture(job, 1000, 1000, 3000, 2000, 40, 20);
    picture.AnchorX = 0;
    picture.AnchorY = 0;
    picture.Rotation = 900;
    PaintOn(CanvasKind::Surface);
    // Centre (2000, 1500) turns to (1500, -2000); 200 x 100 pixels become 100 x 200.
    EXPECT_EQ(picture.UXL, 1000);
    // The drawn box is the turned pixel size put back around the new centre: 100 x 200 pixels are
    // 1000 x 2000 units, so y runs from -2000 - 1000 to -2000 + 1000.
    EXPECT_EQ(picture.UYL, -3000);
    EXPECT_EQ(picture.UXR, 2000);
    EXPECT_EQ(picture.UYR, -1000);
}

// A picture of a turned or mirrored group is drawn as the group's other
// members are: its centre turned about the group's reference point, its
// pixels turned (or flipped) with it.
TEST_F(Painter, PictureOfATurnedGroupTurnsAboutTheGroupsPoint)
{
    struct Case {
        const char *name;
        std::int32_t groupRotation;
        std::uint8_t groupMirror;
        std::int32_t ownRotation;
        std::array<std::int32_t, 4> drawn; // UXL, UYL, UXR, UYR
        QPoint bluer;                      // where the picture's bottom row went: +1 right/down, -1 left/up
    };
    // The frame (1000, 1000)-(3000, 2000), centre (2000, 1500); the group's
    // reference point (1000, 1000).
    const Case cases[] = {
        {"not turned", 0, 0, 0, {1000, 1000, 3000, 2000}, {0, 1}},
        {"quarter turn", 900, 0, 0, {1000, -1000, 2000, 1000}, {1, 0}},
        {"half turn", 1800, 0, 0, {-1000, 0, 1000, 1000}, {0, -1}},
        {"own and group's quarter turns", 900, 0, 900, {500, -500, 2500, 500}, {0, -1}},
        {"mirrored top to bottom", 0, 0x02, 0, {1000, 0, 3000, 1000}, {0, -1}},
    };
    // Traced for the quarter turn: the centre lies (1000, 500) from the group's point, which turns
    // to (500, -1000), so it lands on (1500, 0). Width and height swap, giving x 1000 to 2000 and
    // y -1000 to 1000. With a quarter turn of its own as well, the centre is the same but the
    // picture has turned by half, so its size is no longer swapped.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBMJob &job = test::NewCurrentJob();
        ScreenFactors.ScaleFactor = 0.1;
        ScreenFactors.OriginX = 400;
        ScreenFactors.OriginY = 300;
        TBMObject &header = test::AddShape(job, ObjectKind::DataHeader, 1000, 1000, 3000, 2000);
        header.Group = 3;
        // The anchor position has to be chosen before UpdateAnchorPoint, which works out the
        // reference point from it and the frame.
        header.AnchorPos = 1;
        header.UpdateAnchorPoint();
        header.Rotation = c.groupRotation;
        header.MirrorFlags = c.groupMirror;
        TBMObject &picture = test::AddPicture(job, 1000, 1000, 3000, 2000, 40, 20);
        picture.Group = 3;
        picture.Rotation = c.ownRotation;
        const QImage image = PaintOn(CanvasKind::Surface);
        EXPECT_EQ((std::array{picture.UXL, picture.UYL, picture.UXR, picture.UYR}), c.drawn);
        // The picture's blue grows from its top row to its bottom row.
        const QPoint centre = ToScreenForTest((c.drawn[0] + c.drawn[2]) / 2, (c.drawn[1] + c.drawn[3]) / 2);
        // Thirty pixels stay inside the picture even along its short side, which reaches 50 pixels
        // from the centre.
        const QPoint reach = c.bluer * 30;
        // The box alone cannot tell a half turn from no turn or a flip from none. The blue
        // gradient shows which way the bottom row went, and the margin of 60 keeps scaling effects
        // from deciding it.
        EXPECT_GT(image.pixelColor(centre + reach).blue(), image.pixelColor(centre - reach).blue() + 60);
    }
}

// A line joined from several objects holds a move at each object's start,
// and an object may end with a move of its own: the stroke after two moves
// starts where the last one went, as the plotter draws it.
TEST_F(Painter, AStrokeAfterMovesStartsWhereTheLastMoveWent)
{
    struct Case {
        const char *name;
        std::vector<TPolyPoint> points;
    };
    // A stroke along the top, then moves, then an L from (10000, 3000).
    const Case cases[] = {
        {"one move", {{1000, 1000, 0}, {5000, 1000, 1}, {10000, 3000, 0}, {14000, 3000, 1}, {14000, 8000, 1}}},
        {"two moves",
         {{1000, 1000, 0}, {5000, 1000, 1}, {8000, 1000, 0}, {10000, 3000, 0}, {14000, 3000, 1}, {14000, 8000, 1}}},
        {"three moves",
         {{1000, 1000, 0},
          {5000, 1000, 1},
          {8000, 1000, 0},
          {9000, 6000, 0},
          {10000, 3000, 0},
          {14000, 3000, 1},
          {14000, 8000, 1}}},
    };
    // In each case the last move goes to (10000, 3000), so the same checks hold however many moves
    // come before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBMJob &job = test::NewCurrentJob();
        test::AddPolyline(job, c.points);
        const QImage image = PaintOn(CanvasKind::Surface);
        // Looks at 3 x 3 pixels around the point, so rounding to a neighbouring pixel does not
        // fail the check.
        const auto inked = [&](std::int32_t x, std::int32_t y) {
            return NonWhitePixels(image, QRect(ToScreenForTest(x, y) - QPoint(1, 1), QSize(3, 3))) > 0;
        };
        EXPECT_TRUE(inked(3000, 1000)) << "the first stroke";
        // Had the stroke started at the earlier move to (8000, 1000), it would pass x 12000 at
        // about y 2333 and miss this point.
        EXPECT_TRUE(inked(12000, 3000)) << "the stroke after the moves";
        EXPECT_TRUE(inked(14000, 6000)) << "the stroke after that";
        // This is halfway between the moves to (8000, 1000) and (10000, 3000) in the second case.
        EXPECT_FALSE(inked(9000, 2000)) << "a move draws nothing";
        // This is halfway from the end of the first stroke, (5000, 1000), to (10000, 3000), where
        // a line would run if the single move were drawn.
        EXPECT_FALSE(inked(7500, 2000)) << "a move draws nothing";
    }
}

TEST_F(Painter, FailedBarcodeIsRestoredAndPointsDoNotPileUp)
{
    TBMJob &job = test::NewCurrentJob();
    TBMObject &barcode = test::AddShape(job, ObjectKind::DataHeader, 1000, 1000, 5000, 3000);
    barcode.FontType = FontKind::Barcode;
    barcode.TextFlags.Include(0);
    barcode.TextFlags.Include(9);
    // A size unlike the 200 used for the error text, so the check at the end can tell whether the
    // object's own value came back.
    barcode.Size = 77;
    barcode.Group = 2;
    bool reject = false;
    int errorTexts = 0;
    PainterHooks.BuildBarcodeText = [](TBMObject &) { return QStringLiteral("123"); };
    // Adds ten points on each call, as an encoder would. A result other than 0 reports that the
    // text could not be encoded.
    PainterHooks.EncodeBarcode = [&](TBMObject &o) {
        for (int i = 0; i < 10; ++i)
            o.Points.push_back({i, i, 1});
        return reject ? 1 : 0;
    };
    // Counts calls made while the object is dressed up as the error text. The painter changes the
    // flags and size of the object itself for this, so it has to put them back afterwards.
    PainterHooks.DrawTrueTypeText = [&](TBMObject &o, bool) {
        if (o.TextFlags.Bits == 0x1128 && o.Size == 200)
            ++errorTexts;
    };
    PaintOn(CanvasKind::Surface);
    // The count after a good paint is the measure for the later ones. Points left from the paint
    // before would add at least ten more each time.
    const std::size_t afterFirst = barcode.Points.size();
    PaintOn(CanvasKind::Surface);
    EXPECT_EQ(barcode.Points.size(), afterFirst);
    EXPECT_EQ(barcode.Kind, ObjectKind::DataHeader);

    // From here the encoder refuses. It has still added its points by then, so this paint also
    // checks that they do not add to the old ones.
    reject = true;
    PaintOn(CanvasKind::Surface);
    EXPECT_EQ(errorTexts, 1);
    // Each field borrowed for the error text is compared with its value from before the paint. A
    // field left changed would turn the barcode into a plain text for good.
    EXPECT_EQ(barcode.Kind, ObjectKind::DataHeader);
    EXPECT_EQ(barcode.FontType, FontKind::Barcode);
    EXPECT_EQ(barcode.Size, 77);
    EXPECT_TRUE(barcode.TextFlags.Has(9));
    EXPECT_EQ(barcode.Points.size(), afterFirst);

    // Dot-matrix texts never go through encoding.
    barcode.BarcodeFontName = QStringLiteral("MatrixFont");
    int matrixDrawn = 0;
    // Being called at all is the failure here. The value returned just lets the paint finish.
    PainterHooks.EncodeBarcode = [](TBMObject &) -> int { ADD_FAILURE() << "encoded a dot-matrix text"; return 0; };
    PainterHooks.DrawMatrixFontText = [&](TBMObject &) { ++matrixDrawn; };
    PaintOn(CanvasKind::Surface);
    EXPECT_EQ(matrixDrawn, 1);
}

TEST_F(Painter, KerningRepaintRunsOnceAndKeepsThePaintState)
{
    TBMJob &job = test::NewCurrentJob();
    test::AddShape(job, ObjectKind::Rectangle, 0, 0, 1000, 1000);
    TBMObject &text = test::AddShape(job, ObjectKind::DataHeader, 2000, 2000, 4000, 3000);
    text.TextFlags.Include(1);
    PainterSettings.Kerning = true;
    // Both counters must end at 1: one layout of the text and one repaint of the surface for it.
    int layouts = 0;
    int repaints = 0;
    PainterHooks.EngravingFont.LayoutKerning = [&](TBMObject &) { ++layouts; };
    QImage other = test::WhiteImage(100, 100);
    TPaintCanvas otherCanvas(other, CanvasKind::Other);
    // Stands in for the window's repaint and starts a second paint inside the first, on another
    // canvas. Kerning has to be off by then, or the inner paint would lay out the text and ask for
    // a repaint again without end.
    PainterHooks.RepaintSurface = [&] {
        ++repaints;
        EXPECT_FALSE(PainterSettings.Kerning);
        TEngrave().PaintJobOnCanvas(otherCanvas);
    };
    // The last step of a paint sees its own canvas again after the nested one.
    TPaintCanvas *atEnd = nullptr;
    // Called at the end of a paint, after the nested one. It records the canvas in force, which
    // shows whether the outer paint got its own canvas back.
    PainterHooks.RefreshDebugWindow = [&] { atEnd = PaintContext().PaintCanvas; };
    QImage image = test::WhiteImage(800, 600);
    TPaintCanvas canvas(image, CanvasKind::Surface);
    TEngrave().PaintJobOnCanvas(canvas);
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(PainterSettings.Kerning);
    EXPECT_EQ(atEnd, &canvas);
    // The canvas ends with its scope: no later paint may find it.
    EXPECT_EQ(PaintContext().PaintCanvas, nullptr);
    EXPECT_EQ(job.Items(1).Points.size(), 5u); // rebuilt by the nested paint
}

// The nested kerning paint runs as a surface paint, but an output that was
// running goes on running after it: its guards against edits and refreshes
// read the flag.
TEST_F(Painter, KerningRepaintGivesBackTheRunningOutput)
{
    TBMJob &job = test::NewCurrentJob();
    TBMObject &text = test::AddShape(job, ObjectKind::DataHeader, 2000, 2000, 4000, 3000);
    text.TextFlags.Include(1);
    PainterSettings.Kerning = true;
    PainterHooks.EngravingFont.LayoutKerning = [](TBMObject &) {};
    // Starts as true, so in the first round the false expected below can come only from the hook
    // having run with the flag switched off.
    bool runningInside = true;
    PainterHooks.RepaintSurface = [&] { runningInside = PaintFlags.OutputRunning; };
    // Both values are tried: a painter that always set the flag afterwards would pass with true
    // and fail with false.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        PainterSettings.Kerning = true;
        PaintFlags.OutputRunning = running;
        QImage image = test::WhiteImage(800, 600);
        TPaintCanvas canvas(image, CanvasKind::Surface);
        TEngrave().PaintJobOnCanvas(canvas);
        EXPECT_FALSE(runningInside);
        // The flag has to come back with the value it had before the paint, not with a fixed one.
        EXPECT_EQ(bool(PaintFlags.OutputRunning), running);
    }
    // The flag is shared, so no output is left marked as running for what comes after.
    PaintFlags.OutputRunning = false;
}
