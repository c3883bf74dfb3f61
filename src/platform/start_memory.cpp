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
    // Blocks up to a screen-sized picture come from the heap, so the
    // drawing surface's frame and its successors reuse pages already
    // there; free space at the top is given back beyond 16 MiB.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    // The block itself must come from the heap too. Freed below the trim
    // threshold, it stays at the heap's top, where the next allocations are
    // cut from it.
    mallopt(M_MMAP_THRESHOLD, 2 * kStartHeapBytes);
    void *block = std::malloc(kStartHeapBytes);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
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
