#include "zq_daemon_contract/settings_patch.hpp"

#include <boost/json.hpp>
#include <zq_json/read.hpp>

namespace zq_daemon_contract {

namespace json = boost::json;

namespace {

template <class T>
json::value opt(const std::optional<T>& value) {
    if (!value) return nullptr;
    if constexpr (std::is_enum_v<T>) {
        return json::string(wire_name(*value));
    } else if constexpr (std::is_same_v<T, Duration>) {
        return value->rounded_secs();
    } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint32_t> ||
                         std::is_same_v<T, std::uint64_t>) {
        return static_cast<std::uint64_t>(*value);
    } else {
        return json::value_from(*value);
    }
}

// Unchanged: the key is left out; cleared: null; set: the value.
template <class T>
void three_state(json::object& out, std::string_view key, const ThreeState<T>& field) {
    if (field.is_unchanged()) return;
    out[key] = opt(field.value());
}

json::value string_map(const std::optional<std::map<std::string, std::string>>& map) {
    if (!map) return nullptr;
    json::object out;  // std::map iterates in ascending byte order
    for (const auto& [key, value] : *map) out[key] = value;
    return out;
}

json::value string_list(const std::optional<std::vector<std::string>>& list) {
    if (!list) return nullptr;
    json::array out;
    for (const auto& item : *list) out.emplace_back(item);
    return out;
}

json::value content_types(const ContentTypesDto& types) {
    return json::object{{"text", types.text},
                        {"image", types.image},
                        {"link", types.link},
                        {"file", types.file},
                        {"codeSnippet", types.code_snippet},
                        {"richText", types.rich_text}};
}

json::value general(const GeneralSettingsPatchDto& g) {
    json::object out;
    out["autoStart"] = opt(g.auto_start);
    out["startupMode"] = opt(g.startup_mode);
    out["restoreLastEntryOnStartup"] = opt(g.restore_last_entry_on_startup);
    out["autoCheckUpdate"] = opt(g.auto_check_update);
    out["autoDownloadUpdate"] = opt(g.auto_download_update);
    out["theme"] = opt(g.theme);
    three_state(out, "themeColor", g.theme_color);
    three_state(out, "themeColorLight", g.theme_color_light);
    three_state(out, "themeColorDark", g.theme_color_dark);
    out["themeOverridesLight"] = string_map(g.theme_overrides_light);
    out["themeOverridesDark"] = string_map(g.theme_overrides_dark);
    three_state(out, "language", g.language);
    three_state(out, "deviceName", g.device_name);
    three_state(out, "updateChannel", g.update_channel);
    out["telemetryEnabled"] = opt(g.telemetry_enabled);
    out["usageAnalyticsEnabled"] = opt(g.usage_analytics_enabled);
    out["debugMode"] = opt(g.debug_mode);
    return out;
}

json::value sync(const SyncSettingsPatchDto& s) {
    json::object out;
    out["syncEnabled"] = opt(s.sync_enabled);
    out["autoSyncEnabled"] = opt(s.auto_sync_enabled);
    out["syncFrequency"] = opt(s.sync_frequency);
    out["contentTypes"] = write_content_types_patch_dto(s.content_types);
    out["syncOnRestore"] = opt(s.sync_on_restore);
    return out;
}

json::value retention(const RetentionPolicyPatchDto& r) {
    json::object out;
    out["enabled"] = opt(r.enabled);
    if (r.rules) {
        json::array rules;
        for (const auto& rule : *r.rules) rules.push_back(write_retention_rule_dto(rule));
        out["rules"] = std::move(rules);
    } else {
        out["rules"] = nullptr;
    }
    out["skipPinned"] = opt(r.skip_pinned);
    out["evaluation"] = opt(r.evaluation);
    return out;
}

json::value security(const SecuritySettingsPatchDto& s) {
    json::object out;
    out["encryptionEnabled"] = opt(s.encryption_enabled);
    out["autoUnlockEnabled"] = opt(s.auto_unlock_enabled);
    if (s.passphrase) out["passphrase"] = *s.passphrase;
    return out;
}

json::value pairing(const PairingSettingsPatchDto& p) {
    json::object out;
    out["stepTimeout"] = opt(p.step_timeout);
    out["userVerificationTimeout"] = opt(p.user_verification_timeout);
    out["sessionTimeout"] = opt(p.session_timeout);
    out["maxRetries"] = opt(p.max_retries);
    return out;
}

json::value shortcuts(const KeyboardShortcutsPatchDto& k) {
    json::object map;
    for (const auto& [action, binding] : k.shortcuts)
        map[action] = binding ? write_shortcut_key_dto(*binding) : json::value(nullptr);
    return json::object{{"shortcuts", std::move(map)}};
}

json::value file_sync(const FileSyncSettingsPatchDto& f) {
    json::object out;
    out["fileSyncEnabled"] = opt(f.file_sync_enabled);
    out["smallFileThreshold"] = opt(f.small_file_threshold);
    out["maxFileSize"] = opt(f.max_file_size);
    out["fileCacheQuotaPerDevice"] = opt(f.file_cache_quota_per_device);
    out["fileRetentionHours"] = opt(f.file_retention_hours);
    out["fileAutoCleanup"] = opt(f.file_auto_cleanup);
    out["autoSaveDir"] = opt(f.auto_save_dir);
    return out;
}

json::value network(const NetworkSettingsPatchDto& n) {
    json::object out;
    out["allowRelayFallback"] = opt(n.allow_relay_fallback);
    out["allowOverlayNetworkAddrs"] = opt(n.allow_overlay_network_addrs);
    out["customRelayUrls"] = string_list(n.custom_relay_urls);
    out["congestionController"] = opt(n.congestion_controller);
    return out;
}

json::value quick_panel(const QuickPanelSettingsPatchDto& q) {
    json::object out;
    out["enabled"] = opt(q.enabled);
    out["position"] = opt(q.position);
    out["doubleTapModifier"] = opt(q.double_tap_modifier);
    return out;
}

template <class Section, class Writer>
json::value section(const std::optional<Section>& value, Writer writer) {
    return value ? writer(*value) : json::value(nullptr);
}

}  // namespace

json::value write_retention_rule_dto(const RetentionRuleDto& rule) {
    return std::visit(
        [](const auto& kind) -> json::value {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, RetentionByAge>) {
                return json::object{
                    {"byAge", json::object{{"maxAge", kind.max_age.rounded_secs()}}}};
            } else if constexpr (std::is_same_v<K, RetentionByCount>) {
                return json::object{{"byCount", json::object{{"maxItems", kind.max_items}}}};
            } else if constexpr (std::is_same_v<K, RetentionByContentType>) {
                return json::object{{"byContentType",
                                     json::object{{"contentType", content_types(kind.content_type)},
                                                  {"maxAge", kind.max_age.rounded_secs()}}}};
            } else if constexpr (std::is_same_v<K, RetentionByTotalSize>) {
                return json::object{{"byTotalSize", json::object{{"maxBytes", kind.max_bytes}}}};
            } else {
                return json::object{
                    {"sensitive", json::object{{"maxAge", kind.max_age.rounded_secs()}}}};
            }
        },
        rule.value);
}

json::value write_shortcut_key_dto(const ShortcutKeyDto& key) {
    if (const auto* single = std::get_if<ShortcutKeySingle>(&key.value))
        return json::string(single->binding);
    json::array out;
    for (const auto& binding : std::get<ShortcutKeyMultiple>(key.value).bindings)
        out.emplace_back(binding);
    return out;
}

std::string write_settings_patch_dto(const SettingsPatchDto& patch) {
    json::object out;
    out["general"] = section(patch.general, general);
    out["sync"] = section(patch.sync, sync);
    out["retentionPolicy"] = section(patch.retention_policy, retention);
    out["security"] = section(patch.security, security);
    out["pairing"] = section(patch.pairing, pairing);
    out["keyboardShortcuts"] = section(patch.keyboard_shortcuts, shortcuts);
    out["fileSync"] = section(patch.file_sync, file_sync);
    out["network"] = section(patch.network, network);
    out["quickPanel"] = section(patch.quick_panel, quick_panel);
    return json::serialize(out);
}

zq::Result<SettingsUpdateResultDto, std::string> read_settings_update_result_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<SettingsUpdateResultDto>(doc);
}

}  // namespace zq_daemon_contract
