// Needs the Debian package libnotify-dev.
#include "zq_webview/notify.hpp"

#include <libnotify/notify.h>

#include <mutex>

namespace zq_webview {

zq::Status<std::string> show_notification(const std::string& title, const std::string& body) {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = notify_init("Morvessa"); });
    if (!ready) return zq::fail(std::string("the notification service is unavailable"));
    NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(n, &error);
    g_object_unref(n);
    if (!shown) {
        std::string text = error ? error->message : "the notification could not be shown";
        if (error) g_error_free(error);
        return zq::fail(std::move(text));
    }
    return zq::ok();
}

}  // namespace zq_webview
