/*
 * Turns an arc given by three points into a chain of points roughly Spacing apart. Interpolate
 * hands inputs without a usable circle to AppendStraight; otherwise FitCircle sets centre and
 * radius, the three angles decide the direction, and Produce walks along the circle. StartPoint
 * doubles as the running position and is overwritten on the way, so it has to be set again before
 * the next arc, while Points is only appended to.
 */
#include "render/arc_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double ZeroGuard = 0.000001;
constexpr double MaxRadiusPerExtent = 1000;

double Distance(const TArcPoint2 &a, const TArcPoint2 &b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

} // namespace

void TArcObj::GetPoint(int index, std::uint8_t &flag, double &x, double &y) const
{
    const TArcPolyPoint &p = Points.at(std::size_t(index));
    flag = p.Flag;
    x = p.X;
    y = p.Y;
}

void TArcObj::FitCircle()
{
    const TArcPoint2 &s = StartPoint, &m = MidPoint, &e = EndPoint;
    const double m1x = (s.X + m.X) / 2, m1y = (s.Y + m.Y) / 2;
    const double m2x = (m.X + e.X) / 2, m2y = (m.Y + e.Y) / 2;
    const double d1 = m.Y - s.Y;
    // Slope of the perpendicular bisector of start-middle. For (10,0), (0,10), (-10,0) the slopes
    // are 1 and -1 through (5,5) and (-5,5), giving centre (0,0) and radius 10.
    const double s1 = (s.X - m.X) / (std::fabs(d1) < ZeroGuard ? ZeroGuard : d1);
    const double d2 = e.Y - m.Y;
    const double s2 = (m.X - e.X) / (std::fabs(d2) < ZeroGuard ? ZeroGuard : d2);
    const double div = std::fabs(s1 - s2) < ZeroGuard ? ZeroGuard : s1 - s2;
    CenterX = (m2y - m1y + s1 * m1x - s2 * m2x) / div;
    CenterY = (CenterX - m1x) * s1 + m1y;
    Radius = std::hypot(m.X - CenterX, m.Y - CenterY);
}

void TArcObj::PointAtAngle(double angle, double &x, double &y) const
{
    x = CenterX + Radius * std::cos(angle);
    y = CenterY + Radius * std::sin(angle);
}

double TArcObj::AngleOfPoint(double x, double y) const
{
    const double dx = x - CenterX;
    const double dy = y - CenterY;
    // atan sees magnitudes only; the branches below move the result into its quadrant. An offset
    // of (-1,-1) gives π/4 first, then 5π/4.
    double q = std::fabs(dx) < 0.00001 ? Pi / 2 : std::atan(std::fabs(dy / dx));
    if (dy == 0)
        q = 0;
    if (dy >= 0) {
        if (dx < 0)
            q = Pi - q;
    } else if (dx > 0) {
        q = TwoPi - q;
    } else {
        q = q + Pi;
    }
    return q;
}

void TArcObj::Produce(double angle)
{
    double x, y;
    PointAtAngle(angle, x, y);
    // Rounds the step, not the position, so a fractional start keeps its fraction: from 0.3
    // towards 7.9 the step 7.6 becomes 8 and X 8.3. Each step aims at the exact circle point, so
    // rounding errors do not add up.
    StartPoint.X += std::nearbyint(x - StartPoint.X);
    StartPoint.Y += std::nearbyint(y - StartPoint.Y);
    AddPoint(1, StartPoint.X, StartPoint.Y);
}

void TArcObj::AppendStraight()
{
    // Through the middle point only where it lies beyond the segment.
    const double ex = EndPoint.X - StartPoint.X, ey = EndPoint.Y - StartPoint.Y;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? ((MidPoint.X - StartPoint.X) * ex + (MidPoint.Y - StartPoint.Y) * ey) / len2
                              : 1.0;
    if (t < 0 || t > 1) {
        StartPoint.X += std::nearbyint(MidPoint.X - StartPoint.X);
        StartPoint.Y += std::nearbyint(MidPoint.Y - StartPoint.Y);
        AddPoint(1, StartPoint.X, StartPoint.Y);
    }
    AddPoint(1, EndPoint.X, EndPoint.Y);
}

void TArcObj::Interpolate()
{
    if (!(Spacing > 0))
        throw std::invalid_argument("arc point spacing must be positive");

    const double sm = Distance(StartPoint, MidPoint);
    const double me = Distance(MidPoint, EndPoint);
    const double se = Distance(StartPoint, EndPoint);
    const double extent = std::max({sm, me, se});
    const double tiny = 1e-9 * extent;
    if (extent == 0 || sm <= tiny || me <= tiny) {
        AppendStraight();
        return;
    }
    if (se <= tiny) {
        CenterX = (StartPoint.X + MidPoint.X) / 2;
        CenterY = (StartPoint.Y + MidPoint.Y) / 2;
        Radius = sm / 2;
    } else {
        // Circumradius sm·me·se / (2·|cross|) above the limit, collinear included.
        const double cross = (MidPoint.X - StartPoint.X) * (EndPoint.Y - StartPoint.Y) -
                             (MidPoint.Y - StartPoint.Y) * (EndPoint.X - StartPoint.X);
        // Multiplied out so that a zero cross product needs no division. (0,0), (5,0.001), (10,0)
        // compares 250 with 200 and is drawn straight.
        if (sm * me * se >= 2 * MaxRadiusPerExtent * extent * std::fabs(cross)) {
            AppendStraight();
            return;
        }
        FitCircle();
    }

    double a1 = AngleOfPoint(StartPoint.X, StartPoint.Y);
    const double a2 = AngleOfPoint(MidPoint.X, MidPoint.Y);
    double a3 = AngleOfPoint(EndPoint.X, EndPoint.Y);
    const double step = std::atan(Spacing / Radius);

    bool counterClockwise;
    if (se <= tiny || a1 == a3) {
        a3 = a1;
        a1 += TwoPi;
        counterClockwise = false;
    } else if (a1 < a3) {
        counterClockwise = a1 <= a2 && a2 <= a3;
    } else {
        // The end angle is the smaller one, so a counter-clockwise run passes zero: start 5,
        // middle 6, end 1 qualifies, and a3 becomes 1 + 2π below.
        counterClockwise = a2 > a1 || a2 < a3;
    }

    if (counterClockwise) {
        if (a1 > a3)
            a3 += TwoPi;
        for (double theta = a1 + step; theta < a3; theta += step)
            Produce(theta > TwoPi ? theta - TwoPi : theta);
    } else {
        if (a1 < a3)
            a1 += TwoPi;
        for (double theta = a1 - step; theta > a3; theta -= step)
            Produce(theta < 0 ? theta + TwoPi : theta);
    }
    // Both loops stop short of the end angle, so the end point is added once and unrounded; the
    // last gap may be shorter than the others.
    AddPoint(1, EndPoint.X, EndPoint.Y);
}

} // namespace lx
