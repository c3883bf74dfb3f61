#pragma once
// Bounds on wall-clock time in tests. The tests run beside builds and other
// tests, and on such a machine work of a few milliseconds can take some
// hundreds: a bound the load can break makes CI say different things of the
// same commit. So a bound here is seconds long and tells a fault from a slow
// machine, and the fixtures make the faults the tests look for (a reader
// stuck on a FIFO, a read of gigabytes, a wait for a time-out, an event loop
// held by a flood) cost longer still. How fast the work is, is a benchmark's
// business (tests/*/bench).
#include <QtGlobal>

namespace lx::test {

// "At once": a refusal, a Cancel, a turn of the event loop; milliseconds on
// an idle machine.
inline constexpr qint64 kAtOnceMs = 5000;

// The least a fault of that kind is made to cost: a FIFO's watchdog lets a
// stuck reader go only after this, a wait the test expects to be cut short
// is given at least this much.
inline constexpr qint64 kFaultMs = 2 * kAtOnceMs;

// How long a test waits for something that comes by itself (a frame
// painted, a file filed, a window opened) before it calls it missing.
inline constexpr int kWaitMs = 20000;

} // namespace lx::test
