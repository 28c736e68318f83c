#pragma once
// The versions the user chose to skip, one per release channel, kept in "skipped_version.json" in
// the shell's data folder: loaded once when the backend starts, written whole on every skip.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <zq/result.hpp>

namespace zq_shell::update_scheduler {

inline constexpr const char* kSkippedVersionFile = "skipped_version.json";
inline constexpr std::string_view kSkippedVersionTarget = "update_scheduler::skipped_version";

// Channel name → the version skipped on it, exactly as the page gave it. Names other than the four
// channels that a loaded file held are kept and written back.
using SkippedVersions = std::map<std::string, std::string, std::less<>>;

struct SkippedVersionStore {
    std::filesystem::path path;
    // Held across the file write, so the file always holds a map that was current when written.
    std::mutex mutex;
    SkippedVersions versions;
};

// A missing or empty file is an empty map, silently; an unreadable one, or one that is not a JSON
// object of texts, an empty map and a warning.
SkippedVersions load_skipped_versions(const std::filesystem::path& path);

zq::Status<std::string> save_skipped_versions(const std::filesystem::path& path,
                                              const SkippedVersions& versions);

// Files the skip in memory (kept even when the write fails) and writes the file.
zq::Status<std::string> skip_version_on(SkippedVersionStore& store, std::string_view channel,
                                        std::string version);

std::optional<std::string> skipped_version_for(SkippedVersionStore& store,
                                               std::string_view channel);

}  // namespace zq_shell::update_scheduler
