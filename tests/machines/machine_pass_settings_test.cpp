// The depth passes of an object reach the machine writer: its own, or for a
// character those of its text.
#include <gtest/gtest.h>

#include <memory>

#include "machines/machine_job_paths.h"
#include "machines/machine_path_writer.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {
namespace {

// Gives the object a two-point line of its own, 100 units long, whatever its kind. The job takes
// ownership, and the caller sets the pass fields afterwards through the returned reference.
TBMObject &Add(TBMJob &job, std::uint8_t kind, std::int32_t group)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->Group = group;
    o->EngraveMode = EngraveNormal;
    o->TrueType = 1;
    o->AddPoint({0, 0}, 0);
    o->AddPoint({100, 0}, 1);
    o->XR = 100;
    o->YR = 100;
    // Taken before the move, because o is null afterwards; the reference is good only while the
    // job keeps the object.
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

TEST(MachinePassSettings, CleaningPassComesFromTheObjectOrTheCharactersText)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    TBMObject &rect = Add(job, ObjectKind::Rectangle, 0);
    // Pause mode 1 and depth 7 here differ from the header's 2 and 9, so a value taken from the
    // wrong object fails the checks.
    rect.MultiPass = 1;
    rect.PauseMode = 1;
    rect.CleaningPass = 1;
    rect.CleaningDepth = 7;
    // Group 5 is shared with the character below and ties it to this header; the rectangle stays
    // in group 0.
    TBMObject &header = Add(job, ObjectKind::DataHeader, 5);
    header.MultiPass = 1;
    header.PauseMode = 2;
    header.CleaningPass = 1;
    header.CleaningDepth = 9;
    TBMObject &character = Add(job, ObjectKind::Character, 5); // its own settings are off

    MachinePathObject out;
    ASSERT_TRUE(MachinePathOfObject(job, rect, MachinePathContext{}, out));
    EXPECT_TRUE(out.CleaningPass);
    EXPECT_EQ(out.CleaningDepth, 7);
    EXPECT_EQ(out.PassPromptMode, 1);
    ASSERT_TRUE(MachinePathOfObject(job, character, MachinePathContext{}, out));
    EXPECT_TRUE(out.MultiPass);
    EXPECT_TRUE(out.CleaningPass);
    EXPECT_EQ(out.CleaningDepth, 9);
    EXPECT_EQ(out.PassPromptMode, 2);
}

} // namespace
} // namespace lx
