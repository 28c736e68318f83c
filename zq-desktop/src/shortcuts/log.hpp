#pragma once
// The one place where the shortcut and quick panel code logs. Structured records (fixed message,
// named fields in order) go to a replaceable sink until the shell's logging is wired in.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace zq_desktop::detail {

enum class LogLevel { Debug, Info, Warn, Error };

using LogField = std::pair<std::string_view, std::string>;

struct LogRecord {
    LogLevel level;
    std::string_view target;
    std::string_view message;
    std::initializer_list<LogField> fields;
};

using LogSink = std::function<void(const LogRecord&)>;

void log_event(LogLevel level, std::string_view target, std::string_view message,
               std::initializer_list<LogField> fields = {});

// Replaces the sink (an empty sink restores the default: warnings and errors to stderr).
void set_log_sink(LogSink sink);

}  // namespace zq_desktop::detail
