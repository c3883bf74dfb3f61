/*
 * Turns circles, arcs and cubic curves into runs of points and stores them in a drawing object.
 * The flatteners compute coordinates in double and hand them to a sink; the polyline sink charges
 * the budget, rounds, appends and, for drawn points, widens its bounds. ApplyBounds copies those
 * bounds to the object once its points are in. Oversized values or step counts end in an
 * exception, so points appended earlier stay in the object.
 */
#include "import/curve_flattening.h"

#include <cmath>
#include <numbers>

#include "import/import_error.h"
#include "model/bm_object.h"

namespace lx {

namespace {

std::int32_t CheckedRound(double v)
{
    const double r = std::nearbyint(v);
    // Negated so that a NaN, which fails both comparisons, is refused too.
    if (!(r >= -std::numeric_limits<std::int32_t>::max() && r <= std::numeric_limits<std::int32_t>::max()))
        throw ImportFileError(ImportFileError::Reason::TooLarge);
    return std::int32_t(r);
}

// Loops that make one point per step are bounded before they start.
constexpr double kMaxSteps = 1 << 22;

void CheckSteps(double n)
{
    if (!(n <= kMaxSteps))
        throw ImportFileError(ImportFileError::Reason::TooLarge);
}

} // namespace

// Restarts the bounds for the next object; the budget runs on across objects.
void TPolylinePoints::SetObject(TBMObject &object)
{
    m_object = &object;
    MinX = MinY = kEmptyLow;
    MaxX = MaxY = kEmptyHigh;
}

TPoint TPolylinePoints::Append(double x, double y, bool drawn)
{
    // Counted down first: a budget of 3 lets three points through and the fourth throws.
    if (m_budget && --*m_budget < 0)
        throw ImportFileError(ImportFileError::Reason::OverBudget);
    const TPoint p{CheckedRound(x), CheckedRound(y)};
    m_object->AddPoint(p, drawn ? 1 : 0);
    return p;
}

void TPolylinePoints::AddPlainPoint(double x, double y, bool drawn) { Append(x, y, drawn); }

void TPolylinePoints::AddPoint(double x, double y, bool drawn)
{
    const TPoint p = Append(x, y, drawn);
    if (!drawn)
        return;
    MinX = std::min(MinX, p.X);
    MaxX = std::max(MaxX, p.X);
    MinY = std::min(MinY, p.Y);
    MaxY = std::max(MaxY, p.Y);
}

// Ask HasBounds first, or the empty marks become the object's bounds.
void TPolylinePoints::ApplyBounds()
{
    TBMObject &o = *m_object;
    o.XL = o.UXL = MinX;
    o.YL = o.UYL = MinY;
    o.XR = o.UXR = MaxX;
    o.YR = o.UYR = MaxY;
    o.Width = MaxX - MinX;
    o.Height = MaxY - MinY;
    o.UpdateAnchorPoint();
}

void FlattenCircle(double cx, double cy, double r, TPointSink &sink)
{
    if (!(r > 0))
        return;
    const double n = std::trunc(r / 15 + 10);
    CheckSteps(n);
    sink.AddPoint(std::trunc(r) + cx, cy, false);
    // The cosine of -pi is -1, so drawing starts at cx + r, beside the move. With r = 150, n is
    // 20: 21 points 18 degrees apart, the last closing the circle.
    double a = -std::numbers::pi;
    for (int k = 0; k <= int(n); ++k) {
        sink.AddPoint(cx - r * std::cos(a), cy - r * std::sin(a), true);
        a += 2 * std::numbers::pi / n;
    }
}

void FlattenArc(double cx, double cy, double r, double start, double end, TPointSink &sink)
{
    if (!(r > 0))
        return;
    double sweep = (end - start) / 1800 * std::numbers::pi;
    double a = start / 1800 * std::numbers::pi - std::numbers::pi;
    // From 2700 to 900 the sweep is -pi, which becomes +pi through 0.
    if (sweep < 0)
        sweep += 2 * std::numbers::pi;
    const double n = std::trunc(2 * r / 15 + 15);
    CheckSteps(n);
    for (int k = 0; k <= int(n); ++k) {
        sink.AddPoint(std::trunc(cx - r * std::cos(a)), std::trunc(cy + r * std::sin(a)), k > 0);
        a += sweep / n;
    }
}

TPointF FlattenBezier(TPointF p0, TPointF p1, TPointF p2, TPointF p3, TPointSink &sink)
{
    const double cx = 3 * (p1.X - p0.X);
    const double bx = 3 * (p2.X - p1.X) - cx;
    const double ax = (p3.X - p0.X) - cx - bx;
    const double cy = 3 * (p1.Y - p0.Y);
    const double by = 3 * (p2.Y - p1.Y) - cy;
    const double ay = (p3.Y - p0.Y) - cy - by;
    TPointF last = p0;
    int i = 0;
    for (;;) {
        const double t = i / 100.0;
        const double t2 = t * (i / 100.0);
        const double t3 = t2 * (i / 100.0);
        const double x = ax * t3 + bx * t2 + cx * t + p0.X;
        const double y = ay * t3 + by * t2 + cy * t + p0.Y;
        ++i;
        const double dx = x - last.X, dy = y - last.Y;
        // At t = 0 the distance is 0, so p0 itself is not added; the caller must have placed it.
        if (dx * dx + dy * dy >= 1.0) {
            sink.AddPoint(x, y, true);
            last = {x, y};
            // i is already advanced: a point added at t = 0.99 ends the loop, and t = 1 is tried
            // only if that one was skipped.
            if (i >= 100)
                break;
        } else if (i > 100) {
            break;
        }
    }
    return last;
}

} // namespace lx
