#include <algorithm>
#include <array>

#include "zq_platform/shortcuts.hpp"

namespace zq_platform {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::uint8_t modifier_of(std::string_view token) {
    if (token == "ctrl" || token == "control" || token == "cmdorctrl" ||
        token == "commandorcontrol") {
        return kModCtrl;
    }
    if (token == "alt" || token == "option") return kModAlt;
    if (token == "shift") return kModShift;
    if (token == "super" || token == "meta") return kModSuper;
    return 0;
}

// Key names that a keyboard layout can produce; the X11 side maps each to a keysym.
bool is_known_key(std::string_view key) {
    if (key.size() == 1) {
        char c = key[0];
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("`-=[]\\;',./").find(c) != std::string_view::npos;
    }
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f') {
        int n = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return n >= 1 && n <= 24;
    }
    static constexpr std::array named{
        "space",        "enter",     "return",     "tab",       "escape", "esc",
        "backspace",    "delete",    "insert",     "home",      "end",    "pageup",
        "pagedown",     "up",        "down",       "left",      "right",  "arrowup",
        "arrowdown",    "arrowleft", "arrowright", "plus",      "minus",  "comma",
        "period",       "slash",     "backquote",  "semicolon", "quote",  "bracketleft",
        "bracketright", "backslash", "equal",
    };
    return std::ranges::any_of(named, [key](std::string_view name) { return key == name; });
}

}  // namespace

zq::Result<Accelerator, std::string> parse_accelerator(std::string_view text) {
    Accelerator parsed;
    bool have_key = false;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find('+', start);
        auto token = lower(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (token.empty()) {
            return zq::fail("invalid accelerator '" + std::string(text) + "': empty key token");
        }
        if (auto mod = modifier_of(token)) {
            parsed.modifiers |= mod;
        } else if (have_key) {
            return zq::fail("invalid accelerator '" + std::string(text) + "': more than one key");
        } else if (!is_known_key(token)) {
            return zq::fail("invalid accelerator '" + std::string(text) + "': unknown key '" +
                            token + "'");
        } else {
            parsed.key = token;
            have_key = true;
        }
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    if (!have_key) return zq::fail("invalid accelerator '" + std::string(text) + "': no key");
    return parsed;
}

std::string accelerator_text(const Accelerator& accelerator) {
    std::string out;
    if (accelerator.modifiers & kModShift) out += "shift+";
    if (accelerator.modifiers & kModCtrl) out += "ctrl+";
    if (accelerator.modifiers & kModAlt) out += "alt+";
    if (accelerator.modifiers & kModSuper) out += "super+";
    return out + accelerator.key;
}

}  // namespace zq_platform
