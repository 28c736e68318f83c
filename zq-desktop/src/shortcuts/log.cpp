#include "shortcuts/log.hpp"

#include <cstdio>
#include <mutex>

namespace zq_desktop::detail {
namespace {

std::mutex& sink_mutex() {
    static std::mutex mutex;
    return mutex;
}
LogSink& sink_slot() {
    static LogSink sink;
    return sink;
}

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Error:
            return "ERROR";
    }
    return "?";
}

}  // namespace

void log_event(LogLevel level, std::string_view target, std::string_view message,
               std::initializer_list<LogField> fields) {
    LogRecord record{level, target, message, fields};
    std::lock_guard lock(sink_mutex());
    if (sink_slot()) {
        sink_slot()(record);
        return;
    }
    if (level < LogLevel::Warn) return;
    std::string line;
    line.append(level_name(level)).append(" ").append(target).append(": ").append(message);
    for (const auto& [name, value] : fields)
        line.append(" ").append(name).append("=").append(value);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void set_log_sink(LogSink sink) {
    std::lock_guard lock(sink_mutex());
    sink_slot() = std::move(sink);
}

}  // namespace zq_desktop::detail
