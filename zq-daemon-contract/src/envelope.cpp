#include "zq_daemon_contract/envelope.hpp"

#include <algorithm>
#include <zq/utf8.hpp>

namespace zq_daemon_contract {

std::vector<std::string> rebase_repeated(const std::vector<std::string>& repeated,
                                         std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& pointer : repeated) {
        if (pointer.size() > prefix.size() && pointer.starts_with(prefix) &&
            pointer[prefix.size()] == '/')
            out.push_back(pointer.substr(prefix.size()));
    }
    return out;
}

ErrorDetails read_error_body(std::string_view text) {
    // A body that is not an error record becomes the message as it stands, and messages travel on
    // into replies to the pages and into logs, which carry only well-formed text.
    ErrorDetails details{std::nullopt, zq::to_valid_utf8(std::string(text))};
    auto doc = zq_json::parse_document(text);
    if (!doc || !doc->root.is_object()) return details;
    const auto& object = doc->root.as_object();
    std::optional<std::string> code;
    std::optional<std::string> message;
    for (std::string_view key : {"code", "message"}) {
        auto it = object.find(key);
        if (it == object.end()) continue;
        std::string pointer = "/";
        pointer += key;
        if (std::find(doc->repeated.begin(), doc->repeated.end(), pointer) != doc->repeated.end())
            return details;
        const auto& value = it->value();
        if (value.is_null()) continue;
        if (!value.is_string()) return details;  // wrong shape: not an error body
        (key == "code" ? code : message) = std::string(value.as_string());
    }
    details.code = std::move(code);
    if (message) details.message = std::move(*message);
    return details;
}

zq::Result<zq_json::Document, std::string> open_envelope(std::string_view body) {
    auto doc = zq_json::parse_document(body);
    if (!doc) return zq::fail(std::move(doc).error());
    if (!doc->root.is_object()) {
        return zq::fail("invalid type: " + zq_json::detail::unexpected(doc->root) +
                        ", expected struct ApiEnvelope");
    }
    auto& object = doc->root.as_object();
    auto repeated = [&](std::string_view key) {
        std::string pointer = "/" + std::string(key);
        return std::find(doc->repeated.begin(), doc->repeated.end(), pointer) !=
               doc->repeated.end();
    };
    auto data = object.find("data");
    if (data == object.end()) return zq::fail(std::string("missing field `data`"));
    if (repeated("data")) return zq::fail(std::string("duplicate field `data`"));
    auto ts = object.find("ts");
    if (ts == object.end()) return zq::fail(std::string("missing field `ts`"));
    if (repeated("ts")) return zq::fail(std::string("duplicate field `ts`"));
    auto stamp = zq_json::from_json<std::int64_t>(ts->value());
    if (!stamp) return zq::fail(std::move(stamp).error());
    zq_json::Document out;
    out.repeated = rebase_repeated(doc->repeated, "/data");
    out.root = std::move(data->value());
    return out;
}

}  // namespace zq_daemon_contract
