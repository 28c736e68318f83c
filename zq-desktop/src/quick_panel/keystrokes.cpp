#include "zq_desktop/quick_panel/keystrokes.hpp"

#include <algorithm>

#include "shortcuts/log.hpp"

namespace zq_desktop::quick_panel {
namespace {

using zq_platform::KeyDirection;
using zq_platform::UnicodeKeyEvent;
using zq_platform::VirtualKey;
using zq_platform::VirtualKeyEvent;

// Decodes one UTF-8 sequence at `i`; answers U+FFFD for an invalid one and moves past it.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = b0 & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

bool is_control(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Window classes (instance or class name, lower case) of terminals whose default clipboard paste
// is Ctrl+Shift+V.
constexpr std::string_view kCtrlShiftVTerminals[] = {
    // On the VTE widget.
    "gnome-terminal", "gnome-terminal-server", "xfce4-terminal", "mate-terminal", "lxterminal",
    "sakura", "tilix", "terminator", "guake", "tilda", "roxterm", "termite", "kgx",
    "org.gnome.console", "ptyxis", "org.gnome.ptyxis", "io.elementary.terminal",
    // Qt.
    "konsole", "yakuake", "qterminal", "cool-retro-term",
    // Their own renderers.
    "kitty", "alacritty", "org.wezfurlong.wezterm", "terminology", "st-256color", "ghostty",
    "com.mitchellh.ghostty"};

// Window classes (lower case) of terminals whose default paste chord is Shift+Insert, which pastes
// the primary selection (xterm's "SELECT" is the clipboard only when selectToClipboard is on).
// rxvt-unicode's own clipboard chord, Ctrl+Alt+V, is not used: it is the panel's shortcut too.
constexpr std::string_view kPrimarySelectionTerminals[] = {"xterm", "uxterm", "koi8rxterm",
                                                           "urxvt"};

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_ctrl_shift_v_terminal(std::string_view name) {
    if (name.empty()) return false;
    const auto lower = ascii_lower(name);
    return std::ranges::find(kCtrlShiftVTerminals, std::string_view(lower)) !=
           std::end(kCtrlShiftVTerminals);
}

}  // namespace

PasteChord paste_chord_for(const zq_platform::WindowClass& window) {
    // The class, not the instance: `xterm -name other` is still xterm, and another program
    // started with the instance name "xterm" is not.
    if (std::ranges::find(kPrimarySelectionTerminals, std::string_view(ascii_lower(window.name))) !=
        std::end(kPrimarySelectionTerminals))
        return PasteChord::ShiftInsert;
    return is_ctrl_shift_v_terminal(window.name) || is_ctrl_shift_v_terminal(window.instance)
               ? PasteChord::CtrlShiftV
               : PasteChord::CtrlV;
}

std::vector<VirtualKeyEvent> paste_key_events(bool alt_held, PasteChord chord) {
    const bool shift = chord == PasteChord::CtrlShiftV;
    std::vector<VirtualKeyEvent> events;
    if (alt_held) events.push_back({KeyDirection::Up, VirtualKey::Menu});
    if (chord == PasteChord::ShiftInsert) {
        events.push_back({KeyDirection::Down, VirtualKey::Shift});
        events.push_back({KeyDirection::Down, VirtualKey::Insert});
        events.push_back({KeyDirection::Up, VirtualKey::Insert});
        events.push_back({KeyDirection::Up, VirtualKey::Shift});
        if (alt_held) events.push_back({KeyDirection::Down, VirtualKey::Menu});
        return events;
    }
    events.push_back({KeyDirection::Down, VirtualKey::Control});
    if (shift) events.push_back({KeyDirection::Down, VirtualKey::Shift});
    events.push_back({KeyDirection::Down, VirtualKey::V});
    events.push_back({KeyDirection::Up, VirtualKey::V});
    if (shift) events.push_back({KeyDirection::Up, VirtualKey::Shift});
    events.push_back({KeyDirection::Up, VirtualKey::Control});
    if (alt_held) events.push_back({KeyDirection::Down, VirtualKey::Menu});
    return events;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = decode_utf8(text, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::vector<UnicodeKeyEvent> unicode_key_events(std::u16string_view text) {
    std::vector<UnicodeKeyEvent> events;
    events.reserve(text.size() * 2);
    for (char16_t unit : text) {
        events.push_back({KeyDirection::Down, unit});
        events.push_back({KeyDirection::Up, unit});
    }
    return events;
}

zq::Result<std::string, std::string> file_paths_text(const std::vector<std::string>& paths) {
    if (paths.empty()) return zq::fail(std::string(kNoValidFilePaths));
    std::string text;
    for (const auto& path : paths) {
        if (path.empty()) return zq::fail(std::string(kNoValidFilePaths));
        for (std::size_t i = 0; i < path.size();) {
            if (is_control(decode_utf8(path, i))) return zq::fail(std::string(kNoValidFilePaths));
        }
        if (!text.empty()) text += '\n';
        text += path;
    }
    return text;
}

zq::Status<std::string> send_paste_keystrokes(KeystrokeEnvironment& env) {
    env.hide_quick_panel_window();
    // The restore takes the capture; the window it brings back is the one the keys go to.
    const auto target = env.tracker.captured();
    if (auto restored = env.tracker.restore_previous_foreground_window(env.focus); !restored) {
        return restored;
    }
    env.sleep(kActivationSettle);
    bool alt_held = false;
    if (env.keys.is_key_down(VirtualKey::Menu)) {
        auto deadline = env.now() + kAltReleaseWait;
        for (;;) {
            if (env.now() >= deadline) {
                alt_held = true;
                break;
            }
            env.sleep(kAltPollInterval);
            if (!env.keys.is_key_down(VirtualKey::Menu)) break;
        }
    }
    const auto chord =
        target ? paste_chord_for(env.focus.window_class(target->window)) : PasteChord::CtrlV;
    if (chord == PasteChord::ShiftInsert) {
        // The clipboard holds the entry now; the terminal's paste reads the primary selection.
        auto text = env.selections.clipboard_text();
        if (!text) return zq::fail(std::move(text).error());
        if (!*text || (*text)->empty()) return zq::fail(std::string(kNoTextToPaste));
        if (auto offered = env.selections.offer_primary(std::move(**text)); !offered)
            return offered;
    }
    auto events = paste_key_events(alt_held, chord);
    auto inserted = env.keys.send_keys(events);
    if (inserted != events.size()) {
        return zq::fail("SendInput sent " + std::to_string(inserted) + " events, expected " +
                        std::to_string(events.size()));
    }
    return zq::ok();
}

zq::Status<std::string> type_text_into_previous_app(KeystrokeEnvironment& env,
                                                    const std::vector<std::string>& paths) {
    auto text = file_paths_text(paths);
    if (!text) return zq::fail(std::move(text).error());
    env.hide_quick_panel_window();
    auto result = [&]() -> zq::Status<std::string> {
        if (auto restored = env.tracker.restore_previous_foreground_window(env.focus); !restored) {
            return restored;
        }
        if (text->empty()) return zq::fail(std::string("Cannot enter empty text"));
        env.sleep(kActivationSettle);
        auto events = unicode_key_events(utf8_to_utf16(*text));
        auto inserted = env.keys.send_unicode(events);
        if (inserted != events.size()) {
            return zq::fail("SendInput sent " + std::to_string(inserted) +
                            " text events, expected " + std::to_string(events.size()));
        }
        return zq::ok();
    }();
    if (!result) env.show_quick_panel();
    return result;
}

namespace {
using detail::log_event;
using detail::LogLevel;
constexpr std::string_view kCommandTarget = "zq_shell::commands::quick_panel";
constexpr std::string_view kDropped = "Main thread dropped result";
}  // namespace

zq::Status<std::string> paste_to_previous_app(const MainThreadRunner& run, MainThreadWork work) {
    auto answer = run(std::move(work));
    if (!answer) {
        if (answer.error().kind == MainThreadFailure::DispatchFailed) {
            return zq::fail("Failed to dispatch to main thread: " + answer.error().detail);
        }
        return zq::fail(std::string(kDropped));
    }
    return *answer;
}

zq::Status<std::string> type_file_paths_to_previous_app(const MainThreadRunner& run,
                                                        MainThreadWork work) {
    auto answer = run(std::move(work));
    if (!answer) {
        if (answer.error().kind == MainThreadFailure::DispatchFailed) {
            log_event(LogLevel::Error, kCommandTarget,
                      "Quick panel file path input could not start",
                      {{"error_kind", "main_thread_dispatch_failed"},
                       {"retryable", true},
                       {"error", answer.error().detail}});
            return zq::fail("Failed to dispatch to main thread: " + answer.error().detail);
        }
        log_event(LogLevel::Error, kCommandTarget, "Quick panel file path input result was dropped",
                  {{"error_kind", "main_thread_result_dropped"}, {"retryable", true}});
        return zq::fail(std::string(kDropped));
    }
    if (!*answer) {
        log_event(LogLevel::Error, kCommandTarget, "Quick panel file path input failed",
                  {{"error_kind", "direct_text_input_failed"},
                   {"retryable", true},
                   {"error", answer->error()}});
        return *answer;
    }
    log_event(LogLevel::Info, kCommandTarget, "Quick panel file path input completed");
    return zq::ok();
}

}  // namespace zq_desktop::quick_panel
