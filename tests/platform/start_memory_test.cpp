#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <vector>

#include "platform/start_memory.h"
#include "support/process_measures.h"

namespace {

// The start heap is a matter of glibc's allocator; a sanitizer's takes its
// pages its own way (under ASan: about 2,800 faults for these blocks).
bool GlibcAllocates()
{
    if (lx::test::SanitizedBuild())
        return false;
    // A sanitizer's runtime linked or preloaded into a build without the macros.
    for (const char *runtime : {"__asan_init", "__tsan_init", "__msan_init", "__hwasan_init"})
        if (::dlsym(RTLD_DEFAULT, runtime))
            return false;
    return true;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// After the start heap is prepared, the many small allocations of a start
// are cut from pages already there: a handful of faults instead of one
// for every fresh 4 KiB page (about 1,500 for these 6 MiB).
TEST(StartHeap, SmallAllocationsOfAStartFindTheirPagesReady)
{
    if (!GlibcAllocates())
        GTEST_SKIP() << "malloc is not glibc's here";
    lx::PrepareStartHeap();
    std::vector<char *> blocks;
    blocks.reserve(100000);
    const long before = MinorFaults();
    for (int i = 0; i < 96 * 1024; ++i) {
        char *block = new char[56];
        block[0] = char(i); // touched, as the program does
        blocks.push_back(block);
    }
    const long faults = MinorFaults() - before;
    for (char *block : blocks)
        delete[] block;
    EXPECT_LT(faults, 100);
}

} // namespace
