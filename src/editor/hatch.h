#pragma once
// Hatching: horizontal lines across the inside of the marked objects,
// spaced at a share of the tool width, added as new polyline objects.
#include <cstdint>
#include <vector>

#include "model/bm_object.h"

namespace lx {

class TBMJob;
class ProgressReporter;

struct HatchSettings {
    std::int32_t Overlap = 75;       // line spacing and end inset, % of the tool width
    std::int32_t Optimization = 200; // largest gap crossed without lifting, % of the tool width
};

// Removes repeated points and middle points of turns below about 2.8
// degrees from the object's point list.
void CleanPolygon(TBMObject &o);

// The x of the edge (x1, y1)-(x2, y2) at height y, rounded.
std::int32_t ScanLineX(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t y);

// Crossings of the scan lines top + s, top + 2s, ... (while the line before
// is not below bottom) with the drawn edges of points; a vertex on a line
// counts only where the outline passes through it.
void CollectScanCrossings(const std::vector<TPolyPoint> &points, std::int32_t top, std::int32_t bottom,
                          std::int32_t spacing, std::vector<TPolyPoint> &crossings);

// Pairs of neighbouring crossings on each row become lines shortened by
// inset at both ends, walked zig-zag; a line that starts within link of
// the last one's end is joined to it by a drawn move.
std::vector<TPolyPoint> ConnectHatchLines(std::vector<TPolyPoint> crossings, std::int32_t inset, std::int32_t link);

// Hatches the marked objects of job: overlapping ones as one region (an
// area covered twice stays empty), otherwise each on its own, the hatches
// then grouped. Marks are cleared afterwards. False, with nothing changed,
// when the spacing would be below one unit.
bool HatchMarkedObjects(TBMJob &job, const HatchSettings &settings, ProgressReporter &progress);

// The Hatch command on CurrentJob with the settings of the options; a
// spacing below one unit is refused with a note in the status bar.
bool HatchSelectedObjects();

} // namespace lx
