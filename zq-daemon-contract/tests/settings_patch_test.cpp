#include "zq_daemon_contract/settings_patch.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_json/write.hpp>

// GCC 12 at -O2 reports the vectors inside the patch's engaged optionals as maybe-uninitialized
// when it inlines their copy; every field here is set before it is read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace zq_daemon_contract {
namespace {

TEST(SettingsPatch, EmptyPatchWritesNineNullSections) {
    EXPECT_EQ(write_settings_patch_dto({}),
              R"({"general":null,"sync":null,"retentionPolicy":null,"security":null,)"
              R"("pairing":null,"keyboardShortcuts":null,"fileSync":null,"network":null,)"
              R"("quickPanel":null})");
}

TEST(SettingsPatch, OneSyncFieldWritesWholeSectionWithNulls) {
    SettingsPatchDto patch;
    patch.sync = SyncSettingsPatchDto{};
    patch.sync->sync_enabled = false;
    EXPECT_EQ(write_settings_patch_dto(patch),
              R"({"general":null,"sync":{"syncEnabled":false,"autoSyncEnabled":null,)"
              R"("syncFrequency":null,"contentTypes":null,"syncOnRestore":null},)"
              R"("retentionPolicy":null,"security":null,"pairing":null,"keyboardShortcuts":null,)"
              R"("fileSync":null,"network":null,"quickPanel":null})");
}

TEST(SettingsPatch, UnchangedThreeStateFieldsAreLeftOut) {
    SettingsPatchDto patch;
    patch.general = GeneralSettingsPatchDto{};
    patch.general->auto_start = true;
    patch.general->language = ThreeState<std::string>::cleared();
    patch.general->update_channel = ThreeState<UpdateChannel>::set(UpdateChannel::Beta);
    auto text = write_settings_patch_dto(patch);
    EXPECT_NE(
        text.find(
            R"("general":{"autoStart":true,"startupMode":null,"restoreLastEntryOnStartup":null,)"
            R"("autoCheckUpdate":null,"autoDownloadUpdate":null,"theme":null,)"
            R"("themeOverridesLight":null,"themeOverridesDark":null,"language":null,)"
            R"("updateChannel":"beta","telemetryEnabled":null,"usageAnalyticsEnabled":null,)"
            R"("debugMode":null})"),
        std::string::npos)
        << text;
}

// Pins the bytes of every section with its enumerations, maps, lists and durations.
TEST(SettingsPatch, EverySectionSetWritesItsKeysInOrder) {
    SettingsPatchDto patch;
    auto& g = patch.general.emplace();
    g.auto_start = true;
    g.startup_mode = StartupMode::Silent;
    g.restore_last_entry_on_startup = false;
    g.theme = Theme::Dark;
    g.theme_color = ThreeState<std::string>::set("#112233");
    g.theme_color_light = ThreeState<std::string>::cleared();
    g.theme_overrides_light = std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}};
    g.update_channel = ThreeState<UpdateChannel>::set(UpdateChannel::Rc);
    auto& s = patch.sync.emplace();
    s.sync_frequency = SyncFrequency::Interval;
    s.content_types = ContentTypesPatchDto{};
    s.content_types->text = true;
    patch.retention_policy.emplace().evaluation = RuleEvaluation::AllMatch;
    auto& p = patch.pairing.emplace();
    p.step_timeout = Duration{3, 600'000'000};
    p.max_retries = 5;
    patch.file_sync.emplace().auto_save_dir = "/d";
    auto& n = patch.network.emplace();
    n.custom_relay_urls = std::vector<std::string>{"https://r"};
    n.congestion_controller = CongestionController::Bbr3;
    auto& q = patch.quick_panel.emplace();
    q.position = QuickPanelPosition::FollowCursor;
    q.double_tap_modifier = QuickPanelDoubleTapModifier::Meta;
    EXPECT_EQ(
        write_settings_patch_dto(patch),
        R"({"general":{"autoStart":true,"startupMode":"silent","restoreLastEntryOnStartup":false,)"
        R"("autoCheckUpdate":null,"autoDownloadUpdate":null,"theme":"dark","themeColor":"#112233",)"
        R"("themeColorLight":null,"themeOverridesLight":{"a":"1","b":"2"},)"
        R"("themeOverridesDark":null,"updateChannel":"rc","telemetryEnabled":null,)"
        R"("usageAnalyticsEnabled":null,"debugMode":null},)"
        R"("sync":{"syncEnabled":null,"autoSyncEnabled":null,"syncFrequency":"interval",)"
        R"("contentTypes":{"text":true,"image":null,"link":null,"file":null,"codeSnippet":null,)"
        R"("richText":null},"syncOnRestore":null},)"
        R"("retentionPolicy":{"enabled":null,"rules":null,"skipPinned":null,)"
        R"("evaluation":"allMatch"},"security":null,)"
        R"("pairing":{"stepTimeout":4,"userVerificationTimeout":null,"sessionTimeout":null,)"
        R"("maxRetries":5},"keyboardShortcuts":null,)"
        R"("fileSync":{"fileSyncEnabled":null,"smallFileThreshold":null,"maxFileSize":null,)"
        R"("fileCacheQuotaPerDevice":null,"fileRetentionHours":null,"fileAutoCleanup":null,)"
        R"("autoSaveDir":"/d"},)"
        R"("network":{"allowRelayFallback":null,"allowOverlayNetworkAddrs":null,)"
        R"("customRelayUrls":["https://r"],"congestionController":"bbr3"},)"
        R"("quickPanel":{"enabled":null,"position":"follow_cursor","doubleTapModifier":"meta"}})");
}

TEST(SettingsPatch, SecurityPassphraseOnlyWhenGiven) {
    SettingsPatchDto patch;
    patch.security = SecuritySettingsPatchDto{};
    patch.security->encryption_enabled = true;
    EXPECT_NE(write_settings_patch_dto(patch).find(
                  R"("security":{"encryptionEnabled":true,"autoUnlockEnabled":null})"),
              std::string::npos);
    patch.security->passphrase = "pw";
    EXPECT_NE(
        write_settings_patch_dto(patch).find(
            R"("security":{"encryptionEnabled":true,"autoUnlockEnabled":null,"passphrase":"pw"})"),
        std::string::npos);
}

TEST(SettingsPatch, ShortcutsRulesListsAndMaps) {
    SettingsPatchDto patch;
    patch.keyboard_shortcuts = KeyboardShortcutsPatchDto{};
    EXPECT_NE(write_settings_patch_dto(patch).find(R"("keyboardShortcuts":{"shortcuts":{}})"),
              std::string::npos);
    patch.keyboard_shortcuts->shortcuts["a"] = ShortcutKeyDto::multiple({"x", "y"});
    patch.keyboard_shortcuts->shortcuts["b"] = std::nullopt;
    EXPECT_NE(write_settings_patch_dto(patch).find(
                  R"("keyboardShortcuts":{"shortcuts":{"a":["x","y"],"b":null}})"),
              std::string::npos);

    patch.retention_policy = RetentionPolicyPatchDto{};
    patch.retention_policy->rules = std::vector<RetentionRuleDto>{};
    EXPECT_NE(write_settings_patch_dto(patch).find(R"("rules":[])"), std::string::npos);
    patch.retention_policy->rules.reset();
    EXPECT_NE(write_settings_patch_dto(patch).find(R"("rules":null)"), std::string::npos);

    patch.general = GeneralSettingsPatchDto{};
    patch.general->theme_overrides_dark =
        std::map<std::string, std::string>{{"z", "1"}, {"a", "2"}};
    EXPECT_NE(write_settings_patch_dto(patch).find(R"("themeOverridesDark":{"a":"2","z":"1"})"),
              std::string::npos);

    patch.network = NetworkSettingsPatchDto{};
    patch.network->custom_relay_urls = std::vector<std::string>{};
    patch.network->congestion_controller = CongestionController::Bbr3;
    EXPECT_NE(write_settings_patch_dto(patch).find(
                  R"("network":{"allowRelayFallback":null,"allowOverlayNetworkAddrs":null,)"
                  R"("customRelayUrls":[],"congestionController":"bbr3"})"),
              std::string::npos);
}

TEST(SettingsPatch, DurationsRoundHalfUp) {
    struct Case {
        Duration in;
        std::uint64_t out;
    };
    for (const auto& c :
         {Case{{1, 500'000'000}, 2}, Case{{1, 499'999'999}, 1}, Case{{0, 400'000'000}, 0},
          Case{{7, 0}, 7}, Case{{UINT64_MAX, 900'000'000}, UINT64_MAX}})
        EXPECT_EQ(c.in.rounded_secs(), c.out);
    RetentionRuleDto rule{RetentionSensitive{{1, 500'000'000}}};
    EXPECT_EQ(boost::json::serialize(zq_json::to_json(rule)), R"({"sensitive":{"maxAge":2}})");
    SettingsPatchDto patch;
    patch.pairing = PairingSettingsPatchDto{};
    patch.pairing->step_timeout = Duration{0, 400'000'000};
    EXPECT_NE(write_settings_patch_dto(patch).find(R"("pairing":{"stepTimeout":0,)"),
              std::string::npos);
}

TEST(SettingsPatch, ContentTypesPatchWritesAllSixKeys) {
    ContentTypesPatchDto types;
    types.image = false;
    EXPECT_EQ(
        boost::json::serialize(write_content_types_patch_dto(types)),
        R"({"text":null,"image":false,"link":null,"file":null,"codeSnippet":null,"richText":null})");
    MemberSyncPreferencesPatchDto member;
    member.send_enabled = true;
    EXPECT_EQ(
        boost::json::serialize(write_member_sync_preferences_patch_dto(member)),
        R"({"sendEnabled":true,"receiveEnabled":null,"sendContentTypes":null,"receiveContentTypes":null})");
}

}  // namespace
}  // namespace zq_daemon_contract
