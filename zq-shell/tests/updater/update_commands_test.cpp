// The check, download and progress commands against the stand-in release server (and, for the
// channel setting, the stand-in daemon).

#include <unistd.h>

#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <zq_daemon_client/connection.hpp>

#include "fixture.hpp"

namespace zq_shell::updater::testing {
namespace {

using Downloads = UpdaterFixture;

std::string event_name(const json::value& e) {
    return std::string(e.at("event").as_string());
}

TEST_F(Downloads, ChannelArgumentsPickTheManifestsAsked) {
    struct Case {
        json::value argument;
        const char* file;
    };
    const Case cases[] = {{"ALPHA", "alpha.json"},
                          {"Beta ", "stable.json"},
                          {"nightly", "stable.json"},
                          {"rc", "rc.json"},
                          // No argument and no daemon: the version's own channel.
                          {nullptr, "stable.json"}};
    for (const auto& c : cases) {
        server_.control("/reset");
        // The running version on every channel, and a failing primary: the fallback decides.
        for (auto channel : {"stable", "alpha", "beta", "rc"}) {
            publish({{"channel", channel}, {"version", "1.0.0"}});
            script({{"path", std::string("/") + channel + ".json"}, {"status", 503}});
        }
        auto reply = call("check_for_update", {{"channel", c.argument}});
        ASSERT_TRUE(reply.ok) << json::serialize(reply.value);
        EXPECT_TRUE(reply.value.is_null());
        // Nothing on the primary: the fallback is asked next, for the same file.
        EXPECT_EQ(asked(), (std::vector<std::string>{std::string("/") + c.file,
                                                     std::string("/Morvessa/") + c.file}))
            << json::serialize(c.argument);
    }
}

TEST_F(Downloads, AFoundReleaseIsBroadcastRecordedAndReported) {
    last_check_->unix_secs = 5;
    publish({{"channel", "stable"},
             {"version", "1.1.0"},
             {"notes", "Fixes"},
             {"pub_date", "2025-01-15T08:30:00Z"}});
    auto reply = call("check_for_update");
    ASSERT_TRUE(reply.ok) << json::serialize(reply.value);
    const auto expected =
        R"({"version":"1.1.0","currentVersion":"1.0.0","body":"Fixes","date":"2025-01-15 8:30:00.0 +00:00:00"})";
    EXPECT_EQ(json::serialize(reply.value), expected);
    auto broadcast = events("update-available");
    ASSERT_EQ(broadcast.size(), 1u);
    EXPECT_EQ(json::serialize(broadcast[0]), expected);
    EXPECT_EQ(phase(), "available");
    EXPECT_GT(last_check_->unix_secs.load(), 5u);

    auto seen = reports();
    ASSERT_EQ(seen.size(), 1u);
    auto check = std::get<CheckPerformed>(seen[0]);
    EXPECT_EQ(check.source, "manual");
    EXPECT_EQ(check.outcome, "available");
    EXPECT_EQ(check.install_kind, InstallKind::AppImage);
    EXPECT_FALSE(check.failure_kind);
}

TEST_F(Downloads, BothEndpointsFailingChangesAndEmitsNothing) {
    find("1.1.0");
    for (auto path : {"/stable.json", "/Morvessa/stable.json"})
        script({{"path", path}, {"status", 500}});
    auto reply = call("check_for_update");
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(phase(), "available");
    EXPECT_EQ(events("update-available").size(), 1u);  // only the first check's
    auto check = std::get<CheckPerformed>(reports().back());
    EXPECT_EQ(check.outcome, "failed");
    EXPECT_EQ(check.failure_kind,
              std::string(classify_update_failure(std::string(reply.value.as_string()))));
    // The log says why, not only that a check began.
    EXPECT_TRUE(logs_.logged({"update check failed", "stable", "http status code 500"}));
}

TEST_F(Downloads, TheDaemonsChannelSettingIsUsedWithoutAnArgument) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    auto connection = zq_daemon_client::DaemonConnectionState::create();
    connection->set({(*daemon)->base_url(), (*daemon)->ws_url(), (*daemon)->token(),
                     static_cast<std::uint32_t>(::getpid())});
    app().manage(connection);
    auto settings = (*daemon)->data("settings");
    ASSERT_TRUE(settings);
    settings->as_object()["general"].as_object()["updateChannel"] = "rc";
    ASSERT_TRUE((*daemon)->set_data("settings", *settings));

    for (auto channel : {"stable", "rc"}) {
        publish({{"channel", channel}, {"version", "1.0.0"}});
        script({{"path", std::string("/") + channel + ".json"}, {"status", 503}});
    }
    ASSERT_TRUE(call("check_for_update").ok);
    EXPECT_EQ(asked(), (std::vector<std::string>{"/rc.json", "/Morvessa/rc.json"}));

    // A daemon that cannot answer: the version decides, after a warning.
    (*daemon)->kill_hard();
    server_.control("/reset");
    publish({{"channel", "stable"}, {"version", "1.0.0"}});
    script({{"path", "/stable.json"}, {"status", 503}});
    ASSERT_TRUE(call("check_for_update").ok);
    EXPECT_EQ(asked(), (std::vector<std::string>{"/stable.json", "/Morvessa/stable.json"}));
    EXPECT_TRUE(
        logs_.logged({"failed to load settings; falling back to version-detected channel"}));
}

TEST_F(Downloads, ACompletedDownloadIsReadyAndReportedStartedThenSucceeded) {
    find("1.1.0", "stable", {{"size", 100000}});
    auto reply = call("download_update");
    ASSERT_TRUE(reply.ok) << json::serialize(reply.value);

    auto progress = call("get_download_progress");
    ASSERT_TRUE(progress.ok);
    EXPECT_EQ(progress.value.at("phase"), "ready");
    EXPECT_EQ(progress.value.at("downloaded"), 100000);
    EXPECT_EQ(progress.value.at("total"), 100000);
    EXPECT_EQ(progress.value.at("version"), "1.1.0");

    auto messages = events("update-download-progress");
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(json::serialize(messages.front()),
              R"({"event":"Started","data":{"contentLength":100000}})");
    EXPECT_EQ(json::serialize(messages.back()), R"({"event":"Finished"})");
    std::uint64_t sum = 0;
    for (const auto& m : messages)
        if (event_name(m) == "Progress")
            sum += m.at("data").at("chunkLength").to_number<std::uint64_t>();
    EXPECT_EQ(sum, 100000u);

    auto seen = reports();
    ASSERT_EQ(seen.size(), 3u);  // the check, then the download's two
    auto started = std::get<ActionInvoked>(seen[1]);
    auto finished = std::get<ActionInvoked>(seen[2]);
    EXPECT_EQ(started.action, "download_bg");
    EXPECT_EQ(started.outcome, "started");
    EXPECT_EQ(finished.outcome, "succeeded");
    EXPECT_FALSE(finished.error_kind);

    // A second start is refused in its state's words, and reported nowhere.
    auto again = call("download_update");
    ASSERT_FALSE(again.ok);
    EXPECT_EQ(again.value, "updater: already downloaded, ready to install");
    EXPECT_EQ(reports().size(), 3u);
}

TEST_F(Downloads, WithoutAPendingUpdateNothingStarts) {
    auto reply = call("download_update");
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "updater: no pending update to download");
    EXPECT_TRUE(reports().empty());
    auto progress = call("get_download_progress");
    EXPECT_EQ(
        json::serialize(progress.value),
        R"({"phase":"idle","downloaded":0,"total":null,"version":null,"currentVersion":"1.0.0","body":null,"date":null})");
    EXPECT_TRUE(call("cancel_download").ok);
    EXPECT_TRUE(logs_.logged({"cancel_download requested with no active download"}));
}

TEST_F(Downloads, ServerWithoutContentLengthStillCounts) {
    auto path = publish({{"channel", "stable"}, {"version", "1.1.0"}, {"size", 5000}})
                    .at("packagePath")
                    .as_string();
    script({{"path", path}, {"contentLength", "none"}});
    ASSERT_TRUE(call("check_for_update").ok);
    ASSERT_TRUE(call("download_update").ok);
    auto messages = events("update-download-progress");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(json::serialize(messages.front()),
              R"({"event":"Started","data":{"contentLength":null}})");
    auto progress = call("get_download_progress");
    EXPECT_EQ(progress.value.at("downloaded"), 5000);
}

TEST_F(Downloads, AnEmptyPackageIsStillVerified) {
    find("1.1.0", "stable", {{"size", 0}});
    ASSERT_TRUE(call("download_update").ok);
    auto messages = events("update-download-progress");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(json::serialize(messages[0]), R"({"event":"Finished"})");
    EXPECT_EQ(phase(), "ready");

    server_.control("/reset");
    find("1.2.0", "stable", {{"size", 0}, {"badSignature", true}});
    auto bad = call("download_update");
    ASSERT_FALSE(bad.ok);
    EXPECT_EQ(phase(), "available");
}

TEST_F(Downloads, FailedTransfersGoBackToAvailableWithNothingKept) {
    struct Case {
        const char* name;
        json::object script;
        json::object release;
    };
    const Case cases[] = {
        {"not found", {{"status", 404}}, {}},
        {"truncated", {{"truncate", 100}}, {}},
        {"wrong size", {{"contentLength", "wrong"}}, {}},
        {"redirect loop", {{"redirectLoop", true}}, {}},
        {"oversize", {{"oversize", 5000}}, {}},
        {"bad signature", {}, {{"badSignature", true}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.control("/reset");
        // A package above the cap: the cap is lowered rather than half a gigabyte sent.
        facility_->config.package_limit = std::string(c.name) == "oversize" ? 1000 : 512u << 20;
        auto release = c.release;
        release["channel"] = "stable";
        release["version"] = "1.1." + std::to_string(++n);
        auto path = publish(release).at("packagePath").as_string();
        auto behaviour = c.script;
        behaviour["path"] = path;
        if (!c.script.empty()) script(behaviour);
        ASSERT_TRUE(call("check_for_update").ok);
        auto before = reports().size();

        auto reply = call("download_update");
        ASSERT_FALSE(reply.ok);
        EXPECT_EQ(phase(), "available");
        auto messages = events("update-download-progress");
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(event_name(messages.back()), "Failed");
        EXPECT_EQ(messages.back().at("data").at("error"), reply.value);
        auto seen = reports();
        ASSERT_EQ(seen.size(), before + 2);
        auto finished = std::get<ActionInvoked>(seen.back());
        EXPECT_EQ(finished.outcome, "failed");
        EXPECT_EQ(finished.error_kind, "download_failed");
        if (std::string(c.name) == "not found") {
            EXPECT_EQ(reply.value, "Download request failed with status: 404");
        }
    }
}

TEST_F(Downloads, CancelBeforeTheFirstChunkEndsTheDownload) {
    auto path =
        publish({{"channel", "stable"}, {"version", "1.1.0"}}).at("packagePath").as_string();
    script({{"path", path}, {"hang", true}});
    facility_->config.stall_timeout = std::chrono::seconds(60);  // only the cancel may end it
    ASSERT_TRUE(call("check_for_update").ok);

    auto download = harness_.call_async("main", "download_update");
    // The download has begun once the state says so; then the page cancels it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (phase() != "downloading" && std::chrono::steady_clock::now() < deadline) {
        backend().wait_and_drain(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(phase(), "downloading");
    EXPECT_TRUE(call("check_for_update").value ==
                json::value("updater: download in progress, cannot re-check"));
    ASSERT_TRUE(call("cancel_download").ok);
    ASSERT_EQ(download.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto reply = download.get();
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "updater: download cancelled");
    EXPECT_EQ(phase(), "available");
    auto messages = events("update-download-progress");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(json::serialize(messages[0]), R"({"event":"Failed","data":{"error":"cancelled"}})");
    EXPECT_EQ(std::get<ActionInvoked>(reports().back()).outcome, "cancelled");
}

}  // namespace
}  // namespace zq_shell::updater::testing
