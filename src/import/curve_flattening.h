#pragma once
// Arcs, circles and Bézier curves as polyline points, for the vector
// imports (DXF, EPS). Coordinates are model units; the helpers hand each
// point to a sink, which rounds it, appends it and keeps the bounds of the
// drawn points.
#include <cstdint>
#include <limits>

namespace lx {

class TBMObject;
struct TPoint;

class TPointSink {
public:
    virtual ~TPointSink() = default;
    virtual void AddPoint(double x, double y, bool drawn) = 0;
};

// Points into a polyline object. Drawn points widen the bounds, moves do
// not. A point outside the 32-bit range, or more points than the budget
// allows over one import, throws ImportFileError (TooLarge): the import
// then adds nothing rather than a clamped or endless drawing.
class TPolylinePoints : public TPointSink {
public:
    static constexpr std::int32_t kEmptyLow = std::numeric_limits<std::int32_t>::max();
    static constexpr std::int32_t kEmptyHigh = -std::numeric_limits<std::int32_t>::max();

    explicit TPolylinePoints(TBMObject &object, std::int64_t *budget = nullptr) : m_object(&object), m_budget(budget) {}
    void AddPoint(double x, double y, bool drawn) override;
    // A point that does not widen the bounds even when drawn.
    void AddPlainPoint(double x, double y, bool drawn);
    void SetObject(TBMObject &object);
    bool HasBounds() const { return MinX != kEmptyLow && MinY != kEmptyLow && MaxX != kEmptyHigh && MaxY != kEmptyHigh; }
    // The object's bounds, size and anchor point from the drawn points.
    void ApplyBounds();

    std::int32_t MinX = kEmptyLow, MinY = kEmptyLow, MaxX = kEmptyHigh, MaxY = kEmptyHigh;

private:
    TPoint Append(double x, double y, bool drawn);
    TBMObject *m_object;
    std::int64_t *m_budget;
};

// One move point at (cx + trunc(r), cy), then n + 1 drawn points round
// the circle from the left, n = trunc(r / 15 + 10). Nothing for r <= 0.
void FlattenCircle(double cx, double cy, double r, TPointSink &sink);
// From the start to the end angle (tenths of a degree, counter-clockwise
// with y down: (cx + r cos, cy - r sin)), n = trunc(2r / 15 + 15) steps; the
// first point is a move. An end below the start goes round through 0.
void FlattenArc(double cx, double cy, double r, double start, double end, TPointSink &sink);
// The cubic from p0 to p3 at t = 0, 0.01, ...; a point closer than one
// model unit to the last one added is skipped, so the end may stop short.
// Returns the last point added (p0 when none was).
struct TPointF {
    double X = 0, Y = 0;
};
TPointF FlattenBezier(TPointF p0, TPointF p1, TPointF p2, TPointF p3, TPointSink &sink);

} // namespace lx
