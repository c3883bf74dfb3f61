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

// The most bytes an import reads of a file: a bitmap of kImportMaxPixels at
// four bytes a pixel, with room for its headers. A plot or metafile that
// large is far beyond any drawing program's.
inline constexpr std::int64_t kImportMaxFileBytes = kImportMaxPixels * 4 + (32 << 20);
// A logo font holds a few hundred glyphs: kilobytes, seldom a megabyte.
inline constexpr std::int64_t kImportMaxFontBytes = 16 << 20;

// A drawing's budget grows with its file: a real entity takes at least 100
// bytes of the file (a DXF line written by a drawing program about 110, an
// arc or circle 130), and it makes no more points than half its bytes on
// average (a 50 MB drawing of lines, polylines, arcs and circles makes 20
// million). The fixed numbers above are the floor, so that a small file
// still cannot ask for more than they allow (nested insertions, huge radii),
// while a large drawing of real entities loads and a hostile file of the
// same size takes about what the real one does (50 MB: 500,000 objects of
// 25 million points; the real drawing's import peaks at 1.1 GB).
inline constexpr std::int64_t kImportBytesPerObject = 100;
inline constexpr std::int64_t kImportBytesPerPoint = 2;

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
