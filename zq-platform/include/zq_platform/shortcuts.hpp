#pragma once
// System-wide keyboard shortcuts. A combination is registered with a handler that receives presses
// and releases; at most one registration (one handler) per combination. A combination that another
// client already holds is refused.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <zq/result.hpp>

namespace zq_platform {

enum class ShortcutState { Pressed, Released };
using ShortcutHandler = std::function<void(ShortcutState)>;

enum ModifierMask : std::uint8_t {
    kModShift = 1 << 0,
    kModCtrl = 1 << 1,
    kModAlt = 1 << 2,
    kModSuper = 1 << 3,
};

// A parsed accelerator text such as "ctrl+alt+v": modifiers in any order plus exactly one key.
// Tokens are matched without regard to ASCII case; `key` is the lower-cased key name.
struct Accelerator {
    std::uint8_t modifiers = 0;
    std::string key;
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

zq::Result<Accelerator, std::string> parse_accelerator(std::string_view text);
// Canonical text of a parsed accelerator ("shift+ctrl+alt+super+key" order).
std::string accelerator_text(const Accelerator& accelerator);

class GlobalShortcuts {
  public:
    virtual ~GlobalShortcuts() = default;
    // Error text when the text does not parse, the key is unknown, or the combination is taken.
    virtual zq::Status<std::string> register_shortcut(std::string_view accelerator,
                                                      ShortcutHandler handler) = 0;
    // Error text when the text does not parse or the combination is not registered here.
    virtual zq::Status<std::string> unregister_shortcut(std::string_view accelerator) = 0;
    virtual bool is_registered(std::string_view accelerator) const = 0;
};

// The X11 implementation: passive grabs on the root window, one per lock-modifier combination,
// events read on the facility's own thread (handlers are called there). Error text when there is
// no X display.
zq::Result<std::unique_ptr<GlobalShortcuts>, std::string> open_x11_global_shortcuts(
    const char* display_name = nullptr);

}  // namespace zq_platform
