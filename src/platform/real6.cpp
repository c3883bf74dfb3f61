/*
 * Packs a double into the 6-byte real by splitting it into exponent and fraction, rounding the
 * fraction to 39 bits and storing it low byte first. RoundToReal6 goes through those bytes and
 * back, so it throws and flushes to zero just as EncodeReal6 does.
 */
#include "platform/real6.h"

#include <bit>
#include <cmath>
#include <string>

namespace lx {

namespace {
constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr std::uint64_t kFractionLimit = std::uint64_t(1) << kFractionBits;
}

Real6Bytes EncodeReal6(double value)
{
    Real6Bytes out{};
    if (!std::isfinite(value))
        throw Real6Overflow("value is not a finite number");
    if (value == 0.0)
        return out;
    const bool negative = value < 0;
    int exp2 = 0;
    const double m = std::frexp(std::fabs(value), &exp2); // m in [0.5, 1)
    // value = (2m) * 2^(exp2 - 1) with 2m in [1, 2)
    int exponent = exp2 - 1 + kBias;
    double scaled = std::nearbyint(std::ldexp(2.0 * m - 1.0, kFractionBits));
    auto fraction = std::uint64_t(scaled);
    // Rounding can reach 2^39, which would spill into the sign bit: a value just under 2 becomes
    // fraction 0 with the next exponent, exactly 2. The range checks therefore come after this.
    if (fraction >= kFractionLimit) {
        fraction = 0;
        ++exponent;
    }
    if (exponent > 255)
        throw Real6Overflow("value " + std::to_string(value) + " is too large for a 6-byte real");
    if (exponent < 1)
        return out; // below the smallest normal value: stored as zero
    if (negative)
        fraction |= kFractionLimit;
    // -1.5 gives exponent 129 and fraction 2^38 plus the sign bit: bytes 129, 0, 0, 0, 0, 192.
    out[0] = std::uint8_t(exponent);
    for (int i = 1; i <= 5; ++i) {
        out[i] = std::uint8_t(fraction & 0xFF);
        fraction >>= 8;
    }
    return out;
}

double RoundToReal6(double value)
{
    return DecodeReal6(EncodeReal6(value));
}

double MaxReal6()
{
    return std::ldexp(2.0 - std::ldexp(1.0, -kFractionBits), 255 - kBias);
}

} // namespace lx
