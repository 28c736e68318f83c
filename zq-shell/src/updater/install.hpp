#pragma once
// Installing the pending update: take it out of the shared state, stop the local daemon so its
// files can be replaced, install the cached bytes (or download and install in one go), restart.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_process/records.hpp>
#include <zq_desktop/daemon_probe/wait_clock.hpp>

#include "updater/check.hpp"
#include "updater/install_kind.hpp"

namespace zq_shell::updater {

inline constexpr std::chrono::milliseconds kDaemonExitWait{10000};
// How long a daemon that outlived SIGTERM gets to go after SIGKILL.
inline constexpr std::chrono::milliseconds kDaemonKillWait{2000};

// The process side of the daemon stop; the real calls by default.
struct DaemonStopOps {
    std::function<zq::Result<std::optional<zq_daemon_process::DaemonPidMetadata>, std::string>()>
        read_pid_metadata;
    std::function<bool(std::uint32_t)> is_alive;
    // The one stop function: "no such process" means it is gone already.
    std::function<zq::Status<std::string>(std::uint32_t)> terminate;
    // For a daemon still there after kDaemonExitWait.
    std::function<zq::Status<std::string>(std::uint32_t)> kill;
    std::shared_ptr<zq_desktop::daemon_probe::WaitClock> clock;
    std::chrono::milliseconds poll_interval{50};
};
DaemonStopOps system_daemon_stop_ops();

// Success says whether a running standalone daemon was stopped; an in-process or stale one is
// left alone. The error is the text the install fails with.
boost::asio::awaitable<zq::Result<bool, std::string>> stop_daemon_for_update(
    const DaemonStopOps& ops);

inline constexpr const char* kCannotSelfUpdate =
    "updater: this installation cannot update itself; download the new version from the release "
    "page";

// Runs a blocking step (transfers, file writes) off the asynchronous workers.
using BlockingRunner = std::function<boost::asio::awaitable<void>(std::function<void()>)>;

struct InstallRun {
    const UpdaterFacility* facility = nullptr;
    PendingUpdate* pending = nullptr;
    InstallKind kind = InstallKind::Unknown;
    DaemonStopOps stop;
    // The calling page's channel, and every window's "update-download-progress".
    std::function<void(const DownloadEvent&)> send;
    std::function<void(const DownloadEvent&)> broadcast;
    BlockingRunner blocking;  // empty: in place
};

// Removes the temporary files an interrupted install left beside the AppImage we run from.
void sweep_interrupted_installs();

// Returns only on failure, with the command's error text; on success the facility's restart has
// started the new version and this process is ending.
boost::asio::awaitable<std::optional<std::string>> do_install_update(InstallRun run);

}  // namespace zq_shell::updater
