#pragma once
// System notifications (libnotify over the session bus). Without a notification service the calls
// fail softly with an error text; nothing waits for a server that is not there.

#include <cstdint>
#include <functional>
#include <string>
#include <zq/result.hpp>

namespace zq_webview {

zq::Status<std::string> show_notification(const std::string& title, const std::string& body);

// True when a notification server answers on the session bus: the desktop's form of
// "permission granted" (there is nothing to ask the user).
bool notification_server_available();

// Shows (or replaces) the notification a page knows by `page_id`. The server's own ids are not
// the page's, so the notification is kept under the page's id until the server closes it;
// activating it calls `on_activate` with the page's id. Main thread only.
zq::Status<std::string> show_page_notification(std::int64_t page_id, const std::string& title,
                                               const std::string& body,
                                               std::function<void(std::int64_t)> on_activate);

}  // namespace zq_webview
