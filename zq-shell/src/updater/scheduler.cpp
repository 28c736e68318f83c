#include "updater/scheduler.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <limits>
#include <random>
#include <zq_daemon_client/clipboard.hpp>
#include <zq_observability/log.hpp>

namespace zq_shell::updater {

namespace log = zq_observability::log;
namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

namespace {

constexpr std::string_view kScheduler = "update_scheduler";
constexpr std::int64_t kRecentCheckSecs = 3599;
constexpr std::chrono::seconds kSetupPoll{30};

std::string_view install_kind_variant(InstallKind kind) {
    switch (kind) {
        case InstallKind::Macos:
            return "Macos";
        case InstallKind::Windows:
            return "Windows";
        case InstallKind::WindowsPortable:
            return "WindowsPortable";
        case InstallKind::AppImage:
            return "AppImage";
        case InstallKind::Deb:
            return "Deb";
        case InstallKind::Rpm:
            return "Rpm";
        case InstallKind::Unknown:
            break;
    }
    return "Unknown";
}

// now - last as signed seconds, saturating at the ends instead of wrapping.
std::int64_t seconds_between(std::uint64_t last, std::uint64_t now) {
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (now >= last) {
        auto d = now - last;
        return d > max ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(d);
    }
    auto d = last - now;
    return d > max ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(d);
}

}  // namespace

bool WakeChannel::try_send() {
    {
        std::lock_guard lock(mutex_);
        if (receiving_ && !handed_) {
            handed_ = true;
        } else if (!buffered_) {
            buffered_ = true;
            return true;
        } else {
            return false;
        }
    }
    asio::post(strand_, [self = shared_from_this()] {
        if (self->waiter_) self->waiter_->cancel();
    });
    return true;
}

bool WakeChannel::ready() const {
    std::lock_guard lock(mutex_);
    return handed_ || buffered_;
}

asio::awaitable<void> WakeChannel::receive() {
    return asio::co_spawn(strand_, receive_on_strand(), asio::use_awaitable);
}

asio::awaitable<void> WakeChannel::receive_on_strand() {
    for (;;) {
        std::shared_ptr<asio::steady_timer> timer;
        {
            std::lock_guard lock(mutex_);
            if (buffered_) {
                buffered_ = false;
                co_return;
            }
            receiving_ = true;
            // A send from here on hands its wake over; its cancel is queued behind us on the
            // strand, so it finds this timer.
            timer = std::make_shared<asio::steady_timer>(strand_,
                                                         asio::steady_timer::time_point::max());
            waiter_ = timer;
        }
        co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
        waiter_.reset();
        const bool abandoned = (co_await asio::this_coro::cancellation_state).cancelled() !=
                               asio::cancellation_type::none;
        std::lock_guard lock(mutex_);
        receiving_ = false;
        if (handed_) {
            handed_ = false;
            if (!abandoned) co_return;
            // Nobody takes it now: back into the slot, unless one waits there already.
            buffered_ = true;
        }
        if (abandoned) co_return;
    }
}

std::shared_ptr<WakeChannel> make_wake_channel(const asio::any_io_executor& executor) {
    return std::make_shared<WakeChannel>(executor);
}

std::uint32_t power_resume_callback(WakeChannel* context, std::uint32_t event_type) {
    if ((event_type == kPowerResumeSuspend || event_type == kPowerResumeAutomatic) && context)
        (void)context->try_send();
    return 0;
}

asio::awaitable<zq::Result<bool, std::string>> DaemonSetupStateProvider::has_completed() {
    auto state = co_await zq_daemon_client::setup_v2::fetch_setup_state(client_);
    if (!state) co_return zq::fail(state.error().display());
    co_return state->has_completed;
}

std::uint64_t thread_random(std::uint64_t max) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::uint64_t>(0, max)(generator);
}

std::uint64_t next_check_delay(bool failed, const RandomSource& random) {
    if (failed) return 1800;
    return 20700 + random(1800);
}

SchedulerClock system_scheduler_clock() {
    SchedulerClock clock;
    clock.now_unix_secs = now_unix_secs;
    clock.sleep = [](std::chrono::seconds duration) -> asio::awaitable<void> {
        asio::steady_timer timer(co_await asio::this_coro::executor, duration);
        co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    };
    return clock;
}

asio::awaitable<void> run_update_scheduler(SchedulerInputs inputs) {
    const auto span = log::span("update_scheduler");
    log::info(span, kScheduler, "starting");

    InstallKind kind = InstallKind::Unknown;
    if (auto detected = co_await inputs.detect_install_kind(); detected) {
        kind = *detected;
    } else {
        log::warn(span, kScheduler, "detect_install_kind task panicked; defaulting to Unknown",
                  {{"error", detected.error()}});
    }
    log::info(span, kScheduler, "install kind detected",
              {{"install_kind", install_kind_variant(kind)}});

    for (;;) {
        auto completed = co_await inputs.setup->has_completed();
        if (completed && *completed) break;
        if (completed)
            log::debug(span, kScheduler, "setup not yet completed");
        else
            log::warn(span, kScheduler, "failed to read setup status; retrying",
                      {{"error", completed.error()}});
        auto waited = co_await (inputs.clock.sleep(kSetupPoll) || inputs.token.cancelled());
        if (waited.index() == 1) {
            log::info(span, kScheduler, "cancelled before setup completed");
            co_return;
        }
    }
    log::info(span, kScheduler, "setup completed; entering main loop");

    auto outcome = co_await inputs.run_iteration(kind);
    for (;;) {
        const auto delay = next_check_delay(outcome == IterationOutcome::Failure, inputs.random);
        log::debug(span, kScheduler, "iteration done; scheduling next",
                   {{"outcome", outcome_name(outcome)}, {"sleep_secs", delay}});
        auto woke = co_await (inputs.clock.sleep(std::chrono::seconds(delay)) ||
                              inputs.wake->receive() || inputs.token.cancelled());
        if (woke.index() == 2) break;
        if (woke.index() == 1) {
            const auto since =
                seconds_between(inputs.last_check_at(), inputs.clock.now_unix_secs());
            if (since <= kRecentCheckSecs) {
                log::debug(span, kScheduler,
                           "native wake source fired but checked recently; skipping",
                           {{"seconds_since", since < 0 ? std::int64_t{0} : since}});
                continue;
            }
            log::info(span, kScheduler, "native wake source fired; running update check",
                      {{"seconds_since", since}});
        }
        outcome = co_await inputs.run_iteration(kind);
    }
    log::info(span, kScheduler, "exited main loop");
}

}  // namespace zq_shell::updater
