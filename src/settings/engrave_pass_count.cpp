/*
 * Converts between material thickness, depth per pass and number of passes, refusing divisors that
 * are not positive.
 */
#include "settings/engrave_pass_count.h"

#include <cmath>

#include "platform/int32_math.h"
#include "settings/number_field_check.h"

namespace lx {

std::optional<std::int32_t> PassCount(double thickness, double depth)
{
    // Written as a negation so that a NaN depth is refused too.
    if (!(depth > 0) || !std::isfinite(thickness))
        return std::nullopt;
    const double q = Real6Precision(thickness / depth);
    const double whole = std::trunc(q);
    return ClampToInt32(std::int64_t(q == whole ? whole : whole + 1));
}

std::optional<QString> DepthPerPassText(double thickness, double passes, const QString &format)
{
    if (!(passes > 0) || !std::isfinite(thickness))
        return std::nullopt;
    const double r = Real6Precision(100 * thickness / passes);
    return FormatFloat(format, (r == std::trunc(r) ? r : r + 1) / 100);
}

std::int32_t StoredPassCount(std::int32_t thickness, std::int32_t depth)
{
    if (depth <= 0)
        return 0;
    // Drops the fraction where PassCount rounds up: 1000 / 300 is stored as 3, while PassCount
    // gives 4.
    return std::int32_t(std::trunc(double(thickness) / double(depth)));
}

} // namespace lx
