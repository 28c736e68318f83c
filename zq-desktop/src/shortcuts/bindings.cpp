#include "zq_desktop/shortcuts/bindings.hpp"

namespace zq_desktop::shortcuts {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Splits on one separator character, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

std::vector<std::string> shortcut_bindings(const ShortcutKeyDto& key) {
    if (const auto* single = std::get_if<zq_daemon_contract::ShortcutKeySingle>(&key.value)) {
        return {single->binding};
    }
    return std::get<zq_daemon_contract::ShortcutKeyMultiple>(key.value).bindings;
}

std::string normalize_key_token(std::string_view token) {
    std::string lowered(trim(token));
    for (auto& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lowered == "meta" || lowered == "super") return "super";
    if (lowered == "mod" || lowered == "cmd" || lowered == "command") return "ctrl";
    return lowered;
}

std::string normalize_chord_segment(std::string_view segment) {
    std::string out;
    bool first = true;
    for (auto token : split(segment, '+')) {
        if (!first) out += '+';
        first = false;
        out += normalize_key_token(token);
    }
    return out;
}

namespace {

// "Ctrl + Alt + V" is one combination written with spaces around its plus signs, not three
// segments: white space that touches a "+" belongs to the combination.
std::string join_spaced_plus_signs(std::string_view binding) {
    std::string out;
    for (std::size_t i = 0; i < binding.size(); ++i) {
        char c = binding[i];
        if (is_space(c)) {
            std::size_t next = i;
            while (next < binding.size() && is_space(binding[next])) ++next;
            bool before_plus = next < binding.size() && binding[next] == '+';
            bool after_plus = !out.empty() && out.back() == '+';
            if (before_plus || after_plus) {
                i = next - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> normalize_shortcut_binding(std::string_view binding) {
    std::string out;
    for (const auto& segment : chord_segments(join_spaced_plus_signs(binding))) {
        if (!out.empty()) out += ' ';
        out += normalize_chord_segment(segment);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<std::string> normalize_shortcut_bindings(
    const std::optional<std::vector<std::string>>& bindings) {
    std::vector<std::string> out;
    if (bindings) {
        for (const auto& binding : *bindings) {
            if (auto normalized = normalize_shortcut_binding(binding)) {
                out.push_back(std::move(*normalized));
            }
        }
    }
    if (out.empty()) out.emplace_back(kDefaultToggleBinding);
    return out;
}

std::vector<std::string> chord_segments(std::string_view binding) {
    std::vector<std::string> segments;
    for (auto piece : split(binding, ' ')) {
        auto trimmed = trim(piece);
        if (trimmed.empty()) continue;
        segments.emplace_back(trimmed);
        if (segments.size() == kMaxChordSegments) break;
    }
    return segments;
}

std::vector<std::string> resolve_quick_panel_shortcuts(const KeyboardShortcutMap& map) {
    auto it = map.find(std::string(kToggleQuickPanelAction));
    if (it == map.end()) return normalize_shortcut_bindings(std::nullopt);
    return normalize_shortcut_bindings(shortcut_bindings(it->second));
}

}  // namespace zq_desktop::shortcuts
