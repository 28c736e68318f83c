#pragma once
// What a damaged data folder may hold where a small file belongs, and a look at a path that tells
// whether anything there changed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zq_testing {

enum class Damage {
    fifo,              // a named pipe: opening it for reading waits for a writer
    link_to_dev_zero,  // reading it never ends
    folder,            // a folder of that name, with a file inside
    over_limit,        // a regular file one byte larger than the reader's limit
    no_access,         // a regular file of mode 000 (unreadable without root's overrides)
};

inline constexpr Damage kEveryDamage[] = {Damage::fifo, Damage::link_to_dev_zero, Damage::folder,
                                          Damage::over_limit, Damage::no_access};

std::string_view damage_name(Damage damage);

// Puts `damage` at `path` (whose folder exists). `limit` sizes over_limit (a sparse file of zeros
// after a first line, so even a large limit costs no disk); `content` fills no_access.
void plant_damage(const std::filesystem::path& path, Damage damage, std::uint64_t limit,
                  std::string_view content = "{}");

// Kind, mode, link text, size, modification time, a digest of the bytes (read without
// following links only when it is a regular file; of the first `digest_bytes` of them, so a huge
// sparse file is not read through), and the names inside a folder.
struct PathState {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    unsigned mode = 0;
    std::string link;
    std::uintmax_t size = 0;
    std::int64_t modified_ns = 0;
    std::uint64_t digest = 0;
    std::vector<std::string> entries;
    friend bool operator==(const PathState&, const PathState&) = default;
};
PathState path_state(const std::filesystem::path& path, std::uint64_t digest_bytes = UINT64_MAX);
std::string describe(const PathState& state);

}  // namespace zq_testing
