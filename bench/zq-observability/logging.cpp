// Cost of logging as the shell's code sees it: a call that the filter rejects, a line that reaches
// the JSON file, and a burst of 200,000 lines that must never make the caller wait for the disk.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "zq_observability/init.hpp"
#include "zq_observability/log.hpp"

namespace {
namespace fs = std::filesystem;
namespace log = zq_observability::log;
using zq_observability::LoggingGuard;
using zq_observability::LoggingOptions;

// Logging into a temporary folder with the default (prod) filter; the console is silenced so only
// the file output's work is measured.
class Logging {
  public:
    Logging() {
        std::string pattern = (fs::temp_directory_path() / "zq-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        LoggingOptions options;
        options.env = [](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "ZQ_LOG_PROFILE") return "cli";
            return std::nullopt;
        };
        options.dirs = zq_platform::AppDirInputs{std::nullopt, folder_, std::nullopt};
        options.executable = [] { return std::optional<fs::path>("/opt/morvessa/morvessa"); };
        auto guard = zq_observability::init_logging(options);
        if (!guard) std::abort();
        guard_.emplace(std::move(*guard));
    }
    ~Logging() {
        guard_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::uint64_t dropped() const { return guard_->dropped_lines(); }

  private:
    fs::path folder_;
    std::optional<LoggingGuard> guard_;
};

void BM_FilteredOutBelowEveryDirective(benchmark::State& state) {
    Logging logging;
    auto span = log::span("command.quick_panel.paste", {{"trace_id", "5f0c"}});
    for (auto _ : state) {
        log::trace(span, "zq_shell::quick_panel", "key state polled", {{"vk", 17}, {"down", true}});
    }
}
BENCHMARK(BM_FilteredOutBelowEveryDirective);

void BM_FilteredOutByTarget(benchmark::State& state) {
    // Debug passes the quick level check (some directive allows debug) and is rejected by the
    // target lookup.
    Logging logging;
    for (auto _ : state) {
        log::debug("zq_shell::quick_panel", "key state polled", {{"vk", 17}, {"down", true}});
    }
}
BENCHMARK(BM_FilteredOutByTarget);

void BM_WrittenLine(benchmark::State& state) {
    Logging logging;
    auto span =
        log::span("command.devices.set_sync", {{"trace_id", "5f0c2b7e"}, {"device_id", "a1"}});
    std::int64_t i = 0;
    for (auto _ : state) {
        log::info(span, "zq_shell::commands::devices", "Device sync preference saved",
                  {{"device_id", "b2"}, {"enabled", true}, {"attempt", ++i}});
    }
    state.counters["dropped"] = static_cast<double>(logging.dropped());
}
BENCHMARK(BM_WrittenLine);

void BM_Burst200k(benchmark::State& state) {
    constexpr int kLines = 200'000;
    std::uint64_t dropped = 0;
    std::vector<double> calls_us;
    calls_us.reserve(std::size_t{kLines} * 3);
    for (auto _ : state) {
        state.PauseTiming();
        {
            Logging logging;
            state.ResumeTiming();
            for (int i = 0; i < kLines; ++i) {
                auto start = std::chrono::steady_clock::now();
                log::info("zq_desktop::burst", "clipboard entry synced", {{"seq", i}});
                calls_us.push_back(std::chrono::duration<double, std::micro>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
            }
            state.PauseTiming();
            dropped += logging.dropped();
        }  // the guard drains the queue outside the timed region
        state.ResumeTiming();
    }
    // The tail shows whether a caller ever waited for the disk; a shared machine adds its own
    // scheduling hiccups to the maximum, so the percentiles are the fairer view.
    std::sort(calls_us.begin(), calls_us.end());
    auto at = [&](double q) {
        return calls_us[static_cast<size_t>(q * static_cast<double>(calls_us.size() - 1))];
    };
    state.counters["lines"] =
        benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["dropped_per_burst"] =
        static_cast<double>(dropped) / static_cast<double>(state.iterations());
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["p99.9_us"] = at(0.999);
    state.counters["max_us"] = calls_us.back();
}
BENCHMARK(BM_Burst200k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
