#include "zq_daemon_contract/realtime_events.hpp"

#include <boost/json.hpp>

namespace zq_daemon_contract {

namespace {

constexpr std::string_view kPayloadPointer = "/payload";

}  // namespace

zq::Result<DaemonWsEvent, std::string> parse_daemon_ws_event(std::string_view text) {
    auto document = zq_json::parse_document(text);
    if (!document) return zq::fail(std::move(document).error());
    auto event = zq_json::from_json<DaemonWsEvent>(*document);
    if (!event) return zq::fail(std::move(event).error());
    for (const auto& pointer : document->repeated) {
        std::string_view p(pointer);
        if (p.starts_with(kPayloadPointer) &&
            (p.size() == kPayloadPointer.size() || p[kPayloadPointer.size()] == '/'))
            event->payload_repeated_keys.emplace_back(p.substr(kPayloadPointer.size()));
    }
    return std::move(*event);
}

}  // namespace zq_daemon_contract
