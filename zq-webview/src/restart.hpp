#pragma once

#include <filesystem>
#include <string>
#include <vector>
#include <zq/result.hpp>

namespace zq_webview {
// The program a restart starts: the AppImage file itself when we run from one (the executable
// under its mount point vanishes with us, and the image may just have been replaced), else our
// own executable.
std::filesystem::path successor_executable();
// Starts `program` with `args` (args[0] included) detached from this process: in a session of
// its own and never our child. Succeeds only once `program` has been executed; the error says
// why it was not.
zq::Status<std::string> spawn_detached(const std::filesystem::path& program,
                                       std::vector<std::string> args);
// Starts a detached copy of this process with the same arguments.
zq::Status<std::string> spawn_successor();
}  // namespace zq_webview
