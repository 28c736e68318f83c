#pragma once
// The desktop theme that the pages follow.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "commands/spec_helpers.hpp"

namespace zq_shell::desktop_theme {

struct DesktopTheme {
    bool dark = false;
    std::map<std::string, std::string> variables;
};
BOOST_DESCRIBE_STRUCT(DesktopTheme, (), (dark, variables))

struct DesktopThemeSnapshot {
    std::uint32_t revision = 0;
    bool follow_omarchy_theme = false;
    bool omarchy_available = false;
    std::optional<DesktopTheme> theme;
    std::optional<std::uint32_t> window_corner_radius;
};
BOOST_DESCRIBE_STRUCT(DesktopThemeSnapshot, (),
                      (revision, follow_omarchy_theme, omarchy_available, theme,
                       window_corner_radius))

commands::CommandSpec get_desktop_theme_command();
commands::CommandSpec set_follow_omarchy_theme_command();

}  // namespace zq_shell::desktop_theme

ZQ_SHELL_DESCRIBED(zq_shell::desktop_theme::DesktopTheme, "DesktopTheme", "zq_shell::desktop_theme",
                   zq_json::Rename::CamelCase)
ZQ_SHELL_DESCRIBED(zq_shell::desktop_theme::DesktopThemeSnapshot, "DesktopThemeSnapshot",
                   "zq_shell::desktop_theme", zq_json::Rename::CamelCase)
