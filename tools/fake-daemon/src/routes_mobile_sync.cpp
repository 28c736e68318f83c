// LAN mobile sync: the service's settings, the machine's LAN interfaces and the phones'
// credentials. Like the daemon it keeps only a salted hash of each password and returns a password
// once: when it is created (registration, reset, a new user name) and never again.
//
//   "mobileSync.available"   false: every route answers 503 runtime_unavailable
//   "mobileSync.settings"    the settings view (enabled, lanListenEnabled, lanAdvertiseIp, lanPort,
//                            lanListenerError, lanAdvertiseBaseUrl, shortcutInstallMethods)
//   "mobileSync.bindError"   a text: the listener "fails to bind" with it whenever a change leaves
//   it
//                            wanted; null: it binds
//   "mobileSync.interfaces"  the LAN interfaces ([{name, ipv4}])
//   "mobileSync.devices"     the phones (never with a password)
//   "mobileSync.passwordHashes"  device id -> {salt, sha1}
// Failures carry the daemon's body: {code, message, details}.

#include <boost/uuid/detail/sha1.hpp>
#include <cctype>
#include <cstdio>

#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

constexpr std::size_t kLabelMax = 64;
constexpr std::size_t kUsernameMin = 6;
constexpr std::size_t kUsernameMax = 32;
constexpr std::size_t kPasswordMin = 8;
constexpr std::size_t kPasswordMax = 128;

// A 1x1 PNG: the daemon renders the iOS Shortcut's install QR code; its pixels do not matter here.
constexpr const char* kInstallQrPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg"
    "==";

Response mobile_error(unsigned status, std::string_view code, std::string_view message,
                      json::object details = {}) {
    json::object body{{"code", code}, {"message", message}, {"details", std::move(details)}};
    return {status, json::serialize(body)};
}

json::object& object_at(State& state, std::string_view key) {
    auto& value = state.area(key);
    if (!value.is_object()) value = json::object();
    return value.as_object();
}

json::array& array_at(State& state, std::string_view key) {
    auto& value = state.area(key);
    if (!value.is_array()) value = json::array();
    return value.as_array();
}

bool bool_field(const json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    return value && value->is_bool() && value->as_bool();
}

std::string sha1_hex(const std::string& text) {
    boost::uuids::detail::sha1 hash;
    hash.process_bytes(text.data(), text.size());
    boost::uuids::detail::sha1::digest_type digest;
    hash.get_digest(digest);
    std::string out;
    char buffer[9];
    for (auto word : digest) {
        // Eight hex digits and the terminator always fit, so the count is not needed.
        (void)std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(word));
        out += buffer;
    }
    return out;
}

void keep_hash(State& state, const std::string& device_id, const std::string& password) {
    const auto salt = random_hex(8);
    object_at(state, "mobileSync.passwordHashes")[device_id] =
        json::object{{"salt", salt}, {"sha1", sha1_hex(salt + password)}};
}

std::string generated_password() {
    // 24 characters from an alphabet without look-alikes, as a phone user may type it.
    static constexpr std::string_view kAlphabet =
        "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const auto bytes = random_hex(24);
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(kAlphabet[std::stoul(bytes.substr(i, 2), nullptr, 16) % kAlphabet.size()]);
    return out;
}

std::optional<std::string> text_of(const json::object& body, std::string_view key) {
    const auto* value = body.if_contains(key);
    if (!value || !value->is_string()) return std::nullopt;
    return std::string(value->as_string());
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::size_t chars(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::optional<Response> check_label(const std::string& label) {
    if (label.empty()) return mobile_error(400, "LABEL_EMPTY", "device label cannot be empty");
    if (chars(label) > kLabelMax)
        return mobile_error(400, "LABEL_TOO_LONG", "device label is too long",
                            {{"max", kLabelMax}});
    return std::nullopt;
}

std::optional<Response> check_username(State& state, const std::string& username,
                                       std::string_view except_device) {
    const auto length = username.size();
    if (length < kUsernameMin)
        return mobile_error(400, "USERNAME_TOO_SHORT", "username is too short",
                            {{"min", kUsernameMin}, {"got", length}});
    if (length > kUsernameMax)
        return mobile_error(400, "USERNAME_TOO_LONG", "username is too long",
                            {{"max", kUsernameMax}, {"got", length}});
    if (!std::isalpha(static_cast<unsigned char>(username.front())) ||
        static_cast<unsigned char>(username.front()) > 0x7F)
        return mobile_error(400, "USERNAME_MUST_START_WITH_LETTER",
                            "username must start with a letter");
    for (unsigned char c : username)
        if (c > 0x7F || !(std::isalnum(c) || c == '_'))
            return mobile_error(400, "USERNAME_CONTAINS_FORBIDDEN_CHARS",
                                "username contains forbidden characters");
    for (const auto& item : array_at(state, "mobileSync.devices")) {
        const auto& device = item.as_object();
        if (text_of(device, "deviceId").value_or("") == except_device) continue;
        if (text_of(device, "username").value_or("") == username)
            return mobile_error(409, "USERNAME_TAKEN", "username is already taken",
                                {{"username", username}});
    }
    return std::nullopt;
}

std::optional<Response> check_password(const std::string& password) {
    if (chars(password) < kPasswordMin)
        return mobile_error(400, "PASSWORD_TOO_SHORT", "password is too short",
                            {{"min", kPasswordMin}});
    if (chars(password) > kPasswordMax)
        return mobile_error(400, "PASSWORD_TOO_LONG", "password is too long",
                            {{"max", kPasswordMax}});
    return std::nullopt;
}

json::object* find_device(State& state, std::string_view device_id) {
    for (auto& item : array_at(state, "mobileSync.devices"))
        if (item.is_object() && text_of(item.as_object(), "deviceId").value_or("") == device_id)
            return &item.as_object();
    return nullptr;
}

// Wraps a handler: the whole area answers 503 while mobile sync is "not in this build".
Handler available(Handler handler) {
    return
        [handler = std::move(handler)](State& state, const Request& request, const Params& params) {
            const auto& on = state.area("mobileSync.available");
            if (on.is_bool() && !on.as_bool())
                return error_reply(503, "runtime_unavailable", "mobile sync runtime unavailable");
            return handler(state, request, params);
        };
}

}  // namespace

void register_mobile_sync_routes(Routes& routes, State& state) {
    state.area("mobileSync.available") = true;
    state.area("mobileSync.settings") = json::object{{"enabled", false},
                                                     {"lanListenEnabled", false},
                                                     {"lanAdvertiseIp", nullptr},
                                                     {"lanPort", nullptr},
                                                     {"lanListenerError", nullptr},
                                                     {"lanAdvertiseBaseUrl", nullptr},
                                                     {"shortcutInstallMethods", json::array()}};
    state.area("mobileSync.bindError") = nullptr;
    state.area("mobileSync.interfaces") =
        json::array{json::object{{"name", "eth0"}, {"ipv4", "192.168.1.20"}}};
    state.area("mobileSync.devices") = json::array();
    state.area("mobileSync.passwordHashes") = json::object();

    routes.add("GET", "/mobile-sync/settings", Auth::Session,
               available([](State& state, const Request&, const Params&) {
                   return envelope(state.area("mobileSync.settings"));
               }));

    routes.add(
        "PATCH", "/mobile-sync/settings", Auth::Session,
        available([](State& state, const Request& request, const Params&) {
            const auto body = request.json_body().value_or(json::value());
            if (!body.is_object()) return bad_request("a settings patch is required");
            const auto& patch = body.as_object();
            auto& settings = object_at(state, "mobileSync.settings");
            if (const auto* port = patch.if_contains("lanPort"); port && !port->is_null()) {
                if (!port->is_int64() || port->as_int64() < 1 || port->as_int64() > 65535)
                    return mobile_error(400, "INVALID_LAN_PARAMETER", "invalid port",
                                        {{"reason", "Port"}});
            }
            if (const auto* ip = patch.if_contains("lanAdvertiseIp"); ip && !ip->is_null()) {
                bool known = false;
                for (const auto& item : array_at(state, "mobileSync.interfaces"))
                    known = known || (item.is_object() && item.as_object().if_contains("ipv4") &&
                                      item.as_object().at("ipv4") == *ip);
                if (!ip->is_string() || !known)
                    return mobile_error(400, "INVALID_LAN_PARAMETER", "unknown address",
                                        {{"reason", "Bind IP"}});
            }
            for (const auto* key : {"enabled", "lanListenEnabled", "lanAdvertiseIp", "lanPort"})
                if (const auto* value = patch.if_contains(key)) settings[key] = *value;

            json::value bind_error = nullptr;
            if (bool_field(settings, "enabled") && bool_field(settings, "lanListenEnabled")) {
                const auto& scripted = state.area("mobileSync.bindError");
                if (scripted.is_string()) bind_error = scripted;
            }
            settings["lanListenerError"] = bind_error;
            return envelope(json::object{{"enabled", settings["enabled"]},
                                         {"lanListenEnabled", settings["lanListenEnabled"]},
                                         {"lanAdvertiseIp", settings["lanAdvertiseIp"]},
                                         {"lanPort", settings["lanPort"]},
                                         {"lanListenerBindError", bind_error}});
        }));

    routes.add("GET", "/mobile-sync/lan-interfaces", Auth::Session,
               available([](State& state, const Request&, const Params&) {
                   return envelope(state.area("mobileSync.interfaces"));
               }));

    routes.add("GET", "/mobile-sync/devices", Auth::Session,
               available([](State& state, const Request&, const Params&) {
                   // Most recently active first; never-seen phones last, newest first.
                   auto list = array_at(state, "mobileSync.devices");
                   auto seen = [](const json::value& item) {
                       const auto* value = item.as_object().if_contains("lastSeenAtMs");
                       return value && value->is_int64() ? value->as_int64() : -1;
                   };
                   std::stable_sort(list.begin(), list.end(),
                                    [&](const json::value& a, const json::value& b) {
                                        return seen(a) > seen(b);
                                    });
                   return envelope(list);
               }));

    routes.add(
        "POST", "/mobile-sync/devices", Auth::Session,
        available([](State& state, const Request& request, const Params&) {
            const auto body = request.json_body().value_or(json::value());
            if (!body.is_object()) return bad_request("a device body is required");
            const auto& args = body.as_object();
            const auto& settings = object_at(state, "mobileSync.settings");
            if (!bool_field(settings, "enabled") || !bool_field(settings, "lanListenEnabled"))
                return mobile_error(409, "LAN_LISTENER_DISABLED", "the LAN listener is off");
            const auto label = trimmed(text_of(args, "label").value_or(""));
            if (auto failure = check_label(label)) return *failure;
            auto username = text_of(args, "username");
            if (username) {
                if (auto failure = check_username(state, *username, "")) return *failure;
            } else {
                username = "phone_" + random_hex(3);
            }
            auto password = text_of(args, "password");
            if (password) {
                if (auto failure = check_password(*password)) return *failure;
            } else {
                password = generated_password();
            }
            const auto device_id = "mob-" + random_hex(6);
            array_at(state, "mobileSync.devices")
                .push_back(json::object{{"deviceId", device_id},
                                        {"label", label},
                                        {"username", *username},
                                        {"clientType", "ios_shortcut"},
                                        {"createdAtMs", now_ms()},
                                        {"lastSeenAtMs", nullptr}});
            keep_hash(state, device_id, *password);
            return envelope(json::object{{"deviceId", device_id},
                                         {"label", label},
                                         {"username", *username},
                                         {"password", *password},
                                         {"installQrCodePngBase64", kInstallQrPng},
                                         {"clientType", "ios_shortcut"}});
        }));

    routes.add("PATCH", "/mobile-sync/devices/{}", Auth::Session,
               available([](State& state, const Request& request, const Params& params) {
                   auto* device = find_device(state, params[0]);
                   if (!device) return mobile_error(404, "DEVICE_NOT_FOUND", "no such device");
                   const auto body = request.json_body().value_or(json::value());
                   if (!body.is_object()) return bad_request("a device body is required");
                   const auto& args = body.as_object();
                   const auto label = trimmed(
                       text_of(args, "label").value_or((*device)["label"].as_string().c_str()));
                   if (auto failure = check_label(label)) return *failure;
                   const std::string current_username((*device)["username"].as_string());
                   const auto username = text_of(args, "username").value_or(current_username);
                   if (username != current_username)
                       if (auto failure = check_username(state, username, params[0]))
                           return *failure;

                   std::optional<std::string> password;
                   const auto* given = args.if_contains("password");
                   if (given && given->is_string()) {
                       password = std::string(given->as_string());
                       if (auto failure = check_password(*password)) return *failure;
                   } else if ((given && given->is_null()) || username != current_username) {
                       // A new user name invalidates the pairing, so it comes with a new password.
                       password = generated_password();
                   }
                   (*device)["label"] = label;
                   (*device)["username"] = username;
                   if (password) keep_hash(state, params[0], *password);
                   return envelope(json::object{
                       {"deviceId", params[0]},
                       {"label", label},
                       {"username", username},
                       {"password", password ? json::value(*password) : json::value(nullptr)}});
               }));

    routes.add("DELETE", "/mobile-sync/devices/{}", Auth::Session,
               available([](State& state, const Request&, const Params& params) {
                   auto& list = array_at(state, "mobileSync.devices");
                   for (auto it = list.begin(); it != list.end(); ++it) {
                       if (text_of(it->as_object(), "deviceId").value_or("") != params[0]) continue;
                       list.erase(it);
                       object_at(state, "mobileSync.passwordHashes").erase(params[0]);
                       return envelope(nullptr);
                   }
                   return mobile_error(404, "DEVICE_NOT_FOUND", "no such device");
               }));
}

}  // namespace fake_daemon
