#pragma once
// The shell's own start-up view of settings.json, read before the daemon is reachable: start mode,
// tray language and sync state, the quick panel and its shortcuts. Never written here.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>
#include <zq_daemon_contract/settings.hpp>

#include "zq_desktop/shortcuts/bindings.hpp"

namespace zq_desktop::shell_settings {

// The enumerations and key bindings are the daemon settings record's own.
using zq_daemon_contract::QuickPanelDoubleTapModifier;
using zq_daemon_contract::QuickPanelPosition;
using zq_daemon_contract::StartupMode;
using zq_desktop::shortcuts::KeyboardShortcutMap;

struct StoredGeneralSettings {
    bool auto_start = false;
    StartupMode startup_mode = StartupMode::Normal;
    std::optional<std::string> language;
};
struct StoredSyncSettings {
    bool sync_enabled = true;
};
struct StoredQuickPanelSettings {
    bool enabled = true;
    QuickPanelPosition position = QuickPanelPosition::Center;
    QuickPanelDoubleTapModifier double_tap_modifier = QuickPanelDoubleTapModifier::Disabled;
};
struct StoredSettings {
    StoredGeneralSettings general;
    StoredSyncSettings sync;
    StoredQuickPanelSettings quick_panel;
    KeyboardShortcutMap keyboard_shortcuts;
};

// The start-up form the set-up step works with.
struct StartupSettings {
    std::string language;  // empty when absent or null
    bool auto_start = false;
    bool start_hidden = false;
    bool silent_start = false;
    bool sync_enabled = true;
    bool enabled = true;
    QuickPanelPosition position = QuickPanelPosition::Center;
    QuickPanelDoubleTapModifier double_tap_modifier = QuickPanelDoubleTapModifier::Disabled;
    KeyboardShortcutMap keyboard_shortcuts;
};

// Parses the document text (strict: duplicate members, wrong types and unknown enumeration texts
// fail; unknown members are skipped; records may also come as positional arrays).
zq::Result<StoredSettings, std::string> parse_stored_settings(std::string_view text);
StartupSettings to_startup(const StoredSettings& stored);

// Reads the file (a missing file means every default) and derives the start-up form.
zq::Result<StartupSettings, std::string> read_shell_settings(const std::filesystem::path& path);

// The same, on a blocking thread.
boost::asio::awaitable<zq::Result<StartupSettings, std::string>> load_shell_settings(
    boost::asio::thread_pool& blocking, std::filesystem::path path);

}  // namespace zq_desktop::shell_settings
