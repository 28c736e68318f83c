#pragma once
// What every fuzz target shares: the input as text, a reader picked by the first byte, and a
// private folder for readers that only take a file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace zq_fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Targets that hold several readers use the first byte to choose one; the rest is its input.
struct Selected {
    std::uint8_t selector = 0;
    std::string_view text;
};
inline bool select(const std::uint8_t* data, std::size_t size, Selected& out) {
    if (size == 0) return false;
    out.selector = data[0];
    out.text = as_text(data + 1, size - 1);
    return true;
}

// One folder per process, removed at exit; readers of records are handed paths inside it.
class ScratchDir {
  public:
    ScratchDir() {
        // Memory-backed when the system has it: a file reader's input is written for every run,
        // and a disk busy with other work would make the writes the slowest part of it.
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        path_ = base / ("zq-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

    // Writes `contents` as the file `name`, replacing what a previous input left.
    std::filesystem::path write(std::string_view name, std::string_view contents) const {
        auto file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        return file;
    }
    void clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

  private:
    std::filesystem::path path_;
};

inline const ScratchDir& scratch() {
    static const ScratchDir dir;
    return dir;
}

}  // namespace zq_fuzz
