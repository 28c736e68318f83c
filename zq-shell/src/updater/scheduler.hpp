#pragma once
// The update scheduler: one background task that, once the daemon's first-run setup is complete,
// checks for updates at once, then about every six hours (half an hour after a failure), and when
// the machine wakes from sleep unless a check ran within the last hour.

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_client/http/query.hpp>
#include <zq_desktop/task_registry/cancellation.hpp>

#include "updater/scheduled_iteration.hpp"

namespace zq_shell::updater {

// The wake channel: a waiting receive takes a wake directly, and one more waits in the channel's
// single slot; any further wakes collapse into that one. Sending never waits and works from any
// thread; the channel never closes. (Asio's own buffered channel stops accepting sends once a
// waiting receive was cancelled, which the scheduler does each time its deadline comes first.)
class WakeChannel : public std::enable_shared_from_this<WakeChannel> {
  public:
    explicit WakeChannel(const boost::asio::any_io_executor& executor)
        : strand_(boost::asio::make_strand(executor)) {}

    // False when the wake was absorbed by one that is pending already.
    bool try_send();
    // Whether a receive would complete at once.
    bool ready() const;
    // Completes once a wake is there, and takes it. A receive abandoned by per-operation
    // cancellation leaves its wake in the channel.
    boost::asio::awaitable<void> receive();

  private:
    boost::asio::awaitable<void> receive_on_strand();

    boost::asio::strand<boost::asio::any_io_executor> strand_;
    mutable std::mutex mutex_;
    bool receiving_ = false;  // a receive waits
    bool handed_ = false;     // a wake was given to the waiting receive
    bool buffered_ = false;   // the slot holds a wake
    // The receive's wait, touched on the strand only.
    std::shared_ptr<boost::asio::steady_timer> waiter_;
};
std::shared_ptr<WakeChannel> make_wake_channel(const boost::asio::any_io_executor& executor);

// Power event types as the desktop reports them.
inline constexpr std::uint32_t kPowerSuspend = 4;
inline constexpr std::uint32_t kPowerResumeSuspend = 7;
inline constexpr std::uint32_t kPowerResumeAutomatic = 18;

// Runs on a thread of the desktop's choosing: a resume puts one wake into the channel unless one
// is pending already; nothing ever waits. Always 0.
std::uint32_t power_resume_callback(WakeChannel* context, std::uint32_t event_type);

// Whether the daemon's first-run setup has completed.
class SetupStateProvider {
  public:
    virtual ~SetupStateProvider() = default;
    virtual boost::asio::awaitable<zq::Result<bool, std::string>> has_completed() = 0;
};

// GET "/v2/setup/state"'s `hasCompleted`.
class DaemonSetupStateProvider final : public SetupStateProvider {
  public:
    explicit DaemonSetupStateProvider(zq_daemon_client::DaemonQueryClient client)
        : client_(std::move(client)) {}
    boost::asio::awaitable<zq::Result<bool, std::string>> has_completed() override;

  private:
    zq_daemon_client::DaemonQueryClient client_;
};

// A uniformly drawn whole number from 0 to `max` inclusive.
using RandomSource = std::function<std::uint64_t(std::uint64_t max)>;
// The thread's own generator, without bias.
std::uint64_t thread_random(std::uint64_t max);

// 1800 s after a failure; otherwise 20700 s plus up to 1800 s.
std::uint64_t next_check_delay(bool failed, const RandomSource& random = thread_random);

// Time as the scheduler sees it: the wall clock for comparing with the last check, and a wait.
struct SchedulerClock {
    std::function<std::uint64_t()> now_unix_secs;
    // Completes after `duration`; abandoned (per-operation cancellation) when something else won.
    std::function<boost::asio::awaitable<void>(std::chrono::seconds duration)> sleep;
};
SchedulerClock system_scheduler_clock();

struct SchedulerInputs {
    // `detect_install_kind` where blocking is allowed; an error when it failed.
    std::function<boost::asio::awaitable<zq::Result<InstallKind, std::string>>()>
        detect_install_kind;
    std::shared_ptr<SetupStateProvider> setup;
    std::function<boost::asio::awaitable<IterationOutcome>(InstallKind)> run_iteration;
    // The task holds the receiver and a sender for its whole life, so the channel never closes
    // while it runs.
    std::shared_ptr<WakeChannel> wake;
    std::function<std::uint64_t()> last_check_at;
    zq_desktop::task_registry::CancellationToken token;
    SchedulerClock clock = system_scheduler_clock();
    RandomSource random = thread_random;
};

// Ends only through cancellation.
boost::asio::awaitable<void> run_update_scheduler(SchedulerInputs inputs);

}  // namespace zq_shell::updater
