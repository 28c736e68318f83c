#pragma once
// Whole-file reads and writes for setting up and checking files a test's code reads or writes.

#include <filesystem>
#include <string>
#include <string_view>

namespace zq_testing {

// Replaces the file's bytes with `text`, creating the folders above it first.
void write_text(const std::filesystem::path& path, std::string_view text);

// The file's bytes; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);

}  // namespace zq_testing
