#include "zq_observability/pipeline.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "zq_observability/format.hpp"

namespace zq_observability {

namespace detail {
std::atomic<int> g_min_enabled_level{static_cast<int>(LevelFilter::off)};
}

namespace {

// Emitting threads read the installed pipeline through a plain atomic pointer: no reference
// counting on the hot path. A removed pipeline is never freed (an emitter may still be inside it);
// its writer has been shut down and its file closed, so what stays is a few filters.
std::atomic<const Pipeline*> g_default{nullptr};
std::mutex g_install_mutex;
std::vector<std::shared_ptr<const Pipeline>>& pipelines_kept() {
    static auto* kept = new std::vector<std::shared_ptr<const Pipeline>>();
    return *kept;
}

std::string& line_buffer() {
    thread_local std::string buffer;
    buffer.clear();
    return buffer;
}

}  // namespace

void write_to_stdout(std::string_view line) {
    while (!line.empty()) {
        ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a closed or full console must not disturb the program
        }
        line.remove_prefix(static_cast<size_t>(n));
    }
}

Pipeline::Pipeline(PipelineConfig config) : config_(std::move(config)) {}

bool Pipeline::enabled(Level level, std::string_view target) const {
    return (config_.console && config_.console_filter.enabled(level, target)) ||
           (config_.file && config_.file_filter.enabled(level, target));
}

LevelFilter Pipeline::most_verbose() const {
    auto most = LevelFilter::off;
    if (config_.console) most = std::min(most, config_.console_filter.most_verbose());
    if (config_.file) most = std::min(most, config_.file_filter.most_verbose());
    return most;
}

void Pipeline::dispatch(const Event& event) const {
    const bool to_console =
        config_.console && config_.console_filter.enabled(event.level, event.target);
    const bool to_file = config_.file && config_.file_filter.enabled(event.level, event.target);
    if (!to_console && !to_file) return;
    const auto now = config_.clock();
    if (to_console) {
        auto& line = line_buffer();
        format_console_event(event, now, line);
        config_.console(line);
    }
    if (to_file) {
        auto& line = line_buffer();
        format_json_event(event, now, line);
        config_.file->try_write(std::string(line));
    }
}

zq::Status<std::string> install_default(std::shared_ptr<const Pipeline> pipeline) {
    std::lock_guard lock(g_install_mutex);
    if (g_default.load() != nullptr) {
        return zq::fail(std::string("a global default trace dispatcher has already been set"));
    }
    const auto most = pipeline->most_verbose();
    g_default.store(pipeline.get());
    pipelines_kept().push_back(std::move(pipeline));
    detail::g_min_enabled_level.store(static_cast<int>(most), std::memory_order_relaxed);
    return zq::ok();
}

void uninstall_default(const Pipeline* pipeline) {
    std::lock_guard lock(g_install_mutex);
    if (g_default.load() != pipeline || pipeline == nullptr) return;
    g_default.store(nullptr);
    detail::g_min_enabled_level.store(static_cast<int>(LevelFilter::off),
                                      std::memory_order_relaxed);
}

namespace detail {
void dispatch(const Event& event) {
    if (const auto* pipeline = g_default.load(std::memory_order_acquire)) pipeline->dispatch(event);
}
}  // namespace detail

bool enabled(Level level, std::string_view target) {
    const auto* pipeline = g_default.load(std::memory_order_acquire);
    return pipeline != nullptr && pipeline->enabled(level, target);
}

}  // namespace zq_observability
