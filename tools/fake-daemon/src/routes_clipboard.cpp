#include <algorithm>
#include <optional>
#include <vector>
#include <zq/base64.hpp>

#include "history.hpp"
#include "local_copies.hpp"
#include "log.hpp"
#include "state.hpp"
#include "x11_capture.hpp"
#include "x11_clipboard.hpp"

namespace fake_daemon {

namespace {

Response outcome_reply(State& state) {
    json::object data;
    data["outcome"] = state.area("clipboard.cancelOutcome");
    return envelope(std::move(data));
}

std::string field(const json::object& record, std::string_view key) {
    auto* value = record.if_contains(key);
    return value && value->is_string() ? std::string(value->as_string()) : std::string();
}

Response not_found(std::string_view what) {
    return error_reply(404, "NOT_FOUND", what);
}

// The type of a text entry's content (a file entry's is its URI list).
std::string_view mime_of_kind(std::string_view kind) {
    return kind == "file" ? "text/uri-list" : kind == "html" ? "text/html" : "text/plain";
}

// Long texts come from the blob route like the real daemon's stored payloads.
constexpr std::size_t kInlineLimit = std::size_t{32} * 1024;

json::object resource_of(State& state, const json::object& record) {
    auto kind = field(record, "kind");
    auto id = field(record, "id");
    json::object resource{{"blobId", "blob-" + id}, {"url", nullptr}, {"inlineData", nullptr}};
    if (kind == "image") {
        resource["mimeType"] =
            field(record, "mimeType").empty() ? "image/png" : field(record, "mimeType");
        auto* size = record.if_contains("sizeBytes");
        resource["sizeBytes"] =
            size && size->is_number() ? *size : json::value(field(record, "imageData").size());
        resource["url"] = "/clipboard/blobs/" + id;
    } else {
        resource["mimeType"] = mime_of_kind(kind);
        const auto size = entry_text_size(record);
        resource["sizeBytes"] = size;
        if (field(record, "resource") == "none") {
            // Neither inline data nor a URL: what a broken store would answer.
        } else if (kind == "file" || size <= kInlineLimit) {
            resource["inlineData"] = zq::base64_encode(entry_text(state, record));
        } else {
            resource["url"] = "/clipboard/blobs/" + id;
        }
    }
    return resource;
}

std::string decode_base64(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else
            continue;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

enum class RestoreMode { Entry, Plain, FilePaths };

// The bytes of a Base64 text, or nullopt when it is not Base64 at all.
std::optional<std::string> strict_base64(std::string_view text) {
    std::string compact;
    for (char c : text)
        if (c != '\n' && c != '\r' && c != ' ') compact.push_back(c);
    if (compact.empty() || compact.size() % 4 != 0) return std::nullopt;
    auto padding = compact.find('=');
    if (padding != std::string::npos &&
        (padding + 2 < compact.size() ||
         compact.find_first_not_of('=', padding) != std::string::npos))
        return std::nullopt;
    auto body = std::string_view(compact).substr(0, padding);
    if (!std::ranges::all_of(body, [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '+' || c == '/';
        }))
        return std::nullopt;
    return decode_base64(compact);
}

// A file entry's URIs (one a line, as recorded).
std::vector<std::string> uri_lines(std::string_view text) {
    std::vector<std::string> uris;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() != '#') uris.push_back(std::move(line));
        start = end + 1;
    }
    return uris;
}

// The path a file URI names on this machine; any other URI (another host, another scheme) is
// given as it stands, since it names no local path.
std::string native_path(const std::string& uri) {
    constexpr std::string_view scheme = "file://";
    if (!uri.starts_with(scheme)) return uri;
    std::string_view rest = std::string_view(uri).substr(scheme.size());
    if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    if (!rest.starts_with('/')) return uri;
    return percent_decoded(rest);
}

// What a restore of `record` puts on the clipboard, read in full; nullopt when the entry's bytes
// cannot be read.
std::optional<ClipboardOffer> restore_offer(State& state, const json::object& record,
                                            RestoreMode mode) {
    ClipboardOffer offer;
    const auto kind = field(record, "kind");
    if (kind == "image") {
        // A picture has no plain form: every mode gives it back as it was recorded.
        auto mime = field(record, "mimeType");
        if (mime.empty()) mime = "image/png";
        auto bytes = strict_base64(entry_image_data(state, record));
        if (!bytes || bytes->empty()) return std::nullopt;
        if (mime == "image/png" && !bytes->starts_with("\x89PNG\r\n\x1a\n")) return std::nullopt;
        offer.push_back({mime, mime, std::make_shared<const std::string>(std::move(*bytes))});
        return offer;
    }
    if (kind == "file") {
        auto uris = uri_lines(entry_text(state, record));
        if (uris.empty()) return std::nullopt;
        std::string paths;
        std::string uri_list;
        std::string copied = "copy";
        for (const auto& uri : uris) {
            if (!paths.empty()) paths += '\n';
            paths += native_path(uri);
            uri_list += uri + "\r\n";
            copied += '\n' + uri;
        }
        if (mode == RestoreMode::Entry) {
            offer.push_back({"text/uri-list", "text/uri-list",
                             std::make_shared<const std::string>(std::move(uri_list))});
            // Always a copy: a paste in a file manager must never move the user's files.
            offer.push_back({"x-special/gnome-copied-files", "x-special/gnome-copied-files",
                             std::make_shared<const std::string>(std::move(copied))});
        }
        add_text_forms(offer, std::move(paths));
        return offer;
    }
    add_text_forms(offer, entry_text(state, record));
    return offer;
}

// A 2×2 PNG, for image entries that bring no picture of their own.
constexpr std::string_view kDefaultPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAA"
    "BJRU5ErkJggg==";

bool paired(State& state, std::string_view id) {
    auto& devices = state.area("pairedDevices");
    if (!devices.is_array()) return false;
    return std::ranges::any_of(devices.as_array(), [&](const json::value& device) {
        return device.is_object() && field(device.as_object(), "peerId") == id;
    });
}

Response resend_error(unsigned status, std::string_view code, std::string_view message,
                      json::object details) {
    json::object body{{"code", code}, {"message", message}, {"details", std::move(details)}};
    return {status, json::serialize(body)};
}

// How long a restore waits for the X server to make us the clipboard's owner before it answers
// that it could not: the claim is then withdrawn, so it never takes the clipboard afterwards.
constexpr std::chrono::milliseconds kClaimReplyBound{2000};

Response unavailable_reply() {
    return error_reply(503, "CLIPBOARD_UNAVAILABLE",
                       "could not take the clipboard; it keeps what it had");
}

// A restore's answer once the X server has answered; a restore that took the clipboard (or had
// no display to go to) is recorded.
Response restore_outcome_reply(State& state, const json::object& restored, OfferOutcome outcome) {
    if (outcome == OfferOutcome::NotOwned) return unavailable_reply();
    auto& list = state.area("clipboard.restored");
    if (!list.is_array()) list = json::array();
    // The older form kept bare ids; a plain restore still records its id alone.
    if (restored.at("mode") == "entry")
        list.as_array().push_back(restored.at("id"));
    else
        list.as_array().push_back(restored);
    if (state.local_daemon) state.trim_test_records();
    return envelope(nullptr);
}

// How long a capture of what the clipboard holds may take before it is answered without an
// entry: the recorder ends any reading within 5 s, and a request waits behind at most the one copy
// being read.
constexpr std::chrono::milliseconds kCaptureReplyBound{12000};

Response captured_reply(const std::optional<std::string>& id) {
    return envelope(json::object{{"entryId", id ? json::value(*id) : json::value(nullptr)}});
}

// Capturing, restoring and the transfers in flight.
void register_transfer_routes(Routes& routes) {
    routes.add("GET", "/clipboard/receives", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("clipboard.receives"));
               });
    routes.add(
        "POST", "/clipboard/capture-current", Auth::Session,
        [](State& state, const Request&, const Params&) {
            // Tests script the answer; so does a local daemon that records no clipboard (no
            // display).
            auto scripted = [&state] {
                return envelope(json::object{{"entryId", state.area("clipboard.captureEntryId")}});
            };
            if (!state.local_daemon) return scripted();
            // Answered once the copy is recorded, by the same rules as any copy; the reading
            // happens on the recorder's thread, so the loop goes on meanwhile.
            auto later = std::make_shared<LaterReply>(kCaptureReplyBound);
            const bool asked =
                capture_clipboard_now([&state, later](std::optional<CopiedContent> copy) {
                    // Made ready on the recorder's thread, as every copy is: a large one must
                    // not hold the loop.
                    std::optional<PreparedCopy> prepared;
                    if (copy) prepared = prepare_local_copy(*copy);
                    state.post_to_loop([&state, later, prepared = std::move(prepared)]() mutable {
                        std::optional<std::string> id;
                        if (prepared) id = record_local_copy(state, std::move(*prepared));
                        later->give(captured_reply(id));
                    });
                });
            if (!asked) return scripted();
            later->set_give_up([]() -> std::optional<Response> {
                log_line("the clipboard could not be read within " +
                         std::to_string(kCaptureReplyBound.count() / 1000) +
                         " s; the capture is answered without an entry");
                return captured_reply(std::nullopt);
            });
            return later_reply(std::move(later));
        });
    routes.add("POST", "/clipboard/restore/{}", Auth::Session,
               [](State& state, const Request& request, const Params& params) {
                   auto* record = find_entry(state, params[0]);
                   if (!record) return not_found("no such entry");
                   if (field(*record, "payloadState") == "Lost")
                       return error_reply(410, "PAYLOAD_UNAVAILABLE",
                                          "the entry's payload is lost");
                   json::object restored{{"id", params[0]}, {"mode", "entry"}};
                   auto mode = RestoreMode::Entry;
                   if (request.query_param("file_paths")) {
                       restored["mode"] = "file_paths";
                       mode = RestoreMode::FilePaths;
                   } else if (request.query_param("plain")) {
                       restored["mode"] = "plain";
                       mode = RestoreMode::Plain;
                   }
                   // Everything offered is read before the clipboard is taken, so an entry that
                   // cannot be given back leaves the clipboard as it was.
                   ClipboardOffer offer;
                   if (state.local_daemon) {
                       auto built = restore_offer(state, *record, mode);
                       if (!built)
                           return error_reply(410, "PAYLOAD_UNAVAILABLE",
                                              "the entry's stored content cannot be read");
                       offer = std::move(*built);
                   } else {
                       // Tests keep the text-only offer they were written against.
                       add_text_forms(offer, entry_text(state, *record));
                   }
                   // The X server may not answer for a while (another client can grab it): the
                   // reply waits for it, the loop does not.
                   auto later = std::make_shared<LaterReply>(kClaimReplyBound);
                   const auto ticket = offer_clipboard(
                       std::move(offer),
                       [&state, later, restored = std::move(restored)](OfferOutcome outcome) {
                           state.post_to_loop([&state, later, restored, outcome] {
                               later->give(restore_outcome_reply(state, restored, outcome));
                           });
                       });
                   later->set_give_up([ticket]() -> std::optional<Response> {
                       // A claim already sent cannot be called back: its outcome is what counts.
                       if (!withdraw_clipboard_offer(ticket)) return std::nullopt;
                       log_line(
                           "the X server did not make the stand-in the clipboard's owner "
                           "within " +
                           std::to_string(kClaimReplyBound.count() / 1000) +
                           " s; the restore is given up and the clipboard keeps what it had");
                       return unavailable_reply();
                   });
                   return later_reply(std::move(later));
               });
    routes.add("POST", "/clipboard/entries/{}/receive/cancel", Auth::Session,
               [](State& state, const Request&, const Params&) { return outcome_reply(state); });
    routes.add("POST", "/clipboard/cancel-transfer/{}", Auth::Session,
               [](State& state, const Request&, const Params&) { return outcome_reply(state); });
}

// The history itself: listing, reading, changing and the blobs behind the entries.
void register_entry_routes(Routes& routes, State& state) {
    // Receive attempts in progress: none unless a test sets some.
    state.area("clipboard.receives") = json::array();
    routes.add("GET", "/clipboard/receives", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("clipboard.receives"));
               });
    routes.add("GET", "/clipboard/entries", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto number = [&](std::string_view name, std::size_t fallback) {
                       auto text = request.query_param(name);
                       try {
                           return text ? static_cast<std::size_t>(std::stoull(*text)) : fallback;
                       } catch (...) {
                           return fallback;
                       }
                   };
                   std::size_t limit = number("limit", 50);
                   std::size_t offset = number("offset", 0);
                   json::array page;
                   const auto& all = history_entries(state);
                   for (std::size_t i = offset; i < all.size() && page.size() < limit; ++i)
                       if (all[i].is_object()) page.push_back(entry_dto(state, all[i].as_object()));
                   return envelope(std::move(page));
               });
    routes.add(
        "GET", "/clipboard/entries/{}", Auth::Session,
        [](State& state, const Request&, const Params& params) {
            auto* record = find_entry(state, params[0]);
            if (!record) return not_found("no such entry");
            if (field(*record, "kind") == "image")
                return error_reply(422, "UNPROCESSABLE", "the entry has no text content");
            auto text = entry_text(state, *record);
            const auto size = text.size();
            return envelope(json::object{{"id", params[0]},
                                         {"content", std::move(text)},
                                         {"sizeBytes", size},
                                         {"createdAtMs", record->at("capturedAt")},
                                         {"activeTimeMs", record->at("activeTime")},
                                         {"mimeType", mime_of_kind(field(*record, "kind"))}});
        });
    routes.add("DELETE", "/clipboard/entries/{}", Auth::Session,
               [](State& state, const Request&, const Params& params) {
                   auto& all = history_entries(state);
                   auto it = std::find_if(all.begin(), all.end(), [&](const json::value& item) {
                       return item.is_object() && field(item.as_object(), "id") == params[0];
                   });
                   if (it == all.end()) return not_found("no such entry");
                   all.erase(it);
                   entry_removed(state, params[0]);
                   return envelope(nullptr);
               });
    routes.add("POST", "/clipboard/entries/{}/favorite", Auth::Session,
               [](State& state, const Request& request, const Params& params) {
                   auto* record = find_entry(state, params[0]);
                   if (!record) return not_found("no such entry");
                   auto body = request.json_body();
                   auto* flag = body && body->is_object()
                                    ? body->as_object().if_contains("isFavorited")
                                    : nullptr;
                   if (!flag || !flag->is_bool()) return bad_request("isFavorited is required");
                   (*record)["isFavorited"] = flag->as_bool();
                   entry_changed(state, *record);
                   return envelope(nullptr);
               });
    routes.add("POST", "/clipboard/entries/clear", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   auto& all = history_entries(state);
                   auto count = all.size();
                   all.clear();
                   history_cleared(state);
                   return envelope(
                       json::object{{"deletedCount", count}, {"failedEntries", json::array()}});
               });
    routes.add(
        "GET", "/clipboard/stats", Auth::Session, [](State& state, const Request&, const Params&) {
            std::uint64_t size = 0;
            for (const auto& item : history_entries(state))
                if (item.is_object()) size += entry_text_size(item.as_object());
            return envelope(
                json::object{{"totalItems", history_entries(state).size()}, {"totalSize", size}});
        });
    routes.add("GET", "/clipboard/entries/{}/resource", Auth::Session,
               [](State& state, const Request&, const Params& params) {
                   auto* record = find_entry(state, params[0]);
                   if (!record) return not_found("no such entry");
                   return envelope(resource_of(state, *record));
               });
    routes.add("GET", "/clipboard/blobs/{}", Auth::Session,
               [](State& state, const Request&, const Params& params) {
                   auto* record = find_entry(state, params[0]);
                   if (!record) return not_found("no such blob");
                   if (field(*record, "kind") == "image") {
                       auto data = entry_image_data(state, *record);
                       return Response{200, decode_base64(data.empty() ? kDefaultPng : data),
                                       field(*record, "mimeType").empty()
                                           ? "image/png"
                                           : field(*record, "mimeType")};
                   }
                   return Response{200, entry_text(state, *record), "text/plain; charset=utf-8"};
               });
    routes.add("GET", "/clipboard/entries/{}/delivery", Auth::Session,
               [](State& state, const Request&, const Params& params) {
                   auto* record = find_entry(state, params[0]);
                   if (!record) return not_found("no such entry");
                   if (auto* view = record->if_contains("delivery"); view && view->is_object()) {
                       json::object out = view->as_object();
                       out["entryId"] = params[0];
                       return envelope(std::move(out));
                   }
                   json::object source{{"tag", "local"}};
                   if (field(*record, "origin") != "local")
                       source = {{"tag", "remote"},
                                 {"deviceId", record->at("sourceDevice")},
                                 {"deviceName", nullptr}};
                   return envelope(json::object{
                       {"entryId", params[0]}, {"source", source}, {"deliveries", json::array()}});
               });
}

// Sending a local entry to paired devices again.
void register_resend_route(Routes& routes) {
    routes.add(
        "POST", "/clipboard/resend", Auth::Session,
        [](State& state, const Request& request, const Params&) {
            auto body = request.json_body();
            if (!body || !body->is_object()) return bad_request("expected a JSON object");
            auto& object = body->as_object();
            auto entry_id = field(object, "entryId");
            if (auto& sync = state.area("clipboard.syncEnabled"); sync.is_bool() && !sync.as_bool())
                return resend_error(409, "SYNCHRONIZATION_DISABLED", "sync is disabled", {});
            auto* record = find_entry(state, entry_id);
            if (!record)
                return resend_error(404, "ENTRY_NOT_FOUND", "no such entry",
                                    {{"entryId", entry_id}});
            if (field(*record, "origin") != "local")
                return resend_error(409, "ENTRY_NOT_RESENDABLE", "remote entry",
                                    {{"entryId", entry_id}, {"reason", "remoteOrigin"}});
            if (field(*record, "payloadState") == "Lost")
                return resend_error(409, "ENTRY_NOT_RESENDABLE", "payload lost",
                                    {{"entryId", entry_id}, {"reason", "payloadLost"}});
            if (auto& failure = state.area("clipboard.resendFailure"); failure.is_string())
                return resend_error(500, failure.as_string(), "scripted failure",
                                    {{"message", "scripted failure"}});
            std::vector<std::string> targets;
            if (auto* peers = object.if_contains("peers"); peers && peers->is_array()) {
                for (const auto& peer : peers->as_array()) {
                    if (!peer.is_string()) continue;
                    std::string id(peer.as_string());
                    if (!paired(state, id))
                        return resend_error(403, "TARGET_NOT_TRUSTED", "not paired",
                                            {{"deviceId", id}});
                    targets.push_back(id);
                }
            } else if (auto& devices = state.area("pairedDevices"); devices.is_array()) {
                for (const auto& device : devices.as_array())
                    if (device.is_object()) targets.push_back(field(device.as_object(), "peerId"));
            }
            if (targets.empty())
                return resend_error(409, "NO_ELIGIBLE_TARGETS", "no eligible targets", {});
            auto& resent = state.area("clipboard.resent");
            if (!resent.is_array()) resent = json::array();
            resent.as_array().push_back(
                json::object{{"entryId", entry_id},
                             {"peers", object.contains("peers") ? object.at("peers") : nullptr}});
            return envelope(json::object{{"accepted", targets.size()},
                                         {"duplicate", 0},
                                         {"offline", 0},
                                         {"errored", 0},
                                         {"pending", 0}});
        });
}

}  // namespace

void register_clipboard_routes(Routes& routes, State& state) {
    state.area("clipboard.captureEntryId") = nullptr;
    state.area("clipboard.cancelOutcome") = "cancelled";
    state.area("clipboard.restored") = json::array();
    // Receive attempts in flight: [{entryId, attemptId, state, totalBytes, completedBytes}].
    state.area("clipboard.receives") = json::array();
    state.area("clipboard.entries") = json::array();
    state.area("clipboard.syncEnabled") = true;
    // A test sets "STORAGE" or "DISPATCH" to make the next resends fail that way.
    state.area("clipboard.resendFailure") = nullptr;

    register_transfer_routes(routes);
    register_entry_routes(routes, state);
    register_resend_route(routes);
}

void register_clipboard_control_routes(Routes& routes, State&) {
    auto add_entry = [](State& state, const Request& request, std::string_view origin) -> Response {
        auto body = request.json_body();
        if (!body || !body->is_object()) return bad_request("expected a JSON object");
        const auto* attempt = body->as_object().if_contains("attemptId");
        auto id = record_new_entry(state, body->as_object(), origin,
                                   attempt ? std::optional<json::value>(*attempt) : std::nullopt);
        return Response{200, json::serialize(json::object{{"id", id}})};
    };
    routes.add("POST", "/__control/clipboard/capture", Auth::None,
               [add_entry](State& state, const Request& request, const Params&) {
                   return add_entry(state, request, "local");
               });
    routes.add("POST", "/__control/clipboard/arrive", Auth::None,
               [add_entry](State& state, const Request& request, const Params&) {
                   return add_entry(state, request, "remote");
               });
    routes.add("POST", "/__control/clipboard/seed", Auth::None,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   if (!body || !body->is_object()) return bad_request("expected a JSON object");
                   auto* count = body->as_object().if_contains("count");
                   if (!count || !count->is_int64()) return bad_request("count is required");
                   auto& all = history_entries(state);
                   auto now = now_ms();
                   for (std::int64_t i = 0; i < count->as_int64(); ++i) {
                       json::object record{
                           {"id", "seed-" + std::to_string(i)},
                           {"text", "Seeded entry " + std::to_string(i) +
                                        "\nsecond line of entry " + std::to_string(i)},
                           {"activeTime", now - i * 60'000}};
                       append_entry(state, normalise_entry(std::move(record), now));
                   }
                   return Response{200, json::serialize(json::object{{"total", all.size()}})};
               });
    routes.add("POST", "/__control/clipboard/incoming", Auth::None,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   if (!body || !body->is_object()) return bad_request("expected a JSON object");
                   push_event(state, "clipboard", "clipboard.incoming_pending", body->as_object());
                   return Response{200, R"({"ok":true})"};
               });
    routes.add("POST", "/__control/clipboard/delivery", Auth::None,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   if (!body || !body->is_object()) return bad_request("expected a JSON object");
                   auto id = field(body->as_object(), "entryId");
                   auto* record = find_entry(state, id);
                   if (!record) return not_found("no such entry");
                   if (auto* view = body->as_object().if_contains("delivery")) {
                       (*record)["delivery"] = *view;
                       entry_changed(state, *record);
                   }
                   push_event(state, "clipboard", "clipboard.delivery_status_changed",
                              json::object{{"entryId", id}});
                   return Response{200, R"({"ok":true})"};
               });
    routes.add(
        "POST", "/__control/search/ready", Auth::None,
        [](State& state, const Request&, const Params&) {
            state.area("search.state") = "ready";
            push_event(state, "search", "search.status_changed", json::object{{"status", "ready"}});
            return Response{200, R"({"ok":true})"};
        });
}

}  // namespace fake_daemon
