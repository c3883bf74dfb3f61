// A machine draws a grouped object where the screen does: the letters of a
// text put into a group take the text's turn and then the group's.
#include <gtest/gtest.h>

#include <memory>

#include "machines/machine_job_paths.h"
#include "machines/machine_path_writer.h"
#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {
namespace {

TBMObject &AddTo(TBMJob &job, std::uint8_t kind, std::int32_t group, std::int32_t l, std::int32_t t,
                 std::int32_t r, std::int32_t b)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->Group = group;
    o->EngraveMode = EngraveNormal;
    o->TrueType = 1;
    o->XL = l, o->YL = t, o->XR = r, o->YR = b;
    o->Width = r - l;
    o->Height = b - t;
    o->AnchorPos = 5;
    o->UpdateAnchorPoint();
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

TEST(MachineGroupTurns, ALetterOfAGroupedTextGoesWhereTheScreenDrawsIt)
{
    struct Case {
        std::int32_t text, group; // rotations, tenths of a degree
    };
    for (const Case c : {Case{900, 0}, Case{0, 300}, Case{900, 300}}) {
        SCOPED_TRACE(std::to_string(c.text) + " then " + std::to_string(c.group));
        TBMJob job;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
        // The text's header keeps its number; its letter is the group's and
        // names the text in its links.
        TBMObject &text = AddTo(job, ObjectKind::DataHeader, 5, 1000, 1000, 3000, 2000);
        text.TextFlags.Include(1);
        text.Rotation = c.text;
        TBMObject &letter = AddTo(job, ObjectKind::Character, 9, 1000, 1000, 1500, 2000);
        letter.Links.push_back({5, 1, 0});
        letter.AddPoint({1000, 1000}, 0);
        letter.AddPoint({1500, 2000}, 1);
        TBMObject &group = AddTo(job, ObjectKind::DataHeader, 9, 1000, 1000, 6000, 5000);
        group.Rotation = c.group;

        MachinePathObject out;
        ASSERT_TRUE(MachinePathOfObject(job, letter, MachinePathContext{}, out));
        ASSERT_EQ(out.Points.size(), 2u);
        for (int i = 1; i <= 2; ++i) {
            TPoint drawn;
            std::uint8_t flag = 0;
            ASSERT_TRUE(letter.GetTransformedPoint(i, drawn, flag, &job));
            EXPECT_NEAR(out.Points[std::size_t(i - 1)].X, drawn.X, 1) << "point " << i;
            EXPECT_NEAR(out.Points[std::size_t(i - 1)].Y, drawn.Y, 1) << "point " << i;
        }
    }
}

} // namespace
} // namespace lx
