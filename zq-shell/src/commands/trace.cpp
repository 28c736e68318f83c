#include "commands/trace.hpp"

#include <zq_json/read.hpp>
#include <zq_observability/log.hpp>

namespace zq_shell::commands {

std::optional<int> trace_metadata_field_from_name(std::string_view key) {
    if (key == "trace_id") return 0;
    if (key == "timestamp") return 1;
    return std::nullopt;
}

zq::Result<std::optional<TraceMetadata>, std::string> read_trace_argument(
    const boost::json::object& args, const std::vector<std::string>& repeated) {
    auto it = args.find("trace");
    if (it == args.end() || it->value().is_null()) return std::optional<TraceMetadata>{};
    auto trace = zq_json::from_json<TraceMetadata>(it->value(), repeated);
    if (!trace) return zq::fail(std::move(trace).error());
    return std::optional<TraceMetadata>(*trace);
}

std::vector<std::pair<std::string, std::string>> trace_fields(
    const std::optional<TraceMetadata>& trace) {
    if (!trace) return {};
    return {{"trace_id", trace->trace_id.to_string()},
            {"trace_ts", std::to_string(trace->timestamp)}};
}

void record_trace_fields(const zq_observability::Span& span,
                         const std::optional<TraceMetadata>& trace) {
    if (!trace || !span) return;
    span.record("trace_id", trace->trace_id.to_string());
    span.record("trace_ts", trace->timestamp);
}

}  // namespace zq_shell::commands
