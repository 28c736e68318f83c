#pragma once
// The one place where the shortcut and quick panel code logs: structured records (a fixed message
// and named fields in order) handed to the shell's logging.

#include <initializer_list>
#include <string_view>
#include <zq_observability/log.hpp>

namespace zq_desktop::detail {

enum class LogLevel { Debug, Info, Warn, Error };

using LogField = zq_observability::Field;

void log_event(LogLevel level, std::string_view target, std::string_view message,
               std::initializer_list<LogField> fields = {});

}  // namespace zq_desktop::detail
