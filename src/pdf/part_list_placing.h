#pragma once
// Placing the labels of a part list as PDF objects: one copy dropped from
// the grid onto the drawing surface, or every open position at once.
#include <QString>

#include <array>
#include <cstdint>

namespace lx {

class TBMJob;
class TBMObject;
class TPDFTools;

// The entry a dropped grid row (position p, file name f) places a copy of:
// for "SET" the first entry of that file with copies still to place,
// otherwise by name and file, else by file. -1 when none.
int DroppedPartListEntry(const TBMJob &job, const QString &position, const QString &fileName);

struct TPartListPlacing {
    bool SideBinding = true;
    bool ShowPositionNo = false;
    bool ScaleToPage = false;
    int CurrentPage = 1;
    // Left, top, width, height in model units; the rectangle of a copy
    // when it fits the page.
    std::array<std::int32_t, 4> Frame{0, 0, 20000, 20000};
};

// One copy of entry at (left, top) in model units: a new PDF object of the
// entry's page, the page's size (or the frame when fitting), the placed
// count one up. Null when the entry does not exist.
TBMObject *PlacePartListCopy(TPDFTools &tools, TBMJob &job, int entry, std::int32_t left, std::int32_t top,
                             const TPartListPlacing &how);

// A length typed into a frame edit ("12,5" or "12.5", mm) in model units.
bool ParseFrameMillimetres(const QString &text, std::int32_t &value);

} // namespace lx
