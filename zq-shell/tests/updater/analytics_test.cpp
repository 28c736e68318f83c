#include "updater/analytics.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <future>
#include <thread>
#include <zq_testing/eventually.hpp>
#include <zq_testing/log_capture.hpp>

namespace asio = boost::asio;
namespace json = boost::json;
namespace zu = zq_shell::updater;
using zu::InstallKind;

namespace {

std::string wire(zu::AnalyticsEvent event) {
    auto request = zu::capture_ui_event_request(std::move(event));
    return request ? json::serialize(*request) : std::string("<none>");
}

}  // namespace

TEST(UpdateAnalytics, EachForwardedKindHasItsMembersInOrder) {
    struct Case {
        zu::AnalyticsEvent event;
        const char* json;
    };
    const Case cases[] = {
        {zu::UpdateCheckPerformed{InstallKind::Windows, zu::UpdateFailureKind::Network,
                                  zu::CheckSource::Scheduled, zu::CheckOutcome::Failed},
         R"({"kind":"check_performed","source":"scheduled","outcome":"failed","failure_kind":"network","install_kind":"windows"})"},
        {zu::UpdateCheckPerformed{InstallKind::AppImage, std::nullopt, zu::CheckSource::Manual,
                                  zu::CheckOutcome::UpToDate},
         R"({"kind":"check_performed","source":"manual","outcome":"up_to_date","install_kind":"appimage"})"},
        {zu::UpdateNotificationShown{InstallKind::WindowsPortable,
                                     zu::DeliveryStatus::PermissionDenied, "1.2.0-beta.1+x"},
         R"({"kind":"notification_shown","version":"1.2.0-beta.1+x","delivery_status":"permission_denied","install_kind":"windowsportable"})"},
        {zu::UpdateDialogOpened{InstallKind::Deb, zu::UiUpdatePhase::Downloading,
                                zu::DialogOpenSource::SidebarIcon},
         R"({"kind":"dialog_opened","source":"sidebar_icon","phase":"downloading","install_kind":"deb"})"},
        {zu::UpdateDismissed{zu::UiUpdatePhase::Ready,
                             zu::DismissSource::PackageManagerDialogClosed},
         R"({"kind":"dismissed","phase":"ready","source":"package_manager_dialog_closed"})"},
        {zu::UpdateActionInvoked{zu::ActionOutcome::Failed, zu::ActionKind::DownloadBg,
                                 "download_failed"},
         R"({"kind":"action_invoked","action":"download_bg","outcome":"failed","error_kind":"download_failed"})"},
        {zu::UpdateActionInvoked{zu::ActionOutcome::Started, zu::ActionKind::Install, std::nullopt},
         R"({"kind":"action_invoked","action":"install","outcome":"started"})"},
        {zu::UpdatePromptSuppressed{InstallKind::Rpm, "1.2.0"}, "<none>"},
        {zu::OtherAnalyticsEvent{zu::AnalyticsEventId::SyncFailed}, "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(wire(c.event), c.json);
}

TEST(UpdateAnalytics, VocabularyAndCheckOutcomes) {
    EXPECT_EQ(zu::wire_name(zu::AnalyticsEventId::AppFirstOpen), "app_first_open");
    EXPECT_EQ(zu::wire_name(zu::AnalyticsEventId::MobileAuthFailed), "mobile_auth_failed");
    EXPECT_EQ(zu::wire_name(zu::AnalyticsEventId::UpdateCheckPerformed), "update_check_performed");
    EXPECT_EQ(static_cast<int>(zu::AnalyticsEventId::UpdateActionInvoked), 27);
    EXPECT_EQ(zu::event_id(zu::UpdatePromptSuppressed{}),
              zu::AnalyticsEventId::UpdatePromptSuppressed);

    auto found = zu::check_performed(InstallKind::Unknown, zu::CheckSource::Manual, true);
    EXPECT_EQ(
        wire(found),
        R"({"kind":"check_performed","source":"manual","outcome":"available","install_kind":"unknown"})");
    auto failed = zu::check_performed(InstallKind::Unknown, zu::CheckSource::Scheduled,
                                      zq::fail(std::string("operation timed out")));
    EXPECT_EQ(failed.outcome, zu::CheckOutcome::Failed);
    EXPECT_EQ(failed.failure_kind, zu::UpdateFailureKind::Network);
    auto parse = zu::check_performed(InstallKind::Unknown, zu::CheckSource::Scheduled,
                                     zq::fail(std::string("Invalid JSON response (status 500)")));
    EXPECT_EQ(parse.failure_kind, zu::UpdateFailureKind::ParseError);
}

namespace {

struct Runtime {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
    std::thread thread{[this] { io.run(); }};
    ~Runtime() {
        guard.reset();
        io.stop();
        thread.join();
    }
    // Runs `fn` on a thread of the runtime, as a command body or the scheduler would.
    void on_runtime(std::function<void()> fn) {
        std::promise<void> done;
        asio::post(io, [&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }
};

std::vector<json::value> captured(const fake_daemon::testing::FakeDaemonProcess& daemon) {
    auto events = daemon.data("analytics.events");
    if (!events || !events->is_array()) return {};
    return {events->as_array().begin(), events->as_array().end()};
}

}  // namespace

TEST(UpdateAnalytics, UpdateEventsReachTheDaemonAndNothingElseDoes) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    auto state = zq_daemon_client::DaemonConnectionState::create();
    state->set({(*daemon)->base_url(), (*daemon)->ws_url(), (*daemon)->token(),
                static_cast<std::uint32_t>(getpid())});
    auto client = zq_daemon_client::DaemonQueryClient::create(state);
    ASSERT_TRUE(client);
    Runtime rt;
    zu::DaemonForwardingSink sink(*client, rt.io.get_executor());
    zq_testing::LogCapture logs("zq_shell::analytics_forward=debug");

    rt.on_runtime([&] {
        sink.capture(zu::UpdatePromptSuppressed{InstallKind::AppImage, "1.2.0"});
        sink.capture(zu::OtherAnalyticsEvent{zu::AnalyticsEventId::AppOpened});
        sink.capture(
            zu::UpdateNotificationShown{InstallKind::AppImage, zu::DeliveryStatus::Sent, "1.2.0"});
    });
    ASSERT_TRUE(zq_testing::eventually([&] { return !captured(**daemon).empty(); }));
    auto events = captured(**daemon);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(
        json::serialize(events[0]),
        R"({"kind":"notification_shown","version":"1.2.0","delivery_status":"sent","install_kind":"appimage"})");
    EXPECT_TRUE(logs.logged({"dropping non-update event (GUI is not an analytics source)",
                             "update_prompt_suppressed"}));
    EXPECT_TRUE(logs.logged({"dropping non-update event", "app_opened"}));

    // Off the runtime there is nobody to deliver: dropped with a line, the caller not held up.
    sink.capture(zu::UpdateDismissed{});
    EXPECT_TRUE(logs.logged({"no async runtime available"}));

    // A daemon that is gone costs a DEBUG line, nothing more.
    ASSERT_TRUE((*daemon)->terminate());
    rt.on_runtime([&] { sink.capture(zu::UpdateDismissed{}); });
    ASSERT_TRUE(zq_testing::eventually(
        [&] { return logs.logged({"daemon-forward analytics: capture failed (best-effort)"}); }));
}
