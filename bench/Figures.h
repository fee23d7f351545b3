#pragma once

// The arithmetic every benchmark shares.

#include <algorithm>
#include <ctime>
#include <vector>

namespace velmo::bench {

// CPU time of the process so far.
inline double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace velmo::bench
