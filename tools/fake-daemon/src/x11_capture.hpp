#pragma once
// Recording what the user copies: every new owner of the X11 CLIPBOARD selection (XFixes tells us;
// nothing is polled) is asked for its content, on a thread and display connection of its own.

#include <cstddef>
#include <functional>
#include <optional>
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
// watching thread, once per copy. What the clipboard holds at start is read first, as a copy like
// any other (so a copy made while the daemon was not running is recorded). A copy is read while
// it owns the clipboard: when a newer copy takes it over first, the older one is abandoned and
// only the newer one is delivered. Returns whether it watches.
bool start_clipboard_capture(std::function<void(CopiedContent)> deliver);

// Reads what the clipboard holds now, by the same rules as any copy, once the copy being read (if
// any) is done. `done` is called on the watching thread with the copy, or nullopt when there is
// none to record (nothing on the clipboard, a copy marked secret, one too large or too slow, an
// owner that does not answer, or our own restore). Requests made while one is waiting share its
// reading. Returns false, and never calls `done`, when no watcher runs.
bool capture_clipboard_now(std::function<void(std::optional<CopiedContent>)> done);

}  // namespace fake_daemon
