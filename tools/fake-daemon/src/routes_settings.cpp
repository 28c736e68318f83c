#include <array>

#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

const char* kDefaultSettings = R"({
  "schemaVersion": 1,
  "general": {
    "autoStart": false, "startupMode": "normal", "restoreLastEntryOnStartup": false,
    "autoCheckUpdate": true, "autoDownloadUpdate": false, "theme": "system",
    "themeColor": null, "themeColorLight": null, "themeColorDark": null,
    "themeOverridesLight": {}, "themeOverridesDark": {},
    "language": null, "deviceName": null, "updateChannel": null,
    "telemetryEnabled": false, "usageAnalyticsEnabled": true, "debugMode": false
  },
  "sync": {
    "syncEnabled": true, "autoSyncEnabled": true, "syncFrequency": "realtime",
    "contentTypes": {"text": true, "image": true, "link": true, "file": true,
                     "codeSnippet": true, "richText": true},
    "syncOnRestore": false
  },
  "retentionPolicy": {
    "enabled": true, "rules": [{"byAge": {"maxAge": 2592000}}, {"byCount": {"maxItems": 1000}}],
    "skipPinned": true, "evaluation": "anyMatch"
  },
  "security": {"encryptionEnabled": false, "passphraseConfigured": false, "autoUnlockEnabled": false},
  "pairing": {"stepTimeout": 30, "userVerificationTimeout": 120, "sessionTimeout": 300,
              "maxRetries": 3, "protocolVersion": "1"},
  "keyboardShortcuts": {"global.toggleQuickPanel": "ctrl+shift+v"},
  "fileSync": {
    "fileSyncEnabled": true, "smallFileThreshold": 1048576, "maxFileSize": 104857600,
    "fileCacheQuotaPerDevice": 1073741824, "fileRetentionHours": 72, "fileAutoCleanup": true,
    "autoSaveDir": null
  },
  "network": {"allowRelayFallback": true, "allowOverlayNetworkAddrs": false,
              "customRelayUrls": [], "congestionController": "cubic"},
  "quickPanel": {"enabled": true, "position": "center", "doubleTapModifier": "disabled"}
})";

// The fields of `general` where null means "remove the stored value"; everywhere else a null in
// a patch leaves the stored value as it was.
constexpr std::array<std::string_view, 6> kClearableGeneral = {
    "themeColor", "themeColorLight", "themeColorDark", "language", "deviceName", "updateChannel"};

bool clearable(std::string_view section, std::string_view field) {
    if (section != "general") return false;
    for (auto name : kClearableGeneral)
        if (name == field) return true;
    return false;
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
                for (const auto& [action, binding] : shortcuts->as_object())
                    if (!binding.is_null()) target[action] = binding;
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

}  // namespace

void register_settings_routes(Routes& routes, State& state) {
    state.area("settings") = json::parse(kDefaultSettings);

    routes.add("GET", "/settings", Auth::Session, [](State& state, const Request&, const Params&) {
        return envelope(state.area("settings"));
    });
    routes.add("PUT", "/settings", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   if (!body || !body->is_object())
                       return bad_request("settings patch must be a JSON object");
                   auto& settings = state.area("settings");
                   if (!settings.is_object()) settings = json::object();
                   apply_patch(settings.as_object(), body->as_object());
                   json::object data;
                   data["success"] = true;
                   data["restartRequired"] = false;
                   return envelope(std::move(data));
               });
}

}  // namespace fake_daemon
