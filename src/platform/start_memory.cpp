#include "platform/start_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace lx {

void PrepareStartHeap()
{
    // Setting a threshold ends glibc's own raising of them (up to 32 MiB
    // for blocks mapped apart, twice that kept free at the top), so both are
    // set where it would take them: large pictures, the drawing surface's
    // frame among them, are cut from the heap and reuse its pages.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Freed below the trim threshold, the block stays at the heap's top,
    // where the next allocations are cut from it.
    void *block = std::malloc(kStartHeapBytes);
    if (!block)
        return;
    const std::uintptr_t page = 4096;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + kStartHeapBytes) & ~(page - 1);
    if (to > from) {
        // Either may be refused (no huge pages, an older kernel): then the
        // pages come on first touch, as without this.
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
    }
    std::free(block);
}

} // namespace lx
