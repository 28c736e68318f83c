#include <initializer_list>
#include <string>

#include "morvessa_app/application_context.hpp"

namespace morvessa_app {

namespace {

struct FacilityCommands {
    const char* facility;
    std::initializer_list<const char*> every_window;    // main, quick-panel and updater
    std::initializer_list<const char*> main_and_panel;  // main and quick-panel only
};

// Everything a page may reach of the framework's facilities. Whatever is not listed (resizing,
// moving or retitling a window, creating webviews, opening a path, …) no window may call.
const FacilityCommands kFacilities[] = {
    {"app",
     {"bundle_type", "framework_version", "identifier", "name", "register_listener",
      "remove_listener", "supports_multiple_windows", "version"},
     {}},
    {"autostart", {}, {"disable", "enable", "is_enabled"}},
    {"dialog", {}, {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}, {}},
    {"global-shortcut", {}, {"is_registered", "register", "unregister"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"},
     {}},
    {"notification",
     {},
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"opener", {"open_url"}, {"reveal_item_in_dir"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"},
     {}},
    {"resources", {"close"}, {}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"},
     {}},
    {"updater", {"check", "download", "download_and_install", "install"}, {}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "set_webview_zoom", "webview_position",
      "webview_size"},
     {}},
    {"window",
     {"activity_name",
      "available_monitors",
      "close",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "scene_identifier",
      "theme",
      "title"},
     {"hide", "maximize", "minimize", "set_decorations", "set_focus", "show", "start_dragging",
      "unmaximize", "unminimize"}},
};

}  // namespace

zq_webview::PermissionTable build_permission_table() {
    const zq_webview::PermissionGrant main_and_panel{{"main", "quick-panel"}, {}, true};
    const zq_webview::PermissionGrant updater{{"updater"}, {}, true};
    zq_webview::PermissionTable table;
    for (const auto& f : kFacilities) {
        const std::string prefix = std::string("plugin:") + f.facility + "|";
        for (const char* command : f.every_window)
            table.allowed[prefix + command] = {main_and_panel, updater};
        for (const char* command : f.main_and_panel)
            table.allowed[prefix + command] = {main_and_panel};
    }
    table.opener_allow = {"mailto:*", "tel:*", "http://*", "https://*"};
    return table;
}

}  // namespace morvessa_app
