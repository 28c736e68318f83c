#pragma once
// The daemon's reply wrapper {"data": ..., "ts": ...} and its error body {"code", "message"}.
// Replies are read strictly: exactly one JSON value, `data` and `ts` both required and given once,
// `ts` a signed 64-bit integer; other members are ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_json/document.hpp>
#include <zq_json/read.hpp>

namespace zq_daemon_contract {

// What an error reply carries: the daemon's code when it gave one, and its message, or the whole
// body text when the body is not a JSON error object or has no message.
struct ErrorDetails {
    std::optional<std::string> code;
    std::string message;
    friend bool operator==(const ErrorDetails&, const ErrorDetails&) = default;
};
ErrorDetails read_error_body(std::string_view text);

// The envelope's `data` as a document of its own (duplicate-member tracking rebased onto it);
// `ts` is checked and dropped.
zq::Result<zq_json::Document, std::string> open_envelope(std::string_view body);

// Reads T from a document whose root is the value to read.
template <class T>
zq::Result<T, std::string> read_document(const zq_json::Document& doc) {
    return zq_json::from_json<T>(doc);
}

// The envelope's `data` read as T by the described-type rules.
template <class T>
zq::Result<T, std::string> read_enveloped(std::string_view body) {
    auto data = open_envelope(body);
    if (!data) return zq::fail(std::move(data).error());
    return zq_json::from_json<T>(*data);
}

// The JSON pointers of `doc.repeated` that lie under `prefix`, rebased to it ("/data/x" -> "/x").
std::vector<std::string> rebase_repeated(const std::vector<std::string>& repeated,
                                         std::string_view prefix);

}  // namespace zq_daemon_contract
