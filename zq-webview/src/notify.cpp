// Needs the Debian package libnotify-dev.
#include "zq_webview/notify.hpp"

#include <libnotify/notify.h>

#include <mutex>

#include "zq_webview/glib_ptr.hpp"

namespace zq_webview {

zq::Status<std::string> show_notification(const std::string& title, const std::string& body) {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = notify_init("Morvessa"); });
    if (!ready) return zq::fail(std::string("the notification service is unavailable"));
    auto n = adopt(notify_notification_new(title.c_str(), body.c_str(), nullptr));
    GErrorPtr error;
    if (!notify_notification_show(n.get(), out(error)))
        return zq::fail(error_text(error, "the notification could not be shown"));
    return zq::ok();
}

}  // namespace zq_webview
