// logind's PrepareForSleep over GDBus (gio-2.0). The monitor keeps a private connection and its
// own main context on its own thread, so it needs neither the GTK loop nor a shared bus object
// (a shared system-bus connection would end the process should the bus go away).
#include <gio/gio.h>

#include <future>
#include <thread>

#include "zq_platform/sleep_monitor.hpp"

namespace zq_platform {

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kPath = "/org/freedesktop/login1";

std::string take_message(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

class LogindSleepMonitor final : public SleepMonitor {
  public:
    explicit LogindSleepMonitor(SleepCallback callback)
        : callback_(std::move(callback)),
          context_(g_main_context_new()),
          loop_(g_main_loop_new(context_, FALSE)) {}

    ~LogindSleepMonitor() override {
        if (thread_.joinable()) {
            // Queued on the loop's own context, so a quit that comes before the loop runs is not
            // lost.
            GSource* quit = g_idle_source_new();
            g_source_set_callback(
                quit,
                [](gpointer loop) {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                loop_, nullptr);
            g_source_attach(quit, context_);
            g_source_unref(quit);
            thread_.join();
        }
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    std::string start(const SleepMonitorOptions& options) {
        auto ready = std::make_shared<std::promise<std::string>>();
        auto started = ready->get_future();
        thread_ = std::thread([this, options, ready] { run(options, *ready); });
        auto error = started.get();
        if (!error.empty()) thread_.join();
        return error;
    }

  private:
    void run(const SleepMonitorOptions& options, std::promise<std::string>& ready) {
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        std::string address;
        if (options.bus_address) {
            address = *options.bus_address;
        } else {
            gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
            if (system) {
                address = system;
                g_free(system);
            }
        }
        GDBusConnection* connection = nullptr;
        if (!address.empty()) {
            connection = g_dbus_connection_new_for_address_sync(
                address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        }
        if (!connection) {
            g_main_context_pop_thread_default(context_);
            ready.set_value(take_message(error));
            return;
        }
        const guint subscription = g_dbus_connection_signal_subscribe(
            connection, kLogind, kManager, "PrepareForSleep", kPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &LogindSleepMonitor::on_signal, this, nullptr);
        // The subscription's match rule, and the lookup of logind's unique name that filters by
        // sender, travel to the bus without waiting for it; a signal sent meanwhile is not
        // delivered. The bus answers a connection's calls in order, so one answered call makes
        // "ready" mean that the next signal is heard.
        GVariant* barrier = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (barrier) g_variant_unref(barrier);
        ready.set_value({});

        g_main_loop_run(loop_);

        g_dbus_connection_signal_unsubscribe(connection, subscription);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        g_main_context_pop_thread_default(context_);
    }

    static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer self) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
        gboolean start = FALSE;
        g_variant_get(parameters, "(b)", &start);
        static_cast<LogindSleepMonitor*>(self)->callback_(start ? SleepTransition::Suspending
                                                                : SleepTransition::Resumed);
    }

    SleepCallback callback_;
    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
};

}  // namespace

zq::Result<std::unique_ptr<SleepMonitor>, std::string> watch_logind_sleep(
    SleepCallback callback, SleepMonitorOptions options) {
    auto monitor = std::make_unique<LogindSleepMonitor>(std::move(callback));
    if (auto error = monitor->start(options); !error.empty()) return zq::fail(std::move(error));
    return std::unique_ptr<SleepMonitor>(std::move(monitor));
}

}  // namespace zq_platform
