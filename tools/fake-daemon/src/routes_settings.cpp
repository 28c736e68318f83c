#include <algorithm>
#include <array>
#include <boost/url/parse.hpp>
#include <string>
#include <zq_desktop/shell_settings/settings_file.hpp>

#include "device_name.hpp"
#include "retention.hpp"
#include "routes.hpp"
#include "settings_file.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

// The fields of `general` where null means "remove the stored value"; everywhere else a null in
// a patch leaves the stored value as it was.
constexpr std::array<std::string_view, 6> kClearableGeneral = {
    "themeColor", "themeColorLight", "themeColorDark", "language", "deviceName", "updateChannel"};

bool clearable(std::string_view section, std::string_view field) {
    if (section != "general") return false;
    return std::ranges::find(kClearableGeneral, field) != kClearableGeneral.end();
}

void apply_patch(json::object& settings, const json::object& patch) {
    for (const auto& [section_key, section_patch] : patch) {
        if (!section_patch.is_object()) continue;  // null or absent: unchanged
        auto& section = settings[section_key];
        if (!section.is_object()) section = json::object();
        auto& target = section.as_object();
        if (section_key == "keyboardShortcuts") {
            if (auto* shortcuts = section_patch.as_object().if_contains("shortcuts");
                shortcuts && shortcuts->is_object()) {
                // A null removes the id, so the action falls back to its default.
                for (const auto& [action, binding] : shortcuts->as_object()) {
                    if (binding.is_null())
                        target.erase(action);
                    else
                        target[action] = binding;
                }
            }
            continue;
        }
        for (const auto& [field, value] : section_patch.as_object()) {
            if (section_key == "security" && field == "passphrase") {
                if (value.is_string()) target["passphraseConfigured"] = true;
                continue;  // a passphrase is never stored or echoed
            }
            if (value.is_null()) {
                if (clearable(section_key, field)) target[field] = nullptr;
                continue;
            }
            if (section_key == "sync" && field == "contentTypes" && value.is_object()) {
                auto& types = target[field];
                if (!types.is_object()) types = json::object();
                for (const auto& [kind, on] : value.as_object())
                    if (!on.is_null()) types.as_object()[kind] = on;
                continue;
            }
            target[field] = value;
        }
    }
}

// Relays live under "settings.customRelays" as {url, credentialConfigured}; their tokens sit apart
// under "settings.relayTokens" (url -> token) so no route ever answers with one.
json::array& relay_list(State& state) {
    auto& value = state.area("settings.customRelays");
    if (!value.is_array()) value = json::array();
    return value.as_array();
}

json::object& relay_tokens(State& state) {
    auto& value = state.area("settings.relayTokens");
    if (!value.is_object()) value = json::object();
    return value.as_object();
}

// Whether a relay with that URL is stored; `index` is its place.
bool find_relay(const json::array& relays, std::string_view url, std::size_t& index) {
    for (index = 0; index < relays.size(); ++index) {
        const auto* entry = relays[index].if_object();
        if (entry == nullptr) continue;
        const auto* stored = entry->if_contains("url");
        if (stored != nullptr && stored->is_string() && stored->as_string() == url) return true;
    }
    return false;
}

bool valid_relay_url(std::string_view text) {
    auto parsed = boost::urls::parse_absolute_uri(text);
    if (!parsed) return false;
    auto scheme = parsed->scheme();
    return (scheme == "http" || scheme == "https") && !parsed->host().empty();
}

std::string string_field(const json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    return value != nullptr && value->is_string() ? std::string(value->as_string()) : std::string();
}

void sync_relay_urls(State& state) {
    json::array urls;
    for (const auto& entry : relay_list(state))
        if (const auto* object = entry.if_object()) urls.emplace_back(string_field(*object, "url"));
    auto& settings = state.area("settings");
    if (!settings.is_object()) return;
    auto& network = settings.as_object()["network"];
    if (!network.is_object()) network = json::object();
    network.as_object()["customRelayUrls"] = std::move(urls);
}

Response relay_rejection(unsigned status, std::string_view code) {
    return error_reply(status, code, code);
}

// Applies one relay change; the reply is what the daemon answers.
Response mutate_relays(State& state, const json::object& body) {
    const auto action = string_field(body, "action");
    const auto url = string_field(body, "url");
    auto& relays = relay_list(state);
    auto& tokens = relay_tokens(state);
    json::object credential;
    if (const auto* value = body.if_contains("credential"); value != nullptr && value->is_object())
        credential = value->as_object();
    const auto credential_action = string_field(credential, "action");
    std::size_t index = 0;

    if (action == "delete") {
        if (!find_relay(relays, url, index)) return relay_rejection(404, "custom_relay_not_found");
        relays.erase(relays.begin() + static_cast<std::ptrdiff_t>(index));
        tokens.erase(url);
    } else if (action == "add" || action == "edit") {
        if (!valid_relay_url(url)) return relay_rejection(400, "custom_relay_invalid_url");
        std::string token;
        bool configured = false;
        if (action == "edit") {
            const auto previous = string_field(body, "previousUrl");
            if (!find_relay(relays, previous, index))
                return relay_rejection(404, "custom_relay_not_found");
            std::size_t other = 0;
            if (previous != url && find_relay(relays, url, other))
                return relay_rejection(409, "custom_relay_duplicate");
            if (previous != url && credential_action == "delete")
                return relay_rejection(400,
                                       "custom_relay_credential_delete_requires_separate_step");
            if (const auto* kept = tokens.if_contains(previous); kept && kept->is_string())
                token = std::string(kept->as_string());
            tokens.erase(previous);
            relays.erase(relays.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            if (find_relay(relays, url, index))
                return relay_rejection(409, "custom_relay_duplicate");
            if (credential_action == "delete")
                return relay_rejection(400,
                                       "custom_relay_credential_delete_requires_separate_step");
            index = relays.size();
        }
        if (credential_action == "set") token = string_field(credential, "accessToken");
        if (credential_action == "delete") token.clear();
        configured = !token.empty();
        if (configured) tokens[url] = token;
        json::object entry;
        entry["url"] = url;
        entry["credentialConfigured"] = configured;
        relays.insert(relays.begin() + static_cast<std::ptrdiff_t>(std::min(index, relays.size())),
                      std::move(entry));
    } else {
        return bad_request("unknown relay action");
    }
    sync_relay_urls(state);
    json::object data;
    data["relays"] = relays;
    data["restartRequired"] = true;
    return envelope(std::move(data));
}

// A probe answers what the test scripted for its URL under "settings.relayProbe" (url ->
// outcome), else success; every probe's URL and credential mode are kept under
// "settings.relayProbes" so tests can check which credential was used.
Response probe_relay(State& state, const json::object& body) {
    const auto url = string_field(body, "url");
    json::object record;
    record["url"] = url;
    if (const auto* credential = body.if_contains("credential");
        credential && credential->is_object())
        record["mode"] = string_field(credential->as_object(), "mode");
    auto& probes = state.area("settings.relayProbes");
    if (!probes.is_array()) probes = json::array();
    probes.as_array().emplace_back(std::move(record));

    if (!valid_relay_url(url)) {
        json::object outcome;
        outcome["tag"] = "invalidUrl";
        outcome["message"] = "relative URL without a base";
        return envelope(std::move(outcome));
    }
    if (const auto& scripted = state.area("settings.relayProbe"); scripted.is_object()) {
        if (const auto* outcome = scripted.as_object().if_contains(url)) return envelope(*outcome);
    }
    json::object outcome;
    outcome["tag"] = "success";
    outcome["latencyMs"] = 12;
    return envelope(std::move(outcome));
}

// What GET /settings answers. The local daemon names this device with the one name the
// Devices page shows too.
json::value served_settings(State& state) {
    json::value settings = state.area("settings");
    if (!state.store || !settings.is_object()) return settings;
    auto& general = settings.as_object()["general"];
    if (!general.is_object()) general = json::object();
    general.as_object()["deviceName"] = this_device_name(state);
    return settings;
}

Response put_settings(State& state, const Request& request) {
    auto body = request.json_body();
    if (!body || !body->is_object()) return bad_request("settings patch must be a JSON object");
    auto& settings = state.area("settings");
    if (!settings.is_object()) settings = json::object();
    json::value changed = settings;
    apply_patch(changed.as_object(), body->as_object());
    // A change that would leave settings the shell cannot read is refused whole; settings a
    // test put in place by hand are its own business.
    if (!settings_decode_problem(settings.as_object())) {
        if (auto problem = settings_decode_problem(changed.as_object()))
            return error_reply(400, "invalid_settings",
                               "the settings would not be valid: " + *problem);
    }
    auto differs = [&](std::string_view section) {
        const auto* before = settings.as_object().if_contains(section);
        const auto* after = changed.as_object().if_contains(section);
        return (before == nullptr) != (after == nullptr) || (before && *before != *after);
    };
    // The daemon binds its network once at start, so a network change needs a restart.
    const bool restart = differs("network");
    // The Settings page sends the whole record with every save, the policy it was served
    // included; while retention is held that is the held policy, so only a policy that differs
    // from it is one the user chose.
    const bool policy_changed = differs("retentionPolicy");
    settings = std::move(changed);
    if (policy_changed) {
        release_retention(state);
        if (state.store) apply_retention(state);
    }
    json::object data;
    data["success"] = true;
    data["restartRequired"] = restart;
    return envelope(std::move(data));
}

}  // namespace

// Every setting at a new daemon's default but the security section, which a daemon whose setup
// completed with a passphrase leaves with encryption on, unlocked from the system keyring. No
// shortcut is stored, so the quick panel's toggle is the built-in one the shell registers.
json::object default_settings() {
    json::object settings = zq_desktop::shell_settings::default_settings_record();
    auto& security = settings.at("security").as_object();
    security["encryptionEnabled"] = true;
    security["passphraseConfigured"] = true;
    security["autoUnlockEnabled"] = true;
    return settings;
}

void register_settings_routes(Routes& routes, State& state) {
    state.area("settings") = default_settings();

    routes.add("GET", "/settings", Auth::Session, [](State& state, const Request&, const Params&) {
        return envelope(served_settings(state));
    });
    routes.add("PUT", "/settings", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   return put_settings(state, request);
               });
    routes.add(
        "GET", "/settings/custom-relays", Auth::Session,
        [](State& state, const Request&, const Params&) { return envelope(relay_list(state)); });
    routes.add("POST", "/settings/custom-relays", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   if (!body || !body->is_object())
                       return bad_request("relay change must be a JSON object");
                   return mutate_relays(state, body->as_object());
               });
    routes.add("POST", "/settings/relay-probe", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   if (!body || !body->is_object())
                       return bad_request("probe must be a JSON object");
                   return probe_relay(state, body->as_object());
               });
}

}  // namespace fake_daemon
