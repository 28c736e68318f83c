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

}  // namespace

bool tray_host_available() {
    GErrorPtr error;
    auto bus = adopt(session_bus(error));
    if (!bus) return false;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kWatcher), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, out(error)));
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

namespace {

class StatusNotifierTray final : public TrayIcon {
  public:
    explicit StatusNotifierTray(TraySpec spec) : spec_(std::move(spec)) {}
    StatusNotifierTray(const StatusNotifierTray&) = delete;
    StatusNotifierTray& operator=(const StatusNotifierTray&) = delete;

    ~StatusNotifierTray() override {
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
        GVariantPtr reply(g_dbus_connection_call_sync(
            bus_.get(), kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
            g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            out(error)));
        if (!reply) return zq::fail(error_text(error, "the tray host refused the item"));
        return zq::ok();
    }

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
    std::string bus_name_;
    std::vector<guint8> pixmap_;
    int pixmap_width_ = 0;
    int pixmap_height_ = 0;
    // Borrowed: every item is owned by its parent, the root by root_.
    std::map<std::string, DbusmenuMenuitem*> items_;
    std::map<DbusmenuMenuitem*, gulong> handlers_;
};

}  // namespace

zq::Result<std::unique_ptr<TrayIcon>, std::string> create_tray(TraySpec spec, const std::string&) {
    if (!tray_host_available())
        return zq::fail(std::string("no system tray host is available on the session bus"));
    std::optional<Icon> icon = spec.icon;
    auto tray = std::make_unique<StatusNotifierTray>(std::move(spec));
    if (icon && !icon->rgba.empty()) tray->set_pixmap(*icon);
    auto started = tray->start();
    if (!started) return zq::fail(std::move(started).error());
    return std::unique_ptr<TrayIcon>(std::move(tray));
}

}  // namespace zq_webview
