// Depth, depth per pass, pass count and multi-pass of the selected objects.
#include <gtest/gtest.h>

#include <memory>

#include "machines/engraving_depth.h"
#include "machines/machine_path_writer.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {
namespace {

// Builds one object, hands it to the job and returns a reference, so tests can read back what the
// code under test wrote. BGDEPTH starts at 10, a value the tests never type in as a pass depth, so
// an untouched object can be told from a changed one.
TBMObject &Add(TBMJob &job, std::uint8_t mode, std::int32_t depth, std::int32_t thickness, bool marked = true,
               std::uint8_t kind = ObjectKind::Rectangle)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->EngraveMode = mode;
    o->EngraveParams.DEPTH = depth;
    o->EngraveParams.BTHICKNESS = thickness;
    o->EngraveParams.BGDEPTH = 10;
    o->Marked = marked ? 1 : 0;
    // Taken before the move, because o is empty afterwards. The move passes on the pointer and not
    // the object, so the reference holds for as long as the job keeps the object.
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

// The plate goes in first, so whatever Add appends comes after it.
std::unique_ptr<TBMJob> Job()
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job->AddObject(std::move(plate));
    return job;
}

// Pass count and multi-pass flag are checked separately because they can disagree: 25 over 20 is
// 1.25 and gives a count of 1, yet the flag is set since one pass does not reach the total.
TEST(EngravingDepth, PassCountAndMultiPassFromTheTotalOfTheObjectsMode)
{
    struct Case {
        std::uint8_t mode;
        std::int32_t total, pass;
        bool cleaning;
        std::int32_t passes;
        bool multi;
    };
    const Case cases[] = {
        {EngraveNormal, 50, 20, false, 2, true},  // 2.5 rounds to even
        {EngraveNormal, 30, 20, false, 2, true},  // 1.5: count and truncation differ
        {EngraveNormal, 20, 20, false, 1, false},
        {EngraveNormal, 25, 20, false, 1, true},  // a remainder pass is still a second pass
        {EngraveNormal, 20, 20, true, 1, true},   // the cleaning pass alone
        {EngraveCutOut, 160, 40, false, 4, true}, // cut-outs count their thickness
        {EngraveCutOut, 40, 40, false, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.total << "/" << c.pass);
        auto job = Job();
        // The other total is set to something that would give another answer.
        TBMObject &o = Add(*job, c.mode, c.mode == EngraveCutOut ? 7 : c.total, c.mode == EngraveCutOut ? c.total : 7);
        // Total stays unset, so each count has to come from the total already stored in the
        // object.
        DepthFields f;
        f.PassDepth = c.pass;
        f.Cleaning = c.cleaning;
        ASSERT_TRUE(ApplyDepthFields(*job, f));
        EXPECT_EQ(o.EngraveParams.BNUMGRAV, c.passes);
        EXPECT_EQ(o.MultiPass != 0, c.multi);
    }
}

TEST(EngravingDepth, DialogTableInMillimetres)
{
    // Depth 0.50 / 0.20 mm and 0.20 / 0.20 mm as typed (model units of 1/100 mm).
    struct Case {
        std::int32_t total, pass, passes;
        bool multi;
    };
    for (const Case &c : {Case{50, 20, 2, true}, Case{20, 20, 1, false}}) {
        auto job = Job();
        // Both objects start at a depth of 100, which neither case types in, so a result of 50 or
        // 20 can only come from the fields.
        TBMObject &a = Add(*job, EngraveNormal, 100, 0);
        TBMObject &b = Add(*job, EngraveNormal, 100, 0, false);
        DepthFields f;
        f.Total = c.total;
        f.PassDepth = c.pass;
        ASSERT_TRUE(ApplyDepthFields(*job, f));
        EXPECT_EQ(a.EngraveParams.DEPTH, c.total);
        EXPECT_EQ(a.EngraveParams.BGDEPTH, c.pass);
        EXPECT_EQ(a.EngraveParams.BNUMGRAV, c.passes);
        EXPECT_EQ(a.MultiPass != 0, c.multi);
        EXPECT_EQ(b.EngraveParams.DEPTH, 100) << "unselected objects keep theirs";
    }
}

// A refused pass depth must block the whole call: the valid total of 80 typed beside it may not
// reach the object either.
TEST(EngravingDepth, ZeroPassDepthIsRefusedAndChangesNothing)
{
    for (std::int32_t pass : {0, -5}) {
        auto job = Job();
        TBMObject &o = Add(*job, EngraveNormal, 50, 0);
        // Set beforehand so that a refused call which still marked the job as changed would show
        // up.
        job->Saved = 1;
        DepthFields f;
        f.PassDepth = pass;
        f.Total = 80;
        EXPECT_FALSE(ApplyDepthFields(*job, f));
        EXPECT_EQ(o.EngraveParams.DEPTH, 50);
        EXPECT_EQ(o.EngraveParams.BGDEPTH, 10);
        EXPECT_EQ(job->Saved, 1);
    }
    // An object that already holds 0 never divides: one pass.
    auto job = Job();
    TBMObject &o = Add(*job, EngraveNormal, 50, 0);
    o.EngraveParams.BGDEPTH = 0;
    // Called directly because ApplyDepthFields turns a pass depth of 0 away, so this stored 0
    // could not be reached through it.
    UpdatePassCount(o);
    EXPECT_EQ(o.EngraveParams.BNUMGRAV, 1);
    EXPECT_EQ(o.MultiPass, 0);
}

TEST(EngravingDepth, FieldsDifferingBetweenObjectsAreBlankAndKeepEachObjectsValue)
{
    auto job = Job();
    TBMObject &a = Add(*job, EngraveNormal, 50, 0);
    TBMObject &b = Add(*job, EngraveCutOut, 99, 50); // same total through its thickness
    // Its 70 would blank the common total of 50 if characters were counted when the fields are
    // read.
    TBMObject &c = Add(*job, EngraveNormal, 70, 0, true, ObjectKind::Character); // not looked at
    a.PauseMode = 1;
    b.PauseMode = 2;
    a.CleaningDepth = b.CleaningDepth = 5;
    DepthFields f = DepthFieldsOfSelection(*job);
    ASSERT_TRUE(f.Total.has_value());
    EXPECT_EQ(*f.Total, 50);
    EXPECT_EQ(f.PassDepth, std::optional<std::int32_t>(10));
    EXPECT_EQ(f.CleaningDepth, std::optional<std::int32_t>(5));
    // The pause modes 1 and 2 differ, so the field stays empty, and applying it later leaves both
    // objects as they are.
    EXPECT_FALSE(f.PromptMode.has_value());
    EXPECT_EQ(f.Cleaning, std::optional<bool>(false));

    // The cut-out now counts 60 against the other object's 50, so there is no common total any
    // more.
    b.EngraveParams.BTHICKNESS = 60;
    f = DepthFieldsOfSelection(*job);
    EXPECT_FALSE(f.Total.has_value());
    // OK with the blank total: each keeps its own; the pass depth reaches characters too.
    f.PassDepth = 20;
    ASSERT_TRUE(ApplyDepthFields(*job, f));
    EXPECT_EQ(a.EngraveParams.DEPTH, 50);
    EXPECT_EQ(b.EngraveParams.BTHICKNESS, 60);
    // 60 in passes of 20 makes 3, worked out from the object's own thickness although the total
    // field was blank.
    EXPECT_EQ(b.EngraveParams.BNUMGRAV, 3);
    EXPECT_EQ(c.EngraveParams.BGDEPTH, 20);
    EXPECT_EQ(c.EngraveParams.DEPTH, 70);
    EXPECT_EQ(a.PauseMode, 1) << "no radio button checked: unchanged";
    EXPECT_EQ(b.PauseMode, 2);

    // This job holds only its plate, so there is no object to take a total from.
    EXPECT_FALSE(DepthFieldsOfSelection(*Job()).Total.has_value()) << "nothing selected";
}

} // namespace
} // namespace lx
