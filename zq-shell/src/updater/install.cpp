#include "updater/install.hpp"

#include <utility>
#include <zq_daemon_process/process.hpp>
#include <zq_observability/log.hpp>

namespace zq_shell::updater {

namespace log = zq_observability::log;
namespace proc = zq_daemon_process;

namespace {

constexpr std::string_view kTarget = "zq_shell::commands::updater";
constexpr std::string_view kProbeTarget = "zq_desktop::daemon_probe";
constexpr std::string_view kProcessTarget = "zq_daemon_process::win_process";

using commands::updater::DownloadFailed;
using commands::updater::DownloadFinished;
using commands::updater::DownloadProgress;
using commands::updater::DownloadStarted;

// SIGTERM, then up to ten seconds for the process to go. A pid that can no longer be signalled
// because it is gone counts as stopped.
boost::asio::awaitable<zq::Status<std::string>> terminate_and_wait(const DaemonStopOps& ops,
                                                                   std::uint32_t pid) {
    if (pid == 0) co_return zq::fail(std::string("refusing to terminate pid 0"));
    auto sent = ops.terminate(pid);
    if (!sent) {
        if (sent.error().find("no such process") != std::string::npos) co_return zq::ok();
        log::debug(kProcessTarget,
                   "TerminateProcess returned an error; falling through to the wait",
                   {{"pid", pid}, {"error", sent.error()}});
    }
    const auto deadline = ops.clock->now() + kDaemonExitWait;
    while (ops.is_alive(pid)) {
        if (ops.clock->now() >= deadline)
            co_return zq::fail("daemon pid " + std::to_string(pid) + " did not exit within " +
                               std::to_string(kDaemonExitWait.count()) +
                               "ms after TerminateProcess");
        co_await ops.clock->sleep(ops.poll_interval);
    }
    co_return zq::ok();
}

boost::asio::awaitable<void> run_blocking(const BlockingRunner& runner, std::function<void()> fn) {
    if (runner) {
        co_await runner(std::move(fn));
    } else {
        fn();
    }
}

}  // namespace

DaemonStopOps system_daemon_stop_ops() {
    DaemonStopOps ops;
    ops.read_pid_metadata =
        []() -> zq::Result<std::optional<proc::DaemonPidMetadata>, std::string> {
        auto meta = proc::read_pid_metadata();
        if (!meta) return zq::fail(meta.error().message());
        return *meta;
    };
    ops.is_alive = proc::is_daemon_process_alive;
    ops.terminate = proc::terminate_process;
    ops.clock = zq_desktop::daemon_probe::steady_wait_clock();
    return ops;
}

boost::asio::awaitable<zq::Result<bool, std::string>> stop_daemon_for_update(
    const DaemonStopOps& ops) {
    auto meta = ops.read_pid_metadata();
    if (!meta)
        co_return zq::fail("pre-update: failed to read daemon pid metadata: " + meta.error());
    if (!*meta) co_return false;
    const auto pid = (*meta)->pid;
    if (!ops.is_alive(pid)) {
        log::info(kProbeTarget, "pre-update: daemon PID stale",
                  {{"pid", pid}, {"reason", "process is not running"}});
        co_return false;
    }
    if ((*meta)->mode == proc::DaemonMode::InProcess) {
        log::info(kProbeTarget, "pre-update: in-process daemon — skipping", {{"pid", pid}});
        co_return false;
    }
    auto terminated = co_await terminate_and_wait(ops, pid);
    if (!terminated)
        co_return zq::fail("pre-update: failed to stop daemon pid " + std::to_string(pid) + ": " +
                           terminated.error());
    log::info(kProbeTarget, "pre-update: daemon stopped", {{"pid", pid}});
    co_return true;
}

boost::asio::awaitable<std::optional<std::string>> do_install_update(InstallRun run) {
    // Only an AppImage can put a new version in its own place; anything else would stop the
    // daemon for nothing.
    if (run.kind != InstallKind::AppImage) co_return std::string(kCannotSelfUpdate);

    PendingState taken;
    {
        auto lock = lock_pending_state(*run.pending);
        if (!lock) co_return lock.error();
        auto& state = **lock;
        if (std::holds_alternative<PendingNone>(state))
            co_return std::string("updater: no pending update");
        if (std::holds_alternative<PendingDownloading>(state))
            co_return std::string("updater: download in progress; wait or cancel first");
        taken = std::exchange(state, PendingNone{});
    }

    auto stopped = co_await stop_daemon_for_update(run.stop);
    if (!stopped) {
        log::error(kTarget, "pre-update: daemon still running, aborting",
                   {{"error", stopped.error()}});
        co_return stopped.error();
    }
    log::info(kTarget, "pre-update: daemon stop complete", {{"stopped", *stopped}});

    const auto& facility = *run.facility;
    // Puts the update back unless something else took the slot meanwhile, then tells the page.
    auto restore = [&](PendingState back, const std::string& error) -> std::string {
        auto lock = lock_pending_state(*run.pending);
        if (!lock) return lock.error();
        if (std::holds_alternative<PendingNone>(**lock)) **lock = std::move(back);
        run.send(DownloadEvent{DownloadFailed{error}});
        return error;
    };

    if (auto* ready = std::get_if<PendingReady>(&taken)) {
        const std::uint64_t size = ready->bytes ? ready->bytes->size() : 0;
        log::info(kTarget, "installing pre-downloaded update",
                  {{"version", ready->release.version}, {"size", size}});
        run.send(DownloadEvent{DownloadStarted{size}});
        run.send(DownloadEvent{DownloadProgress{size}});
        run.send(DownloadEvent{DownloadFinished{}});
        run.broadcast(DownloadEvent{DownloadFinished{}});
        zq::Status<std::string> installed = zq::ok();
        co_await run_blocking(run.blocking, [&] {
            static const std::vector<std::uint8_t> none;
            installed = facility.install(ready->bytes ? *ready->bytes : none);
        });
        if (!installed) {
            log::error(kTarget, "install from cached bytes failed", {{"error", installed.error()}});
            co_return restore(std::move(taken), installed.error());
        }
    } else {
        auto& available = std::get<PendingAvailable>(taken);
        log::info(kTarget, "downloading+installing via fallback path",
                  {{"version", available.release.version}});
        zq::Status<std::string> done = zq::ok();
        co_await run_blocking(run.blocking, [&] {
            bool started = false;
            zq_webview::updater::DownloadCallbacks callbacks;
            callbacks.on_chunk = [&](std::size_t length, std::optional<std::uint64_t> announced) {
                if (!started) {
                    started = true;
                    run.send(DownloadEvent{DownloadStarted{announced}});
                }
                run.send(DownloadEvent{DownloadProgress{length}});
            };
            callbacks.on_body_end = [&] { run.send(DownloadEvent{DownloadFinished{}}); };
            static const std::atomic<bool> never_cancelled{false};
            auto bytes =
                facility.download(facility.config, available.release, callbacks, never_cancelled);
            if (!bytes) {
                done = zq::fail(bytes.error());
                return;
            }
            done = facility.install(*bytes);
        });
        if (!done) {
            log::error(kTarget, "download_and_install failed", {{"error", done.error()}});
            co_return restore(std::move(taken), done.error());
        }
    }

    log::info(kTarget, "update installed, restarting app");
    facility.restart();
    co_return std::nullopt;
}

}  // namespace zq_shell::updater
