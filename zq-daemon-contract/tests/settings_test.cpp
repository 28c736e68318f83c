#include "zq_daemon_contract/settings.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <functional>

namespace zq_daemon_contract {
namespace {

namespace json = boost::json;
using ::testing::HasSubstr;

// A complete settings document; each case edits one part of it.
json::object base_document() {
    return json::parse(R"({
      "schemaVersion": 3,
      "general": {"autoStart": true, "autoCheckUpdate": true, "theme": "dark",
                  "telemetryEnabled": false},
      "sync": {"syncEnabled": true, "autoSyncEnabled": false, "syncFrequency": "interval",
               "contentTypes": {"text": true, "image": false, "link": true, "file": false,
                                "codeSnippet": true, "richText": false},
               "syncOnRestore": true},
      "retentionPolicy": {"enabled": true, "rules": [], "skipPinned": false,
                          "evaluation": "allMatch"},
      "security": {"encryptionEnabled": true, "passphraseConfigured": true},
      "pairing": {"stepTimeout": 30, "userVerificationTimeout": 60, "sessionTimeout": 300,
                  "maxRetries": 255, "protocolVersion": "2"},
      "keyboardShortcuts": {},
      "fileSync": {"fileSyncEnabled": true, "smallFileThreshold": 1, "maxFileSize": 2,
                   "fileCacheQuotaPerDevice": 3, "fileRetentionHours": 4294967295,
                   "fileAutoCleanup": false},
      "network": {"allowRelayFallback": false}
    })")
        .as_object();
}

zq::Result<SettingsDto, std::string> read(const json::object& doc) {
    return read_settings_dto_text(json::serialize(doc));
}

TEST(SettingsRecord, MinimalDocumentTakesDefaults) {
    auto settings = read(base_document());
    ASSERT_TRUE(settings) << settings.error();
    const auto& g = settings->general;
    EXPECT_EQ(g.startup_mode, StartupMode::Normal);
    EXPECT_FALSE(g.restore_last_entry_on_startup);
    EXPECT_FALSE(g.auto_download_update);
    EXPECT_TRUE(g.usage_analytics_enabled);
    EXPECT_FALSE(g.debug_mode);
    EXPECT_EQ(g.theme, Theme::Dark);
    EXPECT_FALSE(g.theme_color);
    EXPECT_FALSE(g.update_channel);
    EXPECT_TRUE(g.theme_overrides_light.empty());
    EXPECT_EQ(settings->quick_panel, QuickPanelSettingsDto{});
    EXPECT_TRUE(settings->quick_panel.enabled);
    EXPECT_FALSE(settings->security.auto_unlock_enabled);
    EXPECT_EQ(settings->sync.sync_frequency, SyncFrequency::Interval);
    EXPECT_EQ(settings->retention_policy.evaluation, RuleEvaluation::AllMatch);
    EXPECT_EQ(settings->file_sync.file_retention_hours, 4294967295u);
    EXPECT_FALSE(settings->file_sync.auto_save_dir);
    EXPECT_FALSE(settings->network.allow_overlay_network_addrs);
    EXPECT_TRUE(settings->network.custom_relay_urls.empty());
    EXPECT_EQ(settings->network.congestion_controller, CongestionController::Cubic);
    EXPECT_EQ(settings->pairing.max_retries, 255);
    EXPECT_TRUE(settings->keyboard_shortcuts.empty());
}

struct Case {
    const char* name;
    std::function<void(json::object&)> edit;
    const char* error;  // nullptr: must decode
};

class SettingsReadingTable : public ::testing::TestWithParam<Case> {};

TEST_P(SettingsReadingTable, Reads) {
    auto doc = base_document();
    GetParam().edit(doc);
    auto settings = read(doc);
    if (!GetParam().error) {
        EXPECT_TRUE(settings) << settings.error();
    } else {
        ASSERT_FALSE(settings);
        EXPECT_THAT(settings.error(), HasSubstr(GetParam().error));
    }
}

json::object& at(json::object& doc, const char* section) {
    return doc[section].as_object();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsReadingTable,
    ::testing::Values(
        Case{"MissingTheme", [](auto& d) { at(d, "general").erase("theme"); },
             "missing field `theme`"},
        Case{"MissingTelemetry", [](auto& d) { at(d, "general").erase("telemetryEnabled"); },
             "missing field `telemetryEnabled`"},
        Case{"MissingAutoStart", [](auto& d) { at(d, "general").erase("autoStart"); },
             "missing field `autoStart`"},
        Case{"NullDefaultedStartupMode", [](auto& d) { at(d, "general")["startupMode"] = nullptr; },
             "invalid type: null"},
        Case{"NullOverrides", [](auto& d) { at(d, "general")["themeOverridesLight"] = nullptr; },
             "invalid type: null"},
        Case{"NullQuickPanel", [](auto& d) { d["quickPanel"] = nullptr; },
             "expected struct QuickPanelSettingsDto"},
        Case{"UnknownChannel", [](auto& d) { at(d, "general")["updateChannel"] = "nightly"; },
             "unknown variant, expected one of `stable`, `alpha`, `beta`, `rc`"},
        Case{"NullChannel", [](auto& d) { at(d, "general")["updateChannel"] = nullptr; }, nullptr},
        Case{"UnknownPosition",
             [](auto& d) {
                 d["quickPanel"] = json::object{{"position", "top"}};
             },
             "unknown variant, expected `center` or `follow_cursor`"},
        Case{"CapitalTheme", [](auto& d) { at(d, "general")["theme"] = "Dark"; },
             "unknown variant, expected"},
        Case{"GeneralGivenAsString", [](auto& d) { d["general"] = "x"; },
             "expected struct GeneralSettingsDto"},
        Case{"MaxRetries256", [](auto& d) { at(d, "pairing")["maxRetries"] = 256; }, "u8"},
        Case{"NegativeStep", [](auto& d) { at(d, "pairing")["stepTimeout"] = -1; }, "u64"},
        Case{"FractionalStep", [](auto& d) { at(d, "pairing")["stepTimeout"] = 1.5; }, "u64"},
        Case{"SchemaTooLarge", [](auto& d) { d["schemaVersion"] = 4294967296ull; }, "u32"},
        Case{"MissingShortcuts", [](auto& d) { d.erase("keyboardShortcuts"); },
             "missing field `keyboardShortcuts`"},
        Case{"UnknownMembersSkipped",
             [](auto& d) {
                 d["future"] = json::array{1, 2};
                 at(d, "sync")["later"] = nullptr;
             },
             nullptr},
        Case{"NetworkWithoutRelayFallback",
             [](auto& d) { at(d, "network").erase("allowRelayFallback"); },
             "missing field `allowRelayFallback`"},
        Case{"NullRelayUrls", [](auto& d) { at(d, "network")["customRelayUrls"] = nullptr; },
             "invalid type: null"},
        Case{"CapitalBbr", [](auto& d) { at(d, "network")["congestionController"] = "BBR3"; },
             "unknown variant, expected `cubic` or `bbr3`"},
        Case{"RetentionHoursTooLarge",
             [](auto& d) { at(d, "fileSync")["fileRetentionHours"] = 4294967296ull; }, "u32"},
        Case{"FractionalFileSize", [](auto& d) { at(d, "fileSync")["maxFileSize"] = 5.5; }, "u64"},
        Case{"SyncWithoutSyncOnRestore", [](auto& d) { at(d, "sync").erase("syncOnRestore"); },
             "missing field `syncOnRestore`"},
        Case{"RetentionWithoutEvaluation",
             [](auto& d) { at(d, "retentionPolicy").erase("evaluation"); },
             "missing field `evaluation`"},
        Case{"ShortcutNumber", [](auto& d) { at(d, "keyboardShortcuts")["a"] = 5; },
             "data did not match any variant of untagged enum ShortcutKeyDto"},
        Case{"ShortcutNull", [](auto& d) { at(d, "keyboardShortcuts")["a"] = nullptr; },
             "data did not match any variant of untagged enum ShortcutKeyDto"},
        Case{"ShortcutArrayWithNumber",
             [](auto& d) {
                 at(d, "keyboardShortcuts")["a"] = json::array{"x", 1};
             },
             "data did not match any variant of untagged enum ShortcutKeyDto"},
        Case{"RuleBareString",
             [](auto& d) { at(d, "retentionPolicy")["rules"] = json::array{"byAge"}; },
             "invalid type: unit variant, expected struct variant"},
        Case{"RuleUnknownKind",
             [](auto& d) {
                 at(d, "retentionPolicy")["rules"] =
                     json::array{json::object{{"byNone", json::object{}}}};
             },
             "unknown variant, expected one of `byAge`, `byCount`, `byContentType`, "
             "`byTotalSize`, `sensitive`"},
        Case{"RuleEmptyByCount",
             [](auto& d) {
                 at(d, "retentionPolicy")["rules"] =
                     json::array{json::object{{"byCount", json::object{}}}};
             },
             "missing field `maxItems`"},
        Case{"RuleTwoMembers",
             [](auto& d) {
                 at(d, "retentionPolicy")["rules"] =
                     json::array{json::object{{"byAge", json::object{{"maxAge", 1}}},
                                              {"byCount", json::object{{"maxItems", 1}}}}};
             },
             "single-member"},
        Case{"RuleByAgeWithoutMaxAge",
             [](auto& d) {
                 at(d, "retentionPolicy")["rules"] =
                     json::array{json::object{{"byAge", json::object{}}}};
             },
             "missing field `maxAge`"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRecord, DuplicateMembersFail) {
    auto text = json::serialize(base_document());
    auto general_at = text.find("\"general\"");
    auto doubled = text.substr(0, general_at) + R"("general":{},)" + text.substr(general_at);
    auto settings = read_settings_dto_text(doubled);
    ASSERT_FALSE(settings);
    EXPECT_THAT(settings.error(), HasSubstr("duplicate field `general`"));

    auto rule_text = json::serialize(base_document());
    auto rules_at = rule_text.find("\"rules\":[]");
    rule_text.replace(rules_at, 10, R"("rules":[{"byAge":{"maxAge":1,"maxAge":2}}])");
    auto rule = read_settings_dto_text(rule_text);
    ASSERT_FALSE(rule);
    EXPECT_THAT(rule.error(), HasSubstr("duplicate field `maxAge`"));
}

TEST(SettingsRecord, QuickPanelDefaultsPerMember) {
    auto doc = base_document();
    doc["quickPanel"] = json::object{{"position", "follow_cursor"}};
    auto settings = read(doc);
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_TRUE(settings->quick_panel.enabled);
    EXPECT_EQ(settings->quick_panel.position, QuickPanelPosition::FollowCursor);
    EXPECT_EQ(settings->quick_panel.double_tap_modifier, QuickPanelDoubleTapModifier::Disabled);
    doc["quickPanel"] = json::object{};
    EXPECT_EQ(read(doc)->quick_panel, QuickPanelSettingsDto{});
}

TEST(SettingsRecord, ShortcutsAndRules) {
    auto doc = base_document();
    auto& shortcuts = doc["keyboardShortcuts"].as_object();
    shortcuts["global.toggleQuickPanel"] = "ctrl+alt+v";
    shortcuts["b"] = json::array{"ctrl+alt+v", "meta+ctrl+v"};
    shortcuts["c"] = json::array{};
    doc["retentionPolicy"].as_object()["rules"] = json::parse(
        R"([{"byAge":{"maxAge":86400}},{"byCount":{"maxItems":500,"other":true}},
            {"byContentType":{"contentType":{"text":true,"image":true,"link":false,"file":false,
              "codeSnippet":false,"richText":false},"maxAge":5}},
            {"byTotalSize":{"maxBytes":10}},{"sensitive":{"maxAge":60}},{"byAge":{"maxAge":1}}])");
    auto settings = read(doc);
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->keyboard_shortcuts.at("global.toggleQuickPanel"),
              ShortcutKeyDto::single("ctrl+alt+v"));
    EXPECT_EQ(settings->keyboard_shortcuts.at("b"),
              ShortcutKeyDto::multiple({"ctrl+alt+v", "meta+ctrl+v"}));
    EXPECT_EQ(settings->keyboard_shortcuts.at("c"), ShortcutKeyDto::multiple({}));
    const auto& rules = settings->retention_policy.rules;
    ASSERT_EQ(rules.size(), 6u);
    EXPECT_EQ(std::get<RetentionByAge>(rules[0].value).max_age, Duration::seconds(86400));
    EXPECT_EQ(std::get<RetentionByCount>(rules[1].value).max_items, 500u);
    EXPECT_TRUE(std::get<RetentionByContentType>(rules[2].value).content_type.image);
    EXPECT_EQ(std::get<RetentionByTotalSize>(rules[3].value).max_bytes, 10u);
    EXPECT_EQ(std::get<RetentionSensitive>(rules[4].value).max_age, Duration::seconds(60));
}

TEST(SettingsRecord, RepeatedShortcutKeepsTheLastValue) {
    auto text = json::serialize(base_document());
    auto at_shortcuts = text.find(R"("keyboardShortcuts":{})");
    text.replace(at_shortcuts, 22, R"("keyboardShortcuts":{"a":"x","a":"y"})");
    auto settings = read_settings_dto_text(text);
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->keyboard_shortcuts.at("a"), ShortcutKeyDto::single("y"));
}

TEST(SettingsRecord, EnvelopeNeedsTs) {
    auto body = R"({"data":)" + json::serialize(base_document()) + "}";
    auto settings = read_settings_envelope(body);
    ASSERT_FALSE(settings);
    EXPECT_THAT(settings.error(), HasSubstr("missing field `ts`"));
    body = R"({"data":)" + json::serialize(base_document()) + R"(,"ts":5})";
    EXPECT_TRUE(read_settings_envelope(body));
}

TEST(SettingsEnums, WireNamesRoundTrip) {
    EXPECT_EQ(wire_name(QuickPanelPosition::FollowCursor), "follow_cursor");
    EXPECT_EQ(wire_name(RuleEvaluation::AllMatch), "allMatch");
    EXPECT_EQ(wire_name(CongestionController::Bbr3), "bbr3");
    EXPECT_EQ(wire_name(UpdateChannel::Rc), "rc");
    EXPECT_EQ(*read_startup_mode("lightweight"), StartupMode::Lightweight);
    EXPECT_EQ(*read_quick_panel_double_tap_modifier("meta"), QuickPanelDoubleTapModifier::Meta);
    EXPECT_FALSE(read_theme("Light"));
}

}  // namespace
}  // namespace zq_daemon_contract
