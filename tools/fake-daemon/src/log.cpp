#include "log.hpp"

#include <unistd.h>

#include <string_view>

namespace fake_daemon {

namespace log = zq_observability::log;

void log_line(const std::string& text) {
    log_line(zq_observability::Level::warn, text);
}

void log_line(zq_observability::Level level, const std::string& text) {
    // One write per line, so lines of the capture thread and the server never interleave.
    std::string line = "dezuvov: " + text + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    log::event(level, kLogTarget, text);
}

std::optional<zq_observability::LoggingGuard> start_daemon_log_file() {
    zq_observability::LoggingOptions options;
    // The file is named by the host role; this executable's own name would make it "unknown".
    options.env = [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "ZQ_HOST_ROLE") return std::string("daemon");
        return zq_platform::read_process_env(name);
    };
    // Standard error stays as it was (log_line writes it); standard output carries only the
    // listening line that starters wait for.
    options.console = nullptr;
    auto guard = zq_observability::init_logging(options);
    if (!guard) {
        log_line("no log file: " + guard.error());
        return std::nullopt;
    }
    return std::move(*guard);
}

}  // namespace fake_daemon
