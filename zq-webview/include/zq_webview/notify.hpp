#pragma once
// System notifications (libnotify over the session bus). Without a notification service the call
// fails softly with an error text.

#include <string>
#include <zq/result.hpp>

namespace zq_webview {

zq::Status<std::string> show_notification(const std::string& title, const std::string& body);

}  // namespace zq_webview
