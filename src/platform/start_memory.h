#pragma once
// The first start of the window allocates about ten MiB in many small
// pieces. Each first touch of a fresh page stops the program for a page
// fault, which on a virtual machine costs several microseconds: thousands
// of them were a tenth of a start. Taking the heap's first piece at once,
// on huge pages where the system offers them, makes that a few faults.

#include <cstddef>

namespace lx {

// Call first thing in main, before any thread starts. Leaves the heap with
// kStartHeapBytes ready to use; free memory beyond 64 MiB at the heap's
// top still goes back to the system, as glibc does for a program that
// frees large blocks.
void PrepareStartHeap();

inline constexpr std::size_t kStartHeapBytes = std::size_t(10) << 20;

} // namespace lx
