// Installing: the refusals, the daemon stop, the cached and the one-go paths, and what survives a
// failure. The daemon is the stand-in, the image a real file (the tests run as root, so a write
// failure is injected rather than provoked with file modes).

#include <sys/stat.h>
#include <unistd.h>

#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fstream>
#include <iterator>
#include <zq_daemon_process/process.hpp>
#include <zq_testing/appimage.hpp>
#include <zq_testing/read_only_mount.hpp>
#include <zq_testing/temp_folder.hpp>
#include <zq_webview/updater/updater.hpp>

#include "fixture.hpp"
#include "lifecycle_harness.hpp"
#include "updater/install.hpp"

namespace zq_shell::updater::testing {
namespace {

namespace proc = zq_daemon_process;

// The install writes on the runtime's worker threads, which keep the mount namespace they started
// in: enter our own while the program loads, before any of them, so that they see the read-only
// folder a test mounts.
const std::string kMountNamespace = zq_testing::enter_own_mount_namespace();

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Installing : public UpdaterFixture {
  protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        image_ = folder_.path() / "Morvessa.AppImage";
        std::ofstream(image_) << "old image";
        ::chmod(image_.c_str(), 0751);
        facility_->install = [this](std::span<const std::uint8_t> package) {
            ++installs_;
            return zq_webview::updater::install_appimage(package, image_, io_);
        };
        facility_->check_writable = [this] {
            return zq_webview::updater::check_image_folder_writable(image_);
        };
        facility_->restart = [this]() -> boost::asio::awaitable<zq::Status<std::string>> {
            ++restarts_;
            co_return restart_result_;
        };
        use_stop_record(std::nullopt);
    }

    // The daemon's process record as the stop reads it; none: no record at all.
    void use_stop_record(std::optional<std::filesystem::path> pid_file) {
        auto ops = std::make_shared<DaemonStopOps>(system_daemon_stop_ops());
        ops->read_pid_metadata =
            [pid_file]() -> zq::Result<std::optional<proc::DaemonPidMetadata>, std::string> {
            if (!pid_file) return std::optional<proc::DaemonPidMetadata>{};
            auto meta = proc::read_pid_metadata_at(*pid_file);
            if (!meta) return zq::fail(meta.error().message());
            return *meta;
        };
        ops->clock = clock_;
        stop_ = ops;
        app().manage(ops);  // the first registration holds; later ones change the shared copy
        if (auto registered = app().state<DaemonStopOps>(); registered != ops) *registered = *ops;
    }

    zq_shell::testing::Reply install(json::value channel = "__CHANNEL__:7") {
        return call("install_update", {{"onEvent", channel}});
    }
    std::vector<std::string> channel_messages() {
        std::vector<std::string> out;
        for (const auto& m : events("channel://7")) out.push_back(json::serialize(m));
        return out;
    }

    zq_testing::TempFolder folder_;
    std::filesystem::path image_;
    zq_webview::updater::InstallIo io_;
    int installs_ = 0;
    int restarts_ = 0;
    zq::Status<std::string> restart_result_ = zq::ok();
    std::shared_ptr<lifecycle_test::VirtualClock> clock_ =
        std::make_shared<lifecycle_test::VirtualClock>();
    std::shared_ptr<DaemonStopOps> stop_;
};

TEST_F(Installing, RefusalsTouchNothing) {
    auto none = install();
    ASSERT_FALSE(none.ok);
    EXPECT_EQ(none.value, "updater: no pending update");
    EXPECT_TRUE(channel_messages().empty());

    find("1.1.0");
    facility_->install_kind = [] { return InstallKind::Deb; };
    auto refused = install();
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.value,
              "updater: this installation cannot update itself; download the new version from "
              "the release page");
    EXPECT_EQ(phase(), "available");
    EXPECT_EQ(installs_, 0);

    auto malformed = install("channel-7");
    ASSERT_FALSE(malformed.ok);
    EXPECT_EQ(malformed.value,
              "invalid args `onEvent` for command `install_update`: malformed channel reference, "
              "expected \"__CHANNEL__:<id>\"");
    EXPECT_EQ(phase(), "available");
}

TEST_F(Installing, CachedBytesInstallWithThreeMessagesAndOneBroadcast) {
    find("1.1.0", "stable", {{"size", 3000}});
    ASSERT_TRUE(call("download_update").ok);
    backend().drain();
    const auto before = events("update-download-progress").size();

    auto reply = install();
    ASSERT_TRUE(reply.ok) << json::serialize(reply.value);
    EXPECT_EQ(channel_messages(),
              (std::vector<std::string>{R"({"event":"Started","data":{"contentLength":3000}})",
                                        R"({"event":"Progress","data":{"chunkLength":3000}})",
                                        R"({"event":"Finished"})"}));
    // Only the calling window hears its channel.
    EXPECT_TRUE(events("channel://7", "updater").empty());
    auto broadcast = events("update-download-progress");
    ASSERT_EQ(broadcast.size(), before + 1);
    EXPECT_EQ(json::serialize(broadcast.back()), R"({"event":"Finished"})");

    EXPECT_EQ(read_file(image_).size(), 3000u);
    struct stat st {};
    ASSERT_EQ(::stat(image_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(restarts_, 1);
    EXPECT_EQ(phase(), "idle");
    EXPECT_TRUE(logs_.logged({"pre-update: daemon stop complete", "false"}));
}

TEST_F(Installing, AFailedWriteLeavesTheOldImageAndTheUpdateReady) {
    find("1.1.0");
    ASSERT_TRUE(call("download_update").ok);
    io_.write = [](int, const void*, std::size_t) -> long {
        errno = ENOSPC;
        return -1;
    };
    auto reply = install();
    ASSERT_FALSE(reply.ok);
    EXPECT_NE(std::string(reply.value.as_string()).find("No space left"), std::string::npos);
    EXPECT_EQ(read_file(image_), "old image");
    EXPECT_EQ(phase(), "ready");
    EXPECT_EQ(restarts_, 0);
    auto messages = channel_messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(),
              json::serialize(json::object{{"event", "Failed"},
                                           {"data", json::object{{"error", reply.value}}}}));

    // The restored update installs again without a download.
    io_.write = {};
    ASSERT_TRUE(install().ok);
    EXPECT_EQ(installs_, 2);
    EXPECT_EQ(restarts_, 1);
}

TEST_F(Installing, WithoutADownloadItDownloadsAndInstallsInOneGo) {
    auto path = publish({{"channel", "stable"}, {"version", "1.1.0"}, {"size", 2000}})
                    .at("packagePath")
                    .as_string();
    script({{"path", path}, {"contentLength", "none"}});
    ASSERT_TRUE(call("check_for_update").ok);
    const auto before = events("update-download-progress").size();
    ASSERT_TRUE(install().ok);
    auto messages = channel_messages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages.front(), R"({"event":"Started","data":{"contentLength":null}})");
    EXPECT_EQ(messages.back(), R"({"event":"Finished"})");
    EXPECT_EQ(events("update-download-progress").size(), before);  // nothing broadcast
    EXPECT_EQ(read_file(image_).size(), 2000u);
    EXPECT_EQ(restarts_, 1);

    // A failing one-go install puts the release back.
    server_.control("/reset");
    publish({{"channel", "stable"}, {"version", "1.2.0"}, {"badSignature", true}});
    ASSERT_TRUE(call("check_for_update").ok);
    auto failed = install();
    ASSERT_FALSE(failed.ok);
    EXPECT_EQ(phase(), "available");
    EXPECT_EQ(channel_messages().back(),
              json::serialize(json::object{{"event", "Failed"},
                                           {"data", json::object{{"error", failed.value}}}}));
}

TEST_F(Installing, ARunningStandaloneDaemonIsStoppedFirst) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    use_stop_record((*daemon)->data_dir() / ".daemon-pid");
    const auto pid = static_cast<std::uint32_t>((*daemon)->pid());
    // The stand-in is our child: reap it as soon as it ends so it does not linger as a zombie.
    stop_->is_alive = [pid](std::uint32_t asked) {
        int status = 0;
        if (asked == pid) ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
        return proc::is_process_alive(asked);
    };
    // The stand-in really has to end, so this wait runs on real time (it ends within moments).
    stop_->clock = zq_desktop::daemon_probe::steady_wait_clock();
    *app().state<DaemonStopOps>() = *stop_;
    find("1.1.0");
    auto reply = install();
    ASSERT_TRUE(reply.ok) << json::serialize(reply.value);
    EXPECT_FALSE(proc::is_process_alive(pid));
    EXPECT_TRUE(logs_.logged({"pre-update: daemon stopped"}));
    EXPECT_TRUE(logs_.logged({"pre-update: daemon stop complete", "true"}));
    EXPECT_EQ(restarts_, 1);
}

TEST_F(Installing, AnInProcessDaemonIsNeverSignalled) {
    auto daemon =
        fake_daemon::testing::FakeDaemonProcess::start({.args = {"--pid-mode", "in_process"}});
    ASSERT_TRUE(daemon) << daemon.error();
    use_stop_record((*daemon)->data_dir() / ".daemon-pid");
    stop_->is_alive = proc::is_process_alive;
    int signalled = 0;
    stop_->terminate = [&](std::uint32_t) -> zq::Status<std::string> {
        ++signalled;
        return zq::ok();
    };
    *app().state<DaemonStopOps>() = *stop_;
    find("1.1.0");
    ASSERT_TRUE(install().ok);
    EXPECT_EQ(signalled, 0);
    EXPECT_TRUE(proc::is_process_alive(static_cast<std::uint32_t>((*daemon)->pid())));
    EXPECT_TRUE(logs_.logged({"pre-update: in-process daemon"}));
}

// A stand-in that ignores SIGTERM, stopped through the real process calls; SIGKILL is counted
// and, once sent, the wait for the stand-in reaps it (it is our child), so the two seconds of
// virtual time after it never outrun its real end.
class StoppingAStubbornDaemon : public Installing {
  protected:
    void SetUp() override {
        Installing::SetUp();
        auto started =
            fake_daemon::testing::FakeDaemonProcess::start({.args = {"--ignore-sigterm"}});
        ASSERT_TRUE(started) << started.error();
        daemon_ = std::move(*started);
        use_stop_record(daemon_->data_dir() / ".daemon-pid");
        pid_ = static_cast<std::uint32_t>(daemon_->pid());
        stop_->is_alive = [this](std::uint32_t asked) {
            int status = 0;
            if (asked == pid_ && kills_ > 0) ::waitpid(static_cast<pid_t>(pid_), &status, 0);
            return proc::is_process_alive(asked);
        };
        stop_->kill = [this](std::uint32_t pid) {
            ++kills_;
            return proc::kill_process(pid);
        };
        *app().state<DaemonStopOps>() = *stop_;
    }
    void TearDown() override {
        if (daemon_) daemon_->kill_hard();
        Installing::TearDown();
    }

    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon_;
    std::uint32_t pid_ = 0;
    int kills_ = 0;
};

TEST_F(StoppingAStubbornDaemon, ItIsKilledAfterTenSecondsAndTheInstallGoesOn) {
    find("1.1.0");
    auto reply = install();
    ASSERT_TRUE(reply.ok) << json::serialize(reply.value);
    EXPECT_EQ(kills_, 1);
    EXPECT_FALSE(proc::is_process_alive(pid_));
    EXPECT_GE(clock_->elapsed(), std::chrono::milliseconds(10000));
    EXPECT_LT(clock_->elapsed(), std::chrono::milliseconds(12000));
    EXPECT_TRUE(logs_.logged({"pre-update: daemon ignored the stop request; killing it"}));
    EXPECT_TRUE(logs_.logged({"pre-update: daemon stop complete", "true"}));
    EXPECT_EQ(installs_, 1);
    EXPECT_EQ(restarts_, 1);
}

TEST_F(StoppingAStubbornDaemon, OneThatOutlivesTheKillAbortsAfterTwelveSecondsAndDropsTheUpdate) {
    stop_->kill = [this](std::uint32_t) -> zq::Status<std::string> {
        ++kills_;
        return zq::ok();  // as if the process stuck in the kernel
    };
    stop_->is_alive = proc::is_process_alive;
    *app().state<DaemonStopOps>() = *stop_;
    const auto pid = std::to_string(pid_);
    find("1.1.0");
    auto reply = install();
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.as_string(), "pre-update: failed to stop daemon pid " + pid +
                                           ": daemon pid " + pid +
                                           " did not exit within 10000ms after TerminateProcess");
    EXPECT_EQ(kills_, 1);
    EXPECT_GE(clock_->elapsed(), std::chrono::milliseconds(12000));
    EXPECT_LT(clock_->elapsed(), std::chrono::milliseconds(12100));
    EXPECT_EQ(phase(), "idle");
    EXPECT_EQ(installs_, 0);
    EXPECT_TRUE(logs_.logged({"pre-update: daemon still running, aborting"}));
}

constexpr const char* kForeignPackage =
    "updater: the package cannot run on this machine: it is built for another architecture";

// What must hold before the daemon is stopped: a package that runs here (checked before the stop
// when it is downloaded already, after the download otherwise) and a folder that takes the new
// image. A failure leaves the daemon running and the update offered as it was.
class InstallingBesideALiveDaemon : public Installing {
  protected:
    void SetUp() override {
        Installing::SetUp();
        auto started = fake_daemon::testing::FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon_ = std::move(*started);
        use_stop_record(daemon_->data_dir() / ".daemon-pid");
        stop_->is_alive = proc::is_process_alive;
        stop_->terminate = [this](std::uint32_t) -> zq::Status<std::string> {
            ++terminations_;
            return zq::fail(std::string("no such process: as good as stopped"));
        };
        *app().state<DaemonStopOps>() = *stop_;
    }
    void expect_nothing_stopped_or_replaced(const std::string& error) {
        EXPECT_EQ(terminations_, 0);
        EXPECT_TRUE(proc::is_process_alive(static_cast<std::uint32_t>(daemon_->pid())));
        EXPECT_FALSE(logs_.logged({"pre-update: daemon stop complete"}));
        EXPECT_EQ(read_file(image_), "old image");
        EXPECT_EQ(installs_, 0);
        EXPECT_EQ(restarts_, 0);
        EXPECT_EQ(channel_messages().back(),
                  json::serialize(
                      json::object{{"event", "Failed"}, {"data", json::object{{"error", error}}}}));
    }

    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon_;
    int terminations_ = 0;
};

TEST_F(InstallingBesideALiveDaemon, ADownloadedPackageForAnotherMachineChangesNothing) {
    find("1.1.0", "stable", {{"machine", zq_testing::foreign_elf_machine()}});
    ASSERT_TRUE(call("download_update").ok);
    ASSERT_EQ(phase(), "ready");
    auto reply = install();
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.as_string(), kForeignPackage);
    EXPECT_EQ(phase(), "ready");
    expect_nothing_stopped_or_replaced(std::string(reply.value.as_string()));
}

TEST_F(InstallingBesideALiveDaemon, AFolderThatTakesNoFileChangesNothing) {
    zq_testing::ReadOnlyMount read_only(folder_.path());
    if (!read_only.failure().empty()) GTEST_SKIP() << read_only.failure();
    for (const bool downloaded : {false, true}) {
        SCOPED_TRACE(downloaded ? "downloaded" : "not downloaded");
        find(downloaded ? "1.2.0" : "1.1.0");
        if (downloaded) {
            ASSERT_TRUE(call("download_update").ok);
        }
        auto reply = install();
        ASSERT_FALSE(reply.ok);
        EXPECT_EQ(reply.value.as_string(),
                  "updater: could not replace Morvessa.AppImage: cannot write in " +
                      folder_.path().string() + ": Read-only file system");
        EXPECT_EQ(phase(), downloaded ? "ready" : "available");
        expect_nothing_stopped_or_replaced(std::string(reply.value.as_string()));
    }
}

TEST_F(Installing, APackageForAnotherMachineFoundOnlyByTheDownloadStaysAvailable) {
    find("1.1.0", "stable", {{"machine", zq_testing::foreign_elf_machine()}});
    auto reply = install();
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.as_string(), kForeignPackage);
    EXPECT_EQ(phase(), "available");
    EXPECT_EQ(read_file(image_), "old image");
    EXPECT_EQ(installs_, 0);
    EXPECT_EQ(restarts_, 0);
    EXPECT_EQ(channel_messages().back(),
              json::serialize(json::object{{"event", "Failed"},
                                           {"data", json::object{{"error", reply.value}}}}));
}

TEST_F(Installing, ANewVersionThatDidNotStartIsReportedAndOfferedAgain) {
    find("1.1.0");
    ASSERT_TRUE(call("download_update").ok);
    restart_result_ =
        zq::fail(std::string("could not start /x/Morvessa.AppImage: exec: Exec "
                             "format error"));
    auto reply = install();
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.as_string(),
              "could not start /x/Morvessa.AppImage: exec: Exec format error");
    EXPECT_EQ(restarts_, 1);
    EXPECT_EQ(phase(), "ready");
    EXPECT_TRUE(logs_.logged({"installed update did not start", "Exec format error"}));
    EXPECT_EQ(channel_messages().back(),
              json::serialize(json::object{{"event", "Failed"},
                                           {"data", json::object{{"error", reply.value}}}}));

    restart_result_ = zq::ok();
    ASSERT_TRUE(install().ok);
    EXPECT_EQ(restarts_, 2);
}

TEST_F(Installing, AStaleRecordOrAnUnreadableOneDecideBeforeAnyInstall) {
    zq_testing::TempFolder records;
    auto pid_file = records.path() / ".daemon-pid";
    std::ofstream(pid_file) << R"({"pid":999999,"mode":"standalone","startedAtMs":1})";
    use_stop_record(pid_file);
    *app().state<DaemonStopOps>() = *stop_;
    find("1.1.0");
    ASSERT_TRUE(install().ok);
    EXPECT_TRUE(logs_.logged({"pre-update: daemon PID stale", "process is not running"}));

    std::ofstream(pid_file, std::ios::trunc) << "{not json";
    find("1.2.0");
    auto reply = install();
    ASSERT_FALSE(reply.ok);
    EXPECT_TRUE(std::string(reply.value.as_string())
                    .starts_with("pre-update: failed to read daemon pid metadata: "));
    EXPECT_EQ(phase(), "idle");
}

}  // namespace
}  // namespace zq_shell::updater::testing
