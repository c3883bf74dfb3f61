/*
 * The count from OwnPointCount bounds the loop in DrawnOwnPoints, so points behind the mark are
 * never transformed.
 */
#include "editor/outline_points.h"

#include <algorithm>

#include "model/bm_job.h"

namespace lx {

int OwnPointCount(const TBMObject &o)
{
    const std::int32_t mark = o.PointMark1 != -1 ? o.PointMark1 : o.PointMark2;
    if (mark < 0)
        return o.PointCount();
    // A mark of 4 keeps five points, or fewer if the object holds fewer.
    return std::min(o.PointCount(), mark + 1);
}

std::vector<TPolyPoint> DrawnOwnPoints(const TBMObject &o, const TBMJob &job)
{
    const int n = OwnPointCount(o);
    std::vector<TPolyPoint> out;
    out.reserve(std::size_t(n));
    for (int i = 1; i <= n; ++i) {
        TPoint p;
        std::uint8_t flag = 0;
        o.GetTransformedPoint(i, p, flag, &job);
        out.push_back(TPolyPoint{p.X, p.Y, flag});
    }
    return out;
}

} // namespace lx
