#pragma once
// The start-up bootstrap: once per shell process it makes sure a compatible daemon runs and that
// the shell knows how to reach it. It adopts a healthy daemon of this version, refuses to touch a
// newer one, replaces an older or unusable one, and starts one when none runs. The outcome is seen
// only through the shared cells: the connection state, the launch kind and the failure record.

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <zq_daemon_client/connection.hpp>

#include "zq_daemon_process/process.hpp"
#include "zq_desktop/daemon_probe/start_error.hpp"
#include "zq_desktop/daemon_probe/wait_clock.hpp"

namespace zq_desktop::daemon_probe {

// How the daemon came to run: 0 not determined, 1 this shell started it, 2 it was already running.
class DaemonLaunchKind {
  public:
    static constexpr std::uint8_t kUndetermined = 0;
    static constexpr std::uint8_t kSpawned = 1;
    static constexpr std::uint8_t kAlreadyRunning = 2;

    void set(std::uint8_t value) {
        std::lock_guard lock(mutex_);
        value_ = value;
    }
    std::uint8_t get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

  private:
    mutable std::mutex mutex_;
    std::uint8_t value_ = kUndetermined;
};

void set_daemon_launch_kind(DaemonLaunchKind& cell, std::uint8_t value);
bool is_cold_launch(const DaemonLaunchKind& cell);

enum class DaemonBootstrapFailureKind { VersionTooOld, Unavailable };

// The last terminal failure of the bootstrap, as the pages read it.
struct DaemonBootstrapFailure {
    DaemonBootstrapFailureKind kind = DaemonBootstrapFailureKind::Unavailable;
    std::string detail;
    std::optional<std::string> observed_version;
    std::optional<std::string> expected_version;
    friend bool operator==(const DaemonBootstrapFailure&, const DaemonBootstrapFailure&) = default;
};

// "versionTooOld" / "unavailable".
const char* to_string(DaemonBootstrapFailureKind kind);
// {"kind", "detail", "observedVersion", "expectedVersion"} in this order, absent versions null.
boost::json::value to_json(const DaemonBootstrapFailure& failure);
// The record a start error leaves for the pages.
DaemonBootstrapFailure failure_from_error(const DaemonStartError& error);

class DaemonBootstrapStatus {
  public:
    std::optional<DaemonBootstrapFailure> failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    void record(DaemonBootstrapFailure failure) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(failure);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        failure_.reset();
    }

  private:
    mutable std::mutex mutex_;
    std::optional<DaemonBootstrapFailure> failure_;
};

void clear_bootstrap_failure(DaemonBootstrapStatus& status);

// What the lifecycle operations take from their surroundings; tests substitute both.
struct LifecycleOptions {
    std::shared_ptr<WaitClock> clock;        // none: the steady clock
    zq_daemon_process::BinarySearch search;  // where `dezuvov` is looked for
};

inline constexpr auto kHealthWaitTimeout = std::chrono::seconds(45);
inline constexpr auto kProbeInterval = std::chrono::milliseconds(200);
inline constexpr auto kExitWaitTimeout = std::chrono::milliseconds(1500);

boost::asio::awaitable<void> bootstrap_daemon_in_process(
    zq_daemon_client::SharedConnectionState connection,
    std::shared_ptr<DaemonLaunchKind> launch_kind, std::shared_ptr<DaemonBootstrapStatus> status,
    LifecycleOptions options = {});

// Loads the connection information the way every lifecycle path publishes it.
zq::Result<zq_daemon_client::DaemonConnectionInfo, DaemonStartError> load_connection_info();

}  // namespace zq_desktop::daemon_probe
