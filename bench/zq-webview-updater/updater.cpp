// How fast a package is verified and downloaded, and what a downloaded package costs in memory
// while it waits to be installed.
//
//   bench-zq-webview-updater-updater [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <string>
#include <zq_webview/updater/minisign.hpp>
#include <zq_webview/updater/updater.hpp>

#include "release_server.hpp"

namespace zu = zq_webview::updater;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::vector<std::uint8_t> package_of(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131);
    return bytes;
}

// Resident memory of this process in kB, from /proc.
long resident_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void VerifyPackage(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) * kMiB;
    const bool prehashed = state.range(1) != 0;
    auto keys = zu::generate_key_pair();
    auto package = package_of(size);
    auto signature = zu::sign(package, keys.secret, "file:bench.AppImage", prehashed);
    for (auto _ : state) {
        auto ok = zu::verify_signature(package, signature, keys.public_key);
        if (!ok) state.SkipWithError(ok.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(VerifyPackage)->Args({100, 1})->Args({100, 0})->Unit(benchmark::kMillisecond);

void DownloadPackage(benchmark::State& state) {
    static ReleaseServer server;
    const auto size = static_cast<std::size_t>(state.range(0)) * kMiB;
    server.control("/release", boost::json::object{{"channel", "stable"},
                                                   {"version", "9.0.0"},
                                                   {"size", static_cast<std::int64_t>(size)}});
    zu::UpdaterConfig config;
    config.pubkey = server.public_key();
    config.ca_file = server.ca_file();
    config.endpoints = {server.origin() + "/stable.json"};
    auto found = zu::check_for_release(config, "1.0.0");
    if (!found || !*found) {
        state.SkipWithError("no release found");
        return;
    }
    const long before = resident_kb();
    long ready_kb = 0;
    std::atomic<bool> cancelled{false};
    for (auto _ : state) {
        auto bytes = zu::download_package(config, **found, {}, cancelled);
        if (!bytes) {
            state.SkipWithError(bytes.error().c_str());
            return;
        }
        // What a package waiting in `Ready` costs: measured while it is held.
        ready_kb = resident_kb() - before;
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["ready_rss_growth_MiB"] = static_cast<double>(ready_kb) / 1024.0;
}
BENCHMARK(DownloadPackage)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
