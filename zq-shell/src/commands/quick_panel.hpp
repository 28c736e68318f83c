#pragma once
// The quick panel: pasting into the previous application, its layout, show protocol and settings.

#include <string>
#include <vector>

#include "commands/spec_helpers.hpp"

namespace zq_shell::modifier_double_tap_platform {

enum class ModifierDoubleTapAvailability {
    Supported,
    AccessibilityPermissionRequired,
    UnsupportedDisplaySession
};
BOOST_DESCRIBE_ENUM(ModifierDoubleTapAvailability, Supported, AccessibilityPermissionRequired,
                    UnsupportedDisplaySession)

}  // namespace zq_shell::modifier_double_tap_platform

namespace zq_shell::commands::quick_panel {

struct FilePathInputRequest {
    std::vector<std::string> file_paths;
};
BOOST_DESCRIBE_STRUCT(FilePathInputRequest, (), (file_paths))

enum class QuickPanelDoubleTapModifierArg { Disabled, Alt, Control, Meta };
BOOST_DESCRIBE_ENUM(QuickPanelDoubleTapModifierArg, Disabled, Alt, Control, Meta)

enum class QuickPanelPositionArg { Center, FollowCursor };
BOOST_DESCRIBE_ENUM(QuickPanelPositionArg, Center, FollowCursor)

enum class QuickPanelExpandSide { Right, Left };
BOOST_DESCRIBE_ENUM(QuickPanelExpandSide, Right, Left)

CommandSpec paste_to_previous_app_command();
CommandSpec type_file_paths_to_previous_app_command();
CommandSpec dismiss_quick_panel_command();
CommandSpec set_quick_panel_layout_command();
CommandSpec finalize_quick_panel_show_command();
CommandSpec mark_quick_panel_ready_command();
CommandSpec get_quick_panel_double_tap_availability_command();
CommandSpec quick_panel_uses_compositor_shortcuts_command();
CommandSpec set_quick_panel_enabled_command();
CommandSpec set_quick_panel_double_tap_modifier_command();
CommandSpec set_quick_panel_position_command();
CommandSpec resolve_quick_panel_expand_side_command();

}  // namespace zq_shell::commands::quick_panel

ZQ_SHELL_DESCRIBED(zq_shell::modifier_double_tap_platform::ModifierDoubleTapAvailability,
                   "ModifierDoubleTapAvailability", "zq_shell::modifier_double_tap_platform",
                   zq_json::Rename::SnakeCase)
ZQ_SHELL_DESCRIBED(zq_shell::commands::quick_panel::QuickPanelExpandSide, "QuickPanelExpandSide",
                   "zq_shell::commands::quick_panel", zq_json::Rename::SnakeCase)

namespace zq_json {
template <>
struct described<zq_shell::commands::quick_panel::FilePathInputRequest> : type_defaults {
    static constexpr std::string_view name = "FilePathInputRequest";
    static constexpr std::string_view module = "zq_shell::commands::quick_panel";
    static constexpr Rename rename = Rename::CamelCase;
    static constexpr bool accept_array = true;
};
template <>
struct described<zq_shell::commands::quick_panel::QuickPanelDoubleTapModifierArg> : type_defaults {
    static constexpr std::string_view name = "QuickPanelDoubleTapModifierArg";
    static constexpr std::string_view module = "zq_shell::commands::quick_panel";
    static constexpr Rename rename = Rename::SnakeCase;
    static constexpr bool accept_unit_object = true;
};
template <>
struct described<zq_shell::commands::quick_panel::QuickPanelPositionArg> : type_defaults {
    static constexpr std::string_view name = "QuickPanelPositionArg";
    static constexpr std::string_view module = "zq_shell::commands::quick_panel";
    static constexpr Rename rename = Rename::SnakeCase;
    static constexpr bool accept_unit_object = true;
};
}  // namespace zq_json
