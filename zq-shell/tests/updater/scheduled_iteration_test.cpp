#include "updater/scheduled_iteration.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <fstream>
#include <set>
#include <thread>
#include <zq_testing/files.hpp>
#include <zq_testing/log_capture.hpp>
#include <zq_testing/temp_folder.hpp>

#include "recording_sink.hpp"
#include "release_server.hpp"

namespace asio = boost::asio;
namespace json = boost::json;
namespace fs = std::filesystem;
namespace zu = zq_shell::updater;
using zu::InstallKind;
using zu::IterationOutcome;

namespace {

constexpr std::uint64_t kNow = 1'700'000'000;

// One iteration's world: the stand-in release server behind the real updater facility, a real
// pending state, the gate over real files, and the daemon's settings as the test sets them.
class ScheduledIteration : public ::testing::Test {
  protected:
    ReleaseServer server;
    zq_testing::TempFolder dir{"zq-scheduled-iteration"};
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
    std::thread runner{[this] { io.run(); }};
    asio::thread_pool blocking{2};
    std::shared_ptr<zu::PendingUpdate> pending = std::make_shared<zu::PendingUpdate>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::atomic<std::uint64_t> last_check{kNow - 100000};
    int opened = 0;
    std::mutex emitted_mutex;
    std::vector<std::string> emitted;
    std::optional<std::string> settings_failure;
    zq_daemon_contract::SettingsDto settings;
    int settings_reads = 0;

    ScheduledIteration() {
        settings.general.auto_check_update = true;
        settings.general.auto_download_update = true;
    }

  public:
    ~ScheduledIteration() override {
        guard.reset();
        runner.join();
        blocking.join();
    }

  protected:
    void publish(const std::string& version, json::object extra = {}) {
        extra["channel"] = "stable";
        extra["version"] = version;
        server.control("/release", extra);
    }
    std::vector<std::string> release_requests() {
        auto answer = server.control("/requests");
        std::vector<std::string> out;
        if (answer.is_array())
            for (auto& r : answer.as_array())
                if (r.is_string()) out.emplace_back(r.as_string());
        return out;
    }

    std::shared_ptr<zu::NotifyContext> notify;
    std::shared_ptr<zu::NotifyContext> gate() {
        if (!notify)
            notify = std::make_shared<zu::NotifyContext>(
                zu::load_notify_stores(dir.path()),
                [this]() -> asio::awaitable<zq::Status<std::string>> {
                    ++opened;
                    co_return zq::ok();
                },
                sink, [] { return kNow; });
        return notify;
    }

    IterationOutcome run(InstallKind kind, std::string app_version = "1.0.0") {
        auto facility = std::make_shared<zu::UpdaterFacility>();
        facility->config.pubkey = server.public_key();
        facility->config.ca_file = server.ca_file();
        facility->config.stall_timeout = std::chrono::seconds(2);
        facility->primary_origin = server.origin();
        facility->fallback_origin = server.origin();
        auto client = zq_daemon_client::DaemonQueryClient::create(
            zq_daemon_client::DaemonConnectionState::create());
        zu::IterationParts parts{
            *client,
            facility,
            pending,
            app_version,
            [this](std::string_view event, const json::value& payload) -> zq::Status<std::string> {
                std::lock_guard lock(emitted_mutex);
                emitted.push_back(std::string(event) + " " + json::serialize(payload));
                return zq::ok();
            },
            &blocking,
            [this](std::uint64_t now) { last_check = now; },
            gate()};
        auto inputs = zu::iteration_inputs(parts, kind);
        inputs.fetch_settings =
            [this]() -> asio::awaitable<zq::Result<zq_daemon_contract::SettingsDto, std::string>> {
            ++settings_reads;
            if (settings_failure) co_return zq::fail(*settings_failure);
            co_return settings;
        };
        return asio::co_spawn(io, zu::run_scheduler_iteration(std::move(inputs)), asio::use_future)
            .get();
    }
};

const char* kShown =
    R"({"kind":"notification_shown","version":"1.2.0","delivery_status":"sent","install_kind":"appimage"})";
const char* kStarted = R"({"kind":"action_invoked","action":"download_bg","outcome":"started"})";
const char* kSucceeded =
    R"({"kind":"action_invoked","action":"download_bg","outcome":"succeeded"})";
const char* kAvailableAppImage =
    R"({"kind":"check_performed","source":"scheduled","outcome":"available","install_kind":"appimage"})";

}  // namespace

TEST_F(ScheduledIteration, AutomaticChecksOffReadOnlyTheSettings) {
    zq_testing::LogCapture logs("update_scheduler=debug");
    publish("1.2.0");
    settings.general.auto_check_update = false;
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Success);
    EXPECT_EQ(settings_reads, 1);
    EXPECT_TRUE(release_requests().empty());
    EXPECT_EQ(last_check.load(), kNow - 100000);
    EXPECT_TRUE(sink->events().empty());
    EXPECT_TRUE(logs.logged({"auto_check_update disabled; idle"}));
}

TEST_F(ScheduledIteration, UnreadableSettingsAreAFailureWithoutACheck) {
    zq_testing::LogCapture logs("update_scheduler=warn");
    settings_failure = "daemon client is not connected";
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Failure);
    EXPECT_TRUE(logs.logged({"failed to load settings; backing off", "not connected"}));
    EXPECT_TRUE(release_requests().empty());
    EXPECT_EQ(last_check.load(), kNow - 100000);
    EXPECT_TRUE(sink->events().empty());
}

TEST_F(ScheduledIteration, FindsShowsDownloadsThenKeepsQuietForTheSameVersion) {
    publish("1.2.0", {{"size", 70000}});
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Success);
    EXPECT_EQ(last_check.load(), kNow);
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(std::holds_alternative<zu::PendingReady>(pending->state));
    EXPECT_EQ(std::get<zu::PendingReady>(pending->state).bytes->size(), 70000u);
    EXPECT_EQ(release_requests().front(), "/stable.json");
    // The order the events were captured in, at the sink.
    EXPECT_EQ(sink->events(),
              (std::vector<std::string>{kShown, kStarted, kSucceeded, kAvailableAppImage}));
    {
        std::lock_guard lock(emitted_mutex);
        ASSERT_GE(emitted.size(), 4u);
        EXPECT_TRUE(emitted.front().starts_with("update-available {\"version\":\"1.2.0\""));
        EXPECT_TRUE(emitted.back() == R"(update-download-progress {"event":"Finished"})")
            << emitted.back();
    }

    // The same version, its package already here: nothing shown, nothing downloaded.
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Success);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(std::holds_alternative<zu::PendingReady>(pending->state));
    EXPECT_EQ(sink->events(), (std::vector<std::string>{kShown, kStarted, kSucceeded,
                                                        kAvailableAppImage, kAvailableAppImage}));
}

TEST_F(ScheduledIteration, APortableCopyIsToldButDownloadsNothing) {
    publish("1.2.0");
    EXPECT_EQ(run(InstallKind::WindowsPortable), IterationOutcome::Success);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(std::holds_alternative<zu::PendingAvailable>(pending->state));
    EXPECT_EQ(
        sink->events(),
        (std::vector<std::string>{
            R"({"kind":"notification_shown","version":"1.2.0","delivery_status":"sent","install_kind":"windowsportable"})",
            R"({"kind":"check_performed","source":"scheduled","outcome":"available","install_kind":"windowsportable"})"}));
}

TEST_F(ScheduledIteration, TheReadyFallbackHonoursTheCooldownOnly) {
    zq_testing::LogCapture logs("update_scheduler=debug");
    publish("1.2.0");
    // Prompted an hour ago: the gate stays silent, and so does the fallback.
    std::ofstream(dir.path() / "update_prompt_throttle.json")
        << "{\"last_prompt_at\": " << (kNow - 3600) << "}";
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Success);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(std::holds_alternative<zu::PendingReady>(pending->state));
    EXPECT_TRUE(logs.logged({"prompt cooldown active; skipping ready-fallback window", "Stable"}));
    EXPECT_EQ(sink->events(), (std::vector<std::string>{"update_prompt_suppressed", kStarted,
                                                        kSucceeded, kAvailableAppImage}));
}

TEST_F(ScheduledIteration, TheReadyFallbackOpensTheWindowForANotifiedVersion) {
    publish("1.2.0");
    std::ofstream(dir.path() / "last_notified_update.json") << R"({"stable": "1.2.0"})";
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Success);
    // The gate knew the version; the package being ready opens the window all the same.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(zq_testing::read_text(dir.path() / "update_prompt_throttle.json"),
              "{\n  \"last_prompt_at\": 1700000000\n}");
    EXPECT_EQ(sink->events(), (std::vector<std::string>{kStarted, kSucceeded, kAvailableAppImage}));
}

TEST_F(ScheduledIteration, AFailedDownloadIsReportedAndLeavesTheReleaseAvailable) {
    publish("1.2.0", {{"badSignature", true}});
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Success);
    EXPECT_TRUE(std::holds_alternative<zu::PendingAvailable>(pending->state));
    EXPECT_EQ(
        sink->events(),
        (std::vector<std::string>{
            kShown, kStarted,
            R"({"kind":"action_invoked","action":"download_bg","outcome":"failed","error_kind":"download_failed"})",
            kAvailableAppImage}));
}

TEST_F(ScheduledIteration, AFailedCheckIsReportedWithItsKind) {
    server.control("/script", json::object{{"path", "/stable.json"}, {"status", 500}});
    server.control("/script", json::object{{"path", "/Morvessa/stable.json"}, {"status", 503}});
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Failure);
    EXPECT_EQ(last_check.load(), kNow);
    auto events = sink->events();
    ASSERT_EQ(events.size(), 1u);
    auto event = json::parse(events[0]).as_object();
    EXPECT_EQ(event.at("outcome"), "failed");
    const std::set<std::string> kinds = {"network", "http_error", "parse_error", "other"};
    EXPECT_TRUE(kinds.contains(std::string(event.at("failure_kind").as_string()))) << events[0];
    EXPECT_EQ(release_requests(),
              (std::vector<std::string>{"/stable.json", "/Morvessa/stable.json"}));
}

TEST_F(ScheduledIteration, ACheckDuringAPageDownloadFails) {
    publish("1.2.0");
    pending->state = zu::PendingDownloading{};
    EXPECT_EQ(run(InstallKind::AppImage), IterationOutcome::Failure);
    EXPECT_EQ(last_check.load(), kNow);
    EXPECT_TRUE(std::holds_alternative<zu::PendingDownloading>(pending->state));
    EXPECT_EQ(
        sink->events(),
        (std::vector<std::string>{
            R"({"kind":"check_performed","source":"scheduled","outcome":"failed","failure_kind":"other","install_kind":"appimage"})"}));
    EXPECT_TRUE(release_requests().empty());
}

TEST_F(ScheduledIteration, TheSettingsChannelWinsOverTheVersion) {
    server.control("/release", json::object{{"channel", "beta"}, {"version", "2.0.0-beta.2"}});
    settings.general.update_channel = zq_daemon_contract::UpdateChannel::Beta;
    settings.general.auto_download_update = false;
    EXPECT_EQ(run(InstallKind::AppImage, "1.0.0"), IterationOutcome::Success);
    EXPECT_EQ(release_requests().front(), "/beta.json");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(zq_testing::read_text(dir.path() / "last_notified_update.json"),
              "{\n  \"beta\": \"2.0.0-beta.2\"\n}");
}
