#pragma once
// The partial settings record sent with PUT "/settings", and the reply to it.
//
// Every section is optional and every field inside a present section is optional. On the wire a
// present section carries all of its keys, an absent field as null, with two exceptions: the
// security passphrase is left out when absent, and the six three-state fields of `general` are
// left out when unchanged, so that a patch touching one field cannot disturb the user's language,
// device name, update channel or theme colours.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_json/values.hpp>

#include "zq_daemon_contract/member.hpp"
#include "zq_daemon_contract/settings.hpp"

namespace zq_daemon_contract {

// A field that can be left as it is (its key left out), set, or cleared (null).
using zq_json::ThreeState;

struct GeneralSettingsPatchDto {
    std::optional<bool> auto_start;
    std::optional<StartupMode> startup_mode;
    std::optional<bool> restore_last_entry_on_startup;
    std::optional<bool> auto_check_update;
    std::optional<bool> auto_download_update;
    std::optional<Theme> theme;
    ThreeState<std::string> theme_color;
    ThreeState<std::string> theme_color_light;
    ThreeState<std::string> theme_color_dark;
    std::optional<std::map<std::string, std::string>> theme_overrides_light;
    std::optional<std::map<std::string, std::string>> theme_overrides_dark;
    ThreeState<std::string> language;
    ThreeState<std::string> device_name;
    ThreeState<UpdateChannel> update_channel;
    std::optional<bool> telemetry_enabled;
    std::optional<bool> usage_analytics_enabled;
    std::optional<bool> debug_mode;
};
BOOST_DESCRIBE_STRUCT(GeneralSettingsPatchDto, (),
                      (auto_start, startup_mode, restore_last_entry_on_startup, auto_check_update,
                       auto_download_update, theme, theme_color, theme_color_light,
                       theme_color_dark, theme_overrides_light, theme_overrides_dark, language,
                       device_name, update_channel, telemetry_enabled, usage_analytics_enabled,
                       debug_mode))

struct SyncSettingsPatchDto {
    std::optional<bool> sync_enabled;
    std::optional<bool> auto_sync_enabled;
    std::optional<SyncFrequency> sync_frequency;
    std::optional<ContentTypesPatchDto> content_types;
    std::optional<bool> sync_on_restore;
};
BOOST_DESCRIBE_STRUCT(SyncSettingsPatchDto, (),
                      (sync_enabled, auto_sync_enabled, sync_frequency, content_types,
                       sync_on_restore))

struct RetentionPolicyPatchDto {
    std::optional<bool> enabled;
    std::optional<std::vector<RetentionRuleDto>> rules;
    std::optional<bool> skip_pinned;
    std::optional<RuleEvaluation> evaluation;
};
BOOST_DESCRIBE_STRUCT(RetentionPolicyPatchDto, (), (enabled, rules, skip_pinned, evaluation))

struct SecuritySettingsPatchDto {
    std::optional<bool> encryption_enabled;
    std::optional<bool> auto_unlock_enabled;
    std::optional<std::string> passphrase;  // sent to the daemon only; never logged
};
BOOST_DESCRIBE_STRUCT(SecuritySettingsPatchDto, (),
                      (encryption_enabled, auto_unlock_enabled, passphrase))

struct PairingSettingsPatchDto {
    std::optional<Duration> step_timeout;
    std::optional<Duration> user_verification_timeout;
    std::optional<Duration> session_timeout;
    std::optional<std::uint8_t> max_retries;
};
BOOST_DESCRIBE_STRUCT(PairingSettingsPatchDto, (),
                      (step_timeout, user_verification_timeout, session_timeout, max_retries))

struct KeyboardShortcutsPatchDto {
    // Action id to binding; a null binding is sent as null.
    std::map<std::string, std::optional<ShortcutKeyDto>> shortcuts;
};
BOOST_DESCRIBE_STRUCT(KeyboardShortcutsPatchDto, (), (shortcuts))

struct FileSyncSettingsPatchDto {
    std::optional<bool> file_sync_enabled;
    std::optional<std::uint64_t> small_file_threshold;
    std::optional<std::uint64_t> max_file_size;
    std::optional<std::uint64_t> file_cache_quota_per_device;
    std::optional<std::uint32_t> file_retention_hours;
    std::optional<bool> file_auto_cleanup;
    std::optional<std::string> auto_save_dir;
};
BOOST_DESCRIBE_STRUCT(FileSyncSettingsPatchDto, (),
                      (file_sync_enabled, small_file_threshold, max_file_size,
                       file_cache_quota_per_device, file_retention_hours, file_auto_cleanup,
                       auto_save_dir))

struct NetworkSettingsPatchDto {
    std::optional<bool> allow_relay_fallback;
    std::optional<bool> allow_overlay_network_addrs;
    std::optional<std::vector<std::string>> custom_relay_urls;
    std::optional<CongestionController> congestion_controller;
};
BOOST_DESCRIBE_STRUCT(NetworkSettingsPatchDto, (),
                      (allow_relay_fallback, allow_overlay_network_addrs, custom_relay_urls,
                       congestion_controller))

struct QuickPanelSettingsPatchDto {
    std::optional<bool> enabled;
    std::optional<QuickPanelPosition> position;
    std::optional<QuickPanelDoubleTapModifier> double_tap_modifier;
};
BOOST_DESCRIBE_STRUCT(QuickPanelSettingsPatchDto, (), (enabled, position, double_tap_modifier))

struct SettingsPatchDto {
    std::optional<GeneralSettingsPatchDto> general;
    std::optional<SyncSettingsPatchDto> sync;
    std::optional<RetentionPolicyPatchDto> retention_policy;
    std::optional<SecuritySettingsPatchDto> security;
    std::optional<PairingSettingsPatchDto> pairing;
    std::optional<KeyboardShortcutsPatchDto> keyboard_shortcuts;
    std::optional<FileSyncSettingsPatchDto> file_sync;
    std::optional<NetworkSettingsPatchDto> network;
    std::optional<QuickPanelSettingsPatchDto> quick_panel;
};
BOOST_DESCRIBE_STRUCT(SettingsPatchDto, (),
                      (general, sync, retention_policy, security, pairing, keyboard_shortcuts,
                       file_sync, network, quick_panel))

struct SettingsUpdateResultDto {
    bool success = false;
    bool restart_required = false;
    friend bool operator==(const SettingsUpdateResultDto&,
                           const SettingsUpdateResultDto&) = default;
};
BOOST_DESCRIBE_STRUCT(SettingsUpdateResultDto, (), (success, restart_required))

// Compact JSON text (UTF-8, no white space), keys in the documented order.
std::string write_settings_patch_dto(const SettingsPatchDto& patch);
boost::json::value write_shortcut_key_dto(const ShortcutKeyDto& key);

// From a parsed document whose root is the `data` of the PUT reply.
zq::Result<SettingsUpdateResultDto, std::string> read_settings_update_result_dto(
    const zq_json::Document& doc);

// The passphrase is left out when absent.
inline constexpr std::array<std::string_view, 1> kSecurityPatchOmitted = {"passphrase"};

}  // namespace zq_daemon_contract

ZQ_CONTRACT_RECORD(SettingsUpdateResultDto, "zq_daemon_contract::api::dto::settings")
ZQ_CONTRACT_RECORD(GeneralSettingsPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(SyncSettingsPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(RetentionPolicyPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(PairingSettingsPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(KeyboardShortcutsPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(FileSyncSettingsPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(NetworkSettingsPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(QuickPanelSettingsPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(SettingsPatchDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD_OMITTING(SecuritySettingsPatchDto, ZQ_SETTINGS_MODULE,
                            zq_daemon_contract::kSecurityPatchOmitted)
