// Needs the Debian package libnotify-dev.
#include "zq_webview/notify.hpp"

#include <libnotify/notify.h>

#include <map>
#include <mutex>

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
    NotifyNotification* notification = nullptr;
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
    if (it == live.end() || it->second.notification != notification) return;
    live.erase(it);
    g_object_unref(notification);
}

}  // namespace

zq::Status<std::string> show_notification(const std::string& title, const std::string& body) {
    if (!ensure_init()) return zq::fail(std::string("the notification service is unavailable"));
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

bool notification_server_available() {
    if (!ensure_init()) return false;
    char* name = nullptr;
    char* vendor = nullptr;
    char* version = nullptr;
    char* spec_version = nullptr;
    const bool answered = notify_get_server_info(&name, &vendor, &version, &spec_version);
    g_free(name);
    g_free(vendor);
    g_free(version);
    g_free(spec_version);
    return answered;
}

zq::Status<std::string> show_page_notification(std::int64_t page_id, const std::string& title,
                                               const std::string& body,
                                               std::function<void(std::int64_t)> on_activate) {
    if (!ensure_init()) return zq::fail(std::string("the notification service is unavailable"));
    auto& live = live_notifications();
    auto it = live.find(page_id);
    const bool replacing = it != live.end();
    NotifyNotification* n = replacing
                                ? it->second.notification
                                : notify_notification_new(title.c_str(), body.c_str(), nullptr);
    if (replacing)
        notify_notification_update(n, title.c_str(), body.c_str(), nullptr);
    else {
        gpointer key = reinterpret_cast<gpointer>(static_cast<std::intptr_t>(page_id));
        notify_notification_add_action(n, "default", "Open", on_default_action, key, nullptr);
        g_signal_connect(n, "closed", G_CALLBACK(on_closed), key);
    }
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
        std::string text = error ? error->message : "the notification could not be shown";
        if (error) g_error_free(error);
        if (!replacing) g_object_unref(n);
        return zq::fail(std::move(text));
    }
    auto& slot = live[page_id];
    slot.notification = n;
    slot.on_activate = std::move(on_activate);
    return zq::ok();
}

}  // namespace zq_webview
