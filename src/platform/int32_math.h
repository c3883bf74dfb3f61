#pragma once
// Model arithmetic: lengths are int32, rounding is half to even, and values
// carried as 6-byte reals keep that format's precision.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/real6.h"

namespace lx {

inline std::int32_t ClampToInt32(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// Halves to even; out-of-range values (and NaN, as the minimum) are clamped.
inline std::int32_t RoundToInt32(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (r > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(r);
}

// The value as a 6-byte real holds it; values the format cannot hold stay.
inline double Real6Precision(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > MaxReal6())
        return v;
    return RoundToReal6(v);
}

} // namespace lx
