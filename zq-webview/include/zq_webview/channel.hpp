#pragma once
// A page's per-call channel: the page passes "__CHANNEL__:<id>" among a command's arguments and
// receives each message as the event "channel://<id>", in the order the native side sent them.

#include <boost/json/value.hpp>
#include <cstdint>
#include <string>
#include <zq/result.hpp>

namespace zq_webview {

class App;

// The id of a channel reference; the error is the reason an argument reader reports.
zq::Result<std::uint64_t, std::string> parse_channel_reference(const boost::json::value& reference);

// Sends to the one window that made the call. Messages go through the main thread's queue, so
// those sent from one thread arrive in order; a closed window simply receives nothing.
class ChannelSender {
  public:
    ChannelSender(App& app, std::string window_label, std::uint64_t id);

    void send(const boost::json::value& message) const;
    const std::string& event() const { return event_; }

  private:
    App* app_;
    std::string window_label_;
    std::string event_;
};

}  // namespace zq_webview
