#pragma once
// What the commands make of a dialog's answer: a local file-system path, and that path as text
// for the pages and the daemon.

#include <filesystem>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_webview/dialog.hpp>

namespace zq_shell::commands {

// A path is used unchanged; a file URL (host empty or "localhost") becomes its path; any other
// URL fails with the conversion's text.
zq::Result<std::filesystem::path, std::string> local_path_from_dialog(
    const zq_webview::DialogChoice& choice);

// The path's bytes as UTF-8, every invalid sequence replaced by U+FFFD.
std::string lossy_path_text(const std::filesystem::path& path);

}  // namespace zq_shell::commands
