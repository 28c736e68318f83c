#pragma once
// The quick panel's two terminal actions: give the focus back to the previous application and
// paste there (Ctrl+V), or type file paths there as text. The event lists are built here so their
// counts do not depend on the platform that sends them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_platform/foreground.hpp>
#include <zq_platform/input.hpp>
#include <zq_platform/selection.hpp>

#include "zq_desktop/quick_panel/focus.hpp"
#include "zq_desktop/quick_panel/main_thread.hpp"

namespace zq_desktop::quick_panel {

// The keys that paste in the target. Terminals read Ctrl+V as a literal ^V for the program inside;
// the common ones paste with Ctrl+Shift+V. xterm and rxvt-unicode have no clipboard paste chord
// in their default set-up: their Shift+Insert pastes the primary selection, which the shell then
// takes with the clipboard's text first.
enum class PasteChord : std::uint8_t { CtrlV, CtrlShiftV, ShiftInsert };

// Shift+Insert for xterm and rxvt-unicode, Ctrl+Shift+V for the other terminals known by their
// window class, Ctrl+V for everything else.
PasteChord paste_chord_for(const zq_platform::WindowClass& window);

// Ctrl down, V down, V up, Ctrl up (Shift inside Ctrl for Ctrl+Shift+V; Shift down, Insert down,
// Insert up, Shift up for Shift+Insert); framed by Alt up … Alt down when Alt is still held, so
// the target sees the chord without Alt and the user's Alt stays pressed as it physically is.
std::vector<zq_platform::VirtualKeyEvent> paste_key_events(bool alt_held,
                                                           PasteChord chord = PasteChord::CtrlV);

// Invalid UTF-8 sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
// A down and an up event per UTF-16 code unit, in order (four for a character outside the BMP).
std::vector<zq_platform::UnicodeKeyEvent> unicode_key_events(std::u16string_view text);

inline constexpr std::string_view kNoValidFilePaths = "No valid file paths were provided";
// The paths joined by single line feeds. Refuses an empty list, an empty path and a path holding a
// control character (a line feed inside a path would type extra lines into a terminal).
zq::Result<std::string, std::string> file_paths_text(const std::vector<std::string>& paths);

inline constexpr std::chrono::milliseconds kActivationSettle{40};
inline constexpr std::chrono::milliseconds kAltReleaseWait{120};
inline constexpr std::chrono::milliseconds kAltPollInterval{10};

// What the main-thread operations act on; sleeping and time are injected so tests need no clock.
struct KeystrokeEnvironment {
    zq_platform::WindowFocus& focus;
    zq_platform::KeySynthesizer& keys;
    // Hands the clipboard's text to terminals that paste only the primary selection.
    zq_platform::TextSelections& selections;
    ForegroundTracker& tracker;
    std::function<void()> hide_quick_panel_window;
    std::function<void()> show_quick_panel;  // prepares a new show so the page brings it back
    std::function<void(std::chrono::milliseconds)> sleep;
    std::function<std::chrono::steady_clock::time_point()> now;
};

inline constexpr std::string_view kNoTextToPaste =
    "The clipboard holds no text this terminal can paste";
// For the Shift+Insert terminals the primary selection is taken with exactly the text the
// clipboard holds, and kept until another client takes it; with no text, or when the selection
// cannot be taken, no key is sent and the answer is the error. The text is never typed.
zq::Status<std::string> send_paste_keystrokes(KeystrokeEnvironment& env);
zq::Status<std::string> type_text_into_previous_app(KeystrokeEnvironment& env,
                                                    const std::vector<std::string>& paths);

// The page's commands: run the main-thread operation (send_paste_keystrokes or
// type_text_into_previous_app, wrapped in `work`) and answer its outcome; the hand-over's own
// failures become "Failed to dispatch to main thread: …" and "Main thread dropped result".
zq::Status<std::string> paste_to_previous_app(const MainThreadRunner& run, MainThreadWork work);
// Also logs the outcome of the typing.
zq::Status<std::string> type_file_paths_to_previous_app(const MainThreadRunner& run,
                                                        MainThreadWork work);

}  // namespace zq_desktop::quick_panel
