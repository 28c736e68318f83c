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

// Larger content is dropped whole with a log line: more than any text a user pastes, and a
// screenshot of a large screen still fits.
inline constexpr std::size_t kCaptureLimitBytes = std::size_t{32} * 1024 * 1024;
// How long an owner may take to answer one request (or to send one chunk of a large answer).
inline constexpr int kOwnerAnswerTimeoutMs = 2000;
// How long one copy may take as a whole, from the first request to the last chunk: an owner that
// trickles its content must not hold up the copies that follow. A copy that runs over is dropped.
inline constexpr int kCopyTimeLimitMs = 5000;

// Starts watching when there is a display (and X11 at build time); `deliver` is called on the
// watching thread, once per copy. A copy is read while it owns the clipboard: when a newer copy
// takes it over first, the older one is abandoned and only the newer one is delivered. Returns
// whether it watches.
bool start_clipboard_capture(std::function<void(CopiedContent)> deliver);

}  // namespace fake_daemon
