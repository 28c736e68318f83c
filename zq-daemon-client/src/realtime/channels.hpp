#pragma once
// The channel types behind a subscriber, kept out of the public header.

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/system/error_code.hpp>

#include "zq_daemon_client/realtime/events.hpp"

namespace zq_daemon_client::ws_bridge::detail {

struct SubscriberChannel {
    SubscriberChannel(const boost::asio::any_io_executor& executor, std::size_t capacity)
        : channel(executor, capacity) {}
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code,
                                                       RoutedBridgeEvent)>
        channel;
};

// A notification with one stored permit: signals given while nobody waits count as one.
struct WakeSignal {
    explicit WakeSignal(const boost::asio::any_io_executor& executor) : channel(executor, 1) {}
    void notify() { channel.try_send(boost::system::error_code()); }
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel;
};

}  // namespace zq_daemon_client::ws_bridge::detail
