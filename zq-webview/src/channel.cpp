#include "zq_webview/channel.hpp"

#include <charconv>
#include <string_view>

#include "zq_webview/app.hpp"

namespace zq_webview {

namespace {
constexpr std::string_view kPrefix = "__CHANNEL__:";
}

zq::Result<std::uint64_t, std::string> parse_channel_reference(
    const boost::json::value& reference) {
    auto malformed = [] {
        return zq::fail(std::string("malformed channel reference, expected \"__CHANNEL__:<id>\""));
    };
    if (!reference.is_string()) return malformed();
    std::string_view text = reference.get_string();
    if (!text.starts_with(kPrefix)) return malformed();
    auto digits = text.substr(kPrefix.size());
    std::uint64_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return malformed();
    return id;
}

ChannelSender::ChannelSender(App& app, std::string window_label, std::uint64_t id)
    : app_(&app),
      window_label_(std::move(window_label)),
      event_("channel://" + std::to_string(id)) {}

void ChannelSender::send(const boost::json::value& message) const {
    app_->emit_to(window_label_, event_, message);
}

}  // namespace zq_webview
