#include "platform/real6.h"

#include <gtest/gtest.h>

using lx::Real6Bytes;

TEST(Real6, KnownVectors)
{
    struct Case { double value; Real6Bytes bytes; };
    const Case cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0}},
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {100.0, {0x87, 0, 0, 0, 0, 0x48}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lx::EncodeReal6(c.value), c.bytes) << c.value;
        EXPECT_EQ(lx::DecodeReal6(c.bytes), c.value) << c.value;
    }
}
