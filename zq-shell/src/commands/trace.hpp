#pragma once
// The optional `trace` argument of every command: the page's trace id and the call's start time.

#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <zq/result.hpp>
#include <zq_json/traits.hpp>
#include <zq_json/uuid.hpp>

namespace zq_observability {
class Span;
}

namespace zq_shell::commands {

struct TraceMetadata {
    zq_json::Uuid trace_id;
    std::uint64_t timestamp = 0;  // milliseconds since the Unix epoch, as the page took it
    friend bool operator==(const TraceMetadata&, const TraceMetadata&) = default;
};
BOOST_DESCRIBE_STRUCT(TraceMetadata, (), (trace_id, timestamp))

// Which field of TraceMetadata an object key names: 0 for "trace_id", 1 for "timestamp", none
// for any other key (skipped).
std::optional<int> trace_metadata_field_from_name(std::string_view key);

// Absent or null gives no trace; otherwise the object or two-element array form must read, or the
// failure's reason is returned. `repeated` names members given twice inside the trace value.
zq::Result<std::optional<TraceMetadata>, std::string> read_trace_argument(
    const boost::json::object& args, const std::vector<std::string>& repeated = {});

// The span fields for a trace: `trace_id` in lower-case hyphenated form and `trace_ts`; none
// without a trace.
std::vector<std::pair<std::string, std::string>> trace_fields(
    const std::optional<TraceMetadata>& trace);
void record_trace_fields(const zq_observability::Span& span,
                         const std::optional<TraceMetadata>& trace);

}  // namespace zq_shell::commands

namespace zq_json {
template <>
struct described<zq_shell::commands::TraceMetadata> : type_defaults {
    static constexpr std::string_view name = "TraceMetadata";
    static constexpr std::string_view module = "zq_shell::commands";
    static constexpr bool accept_array = true;
};
}  // namespace zq_json
