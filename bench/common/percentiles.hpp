#pragma once
// Percentiles of a set of measured values (nearest rank).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zq_bench {

// The value below which `p` percent of `values` lie (nearest rank); 0 for none.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

}  // namespace zq_bench
