#pragma once
// The daemon's settings document as GET "/settings" returns it. Reading is strict: unknown members
// are skipped at every level, a listed member given twice or missing (unless it has a default)
// fails the whole document, null only where a field is text-or-null, enumerations exactly.

#include <array>
#include <boost/json/value.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <zq/result.hpp>
#include <zq_json/document.hpp>
#include <zq_json/traits.hpp>

#include "zq_daemon_contract/detail/described.hpp"
#include "zq_daemon_contract/member.hpp"

namespace zq_daemon_contract {

enum class StartupMode { Normal, Silent, Lightweight };
BOOST_DESCRIBE_ENUM(StartupMode, Normal, Silent, Lightweight)
enum class Theme { Light, Dark, System };
BOOST_DESCRIBE_ENUM(Theme, Light, Dark, System)
enum class UpdateChannel { Stable, Alpha, Beta, Rc };
BOOST_DESCRIBE_ENUM(UpdateChannel, Stable, Alpha, Beta, Rc)
enum class QuickPanelPosition { Center, FollowCursor };
BOOST_DESCRIBE_ENUM(QuickPanelPosition, Center, FollowCursor)
enum class QuickPanelDoubleTapModifier { Disabled, Alt, Control, Meta };
BOOST_DESCRIBE_ENUM(QuickPanelDoubleTapModifier, Disabled, Alt, Control, Meta)
enum class SyncFrequency { Realtime, Interval };
BOOST_DESCRIBE_ENUM(SyncFrequency, Realtime, Interval)
enum class RuleEvaluation { AnyMatch, AllMatch };
BOOST_DESCRIBE_ENUM(RuleEvaluation, AnyMatch, AllMatch)
enum class CongestionController { Cubic, Bbr3 };
BOOST_DESCRIBE_ENUM(CongestionController, Cubic, Bbr3)

// A key binding: one combination text, or alternatives in order.
struct ShortcutKeySingle {
    std::string binding;
    friend bool operator==(const ShortcutKeySingle&, const ShortcutKeySingle&) = default;
};
BOOST_DESCRIBE_STRUCT(ShortcutKeySingle, (), (binding))
struct ShortcutKeyMultiple {
    std::vector<std::string> bindings;
    friend bool operator==(const ShortcutKeyMultiple&, const ShortcutKeyMultiple&) = default;
};
BOOST_DESCRIBE_STRUCT(ShortcutKeyMultiple, (), (bindings))

struct ShortcutKeyDto {
    using variant_type = std::variant<ShortcutKeySingle, ShortcutKeyMultiple>;
    variant_type value;

    static ShortcutKeyDto single(std::string binding) {
        return {ShortcutKeySingle{std::move(binding)}};
    }
    static ShortcutKeyDto multiple(std::vector<std::string> bindings) {
        return {ShortcutKeyMultiple{std::move(bindings)}};
    }
    friend bool operator==(const ShortcutKeyDto&, const ShortcutKeyDto&) = default;
};

using KeyboardShortcuts = std::map<std::string, ShortcutKeyDto>;

struct GeneralSettingsDto {
    bool auto_start = false;
    StartupMode startup_mode = StartupMode::Normal;
    bool restore_last_entry_on_startup = false;
    bool auto_check_update = false;
    bool auto_download_update = false;
    Theme theme = Theme::System;
    std::optional<std::string> theme_color;
    std::optional<std::string> theme_color_light;
    std::optional<std::string> theme_color_dark;
    std::map<std::string, std::string> theme_overrides_light;
    std::map<std::string, std::string> theme_overrides_dark;
    std::optional<std::string> language;
    std::optional<std::string> device_name;
    std::optional<UpdateChannel> update_channel;
    bool telemetry_enabled = false;
    bool usage_analytics_enabled = true;
    bool debug_mode = false;
    friend bool operator==(const GeneralSettingsDto&, const GeneralSettingsDto&) = default;
};
BOOST_DESCRIBE_STRUCT(GeneralSettingsDto, (),
                      (auto_start, startup_mode, restore_last_entry_on_startup, auto_check_update,
                       auto_download_update, theme, theme_color, theme_color_light,
                       theme_color_dark, theme_overrides_light, theme_overrides_dark, language,
                       device_name, update_channel, telemetry_enabled, usage_analytics_enabled,
                       debug_mode))

struct SecuritySettingsDto {
    bool encryption_enabled = false;
    bool passphrase_configured = false;
    bool auto_unlock_enabled = false;
    friend bool operator==(const SecuritySettingsDto&, const SecuritySettingsDto&) = default;
};
BOOST_DESCRIBE_STRUCT(SecuritySettingsDto, (),
                      (encryption_enabled, passphrase_configured, auto_unlock_enabled))

// The three time limits are whole seconds.
struct PairingSettingsDto {
    std::uint64_t step_timeout = 0;
    std::uint64_t user_verification_timeout = 0;
    std::uint64_t session_timeout = 0;
    std::uint8_t max_retries = 0;
    std::string protocol_version;
    friend bool operator==(const PairingSettingsDto&, const PairingSettingsDto&) = default;
};
BOOST_DESCRIBE_STRUCT(PairingSettingsDto, (),
                      (step_timeout, user_verification_timeout, session_timeout, max_retries,
                       protocol_version))

struct QuickPanelSettingsDto {
    bool enabled = true;
    QuickPanelPosition position = QuickPanelPosition::Center;
    QuickPanelDoubleTapModifier double_tap_modifier = QuickPanelDoubleTapModifier::Disabled;
    friend bool operator==(const QuickPanelSettingsDto&, const QuickPanelSettingsDto&) = default;
};
BOOST_DESCRIBE_STRUCT(QuickPanelSettingsDto, (), (enabled, position, double_tap_modifier))

struct SyncSettingsDto {
    bool sync_enabled = false;
    bool auto_sync_enabled = false;
    SyncFrequency sync_frequency = SyncFrequency::Realtime;
    ContentTypesDto content_types;
    bool sync_on_restore = false;
    friend bool operator==(const SyncSettingsDto&, const SyncSettingsDto&) = default;
};
BOOST_DESCRIBE_STRUCT(SyncSettingsDto, (),
                      (sync_enabled, auto_sync_enabled, sync_frequency, content_types,
                       sync_on_restore))

// A duration with sub-second precision. The daemon reads and writes whole seconds; the shell
// rounds half up when it writes one.
struct Duration {
    std::uint64_t secs = 0;
    std::uint32_t nanos = 0;  // below 1'000'000'000

    static Duration seconds(std::uint64_t s) { return {s, 0}; }
    // Whole seconds, plus one when the fraction is at least half a second.
    std::uint64_t rounded_secs() const;
    friend bool operator==(const Duration&, const Duration&) = default;
};

struct RetentionByAge {
    Duration max_age;
    friend bool operator==(const RetentionByAge&, const RetentionByAge&) = default;
};
struct RetentionByCount {
    std::uint64_t max_items = 0;
    friend bool operator==(const RetentionByCount&, const RetentionByCount&) = default;
};
struct RetentionByContentType {
    ContentTypesDto content_type;
    Duration max_age;
    friend bool operator==(const RetentionByContentType&, const RetentionByContentType&) = default;
};
struct RetentionByTotalSize {
    std::uint64_t max_bytes = 0;
    friend bool operator==(const RetentionByTotalSize&, const RetentionByTotalSize&) = default;
};
struct RetentionSensitive {
    Duration max_age;
    friend bool operator==(const RetentionSensitive&, const RetentionSensitive&) = default;
};

// One clean-up rule; on the wire an object with exactly one member named after its kind
// ("byAge", "byCount", "byContentType", "byTotalSize", "sensitive").
struct RetentionRuleDto {
    std::variant<RetentionByAge, RetentionByCount, RetentionByContentType, RetentionByTotalSize,
                 RetentionSensitive>
        value;
    friend bool operator==(const RetentionRuleDto&, const RetentionRuleDto&) = default;
};

// Wire forms of their own for the generic writer: a duration as whole seconds (rounded half up),
// a rule as the one-member object named after its kind.
boost::json::value zq_json_write(const Duration& duration);
boost::json::value zq_json_write(const RetentionRuleDto& rule);

struct RetentionPolicyDto {
    bool enabled = false;
    std::vector<RetentionRuleDto> rules;
    bool skip_pinned = false;
    RuleEvaluation evaluation = RuleEvaluation::AnyMatch;
    friend bool operator==(const RetentionPolicyDto&, const RetentionPolicyDto&) = default;
};

struct FileSyncSettingsDto {
    bool file_sync_enabled = false;
    std::uint64_t small_file_threshold = 0;
    std::uint64_t max_file_size = 0;
    std::uint64_t file_cache_quota_per_device = 0;
    std::uint32_t file_retention_hours = 0;
    bool file_auto_cleanup = false;
    std::optional<std::string> auto_save_dir;
    friend bool operator==(const FileSyncSettingsDto&, const FileSyncSettingsDto&) = default;
};
BOOST_DESCRIBE_STRUCT(FileSyncSettingsDto, (),
                      (file_sync_enabled, small_file_threshold, max_file_size,
                       file_cache_quota_per_device, file_retention_hours, file_auto_cleanup,
                       auto_save_dir))

struct NetworkSettingsDto {
    bool allow_relay_fallback = false;
    bool allow_overlay_network_addrs = false;
    std::vector<std::string> custom_relay_urls;
    CongestionController congestion_controller = CongestionController::Cubic;
    friend bool operator==(const NetworkSettingsDto&, const NetworkSettingsDto&) = default;
};
BOOST_DESCRIBE_STRUCT(NetworkSettingsDto, (),
                      (allow_relay_fallback, allow_overlay_network_addrs, custom_relay_urls,
                       congestion_controller))

struct SettingsDto {
    std::uint32_t schema_version = 0;
    GeneralSettingsDto general;
    SyncSettingsDto sync;
    RetentionPolicyDto retention_policy;
    SecuritySettingsDto security;
    PairingSettingsDto pairing;
    KeyboardShortcuts keyboard_shortcuts;
    FileSyncSettingsDto file_sync;
    NetworkSettingsDto network;
    QuickPanelSettingsDto quick_panel;
    friend bool operator==(const SettingsDto&, const SettingsDto&) = default;
};

// The body of a 2xx GET "/settings" reply (enveloped).
zq::Result<SettingsDto, std::string> read_settings_envelope(std::string_view body);
// The document itself, from a parsed document whose root is the settings object.
zq::Result<SettingsDto, std::string> read_settings_dto(const zq_json::Document& doc);
zq::Result<SettingsDto, std::string> read_settings_dto_text(std::string_view text);

// Section readers, each from a parsed document whose root is the section.
zq::Result<GeneralSettingsDto, std::string> read_general_settings_dto(const zq_json::Document& doc);
zq::Result<SecuritySettingsDto, std::string> read_security_settings_dto(
    const zq_json::Document& doc);
zq::Result<PairingSettingsDto, std::string> read_pairing_settings_dto(const zq_json::Document& doc);
zq::Result<QuickPanelSettingsDto, std::string> read_quick_panel_settings_dto(
    const zq_json::Document& doc);
zq::Result<SyncSettingsDto, std::string> read_sync_settings_dto(const zq_json::Document& doc);
zq::Result<RetentionPolicyDto, std::string> read_retention_policy_dto(const zq_json::Document& doc);
zq::Result<FileSyncSettingsDto, std::string> read_file_sync_settings_dto(
    const zq_json::Document& doc);
zq::Result<NetworkSettingsDto, std::string> read_network_settings_dto(const zq_json::Document& doc);
// The `rules` list; `doc.repeated` is relative to the list.
zq::Result<std::vector<RetentionRuleDto>, std::string> read_retention_rule_dto(
    const zq_json::Document& doc);

// The action-id map of key bindings (also the shell settings file's).
zq::Result<KeyboardShortcuts, std::string> read_keyboard_shortcuts(const boost::json::value& value);

// Enumeration readers from the wire text (also used by the shell settings file).
zq::Result<StartupMode, std::string> read_startup_mode(std::string_view text);
zq::Result<Theme, std::string> read_theme(std::string_view text);
zq::Result<UpdateChannel, std::string> read_update_channel(std::string_view text);
zq::Result<QuickPanelPosition, std::string> read_quick_panel_position(std::string_view text);
zq::Result<QuickPanelDoubleTapModifier, std::string> read_quick_panel_double_tap_modifier(
    std::string_view text);
zq::Result<SyncFrequency, std::string> read_sync_frequency(std::string_view text);
zq::Result<RuleEvaluation, std::string> read_rule_evaluation(std::string_view text);
zq::Result<CongestionController, std::string> read_congestion_controller(std::string_view text);

// Wire names of the enumerations.
std::string_view wire_name(StartupMode value);
std::string_view wire_name(Theme value);
std::string_view wire_name(UpdateChannel value);
std::string_view wire_name(QuickPanelPosition value);
std::string_view wire_name(QuickPanelDoubleTapModifier value);
std::string_view wire_name(SyncFrequency value);
std::string_view wire_name(RuleEvaluation value);
std::string_view wire_name(CongestionController value);

namespace detail {
inline constexpr std::array<std::string_view, 7> kGeneralDefaults = {
    "startup_mode",
    "restore_last_entry_on_startup",
    "auto_download_update",
    "theme_overrides_light",
    "theme_overrides_dark",
    "usage_analytics_enabled",
    "debug_mode"};
inline constexpr std::array<std::string_view, 1> kSecurityDefaults = {"auto_unlock_enabled"};
inline constexpr std::array<std::string_view, 3> kQuickPanelDefaults = {"enabled", "position",
                                                                        "double_tap_modifier"};
inline constexpr std::array<std::string_view, 3> kNetworkDefaults = {
    "allow_overlay_network_addrs", "custom_relay_urls", "congestion_controller"};
}  // namespace detail

}  // namespace zq_daemon_contract

#define ZQ_SETTINGS_MODULE "zq_daemon_contract::api::dto::settings"
ZQ_CONTRACT_ENUM(StartupMode, ZQ_SETTINGS_MODULE, Rename::SnakeCase)
ZQ_CONTRACT_ENUM(Theme, ZQ_SETTINGS_MODULE, Rename::SnakeCase)
ZQ_CONTRACT_ENUM(UpdateChannel, ZQ_SETTINGS_MODULE, Rename::SnakeCase)
ZQ_CONTRACT_ENUM(QuickPanelPosition, ZQ_SETTINGS_MODULE, Rename::SnakeCase)
ZQ_CONTRACT_ENUM(QuickPanelDoubleTapModifier, ZQ_SETTINGS_MODULE, Rename::SnakeCase)
ZQ_CONTRACT_ENUM(SyncFrequency, ZQ_SETTINGS_MODULE, Rename::SnakeCase)
ZQ_CONTRACT_ENUM(RuleEvaluation, ZQ_SETTINGS_MODULE, Rename::CamelCase)
ZQ_CONTRACT_ENUM(CongestionController, ZQ_SETTINGS_MODULE, Rename::SnakeCase)
ZQ_CONTRACT_RECORD_WITH_DEFAULTS(GeneralSettingsDto, ZQ_SETTINGS_MODULE,
                                 zq_daemon_contract::detail::kGeneralDefaults)
ZQ_CONTRACT_RECORD_WITH_DEFAULTS(SecuritySettingsDto, ZQ_SETTINGS_MODULE,
                                 zq_daemon_contract::detail::kSecurityDefaults)
ZQ_CONTRACT_RECORD(PairingSettingsDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD_WITH_DEFAULTS(QuickPanelSettingsDto, ZQ_SETTINGS_MODULE,
                                 zq_daemon_contract::detail::kQuickPanelDefaults)
ZQ_CONTRACT_RECORD(SyncSettingsDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD(FileSyncSettingsDto, ZQ_SETTINGS_MODULE)
ZQ_CONTRACT_RECORD_WITH_DEFAULTS(NetworkSettingsDto, ZQ_SETTINGS_MODULE,
                                 zq_daemon_contract::detail::kNetworkDefaults)

// The one shortcut value of the settings record, the settings patch, the shell's settings file and
// the shell's keyboard-shortcut command. The pages meet it only through that command, whose
// bindings describe it as the command module's type.
template <>
struct zq_json::described<zq_daemon_contract::ShortcutKeyDto> : zq_json::type_defaults {
    static constexpr std::string_view name = "ShortcutKeyDto";
    static constexpr std::string_view module = "zq_shell::commands::settings";
    static constexpr bool untagged = true;
};
template <>
struct zq_json::described_variant<zq_daemon_contract::ShortcutKeySingle>
    : zq_json::variant_defaults {
    static constexpr std::string_view name = "Single";
    static constexpr std::string_view doc = " One binding";
    static constexpr bool newtype = true;
};
template <>
struct zq_json::described_variant<zq_daemon_contract::ShortcutKeyMultiple>
    : zq_json::variant_defaults {
    static constexpr std::string_view name = "Multiple";
    static constexpr std::string_view doc = " Several bindings";
    static constexpr bool newtype = true;
};
