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

namespace zq_desktop::shell_settings {

enum class StartupMode { normal, silent, lightweight };
enum class QuickPanelPosition { center, follow_cursor };
enum class QuickPanelDoubleTapModifier { disabled, alt, control, meta };

// One shortcut: a single accelerator text, or a chord of several.
struct ShortcutKey {
    std::vector<std::string> keys;
    bool chord = false;  // written as a list
    friend bool operator==(const ShortcutKey&, const ShortcutKey&) = default;
};

struct StoredGeneralSettings {
    bool auto_start = false;
    StartupMode startup_mode = StartupMode::normal;
    std::optional<std::string> language;
};
struct StoredSyncSettings {
    bool sync_enabled = true;
};
struct StoredQuickPanelSettings {
    bool enabled = true;
    QuickPanelPosition position = QuickPanelPosition::center;
    QuickPanelDoubleTapModifier double_tap_modifier = QuickPanelDoubleTapModifier::disabled;
};
struct StoredSettings {
    StoredGeneralSettings general;
    StoredSyncSettings sync;
    StoredQuickPanelSettings quick_panel;
    std::map<std::string, ShortcutKey> keyboard_shortcuts;
};

// The start-up form the set-up step works with.
struct StartupSettings {
    std::string language;  // empty when absent or null
    bool auto_start = false;
    bool start_hidden = false;
    bool silent_start = false;
    bool sync_enabled = true;
    bool enabled = true;
    QuickPanelPosition position = QuickPanelPosition::center;
    QuickPanelDoubleTapModifier double_tap_modifier = QuickPanelDoubleTapModifier::disabled;
    std::map<std::string, ShortcutKey> keyboard_shortcuts;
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
