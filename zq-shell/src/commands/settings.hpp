#pragma once
// Keyboard shortcut settings and the folder picker of the settings pages.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::settings {

// One binding as a string, several as a list of strings.
struct SingleShortcut {
    std::string binding;
    BOOST_DESCRIBE_CLASS(SingleShortcut, (), (binding), (), ())
};
struct MultipleShortcuts {
    std::vector<std::string> bindings;
    BOOST_DESCRIBE_CLASS(MultipleShortcuts, (), (bindings), (), ())
};
struct ShortcutKeyDto {
    using variant_type = std::variant<SingleShortcut, MultipleShortcuts>;
    variant_type value;
};

struct UpdateKeyboardShortcutsResult {
    std::unordered_map<std::string, ShortcutKeyDto> keyboard_shortcuts;
};
BOOST_DESCRIBE_STRUCT(UpdateKeyboardShortcutsResult, (), (keyboard_shortcuts))

CommandSpec update_keyboard_shortcuts_command();
CommandSpec pick_directory_command();

}  // namespace zq_shell::commands::settings

namespace zq_json {
template <>
struct described_variant<zq_shell::commands::settings::SingleShortcut> : variant_defaults {
    static constexpr std::string_view name = "Single";
    static constexpr std::string_view doc = " One binding";
    static constexpr bool newtype = true;
};
template <>
struct described_variant<zq_shell::commands::settings::MultipleShortcuts> : variant_defaults {
    static constexpr std::string_view name = "Multiple";
    static constexpr std::string_view doc = " Several bindings";
    static constexpr bool newtype = true;
};
template <>
struct described<zq_shell::commands::settings::ShortcutKeyDto> : type_defaults {
    static constexpr std::string_view name = "ShortcutKeyDto";
    static constexpr std::string_view module = "zq_shell::commands::settings";
    static constexpr bool untagged = true;
};
}  // namespace zq_json

ZQ_SHELL_DESCRIBED(zq_shell::commands::settings::UpdateKeyboardShortcutsResult,
                   "UpdateKeyboardShortcutsResult", "zq_shell::commands::settings",
                   zq_json::Rename::CamelCase)
