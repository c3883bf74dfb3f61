#pragma once
// Whether a global counter read fresh from its file starts one ahead of its
// stored value: with sorted printing ("1,1,1 2,2,2") of more than one copy
// the first copy's number is already taken by the read.
#include <cstdint>

namespace lx {

inline bool GlobalCounterStartsAhead(std::uint8_t printSortMode, std::int32_t copyCount)
{
    return printSortMode != 0 && copyCount > 1;
}

} // namespace lx
