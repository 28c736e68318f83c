#pragma once
// Times of a benchmark's steps in milliseconds, and the middle of a set of them.
#include <algorithm>
#include <chrono>
#include <vector>

namespace zq_bench {

inline double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The upper middle value (0 for none): what the local daemon benchmarks report as the median.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace zq_bench
