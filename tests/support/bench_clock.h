#pragma once
// Clocks for the benchmarks: on a machine shared with other builds the wall
// time of the same work swings, the processor time of the working thread
// (user and system) far less.
#include <algorithm>
#include <ctime>
#include <vector>

namespace lx::bench {

inline double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace lx::bench
