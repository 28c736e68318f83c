#pragma once
// A tray icon with a menu: our own StatusNotifierItem on the session bus, its menu exported over
// libdbusmenu. The item is not a menu (ItemIsMenu false): Activate (left click) reaches
// `on_activate`, ContextMenu leaves the host to draw the exported menu. Menu work runs on the
// main thread.
//
// Panels come and go: one that starts after us (usual at login) or restarts keeps no item of
// ours. The tray watches the StatusNotifierWatcher's bus name and registers the item whenever a
// watcher appears; `registered()` tells whether a host shows the item now.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

#include "zq_webview/context.hpp"

namespace zq_webview {

struct MenuEntry {
    enum class Kind { Item, Check, Submenu, Separator };
    Kind kind = Kind::Item;
    std::string id;  // empty for separators; placeholders get an id of their own
    std::string text;
    bool enabled = true;
    std::vector<MenuEntry> children;  // Submenu
    bool checked = false;             // Check
};

struct TraySpec {
    std::string id;
    std::string tooltip;
    std::optional<Icon> icon;
    std::vector<MenuEntry> menu;
    std::function<void(const std::string& item_id)> on_menu;
    std::function<void()> on_activate;  // left click (SNI Activate)
    // A watcher took the item (true), or the item has none now (false, with why). Main thread.
    std::function<void(bool registered, const std::string& detail)> on_host_changed;
};

class TrayIcon {
  public:
    virtual ~TrayIcon() = default;
    virtual zq::Status<std::string> set_text(const std::string& item_id,
                                             const std::string& text) = 0;
    virtual zq::Status<std::string> set_enabled(const std::string& item_id, bool enabled) = 0;
    virtual zq::Status<std::string> set_checked(const std::string& item_id, bool checked) = 0;
    // Replaces the children of a submenu; the old children and their ids are gone afterwards.
    virtual zq::Status<std::string> set_submenu(const std::string& submenu_id,
                                                std::vector<MenuEntry> children) = 0;
    // What the menu shows now (for tests and diagnostics).
    virtual std::vector<MenuEntry> menu() const = 0;
    // Whether a tray host holds the item now; any thread.
    virtual bool registered() const = 0;
};

// Fails only when the item cannot be exported on the session bus. With no tray host yet the item
// waits for one.
zq::Result<std::unique_ptr<TrayIcon>, std::string> create_tray(TraySpec spec,
                                                               const std::string& cache_dir);

}  // namespace zq_webview
