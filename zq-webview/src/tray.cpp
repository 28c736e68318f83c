// Needs the Debian package libayatana-appindicator3-dev.
#include "zq_webview/tray.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <map>

#include "zq_webview/glib_ptr.hpp"

namespace zq_webview {

bool tray_host_available() {
    GErrorPtr error;
    auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out(error)));
    if (!bus) return false;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, out(error)));
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

namespace {

class IndicatorTray : public TrayIcon {
public:
    IndicatorTray(TraySpec spec, const std::string& icon_path) : spec_(std::move(spec)) {
        indicator_ = adopt(app_indicator_new(spec_.id.c_str(), icon_path.c_str(),
                                             APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
        app_indicator_set_title(indicator_.get(), spec_.tooltip.c_str());
        menu_ = GObjectPtr<GtkMenu>::adopt_floating(GTK_MENU(gtk_menu_new()));
        build(GTK_MENU_SHELL(menu_.get()), spec_.menu);
        gtk_widget_show_all(GTK_WIDGET(menu_.get()));
        app_indicator_set_menu(indicator_.get(), menu_.get());
        app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
    }
    IndicatorTray(const IndicatorTray&) = delete;
    IndicatorTray& operator=(const IndicatorTray&) = delete;

    zq::Status<std::string> set_text(const std::string& id, const std::string& text) override {
        auto it = items_.find(id);
        if (it == items_.end()) return zq::fail("menu item " + id + " not found");
        gtk_menu_item_set_label(GTK_MENU_ITEM(it->second), text.c_str());
        update_model(spec_.menu, id, [&](MenuEntry& e) { e.text = text; });
        return zq::ok();
    }
    zq::Status<std::string> set_enabled(const std::string& id, bool enabled) override {
        auto it = items_.find(id);
        if (it == items_.end()) return zq::fail("menu item " + id + " not found");
        gtk_widget_set_sensitive(it->second, enabled);
        update_model(spec_.menu, id, [&](MenuEntry& e) { e.enabled = enabled; });
        return zq::ok();
    }
    zq::Status<std::string> set_submenu(const std::string& id,
                                        std::vector<MenuEntry> children) override {
        auto it = items_.find(id);
        if (it == items_.end()) return zq::fail("submenu " + id + " not found");
        GtkWidget* submenu = gtk_menu_new();
        build(GTK_MENU_SHELL(submenu), children);
        gtk_widget_show_all(submenu);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(it->second), submenu);
        update_model(spec_.menu, id, [&](MenuEntry& e) { e.children = std::move(children); });
        return zq::ok();
    }
    std::vector<MenuEntry> menu() const override { return spec_.menu; }

private:
    template <class F>
    static bool update_model(std::vector<MenuEntry>& entries, const std::string& id, F&& f) {
        for (auto& e : entries) {
            if (e.id == id) {
                f(e);
                return true;
            }
            if (update_model(e.children, id, f)) return true;
        }
        return false;
    }

    void build(GtkMenuShell* shell, const std::vector<MenuEntry>& entries) {
        for (const auto& e : entries) {
            GtkWidget* widget = nullptr;
            if (e.kind == MenuEntry::Kind::Separator) {
                widget = gtk_separator_menu_item_new();
            } else {
                widget = gtk_menu_item_new_with_label(e.text.c_str());
                gtk_widget_set_sensitive(widget, e.enabled);
                if (e.kind == MenuEntry::Kind::Submenu) {
                    GtkWidget* submenu = gtk_menu_new();
                    build(GTK_MENU_SHELL(submenu), e.children);
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
                } else if (!e.id.empty()) {
                    auto* id = new std::string(e.id);
                    g_object_set_data_full(G_OBJECT(widget), "zq-id", id,
                                           [](gpointer p) { delete static_cast<std::string*>(p); });
                    g_signal_connect(widget, "activate", G_CALLBACK(&IndicatorTray::on_activate),
                                     this);
                }
                if (!e.id.empty()) items_[e.id] = widget;
            }
            gtk_menu_shell_append(shell, widget);
        }
    }

    static void on_activate(GtkMenuItem* item, gpointer data) {
        auto* self = static_cast<IndicatorTray*>(data);
        auto* id = static_cast<std::string*>(g_object_get_data(G_OBJECT(item), "zq-id"));
        if (id && self->spec_.on_menu) self->spec_.on_menu(*id);
    }

    TraySpec spec_;
    // The indicator goes first: it still refers to the menu until it is released.
    GObjectPtr<GtkMenu> menu_;
    GObjectPtr<AppIndicator> indicator_;
    std::map<std::string, GtkWidget*> items_;
};

}  // namespace

zq::Result<std::unique_ptr<TrayIcon>, std::string> create_tray(TraySpec spec,
                                                               const std::string& cache_dir) {
    if (!tray_host_available())
        return zq::fail(std::string("no system tray host is available on the session bus"));
    std::string icon_path;
    if (spec.icon && !spec.icon->rgba.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cache_dir, ec);
        icon_path = (std::filesystem::path(cache_dir) / "tray-icon.png").string();
        auto pixbuf = adopt(gdk_pixbuf_new_from_data(
            spec.icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(spec.icon->width),
            static_cast<int>(spec.icon->height), static_cast<int>(spec.icon->width * 4), nullptr,
            nullptr));
        GErrorPtr error;
        if (!gdk_pixbuf_save(pixbuf.get(), icon_path.c_str(), "png", out(error), nullptr))
            icon_path.clear();
    }
    return std::unique_ptr<TrayIcon>(new IndicatorTray(std::move(spec), icon_path));
}

}  // namespace zq_webview
