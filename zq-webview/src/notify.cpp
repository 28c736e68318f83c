// Needs the Debian package libnotify-dev.
#include "zq_webview/notify.hpp"

#include <libnotify/notify.h>

#include <map>
#include <mutex>

#include "zq_webview/glib_ptr.hpp"

namespace zq_webview {

namespace {

bool ensure_init() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = notify_init("Morvessa"); });
    return ready;
}

// One live notification per page id, held until the server reports it closed.
struct PageNotification {
    GObjectPtr<NotifyNotification> notification;
    std::function<void(std::int64_t)> on_activate;
};

std::map<std::int64_t, PageNotification>& live_notifications() {
    static std::map<std::int64_t, PageNotification> live;
    return live;
}

void on_default_action(NotifyNotification*, char*, gpointer data) {
    const auto page_id = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(data));
    auto& live = live_notifications();
    auto it = live.find(page_id);
    if (it != live.end() && it->second.on_activate) it->second.on_activate(page_id);
}

void on_closed(NotifyNotification* notification, gpointer data) {
    const auto page_id = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(data));
    auto& live = live_notifications();
    auto it = live.find(page_id);
    // A replaced notification may report its close after its successor took the slot.
    if (it == live.end() || it->second.notification.get() != notification) return;
    live.erase(it);
}

}  // namespace

zq::Status<std::string> show_notification(const std::string& title, const std::string& body) {
    if (!ensure_init()) return zq::fail(std::string("the notification service is unavailable"));
    auto n = adopt(notify_notification_new(title.c_str(), body.c_str(), nullptr));
    GErrorPtr error;
    if (!notify_notification_show(n.get(), out(error)))
        return zq::fail(error_text(error, "the notification could not be shown"));
    return zq::ok();
}

bool notification_server_available() {
    if (!ensure_init()) return false;
    GCharPtr name;
    GCharPtr vendor;
    GCharPtr version;
    GCharPtr spec_version;
    return notify_get_server_info(out(name), out(vendor), out(version), out(spec_version));
}

zq::Status<std::string> show_page_notification(std::int64_t page_id, const std::string& title,
                                               const std::string& body,
                                               std::function<void(std::int64_t)> on_activate) {
    if (!ensure_init()) return zq::fail(std::string("the notification service is unavailable"));
    auto& live = live_notifications();
    auto it = live.find(page_id);
    const bool replacing = it != live.end();
    GObjectPtr<NotifyNotification> fresh;
    NotifyNotification* n = nullptr;
    if (replacing) {
        n = it->second.notification.get();
        notify_notification_update(n, title.c_str(), body.c_str(), nullptr);
    } else {
        fresh = adopt(notify_notification_new(title.c_str(), body.c_str(), nullptr));
        n = fresh.get();
        // The page id rides in the callbacks' user data, GLib's integer-in-pointer idiom.
        // NOLINTNEXTLINE(performance-no-int-to-ptr): an id carried as user data, never dereferenced
        auto key = reinterpret_cast<gpointer>(static_cast<std::intptr_t>(page_id));
        notify_notification_add_action(n, "default", "Open", on_default_action, key, nullptr);
        g_signal_connect(n, "closed", G_CALLBACK(on_closed), key);
    }
    GErrorPtr error;
    if (!notify_notification_show(n, out(error)))
        return zq::fail(error_text(error, "the notification could not be shown"));
    auto& slot = live[page_id];
    if (!replacing) slot.notification = std::move(fresh);
    slot.on_activate = std::move(on_activate);
    return zq::ok();
}

}  // namespace zq_webview
