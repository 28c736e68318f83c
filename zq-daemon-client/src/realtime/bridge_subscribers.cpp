// Subscribers, their queues and the fan-out of routed events.

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "channels.hpp"
#include "log_fields.hpp"
#include "zq_daemon_client/realtime/bridge.hpp"
#include "zq_daemon_client/realtime/router.hpp"

namespace zq_daemon_client::ws_bridge {

namespace asio = boost::asio;
namespace log = zq_observability::log;
using zq_observability::Span;

// ---- receiver ----------------------------------------------------------------------------------

BridgeReceiver::BridgeReceiver(std::shared_ptr<detail::SubscriberChannel> channel)
    : channel_(std::move(channel)) {}

BridgeReceiver& BridgeReceiver::operator=(BridgeReceiver&& other) noexcept {
    if (this != &other) {
        close();
        channel_ = std::move(other.channel_);
    }
    return *this;
}

BridgeReceiver::~BridgeReceiver() {
    close();
}

void BridgeReceiver::close() {
    if (!channel_) return;
    // close() refuses further sends; cancel() also fails a send that is waiting for room, so a
    // forwarder blocked on a full channel notices at once.
    channel_->channel.close();
    channel_->channel.cancel();
    channel_.reset();
}

asio::awaitable<std::optional<RoutedBridgeEvent>> BridgeReceiver::receive() {
    if (!channel_) co_return std::nullopt;
    auto channel = channel_;
    auto [ec, event] = co_await channel->channel.async_receive(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return std::nullopt;
    co_return std::move(event);
}

std::optional<RoutedBridgeEvent> BridgeReceiver::try_receive() {
    if (!channel_) return std::nullopt;
    std::optional<RoutedBridgeEvent> out;
    channel_->channel.try_receive([&](boost::system::error_code ec, RoutedBridgeEvent event) {
        if (!ec) out = std::move(event);
    });
    return out;
}

std::size_t BridgeSubscriber::queue_len() {
    std::lock_guard lock(queue_mutex);
    return queue.size();
}

// ---- registration and forwarders ---------------------------------------------------------------

namespace {

asio::awaitable<void> run_subscriber_forwarder(std::shared_ptr<BridgeSubscriber> subscriber) {
    for (;;) {
        std::optional<RoutedBridgeEvent> next;
        {
            std::lock_guard lock(subscriber->queue_mutex);
            if (!subscriber->queue.empty()) {
                next = std::move(subscriber->queue.front());
                subscriber->queue.pop_front();
            }
        }
        if (!next) {
            co_await subscriber->wake->channel.async_receive(asio::as_tuple(asio::use_awaitable));
            continue;
        }
        auto [ec] = co_await subscriber->sender->channel.async_send(
            boost::system::error_code(), std::move(*next), asio::as_tuple(asio::use_awaitable));
        if (ec) {
            subscriber->closed.store(true);
            log::info(kLogTarget, "daemon websocket subscriber forwarder stopped",
                      {{"event", "bridge.forwarder_stopped"},
                       {"consumer", subscriber->consumer},
                       {"reason", "receiver_dropped"}});
            co_return;
        }
    }
}

std::string describe_exception(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return std::string("task panicked: ") + e.what();
    } catch (...) {
        return "task panicked";
    }
}

}  // namespace

BridgeReceiver DaemonWsBridge::subscribe(std::string consumer,
                                         const std::vector<RealtimeTopic>& topics) {
    auto channel = std::make_shared<detail::SubscriberChannel>(executor_, config_.queue_capacity);
    auto subscriber = std::make_shared<BridgeSubscriber>();
    subscriber->consumer = std::move(consumer);
    subscriber->topics = std::set<RealtimeTopic>(topics.begin(), topics.end());
    subscriber->sender = channel;
    subscriber->capacity = config_.queue_capacity;
    subscriber->wake = std::make_shared<detail::WakeSignal>(executor_);

    std::vector<std::string> names;
    names.reserve(topics.size());
    for (auto topic : topics) names.emplace_back(topic_name(topic));
    {
        std::lock_guard lock(subscribers_mutex_);
        subscribers_.push_back(subscriber);
        log::info(kLogTarget, "registered daemon websocket bridge subscriber",
                  {{"event", "bridge.subscriber_added"},
                   {"consumer", subscriber->consumer},
                   {"topics", log::DebugText{render_list(names)}},
                   {"queue_capacity", config_.queue_capacity},
                   {"subscriber_count", subscribers_.size()}});
    }

    // The completion handler plays the part of the task that watches the forwarder: it reports a
    // forwarder that died of an exception. A normal end or cancellation says nothing.
    asio::co_spawn(executor_, run_subscriber_forwarder(subscriber),
                   [consumer = subscriber->consumer](std::exception_ptr failure) {
                       if (!failure) return;
                       log::warn(kLogTarget, "daemon websocket subscriber forwarder panicked",
                                 {{"event", "task.panicked"},
                                  {"task", "bridge.forwarder"},
                                  {"consumer", consumer},
                                  {"error", describe_exception(failure)}});
                   });
    return BridgeReceiver(std::move(channel));
}

std::size_t DaemonWsBridge::subscriber_count() {
    std::lock_guard lock(subscribers_mutex_);
    return subscribers_.size();
}

std::vector<std::shared_ptr<BridgeSubscriber>> DaemonWsBridge::subscribers() {
    std::lock_guard lock(subscribers_mutex_);
    return subscribers_;
}

// ---- fan-out -----------------------------------------------------------------------------------

asio::awaitable<void> DaemonWsBridge::dispatch_to_subscribers(RoutedBridgeEvent event,
                                                              const Span& span) {
    const RealtimeTopic topic = event_topic(event);
    std::vector<std::shared_ptr<BridgeSubscriber>> copy;
    {
        std::lock_guard lock(subscribers_mutex_);
        copy = subscribers_;
    }
    std::size_t delivered = 0;
    std::size_t active = 0;
    std::vector<const BridgeSubscriber*> closed;
    for (const auto& subscriber : copy) {
        // Read before this event is queued: a forwarder that fails while forwarding it is
        // removed by the next fan-out, not by this one, whichever thread is faster.
        const bool was_closed = subscriber->closed.load();
        if (subscriber->topics.contains(topic)) {
            co_await enqueue_for_subscriber(subscriber, event);
            ++delivered;
        }
        if (!was_closed)
            ++active;
        else
            closed.push_back(subscriber.get());
    }
    log::debug(span, kLogTarget, "daemon websocket bridge dispatched realtime event",
               {{"event", "bridge.dispatch_completed"},
                {"event_topic", topic_name(topic)},
                {"subscriber_count", copy.size()},
                {"delivered_count", delivered},
                {"active_count", active}});
    if (!closed.empty()) {
        std::lock_guard lock(subscribers_mutex_);
        std::erase_if(subscribers_, [&](const std::shared_ptr<BridgeSubscriber>& s) {
            return std::find(closed.begin(), closed.end(), s.get()) != closed.end();
        });
    }
}

asio::awaitable<void> DaemonWsBridge::enqueue_for_subscriber(
    std::shared_ptr<BridgeSubscriber> subscriber, RoutedBridgeEvent event) {
    {
        std::lock_guard lock(subscriber->queue_mutex);
        if (subscriber->queue.size() < subscriber->capacity) {
            subscriber->queue.push_back(std::move(event));
            subscriber->wake->notify();
            co_return;
        }
    }
    if (!is_terminal(event)) {
        const std::size_t len = subscriber->queue_len();
        log::warn(kLogTarget, "dropping realtime event under backpressure",
                  {{"event", "bridge.event_dropped"},
                   {"consumer", subscriber->consumer},
                   {"event_topic", topic_name(event_topic(event))},
                   {"queue_len", len},
                   {"capacity", subscriber->capacity},
                   {"is_terminal", false},
                   {"reason", "backpressure"}});
        co_return;
    }
    // A terminal event gets a second chance, then displaces an earlier one: it is never lost.
    asio::steady_timer timer(co_await asio::this_coro::executor, config_.terminal_retry_delay);
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    std::lock_guard lock(subscriber->queue_mutex);
    auto& queue = subscriber->queue;
    if (queue.size() >= subscriber->capacity && !queue.empty()) {
        auto victim = std::find_if(queue.begin(), queue.end(),
                                   [](const RoutedBridgeEvent& e) { return !is_terminal(e); });
        queue.erase(victim != queue.end() ? victim : queue.begin());
    }
    queue.push_back(std::move(event));
    subscriber->wake->notify();
}

}  // namespace zq_daemon_client::ws_bridge
