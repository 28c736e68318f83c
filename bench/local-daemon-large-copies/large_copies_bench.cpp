// Large copies into a long history, at the local daemon of `make run` (the real dezuvov process)
// on a private X server:
//
//   bench-local-daemon-large-copies [dezuvov] [runs]   (the built bin/dezuvov by default; another
//                                                       build's program to compare with; 1 run)
//
// A history of 1,000 entries (retention off), two of them 32 MiB texts; then a third 32 MiB text
// and a repeat of the first are copied from another X client while `/health` is asked every
// 50 ms. Per run: the time from the copy to its entry on top of the list, the slowest `/health`
// answer, the process's RSS and PSS once both copies are recorded, and history.sqlite3 with its
// side files before and after Clear all; and with the three 32 MiB texts kept, how long a list
// page, a browse, a keyword search that finds nothing and the stats take. The scenario is the one
// LargeCopies.* holds to its bounds (tools/fake-daemon/tests/large_copies_scenario.hpp).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>

#include "large_copies_scenario.hpp"  // last: Xlib defines None and Bool

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> executable;
    if (argc > 1 && std::string(argv[1]) != "-") executable = argv[1];
    const long runs = argc > 2 ? std::max(1L, std::strtol(argv[2], nullptr, 10)) : 1;
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
        std::cerr << "bench-local-daemon-large-copies: Xvfb is not installed\n";
        return 1;
    }
    std::cout << "program: " << (executable ? executable->string() : "built bin/dezuvov") << "\n"
              << std::fixed << std::setprecision(1);
    zq_e2e::Xvfb x;
    if (!x.ok()) {
        std::cerr << "bench-local-daemon-large-copies: cannot start Xvfb\n";
        return 1;
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    for (long run = 1; run <= runs; ++run) {
        std::string error;
        const auto f = fake_daemon::testing::run_large_copies(x.display(), error, executable);
        std::cout << "run " << run << " (" << f.kept << " entries kept)\n"
                  << "  new 32 MiB copy recorded: " << f.record_ms << " ms\n"
                  << "  repeat back on top: " << f.repeat_ms << " ms"
                  << (f.repeat_kept_its_id ? " (its own id)" : " (NOT its own id)") << "\n"
                  << "  /health worst of " << f.health_answers << ": " << f.health_worst_ms
                  << " ms\n"
                  << "  afterwards: RSS " << f.memory.rss_mib << " MiB, PSS " << f.memory.pss_mib
                  << " MiB\n"
                  << "  with them kept (median of 5): list " << f.list_ms << " ms, browse "
                  << f.browse_ms << " ms, keyword found nowhere " << f.keyword_ms << " ms, stats "
                  << f.stats_ms << " ms\n"
                  << "  store with side files: " << static_cast<double>(f.store_bytes) / kMiB
                  << " MiB, after Clear all " << static_cast<double>(f.cleared_bytes) / kMiB
                  << " MiB\n";
        if (!error.empty()) {
            std::cerr << "bench-local-daemon-large-copies: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
