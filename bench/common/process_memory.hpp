#pragma once
// A process's resident and proportional memory, from /proc/<pid>/smaps_rollup.
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>

namespace zq_bench {

struct ProcessMemory {
    double rss_mib = 0;
    double pss_mib = 0;
};

inline ProcessMemory memory_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    ProcessMemory out;
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (in >> key) {
        if (key == "Rss:" || key == "Pss:") {
            in >> kib >> unit;
            (key == "Rss:" ? out.rss_mib : out.pss_mib) = static_cast<double>(kib) / 1024.0;
        } else {
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
    }
    return out;
}

inline void print_memory(const std::string& what, const ProcessMemory& m, int decimals) {
    std::cout << std::fixed << std::setprecision(decimals) << what << ": RSS " << m.rss_mib
              << " MiB, PSS " << m.pss_mib << " MiB\n";
}

}  // namespace zq_bench
