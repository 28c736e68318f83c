#include "zq_platform/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <iterator>
#include <optional>

#include "zq_testing/file_modes.hpp"
#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_platform {
namespace {
namespace fs = std::filesystem;
using zq_testing::mode_of;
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

using Writer = std::function<bool(const fs::path&, std::string_view)>;
// Both ways of writing a file whole, by name.
const std::vector<std::pair<const char*, Writer>> kWriters = {
    {"write_file_atomically",
     [](const fs::path& p, std::string_view c) { return bool(write_file_atomically(p, c)); }},
    {"write_file_via_unique_temporary",
     [](const fs::path& p, std::string_view c) {
         return bool(write_file_via_unique_temporary(p, c));
     }},
};

// A replacement keeps the mode the file has; a new file is the owner's alone, whatever the umask.
// Both writers, with and without a file already there, and with a leftover temporary file.
TEST(AtomicWrite, KeepsTheModeAFileHasAndCreatesNewFilesOwnerOnly) {
    struct Case {
        const char* name;
        std::optional<mode_t> existing;  // none: no file yet
        mode_t umask;
        bool leftover_temporary;  // a wide settings.json.tmp from an interrupted write
        mode_t expected;
    };
    const Case cases[] = {
        {"new file, usual umask", std::nullopt, 022, false, 0600},
        {"new file, no umask", std::nullopt, 0, false, 0600},
        {"new file over a wide leftover temporary", std::nullopt, 0, true, 0600},
        {"owner-only file", 0600, 022, false, 0600},
        {"file the owner shared", 0644, 077, false, 0644},
        {"group-writable file", 0664, 022, false, 0664},
        {"read-only file", 0400, 022, false, 0400},
        {"owner-only file over a wide leftover temporary", 0600, 0, true, 0600},
    };
    for (const auto& [writer_name, write] : kWriters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writer_name) + ": " + c.name);
            TempFolder tmp;
            const auto target = tmp / "settings.json";
            if (c.existing) {
                write_text(target, "old");
                ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
            }
            if (c.leftover_temporary) {
                write_text(temporary_path_for(target), "half");
                ASSERT_EQ(::chmod(temporary_path_for(target).c_str(), 0666), 0);
            }
            const mode_t before = ::umask(c.umask);
            const bool written = write(target, "{}");
            ::umask(before);
            ASSERT_TRUE(written);
            EXPECT_EQ(read_text(target), "{}");
            EXPECT_EQ(mode_of(target), c.expected);
        }
    }
}

// A target that is a symbolic link stays one, whether the file it names exists, is missing, or
// sits at the end of a chain of links; the temporary file is made beside that file.
TEST(AtomicWrite, WritesThroughSymbolicLinksAndKeepsThem) {
    for (const auto& [writer_name, write] : kWriters) {
        for (bool target_exists : {true, false}) {
            for (bool relative : {true, false}) {
                SCOPED_TRACE(std::string(writer_name) +
                             (target_exists ? ", existing" : ", missing") +
                             (relative ? ", relative links" : ", absolute links"));
                TempFolder tmp;
                fs::create_directories(tmp / "kept" / "here");
                const auto real = tmp / "kept" / "here" / "settings.json";
                if (target_exists) write_text(real, "old");
                // settings.json -> kept/middle -> here/settings.json
                fs::create_symlink(relative ? fs::path("here/settings.json") : real,
                                   tmp / "kept" / "middle");
                fs::create_symlink(relative ? fs::path("kept/middle") : tmp / "kept" / "middle",
                                   tmp / "settings.json");
                ASSERT_TRUE(write(tmp / "settings.json", "{}"));
                EXPECT_TRUE(fs::is_symlink(tmp / "settings.json"));
                EXPECT_TRUE(fs::is_symlink(tmp / "kept" / "middle"));
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
                EXPECT_EQ(read_text(real), "{}");
                // Nothing left over beside the link or beside the file.
                EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "kept" / "here"),
                                        fs::directory_iterator()),
                          1);
                EXPECT_EQ(
                    std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 2);
            }
        }
    }
}

TEST(AtomicWrite, ALoopOfLinksIsRefusedAndLeftAlone) {
    TempFolder tmp;
    fs::create_symlink("b", tmp / "a");
    fs::create_symlink("a", tmp / "b");
    auto result = write_file_atomically(tmp / "a", "{}");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().error.value(), ELOOP);
    EXPECT_TRUE(fs::is_symlink(tmp / "a"));
    EXPECT_EQ(fs::read_symlink(tmp / "a"), "b");
    EXPECT_FALSE(write_file_via_unique_temporary(tmp / "b", "{}"));
    EXPECT_EQ(fs::read_symlink(tmp / "b"), "a");
}

}  // namespace
}  // namespace zq_platform
