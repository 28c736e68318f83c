#pragma once

#include <filesystem>

namespace zq_webview {
// The program a restart starts: the AppImage file itself when we run from one (the executable
// under its mount point vanishes with us, and the image may just have been replaced), else our
// own executable.
std::filesystem::path successor_executable();
// Starts a detached copy of this process with the same arguments.
void spawn_successor();
}  // namespace zq_webview
