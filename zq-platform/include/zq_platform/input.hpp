#pragma once
// Keyboard input of the desktop session: observing modifier keys and synthesising key presses in
// whichever application has the focus.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <zq/result.hpp>

namespace zq_platform {

// The modifiers that can be watched; left and right keys of one modifier are the same.
enum class ModifierKey : std::uint8_t { None = 0, Alt = 1, Control = 2, Meta = 3 };

struct ModifierSample {
    bool modifier_down = false;   // any key of the watched modifier is down
    bool other_key_down = false;  // any other keyboard key is down (mouse buttons never count)
    friend bool operator==(const ModifierSample&, const ModifierSample&) = default;
};

class ModifierProbe {
  public:
    virtual ~ModifierProbe() = default;
    virtual ModifierSample poll(ModifierKey modifier) = 0;
};

// A probe over its own X display connection, so it can live on a sampling thread of its own.
// Error text when there is no X display (for example a Wayland-only session).
zq::Result<std::unique_ptr<ModifierProbe>, std::string> open_x11_modifier_probe(
    const char* display_name = nullptr);

enum class KeyDirection : std::uint8_t { Down, Up };

// Virtual-key codes of the keys the shell synthesises (the common desktop numbering).
enum class VirtualKey : std::uint16_t {
    Shift = 0x10,
    Control = 0x11,
    Menu = 0x12,
    Insert = 0x2D,
    V = 0x56
};

struct VirtualKeyEvent {
    KeyDirection direction;
    VirtualKey key;
    friend bool operator==(const VirtualKeyEvent&, const VirtualKeyEvent&) = default;
};

// One UTF-16 code unit pressed or released as text, independent of the keyboard layout.
struct UnicodeKeyEvent {
    KeyDirection direction;
    char16_t unit;
    friend bool operator==(const UnicodeKeyEvent&, const UnicodeKeyEvent&) = default;
};

class KeySynthesizer {
  public:
    virtual ~KeySynthesizer() = default;
    // Sends all events in order; answers how many of them were delivered.
    virtual std::size_t send_keys(std::span<const VirtualKeyEvent> events) = 0;
    // Sends the text events in order; answers how many of them were delivered. A surrogate pair
    // (down/up of the high unit, down/up of the low unit) may be typed as one character; its four
    // events count as delivered together.
    virtual std::size_t send_unicode(std::span<const UnicodeKeyEvent> events) = 0;
    // Whether the key is physically down now.
    virtual bool is_key_down(VirtualKey key) = 0;
};

// XTest over its own display connection. Error text when there is no X display or no XTest.
zq::Result<std::unique_ptr<KeySynthesizer>, std::string> open_x11_key_synthesizer(
    const char* display_name = nullptr);

}  // namespace zq_platform
