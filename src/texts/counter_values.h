#pragma once
// Closed forms of the counters of the field language, so that the value
// for row 100,000 costs what row 1 costs. Each equals the stepping rule it
// replaces (the tests keep the loops as oracles):
//   value := start; repeat steps times: value += step, and a value above
//   end goes back to start.
#include <QString>

#include <cstdint>

namespace lx {

// The counter value after the given number of steps (steps <= 0: start).
std::int64_t CyclicCounterValue(std::int64_t start, std::int64_t end, std::int64_t step, std::int64_t steps);

// Letter kinds: every character position of start counts on its own
// between start[p] and end[p] (no carry); positions beyond end keep their
// start character.
QString LetterKindCounterValue(const QString &start, const QString &end, std::int64_t step, std::int64_t steps);

// The "@#AN" letter counter after the given number of steps: the first
// character is the least significant; a character above "Y" becomes "A"
// and carries to the next one, any other counts up by one; a carry past
// the last character is dropped (ZZ -> AA, YA -> ZA, ZA -> AB).
QString LetterCounterValue(const QString &letters, std::int64_t steps);

} // namespace lx
