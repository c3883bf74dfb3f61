/*
 * Checks the number of passes for a thickness and a depth per pass, and the depth per pass for a
 * given number.
 */
#include "settings/engrave_pass_count.h"

#include <gtest/gtest.h>

namespace lx {
namespace {

TEST(EngravePassCount, PassesRoundUpAndZeroNeverDivides)
{
    struct Case {
        double thickness, depth;
        std::optional<std::int32_t> passes;
    };
    const Case cases[] = {
        {1.60, 0.40, 4}, // 4.000000000000001 as a double: the 6-byte real makes it 4
        {1.60, 0.50, 4}, // 3.2 rounds up
        {1.00, 1.00, 1}, {0.00, 0.50, 0}, {1.60, 0.00, std::nullopt}, {1.60, -1.0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PassCount(c.thickness, c.depth), c.passes) << c.thickness << " / " << c.depth;

    // Unlike PassCount this one rounds down, 160 / 50 = 3.2 giving 3, and answers a zero depth
    // with 0 instead of no value.
    EXPECT_EQ(StoredPassCount(160, 50), 3);
    EXPECT_EQ(StoredPassCount(160, 40), 4);
    EXPECT_EQ(StoredPassCount(160, 0), 0);
}

TEST(EngravePassCount, DepthPerPassNeverFallsShort)
{
    // 1.60 / 3 = 0.533 goes up to 0.54, since three passes of 0.53 reach only 1.59.
    EXPECT_EQ(DepthPerPassText(1.60, 3, QStringLiteral("0.00")), QStringLiteral("0.54"));
    EXPECT_EQ(DepthPerPassText(1.60, 4, QStringLiteral("0.00")), QStringLiteral("0.40"));
    EXPECT_EQ(DepthPerPassText(1.60, 0, QStringLiteral("0.00")), std::nullopt);
}

} // namespace
} // namespace lx
