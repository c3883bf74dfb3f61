#pragma once
// The 6-byte real of the job and option records: byte 0 the exponent with
// bias 129 (0 means zero), bytes 1..5 a 39-bit fraction with an implied
// leading 1 (byte 1 least significant), the top bit of byte 5 the sign.
#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace lx {

using Real6Bytes = std::array<std::uint8_t, 6>;

class Real6Overflow : public std::range_error {
public:
    using std::range_error::range_error;
};

// The value of the six bytes at p. Every value of the format is a normal
// double: its fields go straight into a double's. Inline, as the record
// readers decode a dozen per record.
inline double DecodeReal6At(const unsigned char *p)
{
    if (p[0] == 0)
        return 0.0;
    const std::uint64_t bits = std::uint64_t(p[1]) | std::uint64_t(p[2]) << 8 | std::uint64_t(p[3]) << 16 |
                               std::uint64_t(p[4]) << 24 | std::uint64_t(p[5]) << 32;
    const std::uint64_t negative = bits >> 39 & 1;
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 39) - 1);
    const auto exponent = std::uint64_t(int(p[0]) - 129 + 1023); // bias 129 to the double's 1023
    return std::bit_cast<double>(negative << 63 | exponent << 52 | fraction << (52 - 39));
}

inline double DecodeReal6(const Real6Bytes &bytes)
{
    return DecodeReal6At(bytes.data());
}

// Rounds the fraction to nearest, halves to even. Magnitudes too small for
// the format become zero; too large ones (and NaN/inf) throw Real6Overflow.
Real6Bytes EncodeReal6(double value);

// The value as a 6-byte real would store it.
double RoundToReal6(double value);

// Largest magnitude the format holds.
double MaxReal6();

} // namespace lx
