// Needs the Debian package libdbusmenu-glib-dev.
#include "zq_webview/tray.hpp"

#include <gio/gio.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>
#include <unistd.h>

#include <atomic>
#include <map>

#include "zq_webview/glib_ptr.hpp"

namespace zq_webview {

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";

constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusConnection* session_bus(GErrorPtr& error) {
    // The process-wide shared connection, which libdbusmenu's server uses as well.
    return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out(error));
}

// The unique name that owns the watcher's name now; empty when nobody does.
std::string watcher_owner(GDBusConnection* bus) {
    GErrorPtr error;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", kWatcher), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, out(error)));
    if (!reply) return {};
    const gchar* owner = nullptr;
    g_variant_get(reply.get(), "(&s)", &owner);
    return owner ? owner : "";
}

class StatusNotifierTray final : public TrayIcon {
  public:
    explicit StatusNotifierTray(TraySpec spec) : spec_(std::move(spec)) {}
    StatusNotifierTray(const StatusNotifierTray&) = delete;
    StatusNotifierTray& operator=(const StatusNotifierTray&) = delete;

    ~StatusNotifierTray() override {
        if (watch_id_) g_bus_unwatch_name(watch_id_);
        // A registration still on its way answers into a cancelled call that no longer looks at us.
        if (pending_) g_cancellable_cancel(pending_.get());
        if (bus_ && registration_) g_dbus_connection_unregister_object(bus_.get(), registration_);
        if (owner_id_) g_bus_unown_name(owner_id_);
        for (auto& [item, handler] : handlers_) g_signal_handler_disconnect(item, handler);
    }

    zq::Status<std::string> start() {
        GErrorPtr error;
        bus_ = adopt(session_bus(error));
        if (!bus_) return zq::fail(error_text(error, "no session bus"));

        root_ = adopt(dbusmenu_menuitem_new());
        build(root_.get(), spec_.menu);
        server_ = adopt(dbusmenu_server_new(kMenuPath));
        dbusmenu_server_set_root(server_.get(), root_.get());

        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, out(error));
        if (!node) return zq::fail(error_text(error, "bad interface description"));
        static const GDBusInterfaceVTable vtable = {
            &StatusNotifierTray::on_method, &StatusNotifierTray::on_property, nullptr, {}};
        registration_ = g_dbus_connection_register_object(
            bus_.get(), kItemPath, node->interfaces[0], &vtable, this, nullptr, out(error));
        g_dbus_node_info_unref(node);
        if (!registration_) return zq::fail(error_text(error, "cannot export the tray item"));

        static std::atomic<int> counter{0};
        bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++counter);
        owner_id_ =
            g_bus_own_name_on_connection(bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                         nullptr, nullptr, nullptr, nullptr);
        // A watcher there now takes the item before the set-up goes on, so a window closed right
        // after start already knows about the tray. Later watchers are answered as they appear.
        if (auto owner = watcher_owner(bus_.get()); !owner.empty()) {
            GVariantPtr reply(g_dbus_connection_call_sync(
                bus_.get(), kWatcher, "/StatusNotifierWatcher", kWatcher,
                "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()), nullptr,
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, out(error)));
            watcher_ = owner;
            if (reply)
                registered_ = true;
            else
                refused_ = error_text(error, "the tray host refused the item");
        }
        watch_id_ =
            g_bus_watch_name_on_connection(bus_.get(), kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           &StatusNotifierTray::on_watcher_appeared,
                                           &StatusNotifierTray::on_watcher_vanished, this, nullptr);
        report_host();
        return zq::ok();
    }

    bool registered() const override { return registered_; }

    void set_pixmap(const Icon& icon) {
        // SNI pixmaps are ARGB32 in network byte order.
        pixmap_.clear();
        pixmap_.reserve(icon.rgba.size());
        for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
            pixmap_.push_back(icon.rgba[i + 3]);
            pixmap_.push_back(icon.rgba[i]);
            pixmap_.push_back(icon.rgba[i + 1]);
            pixmap_.push_back(icon.rgba[i + 2]);
        }
        pixmap_width_ = static_cast<int>(icon.width);
        pixmap_height_ = static_cast<int>(icon.height);
    }

    zq::Status<std::string> set_text(const std::string& id, const std::string& text) override {
        auto* item = find(id);
        if (!item) return zq::fail("menu item " + id + " not found");
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, text.c_str());
        update_model(spec_.menu, id, [&](MenuEntry& e) { e.text = text; });
        return zq::ok();
    }
    zq::Status<std::string> set_enabled(const std::string& id, bool enabled) override {
        auto* item = find(id);
        if (!item) return zq::fail("menu item " + id + " not found");
        dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, enabled);
        update_model(spec_.menu, id, [&](MenuEntry& e) { e.enabled = enabled; });
        return zq::ok();
    }
    zq::Status<std::string> set_checked(const std::string& id, bool checked) override {
        auto* item = find(id);
        if (!item) return zq::fail("menu item " + id + " not found");
        dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                           checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                   : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
        update_model(spec_.menu, id, [&](MenuEntry& e) { e.checked = checked; });
        return zq::ok();
    }
    zq::Status<std::string> set_submenu(const std::string& id,
                                        std::vector<MenuEntry> children) override {
        auto* parent = find(id);
        if (!parent) return zq::fail("submenu " + id + " not found");
        MenuEntry* model = nullptr;
        update_model(spec_.menu, id, [&](MenuEntry& e) { model = &e; });
        // The old children go, and with them every id they (and theirs) answered to.
        if (model) forget(model->children);
        GList* old = g_list_copy(dbusmenu_menuitem_get_children(parent));
        for (GList* l = old; l; l = l->next) {
            auto* child = DBUSMENU_MENUITEM(l->data);
            disconnect(child);
            dbusmenu_menuitem_child_delete(parent, child);
        }
        g_list_free(old);
        build(parent, children);
        if (model) model->children = std::move(children);
        return zq::ok();
    }
    std::vector<MenuEntry> menu() const override { return spec_.menu; }

  private:
    // What start() found.
    void report_host() const {
        if (!spec_.on_host_changed) return;
        if (registered_)
            spec_.on_host_changed(true, {});
        else
            spec_.on_host_changed(false,
                                  refused_.empty() ? "no tray host on the session bus" : refused_);
    }

    DbusmenuMenuitem* find(const std::string& id) const {
        auto it = items_.find(id);
        return it == items_.end() ? nullptr : it->second;
    }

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

    void forget(const std::vector<MenuEntry>& entries) {
        for (const auto& e : entries) {
            if (!e.id.empty()) items_.erase(e.id);
            forget(e.children);
        }
    }

    void disconnect(DbusmenuMenuitem* item) {
        auto it = handlers_.find(item);
        if (it != handlers_.end()) {
            g_signal_handler_disconnect(item, it->second);
            handlers_.erase(it);
        }
        for (GList* l = dbusmenu_menuitem_get_children(item); l; l = l->next)
            disconnect(DBUSMENU_MENUITEM(l->data));
    }

    void build(DbusmenuMenuitem* parent, const std::vector<MenuEntry>& entries) {
        for (const auto& e : entries) {
            auto item = adopt(dbusmenu_menuitem_new());
            if (e.kind == MenuEntry::Kind::Separator) {
                dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TYPE,
                                               DBUSMENU_CLIENT_TYPES_SEPARATOR);
            } else {
                dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                               e.text.c_str());
                dbusmenu_menuitem_property_set_bool(item.get(), DBUSMENU_MENUITEM_PROP_ENABLED,
                                                    e.enabled);
                if (e.kind == MenuEntry::Kind::Check) {
                    dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                                   DBUSMENU_MENUITEM_TOGGLE_CHECK);
                    dbusmenu_menuitem_property_set_int(
                        item.get(), DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                        e.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                  : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
                }
                if (e.kind == MenuEntry::Kind::Submenu) {
                    dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                                   DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
                    build(item.get(), e.children);
                } else if (!e.id.empty()) {
                    auto* id = new std::string(e.id);
                    g_object_set_data_full(G_OBJECT(item.get()), "zq-id", id,
                                           [](gpointer p) { delete static_cast<std::string*>(p); });
                    handlers_[item.get()] =
                        g_signal_connect(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                         G_CALLBACK(&StatusNotifierTray::on_item_activated), this);
                }
                if (!e.id.empty()) items_[e.id] = item.get();
            }
            dbusmenu_menuitem_child_append(parent, item.get());  // the parent keeps its own ref
        }
    }

    static void on_item_activated(DbusmenuMenuitem* item, guint, gpointer data) {
        auto* self = static_cast<StatusNotifierTray*>(data);
        auto* id = static_cast<std::string*>(g_object_get_data(G_OBJECT(item), "zq-id"));
        // Copied: the handler may rebuild the submenu that holds this item.
        if (id && self->spec_.on_menu) self->spec_.on_menu(std::string(*id));
    }

    static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                    gpointer data) {
        auto* self = static_cast<StatusNotifierTray*>(data);
        // The first report repeats the watcher that start() registered with.
        if (self->watcher_ == owner) return;
        self->watcher_ = owner;
        self->registered_ = false;
        if (self->pending_) g_cancellable_cancel(self->pending_.get());
        self->pending_ = adopt(g_cancellable_new());
        g_dbus_connection_call(
            self->bus_.get(), owner, "/StatusNotifierWatcher", kWatcher,
            "RegisterStatusNotifierItem", g_variant_new("(s)", self->bus_name_.c_str()), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, self->pending_.get(), &StatusNotifierTray::on_registered,
            new PendingRegistration{self, owner});
    }

    static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<StatusNotifierTray*>(data);
        const bool was_registered = self->registered_.exchange(false);
        const bool had_watcher = !self->watcher_.empty();
        self->watcher_.clear();
        if (self->pending_) g_cancellable_cancel(self->pending_.get());
        self->pending_.reset();
        if (had_watcher && self->spec_.on_host_changed)
            self->spec_.on_host_changed(false, was_registered ? "the tray host went away"
                                                              : "the tray host went away before "
                                                                "it took the item");
    }

    struct PendingRegistration {
        StatusNotifierTray* self;
        std::string owner;
    };

    static void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PendingRegistration> pending(static_cast<PendingRegistration*>(data));
        GErrorPtr error;
        GVariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(error)));
        // Cancelled: the tray is gone or a newer watcher took over; neither is ours to touch.
        if (!reply && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        auto* self = pending->self;
        if (self->watcher_ != pending->owner) return;
        self->pending_.reset();
        self->registered_ = reply != nullptr;
        if (self->spec_.on_host_changed)
            self->spec_.on_host_changed(
                reply != nullptr,
                reply ? std::string() : error_text(error, "the tray host refused the item"));
    }

    static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                          gpointer data) {
        auto* self = static_cast<StatusNotifierTray*>(data);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // ContextMenu needs nothing of ours: the host draws the exported menu.
        if (std::string_view(method) == "Activate" && self->spec_.on_activate)
            self->spec_.on_activate();
    }

    static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* name, GError**, gpointer data) {
        auto* self = static_cast<StatusNotifierTray*>(data);
        const std::string_view p(name);
        if (p == "Category") return g_variant_new_string("ApplicationStatus");
        if (p == "Id") return g_variant_new_string(self->spec_.id.c_str());
        if (p == "Title") return g_variant_new_string(self->spec_.tooltip.c_str());
        if (p == "Status") return g_variant_new_string("Active");
        if (p == "WindowId") return g_variant_new_int32(0);
        if (p == "IconName") return g_variant_new_string("");
        if (p == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (p == "Menu") return g_variant_new_object_path(kMenuPath);
        if (p == "IconPixmap") return self->pixmaps();
        if (p == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", self->pixmaps(), self->spec_.tooltip.c_str(),
                                 "");
        return nullptr;
    }

    GVariant* pixmaps() const {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
        if (!pixmap_.empty()) {
            GVariant* bytes =
                g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap_.data(), pixmap_.size(), 1);
            g_variant_builder_add(&builder, "(ii@ay)", pixmap_width_, pixmap_height_, bytes);
        }
        return g_variant_builder_end(&builder);
    }

    TraySpec spec_;
    GObjectPtr<GDBusConnection> bus_;
    GObjectPtr<DbusmenuMenuitem> root_;
    GObjectPtr<DbusmenuServer> server_;
    guint registration_ = 0;
    guint owner_id_ = 0;
    guint watch_id_ = 0;
    std::string bus_name_;
    // Main thread only, but for registered_, which the close path may read from anywhere.
    std::string watcher_;  // the unique name of the watcher last seen
    std::string refused_;  // why the watcher at start refused the item
    GObjectPtr<GCancellable> pending_;
    std::atomic<bool> registered_{false};
    std::vector<guint8> pixmap_;
    int pixmap_width_ = 0;
    int pixmap_height_ = 0;
    // Borrowed: every item is owned by its parent, the root by root_.
    std::map<std::string, DbusmenuMenuitem*> items_;
    std::map<DbusmenuMenuitem*, gulong> handlers_;
};

}  // namespace

zq::Result<std::unique_ptr<TrayIcon>, std::string> create_tray(TraySpec spec, const std::string&) {
    std::optional<Icon> icon = spec.icon;
    auto tray = std::make_unique<StatusNotifierTray>(std::move(spec));
    if (icon && !icon->rgba.empty()) tray->set_pixmap(*icon);
    auto started = tray->start();
    if (!started) return zq::fail(std::move(started).error());
    return std::unique_ptr<TrayIcon>(std::move(tray));
}

}  // namespace zq_webview
