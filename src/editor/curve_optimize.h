#pragma once
// Curve optimisation: the pieces of a polyline follow each other in a
// greedy nearest-neighbour order, pieces whose gap is within a tolerance
// are joined, and the outline may be closed.
#include <QString>
#include <cstdint>
#include <vector>

#include "model/bm_object.h"

namespace lx {

// The rebuilt point list. tolerance in model units; a piece taken
// backwards starts pen-up at its former end, and a piece within the
// tolerance of the current end loses its pen-up point either way.
std::vector<TPolyPoint> OptimizeCurvePoints(const std::vector<TPolyPoint> &points, std::int32_t tolerance,
                                            bool autoClose);

enum class OptimizeCurveResult { Done, NothingMarked, BadTolerance };

// The command on the first marked object of CurrentJob: the tolerance text
// is read first (display units; a text that is no number changes nothing),
// then the object's points are replaced in one undo step.
OptimizeCurveResult OptimizeFirstMarkedCurve(const QString &toleranceText, bool autoClose);

} // namespace lx
