#pragma once
// The cold-launch start-up actions: once the shell knows how to reach the daemon, read its settings
// and, when this shell started the daemon, unlock its content from the keyring, retry its lifecycle
// and restore the newest history entry; then hand the GUI off as the start-up mode says.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <zq_daemon_client/connection.hpp>

#include "zq_desktop/daemon_probe/bootstrap.hpp"
#include "zq_desktop/daemon_probe/wait_clock.hpp"
#include "zq_desktop/startup/shell_actions.hpp"

namespace zq_desktop::startup::actions {

using daemon_probe::DaemonLaunchKind;
using daemon_probe::WaitClock;
using zq_daemon_client::SharedConnectionState;

enum class ColdLaunchOutcome { Normal, LightweightColdStart, LightweightReopen, Skipped };

inline constexpr auto kConnectionWaitTimeout = std::chrono::seconds(60);
inline constexpr auto kPollInterval = std::chrono::milliseconds(200);
inline constexpr auto kEncryptionSessionTimeout = std::chrono::seconds(30);
inline constexpr const char* kSpan = "startup.cold_launch_actions";

// The task the backend initialisation spawns once and never awaits.
boost::asio::awaitable<void> cold_launch_startup_task(std::shared_ptr<ShellActions> shell,
                                                      SharedConnectionState connection,
                                                      std::shared_ptr<DaemonLaunchKind> launch_kind,
                                                      std::shared_ptr<WaitClock> clock = nullptr);

boost::asio::awaitable<ColdLaunchOutcome> run_cold_launch_actions(
    std::chrono::milliseconds timeout, std::chrono::milliseconds interval,
    SharedConnectionState connection, std::shared_ptr<DaemonLaunchKind> launch_kind,
    std::shared_ptr<WaitClock> clock = nullptr);

// True once connection information is present; false when the daemon reports a failed start-up or
// no progress was reported for `timeout`.
boost::asio::awaitable<bool> wait_for_daemon_connection(SharedConnectionState connection,
                                                        std::chrono::milliseconds timeout,
                                                        std::chrono::milliseconds interval,
                                                        std::shared_ptr<WaitClock> clock = nullptr);

// Restoring the newest history entry to the OS clipboard; always runs to its end.
boost::asio::awaitable<void> restore_step(SharedConnectionState connection,
                                          std::chrono::milliseconds interval,
                                          std::shared_ptr<WaitClock> clock = nullptr);

boost::asio::awaitable<bool> wait_for_encryption_session(
    SharedConnectionState connection, std::chrono::milliseconds timeout,
    std::chrono::milliseconds interval, std::shared_ptr<WaitClock> clock = nullptr);

boost::asio::awaitable<void> restore_last_clipboard_entry(SharedConnectionState connection);

}  // namespace zq_desktop::startup::actions
