#pragma once
// What one import may make, counted before the memory is taken: a file
// asking for more is refused as too large instead of filling the memory.
// Sized so that a refused file stays far below the machine's memory and a
// drawing at the limit can still be edited and undone.
#include <algorithm>
#include <cstdint>

namespace lx {

inline constexpr std::int64_t kImportMaxObjects = 200000;  // objects, each text character one
inline constexpr std::int64_t kImportMaxPoints = 1 << 23;  // polyline points over one import
inline constexpr std::int64_t kImportMaxPixels = 64 << 20; // pixels of one picture

// A drawing's budget grows with its file: a real entity takes at least 64
// bytes of the file (a DXF line about 100, an arc or circle 120), and no
// more points are made than the file has bytes (an arc of 1.5 units in a
// 150-byte record makes 150; a large radius in a small file is what the
// floor is for). The fixed numbers above are the floor, so that a small file
// still cannot ask for more than they allow (nested insertions, huge radii)
// while a large drawing of real entities loads: 50 MB may make 780,000
// objects of 50 million points in all.
inline constexpr std::int64_t kImportBytesPerObject = 64;
inline constexpr std::int64_t kImportBytesPerPoint = 1;

struct TImportBudget {
    std::int64_t Objects = kImportMaxObjects;
    std::int64_t Points = kImportMaxPoints;
};

constexpr TImportBudget ImportBudgetFor(std::int64_t fileBytes)
{
    const std::int64_t bytes = std::max<std::int64_t>(fileBytes, 0);
    return {std::max(kImportMaxObjects, bytes / kImportBytesPerObject),
            std::max(kImportMaxPoints, bytes / kImportBytesPerPoint)};
}

} // namespace lx
