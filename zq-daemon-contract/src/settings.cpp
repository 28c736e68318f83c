#include "zq_daemon_contract/settings.hpp"

#include <algorithm>
#include <limits>
#include <zq_json/read.hpp>
#include <zq_json/write.hpp>

#include "zq_daemon_contract/envelope.hpp"

namespace zq_daemon_contract {

namespace json = boost::json;

namespace {

// The document as it travels, with the retention rules left as raw JSON: their one-member-object
// form needs its own reader.
struct RetentionPolicyWire {
    bool enabled = false;
    json::value rules;
    bool skip_pinned = false;
    RuleEvaluation evaluation = RuleEvaluation::AnyMatch;
};
BOOST_DESCRIBE_STRUCT(RetentionPolicyWire, (), (enabled, rules, skip_pinned, evaluation))

struct SettingsWire {
    std::uint32_t schema_version = 0;
    GeneralSettingsDto general;
    SyncSettingsDto sync;
    RetentionPolicyWire retention_policy;
    SecuritySettingsDto security;
    PairingSettingsDto pairing;
    KeyboardShortcuts keyboard_shortcuts;
    FileSyncSettingsDto file_sync;
    NetworkSettingsDto network;
    QuickPanelSettingsDto quick_panel;
};
BOOST_DESCRIBE_STRUCT(SettingsWire, (),
                      (schema_version, general, sync, retention_policy, security, pairing,
                       keyboard_shortcuts, file_sync, network, quick_panel))

struct ByAgeWire {
    std::uint64_t max_age = 0;
};
BOOST_DESCRIBE_STRUCT(ByAgeWire, (), (max_age))
struct ByCountWire {
    std::uint64_t max_items = 0;
};
BOOST_DESCRIBE_STRUCT(ByCountWire, (), (max_items))
struct ByContentTypeWire {
    ContentTypesDto content_type;
    std::uint64_t max_age = 0;
};
BOOST_DESCRIBE_STRUCT(ByContentTypeWire, (), (content_type, max_age))
struct ByTotalSizeWire {
    std::uint64_t max_bytes = 0;
};
BOOST_DESCRIBE_STRUCT(ByTotalSizeWire, (), (max_bytes))
struct SensitiveWire {
    std::uint64_t max_age = 0;
};
BOOST_DESCRIBE_STRUCT(SensitiveWire, (), (max_age))

constexpr std::array<std::string_view, 1> kSettingsDefaults = {"quick_panel"};

}  // namespace

}  // namespace zq_daemon_contract

#define ZQ_WIRE(Type, Name)                                                        \
    template <>                                                                    \
    struct zq_json::described<zq_daemon_contract::Type> : zq_json::type_defaults { \
        static constexpr std::string_view name = Name;                             \
        static constexpr std::string_view module = ZQ_SETTINGS_MODULE;             \
        static constexpr Rename rename = Rename::CamelCase;                        \
    };
ZQ_WIRE(RetentionPolicyWire, "RetentionPolicyDto")
ZQ_WIRE(ByAgeWire, "ByAge")
ZQ_WIRE(ByCountWire, "ByCount")
ZQ_WIRE(ByContentTypeWire, "ByContentType")
ZQ_WIRE(ByTotalSizeWire, "ByTotalSize")
ZQ_WIRE(SensitiveWire, "Sensitive")
template <>
struct zq_json::described<zq_daemon_contract::SettingsWire> : zq_json::type_defaults {
    static constexpr std::string_view name = "SettingsDto";
    static constexpr std::string_view module = ZQ_SETTINGS_MODULE;
    static constexpr Rename rename = Rename::CamelCase;
    static constexpr std::span<const std::string_view> defaulted =
        zq_daemon_contract::kSettingsDefaults;
};

namespace zq_daemon_contract {

namespace {

constexpr std::array<std::string_view, 5> kRuleKinds = {"byAge", "byCount", "byContentType",
                                                        "byTotalSize", "sensitive"};

std::string rule_kind_list() {
    std::string out = "one of ";
    for (std::size_t i = 0; i < kRuleKinds.size(); ++i) {
        if (i) out += ", ";
        out += "`" + std::string(kRuleKinds[i]) + "`";
    }
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class Wire>
zq::Result<Wire, std::string> read_part(const json::value& value,
                                        const std::vector<std::string>& repeated,
                                        const std::string& prefix) {
    zq_json::Document doc;
    doc.root = value;
    doc.repeated = rebase_repeated(repeated, prefix);
    return zq_json::from_json<Wire>(doc);
}

zq::Result<RetentionRuleDto, std::string> read_rule(const json::value& value,
                                                    const std::vector<std::string>& repeated,
                                                    const std::string& pointer) {
    if (value.is_string()) {
        std::string_view kind(value.as_string().data(), value.as_string().size());
        if (std::find(kRuleKinds.begin(), kRuleKinds.end(), kind) != kRuleKinds.end())
            return zq::fail(std::string("invalid type: unit variant, expected struct variant"));
        return zq::fail("unknown variant, expected " + rule_kind_list());
    }
    if (!value.is_object())
        return zq::fail("invalid type: " + zq_json::detail::unexpected(value) +
                        ", expected enum RetentionRuleDto");
    const auto& object = value.as_object();
    if (object.empty())
        return zq::fail(std::string("invalid type: map, expected enum RetentionRuleDto"));
    const auto& first = *object.begin();
    std::string kind(first.key());
    std::string member_pointer = pointer;
    zq_json::append_pointer_token(member_pointer, kind);
    if (object.size() > 1 || contains(repeated, member_pointer))
        return zq::fail(std::string("invalid type: map, expected a single-member object"));
    RetentionRuleDto rule;
    if (kind == "byAge") {
        auto wire = read_part<ByAgeWire>(first.value(), repeated, member_pointer);
        if (!wire) return zq::fail(wire.error());
        rule.value = RetentionByAge{Duration::seconds(wire->max_age)};
    } else if (kind == "byCount") {
        auto wire = read_part<ByCountWire>(first.value(), repeated, member_pointer);
        if (!wire) return zq::fail(wire.error());
        rule.value = RetentionByCount{wire->max_items};
    } else if (kind == "byContentType") {
        auto wire = read_part<ByContentTypeWire>(first.value(), repeated, member_pointer);
        if (!wire) return zq::fail(wire.error());
        rule.value = RetentionByContentType{wire->content_type, Duration::seconds(wire->max_age)};
    } else if (kind == "byTotalSize") {
        auto wire = read_part<ByTotalSizeWire>(first.value(), repeated, member_pointer);
        if (!wire) return zq::fail(wire.error());
        rule.value = RetentionByTotalSize{wire->max_bytes};
    } else if (kind == "sensitive") {
        auto wire = read_part<SensitiveWire>(first.value(), repeated, member_pointer);
        if (!wire) return zq::fail(wire.error());
        rule.value = RetentionSensitive{Duration::seconds(wire->max_age)};
    } else {
        return zq::fail("unknown variant, expected " + rule_kind_list());
    }
    return rule;
}

zq::Result<std::vector<RetentionRuleDto>, std::string> read_rules(
    const json::value& value, const std::vector<std::string>& repeated) {
    if (!value.is_array())
        return zq::fail("invalid type: " + zq_json::detail::unexpected(value) +
                        ", expected a sequence");
    std::vector<RetentionRuleDto> rules;
    rules.reserve(value.as_array().size());
    std::size_t index = 0;
    for (const auto& element : value.as_array()) {
        std::string pointer = "/" + std::to_string(index++);
        auto rule = read_rule(element, repeated, pointer);
        if (!rule) return zq::fail(rule.error());
        rules.push_back(*rule);
    }
    return rules;
}

zq::Result<RetentionPolicyDto, std::string> finish_policy(
    RetentionPolicyWire wire, const std::vector<std::string>& repeated) {
    auto rules = read_rules(wire.rules, repeated);
    if (!rules) return zq::fail(rules.error());
    return RetentionPolicyDto{wire.enabled, std::move(*rules), wire.skip_pinned, wire.evaluation};
}

template <class E>
zq::Result<E, std::string> read_enum(std::string_view text) {
    return zq_json::from_json<E>(json::value(json::string_view(text.data(), text.size())));
}

template <class E>
std::string_view enum_name(E value) {
    static const auto names = [] {
        std::vector<std::string> out;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto d) {
            out.push_back(zq_json::rename_variant(zq_json::described<E>::rename, d.name));
        });
        return out;
    }();
    return names.at(static_cast<std::size_t>(value));
}

}  // namespace

std::uint64_t Duration::rounded_secs() const {
    if (nanos >= 500'000'000u && secs < std::numeric_limits<std::uint64_t>::max()) return secs + 1;
    return secs;
}

zq::Result<SettingsDto, std::string> read_settings_dto(const zq_json::Document& doc) {
    auto wire = zq_json::from_json<SettingsWire>(doc);
    if (!wire) return zq::fail(wire.error());
    auto policy = finish_policy(std::move(wire->retention_policy),
                                rebase_repeated(doc.repeated, "/retentionPolicy/rules"));
    if (!policy) return zq::fail(policy.error());
    SettingsDto out;
    out.schema_version = wire->schema_version;
    out.general = std::move(wire->general);
    out.sync = wire->sync;
    out.retention_policy = std::move(*policy);
    out.security = wire->security;
    out.pairing = std::move(wire->pairing);
    out.keyboard_shortcuts = std::move(wire->keyboard_shortcuts);
    out.file_sync = std::move(wire->file_sync);
    out.network = std::move(wire->network);
    out.quick_panel = wire->quick_panel;
    return out;
}

zq::Result<SettingsDto, std::string> read_settings_dto_text(std::string_view text) {
    auto doc = zq_json::parse_document(text);
    if (!doc) return zq::fail(doc.error());
    return read_settings_dto(*doc);
}

zq::Result<SettingsDto, std::string> read_settings_envelope(std::string_view body) {
    auto data = open_envelope(body);
    if (!data) return zq::fail(data.error());
    return read_settings_dto(*data);
}

zq::Result<GeneralSettingsDto, std::string> read_general_settings_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<GeneralSettingsDto>(doc);
}
zq::Result<SecuritySettingsDto, std::string> read_security_settings_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<SecuritySettingsDto>(doc);
}
zq::Result<PairingSettingsDto, std::string> read_pairing_settings_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<PairingSettingsDto>(doc);
}
zq::Result<QuickPanelSettingsDto, std::string> read_quick_panel_settings_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<QuickPanelSettingsDto>(doc);
}
zq::Result<SyncSettingsDto, std::string> read_sync_settings_dto(const zq_json::Document& doc) {
    return zq_json::from_json<SyncSettingsDto>(doc);
}
zq::Result<RetentionPolicyDto, std::string> read_retention_policy_dto(
    const zq_json::Document& doc) {
    auto wire = zq_json::from_json<RetentionPolicyWire>(doc);
    if (!wire) return zq::fail(wire.error());
    return finish_policy(std::move(*wire), rebase_repeated(doc.repeated, "/rules"));
}
zq::Result<FileSyncSettingsDto, std::string> read_file_sync_settings_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<FileSyncSettingsDto>(doc);
}
zq::Result<NetworkSettingsDto, std::string> read_network_settings_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<NetworkSettingsDto>(doc);
}
zq::Result<std::vector<RetentionRuleDto>, std::string> read_retention_rule_dto(
    const zq_json::Document& doc) {
    return read_rules(doc.root, doc.repeated);
}

zq::Result<KeyboardShortcuts, std::string> read_keyboard_shortcuts(const json::value& value) {
    return zq_json::from_json<KeyboardShortcuts>(value);
}

zq::Result<StartupMode, std::string> read_startup_mode(std::string_view t) {
    return read_enum<StartupMode>(t);
}
zq::Result<Theme, std::string> read_theme(std::string_view t) {
    return read_enum<Theme>(t);
}
zq::Result<UpdateChannel, std::string> read_update_channel(std::string_view t) {
    return read_enum<UpdateChannel>(t);
}
zq::Result<QuickPanelPosition, std::string> read_quick_panel_position(std::string_view t) {
    return read_enum<QuickPanelPosition>(t);
}
zq::Result<QuickPanelDoubleTapModifier, std::string> read_quick_panel_double_tap_modifier(
    std::string_view t) {
    return read_enum<QuickPanelDoubleTapModifier>(t);
}
zq::Result<SyncFrequency, std::string> read_sync_frequency(std::string_view t) {
    return read_enum<SyncFrequency>(t);
}
zq::Result<RuleEvaluation, std::string> read_rule_evaluation(std::string_view t) {
    return read_enum<RuleEvaluation>(t);
}
zq::Result<CongestionController, std::string> read_congestion_controller(std::string_view t) {
    return read_enum<CongestionController>(t);
}

std::string_view wire_name(StartupMode v) {
    return enum_name(v);
}
std::string_view wire_name(Theme v) {
    return enum_name(v);
}
std::string_view wire_name(UpdateChannel v) {
    return enum_name(v);
}
std::string_view wire_name(QuickPanelPosition v) {
    return enum_name(v);
}
std::string_view wire_name(QuickPanelDoubleTapModifier v) {
    return enum_name(v);
}
std::string_view wire_name(SyncFrequency v) {
    return enum_name(v);
}
std::string_view wire_name(RuleEvaluation v) {
    return enum_name(v);
}
std::string_view wire_name(CongestionController v) {
    return enum_name(v);
}

boost::json::value zq_json_write(const Duration& duration) {
    return duration.rounded_secs();
}

boost::json::value zq_json_write(const RetentionRuleDto& rule) {
    return std::visit(
        [](const auto& kind) -> boost::json::value {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, RetentionByAge>) {
                return boost::json::object{
                    {"byAge", boost::json::object{{"maxAge", kind.max_age.rounded_secs()}}}};
            } else if constexpr (std::is_same_v<K, RetentionByCount>) {
                return boost::json::object{
                    {"byCount", boost::json::object{{"maxItems", kind.max_items}}}};
            } else if constexpr (std::is_same_v<K, RetentionByContentType>) {
                return boost::json::object{
                    {"byContentType",
                     boost::json::object{{"contentType", zq_json::to_json(kind.content_type)},
                                         {"maxAge", kind.max_age.rounded_secs()}}}};
            } else if constexpr (std::is_same_v<K, RetentionByTotalSize>) {
                return boost::json::object{
                    {"byTotalSize", boost::json::object{{"maxBytes", kind.max_bytes}}}};
            } else {
                return boost::json::object{
                    {"sensitive", boost::json::object{{"maxAge", kind.max_age.rounded_secs()}}}};
            }
        },
        rule.value);
}

}  // namespace zq_daemon_contract
