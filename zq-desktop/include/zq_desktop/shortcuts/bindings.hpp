#pragma once
// The user's keyboard shortcuts as stored in the settings document, and the normalisation the
// native side applies before a binding reaches the operating system. Everything here is pure.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <zq_daemon_contract/settings.hpp>

namespace zq_desktop::shortcuts {

inline constexpr std::string_view kToggleQuickPanelAction = "global.toggleQuickPanel";
inline constexpr std::string_view kDefaultToggleBinding = "ctrl+alt+v";
inline constexpr std::size_t kMaxChordSegments = 2;

// One shortcut value: a single binding (JSON string) or alternatives (JSON array of strings), each
// of which triggers the action on its own. One type serves the daemon's settings record, the
// settings patch, the shell's own settings file and the settings command, so a value read from any
// of them reaches the others unconverted.
using ShortcutKeyDto = zq_daemon_contract::ShortcutKeyDto;

// Action id → shortcut value. Key order carries no meaning.
using KeyboardShortcutMap = zq_daemon_contract::KeyboardShortcuts;

// The value's bindings as a list: a single binding becomes a list of one.
std::vector<std::string> shortcut_bindings(const ShortcutKeyDto& key);

// Trimmed, lower-cased, then aliased ("meta"/"super" → "super"; "mod"/"cmd"/"command" → "ctrl").
std::string normalize_key_token(std::string_view token);
// Every "+"-separated token normalised; empty tokens are kept, nothing is reordered.
std::string normalize_chord_segment(std::string_view segment);
// One binding normalised; none when it has no non-empty segment.
std::optional<std::string> normalize_shortcut_binding(std::string_view binding);
// Normalised, non-empty bindings in input order; never empty (falls back to the default binding).
std::vector<std::string> normalize_shortcut_bindings(
    const std::optional<std::vector<std::string>>& bindings);
// At most the first two non-empty, trimmed space-separated segments. Does not normalise tokens.
std::vector<std::string> chord_segments(std::string_view binding);
// The quick panel toggle bindings to register for a shortcut map (at least one).
std::vector<std::string> resolve_quick_panel_shortcuts(const KeyboardShortcutMap& map);

}  // namespace zq_desktop::shortcuts
