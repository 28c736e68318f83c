#pragma once
// The shell's one WebSocket subscription to the daemon: subscribers with bounded queues, the
// connection cycles with back-off, and one connection's session.
//
//   auto bridge = DaemonWsBridge::create(runtime_executor, connection_state);
//   auto events = bridge->subscribe("activity_hud", {RealtimeTopic::Clipboard, ...});
//   DaemonWsBridge::start(bridge, cancel);          // runs until `cancel` fires
//   while (auto event = co_await events.receive()) { ... }
//
// The session token is only ever sent to a loopback host (the connection speaks plain TCP whatever
// the URL's scheme); another host is refused before connecting.

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_observability/log.hpp>

#include "zq_daemon_client/connection.hpp"
#include "zq_daemon_client/error.hpp"
#include "zq_daemon_client/realtime/cancel_signal.hpp"
#include "zq_daemon_client/realtime/events.hpp"

namespace zq_daemon_client::ws_bridge {

enum class BridgeState : std::uint8_t {
    Disconnected = 0,
    Connecting = 1,
    Subscribing = 2,
    Ready = 3,
    Degraded = 4,
};
std::string_view bridge_state_name(BridgeState state);

struct BridgeConfig {
    std::size_t queue_capacity = 64;
    std::chrono::milliseconds terminal_retry_delay{50};
    std::chrono::milliseconds initial_backoff{250};
    std::chrono::milliseconds max_backoff{30'000};
    // Wall-clock milliseconds since the Unix epoch, the source of the back-off jitter.
    std::function<std::uint64_t()> wall_clock_ms;
};

// Twice `current` (saturating), at most `cap`.
std::chrono::milliseconds next_backoff(std::chrono::milliseconds current,
                                       std::chrono::milliseconds cap);
// `delay` plus (now_ms mod delay_ms) / 2 milliseconds: between the delay and 1.5 times it.
std::chrono::milliseconds jittered_delay(std::chrono::milliseconds delay, std::uint64_t now_ms);

namespace detail {
struct SubscriberChannel;
struct WakeSignal;
}  // namespace detail

// The consumer's end of its bounded event channel. Dropping it closes the channel: the forwarder
// notices at its next send and the subscriber is removed at the fan-out after that.
class BridgeReceiver {
  public:
    BridgeReceiver() = default;
    explicit BridgeReceiver(std::shared_ptr<detail::SubscriberChannel> channel);
    BridgeReceiver(BridgeReceiver&&) noexcept = default;
    BridgeReceiver& operator=(BridgeReceiver&& other) noexcept;
    ~BridgeReceiver();

    // The next event, waiting while the channel is empty; nothing once the channel has closed.
    boost::asio::awaitable<std::optional<RoutedBridgeEvent>> receive();
    // The next event if one is ready.
    std::optional<RoutedBridgeEvent> try_receive();
    // Drops the receiving end now.
    void close();

  private:
    std::shared_ptr<detail::SubscriberChannel> channel_;
};

// One registered consumer.
struct BridgeSubscriber {
    std::string consumer;
    std::set<RealtimeTopic> topics;
    std::shared_ptr<detail::SubscriberChannel> sender;
    std::mutex queue_mutex;
    std::deque<RoutedBridgeEvent> queue;
    std::size_t capacity = 0;
    std::shared_ptr<detail::WakeSignal> wake;  // single-permit notification
    std::atomic<bool> closed{false};

    std::size_t queue_len();
};

class DaemonWsBridge : public std::enable_shared_from_this<DaemonWsBridge> {
  public:
    static std::shared_ptr<DaemonWsBridge> create(boost::asio::any_io_executor executor,
                                                  SharedConnectionState connection_state,
                                                  BridgeConfig config = {});

    // Registers a consumer; always succeeds. Its topics take part from the next connection cycle.
    BridgeReceiver subscribe(std::string consumer, const std::vector<RealtimeTopic>& topics);

    // Fan-out of one routed event to every subscriber of its topic, under the back-pressure rules.
    boost::asio::awaitable<void> dispatch_to_subscribers(
        RoutedBridgeEvent event, const zq_observability::Span& span = zq_observability::Span());

    // Starts `run` on its own strand of the bridge's executor; nobody waits for it.
    static void start(std::shared_ptr<DaemonWsBridge> bridge, CancelSignal cancel);
    // The bridge task: connection cycles until `cancel` fires. Must run on a strand.
    static boost::asio::awaitable<void> run(std::shared_ptr<DaemonWsBridge> bridge,
                                            CancelSignal cancel);

    // One connection: token, TCP, handshake, subscribe, then frames until it ends. Success for a
    // clean end (cancelled, close frame, end of stream); otherwise the error for the cycle's log.
    boost::asio::awaitable<zq::Status<ChainError>> connect_and_process(
        const DaemonConnectionInfo& connection, const std::vector<std::string>& topics,
        const CancelSignal& cancel, const zq_observability::Span& span);

    // The sorted union of the subscribers' topics as wire names.
    std::vector<std::string> collect_subscribed_topics();

    BridgeState state() const;
    void set_bridge_state(BridgeState state, const zq_observability::Span& span);
    std::size_t subscriber_count();
    // A copy of the registry, in registration order.
    std::vector<std::shared_ptr<BridgeSubscriber>> subscribers();
    const BridgeConfig& config() const { return config_; }
    const SharedConnectionState& connection_state() const { return connection_state_; }
    const boost::asio::any_io_executor& executor() const { return executor_; }

    // Admission of one event to one subscriber's queue.
    boost::asio::awaitable<void> enqueue_for_subscriber(
        std::shared_ptr<BridgeSubscriber> subscriber, RoutedBridgeEvent event);

    DaemonWsBridge(boost::asio::any_io_executor executor, SharedConnectionState connection_state,
                   BridgeConfig config);

  private:
    boost::asio::awaitable<void> run_connection_cycles(CancelSignal cancel,
                                                       zq_observability::Span span);

    boost::asio::any_io_executor executor_;
    SharedConnectionState connection_state_;
    BridgeConfig config_;
    mutable std::shared_mutex state_mutex_;
    BridgeState bridge_state_ = BridgeState::Disconnected;
    std::mutex subscribers_mutex_;
    std::vector<std::shared_ptr<BridgeSubscriber>> subscribers_;
};

}  // namespace zq_daemon_client::ws_bridge
