#include "zq_desktop/shell_settings/settings_file.hpp"

#include <boost/json.hpp>
#include <cctype>
#include <zq_daemon_contract/settings.hpp>

#include "zq_desktop/shell_settings/shell_settings.hpp"

namespace zq_desktop::shell_settings {

namespace json = boost::json;

namespace {

// Every section and every field the daemon settings record requires, each at the value a daemon
// that has not been set up starts with.
constexpr std::string_view kDefaultSettings = R"({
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
  "security": {"encryptionEnabled": false, "passphraseConfigured": false,
               "autoUnlockEnabled": false},
  "pairing": {"stepTimeout": 30, "userVerificationTimeout": 120, "sessionTimeout": 300,
              "maxRetries": 3, "protocolVersion": "1"},
  "keyboardShortcuts": {},
  "fileSync": {
    "fileSyncEnabled": true, "smallFileThreshold": 1048576, "maxFileSize": 104857600,
    "fileCacheQuotaPerDevice": 1073741824, "fileRetentionHours": 72, "fileAutoCleanup": true,
    "autoSaveDir": null
  },
  "network": {"allowRelayFallback": true, "allowOverlayNetworkAddrs": false,
              "customRelayUrls": [], "congestionController": "cubic"},
  "quickPanel": {"enabled": true, "position": "center", "doubleTapModifier": "disabled"}
})";

std::string camel_to_snake(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            out.push_back('_');
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string snake_to_camel(std::string_view key) {
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        upper = false;
    }
    return out;
}

// Members whose keys are data (action ids, colour names), not field names.
bool keys_are_data(std::string_view camel_key) {
    return camel_key == "keyboardShortcuts" || camel_key == "themeOverridesLight" ||
           camel_key == "themeOverridesDark";
}

json::value rename_keys(const json::value& value, bool to_snake) {
    if (value.is_array()) {
        json::array out;
        for (const auto& item : value.as_array()) out.push_back(rename_keys(item, to_snake));
        return out;
    }
    if (!value.is_object()) return value;
    json::object out;
    for (const auto& [key, member] : value.as_object()) {
        auto renamed = to_snake ? camel_to_snake(key) : snake_to_camel(key);
        auto camel = to_snake ? std::string(key) : renamed;
        out[renamed] = keys_are_data(camel) ? member : rename_keys(member, to_snake);
    }
    return out;
}

}  // namespace

const json::object& default_settings_record() {
    static const json::object record = json::parse(kDefaultSettings).as_object();
    return record;
}

json::value settings_to_file_names(const json::value& wire) {
    return rename_keys(wire, true);
}

json::value settings_to_wire_names(const json::value& file) {
    return rename_keys(file, false);
}

std::optional<std::string> settings_record_problem(const json::object& wire) {
    zq_json::Document document{wire, {}, {}};
    auto decoded = zq_daemon_contract::read_settings_dto(document);
    if (decoded) return std::nullopt;
    return std::move(decoded).error();
}

zq::Result<UsableSettingsFile, std::string> usable_settings_file(std::string_view text,
                                                                 const json::object& defaults) {
    auto parsed = zq_json::parse_document(text, {.keep_number_text = true});
    if (!parsed) return zq::fail(std::move(parsed).error());
    if (!parsed->root.is_object())
        return zq::fail(std::string("settings root must be a JSON object"));
    // The daemon's record has its sections as objects only; the shell's start-up reader would
    // also take one in positional form.
    for (const auto& [key, fields] : parsed->root.as_object()) {
        const auto* section = defaults.if_contains(snake_to_camel(key));
        if (section && section->is_object() && !fields.is_object())
            return zq::fail("settings." + std::string(key) + " must be a JSON object");
    }
    if (auto stored = parse_stored_settings(text); !stored)
        return zq::fail(std::move(stored).error());
    // A member given twice cannot be written back as it stands, and which one counts is not ours
    // to guess (the shell's start-up reader skips members it does not know, repeated or not).
    if (!parsed->repeated.empty())
        return zq::fail("duplicate field at `" + parsed->repeated.front() + "`");

    UsableSettingsFile file{std::move(*parsed), defaults};
    const auto kept = settings_to_wire_names(file.document.root);
    for (const auto& [section, fields] : kept.as_object()) {
        auto* current = file.settings.if_contains(section);
        if (!current) continue;  // not a section of the daemon's settings: kept, not served
        if (!current->is_object() || keys_are_data(section)) {
            *current = fields;
            continue;
        }
        // Over the defaults, field by field: a member the file leaves out takes its default.
        for (const auto& [field, value] : fields.as_object()) current->as_object()[field] = value;
    }
    if (auto problem = settings_record_problem(file.settings)) return zq::fail(std::move(*problem));
    const auto& schema = file.settings["schemaVersion"];
    if (schema.is_number() &&
        schema.to_number<double>() > static_cast<double>(kSettingsSchemaVersion))
        return zq::fail("written by a newer version (schema " + json::serialize(schema) + ")");
    return file;
}

}  // namespace zq_desktop::shell_settings
