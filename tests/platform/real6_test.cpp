/*
 * Checks the conversion of doubles to a six-byte real and back. The first byte holds the exponent
 * plus 129, the other five hold 39 fraction bits with the lowest byte first, and the top bit of
 * the last byte is the sign. EncodeReal6 rounds to the nearest storable value, DecodeReal6 is
 * exact, and RoundToReal6 gives the same result as one after the other.
 */
#include "platform/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using lx::Real6Bytes;

TEST(Real6, KnownVectors)
{
    struct Case { double value; Real6Bytes bytes; };
    // 100 is 1.5625 * 2^6: the first byte is 129 + 6 = 0x87, and the fraction 0.5625 is binary
    // 1001, which below the sign bit makes 0x48.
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

TEST(Real6, RandomValuesKeep39BitsOfPrecision)
{
    std::mt19937_64 rng(0x5eed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    // These exponents give first bytes 2 to 255, so no value here is small enough to become zero.
    std::uniform_int_distribution<int> exponent(-127, 126);
    for (int i = 0; i < 200000; ++i) {
        const double v = std::ldexp(mantissa(rng), exponent(rng)) * (rng() & 1 ? -1.0 : 1.0);
        const lx::Real6Bytes bytes = lx::EncodeReal6(v);
        const double back = lx::DecodeReal6(bytes);
        // Rounding to nearest is off by at most half a unit, 2^-40 of the value, so the bound
        // leaves a factor of two.
        ASSERT_LE(std::fabs(back - v), std::ldexp(std::fabs(v), -39)) << v;
        ASSERT_EQ(std::signbit(back), std::signbit(v)) << v;
        // A stored value is stored again unchanged.
        ASSERT_EQ(lx::EncodeReal6(back), bytes) << v;
        ASSERT_EQ(lx::RoundToReal6(v), back) << v;
    }
}

TEST(Real6, EveryStoredPatternRoundTrips)
{
    std::mt19937 rng(42);
    for (int i = 0; i < 100000; ++i) {
        lx::Real6Bytes b;
        for (auto &x : b)
            x = std::uint8_t(rng());
        // A first byte of 0 is kept for zero, which is encoded as six zero bytes; other bytes
        // behind it could not come back.
        if (b[0] == 0)
            b[0] = 1;
        ASSERT_EQ(lx::EncodeReal6(lx::DecodeReal6(b)), b);
    }
}

TEST(Real6, RoundsHalvesToEvenAndCarriesIntoTheExponent)
{
    const double half = std::ldexp(1.0, -40); // half a unit of the last place at 1.0
    // Halfway between 1.0 and the next value; 1.0 has the even last bit and wins. In the next line
    // the even neighbour is the upper one.
    EXPECT_EQ(lx::RoundToReal6(1.0 + half), 1.0);
    EXPECT_EQ(lx::RoundToReal6(1.0 + 3 * half), 1.0 + 4 * half);
    EXPECT_EQ(lx::RoundToReal6(1.0 + 1.5 * half), 1.0 + 2 * half);
    // The fraction rounds up past all ones: the exponent takes the carry.
    const Real6Bytes two = {0x82, 0, 0, 0, 0, 0};
    EXPECT_EQ(lx::EncodeReal6(2.0 - std::ldexp(1.0, -42)), two);
    EXPECT_EQ(lx::RoundToReal6(0.1), lx::RoundToReal6(lx::RoundToReal6(0.1)));
    EXPECT_NE(lx::RoundToReal6(0.1), 0.1);
}

TEST(Real6, OverflowAndNonFiniteValuesThrow)
{
    const double max = lx::MaxReal6();
    EXPECT_EQ(lx::RoundToReal6(max), max);
    EXPECT_EQ(lx::RoundToReal6(-max), -max);
    // 2^127 would need the first byte 127 + 129 = 256, one more than a byte holds.
    const double tooLarge[] = {
        std::ldexp(1.0, 127),
        -std::ldexp(1.0, 127),
        std::ldexp(2.0 - std::ldexp(1.0, -41), 126), // rounds up beyond the largest
        1e300,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (double v : tooLarge) {
        EXPECT_THROW(lx::EncodeReal6(v), lx::Real6Overflow) << v;
        EXPECT_THROW(lx::RoundToReal6(v), lx::Real6Overflow) << v;
    }
}

TEST(Real6, TinyValuesBecomeZero)
{
    const Real6Bytes zero{};
    const Real6Bytes smallest = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(lx::EncodeReal6(std::ldexp(1.0, -128)), smallest);
    EXPECT_EQ(lx::EncodeReal6(std::ldexp(2.0 - std::ldexp(1.0, -45), -129)), smallest); // rounds up
    // Below 2^-128 nothing is rounded to the nearest: 1.5 * 2^-129 lies closer to the smallest
    // value than to zero and still becomes zero. Negative values lose their sign, as the bytes
    // must all be 0.
    const double tiny[] = {std::ldexp(1.0, -129), -std::ldexp(1.5, -129), 1e-300,
                           std::numeric_limits<double>::denorm_min(), -0.0};
    for (double v : tiny) {
        EXPECT_EQ(lx::EncodeReal6(v), zero) << v;
        EXPECT_EQ(lx::RoundToReal6(v), 0.0) << v;
    }
}
