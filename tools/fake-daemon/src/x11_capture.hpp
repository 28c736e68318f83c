#pragma once
// Recording what the user copies: every new owner of the X11 CLIPBOARD selection (XFixes tells us;
// nothing is polled) is asked for its content, on a thread and display connection of its own.

#include <cstddef>
#include <functional>
#include <string>

namespace fake_daemon {

struct CopiedContent {
    enum class Kind { Text, Image, Files } kind = Kind::Text;
    std::string mime_type;  // "text/plain", "image/png" or "text/uri-list"
    std::string bytes;
};

// Larger content is skipped with a log line: more than any text a user pastes, and a screenshot
// of a large screen still fits.
inline constexpr std::size_t kCaptureLimitBytes = std::size_t{32} * 1024 * 1024;
// How long an owner may take to answer one request before the copy is given up.
inline constexpr int kOwnerAnswerTimeoutMs = 2000;

// Starts watching when there is a display (and X11 at build time); `deliver` is called on the
// watching thread, once per copy. Returns whether it watches.
bool start_clipboard_capture(std::function<void(CopiedContent)> deliver);

}  // namespace fake_daemon
