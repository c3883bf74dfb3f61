/*
 * Puts the pieces of a polyline in an order that shortens the gaps between them, and applies this
 * to the first marked object of the current job. OptimizeCurvePoints cuts the list at pen-up
 * points, keeps the first piece where it is, then repeatedly takes the unused piece with an end
 * nearest to the last point written. OptimizeFirstMarkedCurve checks the selection and the
 * tolerance text before it saves the undo step and replaces the points.
 */
#include "editor/curve_optimize.h"

#include <cmath>

#include "editor/object_selection.h"
#include "editor/editor_state.h"
#include "editor/outline_points.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/number_field_check.h"

namespace lx {

namespace {

struct Piece {
    std::size_t first = 0; // index of its pen-up point
    std::size_t last = 0;
    bool used = false;
};

std::int64_t Distance(const TPolyPoint &a, const TPolyPoint &b)
{
    // The differences are taken in double, so far-apart 32-bit coordinates cannot overflow. The
    // result is rounded to whole units: offsets of 3 and 4 give 5.
    return std::int64_t(std::nearbyint(std::hypot(double(b.X) - a.X, double(b.Y) - a.Y)));
}

} // namespace

std::vector<TPolyPoint> OptimizeCurvePoints(const std::vector<TPolyPoint> &points, std::int32_t tolerance,
                                            bool autoClose)
{
    std::vector<TPolyPoint> out;
    if (points.empty())
        return out;
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The first point opens a piece whatever its flag, so pieces is not empty after the loop.
        // Flags 0,1,1,0,1 give the pieces 0..2 and 3..4.
        if (i == 0 || points[i].Flag == 0) {
            if (!pieces.empty())
                pieces.back().last = i - 1;
            pieces.push_back({i, i, false});
        }
    }
    pieces.back().last = points.size() - 1;

    out.reserve(points.size() + 1);
    out.insert(out.end(), points.begin(), points.begin() + std::ptrdiff_t(pieces[0].last + 1));
    pieces[0].used = true;
    for (std::size_t taken = 1; taken < pieces.size(); ++taken) {
        const TPolyPoint end = out.back();
        std::size_t bestStart = 0, bestEnd = 0;
        // -1 stands for no candidate yet. The nearest start and the nearest end are sought
        // separately and may belong to different pieces.
        std::int64_t startDist = -1, endDist = -1;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].used)
                continue;
            const std::int64_t ds = Distance(end, points[pieces[k].first]);
            const std::int64_t de = Distance(end, points[pieces[k].last]);
            if (startDist < 0 || ds < startDist) {
                startDist = ds;
                bestStart = k;
            }
            if (endDist < 0 || de < endDist) {
                endDist = de;
                bestEnd = k;
            }
        }
        // A tie goes to the backward branch, so a piece that starts and ends at the same point is
        // taken in reverse.
        if (startDist < endDist) {
            Piece &p = pieces[bestStart];
            p.used = true;
            // Without its pen-up point the piece is drawn on from the current end. A negative
            // tolerance joins nothing, not even at distance 0.
            const std::size_t from = tolerance >= startDist ? p.first + 1 : p.first;
            for (std::size_t i = from; i <= p.last; ++i)
                out.push_back(points[i]);
        } else {
            Piece &p = pieces[bestEnd];
            p.used = true;
            const bool join = tolerance >= endDist;
            // The test compares before it decrements, so the unsigned index reaches p.first even
            // when that is 0. With first 3 and last 4 the body runs for 4, then 3.
            for (std::size_t i = p.last + 1; i-- > p.first;) {
                if (i == p.last && join)
                    continue;
                TPolyPoint q = points[i];
                q.Flag = i == p.last ? 0 : 1;
                out.push_back(q);
            }
        }
    }
    // Compares the very first point with the very last one written; single pieces in between are
    // not closed.
    if (autoClose && (out.front().X != out.back().X || out.front().Y != out.back().Y)) {
        TPolyPoint close = out.front();
        close.Flag = 1;
        out.push_back(close);
    }
    return out;
}

OptimizeCurveResult OptimizeFirstMarkedCurve(const QString &toleranceText, bool autoClose)
{
    TBMJob *job = CurrentJob.get();
    if (!job || !ObjectSelection)
        return OptimizeCurveResult::NothingMarked;
    int index = 0;
    TBMObject *o = ObjectSelection->GetMarkedByNumber(1, index);
    if (!o)
        return OptimizeCurveResult::NothingMarked;
    const std::optional<double> tolerance = ReadFloatText(toleranceText);
    if (!tolerance)
        return OptimizeCurveResult::BadTolerance;
    const double unit = job->UnitFactor > 0 ? job->UnitFactor : 100.0;
    const double model = std::nearbyint(*tolerance * unit);
    // Limited before the cast, since converting a double outside the 32-bit range is undefined. A
    // text of 0.5 with a factor of 100 gives 50.
    const std::int32_t tol = model > 2.0e9 ? 2000000000 : model < -2.0e9 ? -2000000000 : std::int32_t(model);

    // The object exists before the step: the undo puts its points back.
    o->UndoChange = 0;
    ObjectSelection->SaveUndo();
    // The object's own coordinates: its scale, slant and rotation still apply.
    std::vector<TPolyPoint> own(o->Points.begin(), o->Points.begin() + OwnPointCount(*o));
    // Only the object's own points are passed in, so entries beyond OwnPointCount are gone from
    // the list afterwards.
    o->Points = OptimizeCurvePoints(own, tol, autoClose);
    o->PointMark1 = -1;
    o->PointMark2 = -1;
    return OptimizeCurveResult::Done;
}

} // namespace lx
