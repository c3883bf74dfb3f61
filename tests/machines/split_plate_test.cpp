// A plate longer than the machine's travel, engraved in steps along Y.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "machines/machine_path_writer.h"
#include "machines/split_plate.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {
namespace {

// Adds a closed rectangle with fixed sides at X 1000 and 9000, so a test varies only the Y range,
// the mode and the kind. Bounds and points are both set by hand and have to agree. The job owns
// the object; the returned pointer is for looking it up later.
TBMObject *AddRect(TBMJob &job, std::int32_t top, std::int32_t bottom, std::uint8_t mode = EngraveNormal,
                   std::uint8_t kind = ObjectKind::Rectangle)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->EngraveMode = mode;
    o->XL = 1000;
    o->XR = 9000;
    o->YL = top;
    o->YR = bottom;
    o->LineColor = 0x123456;
    o->AddPoint({1000, top}, 0);
    o->AddPoint({9000, top}, 1);
    o->AddPoint({9000, bottom}, 1);
    o->AddPoint({1000, bottom}, 1);
    o->AddPoint({1000, top}, 1);
    // Taken before the move, after which o is null.
    TBMObject *raw = o.get();
    job.AddObject(std::move(o));
    return raw;
}

// The plate goes in first, so it is Items(0) and the objects a test adds follow from index 1.
std::unique_ptr<TBMJob> PlateJob(std::int32_t length)
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->XR = 100000;
    plate->YR = length;
    job->AddObject(std::move(plate));
    return job;
}

// The parts of the job as one comparable record per object.
struct Snapshot {
    int count;
    std::vector<std::vector<TPolyPoint>> points;
    std::vector<TColor> colours;
    // Four values per object, in the order XL, YL, XR, YR.
    std::vector<std::int32_t> bounds;
    // The defaulted comparison covers every member, so a field added here is compared without
    // further work, as long as Snap fills it.
    bool operator==(const Snapshot &) const = default;
};

Snapshot Snap(const TBMJob &job)
{
    Snapshot s{job.Count(), {}, {}, {}};
    for (int i = 0; i < job.Count(); ++i) {
        s.points.push_back(job.Items(i).Points);
        s.colours.push_back(job.Items(i).LineColor);
        for (std::int32_t v : {job.Items(i).XL, job.Items(i).YL, job.Items(i).XR, job.Items(i).YR})
            s.bounds.push_back(v);
    }
    return s;
}

TEST(SplitPlate, StepsFollowTheTravelUntilAnObjectMovesThem)
{
    struct Case {
        const char *name;
        std::vector<std::pair<std::int32_t, std::int32_t>> objects; // top, bottom
        std::vector<std::pair<std::int32_t, std::int32_t>> steps;   // expected start, end
        // The step expected for each object, in the order of objects; counted from 1.
        std::vector<int> pages;
    };
    // The plate is 70000 long and the travel 30000. An object from 25000 to 35000 would cross
    // 30000, so step 2 starts at 25000 and ends at 55000, and a third step runs from 55000 to
    // 85000. A last step keeps the full travel even past the plate's end, and the second case
    // shows no step after the last object.
    const Case cases[] = {
        {"three steps", {{5000, 10000}, {40000, 45000}, {62000, 68000}},
         {{0, 30000}, {30000, 60000}, {60000, 90000}}, {1, 2, 3}},
        {"an object across 30000 moves step 2 to its top", {{5000, 10000}, {25000, 35000}},
         {{0, 30000}, {25000, 55000}}, {1, 2}},
        {"the move carries the later steps", {{25000, 35000}, {62000, 68000}},
         {{0, 30000}, {25000, 55000}, {55000, 85000}}, {2, 3}},
        {"an object ending on the step's end stays in it", {{0, 30000}}, {{0, 30000}}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto job = PlateJob(70000);
        std::vector<TBMObject *> objects;
        for (auto [top, bottom] : c.objects)
            objects.push_back(AddRect(*job, top, bottom));
        SplitPlate split;
        // The first option asks for characters to be cut, the second for crossing objects to be
        // cut. With both off, an object that fits the travel moves the step instead.
        ASSERT_EQ(split.Split(*job, 30000, SplitOptions{false, false}), SplitPlate::Result::Done);
        ASSERT_EQ(split.StepCount(), int(c.steps.size()));
        for (int k = 1; k <= split.StepCount(); ++k) {
            // Steps count from 1, the expected list from 0.
            EXPECT_EQ(split.Step(k).Start, c.steps[std::size_t(k - 1)].first) << "step " << k;
            EXPECT_EQ(split.Step(k).End, c.steps[std::size_t(k - 1)].second) << "step " << k;
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(split.StepOf(*objects[i]), c.pages[i]) << "object " << i;
            EXPECT_TRUE(split.OnStep(*objects[i], c.pages[i]));
        }
        EXPECT_EQ(job->Count(), 1 + int(c.objects.size())) << "nothing was cut";
    }
}

TEST(SplitPlate, CrossingObjectIsCutIntoTwoTemporaryPolylinesAndTheJobComesBack)
{
    auto job = PlateJob(60000);
    job->Saved = 1;
    TBMObject *line = AddRect(*job, 20000, 40000);
    TBMObject *late = AddRect(*job, 40000, 45000); // gets the step colour of step 2
    // Set last, so the check at the end starts from a known value whatever adding the rectangles
    // did to it.
    job->Saved = 1;
    const Snapshot before = Snap(*job);
    {
        // The parts and step colours last only as long as this object. The closing brace ends it,
        // and the checks behind it expect the old job; above and below must not be used there.
        SplitPlate split;
        ASSERT_EQ(split.Split(*job, 30000, SplitOptions{false, true}), SplitPlate::Result::Done);
        // The plate, the two rectangles and two parts: the cut rectangle stays in the job but
        // belongs to step 0. The parts stand behind the objects that were there before.
        ASSERT_EQ(job->Count(), 5);
        ASSERT_EQ(split.Parts().size(), 2u);
        EXPECT_EQ(split.StepOf(*line), 0) << "the cut object is not engraved";
        const TBMObject &above = job->Items(3);
        const TBMObject &below = job->Items(4);
        EXPECT_EQ(above.Kind, ObjectKind::Polyline);
        EXPECT_EQ(below.Kind, ObjectKind::Polyline);
        EXPECT_TRUE(above.Temporary && below.Temporary);
        EXPECT_EQ(split.StepOf(above), 1);
        EXPECT_EQ(split.StepOf(below), 2);
        // The walk starts from (0, 0) as a move; the rectangle's sides cross 30000.
        const std::vector<TPolyPoint> wantAbove = {{1000, 20000, 0}, {9000, 20000, 1}, {9000, 30000, 1},
                                                   {1000, 30000, 0}, {1000, 20000, 1}};
        // The stroke down the right side leaves the upper part at 30000, so the lower part opens
        // there with a move. It comes back up the left side to 30000, where the upper part resumes
        // with a move of its own.
        const std::vector<TPolyPoint> wantBelow = {{9000, 30000, 0}, {9000, 40000, 1}, {1000, 40000, 1},
                                                   {1000, 30000, 1}};
        EXPECT_EQ(above.Points, wantAbove);
        EXPECT_EQ(below.Points, wantBelow);
        EXPECT_EQ(above.YR, 30000);
        EXPECT_EQ(below.YL, 30000);
        EXPECT_EQ(split.StepOf(*late), 2);
        // AddRect gave 0x123456, which the snapshot expects back after the block.
        EXPECT_EQ(late->LineColor, 0x0000FF) << "step 2 shows red for the send";
        MachineSendState state;
        split.ApplyTo(state);
        EXPECT_TRUE(state.PagedOutput);
        // The offsets are indexed by step number, so step 2 is at index 2.
        EXPECT_EQ(state.PageYOffsets.at(2), split.Step(2).Start);
    }
    EXPECT_EQ(Snap(*job), before) << "parts removed, colours back";
    EXPECT_EQ(job->Saved, 1);
}

// The cut happens although the second option is off, because 70000 cannot fit a travel of 30000
// wherever a step starts. The pieces are 0 to 30000, 30000 to 60000 and 60000 to 70000.
TEST(SplitPlate, TallObjectIsCutAtEveryBoundaryItCrosses)
{
    auto job = PlateJob(70000);
    AddRect(*job, 0, 70000, EngraveFrame); // taller than the travel: always cut
    SplitPlate split;
    ASSERT_EQ(split.Split(*job, 30000, SplitOptions{false, false}), SplitPlate::Result::Done);
    EXPECT_EQ(split.StepCount(), 3);
    // Every part left in the job for output lies inside its step.
    int engraved = 0;
    for (TBMObject *part : split.Parts()) {
        const int k = split.StepOf(*part);
        // Step 0 means not engraved, as for the cut rectangle in the test above, so such a part
        // has no step to be compared with.
        if (k == 0)
            continue;
        ++engraved;
        EXPECT_GE(part->YL, split.Step(k).Start);
        EXPECT_LE(part->YR, split.Step(k).End);
    }
    // Without this count the loop would also pass if it had skipped every part.
    EXPECT_EQ(engraved, 3);
}

TEST(SplitPlate, CharactersAreCutOnlyWhenAsked)
{
    for (bool splitCharacters : {false, true}) {
        auto job = PlateJob(60000);
        TBMObject *character = AddRect(*job, 25000, 35000, EngraveNormal, ObjectKind::Character);
        SplitPlate split;
        ASSERT_EQ(split.Split(*job, 30000, SplitOptions{splitCharacters, true}), SplitPlate::Result::Done);
        EXPECT_EQ(split.Parts().empty(), !splitCharacters);
        // Uncut, the character moves step 2 to its top at 25000 and lies there whole; cut, it is
        // on step 0 and its parts take its place.
        EXPECT_EQ(split.StepOf(*character), splitCharacters ? 0 : 2);
    }
}

// An engraving letter laid out taller than its font is cut where its
// strokes are drawn: they are built at its height, and its stretch across
// the plate is not applied a second time.
TEST(SplitPlate, ACutLetterKeepsItsDrawnHeight)
{
    auto job = PlateJob(60000);
    TBMObject *letter = AddRect(*job, 25000, 35000, EngraveNormal, ObjectKind::Character);
    letter->TrueType = 0;
    letter->ScaleX = 1.0;
    letter->ScaleY = 2.0;
    // One upright stroke, 10000 long, replaces the rectangle's outline. Applying ScaleY once more
    // would double that length, and top and foot could not both match.
    letter->Points = {{5000, 25000, 0}, {5000, 35000, 1}};
    SplitPlate split;
    ASSERT_EQ(split.Split(*job, 30000, SplitOptions{true, true}), SplitPlate::Result::Done);
    ASSERT_FALSE(split.Parts().empty());
    // Each starts at the opposite extreme, so the first point replaces both.
    std::int32_t top = INT32_MAX, foot = INT32_MIN;
    for (const TBMObject *part : split.Parts())
        for (const TPolyPoint &p : part->Points) {
            top = std::min(top, p.Y);
            foot = std::max(foot, p.Y);
        }
    EXPECT_EQ(top, 25000);
    EXPECT_EQ(foot, 35000) << "the stroke ends at the letter's foot";
}

TEST(SplitPlate, MoreThan255StepsStopsAndLeavesTheJobAsItWas)
{
    auto job = PlateJob(3000000);
    AddRect(*job, 10, 20);
    // 2600000 / 10000 = 260 full steps lie above it, which puts it past the limit of 255.
    AddRect(*job, 2600000, 2600010); // step 261 at a travel of 10000
    const Snapshot before = Snap(*job);
    SplitPlate split;
    EXPECT_EQ(split.Split(*job, 10000, SplitOptions{false, true}), SplitPlate::Result::TooManySteps);
    EXPECT_EQ(split.StepCount(), 0);
    EXPECT_EQ(Snap(*job), before);
    // The same object is used again after the failed split; a travel of 0 is refused with a result
    // of its own.
    EXPECT_EQ(split.Split(*job, 0, SplitOptions{}), SplitPlate::Result::NoTravel);
}

// The arguments are the two ends of a segment, the Y to cut at and the X found. Rounding goes
// toward zero on both sides, where rounding down would turn -3.33 into -4. A level segment has no
// single crossing and gives the X of its first end.
TEST(SplitPlate, InterpolateAtYTruncates)
{
    std::int32_t x = 0;
    InterpolateAtY(0, 0, 10, 3, 1, x); // 3.33
    EXPECT_EQ(x, 3);
    InterpolateAtY(0, 0, -10, 3, 1, x); // -3.33
    EXPECT_EQ(x, -3);
    InterpolateAtY(7, 5, 20, 5, 5, x); // level segment
    EXPECT_EQ(x, 7);
}

} // namespace
} // namespace lx
