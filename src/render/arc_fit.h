#pragma once
// A circular arc given by three points (start, a point on the arc, end)
// turned into points spaced by a chord length. The engraving-font stroke
// builder uses it for every arc stroke of a glyph.
//
// Points that do not define a circle are drawn straight instead of through
// the far-away centre a plain three-point fit would give (which swept a huge
// circle in thousands of points):
//   - start, middle and end on one line: a straight line to the end, by way
//     of the middle point when that lies outside the segment start-end;
//   - a circle more than 1000 times larger than the points' extent: the
//     same (such an arc is straight to a few parts in ten thousand of its
//     length, or, run the long way round, a rounding artefact of nearly
//     collinear points);
//   - the middle point on the start or the end point: a straight line;
//   - start equal to end with a distinct middle point: the full circle whose
//     diameter is start-middle, run clockwise.
#include <cstdint>
#include <vector>

namespace lx {

struct TArcPolyPoint {
    std::uint8_t Flag = 0;
    double X = 0;
    double Y = 0;
};

struct TArcPoint2 {
    double X = 0;
    double Y = 0;
};

class TArcObj {
public:
    std::vector<TArcPolyPoint> Points;
    TArcPoint2 StartPoint; // also the running position while points are produced
    TArcPoint2 MidPoint;
    TArcPoint2 EndPoint;
    double CenterX = 0;
    double CenterY = 0;
    double Radius = 0;
    double Spacing = 10; // wanted distance between points, in point units; must be > 0

    void AddPoint(std::uint8_t flag, double x, double y) { Points.push_back({flag, x, y}); }
    // index is 0-based.
    void GetPoint(int index, std::uint8_t &flag, double &x, double &y) const;
    int PointCount() const { return int(Points.size()); }

    // Appends the points after the start point, each with flag 1, the end
    // point last. Throws std::invalid_argument when Spacing is not positive.
    void Interpolate();

    // The circle through the three points (perpendicular bisectors, with
    // 0.000001 in place of zero divisors).
    void FitCircle();
    void PointAtAngle(double angle, double &x, double &y) const;
    // In [0, 2π).
    double AngleOfPoint(double x, double y) const;

private:
    void Produce(double angle);
    void AppendStraight();
};

} // namespace lx
