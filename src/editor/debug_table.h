#pragma once
// The table of the debug window: every object of a job with its geometry,
// and a last row with the selection's bounds.
#include <QStringList>

#include <vector>

#include "editor/object_selection.h"

namespace lx {

class TBMJob;

inline constexpr int DebugTableColumns = 14;

// Row 0 the headers, then one row per object after the plate, then the
// "Selection" row. A job with the plate alone gives two empty rows.
// Every row has DebugTableColumns cells.
std::vector<QStringList> DebugTableRows(const TBMJob &job, const TRectL &selection);

// Degrees from tenths, three significant digits and the degree sign, in the
// user's decimal notation: 125 -> "12,5°" in German.
QString DebugDegrees(std::int32_t tenths);

} // namespace lx
