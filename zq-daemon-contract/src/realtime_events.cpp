#include "zq_daemon_contract/realtime_events.hpp"

#include <boost/json.hpp>

namespace zq_daemon_contract {

namespace {

constexpr std::string_view kPayloadPointer = "/payload";

// Skips a JSON string starting at `pos` (which holds the opening quote); returns the index after
// the closing quote, or the end of the text.
std::size_t skip_json_string(std::string_view text, std::size_t pos) {
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '"') return i + 1;
    }
    return text.size();
}

// Skips "`...`" starting at `pos` (which holds the opening backtick).
std::size_t skip_backticked(std::string_view text, std::size_t pos) {
    auto close = text.find('`', pos + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

}  // namespace

std::string redact_reader_error(std::string_view reason) {
    // The reader quotes values after these words; field names ("missing field `x`") stay.
    struct Quoted {
        std::string_view prefix;
        std::string_view replacement;
        bool json_string;
    };
    static constexpr Quoted kQuoted[] = {
        {"string \"", "a string", true},
        {"integer `", "an integer", false},
        {"floating point `", "a floating point number", false},
        {"boolean `", "a boolean", false},
        {"unknown variant `", "unknown variant", false},
    };
    std::string out;
    out.reserve(reason.size());
    std::size_t i = 0;
    while (i < reason.size()) {
        bool replaced = false;
        for (const auto& q : kQuoted) {
            if (reason.substr(i).starts_with(q.prefix)) {
                std::size_t quote = i + q.prefix.size() - 1;
                i = q.json_string ? skip_json_string(reason, quote)
                                  : skip_backticked(reason, quote);
                out += q.replacement;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += reason[i++];
    }
    return out;
}

zq::Result<DaemonWsEvent, std::string> parse_daemon_ws_event(std::string_view text) {
    auto document = zq_json::parse_document(text);
    if (!document) return zq::fail(redact_reader_error(document.error()));
    auto event = zq_json::from_json<DaemonWsEvent>(*document);
    if (!event) return zq::fail(redact_reader_error(event.error()));
    for (const auto& pointer : document->repeated) {
        std::string_view p(pointer);
        if (p.starts_with(kPayloadPointer) &&
            (p.size() == kPayloadPointer.size() || p[kPayloadPointer.size()] == '/'))
            event->payload_repeated_keys.emplace_back(p.substr(kPayloadPointer.size()));
    }
    return std::move(*event);
}

}  // namespace zq_daemon_contract
