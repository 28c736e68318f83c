// The updater window, the preference commands, the skipped-version file and the install kinds.

#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fstream>
#include <iterator>
#include <zq_daemon_client/connection.hpp>
#include <zq_testing/temp_folder.hpp>

#include "fixture.hpp"
#include "updater/notify_gate.hpp"
#include "updater/tray_check.hpp"

namespace zq_shell::updater::testing {
namespace {

namespace zu = zq_shell::updater;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using UpdaterWindow = UpdaterFixture;

TEST_F(UpdaterWindow, OpeningTwiceGivesOneWindowBroughtToTheFront) {
    ASSERT_TRUE(call("open_updater_window").ok);
    auto window = backend().find("updater");
    ASSERT_TRUE(window);
    const auto& d = window->definition;
    EXPECT_EQ(d.url, "updater.html");
    EXPECT_EQ(d.title, "Software Update");
    EXPECT_EQ(d.width, 520.0);
    EXPECT_EQ(d.height, 420.0);
    EXPECT_FALSE(d.resizable);
    EXPECT_TRUE(d.center);
    EXPECT_TRUE(d.visible);
    EXPECT_TRUE(d.focus);

    app().get_window("updater")->minimize();
    window->calls.clear();
    ASSERT_TRUE(call("open_updater_window").ok);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
    std::size_t updaters = 0;
    for (const auto& w : app().windows()) updaters += w.label() == "updater";
    EXPECT_EQ(updaters, 1u);
}

TEST_F(UpdaterWindow, TheDevelopmentOpenerAlwaysRefuses) {
    auto reply = call("dev_open_updater_window");
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "dev_open_updater_window is only available in debug builds");
    EXPECT_FALSE(backend().find("updater"));
}

class Preferences : public UpdaterFixture {
  protected:
    void SetUp() override {
        version_ = "1.2.0-beta.3";
        UpdaterFixture::SetUp();
        auto started = fake_daemon::testing::FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon_ = std::move(*started);
        connection_->set({daemon_->base_url(), daemon_->ws_url(), daemon_->token(),
                          static_cast<std::uint32_t>(::getpid())});
        app().manage(connection_);
        zu::NotifyStores stores;
        stores.skipped_path = folder_.path() / "nested" / "skipped_version.json";
        stores.last_notified_path = folder_.path() / "last_notified_update.json";
        stores.throttle_path = folder_.path() / "update_prompt_throttle.json";
        notify_ = std::make_shared<zu::NotifyContext>(std::move(stores), nullptr, nullptr);
    }
    const std::filesystem::path& skipped_path() const { return notify_->skipped.path(); }
    void mount_notify() { app().manage(notify_); }

    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon_;
    std::shared_ptr<zq_daemon_client::DaemonConnectionState> connection_ =
        zq_daemon_client::DaemonConnectionState::create();
    zq_testing::TempFolder folder_;
    std::shared_ptr<zu::NotifyContext> notify_;
};

TEST_F(Preferences, AutoDownloadIsTheDaemonsSetting) {
    ASSERT_TRUE(call("set_auto_download_update", {{"enabled", true}}).ok);
    auto settings = daemon_->data("settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->at("general").at("autoDownloadUpdate"), true);
    auto read = call("get_auto_download_update");
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.value, true);

    daemon_->kill_hard();
    auto unreachable = call("get_auto_download_update");
    ASSERT_FALSE(unreachable.ok);
    EXPECT_TRUE(
        std::string(unreachable.value.as_string()).starts_with("failed to load settings: "));
    auto unsaved = call("set_auto_download_update", {{"enabled", false}});
    EXPECT_TRUE(std::string(unsaved.value.as_string()).starts_with("failed to save settings: "));
}

TEST_F(Preferences, SkipsAreFiledPerChannelAndWrittenWhole) {
    auto missing = call("skip_version", {{"version", "1.3.0"}});
    ASSERT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, "notify context is not initialized");

    mount_notify();
    auto settings = daemon_->data("settings");
    settings->as_object()["general"].as_object()["updateChannel"] = "rc";
    ASSERT_TRUE(daemon_->set_data("settings", *settings));
    ASSERT_TRUE(call("skip_version", {{"version", "2.0.0-rc.1"}}).ok);
    ASSERT_TRUE(call("skip_version", {{"version", "2.0.0-rc.2"}}).ok);
    EXPECT_EQ(read_file(skipped_path()), "{\n  \"rc\": \"2.0.0-rc.2\"\n}");

    // The daemon cannot answer: the version's own channel ("beta" for 1.2.0-beta.3).
    daemon_->kill_hard();
    ASSERT_TRUE(call("skip_version", {{"version", ""}}).ok);
    EXPECT_EQ(read_file(skipped_path()), "{\n  \"beta\": \"\",\n  \"rc\": \"2.0.0-rc.2\"\n}");
    EXPECT_EQ(zu::parse_version_map(read_file(skipped_path())).value(),
              (zu::VersionMap{{"beta", ""}, {"rc", "2.0.0-rc.2"}}));
}

TEST_F(Preferences, AFailedWriteKeepsTheSkipInMemory) {
    mount_notify();
    // A folder where the file should be: the write fails whoever runs the test.
    std::filesystem::create_directories(skipped_path());
    auto reply = call("skip_version", {{"version", "1.3.0"}});
    ASSERT_FALSE(reply.ok);
    EXPECT_TRUE(
        std::string(reply.value.as_string()).starts_with("failed to persist skipped version: "));
    EXPECT_TRUE(notify_->skipped.holds("beta", "1.3.0"));
}

// A skip whose file the next start would refuse is not written: the file keeps the skips it
// held, and this one holds until the shell stops.
TEST_F(Preferences, ASkipTooLargeForItsFileIsKeptInMemoryOnly) {
    mount_notify();
    ASSERT_TRUE(call("skip_version", {{"version", "1.3.0"}}).ok);
    const auto before = read_file(skipped_path());
    const std::string huge(100'000, '9');
    auto reply = call("skip_version", {{"version", huge}});
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(std::string(reply.value.as_string()),
              "failed to persist skipped version: 100016 bytes, larger than the 65536 bytes its "
              "reader takes: " +
                  skipped_path().string());
    EXPECT_EQ(read_file(skipped_path()), before);
    EXPECT_TRUE(notify_->skipped.holds("beta", huge));

    ASSERT_TRUE(call("skip_version", {{"version", ""}}).ok);
    EXPECT_EQ(read_file(skipped_path()), "{\n  \"beta\": \"\"\n}");
}

TEST(InstallKinds, FirstMatchDecides) {
    using K = InstallKind;
    struct Case {
        bool portable, appimage, exe, dpkg, rpm;
        K kind;
    };
    const Case cases[] = {
        {true, true, true, true, true, K::WindowsPortable},
        {false, true, true, true, true, K::AppImage},
        {false, false, true, true, true, K::Deb},
        {false, false, true, false, true, K::Rpm},
        {false, false, true, false, false, K::WindowsPortable},
        {false, false, false, true, true, K::Unknown},
    };
    for (const auto& c : cases) {
        InstallKindProbe probe;
        std::filesystem::path exe = "/usr/bin/morvessa";
        std::vector<std::filesystem::path> asked;
        probe.portable_data_dir = [&]() -> std::optional<std::filesystem::path> {
            if (c.portable) return "/opt/m/data";
            return std::nullopt;
        };
        probe.running_appimage = [&]() -> std::optional<std::filesystem::path> {
            if (c.appimage) return "/home/u/Morvessa.AppImage";
            return std::nullopt;
        };
        probe.executable = [&]() -> std::optional<std::filesystem::path> {
            if (c.exe) return exe;
            return std::nullopt;
        };
        probe.dpkg_lists = [&](const std::filesystem::path& p) {
            asked.push_back(p);
            return c.dpkg;
        };
        probe.rpm_owns = [&](const std::filesystem::path&) { return c.rpm; };
        EXPECT_EQ(detect_install_kind_with(probe), c.kind) << install_kind_name(c.kind);
        for (const auto& p : asked) EXPECT_EQ(p, exe);
    }
    EXPECT_EQ(install_kind_name(K::WindowsPortable), "windowsportable");
}

TEST_F(UpdaterWindow, InstallKindCommandAnswersTheKind) {
    auto reply = call("get_install_kind");
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.value, "appimage");
}

class TrayCheck : public UpdaterFixture {
  protected:
    void SetUp() override {
        version_ = "2.0.0-beta.3";
        UpdaterFixture::SetUp();
        auto hooks = app().state<UpdaterHooks>();
        hooks->notify_if_new_version = [this](std::string version, UpdateChannel channel,
                                              InstallKind,
                                              bool manual) -> boost::asio::awaitable<bool> {
            notified_.push_back(version + "/" + std::string(channel_name(channel)) +
                                (manual ? "/manual" : "/automatic"));
            co_return true;
        };
    }
    void run_check() {
        boost::asio::io_context io;
        auto done =
            boost::asio::co_spawn(io, run_tray_update_check(app()), boost::asio::use_future);
        io.run();
        done.get();
        backend().drain();
    }
    std::vector<std::string> notified_;
};

TEST_F(TrayCheck, AFoundVersionGoesToTheGateAsAManualCheck) {
    // A daemon that cannot be reached: the beta channel of the version, after one warning.
    auto connection = zq_daemon_client::DaemonConnectionState::create();
    connection->set({"http://127.0.0.1:9", "ws://127.0.0.1:9/ws", "token", 1});
    app().manage(connection);
    app().manage(std::make_shared<zu::NotifyContext>(zu::NotifyStores{}, nullptr, nullptr));
    publish({{"channel", "beta"}, {"version", "2.0.0-beta.4"}});
    last_check_->unix_secs = 1;
    run_check();
    EXPECT_EQ(notified_, (std::vector<std::string>{"2.0.0-beta.4/beta/manual"}));
    EXPECT_EQ(logs_.count("failed to load settings; falling back to version-detected channel"), 1u);
    EXPECT_GT(last_check_->unix_secs.load(), 1u);
    auto check = std::get<CheckPerformed>(reports().back());
    EXPECT_EQ(check.source, "manual");
    EXPECT_EQ(check.outcome, "available");
    EXPECT_EQ(events("update-available").size(), 1u);

    // Nothing new: nothing for the gate, "up_to_date" for analytics.
    server_.control("/reset");
    publish({{"channel", "beta"}, {"version", "2.0.0-beta.3"}});
    run_check();
    EXPECT_EQ(notified_.size(), 1u);
    EXPECT_EQ(std::get<CheckPerformed>(reports().back()).outcome, "up_to_date");
}

TEST_F(TrayCheck, WithoutTheGateOrThePendingStateItSaysWhy) {
    publish({{"channel", "beta"}, {"version", "2.0.0-beta.4"}});
    run_check();  // no NotifyContext registered
    EXPECT_TRUE(notified_.empty());
    EXPECT_TRUE(logs_.logged({"NotifyContext not mounted; tray check found update but cannot"}));
    EXPECT_EQ(std::get<CheckPerformed>(reports().back()).outcome, "available");

    zq_shell::testing::CommandHarness bare;
    bare.app().manage(std::make_shared<ShellAppRuntime>(ShellAppRuntime::Core{}));
    boost::asio::io_context io;
    auto done =
        boost::asio::co_spawn(io, run_tray_update_check(bare.app()), boost::asio::use_future);
    io.run();
    done.get();
    EXPECT_TRUE(logs_.logged({"PendingUpdate not mounted; aborting tray-initiated update check"}));
}

}  // namespace
}  // namespace zq_shell::updater::testing
