// "Text an Kreis" after its window: the group takes the header's height
// and is laid out on the arc.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/object_commands.h"
#include "render/text_group_layout.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "text_test_font.h"

namespace lx::test {
namespace {

TEST(TextToCircleCommand, TheGroupLiesOnItsArcAtTheHeadersHeight)
{
    NewEditor();
    auto font = InstallTestFont();
    TextSpec spec;
    spec.Lines = {QStringLiteral("ABA")};
    spec.Flags = 0x2 | (1u << 8); // fixed, centred
    TBMObject &h = AddText(spec);
    RecalcGroupGeometry(Job(), 1);
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    std::int32_t group = 0;
    ASSERT_EQ(TextToCircleTarget(Job(), group), 0);
    // What the window stores on OK: "Links", outside, radius 45 mm, height 10 mm.
    h.Radius = 4500;
    h.CenterX = 10000;
    h.CenterY = 8000;
    h.ArcStart = 2700;
    h.ArcEnd = 900;
    h.ArcMode = 3;
    ASSERT_NE(Char(1, 2).Size, 1500);
    h.Size = 1000;
    Char(1, 2).Size = 1500; // the characters follow the header
    ApplyTextToCircle(Job(), group);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(Char(1, k).Size, 1000) << k;
    // The middle character stands left of the centre, turned upright to the circle.
    EXPECT_EQ(Char(1, 2).XL, 4900);
    EXPECT_EQ(Char(1, 2).Rotation, -2700);
    EXPECT_EQ(h.XL, 5500);
    EXPECT_EQ(h.YR, 12500);
    ResetTextMeasuring();
    ResetEditor();
}

} // namespace
} // namespace lx::test
