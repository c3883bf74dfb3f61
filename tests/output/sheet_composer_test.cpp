/*
 * Composes sheets from a small job and checks the copies placed on them. A typical test sets the
 * job, options or global state, chooses the range of copies with Page and calls BuildPageCopies,
 * which adds generated objects to the job, paints them or runs the machine passes, and removes
 * them again. Results are therefore read from what the fixture captured at painting, from a hook
 * that runs during the build, or from the pixels of an image. Paint flags, sheet targets and hooks
 * are shared state, so tests that change them midway put them back. Further tests cover the choice
 * of a text line for a copy and the lookup and loading of variable pictures.
 */
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "output/output_device.h"
#include "output/sheet_fixture.h"
#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "text_test_font.h"
#include "texts/variable_fields.h"
#include "texts/variable_text_fill.h"

namespace lx::test {
namespace {

class SheetComposerTest : public SheetFixture {};

TEST_F(SheetComposerTest, LoadLayoutSwapsSizesCountsAndOffsetsButNotBorders)
{
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.XOffset = 11;
    l.YOffset = 22;
    struct Case {
        std::uint8_t kind;
        bool turned;
    };
    // Kind 0 stands upright and kinds 3 and 5 are turned. Turning exchanges width with length,
    // across with down and the X offset with the Y offset, while borders and gaps must come
    // through unswapped, which the expectations below check against the same constants for the
    // three kinds.
    for (const Case c : {Case{0, false}, Case{3, true}, Case{5, true}}) {
        SCOPED_TRACE(int(c.kind));
        l.Orientation = c.kind;
        LoadLayout(SheetMatrix);
        const TMatrixObj &m = SheetMatrix;
        EXPECT_EQ(m.SheetWidth, c.turned ? l.MaterialLength : l.MaterialWidth);
        EXPECT_EQ(m.SheetLength, c.turned ? l.MaterialWidth : l.MaterialLength);
        EXPECT_EQ(m.CopiesAcross, c.turned ? CountPlatesDown(*CurrentJob) : CountPlatesAcross(*CurrentJob));
        EXPECT_EQ(m.CopiesDown, c.turned ? CountPlatesAcross(*CurrentJob) : CountPlatesDown(*CurrentJob));
        EXPECT_EQ(m.XOffset, c.turned ? 22 : 11);
        EXPECT_EQ(m.YOffset, c.turned ? 11 : 22);
        EXPECT_EQ(m.LeftBorder, Left);
        EXPECT_EQ(m.TopBorder, Top);
        EXPECT_EQ(m.ColumnGap, ColGap);
        EXPECT_EQ(m.RowGap, RowGap);
        // Loading also writes to the job: SendOrientation takes over the layout's kind, so the
        // call is no mere read.
        EXPECT_EQ(CurrentJob->SendOrientation, c.kind);
    }
    // Back to the upright kind, to tie the counts to fixed numbers: the tests below rely on 3
    // plates across and 2 down when they work out cells.
    l.Orientation = 0;
    LoadLayout(SheetMatrix);
    EXPECT_EQ(SheetMatrix.CopiesAcross, 3);
    EXPECT_EQ(SheetMatrix.CopiesDown, 2);
}

TEST_F(SheetComposerTest, StripLayoutLaysTheRunOutInOneRowOrColumn)
{
    // The run's end is not counted in: 9 - 4 = 5 copies. They lie side by side when upright and
    // one below the other when turned, and the other direction gets a count of 1.
    SheetRunState().ModuleRunStart = 4;
    SheetRunState().ModuleRunEnd = 9;
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    l.Orientation = 0;
    LoadStripLayout(SheetMatrix);
    EXPECT_EQ(SheetMatrix.CopiesAcross, 5);
    EXPECT_EQ(SheetMatrix.CopiesDown, 1);
    l.Orientation = 5;
    LoadStripLayout(SheetMatrix);
    EXPECT_EQ(SheetMatrix.CopiesAcross, 1);
    EXPECT_EQ(SheetMatrix.CopiesDown, 5);
    EXPECT_EQ(SheetMatrix.SheetWidth, l.MaterialLength);
}

TEST_F(SheetComposerTest, SixCopiesLandInTheirCellsWithTheirRowsAndGroupsAndLeaveTheJobAsItWas)
{
    // The copies are added to the job itself for the time of the build, so the snapshot taken here
    // is compared at the end to show that the build removed them and restored what it changed.
    const std::string before = Snapshot(*CurrentJob);
    Page(1, 6);
    EXPECT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
    ASSERT_EQ(paints, 1);
    const auto rects = CapturedOfKind(ObjectKind::Rectangle);
    const auto texts = CapturedOfKind(ObjectKind::DataHeader);
    ASSERT_EQ(rects.size(), 6u);
    ASSERT_EQ(texts.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k + 1);
        // Copies fill a row of 3 before the next row starts. For k = 4, the fifth copy, this gives
        // column 1 and row 1, and its rectangle begins at 500 + CellX(1), 500 being the source's
        // own left edge.
        const int col = k % 3, row = k / 3;
        EXPECT_EQ(rects[k]->XL, 500 + CellX(col));
        EXPECT_EQ(rects[k]->YL, 500 + CellY(row));
        EXPECT_EQ(rects[k]->XR, 1500 + CellX(col));
        EXPECT_EQ(texts[k]->XL, 2000 + CellX(col));
        EXPECT_EQ(texts[k]->YR, 2500 + CellY(row));
        EXPECT_EQ(texts[k]->Lines, QStringList{QStringLiteral("Zeile %1").arg(k + 1)});
        // g = 1: the copy of group 1 for copy i is 1 + 1 x i.
        EXPECT_EQ(texts[k]->Group, 1 + (k + 1));
        // Group 0 means ungrouped and has to stay 0; numbering it like the text's group would tie
        // single rectangles together.
        EXPECT_EQ(rects[k]->Group, 0);
        EXPECT_FALSE(texts[k]->TextFlags.Has(0)); // filled in: no longer variable
    }
    EXPECT_EQ(Snapshot(*CurrentJob), before);
    // The matrix's last index has to follow the shrunken job, or it would point past the end once
    // the copies are gone.
    EXPECT_EQ(SheetMatrix.LastIndex, CurrentJob->Count() - 1);
}

TEST_F(SheetComposerTest, StartLabelLeavesTheFirstCellsEmpty)
{
    // Page still asks for copies 1 to 6, but copies 1 and 2 fall before the start label and
    // produce no objects. Copies 3 to 6 remain, hence 4 rectangles, and each keeps the cell of its
    // own number.
    SheetRunState().StartLabelNo = 3;
    Page(1, 6);
    BuildPageCopies(SheetMatrix);
    const auto rects = CapturedOfKind(ObjectKind::Rectangle);
    const auto texts = CapturedOfKind(ObjectKind::DataHeader);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0]->XL, 500 + CellX(2)); // copy 3 in cell 3
    EXPECT_EQ(rects[0]->YL, 500 + CellY(0));
    EXPECT_EQ(rects[1]->XL, 500 + CellX(0));
    EXPECT_EQ(rects[1]->YL, 500 + CellY(1));
    // The fields count from the first label printed: the empty cells in
    // front are no labels.
    EXPECT_EQ(texts[0]->Lines.first(), QStringLiteral("Zeile 1"));
    EXPECT_EQ(texts[1]->Lines.first(), QStringLiteral("Zeile 2"));
}

TEST_F(SheetComposerTest, LabelOrderOneFillsDownFirst)
{
    options->LabelOrderInMatrix = 1;
    Page(1, 3);
    BuildPageCopies(SheetMatrix);
    const auto rects = CapturedOfKind(ObjectKind::Rectangle);
    ASSERT_EQ(rects.size(), 3u);
    // With 2 rows, copy 2 goes below copy 1 and copy 3 opens the second column. In the default
    // order copy 2 would stand at column 1, row 0.
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {1, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rects[k]->XL, 500 + CellX(cells[k].first)) << k;
        EXPECT_EQ(rects[k]->YL, 500 + CellY(cells[k].second)) << k;
    }
}

TEST_F(SheetComposerTest, CancelAfterTheThirdCopyPaintsNothingAndLeavesTheJobUnchanged)
{
    const std::string before = Snapshot(*CurrentJob);
    std::vector<std::int32_t> done;
    // The hook runs after a copy is finished and raises the cancel flag in the middle of the
    // build. Copy 4 must not start, so the list ends at 3, and the half-composed page is not
    // painted although three copies were ready.
    SheetComposerHooks().CopyDone = [&](std::int32_t copy) {
        done.push_back(copy);
        if (copy == 3)
            OutputState().OutputCancelled = true;
    };
    Page(1, 6);
    EXPECT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Cancelled);
    EXPECT_EQ(done, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(Snapshot(*CurrentJob), before);
}

TEST_F(SheetComposerTest, AFailingFieldStillRemovesEverythingAdded)
{
    const std::string before = Snapshot(*CurrentJob);
    // The text names a column that is no number: the expansion throws.
    CurrentJob->Items(2).SetLine(1, QStringLiteral("@#TLCx#@"));
    // The reference is taken after the text was altered, because the build has to return the job
    // to the state it was given, not to the fixture's original one.
    const std::string broken = Snapshot(*CurrentJob);
    Page(1, 6);
    EXPECT_THROW(BuildPageCopies(SheetMatrix), FieldNumberError);
    EXPECT_EQ(Snapshot(*CurrentJob), broken);
    // Shows that the snapshot does see the altered line; if both were equal, the comparison above
    // would prove nothing about that text.
    EXPECT_NE(before, broken);
}

TEST_F(SheetComposerTest, GroupsOfCopiesAreSixtyFourBitAndFallBackToThePageIndex)
{
    TBMObject &text = CurrentJob->Items(2);
    // By the usual rule copy 3 would need 1e9 + 1e9 x 3 = 4e9, above the 32-bit limit of
    // 2147483647. The product has to be formed in 64 bits for the overflow to be noticed at all.
    text.Group = 1'000'000'000; // g x i passes 32 bits from copy 2 on
    Page(3, 4);
    BuildPageCopies(SheetMatrix);
    const auto texts = CapturedOfKind(ObjectKind::DataHeader);
    ASSERT_EQ(texts.size(), 2u);
    // Past 32 bits the index counts from the page's first copy: copy 3 is
    // 1e9 + 1e9 x 1; copy 4 would need 3e9 even so and keeps its group.
    EXPECT_EQ(texts[0]->Group, 2'000'000'000);
    // What counts is that the two copies do not share a group and that no number wraps to a
    // negative one; a shared group would join the letters of two labels.
    EXPECT_NE(texts[0]->Group, texts[1]->Group);
    EXPECT_GT(texts[1]->Group, 0);
}

TEST_F(SheetComposerTest, PageOnAnImageShowsTheCopiesAtTheirPixels)
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPaintCanvas canvas(image, CanvasKind::Other);
    // A target takes both steps: the canvas is entered here and the flag below selects it. The
    // canvas refers to the local image, so the pixels can be read after the build.
    SheetTargets().RasterBitmap = &canvas;
    PaintFlags.MatrixToRasterBitmap = true;
    ScreenFactors.ScaleFactor = 0.01; // one pixel per millimetre
    ScreenFactors.OriginX = 0;
    ScreenFactors.OriginY = 0;
    CurrentJob->Items(2).TextFlags.Exclude(0); // the text draws nothing here
    CurrentJob->Items(2).Lines.clear();
    Page(1, 6);
    EXPECT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
    PaintFlags.MatrixToRasterBitmap = false;
    EXPECT_EQ(paints, 0); // the raster bitmap, not the surface
    for (int k = 0; k < 6; ++k) {
        const int col = k % 3, row = k / 3;
        // Centre of the rectangle copy, and a point of the cell outside it.
        const int cx = (1000 + CellX(col)) / 100, cy = (1000 + CellY(row)) / 100;
        EXPECT_EQ(image.pixelColor(cx, cy), QColor(Qt::red)) << k;
        EXPECT_EQ(image.pixelColor((3500 + CellX(col)) / 100, cy), QColor(Qt::white)) << k;
    }
    // The source rectangle itself is not painted at the plate's place.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(SheetComposerTest, TheSurfaceDrawsOnlyWhenNoTargetFlagIsSet)
{
    QImage image(10, 10, QImage::Format_RGB32);
    TPaintCanvas marker(image, CanvasKind::Other);
    SheetTargets().MarkerBitmap = &marker;
    // A canvas entered in the targets has no effect by itself: without a flag the surface is still
    // chosen.
    EXPECT_EQ(&SheetTargetCanvas(SheetMatrix), PainterHooks.SurfaceCanvas());
    PaintFlags.MatrixToMarkerBitmap = true;
    EXPECT_EQ(&SheetTargetCanvas(SheetMatrix), &marker);
    // The first flag set decides, even if its target has no canvas. The result is then a null
    // canvas, not the marker's, so callers have to be ready for one that draws nothing.
    PaintFlags.MatrixToGraphicCanvas = true; // earlier in the order, without a canvas
    EXPECT_TRUE(SheetTargetCanvas(SheetMatrix).IsNull());
}

TEST_F(SheetComposerTest, MachineOutputPaintsNothingAndRunsThePasses)
{
    int passes = 0;
    std::size_t copiesSeen = 0;
    // The passes run while the generated copies are still in the job. Counting them here shows
    // that machine output sees all 6 rectangles, whereas after the build the job is back to its
    // old count.
    SheetComposerHooks().MachinePasses = [&] {
        ++passes;
        copiesSeen = std::count_if(CurrentJob->Objects().begin(), CurrentJob->Objects().end(),
                                   [](const auto &o) { return o->Generated && o->Kind == ObjectKind::Rectangle; });
    };
    const int count = CurrentJob->Count();
    PaintFlags.MachineOutputActive = true;
    Page(1, 6);
    EXPECT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
    PaintFlags.MachineOutputActive = false;
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(copiesSeen, 6u);
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(CurrentJob->Count(), count);
}

// A pending global counter action belongs to the print that asked for it:
// a machine output composed after it leaves the counters as they are.
TEST_F(SheetComposerTest, MachineOutputTakesNoCounterActionAPrintLeft)
{
    // Hides the fixture's options of the same name for this test. ProgramOptions points to this
    // local object during the build and must be set back before the function returns, or it would
    // dangle.
    TProgramOption options;
    TProgramOption *const before = ProgramOptions;
    ProgramOptions = &options;
    TGlobalCounterValues &counter = options.GlobalCounters[0];
    // The stored and running values differ, so a restore that was carried out would show as 100
    // instead of 104, and an increment would move the value as well.
    counter.StoredValue = 100;
    counter.RunningValue = 104;
    PaintFlags.GlobalCounterRestorePending = true;
    PaintFlags.GlobalCounterIncrementPending = true;
    PaintFlags.MachineOutputActive = true;
    Page(1, 6);
    EXPECT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
    PaintFlags.MachineOutputActive = false;
    ProgramOptions = before;
    EXPECT_EQ(counter.RunningValue, 104);
    // The requests are dropped and not merely put off; left standing, they would be carried out by
    // a later print that never asked for them.
    EXPECT_FALSE(PaintFlags.GlobalCounterRestorePending);
    EXPECT_FALSE(PaintFlags.GlobalCounterIncrementPending);
}

TEST_F(SheetComposerTest, LabelFramesFollowThePlateOutline)
{
    CurrentJob->Plate().EngraveBorder = 1;
    Page(1, 6);
    BuildPageCopies(SheetMatrix);
    // Frames are found by name, as their kind is the same as that of the job's own rectangles. The
    // pointers refer into captured, so nothing may be captured while they are in use.
    std::vector<const TBMObject *> frames;
    for (const TBMObject &o : captured)
        if (o.Name == QLatin1String("BORDERFRAME"))
            frames.push_back(&o);
    ASSERT_EQ(frames.size(), 6u); // gaps: one frame per copy
    // Index 4 is the fifth copy, in column 1 and row 1. The frame covers the plate from the cell's
    // corner, without the inset of 500 that the rectangle copies have.
    EXPECT_EQ(frames[4]->XL, CellX(1));
    EXPECT_EQ(frames[4]->YL, CellY(1));
    EXPECT_EQ(frames[4]->XR, CellX(1) + PlateW);
    EXPECT_EQ(frames[4]->Kind, ObjectKind::Rectangle);
}

// Whatever its font, the copy of a variable text on a printer, PDF or
// bitmap sheet is drawn: a TrueType text as its direct text, a text in an
// engraving font (or turned, or with TEXTRENDERTYPE 1) by characters of
// its own that spell the record.
TEST_F(SheetComposerTest, EveryVariableTextCopyOnASheetIsADirectTextOrItsCharacters)
{
    struct Case {
        const char *what;
        std::int32_t font;
        std::int32_t renderType;
        std::int32_t rotation;
        bool direct;
    };
    // A direct text needs three things together: a TrueType font, no rotation and render type 0.
    // Changing one of them, as the last two rows do, sends the text to single characters.
    const Case cases[] = {
        {"engraving font", FontKind::Engraving, 0, 0, false},
        {"engraving font, turned", FontKind::Engraving, 0, 450, false},
        {"engraving font, TEXTRENDERTYPE 1", FontKind::Engraving, 1, 0, false},
        {"TrueType", FontKind::TrueType, 0, 0, true},
        {"TrueType, turned", FontKind::TrueType, 0, 450, false},
        {"TrueType, TEXTRENDERTYPE 1", FontKind::TrueType, 1, 0, false},
    };
    // Pointers to members pair a flag with the canvas it selects, so one loop body can serve the
    // four targets.
    struct Target {
        const char *what;
        bool TPaintFlags::*flag;
        TPaintCanvas *TSheetTargets::*canvas;
    };
    const Target targets[] = {
        {"printer or PDF", &TPaintFlags::MatrixToGraphicCanvas, &TSheetTargets::GraphicCanvas},
        {"label bitmap", &TPaintFlags::MatrixToValentinBitmap, &TSheetTargets::ValentinBitmap},
        {"marker bitmap", &TPaintFlags::MatrixToMarkerBitmap, &TSheetTargets::MarkerBitmap},
        {"raster bitmap", &TPaintFlags::MatrixToRasterBitmap, &TSheetTargets::RasterBitmap},
    };
    QImage image(200, 120, QImage::Format_RGB32);
    TPaintCanvas canvas(image, CanvasKind::Other);
    for (const Target &t : targets) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(t.what) + ", " + c.what);
            TBMObject &text = CurrentJob->Items(2);
            text.FontType = c.font;
            text.Rotation = c.rotation;
            options->TextRenderType = c.renderType;
            // Clears the canvas of the previous target, so that the build can draw only on the one
            // entered next.
            SheetTargets() = TSheetTargets();
            SheetTargets().*t.canvas = &canvas;
            PaintFlags.*t.flag = true;
            struct Seen {
                std::int32_t copy;
                std::uint8_t trueType;
                QString characters;
            };
            std::vector<Seen> seen;
            // The copies leave the job before BuildPageCopies returns, so their objects are
            // inspected here, right after each copy is made. The hook holds a reference to seen
            // and must not be called once that vector is gone.
            SheetComposerHooks().CopyDone = [&seen](std::int32_t copy) {
                Seen s{copy, 0, QString()};
                std::vector<std::pair<std::int32_t, QString>> chars;
                for (const auto &o : CurrentJob->Objects()) {
                    // The source text is in group 1, so the objects of copy 2 carry group 1 + 2 =
                    // 3. The Generated test keeps the source's own objects out.
                    if (!o->Generated || o->Group != 1 + copy)
                        continue;
                    if (o->Kind == ObjectKind::DataHeader)
                        s.trueType = o->TrueType;
                    else if (o->Kind == ObjectKind::Character)
                        chars.emplace_back(o->GroupIndex, o->Lines.value(0));
                }
                // The order of objects in the job need not be the order of reading, so the pairs
                // are sorted by group index before the letters are joined.
                std::sort(chars.begin(), chars.end());
                for (const auto &ch : chars)
                    s.characters += ch.second;
                seen.push_back(s);
            };
            Page(1, 3);
            EXPECT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
            // Must be off before the next target's turn; with two flags set, the one earlier in
            // the order would win.
            PaintFlags.*t.flag = false;
            ASSERT_EQ(seen.size(), 3u);
            for (const Seen &s : seen) {
                const QString record = QStringLiteral("Zeile %1").arg(s.copy);
                if (c.direct) {
                    EXPECT_EQ(s.trueType, 1) << s.copy;
                    EXPECT_TRUE(s.characters.isEmpty()) << s.copy;
                } else {
                    EXPECT_EQ(s.trueType, 0) << s.copy;
                    EXPECT_EQ(s.characters, record) << s.copy;
                }
            }
        }
    }
    // The last hook still refers to a vector of the finished loop and the targets to the local
    // canvas, so both are emptied before the function ends.
    SheetComposerHooks() = TSheetComposerHooks();
    SheetTargets() = TSheetTargets();
}

// The letters of a printed text stand side by side, spanning its laid-out
// width, as on the screen: a variable text as the value editor makes it
// (only the variable-text flag, as the default object carries no text kind
// since it makes every object), one from an older job (with the fixed-text
// flag too), a fixed text, and a variable text in TrueType drawn by letters.
TEST_F(SheetComposerTest, PrintedLettersOfATextStandSideBySideAcrossItsWidth)
{
    struct Case {
        const char *what;
        std::int32_t font;
        std::int32_t renderType;
        bool alsoFixedFlag;
        bool fixedText;
    };
    const Case cases[] = {
        {"variable, engraving font", FontKind::Engraving, 0, false, false},
        {"variable, engraving font, fixed-text flag too", FontKind::Engraving, 0, true, false},
        {"fixed, engraving font", FontKind::Engraving, 0, false, true},
        {"variable, TrueType, TEXTRENDERTYPE 1", FontKind::TrueType, 1, false, false},
    };
    // A fixed advance makes TrueType widths independent of the fonts installed: at size 1000 every
    // letter is 500 wide.
    TrueTypeMeasureHooks.CharAdvance = [](const QString &, std::int32_t size, std::uint8_t, char16_t) {
        return size / 2;
    };
    const auto font = InstallTestFont();
    options->DirQuvian = font->path(); // the sheet's paint reads the folder from the options
    // The three records use the same letters in different orders, so every label must show exactly
    // three characters, the fixed text ABC included.
    FillList({{QStringLiteral("1"), QStringLiteral("ABC")}, {QStringLiteral("2"), QStringLiteral("CAB")},
              {QStringLiteral("3"), QStringLiteral("BCA")}});
    TBMObject &text = CurrentJob->Items(2);
    text.FontName = QString::fromLatin1(TestFontName);
    text.Size = 1000;
    text.CharSpacing = 1.0;
    text.AnchorPos = 1;
    text.Width = 0; // the frame takes the text's size
    text.Height = 0;
    // The cases change flags, lines and font of the one text object. Each starts again from this
    // copy, or the fixed-text case would leave its settings to the one after it.
    const TBMObject before = CopyOf(text);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TBMJob::CopyObject(before, text);
        text.FontType = c.font;
        text.TrueType = c.font == FontKind::TrueType ? 1 : 0;
        options->TextRenderType = c.renderType;
        std::vector<std::unique_ptr<TBMObject>> letters;
        if (c.alsoFixedFlag)
            text.TextFlags.Include(1);
        // A fixed text brings its letters along as objects of the job, so they are built here:
        // copies of the text turned into characters A, B and C with group indexes 1 to 3, inserted
        // right behind it.
        if (c.fixedText) {
            text.TextFlags.Exclude(0);
            text.TextFlags.Include(1);
            text.Lines = QStringList{QStringLiteral("ABC")};
            for (int k = 0; k < 3; ++k) {
                auto ch = std::make_unique<TBMObject>();
                TBMJob::CopyObject(text, *ch);
                ch->Kind = ObjectKind::Character;
                ch->Lines = QStringList{QString(QChar(u'A' + k))};
                ch->GroupIndex = k + 1;
                CurrentJob->InsertObject(3 + k, std::move(ch));
            }
            // The geometry is worked out for the whole group, so this has to wait until the three
            // letters are in the job.
            RecalcGroupGeometry(*CurrentJob, text.Group);
        }
        Page(1, 3);
        EXPECT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
        int headers = 0;
        for (const TBMObject &h : captured) {
            if (h.Kind != ObjectKind::DataHeader)
                continue;
            ++headers;
            std::vector<const TBMObject *> chars;
            // Header and letters of a label are matched by group number, which differs from copy
            // to copy. Sorting by group index then gives the order in which neighbours are
            // compared.
            for (const TBMObject &o : captured)
                if (o.Kind == ObjectKind::Character && o.Group == h.Group)
                    chars.push_back(&o);
            std::sort(chars.begin(), chars.end(),
                      [](const TBMObject *a, const TBMObject *b) { return a->GroupIndex < b->GroupIndex; });
            ASSERT_EQ(chars.size(), 3u) << h.Group;
            EXPECT_GT(h.Width, 0) << h.Group;
            for (std::size_t k = 0; k < chars.size(); ++k) {
                EXPECT_GT(chars[k]->XR, chars[k]->XL) << h.Group << " letter " << k + 1;
                // A letter begins exactly where the one before it ends. Letters lying on top of
                // each other would pass the width check above but fail here.
                if (k > 0)
                    EXPECT_EQ(chars[k]->XL, chars[k - 1]->XR) << h.Group << " letter " << k + 1;
            }
            EXPECT_EQ(chars.front()->XL, h.XL) << h.Group;
            // The span of the letters, the header's stored width and its box must be the same
            // number; with the frame at size 0 to begin with, it has to come from the laid-out
            // text.
            EXPECT_EQ(chars.back()->XR - chars.front()->XL, h.Width) << h.Group;
            EXPECT_EQ(h.XR - h.XL, h.Width) << h.Group << ": the box around the letters";
        }
        // One header for each of the 3 copies; it also ensures that the checks in the loop above
        // really ran.
        EXPECT_EQ(headers, 3);
        // Takes out the letters added for the fixed text and keeps the first three objects. Index
        // 3 is deleted again and again because the following objects move up.
        while (CurrentJob->Count() > 3)
            CurrentJob->DeleteObject(3);
    }
    // The advance hook is shared by the whole program and would otherwise change the text widths
    // in tests that run later.
    ResetTextMeasuring();
    options->TextRenderType = 0;
}

// ---- texts of copies ----

TEST(TextForCopyTest, LinesServeCopiesByTheirQuantities)
{
    TBMObject text;
    text.Lines = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // The quantities are used up in order: A serves copies 1 and 2, B copies 3 to 5 and C copy 6,
    // a sum of 6. Beyond the sum the copy number itself selects the line, and where no such line
    // exists the first one is taken.
    text.Quantities = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")};
    EXPECT_EQ(CopyCountOfText(text), 6);
    QString got;
    for (int n = 1; n <= 7; ++n)
        got += TextForCopy(text, n);
    EXPECT_EQ(got, QStringLiteral("AABBBCA")); // copy 7: only three lines, line 1

    TBMObject zero;
    zero.Lines = {QStringLiteral("A"), QStringLiteral("B")};
    zero.Quantities = {QStringLiteral("0"), QStringLiteral("0")};
    EXPECT_EQ(CopyCountOfText(zero), 0);
    EXPECT_EQ(TextForCopy(zero, 2), QStringLiteral("B"));

    // A complete field can give a new text for every copy, so the count is a large fixed number
    // instead of the number of lines. An opening mark without its closing one is plain text and
    // counts as the single line it is.
    TBMObject field;
    field.Lines = {QStringLiteral("Nr. @#TEXT0_x#@"), QStringLiteral("B")};
    EXPECT_EQ(CopyCountOfText(field), 1000000);
    TBMObject half;
    half.Lines = {QStringLiteral("Nr. @# ohne Ende")};
    EXPECT_EQ(CopyCountOfText(half), 1);
}

// ---- variable pictures ----

class VariablePictureTest : public SheetFixture {
protected:
    // The two folders in which a picture name may resolve: that of the job file and that set for
    // graphics in the options.
    QString jobDir, pictureDir;

    void SetUp() override
    {
        // Has to come first, as the lines below write to the job and the options.
        SheetFixture::SetUp();
        jobDir = root.filePath(QStringLiteral("jobs"));
        pictureDir = root.filePath(QStringLiteral("pictures"));
        QDir().mkpath(jobDir);
        QDir().mkpath(pictureDir + QStringLiteral("/sub"));
        // Only the folder part matters here; no job file is written under this name.
        CurrentJob->FileName = jobDir + QStringLiteral("/job.qxf");
        options->DirGraphics = pictureDir;
        Picture(jobDir + QStringLiteral("/a.png"), Qt::blue, 40, 20);
        Picture(pictureDir + QStringLiteral("/b.bmp"), Qt::green, 20, 20);
        Picture(pictureDir + QStringLiteral("/sub/c.png"), Qt::green, 20, 20);
        // This picture really exists, so a refusal of its name is due to where it lies and not to
        // a missing file.
        Picture(root.filePath(QStringLiteral("outside.png")), Qt::black, 20, 20);
        Picture(root.filePath(QStringLiteral("program/Fehler.jpg")), Qt::red, 8, 8);
    }

    static void Picture(const QString &path, Qt::GlobalColor colour, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path));
    }
};

TEST_F(VariablePictureTest, NamesResolveInsideTheJobAndPictureFoldersOnly)
{
    struct Case {
        const char *cell;
        QString expected; // empty: refused
    };
    // A backslash is taken as a folder separator. The name b resolves although no file has exactly
    // that name, so resolving does not promise that the file can be opened. A path that enters sub
    // first and then climbs out is refused like one that climbs at once.
    const Case cases[] = {
        {"a.png", jobDir + "/a.png"},
        {"b", pictureDir + "/b"}, // found with ".bmp" by the loader
        {"sub\\c.png", pictureDir + "/sub/c.png"},
        {"../outside.png", QString()},
        {"sub/../../outside.png", QString()},
        {"/etc/passwd", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolveVariablePictureName(QString::fromUtf8(c.cell)), c.expected) << c.cell;
    // An absolute path is judged by its place too: refused outside the two folders, accepted
    // inside the picture folder.
    EXPECT_EQ(ResolveVariablePictureName(root.filePath(QStringLiteral("outside.png"))), QString());
    EXPECT_EQ(ResolveVariablePictureName(pictureDir + QStringLiteral("/b.bmp")), pictureDir + QStringLiteral("/b.bmp"));
}

TEST_F(VariablePictureTest, LoaderTriesSuffixesThenTheErrorPictureThenABlank)
{
    QImage image;
    // The result tells whether the wanted picture was loaded; the image is filled in either case,
    // so a caller that ignores false still has something to draw.
    EXPECT_TRUE(LoadComposerFieldPicture(pictureDir + QStringLiteral("/b"), image));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_FALSE(LoadComposerFieldPicture(pictureDir + QStringLiteral("/missing"), image));
    EXPECT_EQ(image.size(), QSize(8, 8)); // Fehler.jpg
    // With the error picture gone, the last resort is a blank of 10 x 10 pixels.
    QFile::remove(root.filePath(QStringLiteral("program/Fehler.jpg")));
    EXPECT_FALSE(LoadComposerFieldPicture(QString(), image));
    EXPECT_EQ(image.size(), QSize(10, 10));
}

TEST_F(VariablePictureTest, CopiesTakeTheirPicturesFromStartLabelOnAndRefusedNamesShowTheErrorPicture)
{
    // The box runs from 100 to 2100 and, with the lines below, is 1000 high. Its shape of 2 to 1
    // matches a.png, so that picture can fill it completely.
    TBMObject &pic = AddObject(ObjectKind::Picture, 100, 2100, 1);
    pic.YL = 100;
    pic.YR = 1100;
    pic.Height = 1000;
    pic.VariableGraphic = 1;
    // Columns count from 0: number 2 is the third entry of a list row, where the file names stand.
    pic.Lines = {QStringLiteral("@#TLC2#@")};
    FillList({{"1", "x", "a.png"}, {"2", "x", ""}, {"3", "x", "../outside.png"}});
    ScreenFactors.ScaleFactor = 0.1; // 10 model units per pixel
    options->ScaleVarGrafikImport = true;
    options->ScaleVarGrafikMax = false;
    // Copy 1 is an empty position, so list row 1 belongs to copy 2, and the page of 4 copies uses
    // up the three rows.
    SheetRunState().StartLabelNo = 2;
    Page(1, 4);
    BuildPageCopies(SheetMatrix);
    const auto pictures = CapturedOfKind(ObjectKind::Picture);
    // Copy 2 shows row 1, copy 3 row 2 (empty: no copy), copy 4 row 3 (refused).
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->XL, 100 + CellX(1));
    EXPECT_EQ(pictures[0]->Bitmap.pixelColor(1, 1), QColor(Qt::blue));
    // 40 x 20 pixels are 400 x 200 units; scaled to the 2000 x 1000 box, aspect kept.
    EXPECT_EQ(pictures[0]->Width, 2000);
    EXPECT_EQ(pictures[0]->Height, 1000);
    // Copy 4 opens the second row, in column 0. The empty cell of copy 3 produces no picture, yet
    // its place is not filled by the next one.
    EXPECT_EQ(pictures[1]->XL, 100 + CellX(0));
    EXPECT_EQ(pictures[1]->YL, 100 + CellY(1));
    EXPECT_EQ(pictures[1]->Bitmap.size(), QSize(8, 8)); // the error picture
}

// A variable text on an arc grouped with the rectangle (as grouping leaves
// it: both members of group 9, their old numbers in their links) is laid
// out on its copy as it is alone: the rectangle's copy is none of its letters.
TEST_F(SheetComposerTest, AGroupedVariableTextsCopyIsLaidOutAsWhenItStandsAlone)
{
    using Frame = std::array<std::int32_t, 4>;
    // Builds a page with one copy and returns the frames of the rectangle first and the characters
    // after it, so two runs can be compared as plain lists.
    const auto compose = [this] {
        Page(1, 1);
        EXPECT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
        std::vector<Frame> frames;
        for (const std::uint8_t kind : {ObjectKind::Rectangle, ObjectKind::Character})
            for (const TBMObject *o : CapturedOfKind(kind))
                frames.push_back({o->XL, o->YL, o->XR, o->YR});
        return frames;
    };
    TBMJob &job = *CurrentJob;
    TBMObject &rect = job.Items(1);
    TBMObject &text = job.Items(2);
    // On an arc: the copy's letters are laid out as the copy is made.
    text.Radius = 5000;
    const std::vector<Frame> alone = compose();
    // More than one frame means that letters were laid out; with the rectangle alone the
    // comparison at the end would say nothing about the text.
    ASSERT_GT(alone.size(), 1u);

    ASSERT_EQ(rect.Kind, ObjectKind::Rectangle);
    ASSERT_EQ(text.Kind, ObjectKind::DataHeader);
    rect.Links = {{0, 1, 1}};
    rect.Group = 9;
    rect.GroupIndex = 1;
    // The link must be written before the group is overwritten, since it keeps the text's old
    // group number; the next line replaces that with 9.
    text.Links = {{text.Group, 2, 1}};
    text.Group = 9;
    // The new group gets a header of its own. It has the same kind as a text's header, and the old
    // numbers in the links are what still tells the text's letters from the other members.
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    header->Group = 9;
    header->GroupOption = 1;
    job.AddObject(std::move(header));
    EXPECT_EQ(compose(), alone);
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// A variable picture whose names come from a list column: from start label
// 2 on, copy 2 shows row 1's picture and copy 3 row 2's (the empty
// positions in front take the leading line).
TEST_F(VariablePictureTest, AListColumnsPicturesStartAtTheStartLabel)
{
    // Here the picture starts out as a text header with the graphic flag and the variable-text
    // flag, unlike the picture object used above; on the sheet its copies still have to appear as
    // pictures.
    TBMObject &pic = AddObject(ObjectKind::DataHeader, 100, 2100, 1);
    pic.YL = 100;
    pic.YR = 1100;
    pic.Height = 1000;
    pic.VariableGraphic = 1;
    pic.TextFlags.Include(0);
    // The name gives the list column, counted from 0, so 2 stands for the file names in the third
    // entry of a row.
    pic.Name = QStringLiteral("2");
    FillList({{"1", "x", "a.png"}, {"2", "x", "b.bmp"}});
    // The names are taken from the list into the job before the build, so the list has to be
    // filled first.
    ApplyTextListToJob(*CurrentJob, 1, 2, 1);
    SheetRunState().StartLabelNo = 2;
    Page(1, 3);
    BuildPageCopies(SheetMatrix);
    const auto pictures = CapturedOfKind(ObjectKind::Picture);
    // Of copies 1 to 3 the first is an empty position, which leaves two pictures. Blue is a.png
    // from row 1 and green is b.bmp from row 2; a shift by one row would show in the colours.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->XL, 100 + CellX(1));
    EXPECT_EQ(pictures[0]->Bitmap.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(pictures[1]->Bitmap.pixelColor(1, 1), QColor(Qt::green));
}

} // namespace
} // namespace lx::test
