// The two print heads on the job: sorting by colour, moving, repeating and
// putting back; and the marker's material layout view built from them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "editor/group_operations.h"
#include "model/bm_job.h"
#include "model/job_file_test_support.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "printers/marker.h"
#include "printers/marker_heads.h"
#include "settings/marker_settings.h"
#include "settings/program_option.h"

using namespace lx;
using namespace lx::test;

namespace {

// Builds small jobs in memory and checks how their objects are split between two print heads by
// colour, then shifted, repeated and merged back. The later tests run the whole path: the material
// layout view applies these steps to the job, and the label page is laid over that view. Order
// matters throughout: objects have to be assigned to heads before they can be shifted or repeated,
// and the label page places nothing unless the view is shown. Leaving a state must undo it
// exactly, so the tests take a JSON snapshot of the job beforehand and compare it afterwards.
constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Black = 0;

// Fill and line each have a colour and a separate switch, because sorting looks at both: a
// matching colour that is switched off does not count.
std::unique_ptr<TBMObject> Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TColor fill,
                                 bool fillOn, TColor line, bool lineOn)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Rectangle;
    o->XL = l;
    o->YL = t;
    o->XR = r;
    o->YR = b;
    o->Width = r - l;
    o->Height = b - t;
    // The centre fields hold the top left corner here, matching anchor position 1. The moving test
    // relies on this when it expects CenterX and AnchorY to shift by the same amounts as the
    // edges.
    o->CenterX = l;
    o->CenterY = t;
    o->AnchorPos = 1;
    o->UpdateAnchorPoint();
    o->FillColor = fill;
    o->UseFillColor = fillOn;
    o->LineColor = line;
    o->UseLineColor = lineOn;
    return o;
}

// Fixture with a job that holds only the plate. The plate takes index 0, so the objects a test
// adds start at index 1 in the order they were added, and split copies are appended after them.
class MarkerHeads : public ::testing::Test {
protected:
    TBMJob job;
    TProgramOption options;
    void SetUp() override
    {
        options.MarkerGen2 = DefaultMarkerGen2();
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        ProgramOptions = &options;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 5000;
        plate->Height = 1000;
        job.AddObject(std::move(plate));
    }
    void TearDown() override { ProgramOptions = nullptr; }

    // Counts the generated copies still in the job. It starts at 1 to leave out the plate, and
    // must give 0 once a view has been left.
    int Temporaries() const
    {
        int n = 0;
        for (int i = 1; i < job.Count(); ++i)
            n += job.Items(i).Temporary ? 1 : 0;
        return n;
    }
};

// An object whose switched-on colours all match goes to head 1 whole, and one with no match goes
// to head 2 whole. A mixed object is split: the original keeps the part that does not match, and a
// temporary copy takes the matching part.
TEST_F(MarkerHeads, ObjectsSortToTheHeadsByColour)
{
    job.AddObject(Rect(0, 0, 100, 100, Silver, true, Silver, true));  // both in c
    job.AddObject(Rect(0, 0, 100, 100, Silver, true, Black, true));   // fill c, black line
    job.AddObject(Rect(0, 0, 100, 100, Silver, false, Black, true));  // fill off: not c
    job.AddObject(Rect(0, 0, 100, 100, Black, true, Silver, true));   // line c, black fill
    AssignObjectsToPrintHeads(job, Silver);
    // The plate and four objects make 5. The second and fourth are mixed and add one copy each,
    // giving 7, with the copies at 5 and 6 in the order of their originals.
    ASSERT_EQ(job.Count(), 7);

    EXPECT_EQ(job[1].Head1, 1);
    EXPECT_EQ(job[1].Head2, 0);
    EXPECT_TRUE(job[1].UseFillColor && job[1].UseLineColor);

    // The split object keeps its line on head 2, its copy carries the fill on head 1.
    EXPECT_EQ(job[2].Head2, 1);
    EXPECT_FALSE(job[2].UseFillColor);
    EXPECT_TRUE(job[2].UseLineColor);
    EXPECT_EQ(job[5].Head1, 1);
    EXPECT_EQ(job[5].Temporary, 1);
    EXPECT_TRUE(job[5].UseFillColor);
    EXPECT_FALSE(job[5].UseLineColor);

    EXPECT_EQ(job[3].Head2, 1);
    EXPECT_EQ(job[3].Head1, 0);

    EXPECT_FALSE(job[4].UseLineColor);
    EXPECT_TRUE(job[4].UseFillColor);
    EXPECT_TRUE(job[6].UseLineColor);
    EXPECT_FALSE(job[6].UseFillColor);

    // Assigning again leaves the marked objects alone.
    AssignObjectsToPrintHeads(job, Silver);
    EXPECT_EQ(job.Count(), 7);

    // The copies go first, then the originals get back the switches that the split turned off and
    // lose their head marks.
    DeleteFlaggedObjects(job);
    RestorePrintHeadColors(job);
    ASSERT_EQ(job.Count(), 5);
    EXPECT_TRUE(job[2].UseFillColor && job[2].UseLineColor);
    EXPECT_EQ(job[2].FillColor, Silver);
    EXPECT_TRUE(job[4].UseFillColor && job[4].UseLineColor);
    for (int i = 1; i < job.Count(); ++i)
        EXPECT_EQ(job[i].Head1 + job[i].Head2, 0) << i;
}

TEST_F(MarkerHeads, MovingClearsGeneratedPointsAndMovesPolylinePoints)
{
    job.AddObject(Rect(10, 20, 110, 220, Silver, true, Silver, true));
    // A point on a rectangle counts as generated and is dropped by the move, while a polyline's
    // points are its shape and have to move with it.
    job[1].AddPoint({10, 20}, 0);
    auto poly = Rect(0, 0, 50, 50, Silver, true, Silver, true);
    poly->Kind = ObjectKind::Polyline;
    poly->AddPoint({0, 0}, 1);
    poly->AddPoint({50, 50}, 2);
    job.AddObject(std::move(poly));
    AssignObjectsToPrintHeads(job, Silver);
    ShiftFirstHeadObjectsForLayout(job, 5, 7);
    EXPECT_EQ(job[1].PointCount(), 0);
    EXPECT_EQ(job[1].XL, 15);
    EXPECT_EQ(job[1].YR, 227);
    EXPECT_EQ(job[1].CenterX, 15);
    EXPECT_EQ(job[1].AnchorY, 27);
    ASSERT_EQ(job[2].PointCount(), 2);
    EXPECT_EQ(job[2].Points[0].X, 5);
    EXPECT_EQ(job[2].Points[1].Y, 57);
    // The second head stays.
    ShiftSecondHeadObjectsForLabel(job, 100, 100);
    EXPECT_EQ(job[1].XL, 15);
}

// The copy count includes the original, so 1 adds nothing and 3 adds two sets. Each set lies one
// more step of 5000 down: a top of 100 becomes 5100 and then 10100.
TEST_F(MarkerHeads, RepeatingAddsShiftedCopiesAndGroupsPerCopy)
{
    job.AddObject(Rect(0, 100, 500, 300, Silver, true, Silver, true));
    auto header = Rect(0, 0, 400, 100, Silver, true, Silver, true);
    header->Kind = ObjectKind::DataHeader;
    header->Group = 1;
    job.AddObject(std::move(header));
    for (int c = 0; c < 2; ++c) {
        auto ch = Rect(c * 200, 0, c * 200 + 200, 100, Silver, true, Silver, true);
        ch->Kind = ObjectKind::Character;
        ch->Group = 1;
        job.AddObject(std::move(ch));
    }
    AssignObjectsToPrintHeads(job, Silver);
    RepeatSecondHeadObjects(job, 3, 5000); // no object on head 2
    EXPECT_EQ(job.Count(), 5);
    RepeatFirstHeadObjects(job, 1, 5000);
    EXPECT_EQ(job.Count(), 5);
    RepeatFirstHeadObjects(job, 3, 5000);
    // Per copy: the rectangle and a group of three.
    ASSERT_EQ(job.Count(), 5 + 2 * 4);
    // Members per new group number. Each copied set needs a number of its own, different from the
    // original's 1, or its header and two characters would run together with another set.
    std::map<std::int32_t, int> groups;
    std::vector<std::int32_t> rectTops;
    for (int i = 5; i < job.Count(); ++i) {
        EXPECT_EQ(job[i].Temporary, 1) << i;
        if (job[i].Group == 0)
            rectTops.push_back(job[i].YL);
        else
            ++groups[job[i].Group];
    }
    EXPECT_EQ(rectTops, (std::vector<std::int32_t>{5100, 10100}));
    ASSERT_EQ(groups.size(), 2u);
    for (const auto &[g, n] : groups) {
        EXPECT_NE(g, 1);
        EXPECT_EQ(n, 3);
    }
    DeleteFlaggedObjects(job);
    EXPECT_EQ(job.Count(), 5);
}

// The place is the free width, head size less plate width, taken by position: none of it for 0,
// half for 1, all for 2. Halves are cut towards zero, so 7000 - 6997 = 3 gives 1 and 7000 - 7001 =
// -1 gives 0. A plate wider than the head gives a negative place at position 2.
TEST_F(MarkerHeads, PlatePlaceAcrossTheMaterial)
{
    TMarker m;
    m.HeadSize = 7000;
    const struct {
        int pos, plateWidth, a;
    } cases[] = {{0, 5000, 0}, {1, 5000, 1000}, {2, 5000, 2000}, {1, 7001, 0}, {2, 7001, -1}, {1, 6997, 1}};
    for (const auto &c : cases) {
        m.PosLabel = std::uint8_t(c.pos);
        EXPECT_EQ(MarkerPlatePlace(m, c.plateWidth), c.a) << c.pos << " " << c.plateWidth;
    }
}

class MaterialLayout : public MarkerHeads {
protected:
    TMarker marker;
    TMaterialLayoutView view;
    void SetUp() override
    {
        MarkerHeads::SetUp();
        options.MarkerGen2.MINMARKERLENGTH = 3200;
        // Loaded before the assignments below, so that the fixed values the tests calculate with
        // are the ones that stand.
        marker.LoadFromOptions();
        marker.LabelWidth = 5000;
        marker.LabelLength = 1000;
        marker.HeadSize = 7000;
        marker.HeadDistanceY = 1400;
        marker.PrinterLengthCorrection = 1250;
        marker.PrinterOffset = 100;
        marker.PosLabel = 1;
        marker.BaseMode = 2;
        marker.Diameter = 1592;
        marker.TextCopies = 3;
        marker.UsePassMark = true;
        marker.Head2Color = std::int32_t(Silver);
        job.PrinterLayout.MaterialWidth = 21000;
        job.PrinterLayout.MaterialLength = 29700;
        job.PrinterLayout.RowDistance = 200;
        job.PrinterLayout.ColDistance = 300;
        job.PrinterLayout.XOffset = 11;
        job.PrinterLayout.YOffset = 12;
        job.AddObject(Rect(100, 100, 900, 900, Silver, true, Black, true));
        job.AddObject(Rect(1000, 100, 1900, 900, Black, true, Black, false));
        auto poly = Rect(0, 0, 50, 50, Silver, true, Silver, true);
        poly->Kind = ObjectKind::Polyline;
        poly->AddPoint({0, 0}, 1);
        poly->AddPoint({50, 50}, 2);
        job.AddObject(std::move(poly));
    }

    QJsonArray JobJson() const
    {
        QJsonArray a;
        for (int i = 0; i < job.Count(); ++i)
            a.append(ObjectJson(job[i]));
        a.append(PrinterLayoutJson(job.PrinterLayout, {"1", "2", "8", "9", "34", "35"}));
        return a;
    }
};

// Checks the placed coordinates, that entering or leaving a second time changes nothing, and that
// leaving restores the snapshot.
TEST_F(MaterialLayout, EnteringPlacesBothHeadsOnTheMaterialAndLeavingPutsAllBack)
{
    const QJsonArray before = JobJson();
    ShowMaterialLayoutView(job, marker, view, nullptr);
    ASSERT_TRUE(view.Shown);
    EXPECT_FALSE(marker.ApplyBaseMode);
    // Two head widths of 7000 side by side, which is why head 2's objects are moved 7000 to the
    // right below.
    EXPECT_EQ(job.PrinterLayout.MaterialWidth, 14000);
    EXPECT_EQ(job.PrinterLayout.XOffset, 0);
    EXPECT_EQ(job.Plate().Width, 5000);
    // Entering leaves this flag off, so it is turned on before the marker is asked for its length,
    // and again before the repeat rectangle is read.
    marker.ApplyBaseMode = true;
    EXPECT_EQ(job.Plate().Height, marker.GetTotalLength() + 1400 + 1250);
    EXPECT_EQ(job.PrinterLayout.MaterialLength, job.Plate().Height);
    // The second object's fill went to head 1 through a copy at a = 1000, printer offset 100.
    const TBMObject &first = job[1];
    EXPECT_EQ(first.Head2, 1);
    EXPECT_EQ(first.XL, 100 + 7000 + 1000);
    marker.ApplyBaseMode = true;
    const std::int32_t s = marker.GetRepeatRect(1).Top;
    // The original top of 100, plus the head distance of 1400, the printer offset of 100 and the
    // top of the repeat rectangle.
    EXPECT_EQ(first.YL, 100 + 1400 + 100 + s);
    EXPECT_GT(Temporaries(), 0);
    // Base rectangle and pass mark on head 1.
    const TBMObject &pass = job[job.Count() - 1];
    EXPECT_EQ(pass.Kind, ObjectKind::Rectangle);
    EXPECT_EQ(pass.XL, 1250 - 150 + 1000);
    EXPECT_EQ(pass.YR, 100);
    const QJsonArray shown = JobJson();

    ShowMaterialLayoutView(job, marker, view, nullptr); // twice: nothing changes
    EXPECT_EQ(JobJson(), shown);

    ShowSingleLabelView(job, marker, view, nullptr);
    EXPECT_FALSE(view.Shown);
    EXPECT_EQ(Temporaries(), 0);
    EXPECT_TRUE(SameJson(JobJson(), before));
    ShowSingleLabelView(job, marker, view, nullptr); // not shown: nothing happens
    EXPECT_TRUE(SameJson(JobJson(), before));
}

// Repaint serves as the point of failure: it throws on one chosen call and lets later ones
// through. A failed entry has to roll back completely, and a failed exit still has to finish
// leaving; both pass the exception on.
TEST_F(MaterialLayout, AStepThatFailsLeavesTheJobAsBefore)
{
    const QJsonArray before = JobJson();
    for (int failAt = 1; failAt <= 5; ++failAt) {
        int calls = 0;
        view.Repaint = [&] {
            if (++calls == failAt)
                throw std::runtime_error("paint failed");
        };
        EXPECT_THROW(ShowMaterialLayoutView(job, marker, view, nullptr), std::runtime_error) << failAt;
        EXPECT_FALSE(view.Shown);
        EXPECT_EQ(Temporaries(), 0);
        EXPECT_TRUE(SameJson(JobJson(), before)) << failAt;
    }
    for (int failAt = 1; failAt <= 3; ++failAt) {
        // Entering must succeed here. The previous callback also refers to a counter that has gone
        // out of scope, so it must not be called again.
        view.Repaint = nullptr;
        ShowMaterialLayoutView(job, marker, view, nullptr);
        int calls = 0;
        view.Repaint = [&] {
            if (++calls == failAt)
                throw std::runtime_error("paint failed");
        };
        EXPECT_THROW(ShowSingleLabelView(job, marker, view, nullptr), std::runtime_error) << failAt;
        EXPECT_FALSE(view.Shown);
        EXPECT_EQ(Temporaries(), 0);
        EXPECT_TRUE(SameJson(JobJson(), before)) << failAt;
    }
}

TEST_F(MaterialLayout, TheLabelPageHoldsBothHeadsOnTheLabelAndLeavingPutsTheMaterialBack)
{
    // Set to non-zero values so that both the clearing on the label page and the later restoring
    // can be seen.
    job.PrinterLayout.BorderLeft = 500;
    job.PrinterLayout.BorderTop = 600;
    SetPrinterMinMargin(job.PrinterLayout, LayoutSide::Left, 420);
    SetPrinterMinMargin(job.PrinterLayout, LayoutSide::Top, 430);
    SetMultiMatrixSwitch(job.PrinterLayout, true);
    const struct {
        std::uint8_t pos;
        std::uint8_t base;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const auto &c : cases) {
        const std::string name = std::to_string(c.pos) + " " + std::to_string(c.base);
        marker.PosLabel = c.pos;
        marker.BaseMode = c.base;
        ShowMaterialLayoutView(job, marker, view, nullptr);
        ASSERT_TRUE(view.Shown) << name;
        const std::int32_t a = MarkerPlatePlace(marker, 5000);
        marker.ApplyBaseMode = true;
        // With base mode 2 the page is one label long and head 2's text keeps the repeat
        // rectangle's top as an offset; with base mode 1 it is as long as the plate and has no
        // offset.
        const std::int32_t length = c.base == 2 ? marker.GetLabelLength() : view.PlateHeight;
        const std::int32_t s = c.base == 2 ? marker.GetRepeatRect(1).Top : 0;
        // Put back to the state the view left it in before the label page is built.
        marker.ApplyBaseMode = false;
        const QJsonArray material = JobJson();
        const TPrinterLayout materialLayout = job.PrinterLayout;
        const int base = job.Count() - 2; // the pass mark follows the base
        ASSERT_EQ(job[base].Kind, ObjectKind::Rectangle) << name;
        EXPECT_EQ(job[base].XL, a) << name;
        EXPECT_EQ(job[1].XL, 100 + 7000 + a) << name;
        {
            // The constructor places the label and the destructor puts the material back, so the
            // checks after this block see the restored job.
            TMarkerLabelPage label(job, marker, view);
            ASSERT_TRUE(label.Placed()) << name;
            // The base is the label, head 2's text where the label has it.
            EXPECT_EQ(job[base].XL, 0) << name;
            EXPECT_EQ(job[base].YL, 0) << name;
            EXPECT_EQ(job[base].XR, 5000) << name;
            EXPECT_EQ(job[base].YR, length) << name;
            // The shift of 7000 plus the place is taken off again, which brings the object back to
            // its own left edge of 100.
            EXPECT_EQ(job[1].XL, 100) << name;
            EXPECT_EQ(job[1].YL, 100 + s) << name;
            EXPECT_EQ(job.Plate().Width, 5000) << name;
            EXPECT_EQ(job.Plate().Height, length) << name;
            const TPrinterLayout &l = job.PrinterLayout;
            EXPECT_EQ(l.MaterialWidth, 5000) << name;
            EXPECT_EQ(l.MaterialLength, length) << name;
            EXPECT_EQ(l.BorderLeft + l.BorderTop + l.RowDistance + l.ColDistance + l.XOffset + l.YOffset, 0) << name;
            EXPECT_EQ(PrinterMinMargin(l, LayoutSide::Left) + PrinterMinMargin(l, LayoutSide::Top), 0) << name;
            EXPECT_FALSE(MultiMatrixSwitch(l)) << name;
        }
        EXPECT_TRUE(SameJson(JobJson(), material)) << name;
        EXPECT_EQ(job.PrinterLayout.BorderLeft, materialLayout.BorderLeft) << name;
        EXPECT_EQ(job.PrinterLayout.BorderTop, materialLayout.BorderTop) << name;
        EXPECT_EQ(job.PrinterLayout.Values12To15, materialLayout.Values12To15) << name;
        EXPECT_TRUE(MultiMatrixSwitch(job.PrinterLayout)) << name;
        // Leaves the view so that the next case enters from the single label again.
        ShowSingleLabelView(job, marker, view, nullptr);
    }
    // Without the view nothing is placed.
    const QJsonArray single = JobJson();
    {
        TMarkerLabelPage label(job, marker, view);
        EXPECT_FALSE(label.Placed());
        EXPECT_TRUE(SameJson(JobJson(), single));
    }
    EXPECT_TRUE(SameJson(JobJson(), single));
}

} // namespace
