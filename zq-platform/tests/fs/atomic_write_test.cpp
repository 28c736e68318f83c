#include "zq_platform/atomic_write.hpp"

#include <gtest/gtest.h>

#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_platform {
namespace {
namespace fs = std::filesystem;
using zq_testing::read_text;
using zq_testing::TempFolder;
using zq_testing::write_text;

TEST(AtomicWrite, TemporaryNames) {
    EXPECT_EQ(temporary_path_for("/a/device_id.txt"), fs::path("/a/device_id.txt.tmp"));
    EXPECT_EQ(temporary_path_for("/a/settings.json"), fs::path("/a/settings.json.tmp"));
}

TEST(AtomicWrite, ReplacesContentAndLeavesNoTemporary) {
    TempFolder tmp;
    const auto target = tmp / "settings.json";
    write_text(target, "old content that is longer");
    ASSERT_TRUE(write_file_atomically(target, "{}"));
    EXPECT_EQ(read_text(target), "{}");
    EXPECT_FALSE(fs::exists(tmp / "settings.json.tmp"));
}

TEST(AtomicWrite, FailedTemporaryKeepsTheOldFile) {
    TempFolder tmp;
    const auto target = tmp / "settings.json";
    write_text(target, "old");
    fs::create_directory(tmp / "settings.json.tmp");
    auto result = write_file_atomically(target, "new");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().stage, AtomicWriteStage::write_temporary);
    EXPECT_EQ(result.error().path, tmp / "settings.json.tmp");
    EXPECT_EQ(read_text(target), "old");
}

TEST(AtomicWrite, RenameFailureWithAndWithoutFallback) {
    // A non-empty folder at the target makes rename fail while the temporary file is fine.
    TempFolder tmp;
    const auto target = tmp / "state.json";
    fs::create_directories(target / "inside");

    auto plain = write_file_atomically(target, "data");
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().stage, AtomicWriteStage::rename);
    EXPECT_FALSE(fs::exists(tmp / "state.json.tmp"));

    auto fallback = write_file_atomically(target, "data", {.direct_write_fallback = true});
    ASSERT_FALSE(fallback);
    EXPECT_EQ(fallback.error().stage, AtomicWriteStage::direct_write);
    EXPECT_TRUE(fallback.error().rename_error);
    EXPECT_TRUE(fallback.error().error);
}

}  // namespace
}  // namespace zq_platform
