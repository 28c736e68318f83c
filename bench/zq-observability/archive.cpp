// The diagnostic archive over a full week of logs: 28 files, 300 MB of JSON lines in all. Reports
// the time per archive and the process's peak resident memory, which must stay flat however large
// the logs are (they are streamed, never read whole).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "zq_observability/diagnostic_archive.hpp"

namespace {

namespace fs = std::filesystem;
namespace diagnostics = zq_observability::diagnostics;

constexpr std::size_t kTotalBytes = std::size_t{300} * 1024 * 1024;

// Lines like the shell's: mostly repeated keys, varying ids, times and messages.
class LogFolder {
  public:
    LogFolder() {
        std::string pattern = (fs::temp_directory_path() / "zq-bench-archive-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        fs::create_directories(root_ / "logs");
        const char* producers[] = {"morvessa-gui.json.", "morvessa-daemon.json.",
                                   "morvessa-cli.json.", "engine."};
        // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): fixed seed: the same logs every run
        std::mt19937_64 random(7);
        const std::size_t per_file = kTotalBytes / 28;
        for (const char* producer : producers) {
            for (int day = 1; day <= 7; ++day) {
                std::string name = std::string(producer) + "2025-01-0" + std::to_string(day);
                if (std::string_view(producer) == "engine.") name += ".jsonl";
                std::ofstream out(root_ / "logs" / name, std::ios::binary);
                std::size_t written = 0;
                std::string line;
                while (written < per_file) {
                    line = R"({"timestamp":"2025-01-0)" + std::to_string(day) +
                           "T10:" + std::to_string(random() % 60) + R"(:00.123Z","level":"INFO",)" +
                           R"("target":"zq_shell::commands","message":"request )" +
                           std::to_string(random()) +
                           R"(","span":{"name":"command.x","trace_id":")" +
                           std::to_string(random()) + "\"}}\n";
                    out << line;
                    written += line.size();
                }
            }
        }
    }
    ~LogFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path logs() const { return root_ / "logs"; }
    fs::path destination() const { return root_ / "archive.zip"; }

  private:
    fs::path root_;
};

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ArchiveOf300MiB(benchmark::State& state) {
    static LogFolder folder;
    const long before = peak_rss_kib();
    for (auto _ : state) {
        diagnostics::DiagnosticArchiveOptions options;
        options.offline = true;
        auto report = diagnostics::build_diagnostic_archive(folder.logs(), folder.destination(),
                                                            std::move(options));
        if (!report) state.SkipWithError(report.error().chain().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kTotalBytes));
    state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(peak_rss_kib() - before) / 1024.0;
    state.counters["archive_MiB"] =
        static_cast<double>(fs::file_size(folder.destination())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ArchiveOf300MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
