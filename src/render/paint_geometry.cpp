/*
 * Turns ellipses, arcs and rectangles into pen moves and draws on an object's point list, and
 * moves points and boxes between orientations. The shape builders all end in AppendPoint, which
 * adds to Points without clearing it, so a caller that wants a fresh outline must start from an
 * empty list. Nothing is kept between calls.
 */
#include "render/paint_geometry.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "model/bm_object.h"
#include "platform/real6.h"

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;

std::int32_t Truncate32(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // The negated comparison also catches NaN, which becomes the minimum; converting NaN or an
    // out-of-range double to an integer is undefined.
    if (!(v >= lo))
        return std::numeric_limits<std::int32_t>::min();
    if (v > hi)
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(v); // the conversion truncates toward zero
}

// An angle kept between steps as a 6-byte real.
double AsReal6(double v)
{
    // Infinities, NaN and values beyond the 6-byte range pass through unrounded.
    return std::isfinite(v) && std::fabs(v) <= MaxReal6() ? RoundToReal6(v) : v;
}

} // namespace

void AppendPoint(TBMObject &object, double x, double y, std::uint8_t flag)
{
    object.Points.push_back(TPolyPoint{Truncate32(x), Truncate32(y), flag});
}

void SlantRotatePoint(std::int32_t &x, std::int32_t &y, double slant, double rotation, std::int32_t cx,
                      std::int32_t cy)
{
    TransformAbout(x, y, cx, cy, slant, rotation);
}

void OrientPoint(std::uint8_t orientation, std::int32_t w, std::int32_t h, std::int32_t &x, std::int32_t &y)
{
    // Cases 3 and 5 swap the axes, so both inputs are saved before either is overwritten.
    const std::int32_t ox = x;
    const std::int32_t oy = y;
    switch (orientation) {
    case 1: x = w - ox; break;
    case 2: y = h - oy; break;
    // On a 100 x 50 sheet, (10, 20) becomes (20, 40) here and (80, 10) in case 5.
    case 3: x = oy; y = h - ox; break;
    case 4: x = w - ox; y = h - oy; break;
    case 5: x = w - oy; y = ox; break;
    default: break;
    }
}

void OrientBounds(std::uint8_t orientation, std::int32_t w, std::int32_t h, std::int32_t &left,
                  std::int32_t &top, std::int32_t &right, std::int32_t &bottom)
{
    // Must match OrientPoint case by case. A mirrored axis also exchanges its edges to keep left
    // <= right: with w = 100, 10..30 becomes 70..90.
    const std::int32_t l = left, t = top, r = right, b = bottom;
    switch (orientation) {
    case 1: left = w - r; right = w - l; break;
    case 2: top = h - b; bottom = h - t; break;
    case 3: left = t; top = h - r; right = b; bottom = h - l; break;
    case 4: left = w - r; top = h - b; right = w - l; bottom = h - t; break;
    case 5: left = w - b; top = l; right = w - t; bottom = r; break;
    default: break;
    }
}

int ArcSegmentCount(double r)
{
    // Radius 150 gives 20 + 15 = 35 segments.
    const double n = std::trunc(2.0 * r / 15.0 + 15.0);
    // A negative radius from a damaged object still gives a drawable arc.
    if (!(n >= 1))
        return 1;
    return n > 1e7 ? 10000000 : int(n);
}

void AppendEllipsePoints(TBMObject &object, std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height, double curveStep)
{
    const double rx = width / 2.0;
    const double ry = height / 2.0;
    // A 300 x 150 box with curveStep 15 gives 225 / 15 + 15 = 30 segments. The limits below also
    // catch a zero step, whose quotient is infinite or NaN.
    double segments = std::trunc((rx + ry) / curveStep + 15.0);
    if (!(segments >= 1))
        segments = 1;
    if (segments > 1e7)
        segments = 1e7;
    const int n = int(segments);
    const double d = 2.0 * Pi / n;
    // The move sits on the left end of the middle line.
    AppendPoint(object, left, top + ry, PointMove);
    // The rounded angle is carried from step to step; computing it afresh from i could change the
    // truncated coordinates.
    double a = AsReal6(-Pi);
    object.Points.reserve(object.Points.size() + std::size_t(n) + 1);
    // The inclusive bound yields n + 1 points, the last one closing the outline.
    for (int i = 0; i <= n; ++i) {
        AppendPoint(object, std::cos(a) * rx + rx + left, std::sin(a) * ry + ry + top, PointDraw);
        a = AsReal6(a + d);
    }
}

void AppendArcPath(TBMObject &object, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t a1,
                   std::int32_t a2)
{
    double t = AsReal6(a1 * Pi / 1800.0 - Pi);
    double sweep = (double(a2) - a1) * Pi / 1800.0;
    // An arc past the zero direction: 2700 to 900 gives -180 degrees, made +180. Equal angles stay
    // a zero sweep, not a full circle.
    if (sweep < 0)
        sweep += 2.0 * Pi;
    const int n = ArcSegmentCount(r);
    const double step = sweep / n;
    for (int i = 0; i <= n; ++i) {
        AppendPoint(object, std::cos(t) * r + cx, std::sin(t) * r + cy, i == 0 ? PointMove : PointDraw);
        t = AsReal6(t + step);
    }
}

void AppendArcPoints(TBMObject &object, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t a1,
                     std::int32_t a2)
{
    const double s = a1 / 1800.0 * Pi - Pi;
    double d = (double(a2) - a1) / 1800.0 * Pi;
    if (d < 0)
        d += 2.0 * Pi;
    const int n = ArcSegmentCount(r);
    for (int i = 0; i <= n; ++i) {
        // Computed from i each time, so unlike in AppendArcPath no rounding builds up. The first
        // point draws too, so the pen must already be placed.
        const double angle = s + i * d / n;
        AppendPoint(object, cx + r * std::cos(angle), cy + r * std::sin(angle), PointDraw);
    }
}

void AppendRectangleOutline(TBMObject &object, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                            std::int32_t y2)
{
    const std::int64_t radius = object.Radius;
    // A data header's Radius is the arc its text runs on, not a corner radius.
    if (radius == 0 || object.Kind == ObjectKind::DataHeader) {
        AppendPoint(object, x1, y1, PointMove);
        AppendPoint(object, x2, y1, PointDraw);
        AppendPoint(object, x2, y2, PointDraw);
        AppendPoint(object, x1, y2, PointDraw);
        AppendPoint(object, x1, y1, PointDraw);
        return;
    }
    // Sums in 64 bits: a damaged radius must not wrap.
    const auto r = std::int32_t(radius > 0 ? radius : -radius);
    auto at = [](std::int64_t v) { return double(v); };
    if (radius > 0) {
        // Clockwise from the left side, arc centres inset by r: for (0, 0) - (100, 60) and r = 10,
        // the first arc turns about (10, 10) from the left side to the top.
        AppendPoint(object, x1, at(std::int64_t(y1) + r), PointMove);
        AppendArcPoints(object, std::int32_t(std::int64_t(x1) + r), std::int32_t(std::int64_t(y1) + r), r, 0, 900);
        AppendPoint(object, at(std::int64_t(x2) - r), y1, PointDraw);
        AppendArcPoints(object, std::int32_t(std::int64_t(x2) - r), std::int32_t(std::int64_t(y1) + r), r, 900, 1800);
        AppendPoint(object, x2, at(std::int64_t(y2) - r), PointDraw);
        AppendArcPoints(object, std::int32_t(std::int64_t(x2) - r), std::int32_t(std::int64_t(y2) - r), r, 1800, 2700);
        AppendPoint(object, at(std::int64_t(x1) + r), y2, PointDraw);
        AppendArcPoints(object, std::int32_t(std::int64_t(x1) + r), std::int32_t(std::int64_t(y2) - r), r, 2700, 3600);
        AppendPoint(object, x1, at(std::int64_t(y1) + r), PointDraw);
    } else {
        // Here the arcs are centred on the corners themselves. AppendArcPoints only runs towards
        // growing angles, so the outline goes counter-clockwise, down the left side first, to let
        // each arc begin where the previous side ends.
        AppendPoint(object, at(std::int64_t(x1) + r), y1, PointMove);
        AppendArcPoints(object, x1, y1, r, 1800, 2700);
        AppendPoint(object, x1, at(std::int64_t(y2) - r), PointDraw);
        AppendArcPoints(object, x1, y2, r, 900, 1800);
        AppendPoint(object, at(std::int64_t(x2) - r), y2, PointDraw);
        AppendArcPoints(object, x2, y2, r, 0, 900);
        AppendPoint(object, x2, at(std::int64_t(y1) + r), PointDraw);
        AppendArcPoints(object, x2, y1, r, 2700, 3600);
        AppendPoint(object, at(std::int64_t(x1) + r), y1, PointDraw);
    }
}

} // namespace lx
