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

// Polls until `pid` is gone or `wait` has passed; whether it is gone.
boost::asio::awaitable<bool> wait_for_exit(const DaemonStopOps& ops, std::uint32_t pid,
                                           std::chrono::milliseconds wait) {
    const auto deadline = ops.clock->now() + wait;
    while (ops.is_alive(pid)) {
        if (ops.clock->now() >= deadline) co_return false;
        co_await ops.clock->sleep(ops.poll_interval);
    }
    co_return true;
}

bool already_gone(const zq::Status<std::string>& sent) {
    return !sent && sent.error().find("no such process") != std::string::npos;
}

// SIGTERM and up to ten seconds for the process to go; a daemon that ignores it is killed and
// gets two seconds more, since the files it holds must be replaced either way. A pid that can no
// longer be signalled because it is gone counts as stopped.
boost::asio::awaitable<zq::Status<std::string>> terminate_and_wait(const DaemonStopOps& ops,
                                                                   std::uint32_t pid) {
    if (pid == 0) co_return zq::fail(std::string("refusing to terminate pid 0"));
    auto sent = ops.terminate(pid);
    if (already_gone(sent)) co_return zq::ok();
    if (!sent)
        log::debug(kProcessTarget,
                   "TerminateProcess returned an error; falling through to the wait",
                   {{"pid", pid}, {"error", sent.error()}});
    if (co_await wait_for_exit(ops, pid, kDaemonExitWait)) co_return zq::ok();
    if (ops.kill) {
        log::warn(kProbeTarget, "pre-update: daemon ignored the stop request; killing it",
                  {{"pid", pid}, {"waited_ms", kDaemonExitWait.count()}});
        auto killed = ops.kill(pid);
        if (already_gone(killed)) co_return zq::ok();
        if (!killed)
            log::warn(kProbeTarget, "pre-update: killing the daemon failed",
                      {{"pid", pid}, {"error", killed.error()}});
        if (co_await wait_for_exit(ops, pid, kDaemonKillWait)) co_return zq::ok();
    }
    co_return zq::fail("daemon pid " + std::to_string(pid) + " did not exit within " +
                       std::to_string(kDaemonExitWait.count()) + "ms after TerminateProcess");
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
    ops.kill = proc::kill_process;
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

void sweep_interrupted_installs() {
    auto image = zq_webview::updater::running_appimage();
    if (!image) return;
    for (const auto& removed : zq_webview::updater::sweep_replacement_leftovers(*image))
        log::info(kTarget, "removed the leftover of an interrupted update install",
                  {{"path", removed.string()}});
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

    const auto& facility = *run.facility;
    // Puts the update back unless something else took the slot meanwhile, then tells the page.
    auto restore = [&](PendingState back, const std::string& error) -> std::string {
        auto lock = lock_pending_state(*run.pending);
        if (!lock) return lock.error();
        if (std::holds_alternative<PendingNone>(**lock)) **lock = std::move(back);
        run.send(DownloadEvent{DownloadFailed{error}});
        return error;
    };

    // The daemon is stopped only once the new version is known to fit: bytes that can run here
    // (when we have them already) and a folder that takes the replacement. A failure here leaves
    // the update and the daemon as they were.
    zq::Status<std::string> fits = zq::ok();
    co_await run_blocking(run.blocking, [&] {
        if (auto* ready = std::get_if<PendingReady>(&taken))
            fits = zq_webview::updater::check_appimage_package(
                ready->bytes ? std::span<const std::uint8_t>(*ready->bytes)
                             : std::span<const std::uint8_t>());
        if (fits) fits = facility.check_writable();
    });
    if (!fits) {
        log::error(kTarget, "update cannot be installed here", {{"error", fits.error()}});
        co_return restore(std::move(taken), fits.error());
    }

    auto stopped = co_await stop_daemon_for_update(run.stop);
    if (!stopped) {
        log::error(kTarget, "pre-update: daemon still running, aborting",
                   {{"error", stopped.error()}});
        co_return stopped.error();
    }
    log::info(kTarget, "pre-update: daemon stop complete", {{"stopped", *stopped}});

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
            done = zq_webview::updater::check_appimage_package(*bytes);
            if (done) done = facility.install(*bytes);
        });
        if (!done) {
            log::error(kTarget, "download_and_install failed", {{"error", done.error()}});
            co_return restore(std::move(taken), done.error());
        }
    }

    log::info(kTarget, "update installed, restarting app");
    auto started = co_await facility.restart();
    if (!started) {
        // This process runs on; the update stays offered so that Install can try again.
        log::error(kTarget, "installed update did not start", {{"error", started.error()}});
        co_return restore(std::move(taken), started.error());
    }
    co_return std::nullopt;
}

}  // namespace zq_shell::updater
