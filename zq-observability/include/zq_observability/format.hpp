#pragma once
// The two renderings of an event: one JSON line for the log file and one coloured text line for
// the console. Both stamp the event with UTC time.

#include <chrono>
#include <string>

#include "zq_observability/log.hpp"

namespace zq_observability {

using TimePoint = std::chrono::system_clock::time_point;

// 2026-01-31T13:05:09.042Z (milliseconds truncated).
void append_rfc3339_millis(TimePoint time, std::string& out);
// 2026-01-31 13:05:09.042 (UTC, no zone marker).
void append_console_time(TimePoint time, std::string& out);
// 2026-01-31
std::string utc_date(TimePoint time);

// Appends one complete JSON line (ending in "\n"): timestamp, level, target, message, then span
// and the merged span fields, then the event's own fields. Keys within the two field groups are
// in byte order; a span field whose name the event also uses gets the prefix "parent_".
void format_json_event(const Event& event, TimePoint now, std::string& out);

// Appends one console line (ending in "\n") with ANSI colours: time, level, spans with their
// fields, target, source file and line, message, then the event's fields.
void format_console_event(const Event& event, TimePoint now, std::string& out);

}  // namespace zq_observability
