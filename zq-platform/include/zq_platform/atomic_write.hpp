#pragma once
// One way to replace a small file so that a crash leaves either the old or the new content:
// write a temporary file in the same folder, flush and fsync it, rename it over the target, then
// fsync the folder so the rename itself is durable.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "zq/result.hpp"

namespace zq_platform {

// "<name>.tmp" beside the target: device_id.txt -> device_id.txt.tmp,
// settings.json -> settings.json.tmp.
std::filesystem::path temporary_path_for(const std::filesystem::path& target);

enum class AtomicWriteStage {
    write_temporary,  // creating, writing or syncing the temporary file
    rename,           // renaming it over the target (no fallback asked for)
    direct_write,     // the rename failed and so did the direct write that stood in for it
};

struct AtomicWriteError {
    AtomicWriteStage stage;
    std::filesystem::path path;    // the file that failed: temporary file or target
    std::error_code error;         // what failed at that stage
    std::error_code rename_error;  // for direct_write: why the rename failed first
};

struct AtomicWriteOptions {
    // When the rename fails, write the target in place instead (losing atomicity, keeping the
    // data). Some file systems refuse to rename over an open file; the identifier file prefers a
    // non-atomic write to no file at all.
    bool direct_write_fallback = false;
};

// Where a chain of symbolic links at `path` ends: the file the last link names, whether or not it
// exists yet; `path` itself when it is no link. ELOOP after 40 links.
zq::Result<std::filesystem::path, std::error_code> final_link_target(
    const std::filesystem::path& path);

// A target that is a symbolic link stays one: the file it leads to is replaced (or created), in
// that file's own folder, never the link.
//
// The replacement keeps the mode the target already has; a new file is created 0600 (owner
// only), whatever the umask.
//
// Replaces `target` with `contents`. The temporary file never outlives a failed write, except
// when the fallback's direct write fails too.
zq::Status<AtomicWriteError> write_file_atomically(const std::filesystem::path& target,
                                                   std::string_view contents,
                                                   AtomicWriteOptions options = {});

// The same replace through an exclusively created "<name>.tmp<random>" file, for files that
// more than one writer may save at once. No fallback: a failed rename keeps the old file and
// removes the temporary one.
zq::Status<AtomicWriteError> write_file_via_unique_temporary(const std::filesystem::path& target,
                                                             std::string_view contents);

// The folder fsync, on its own, for callers that rename files themselves. Failures are ignored:
// the data is already in place and some file systems cannot sync folders.
void sync_folder(const std::filesystem::path& folder);

}  // namespace zq_platform
