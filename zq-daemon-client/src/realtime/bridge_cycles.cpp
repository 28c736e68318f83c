// The bridge task: connection cycles, the bridge state and the back-off rules.

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <limits>

#include "log_fields.hpp"
#include "zq_daemon_client/realtime/bridge.hpp"
#include "zq_daemon_client/realtime/router.hpp"

namespace zq_daemon_client::ws_bridge {

namespace asio = boost::asio;
namespace log = zq_observability::log;
using std::chrono::milliseconds;
using zq_observability::Span;

std::string_view bridge_state_name(BridgeState state) {
    switch (state) {
        case BridgeState::Disconnected:
            return "Disconnected";
        case BridgeState::Connecting:
            return "Connecting";
        case BridgeState::Subscribing:
            return "Subscribing";
        case BridgeState::Ready:
            return "Ready";
        case BridgeState::Degraded:
            return "Degraded";
    }
    return "Disconnected";
}

milliseconds next_backoff(milliseconds current, milliseconds cap) {
    constexpr auto kMax = std::numeric_limits<milliseconds::rep>::max();
    const auto doubled = current.count() > kMax / 2 ? milliseconds(kMax) : current * 2;
    return std::min(doubled, cap);
}

milliseconds jittered_delay(milliseconds delay, std::uint64_t now_ms) {
    constexpr auto kMax = std::numeric_limits<milliseconds::rep>::max();
    const std::uint64_t delay_ms = std::max<std::int64_t>(delay.count(), 1);
    const auto jitter = static_cast<milliseconds::rep>((now_ms % delay_ms) / 2);
    if (delay.count() > kMax - jitter) return milliseconds(kMax);
    return delay + milliseconds(jitter);
}

namespace {

std::uint64_t system_wall_clock_ms() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// Waits for `delay` or cancellation, whichever comes first; true when cancelled.
asio::awaitable<bool> wait_or_cancel(milliseconds delay, const CancelSignal& cancel) {
    auto executor = co_await asio::this_coro::executor;
    auto timer = std::make_shared<asio::steady_timer>(executor, delay);
    CancelSubscription watch(
        cancel, [timer, executor] { asio::post(executor, [timer] { timer->cancel(); }); });
    if (!cancel.is_cancelled()) co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
    co_return cancel.is_cancelled();
}

}  // namespace

DaemonWsBridge::DaemonWsBridge(asio::any_io_executor executor,
                               SharedConnectionState connection_state, BridgeConfig config)
    : executor_(std::move(executor)),
      connection_state_(std::move(connection_state)),
      config_(std::move(config)) {
    if (!config_.wall_clock_ms) config_.wall_clock_ms = system_wall_clock_ms;
}

std::shared_ptr<DaemonWsBridge> DaemonWsBridge::create(asio::any_io_executor executor,
                                                       SharedConnectionState connection_state,
                                                       BridgeConfig config) {
    return std::make_shared<DaemonWsBridge>(std::move(executor), std::move(connection_state),
                                            std::move(config));
}

BridgeState DaemonWsBridge::state() const {
    std::shared_lock lock(state_mutex_);
    return bridge_state_;
}

void DaemonWsBridge::set_bridge_state(BridgeState state, const Span& span) {
    BridgeState old;
    {
        std::unique_lock lock(state_mutex_);
        old = bridge_state_;
        bridge_state_ = state;
    }
    if (old == state) return;
    log::info(span, kLogTarget, "daemon websocket bridge state changed",
              {{"event", "bridge.state_changed"},
               {"from_state", bridge_state_name(old)},
               {"to_state", bridge_state_name(state)}});
}

std::vector<std::string> DaemonWsBridge::collect_subscribed_topics() {
    std::set<std::string> names;
    {
        std::lock_guard lock(subscribers_mutex_);
        for (const auto& subscriber : subscribers_)
            for (auto topic : subscriber->topics) names.emplace(topic_name(topic));
    }
    return {names.begin(), names.end()};  // std::set<std::string> orders by bytes
}

void DaemonWsBridge::start(std::shared_ptr<DaemonWsBridge> bridge, CancelSignal cancel) {
    auto strand = asio::make_strand(bridge->executor_);
    asio::co_spawn(strand, run(std::move(bridge), std::move(cancel)), asio::detached);
}

asio::awaitable<void> DaemonWsBridge::run(std::shared_ptr<DaemonWsBridge> bridge,
                                          CancelSignal cancel) {
    auto span = log::span("daemon_ws_bridge.run", {{"component", "daemon_ws_bridge"}});
    co_await bridge->run_connection_cycles(std::move(cancel), span);
}

asio::awaitable<void> DaemonWsBridge::run_connection_cycles(CancelSignal cancel, Span span) {
    milliseconds backoff = config_.initial_backoff;
    // A failed or impossible cycle waits, then doubles the next delay.
    auto back_off = [&]() -> asio::awaitable<bool> {
        set_bridge_state(BridgeState::Degraded, span);
        if (co_await wait_or_cancel(jittered_delay(backoff, config_.wall_clock_ms()), cancel)) {
            set_bridge_state(BridgeState::Disconnected, span);
            co_return false;
        }
        backoff = next_backoff(backoff, config_.max_backoff);
        co_return true;
    };

    for (;;) {
        if (cancel.is_cancelled()) {
            set_bridge_state(BridgeState::Disconnected, span);
            co_return;
        }
        auto topics = collect_subscribed_topics();
        if (topics.empty()) {
            log::debug(span, kLogTarget,
                       "bridge has no active subscribers; waiting before next connection cycle",
                       {{"event", "bridge.idle_no_topics"}});
            if (co_await wait_or_cancel(milliseconds(100), cancel)) {
                set_bridge_state(BridgeState::Disconnected, span);
                co_return;
            }
            continue;
        }
        auto connection = connection_state_->connection_info();
        if (!connection) {
            log::warn(span, kLogTarget, "daemon connection unavailable for websocket bridge",
                      {{"event", "bridge.connection_unavailable"},
                       {"topics_count", topics.size()},
                       {"backoff_ms", backoff.count()}});
            if (!co_await back_off()) co_return;
            continue;
        }

        set_bridge_state(BridgeState::Connecting, span);
        Span cycle_span =
            span.child("daemon_ws_bridge.connect_and_process", {{"daemon_pid", connection->pid},
                                                                {"ws_url", connection->ws_url},
                                                                {"topics_count", topics.size()}});
        auto result = co_await connect_and_process(*connection, topics, cancel, cycle_span);
        if (result) {
            log::info(
                span, kLogTarget, "daemon websocket bridge connection cycle completed",
                {{"event", "bridge.connection_cycle_completed"}, {"topics_count", topics.size()}});
            backoff = config_.initial_backoff;
            continue;
        }
        log::warn(span, kLogTarget, "daemon websocket bridge cycle failed",
                  {{"event", "bridge.connection_cycle_failed"},
                   {"error", result.error().message()},
                   {"backoff_ms", backoff.count()},
                   {"topics_count", topics.size()}});
        if (!co_await back_off()) co_return;
    }
}

}  // namespace zq_daemon_client::ws_bridge
