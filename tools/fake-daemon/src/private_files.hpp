#pragma once
// As the local daemon of a desktop the stand-in holds the user's clipboard, so its folder and
// files are the user's alone: the folder 0700, every file in it 0600.

#include <filesystem>

namespace fake_daemon {

// Creates `dir` when missing and narrows it to 0700, and the files the stand-in keeps there
// (history with its side files, settings, state, records) to 0600; each one found wider is
// narrowed with one log line. Files it creates later are owner-only through the process umask.
void keep_private(const std::filesystem::path& dir);

}  // namespace fake_daemon
