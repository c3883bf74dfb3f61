#pragma once
// What one import may make, counted before the memory is taken: a file
// asking for more is refused as too large instead of filling the memory.
// Sized so that a refused file stays far below the machine's memory and a
// drawing at the limit can still be edited and undone.
#include <cstdint>

namespace lx {

inline constexpr std::int64_t kImportMaxObjects = 200000;  // objects, each text character one
inline constexpr std::int64_t kImportMaxPoints = 1 << 23;  // polyline points over one import
inline constexpr std::int64_t kImportMaxPixels = 64 << 20; // pixels of one picture

} // namespace lx
