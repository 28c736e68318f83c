#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_json/read.hpp>
#include <zq_json/write.hpp>

#include "commands/config.hpp"
#include "commands/desktop_theme.hpp"
#include "commands/quick_panel.hpp"
#include "commands/settings.hpp"
#include "commands/startup.hpp"
#include "commands/updater.hpp"
#include "commands/visual_effects.hpp"

namespace json = boost::json;
using namespace zq_shell;

namespace {

template <class T>
std::string wire(const T& value) {
    return json::serialize(zq_json::to_json(value));
}

template <class T>
std::string round_trip(std::string_view text) {
    auto r = zq_json::from_json_text<T>(text);
    EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error());
    return r ? wire(*r) : std::string();
}

}  // namespace

TEST(Catalogue, EnumerationWireNames) {
    using commands::updater::InstallKind;
    EXPECT_EQ(wire(InstallKind::WindowsPortable), R"("windowsportable")");
    EXPECT_EQ(wire(InstallKind::AppImage), R"("appimage")");
    EXPECT_EQ(wire(commands::updater::DownloadPhase::Downloading), R"("downloading")");
    EXPECT_EQ(wire(commands::startup::DaemonBootstrapFailureKind::VersionTooOld),
              R"("versionTooOld")");
    EXPECT_EQ(wire(visual_effects::EffectsPersistence::SessionOnly), R"("session_only")");
    EXPECT_EQ(wire(visual_effects::EffectsReason::PlatformDefault), R"("platform_default")");
    EXPECT_EQ(wire(commands::quick_panel::QuickPanelPositionArg::FollowCursor),
              R"("follow_cursor")");
    EXPECT_EQ(
        wire(
            modifier_double_tap_platform::ModifierDoubleTapAvailability::UnsupportedDisplaySession),
        R"("unsupported_display_session")");
}

TEST(Catalogue, DownloadEventTagsKeepTheirCaseAndPayloadsAreCamelCase) {
    using namespace commands::updater;
    EXPECT_EQ(wire(DownloadEvent{DownloadStarted{1024}}),
              R"({"event":"Started","data":{"contentLength":1024}})");
    EXPECT_EQ(wire(DownloadEvent{DownloadStarted{}}),
              R"({"event":"Started","data":{"contentLength":null}})");
    EXPECT_EQ(wire(DownloadEvent{DownloadProgress{7}}),
              R"({"event":"Progress","data":{"chunkLength":7}})");
    EXPECT_EQ(wire(DownloadEvent{DownloadFinished{}}), R"({"event":"Finished"})");
    EXPECT_EQ(wire(DownloadEvent{DownloadFailed{"net"}}),
              R"({"event":"Failed","data":{"error":"net"}})");
}

TEST(Catalogue, RecordsWithPlainNumbersAndNulls) {
    EXPECT_EQ(
        wire(commands::config::ConfigImportPreview{"1.0.0", "portable", 1718000000000, "p", "f"}),
        R"({"appVersion":"1.0.0","sourceMode":"portable","createdAtUnixMs":1718000000000,"profileId":"p",)"
        R"("deviceFingerprint":"f"})");
    EXPECT_EQ(wire(commands::startup::DaemonSessionPayload{"tok", 300, 270}),
              R"({"sessionToken":"tok","expiresInSecs":300,"refreshAtSecs":270})");
    EXPECT_EQ(
        wire(commands::updater::DownloadProgressSnapshot{}),
        R"({"phase":"idle","downloaded":0,"total":null,"version":null,"currentVersion":"","body":null,"date":null})");
    EXPECT_EQ(wire(desktop_theme::DesktopThemeSnapshot{
                  3, true, false, desktop_theme::DesktopTheme{true, {{"b", "2"}, {"a", "1"}}}, 12}),
              R"({"revision":3,"followOmarchyTheme":true,"omarchyAvailable":false,)"
              R"("theme":{"dark":true,"variables":{"a":"1","b":"2"}},"windowCornerRadius":12})");
}

TEST(Catalogue, ArgumentRecordsAcceptTheirArrayForms) {
    EXPECT_EQ(
        json::parse(round_trip<visual_effects::EffectsSample>(R"(["s",1,2,60,null,3,16.5])")),
        json::parse(
            R"({"sessionId":"s","sampleId":1,"revision":2,"frames":60,"durationMs":null,"longFrames":3,"longestMs":16.5})"));
    EXPECT_EQ(
        round_trip<visual_effects::EffectsSample>(
            R"({"sessionId":"s","sampleId":1,"revision":2,"frames":60,"longFrames":3})"),
        R"({"sessionId":"s","sampleId":1,"revision":2,"frames":60,"durationMs":null,"longFrames":3,"longestMs":null})");
    EXPECT_EQ(round_trip<commands::quick_panel::FilePathInputRequest>(R"([["/a","/b"]])"),
              R"({"filePaths":["/a","/b"]})");
    EXPECT_EQ(round_trip<commands::quick_panel::QuickPanelDoubleTapModifierArg>(R"({"meta":null})"),
              R"("meta")");
}

TEST(Catalogue, ShortcutKeysOneOrSeveral) {
    using commands::settings::ShortcutKeyDto;
    EXPECT_EQ(round_trip<ShortcutKeyDto>(R"("Ctrl+Shift+V")"), R"("Ctrl+Shift+V")");
    EXPECT_EQ(round_trip<ShortcutKeyDto>(R"(["Alt+V","Meta+V"])"), R"(["Alt+V","Meta+V"])");
    auto bad = zq_json::from_json_text<ShortcutKeyDto>("{}");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "data did not match any variant of untagged enum ShortcutKeyDto");
}
