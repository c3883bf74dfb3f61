#pragma once
// The cut-out passes of the parameter dialog: how many passes a material
// thickness takes at a depth per pass, and the depth per pass for a
// number of passes. A depth or a count of 0 gives no result instead of a
// division by zero.
#include <QString>
#include <cstdint>
#include <optional>

namespace lx {

// thickness / depth (as a 6-byte real holds it): that number when whole,
// else its whole part + 1. Nothing for a depth of 0 or less.
std::optional<std::int32_t> PassCount(double thickness, double depth);

// The depth per pass shown for n passes, in format: r = 100 * thickness / n
// (6-byte real); r / 100 when r is whole, else (r + 1) / 100, so the passes
// never fall short of the thickness. Nothing for n of 0 or less.
std::optional<QString> DepthPerPassText(double thickness, double passes, const QString &format);

// BNUMGRAV: the whole part of thickness / depth (model units); 0 for a
// depth of 0 or less.
std::int32_t StoredPassCount(std::int32_t thickness, std::int32_t depth);

} // namespace lx
