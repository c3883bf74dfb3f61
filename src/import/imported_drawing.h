#pragma once
// The last step of the vector imports (DXF, EPS): objects read aside go
// into the current job only once the whole file was read.
#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

class TBMObject;

// A new object of the kind with the defaults' properties: marked, in no
// group, without points, lines or quantities.
std::unique_ptr<TBMObject> NewImportObject(const TBMObject &defaults, std::uint8_t kind);

// Unmarks the selection, appends the objects marked, lays out the text
// groups (their width from their characters), groups everything marked
// under the job's next free group (turned by rotation, tenths of a
// degree), takes its bounds and saves an undo step. Returns the new group
// (0 when there was nothing to add).
std::int32_t AddImportedDrawing(std::vector<std::unique_ptr<TBMObject>> &objects,
                                const std::vector<std::int32_t> &textGroups, std::int32_t rotation = 0);

} // namespace lx
