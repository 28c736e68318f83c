#include "shortcuts/log.hpp"

namespace zq_desktop::detail {

void log_event(LogLevel level, std::string_view target, std::string_view message,
               std::initializer_list<LogField> fields) {
    auto mapped = level == LogLevel::Debug  ? zq_observability::Level::debug
                  : level == LogLevel::Info ? zq_observability::Level::info
                  : level == LogLevel::Warn ? zq_observability::Level::warn
                                            : zq_observability::Level::error;
    zq_observability::log::event(mapped, target, message, fields);
}

}  // namespace zq_desktop::detail
