#pragma once
// The 6-byte real of the job and option records: byte 0 the exponent with
// bias 129 (0 means zero), bytes 1..5 a 39-bit fraction with an implied
// leading 1 (byte 1 least significant), the top bit of byte 5 the sign.
#include <array>
#include <cstdint>
#include <stdexcept>

namespace lx {

using Real6Bytes = std::array<std::uint8_t, 6>;

class Real6Overflow : public std::range_error {
public:
    using std::range_error::range_error;
};

double DecodeReal6(const Real6Bytes &bytes);

// Rounds the fraction to nearest, halves to even. Magnitudes too small for
// the format become zero; too large ones (and NaN/inf) throw Real6Overflow.
Real6Bytes EncodeReal6(double value);

// The value as a 6-byte real would store it.
double RoundToReal6(double value);

// Largest magnitude the format holds.
double MaxReal6();

} // namespace lx
