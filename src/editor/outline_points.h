#pragma once
// The points of an object's own shape in drawing coordinates, for the
// commands that turn shapes into new outlines (weld, hatch, curve
// optimisation). Contours a paint appended after the shape are left out.
#include <vector>

#include "model/bm_object.h"

namespace lx {

class TBMJob;

// Number of points that belong to the shape itself (up to PointMark1, else PointMark2).
int OwnPointCount(const TBMObject &o);
// Points 1 .. OwnPointCount with their flags, through the object's own,
// link and group transforms.
std::vector<TPolyPoint> DrawnOwnPoints(const TBMObject &o, const TBMJob &job);

} // namespace lx
