// The tray's sync switch, its menu events and the device-sync submenu, against the stand-in
// daemon with an in-memory menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <future>
#include <thread>
#include <zq_webview/headless.hpp>

#include "content_lock/fixture.hpp"
#include "lifecycle/pending_navigation.hpp"
#include "tray/device_sync/device_sync.hpp"
#include "tray/events.hpp"
#include "tray/fake_tray.hpp"

namespace zq_shell::tray {
namespace {

namespace asio = boost::asio;
namespace json = boost::json;
using commands::content_lock::testing::LogCapture;
using device_sync::Entry;
using device_sync::SyncState;
using testing::FakeTray;

class TrayFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logs_.installed());
        auto started = fake_daemon::testing::FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon_ = std::move(*started);
        connection_ = zq_daemon_client::DaemonConnectionState::create();
        connection_->set({daemon_->base_url(), daemon_->ws_url(), daemon_->token(),
                          static_cast<std::uint32_t>(::getpid())});
        runner_ = std::thread([this] { io_.run(); });
    }
    void TearDown() override {
        work_.reset();
        io_.stop();
        if (runner_.joinable()) runner_.join();
    }

    void build(const std::string& language = "en-US", bool sync_enabled = false) {
        TraySetup setup;
        setup.executor = io_.get_executor();
        setup.factory = [this](zq_webview::TraySpec spec) {
            auto icon = std::make_unique<FakeTray>(spec.menu);
            menu_ = icon.get();
            return zq::Result<std::unique_ptr<zq_webview::TrayIcon>, std::string>(std::move(icon));
        };
        ASSERT_TRUE(build_system_tray(app_, *tray_, language, sync_enabled, setup));
        devices_ = tray_->record->devices;
        requests_ = tray_->record->requests;
    }

    template <class T>
    T run(asio::awaitable<T> body) {
        auto future = asio::co_spawn(io_, std::move(body), asio::use_future);
        if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) std::abort();
        return future.get();
    }

    // Menu work inline: these tests hold no lock across it.
    static MainThreadRunner inline_runner() {
        return [](std::function<void()> work) -> asio::awaitable<void> {
            work();
            co_return;
        };
    }
    void toggle() {
        run(toggle_sync_from_tray(
            tray_, connection_, inline_runner(), [this] { ++sync_changed_; },
            [this](const std::string& body) { notifications_.push_back(body); }));
    }

    std::size_t requests_to(std::string_view method, std::string_view path) {
        auto requests = daemon_->requests();
        std::size_t n = 0;
        for (const auto& r : requests ? *requests : json::array())
            if (r.at("method").as_string() == method && r.at("path").as_string() == path) ++n;
        return n;
    }
    json::value last_body(std::string_view method, std::string_view path) {
        auto requests = daemon_->requests();
        json::value body;
        for (const auto& r : requests ? *requests : json::array())
            if (r.at("method").as_string() == method && r.at("path").as_string() == path)
                body = json::parse(r.at("body").as_string());
        return body;
    }
    bool stored_sync() {
        auto settings = daemon_->data("settings");
        return settings->at("sync").at("syncEnabled").as_bool();
    }
    void store_sync(bool value) {
        auto settings = daemon_->data("settings");
        settings->as_object()["sync"].as_object()["syncEnabled"] = value;
        ASSERT_TRUE(daemon_->set_data("settings", *settings));
    }
    void pair(json::array devices, json::object preferences = {}) {
        ASSERT_TRUE(daemon_->set_data("pairedDevices", devices));
        ASSERT_TRUE(daemon_->set_data("member.preferences", preferences));
    }
    static json::object device(const char* peer, const char* name) {
        return {{"peerId", peer},          {"deviceName", name}, {"pairingState", "paired"},
                {"lastSeenAtMs", nullptr}, {"connected", false}, {"channel", "offline"}};
    }
    static json::object prefs(bool send, bool receive) {
        const json::object kinds{{"text", true}, {"image", true},       {"link", true},
                                 {"file", true}, {"codeSnippet", true}, {"richText", true}};
        return {{"sendEnabled", send},
                {"receiveEnabled", receive},
                {"sendContentTypes", kinds},
                {"receiveContentTypes", kinds}};
    }

    // One pass of the device-sync task, rendered in place.
    zq::Status<std::string> pass(std::optional<std::string> completed = std::nullopt) {
        auto client = zq_daemon_client::DaemonQueryClient::create(connection_);
        auto entries = run(device_sync::read_entries(*client));
        return device_sync::render_device_sync_items(*devices_, completed, entries);
    }
    std::vector<std::string> device_texts() {
        std::vector<std::string> out;
        for (const auto& e : menu_->children("tray.devices"))
            out.push_back(e.text + (e.checked ? " [x]" : "") + (e.enabled ? "" : " (off)"));
        return out;
    }

    LogCapture logs_;
    std::shared_ptr<zq_webview::HeadlessBackend> backend_ = zq_webview::make_headless_backend();
    zq_webview::App app_{backend_};
    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon_;
    zq_daemon_client::SharedConnectionState connection_;
    std::shared_ptr<TrayState> tray_ = std::make_shared<TrayState>();
    FakeTray* menu_ = nullptr;
    std::shared_ptr<device_sync::DeviceSyncMenuState> devices_;
    std::shared_ptr<device_sync::DeviceSyncRequests> requests_;
    int sync_changed_ = 0;
    std::vector<std::string> notifications_;
    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{
        asio::make_work_guard(io_)};
    std::thread runner_;
};

// ---- sync switch

TEST_F(TrayFlow, ASyncClickFlipsTheSettingRelabelsAndTellsThePages) {
    build();
    store_sync(false);
    toggle();
    EXPECT_TRUE(stored_sync());
    EXPECT_EQ(menu_->find("tray.sync")->text, "Disable Sync");
    EXPECT_TRUE(menu_->find("tray.sync")->enabled);
    EXPECT_FALSE(tray_->record->sync_busy);
    EXPECT_EQ(sync_changed_, 1);
    EXPECT_TRUE(notifications_.empty());
    // Only sync.syncEnabled carries a value.
    auto body = last_body("PUT", "/settings");
    EXPECT_EQ(body.at("sync").at("syncEnabled"), json::value(true));
    EXPECT_TRUE(body.at("sync").at("autoSyncEnabled").is_null());
    EXPECT_TRUE(body.at("general").is_null());
}

TEST_F(TrayFlow, AToggleWhileAnotherHoldsTheReservationSendsNothing) {
    build();
    ASSERT_TRUE(reserve_tray_sync_action(*tray_, true).value());
    EXPECT_FALSE(menu_->find("tray.sync")->enabled);
    toggle();
    EXPECT_EQ(requests_to("GET", "/settings") + requests_to("PUT", "/settings"), 0u);
    EXPECT_TRUE(notifications_.empty());
    EXPECT_TRUE(tray_->record->sync_busy);
}

TEST_F(TrayFlow, AFailingSaveNotifiesInTheTrayLanguageAndKeepsTheLabel) {
    struct Case {
        const char* language;
        const char* body;
    } cases[] = {{"en-US", "Could not change sync. Please try again."},
                 {"ja", "同期設定を変更できませんでした。もう一度お試しください。"}};
    build();
    ASSERT_TRUE(daemon_->script(
        {{"path", "/settings"}, {"method", "PUT"}, {"status", 500}, {"body", "disk full"}}));
    for (const auto& c : cases) {
        notifications_.clear();
        ASSERT_TRUE(set_tray_language(*tray_, c.language));
        const auto before = menu_->find("tray.sync")->text;
        toggle();
        ASSERT_EQ(notifications_.size(), 1u);
        EXPECT_EQ(notifications_[0], c.body);
        EXPECT_EQ(menu_->find("tray.sync")->text, before);
        EXPECT_TRUE(menu_->find("tray.sync")->enabled);
        EXPECT_EQ(sync_changed_, 0);
    }
    EXPECT_EQ(logs_.matching({"Failed to toggle sync from tray", "sync_toggle_failed"}).size(), 2u);
}

TEST_F(TrayFlow, ARejectedSaveAndAStoppedDaemonAreFailuresToo) {
    build();
    ASSERT_TRUE(daemon_->script(
        {{"path", "/settings"},
         {"method", "PUT"},
         {"status", 200},
         {"body",
          json::object{{"data", json::object{{"success", false}, {"restartRequired", false}}},
                       {"ts", 1}}}}));
    toggle();
    EXPECT_EQ(logs_.matching({"Sync settings update was rejected"}).size(), 1u);
    EXPECT_EQ(menu_->find("tray.sync")->text, "Enable Sync");

    connection_->set({"http://127.0.0.1:9", "ws://127.0.0.1:9/ws", "t", 1});
    notifications_.clear();
    toggle();
    EXPECT_EQ(notifications_, std::vector<std::string>{"Could not change sync. Please try again."});
    EXPECT_TRUE(menu_->find("tray.sync")->enabled);
}

TEST_F(TrayFlow, AReservationTheMenuRefusesLeavesTheFlagAsItWas) {
    build();
    menu_->fail_on("tray.sync");
    toggle();
    EXPECT_EQ(logs_.matching({"Failed to reserve tray sync action"}).size(), 1u);
    EXPECT_FALSE(tray_->record->sync_busy);
    EXPECT_EQ(requests_to("GET", "/settings"), 0u);
}

// ---- menu events

TEST_F(TrayFlow, SettingsChangedKeepsTheSyncLabelInStep) {
    build();
    auto payload = [](std::string settings) {
        return json::serialize(json::object{{"settingJson", settings}, {"timestamp", 1}});
    };
    refresh_tray_sync_item(*tray_, payload(R"({"sync":{"syncEnabled":true,"x":1},"general":{}})"));
    EXPECT_EQ(menu_->find("tray.sync")->text, "Disable Sync");
    const std::string broken[] = {
        payload(R"({"general":{}})"),
        payload(R"({"sync":{}})"),
        payload(R"({"sync":{"syncEnabled":"no"}})"),
        payload(R"({"sync":{"syncEnabled":false,"syncEnabled":false}})"),
        payload("not json"),
        R"({"timestamp":1})",
        "[]",
    };
    for (const auto& p : broken) {
        logs_.clear();
        refresh_tray_sync_item(*tray_, p);
        EXPECT_EQ(menu_->find("tray.sync")->text, "Disable Sync") << p;
        EXPECT_EQ(logs_.matching({"Failed to refresh tray sync state"}).size(), 1u) << p;
    }
}

TEST_F(TrayFlow, TheMenuHandlerRoutesEveryItem) {
    build();
    app_.manage(std::make_shared<lifecycle::PendingNavigation>());
    std::vector<std::string> done;
    TrayActions actions;
    actions.show_main_window = [&] { done.emplace_back("show"); };
    actions.enter_lightweight_mode = [&] { done.emplace_back("lightweight"); };
    actions.request_full_quit = [&] { done.emplace_back("quit"); };
    actions.full_restart = [&] { done.emplace_back("restart"); };
    actions.toggle_sync = [&] { done.emplace_back("sync"); };
    actions.run_tray_update_check = [&] { done.emplace_back("update"); };
    for (const char* id :
         {"tray.sync", "tray.open", "tray.check_update", "tray.restart", "tray.lightweight",
          "tray.quit", "Tray.quit", "tray.device-sync.", "unknown"})
        handle_tray_menu_event(app_, *tray_, actions, id, {});
    EXPECT_EQ(done, (std::vector<std::string>{"sync", "show", "update", "restart", "lightweight",
                                              "quit"}));
    done.clear();
    handle_tray_menu_event(app_, *tray_, actions, "tray.settings", {});
    EXPECT_EQ(done, std::vector<std::string>{"show"});
    EXPECT_EQ(app_.state<lifecycle::PendingNavigation>()->take(), "/settings");
}

// ---- device-sync submenu

TEST_F(TrayFlow, DevicesAreListedByNameThenPeerWithTheirMarks) {
    build();
    EXPECT_EQ(device_texts(), std::vector<std::string>{"Devices unavailable (off)"});
    pair({device("p1", "beta"), device("p2", "Alpha"), device("p3", "alpha"), device("p0", "beta")},
         {{"p1", prefs(false, true)}, {"p2", prefs(false, false)}});
    ASSERT_TRUE(pass());
    EXPECT_EQ(device_texts(),
              (std::vector<std::string>{"Alpha", "alpha [x]", "beta [x]", "beta [x]"}));
    EXPECT_EQ(menu_->children("tray.devices")[2].id, "tray.device-sync.p0");
    const int rebuilds = menu_->rebuilds();

    // The same devices: updated in place, so an open menu keeps its items.
    ASSERT_TRUE(daemon_->set_data("member.preferences", json::object{{"p2", prefs(true, false)}}));
    ASSERT_TRUE(daemon_->script({{"path", "/member/p3/sync-preferences"},
                                 {"method", "GET"},
                                 {"status", 500},
                                 {"body", "x"}}));
    ASSERT_TRUE(pass());
    EXPECT_EQ(menu_->rebuilds(), rebuilds);
    EXPECT_EQ(device_texts(),
              (std::vector<std::string>{"Alpha [x]", "alpha (off)", "beta [x]", "beta [x]"}));
    EXPECT_EQ(logs_.matching({"Device sync preference unavailable"}).size(), 1u);

    // No devices, then a stopped daemon.
    ASSERT_TRUE(daemon_->clear_scripts());
    pair({});
    ASSERT_TRUE(pass());
    EXPECT_EQ(device_texts(), std::vector<std::string>{"No paired devices (off)"});
    // Still none: the placeholder stands, no new layout for the tray host.
    const int emptied = menu_->rebuilds();
    ASSERT_TRUE(pass());
    EXPECT_EQ(menu_->rebuilds(), emptied);
    ASSERT_TRUE(set_tray_language(*tray_, "ja-JP"));
    EXPECT_EQ(device_texts(), std::vector<std::string>{"ペアリング済みデバイスなし (off)"});
    ASSERT_TRUE(daemon_->terminate());
    ASSERT_TRUE(pass());
    EXPECT_EQ(device_texts(), std::vector<std::string>{"デバイスを読み込めません (off)"});
    EXPECT_EQ(logs_.matching({"Device sync menu unavailable"}).size(), 1u);
    ASSERT_TRUE(pass());
    EXPECT_EQ(menu_->rebuilds(), emptied + 1);
    EXPECT_EQ(device_texts(), std::vector<std::string>{"デバイスを読み込めません (off)"});
}

TEST_F(TrayFlow, AClickSendsOneToggleAndWaitsForTheSaveToShowIt) {
    build();
    pair({device("p1", "beta"), device("p2", "Alpha")}, {{"p2", prefs(false, false)}});
    ASSERT_TRUE(pass());
    auto notify = [this] {
        notify_sync_failure(*tray_, [this](const std::string& b) { notifications_.push_back(b); });
    };
    device_sync::handle_device_item(*tray_, *devices_, *requests_, "p2", notify);
    device_sync::handle_device_item(*tray_, *devices_, *requests_, "p2", notify);  // pending
    device_sync::handle_device_item(*tray_, *devices_, *requests_, "nobody", notify);
    EXPECT_FALSE(menu_->find("tray.device-sync.p2")->enabled);
    EXPECT_FALSE(menu_->find("tray.device-sync.p2")->checked);
    auto first = requests_->try_receive();
    ASSERT_TRUE(first && first->peer_id);
    EXPECT_EQ(*first->peer_id, "p2");
    EXPECT_TRUE(first->wanted);
    EXPECT_FALSE(requests_->try_receive());

    // The task saves it and renders with the peer completed; the broadcast names the peer.
    std::vector<std::string> broadcasts;
    zq_desktop::task_registry::CancellationToken token;
    device_sync::TaskDeps deps;
    deps.connection = connection_;
    deps.token = token;
    deps.period = std::chrono::hours(1);
    deps.render = [this](std::optional<std::string> peer, std::optional<std::vector<Entry>> entries)
        -> asio::awaitable<zq::Status<std::string>> {
        co_return device_sync::render_device_sync_items(*devices_, peer, entries);
    };
    deps.broadcast = [&](const std::string& peer) {
        broadcasts.push_back(peer);
        token.cancel();  // one save is enough for this test
    };
    deps.notify_failure = [&] { token.cancel(); };
    ASSERT_TRUE(requests_->send({std::string("p2"), true}));
    run(device_sync::run_device_sync_menu(deps, requests_));
    EXPECT_EQ(broadcasts, std::vector<std::string>{"p2"});
    for (const auto& line : logs_.matching({"Failed to save device sync switch"}))
        ADD_FAILURE() << line;
    auto body = last_body("PATCH", "/member/p2/sync-preferences");
    EXPECT_EQ(
        json::serialize(body),
        R"({"sendEnabled":true,"receiveEnabled":true,"sendContentTypes":null,"receiveContentTypes":null})");
    EXPECT_TRUE(menu_->find("tray.device-sync.p2")->enabled);
    EXPECT_TRUE(menu_->find("tray.device-sync.p2")->checked);

    // Once the task is gone a click re-enables the item and reports the failure.
    requests_->close();
    device_sync::handle_device_item(*tray_, *devices_, *requests_, "p1", notify);
    EXPECT_TRUE(menu_->find("tray.device-sync.p1")->enabled);
    EXPECT_EQ(notifications_, std::vector<std::string>{"Could not change sync. Please try again."});
    EXPECT_EQ(logs_.matching({"Failed to handle device sync menu action"}).size(), 1u);
    EXPECT_FALSE(device_sync::request_device_sync_refresh(*requests_));
    EXPECT_EQ(logs_.matching({"Device sync menu refresh unavailable"}).size(), 1u);
}

TEST(DeviceSyncPeriod, PassesFallOnTheWallClocksMarks) {
    using std::chrono::milliseconds;
    const auto at = [](long long ms) {
        return std::chrono::system_clock::time_point(milliseconds(ms));
    };
    const struct {
        long long now_ms;
        long long left_ms;
    } cases[] = {
        {1'767'268'803'000, 7'000},   // 3 s past a mark
        {1'767'268'800'000, 10'000},  // on a mark: the next one
        {1'767'268'808'999, 1'001},
        {1'767'268'809'500, 10'500},  // too close: a clock set back must not pass twice
        {-3'000, 3'000},              // before the epoch
    };
    for (const auto& c : cases)
        EXPECT_EQ(device_sync::until_next_mark(at(c.now_ms), milliseconds(10'000)).count(),
                  c.left_ms)
            << c.now_ms;
}

TEST_F(TrayFlow, TheDeviceTaskRunsWithoutAnIconAndEndsWhenCancelled) {
    // No icon: the state still follows the daemon, nothing touches a menu.
    auto devices = std::make_shared<device_sync::DeviceSyncMenuState>();
    devices->locale = "en-US";
    auto requests = std::make_shared<device_sync::DeviceSyncRequests>(io_.get_executor());
    pair({device("p1", "Phone")});
    zq_desktop::task_registry::CancellationToken token;
    device_sync::TaskDeps deps;
    deps.connection = connection_;
    deps.token = token;
    deps.period = std::chrono::hours(1);
    std::promise<void> rendered;
    deps.render =
        [&](std::optional<std::string> peer,
            std::optional<std::vector<Entry>> entries) -> asio::awaitable<zq::Status<std::string>> {
        auto done = device_sync::render_device_sync_items(*devices, peer, entries);
        rendered.set_value();
        co_return done;
    };
    auto task =
        asio::co_spawn(io_, device_sync::run_device_sync_menu(deps, requests), asio::use_future);
    rendered.get_future().wait();  // the first tick renders at once
    token.cancel();
    ASSERT_EQ(task.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::lock_guard lock(devices->mutex);
    ASSERT_EQ(devices->items.size(), 1u);
    EXPECT_EQ(devices->items[0], (Entry{"p1", "Phone", SyncState::On}));
    EXPECT_FALSE(devices->unavailable);
}

}  // namespace
}  // namespace zq_shell::tray
