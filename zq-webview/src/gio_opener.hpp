#pragma once
// The opener facility over GIO and the session bus; usable from any thread, needs no display.

#include <string>
#include <zq/result.hpp>

namespace zq_webview::gio {

// Opens the path with the default handler of its type (a folder: the file manager). The error is
// GIO's own text.
zq::Status<std::string> open_with_default_handler(const std::string& path);

// Asks the file manager over org.freedesktop.FileManager1 to show the item selected; without one
// on the session bus, opens the item's folder instead. Never opens the item itself.
zq::Status<std::string> reveal_in_file_manager(const std::string& path);

}  // namespace zq_webview::gio
