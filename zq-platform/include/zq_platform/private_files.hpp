#pragma once
// Folders and files that hold the user's data are the user's alone from the instant they exist.
// The modes are given at creation, never through the process umask: the shell starts other
// programs (its daemon, the file manager, the browser), and they would inherit a narrowed umask.
// A folder or file that already exists keeps the mode it has; its owner may have chosen it.

#include <filesystem>
#include <system_error>

namespace zq_platform {

// Creates `folder` and each missing ancestor, one mkdir with mode 0700 per missing component.
// An existing folder (or a link to one) is left as it is; a component that exists and is not a
// folder fails with "not a directory", as std::filesystem::create_directories does.
std::error_code create_private_folders(const std::filesystem::path& folder);

// ::open with `flags` (O_CREAT and O_EXCL are the function's own), creating a missing file 0600.
// Returns the descriptor, or -1 with errno set.
int open_private_file(const std::filesystem::path& path, int flags);

}  // namespace zq_platform
