#pragma once
// Whether the pages follow the desktop's theme: the choice, kept in "desktop-preferences.json",
// and what the shell knows of the desktop theme itself (nothing fills that in yet).

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <zq/result.hpp>

#include "commands/desktop_theme.hpp"

namespace zq_shell::desktop_theme {

struct DesktopThemeState {
    std::mutex mutex;
    std::optional<std::uint32_t> window_corner_radius;
    std::optional<DesktopTheme> theme;
    std::uint32_t revision = 0;
    bool follow_omarchy_theme = false;
    bool omarchy_available = false;

    // Callers hold `mutex`.
    DesktopThemeSnapshot snapshot() const;
};

inline constexpr std::string_view kPreferencesFile = "desktop-preferences.json";

// The stored choice: false when the file or its key is missing (silently) or the file cannot be
// read or is malformed (with a warning).
bool read_follow_preference(const std::optional<std::filesystem::path>& data_dir);

// The start-up load into the state; the revision stays where it is.
void load_desktop_theme_preference(DesktopThemeState& state,
                                   const std::optional<std::filesystem::path>& data_dir);

DesktopThemeSnapshot query_desktop_theme(DesktopThemeState& state);

// Blocking: writes the file and changes the state under one lock, so a failed write changes
// nothing. Errors are the texts the command replies with.
zq::Result<DesktopThemeSnapshot, std::string> save_follow_preference(
    DesktopThemeState& state, const std::optional<std::filesystem::path>& data_dir, bool enabled);

}  // namespace zq_shell::desktop_theme
