#pragma once
// One global counter: a running number kept in an INI file of its own that
// several workstations may share.
#include <QString>
#include <array>
#include <cstdint>

namespace lx {

struct TGlobalCounterValues {
    bool Loaded = false;       // read from its file since the flags were last cleared
    bool CountCopies = false;  // OPTIONS COUNTCOPIES
    std::int32_t NoOfDigits = 0;   // OPTIONS NOOFDIGITS: pad with leading "0" to this width
    std::int32_t StoredValue = 0;  // COUNTER COUNTER as last read or written
    std::int32_t RunningValue = 0; // advanced by the expansion during an output
    QString Name;                  // also the file name without ".ini"
    QString Folder;
    QString Password; // plain text in memory

    bool operator==(const TGlobalCounterValues &) const = default;
};

inline constexpr int GlobalCounterCount = 11;

// The value after v: counters wrap at 32 bits, 2147483647 is followed by
// -2147483648 (a file written by another workstation may hold either).
inline constexpr std::int32_t NextCounterValue(std::int32_t v)
{
    return std::int32_t(std::uint32_t(v) + 1u);
}

using TGlobalCounterArray = std::array<TGlobalCounterValues, GlobalCounterCount>;

} // namespace lx
