// Clipboard, plate alignment, drawing order, conversion to a polyline,
// property toolbar choices, stamp format and the popup menu's enabling.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>

#include <set>

#include "editor/clipboard_commands.h"
#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/object_commands.h"
#include "editor/outline_points.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "settings/program_option.h"

namespace lx {
namespace {

using test::AddFixedText;
using test::AddPdf;
using test::AddRect;
using test::Job;

// Each test starts with an empty plate of 20000 by 10000. The helpers write the Marked fields
// directly and leave the counters and bounds of ObjectSelection alone.
class ObjectCommands : public ::testing::Test {
protected:
    void SetUp() override { test::NewEditor(20000, 10000); }
    void TearDown() override { test::ResetEditor(); }

    // Clears every mark after the plate first, so an empty list means that nothing is marked.
    static void MarkOnly(std::initializer_list<TBMObject *> objects)
    {
        for (int i = 1; i < Job().Count(); ++i)
            Job().Items(i).Marked = 0;
        for (TBMObject *o : objects)
            o->Marked = 1;
    }
    // Adds to the marks already set. The header and the characters of a text share one group
    // number, so this marks a text as a whole.
    static void MarkGroup(std::int32_t g)
    {
        for (int i = 1; i < Job().Count(); ++i)
            if (Job().Items(i).Group == g)
                Job().Items(i).Marked = 1;
    }
    // On the plate these four fields hold the widths of the margins, not coordinates: a right
    // margin of 700 on a plate 20000 wide puts the usable edge at 19300. Note the order left,
    // right, top, bottom.
    static void SetMargins(std::int32_t l, std::int32_t r, std::int32_t t, std::int32_t b)
    {
        TBMObject &plate = Job().Plate();
        plate.UXL = l;
        plate.UXR = r;
        plate.UYL = t;
        plate.UYR = b;
    }
};

// ---- clipboard ----

TEST_F(ObjectCommands, CopyAndPasteLandsInPlaceMarkedWithFreshTextGroups)
{
    TBMObject &a = AddRect(100, 100, 600, 400);
    TBMObject &b = AddRect(1000, 100, 1600, 400);
    AddFixedText(1, 2000, 2000, 4000, 2500, 2);
    // With groups 1 and 4 in use, the first paste has to take 2 and the second 3, the lowest free
    // numbers, and not simply count on from the highest.
    AddFixedText(4, 9000, 9000, 9500, 9500, 1); // group 4 taken
    MarkOnly({&a, &b});
    MarkGroup(1);

    TInternalClipboard clipboard;
    CopyMarkedObjects(Job(), clipboard);
    ASSERT_EQ(clipboard.Count(), 5);
    const int before = Job().Count();
    // Two rectangles, one header and two characters make the five objects.
    EXPECT_EQ(PasteClipboardObjects(Job(), clipboard), 5);
    ASSERT_EQ(Job().Count(), before + 5);

    // Ungrouped first, then the characters, the header behind them.
    const TBMObject &pa = Job().Items(before);
    const TBMObject &pb = Job().Items(before + 1);
    EXPECT_EQ(pa.XL, 100);
    EXPECT_EQ(pa.YR, 400);
    EXPECT_EQ(pb.XL, 1000);
    EXPECT_EQ(pa.Group, 0);
    for (int i = before + 2; i < before + 4; ++i) {
        EXPECT_EQ(Job().Items(i).Kind, ObjectKind::Character);
        EXPECT_EQ(Job().Items(i).Group, 2);
    }
    const TBMObject &header = Job().Items(before + 4);
    EXPECT_EQ(header.Kind, ObjectKind::DataHeader);
    EXPECT_EQ(header.Group, 2);
    EXPECT_EQ(header.XL, 2000);
    EXPECT_EQ(header.UXR, header.XR);
    // Only the pasted objects are marked.
    for (int i = 1; i < Job().Count(); ++i)
        EXPECT_EQ(Job().Items(i).Marked != 0, i >= before) << i;

    // A second paste: another group number, the clipboard unchanged.
    PasteClipboardObjects(Job(), clipboard);
    // The header is pasted behind its characters, so the last object of the job carries the new
    // group number.
    EXPECT_EQ(Job().Items(Job().Count() - 1).Group, 3);
    EXPECT_EQ(clipboard.Count(), 5);
    EXPECT_TRUE(GroupInvariantViolations(Job()).isEmpty());
}

TEST_F(ObjectCommands, GroupedCopiesWithoutTheirHeaderAreNotPasted)
{
    AddFixedText(1, 0, 0, 1000, 500, 3);
    // Index 1 is the header, so 2 is the first character. It can be copied, but a paste would
    // leave a member whose group has no header, so the paste adds nothing.
    Job().Items(2).Marked = 1; // one character alone
    TInternalClipboard clipboard;
    CopyMarkedObjects(Job(), clipboard);
    const int before = Job().Count();
    EXPECT_EQ(PasteClipboardObjects(Job(), clipboard), 0);
    EXPECT_EQ(Job().Count(), before);
}

TEST_F(ObjectCommands, NestedGroupsPasteWithRenumberedLinks)
{
    TBMObject &a = AddRect(0, 0, 100, 100);
    TBMObject &b = AddRect(200, 0, 300, 100);
    MarkOnly({&a, &b});
    ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1); // group 1
    AddRect(500, 0, 600, 100);
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1); // group 2 holds group 1
    ASSERT_TRUE(GroupInvariantViolations(Job()).isEmpty());

    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    TInternalClipboard clipboard;
    CopyMarkedObjects(Job(), clipboard);
    const int before = Job().Count();
    PasteClipboardObjects(Job(), clipboard);
    // The plate is counted in before but is not copied: 6 objects, 5 of them pasted, make 11,
    // which is 2 * 6 - 1.
    EXPECT_EQ(Job().Count(), 2 * before - 1);
    EXPECT_TRUE(GroupInvariantViolations(Job()).isEmpty()) << GroupInvariantViolations(Job()).join('\n').toStdString();
    std::set<std::int32_t> pastedGroups;
    for (int i = before; i < Job().Count(); ++i) {
        const TBMObject &o = Job().Items(i);
        pastedGroups.insert(o.Group);
        // A member names its inner groups through links. These have to be renumbered together with
        // the groups, or the copy would still hold on to the original's members. Link group 0
        // names no group and is passed over.
        for (const TGroupData &link : o.Links)
            if (link.LinkGroup != 0)
                EXPECT_GE(link.LinkGroup, 3) << "a pasted member still names an old group";
    }
    // The originals use the groups 1 and 2, so the two pasted levels become 3 and 4.
    EXPECT_EQ(pastedGroups, (std::set<std::int32_t>{3, 4}));
}

TEST_F(ObjectCommands, CutAndPasteKeepPdfPlacedCounts)
{
    TPDFListEntry entry;
    entry.PositionName = QStringLiteral("7");
    entry.FilePath = QStringLiteral("a.pdf");
    // The count follows the objects in the job: the cut takes 2 down to 1 and the two pastes raise
    // it to 3. The entry is the one with the same position name and file as the object.
    entry.PlacedCount = 2;
    Job().PDFPartList.push_back(entry);
    TBMObject &pdf = AddPdf(0, 0, 1000, 1000, 0, "7", "a.pdf");
    AddRect(0, 0, 10, 10);
    Job().LayoutWizardUsed = 1;
    MarkOnly({&pdf});

    TInternalClipboard clipboard;
    CutMarkedObjects(Job(), clipboard);
    EXPECT_EQ(Job().Count(), 2);
    EXPECT_EQ(Job().PDFPartList[0].PlacedCount, 1);
    // Cutting the PDF object also withdraws the mark that the layout wizard was used.
    EXPECT_EQ(Job().LayoutWizardUsed, 0);
    PasteClipboardObjects(Job(), clipboard);
    PasteClipboardObjects(Job(), clipboard);
    EXPECT_EQ(Job().PDFPartList[0].PlacedCount, 3);
}

TEST_F(ObjectCommands, CopyWithNothingMarkedEmptiesTheClipboard)
{
    AddRect(0, 0, 10, 10).Marked = 1;
    TInternalClipboard clipboard;
    CopyMarkedObjects(Job(), clipboard);
    ASSERT_EQ(clipboard.Count(), 1);
    Job().Items(1).Marked = 0;
    // A copy replaces what the clipboard held even when there is nothing to copy, so the earlier
    // object cannot be pasted by mistake.
    CopyMarkedObjects(Job(), clipboard);
    EXPECT_TRUE(clipboard.Empty());
}

TEST_F(ObjectCommands, PastedImageBecomesAPictureAtTheMarginCorner)
{
    SetMargins(700, 200, 300, 100);
    QImage image(500, 250, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(PasteImageObject(Job(), image));
    const TBMObject &o = Job().Items(Job().Count() - 1);
    EXPECT_EQ(o.Kind, ObjectKind::Picture);
    // The corner comes from the left margin of 700 and the top margin of 300. The frame keeps the
    // 2 to 1 shape of the image, and the picture keeps the image's pixel size.
    EXPECT_EQ(o.XL, 700);
    EXPECT_EQ(o.YL, 300);
    EXPECT_EQ(o.Width, 10000);
    EXPECT_EQ(o.Height, 5000);
    EXPECT_EQ(o.Bitmap.size(), image.size());
    // A null image is refused.
    EXPECT_FALSE(PasteImageObject(Job(), QImage()));
}

// ---- alignment to the plate ----

TEST_F(ObjectCommands, PlateAlignmentRules)
{
    struct Case {
        PlateAlignment alignment;
        std::int32_t xl, yl;
    };
    // Object 3001 wide, 1000 high, starting at (1000, 2000).
    const Case cases[] = {
        {PlateAlignment::Left, 500, 2000},   {PlateAlignment::Right, 19300 - 3001, 2000},
        {PlateAlignment::Top, 1000, 300},    {PlateAlignment::Bottom, 1000, 9600 - 1000},
        {PlateAlignment::Middle, 8400, 2000}, {PlateAlignment::Center, 1000, 4950 - 500},
    };
    for (const Case &c : cases) {
        // A new editor for each case, because the alignment moves the object and the next case
        // counts from its starting place.
        test::NewEditor(20000, 10000);
        SetMargins(500, 700, 300, 400);
        TBMObject &o = AddRect(1000, 2000, 4001, 3000);
        o.Marked = 1;
        // Copied before the move, as the anchor has to travel by the same offset as the frame.
        const std::int32_t anchorX = o.AnchorX, anchorY = o.AnchorY;
        AlignMarkedToPlate(Job(), c.alignment);
        EXPECT_EQ(o.XL, c.xl) << int(c.alignment);
        EXPECT_EQ(o.YL, c.yl) << int(c.alignment);
        EXPECT_EQ(o.XR - o.XL, 3001);
        EXPECT_EQ(o.UXL, o.XL);
        EXPECT_EQ(o.UYL, o.YL);
        EXPECT_EQ(o.AnchorX - anchorX, o.XL - 1000);
        EXPECT_EQ(o.AnchorY - anchorY, o.YL - 2000);
    }
}

TEST_F(ObjectCommands, PlateAlignmentMovesTextsPolylinesButNotLoneMembers)
{
    SetMargins(500, 700, 300, 400);
    TBMObject &header = AddFixedText(1, 2000, 2000, 4000, 2500, 2);
    // Points are given to the first character so that the test can see them dropped. Moved
    // characters lose their points, whereas a polyline has nothing else to be drawn from and must
    // have its points shifted.
    Job().Items(2).Points = {{1, 2, 0}, {3, 4, 1}};
    MarkGroup(1);
    TBMObject &line = AddRect(6000, 6000, 7000, 7000);
    line.Kind = ObjectKind::Polyline;
    line.Points = {{6000, 6000, 0}, {7000, 7000, 1}};
    line.Marked = 1;
    AddFixedText(2, 8000, 8000, 9000, 8500, 1);
    TBMObject &lone = Job().Items(Job().Count() - 1);
    lone.Marked = 1; // a character without its header

    AlignMarkedToPlate(Job(), PlateAlignment::Left);
    EXPECT_EQ(header.XL, 500);
    EXPECT_EQ(Job().Items(2).XL, 500);
    // The characters are 1000 wide and stood at 2000 and 3000. The text moves by -1500 as one, so
    // the second arrives at 1500 and is not pushed against the margin itself.
    EXPECT_EQ(Job().Items(3).XL, 1500);
    EXPECT_TRUE(Job().Items(2).Points.empty()) << "characters are rebuilt by the painter";
    EXPECT_EQ(line.XL, 500);
    EXPECT_EQ(line.Points[0].X, 500);
    // The line moves by 500 - 6000 = -5500, which takes its second point from 7000 to 1500.
    EXPECT_EQ(line.Points[1].X, 1500);
    // A member moves only together with its header, so a character marked alone stays where it is.
    EXPECT_EQ(lone.XL, 8000);
}

// A grouped text and barcode (and that group grouped once more with a
// rectangle) move as one: the header, the text's letters and its own
// header, the barcode, by the same offset.
TEST_F(ObjectCommands, PlateAlignmentMovesEveryObjectOfAGroupOnce)
{
    const PlateAlignment alignments[] = {PlateAlignment::Left,   PlateAlignment::Right,
                                         PlateAlignment::Top,    PlateAlignment::Bottom,
                                         PlateAlignment::Middle, PlateAlignment::Center};
    for (const bool nested : {false, true}) {
        for (const PlateAlignment alignment : alignments) {
            SCOPED_TRACE(testing::Message() << "nested " << nested << " alignment " << int(alignment));
            // Everything is built again for each alignment, so that each one starts from the same
            // places.
            test::NewEditor(20000, 10000);
            SetMargins(500, 700, 300, 400);
            AddFixedText(1, 2000, 2000, 4000, 2500, 2);
            TBMObject &code = AddRect(6000, 3000, 9000, 4500);
            code.Kind = ObjectKind::DataHeader;
            // The barcode has group 2, its own number beside the text's group 1, because a data
            // header stands for a group.
            code.Group = 2;
            code.TextFlags.Include(1);
            code.FontType = FontKind::Barcode;
            code.AddLine(QStringLiteral("12345"));
            ObjectSelection->MarkAll();
            ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
            if (nested) {
                AddRect(10000, 5000, 11000, 6000);
                ObjectSelection->MarkAll();
                ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
            }
            ASSERT_TRUE(GroupInvariantViolations(Job()).isEmpty());
            // Grouping appends its header, so the last object is the outermost group, nested or
            // not.
            const TBMObject &outer = Job().Items(Job().Count() - 1);
            ASSERT_EQ(outer.Kind, ObjectKind::DataHeader);
            for (int i = 1; i < Job().Count(); ++i)
                Job().Items(i).Marked = 1;

            // A copy of the values before the move. The objects are changed in place, so a
            // reference such as outer shows only the new ones.
            struct Place {
                std::int32_t xl, yl, xr, yr, uxl, uyl, ax, ay;
            };
            auto placeOf = [](const TBMObject &o) {
                return Place{o.XL, o.YL, o.XR, o.YR, o.UXL, o.UYL, o.AnchorX, o.AnchorY};
            };
            std::vector<Place> before;
            for (int i = 1; i < Job().Count(); ++i)
                before.push_back(placeOf(Job().Items(i)));
            const Place outerBefore = placeOf(outer);

            AlignMarkedToPlate(Job(), alignment);

            // The offset is read from the outermost header, and every object is then held to it. A
            // member reached both directly and through its inner group would show twice the
            // offset.
            const std::int32_t dx = outer.XL - outerBefore.xl;
            const std::int32_t dy = outer.YL - outerBefore.yl;
            switch (alignment) {
            case PlateAlignment::Left: EXPECT_EQ(outer.XL, 500); break;
            case PlateAlignment::Right: EXPECT_EQ(outer.XR, 19300); break;
            case PlateAlignment::Top: EXPECT_EQ(outer.YL, 300); break;
            case PlateAlignment::Bottom: EXPECT_EQ(outer.YR, 9600); break;
            // Middle and Center move along one axis only, so the sum is zero just when nothing
            // moved at all.
            default: EXPECT_NE(dx + dy, 0); break;
            }
            for (int i = 1; i < Job().Count(); ++i) {
                const TBMObject &o = Job().Items(i);
                const Place &b = before[std::size_t(i - 1)];
                EXPECT_EQ(o.XL - b.xl, dx) << i;
                EXPECT_EQ(o.XR - b.xr, dx) << i;
                EXPECT_EQ(o.UXL - b.uxl, dx) << i;
                EXPECT_EQ(o.AnchorX - b.ax, dx) << i;
                EXPECT_EQ(o.YL - b.yl, dy) << i;
                EXPECT_EQ(o.YR - b.yr, dy) << i;
                EXPECT_EQ(o.UYL - b.uyl, dy) << i;
                EXPECT_EQ(o.AnchorY - b.ay, dy) << i;
            }
        }
    }
}

// ---- order ----

TEST_F(ObjectCommands, SendToBackAndBringToFront)
{
    TBMObject &a = AddRect(0, 0, 1, 1), &b = AddRect(0, 0, 2, 2), &c = AddRect(0, 0, 3, 3), &d = AddRect(0, 0, 4, 4);
    MarkOnly({&c, &d});
    SendMarkedToBack(Job());
    // Marked objects are taken in list order and each goes to index 1, right behind the plate. So
    // c goes first, d then goes in front of it, and the two end up in reverse order.
    EXPECT_EQ(&Job().Items(1), &d);
    EXPECT_EQ(&Job().Items(2), &c);
    EXPECT_EQ(&Job().Items(3), &a);
    EXPECT_EQ(&Job().Items(4), &b);
    EXPECT_TRUE(test::MarkedIndices().empty());

    MarkOnly({&d, &a});
    BringMarkedToFront(Job());
    EXPECT_EQ(&Job().Items(1), &c);
    EXPECT_EQ(&Job().Items(2), &b);
    // Here each marked object goes to the end in list order, d and then a, so they keep their
    // order among themselves. Comparing addresses shows that the objects are moved in the list and
    // not copied.
    EXPECT_EQ(&Job().Items(3), &d);
    EXPECT_EQ(&Job().Items(4), &a);
}

// ---- conversion and mirrors ----

TEST_F(ObjectCommands, TextToGraphicAfterAlignmentRebuildsPointsFirst)
{
    TEngrave engine;
    EngraveEngine = &engine;
    TBMObject &a = AddRect(1000, 1000, 3000, 2000);
    TBMObject &b = AddRect(4000, 3000, 5000, 5000);
    MarkOnly({&a, &b});
    // The heights differ, 1000 and 2000, so after the alignment both start at y = 0 and end at
    // 1000 and 2000. The line made from them has to span 1000 to 5000 across and 0 to 2000 down.
    AlignMarkedToPlate(Job(), PlateAlignment::Top); // empties the rectangles' points
    // The test means something only if the points are gone at this stage: the conversion has to
    // build them again from the moved frames.
    ASSERT_TRUE(a.Points.empty());
    ASSERT_TRUE(ConvertMarkedToPolyline(Job()));
    ASSERT_EQ(Job().Count(), 2);
    const TBMObject &line = Job().Items(1);
    EXPECT_EQ(line.Kind, ObjectKind::Polyline);
    EXPECT_TRUE(line.Marked);
    EXPECT_EQ(line.XL, 1000);
    EXPECT_EQ(line.YL, 0);
    EXPECT_EQ(line.XR, 5000);
    EXPECT_EQ(line.YR, 2000);
    // Two rectangles bring at least four corners each. Every outline starts with its own flag 0,
    // so there must be two starts or more, otherwise a stroke would join the rectangles.
    ASSERT_GE(line.PointCount(), 8);
    int penUps = 0;
    for (const TPolyPoint &p : line.Points) {
        EXPECT_GE(p.X, 1000);
        EXPECT_LE(p.X, 5000);
        penUps += p.Flag == 0;
    }
    EXPECT_GE(penUps, 2);
    // The engine is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    EngraveEngine = nullptr;
}

TEST_F(ObjectCommands, ConversionWithNothingMarkedDoesNothing)
{
    AddRect(0, 0, 10, 10);
    // The rectangle is there but not marked. Both commands report false and must leave it a
    // rectangle.
    EXPECT_FALSE(ConvertMarkedToPolyline(Job()));
    EXPECT_FALSE(MirrorMarked(Job(), true));
    EXPECT_EQ(Job().Count(), 2);
    EXPECT_EQ(Job().Items(1).Kind, ObjectKind::Rectangle);
}

TEST_F(ObjectCommands, MirroredRectangleIsAPolylineMirroredInItsBounds)
{
    TEngrave engine;
    EngraveEngine = &engine;
    for (bool horizontal : {true, false}) {
        test::NewEditor(20000, 10000);
        TBMObject &r = AddRect(1000, 1000, 3000, 2000);
        r.Points = {{1000, 1000, 0}, {1500, 1000, 1}, {3000, 2000, 1}};
        r.Kind = ObjectKind::Polyline; // keeps these points through the repaint
        r.Marked = 1;
        ASSERT_TRUE(MirrorMarked(Job(), horizontal));
        ASSERT_EQ(Job().Count(), 2);
        const TBMObject &line = Job().Items(1);
        ASSERT_EQ(line.PointCount(), 3);
        if (horizontal) {
            // A point is mirrored within the object's own bounds: left plus right less x, so 1000
            // + 3000 - 1500 = 2500, and Y stays. The vertical mirror does the same with top plus
            // bottom, 1000 + 2000 - 1000 = 2000.
            EXPECT_EQ(line.Points[1].X, 1000 + 3000 - 1500);
            EXPECT_EQ(line.Points[1].Y, 1000);
        } else {
            EXPECT_EQ(line.Points[1].X, 1500);
            EXPECT_EQ(line.Points[1].Y, 1000 + 2000 - 1000);
        }
    }
    EngraveEngine = nullptr;
}

// The letters of an engraving text laid out taller than the font (a
// vertical stretch) keep their drawn strokes in every command that takes
// their points: conversion to a line, Mirror, and the drawn points weld,
// hatch and curve optimisation start from. The points are already at the
// letters' height; only the stretch along the text applies.
TEST_F(ObjectCommands, CommandsTakingPointsKeepTheHeightOfEngravingLetters)
{
    TEngrave engine;
    EngraveEngine = &engine;
    enum class Way { Conversion, Mirror, DrawnPoints };
    struct Case {
        const char *what;
        Way way;
    } cases[] = {{"Text to graphic", Way::Conversion}, {"Mirror", Way::Mirror}, {"weld's points", Way::DrawnPoints}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        test::NewEditor(20000, 10000);
        // The letter as its text's layout left it, alone (the conversion
        // draws the job first, which would lay a text out again).
        TBMObject &letter = AddRect(1000, 1000, 3000, 4000);
        letter.Kind = ObjectKind::Character;
        letter.TrueType = 0;
        letter.AddLine(QStringLiteral("I"));
        letter.ScaleX = 1.0;
        // The factor is already contained in the points below. Applied once more from the top
        // edge, it would put the foot at 1000 + 3000 * 2.5 = 8500 instead of 4000.
        letter.ScaleY = 2.5;
        // A stroke from the top of the letter's frame to its foot.
        letter.Points = {{2000, 1000, 0}, {2000, 4000, 1}};
        letter.Marked = 1;
        std::vector<TPolyPoint> points;
        if (k.way == Way::DrawnPoints) {
            points = DrawnOwnPoints(letter, Job());
        } else {
            // The mirror used here is the horizontal one, which leaves Y alone, so all three ways
            // can be held to the same heights.
            ASSERT_TRUE(k.way == Way::Mirror ? MirrorMarked(Job(), true) : ConvertMarkedToPolyline(Job()));
            // The two commands leave their result as the last object of the job, while
            // DrawnOwnPoints hands the points back directly.
            const TBMObject &line = Job().Items(Job().Count() - 1);
            ASSERT_EQ(line.Kind, ObjectKind::Polyline);
            points = line.Points;
        }
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].Y, 1000);
        EXPECT_EQ(points[1].Y, 4000) << "the stroke ends at the letter's foot";
    }
    EngraveEngine = nullptr;
}

// A barcode, a variable text, a picture and a PDF object are drawn from
// their data, not from points: turned into a line they would leave an empty
// one. Mirroring and the conversion refuse them, alone or grouped, and
// change nothing; a group whose header took the barcode font type from the
// default object still mirrors.
TEST_F(ObjectCommands, MirrorAndConversionRefuseObjectsDrawnFromTheirData)
{
    TEngrave engine;
    EngraveEngine = &engine;
    enum Kind { Barcode, VariableText, Picture, Pdf };
    for (const bool grouped : {false, true}) {
        for (const Kind kind : {Barcode, VariableText, Picture, Pdf}) {
            for (const int command : {0, 1, 2}) { // mirror horizontally, vertically, convert
                SCOPED_TRACE(testing::Message() << "grouped " << grouped << " kind " << int(kind) << " command "
                                                << command);
                test::NewEditor(20000, 10000);
                // Kept as a pointer, since each kind is built in its own way and the object is
                // looked at again after the command. A refused command must leave this very object
                // in the job.
                TBMObject *made = nullptr;
                if (kind == Pdf) {
                    made = &AddPdf(6000, 3000, 9000, 4500, 0);
                } else {
                    made = &AddRect(6000, 3000, 9000, 4500);
                    if (kind == Picture) {
                        made->Kind = ObjectKind::Picture;
                    } else {
                        made->Kind = ObjectKind::DataHeader;
                        made->Group = 1;
                        // Include takes a bit number: bit 1 marks a fixed text, which the barcode
                        // is here, and bit 0 a variable one. Pictures and PDF objects stay in
                        // group 0 and need no flag.
                        made->TextFlags.Include(kind == Barcode ? 1 : 0);
                        made->FontType = kind == Barcode ? FontKind::Barcode : FontKind::Engraving;
                        made->AddLine(QStringLiteral("12345"));
                    }
                }
                if (grouped) {
                    AddRect(1000, 1000, 2000, 2000);
                    ObjectSelection->MarkAll();
                    // Puts the object beside a plain rectangle under a new header. The rectangle
                    // alone could be converted, so the refusal has to come from looking at each
                    // member of the group.
                    ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
                }
                for (int i = 1; i < Job().Count(); ++i)
                    Job().Items(i).Marked = 1;
                const int count = Job().Count();
                const std::uint8_t madeKind = made->Kind;
                const std::int32_t fontType = made->FontType;

                // The same test can be asked beforehand, and it has to agree with what the
                // commands then do.
                EXPECT_TRUE(MarkedHaveObjectsDrawnFromData(Job()));
                const bool done = command == 2 ? ConvertMarkedToPolyline(Job()) : MirrorMarked(Job(), command == 0);
                EXPECT_FALSE(done);
                // Checked before the object is read through made: with a different count the
                // pointer might no longer be good.
                ASSERT_EQ(Job().Count(), count);
                EXPECT_EQ(made->Kind, madeKind);
                EXPECT_EQ(made->FontType, fontType);
                EXPECT_EQ(made->XL, 6000);
                EXPECT_EQ(made->XR, 9000);
                // Only these two kinds were given a line of text above.
                if (kind == Barcode || kind == VariableText)
                    EXPECT_EQ(made->Lines, QStringList{QStringLiteral("12345")});
                for (int i = 1; i < Job().Count(); ++i)
                    EXPECT_NE(Job().Items(i).Kind, ObjectKind::Polyline) << i;
            }
        }
    }

    // A text grouped with a rectangle under a header that carries the
    // barcode font type still mirrors into one line with points.
    test::NewEditor(20000, 10000);
    // The header that grouping makes below takes its font type from this object. It then looks
    // like a barcode, although no barcode is in the group.
    if (DefaultObject)
        DefaultObject->FontType = FontKind::Barcode;
    AddFixedText(1, 2000, 2000, 4000, 2500, 2);
    Job().Items(2).Points = {{2000, 2000, 0}, {3000, 2500, 1}};
    Job().Items(2).Kind = ObjectKind::Polyline; // keeps its points through the repaint
    AddRect(6000, 3000, 9000, 4500);
    ObjectSelection->MarkAll();
    ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    // The header of a plain group has to be told from a real barcode, so its font type alone must
    // not lead to a refusal.
    EXPECT_FALSE(MarkedHaveObjectsDrawnFromData(Job()));
    ASSERT_TRUE(MirrorMarked(Job(), true));
    // Text, rectangle and both headers are replaced by a single line, which leaves the plate and
    // that line.
    ASSERT_EQ(Job().Count(), 2);
    EXPECT_EQ(Job().Items(1).Kind, ObjectKind::Polyline);
    EXPECT_GE(Job().Items(1).PointCount(), 2);
    EngraveEngine = nullptr;
}

// ---- property toolbar and stamp ----

TEST_F(ObjectCommands, LineWidthChoiceNeedsEqualToolWidths)
{
    EXPECT_EQ(LineWidthChoiceText(0), QStringLiteral("0.10"));
    EXPECT_EQ(LineWidthChoiceText(6), QStringLiteral("1.50"));
    TBMObject &a = AddRect(0, 0, 1, 1), &b = AddRect(0, 0, 1, 1);
    a.EngraveParams.TOOLWIDTH = b.EngraveParams.TOOLWIDTH = 30;
    MarkOnly({&a, &b});
    EXPECT_TRUE(ApplyLineWidthChoice(Job(), 6));
    // The list shows millimetres and the objects hold hundredths: entry 6 reads 1.50 and gives
    // 150.
    EXPECT_EQ(a.EngraveParams.TOOLWIDTH, 150);
    EXPECT_EQ(b.EngraveParams.TOOLWIDTH, 150);
    // With 150 and 20 the marked objects no longer agree. The choice is then refused for all of
    // them, and neither width changes.
    b.EngraveParams.TOOLWIDTH = 20;
    EXPECT_FALSE(ApplyLineWidthChoice(Job(), 7));
    EXPECT_EQ(a.EngraveParams.TOOLWIDTH, 150);
    EXPECT_EQ(b.EngraveParams.TOOLWIDTH, 20);
}

TEST_F(ObjectCommands, ColourChoices)
{
    TBMObject &a = AddRect(0, 0, 1, 1);
    TBMObject &bar = AddRect(0, 0, 1, 1);
    // The font type is what makes this object count as a barcode, which has two further colours of
    // its own for the bars and their background.
    bar.FontType = FontKind::Barcode;
    TBMObject &other = AddRect(0, 0, 1, 1);
    other.LineColor = 0x123456;
    MarkOnly({&a, &bar});

    ApplyColorChoice(Job(), 7); // "rot"
    for (TBMObject *o : {&a, &bar}) {
        // Red is the lowest byte of a colour value. The copies of the line and fill colours are
        // set along with them, so the two never disagree after a choice.
        EXPECT_EQ(o->LineColor, 0x0000FF);
        EXPECT_EQ(o->FillColor, 0x0000FF);
        EXPECT_EQ(o->LineColorCopy, 0x0000FF);
        EXPECT_EQ(o->FillColorCopy, 0x0000FF);
    }
    EXPECT_EQ(bar.BarColor, 0x0000FF);
    EXPECT_EQ(bar.BarBackColor, 0x0000FF);
    EXPECT_EQ(other.LineColor, 0x123456);

    ApplyColorChoice(Job(), kColorChoiceCutOut); // "Durchbruch"
    EXPECT_EQ(a.EngraveMode, 3);
    // This entry sets the engraving mode and a colour of its own, whereas the next one changes the
    // mode only.
    EXPECT_EQ(a.LineColor, 0x800000);
    ApplyColorChoice(Job(), 3); // "Rahmen" keeps the colours
    EXPECT_EQ(a.EngraveMode, 2);
    EXPECT_EQ(a.LineColor, 0x800000);
    ApplyColorChoice(Job(), 16);
    EXPECT_EQ(a.UseLineColor, 1);
    // Entries 15 and 16 do not touch the colours themselves. Entry 16 leaves only the line colour
    // in use, and entry 15 switches the fill colour on again.
    EXPECT_EQ(a.UseFillColor, 0);
    ApplyColorChoice(Job(), 15);
    EXPECT_EQ(a.UseFillColor, 1);

    // With nothing marked, a choice must not fall back on the objects marked last, so the colour
    // of a stays.
    MarkOnly({});
    ApplyColorChoice(Job(), 5);
    EXPECT_EQ(a.LineColor, 0x800000);
    EXPECT_TRUE(IsColorChoiceSeparator(4));
    EXPECT_TRUE(IsColorChoiceSeparator(14));
    EXPECT_FALSE(IsColorChoiceSeparator(5));
}

TEST_F(ObjectCommands, StampFormatWhitensObjectsAndLeavesOptions)
{
    TProgramOption options;
    options.BorderCol = 0x111111;
    options.FillCol = 0x222222;
    // The options are a local of this test, so the global pointer is set back to null at the end.
    ProgramOptions = &options;
    TBMObject &a = AddRect(0, 0, 1, 1);
    AddFixedText(1, 0, 0, 100, 100, 2);
    a.Marked = 1;
    ConvertToStampFormat(Job());
    // Only the rectangle was marked, yet the texts turn white as well: the command works on the
    // whole job and takes the marks away.
    for (int i = 1; i < Job().Count(); ++i) {
        EXPECT_EQ(Job().Items(i).LineColor, 0xFFFFFF);
        EXPECT_EQ(Job().Items(i).FillColor, 0xFFFFFF);
        EXPECT_FALSE(Job().Items(i).Marked);
    }
    EXPECT_EQ(Job().PrinterLayout.Orientation, 1);
    EXPECT_EQ(Job().MaterialType, 2);
    EXPECT_EQ(Job().MaterialColor, 2);
    // The colours preset in the options stay, so objects drawn later in another job are not white
    // because of this one.
    EXPECT_EQ(options.BorderCol, 0x111111);
    EXPECT_EQ(options.FillCol, 0x222222);
    ProgramOptions = nullptr;
}

TEST_F(ObjectCommands, TextHeightFollowsTheLocale)
{
    // A default QLocale is a copy of the current default, which is put back at the end so that
    // later tests read numbers as before.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::int32_t h = 0;
    EXPECT_TRUE(ParseTextHeight(QStringLiteral("12,5"), h));
    EXPECT_EQ(h, 1250);
    // The point is accepted beside the German comma. 0.125 times 100 is 12.5, which goes to the
    // even 12.
    EXPECT_TRUE(ParseTextHeight(QStringLiteral("0.125"), h)); // halves to even
    EXPECT_EQ(h, 12);
    h = 77;
    EXPECT_FALSE(ParseTextHeight(QStringLiteral("zehn"), h));
    EXPECT_FALSE(ParseTextHeight(QString(), h));
    // Text that is no number, or no text at all, leaves the caller's value as it was, so a failed
    // entry cannot set a height of 0.
    EXPECT_EQ(h, 77);
    QLocale::setDefault(saved);
}

// ---- popup menu and text on a circle ----

TEST_F(ObjectCommands, PopupEnablingTable)
{
    TBMObject &fixed1 = AddFixedText(1, 0, 0, 100, 100, 1);
    TBMObject &fixed2 = AddFixedText(2, 0, 0, 100, 100, 1);
    TBMObject &variable = AddFixedText(3, 0, 0, 100, 100, 1);
    // Replaces the flags the builder set, so the fixed bit is gone and only the variable one
    // remains.
    variable.TextFlags = TTextFlags{1};
    TBMObject &pdf = AddPdf(0, 0, 100, 100, 0);
    // The PDF object carries the fixed bit too and is also a data header. The row that marks it
    // makes sure that it is still offered as a PDF and not as a text.
    pdf.TextFlags.Include(1);
    TBMObject &rect = AddRect(0, 0, 10, 10);

    struct Case {
        std::vector<std::int32_t> groups; // texts marked with their groups
        std::vector<TBMObject *> loose;
        bool cut, text, vtext, pdf;
    };
    // Editing is offered only if all marked objects are of one sort: two fixed texts together
    // still count, but a text with a rectangle leaves nothing beyond cut, copy and delete.
    const Case cases[] = {
        {{}, {}, false, false, false, false},
        {{3}, {}, true, false, true, false},
        {{1, 2}, {}, true, true, false, false},
        {{1}, {}, true, true, false, false},
        {{}, {&pdf}, true, false, false, true},
        {{}, {&rect}, true, false, false, false},
        {{1}, {&rect}, true, false, false, false},
    };
    for (const Case &c : cases) {
        MarkOnly({});
        for (std::int32_t g : c.groups)
            MarkGroup(g);
        for (TBMObject *o : c.loose)
            o->Marked = 1;
        const TObjectPopupState s = ObjectPopupState(Job(), false, false);
        // The loop runs by reference, so the distance of c from the start of the array is its row
        // number for the messages.
        const int row = int(&c - cases);
        EXPECT_EQ(s.CutCopyDelete, c.cut) << row;
        EXPECT_EQ(s.TextEdit, c.text) << row;
        EXPECT_EQ(s.VariableTextEdit, c.vtext) << row;
        EXPECT_EQ(s.PdfEdit, c.pdf) << row;
        EXPECT_FALSE(s.Paste);
    }
    // Either of the two flags is enough to offer Paste, even with nothing marked.
    EXPECT_TRUE(ObjectPopupState(Job(), true, false).Paste);
    EXPECT_TRUE(ObjectPopupState(Job(), false, true).Paste);
    (void)fixed1;
    (void)fixed2;
}

TEST_F(ObjectCommands, TextToCircleTargets)
{
    AddFixedText(1, 0, 0, 100, 100, 2);
    AddFixedText(2, 0, 0, 100, 100, 2);
    TBMObject &line = AddRect(0, 0, 10, 10);
    line.Kind = ObjectKind::Polyline;
    std::int32_t g = -1;
    MarkGroup(1);
    MarkGroup(2);
    // The result is a code. Two marked texts and a lone polyline give different nonzero ones, so
    // the caller can tell the cases apart.
    EXPECT_EQ(TextToCircleTarget(Job(), g), 223);
    MarkOnly({&line});
    EXPECT_EQ(TextToCircleTarget(Job(), g), 6);
    MarkOnly({});
    MarkGroup(2);
    EXPECT_EQ(TextToCircleTarget(Job(), g), 0);
    // Only a single marked text gives 0, and its group number then comes back through g. The start
    // value of -1 makes sure that the 2 was really written by the call.
    EXPECT_EQ(g, 2);
}

} // namespace
} // namespace lx
