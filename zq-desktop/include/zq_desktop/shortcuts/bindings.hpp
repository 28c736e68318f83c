#pragma once
// The user's keyboard shortcuts as stored in the settings document, and the normalisation the
// native side applies before a binding reaches the operating system. Everything here is pure.

#include <boost/json/fwd.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <zq/result.hpp>

namespace zq_desktop::shortcuts {

inline constexpr std::string_view kToggleQuickPanelAction = "global.toggleQuickPanel";
inline constexpr std::string_view kDefaultToggleBinding = "ctrl+alt+v";
inline constexpr std::size_t kMaxChordSegments = 2;

// One shortcut value: a single binding (JSON string) or alternatives (JSON array of strings), each
// of which triggers the action on its own.
struct ShortcutKeyDto {
    std::variant<std::string, std::vector<std::string>> value;

    static ShortcutKeyDto single(std::string binding) { return {std::move(binding)}; }
    static ShortcutKeyDto multiple(std::vector<std::string> bindings) {
        return {std::move(bindings)};
    }
    bool is_single() const { return value.index() == 0; }
    friend bool operator==(const ShortcutKeyDto&, const ShortcutKeyDto&) = default;
};

// Action id → shortcut value. Key order carries no meaning.
using KeyboardShortcutMap = std::map<std::string, ShortcutKeyDto, std::less<>>;

inline constexpr std::string_view kShortcutKeyDtoMismatch =
    "data did not match any variant of untagged enum ShortcutKeyDto";

// Reads a string first, then an array of strings; anything else fails with kShortcutKeyDtoMismatch.
zq::Result<ShortcutKeyDto, std::string> shortcut_key_from_json(const boost::json::value& json);
boost::json::value shortcut_key_to_json(const ShortcutKeyDto& key);
zq::Result<KeyboardShortcutMap, std::string> shortcut_map_from_json(const boost::json::value& json);
boost::json::value shortcut_map_to_json(const KeyboardShortcutMap& map);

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
