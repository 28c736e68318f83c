#include "zq_platform/device_id.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_platform {
namespace {
namespace fs = std::filesystem;
using zq_testing::read_text;
using zq_testing::TempFolder;
using zq_testing::write_text;

const std::regex kLowerV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

TEST(DeviceId, UuidForms) {
    struct Case {
        std::string text;
        bool accepted;
    };
    for (const auto& c : std::vector<Case>{
             {"67e55044-10b1-426f-9247-bb680e5fe0c8", true},
             {"67E55044-10B1-426F-9247-BB680E5FE0C8", true},
             {"67e5504410b1426f9247bb680e5fe0c8", true},
             {"{67E55044-10B1-426F-9247-BB680E5FE0C8}", true},
             {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", true},
             {"not-a-uuid", false},
             {"67e55044-10b1-426f-9247-bb680e5fe0c", false},
             {"67e55044-10b1-426f-9247-bb680e5fe0c8x", false},
             {"67e55044+10b1-426f-9247-bb680e5fe0c8", false},
             {"{67e55044-10b1-426f-9247-bb680e5fe0c8", false},
             {"g7e55044-10b1-426f-9247-bb680e5fe0c8", false},
         }) {
        EXPECT_EQ(is_uuid_text(c.text), c.accepted) << c.text;
    }
}

TEST(DeviceId, NewIdentifiersAreLowerCaseVersion4) {
    auto a = new_random_uuid();
    auto b = new_random_uuid();
    EXPECT_TRUE(std::regex_match(a, kLowerV4)) << a;
    EXPECT_NE(a, b);
}

TEST(DeviceId, TrimsUnicodeSpace) {
    EXPECT_EQ(trim_unicode_space("\xC2\xA0 id\n\t\xE3\x80\x80"), "id");
    EXPECT_EQ(trim_unicode_space(" \n "), "");
}

TEST(DeviceId, CreatesWhenMissingAndKeepsIt) {
    TempFolder tmp;
    const auto root = tmp / "nested" / "root";
    auto created = load_or_create_device_id(root);
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_TRUE(std::regex_match(*created, kLowerV4));
    EXPECT_EQ(read_text(root / "device_id.txt"), *created);  // no line break
    EXPECT_FALSE(fs::exists(root / "device_id.txt.tmp"));

    auto again = load_or_create_device_id(root);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *created);
}

TEST(DeviceId, ALinkToAFileNotMadeYetGetsTheIdentifierAtItsTarget) {
    TempFolder tmp;
    fs::create_directories(tmp / "root");
    fs::create_directories(tmp / "elsewhere");
    fs::create_symlink(tmp / "elsewhere" / "id.txt", tmp / "root" / "device_id.txt");
    auto created = load_or_create_device_id(tmp / "root");
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_TRUE(fs::is_symlink(tmp / "root" / "device_id.txt"));
    EXPECT_EQ(read_text(tmp / "elsewhere" / "id.txt"), *created);
    auto again = load_or_create_device_id(tmp / "root");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *created);
}

// The data folder it makes, and the identifier, are the user's alone whatever the umask.
TEST(DeviceId, MakesItsFoldersAndFileOwnerOnly) {
    TempFolder tmp;
    const auto root = tmp / "nested" / "root";
    const mode_t before = ::umask(0);
    auto created = load_or_create_device_id(root);
    ::umask(before);
    ASSERT_TRUE(created) << created.error().message;
    const auto mode_of = [](const fs::path& path) { return fs::status(path).permissions(); };
    EXPECT_EQ(mode_of(tmp / "nested"), fs::perms::owner_all);
    EXPECT_EQ(mode_of(root), fs::perms::owner_all);
    EXPECT_EQ(mode_of(root / "device_id.txt"), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(DeviceId, LoadsStoredFormsExactlyAfterTrimming) {
    struct Case {
        std::string content;
        std::string expected;
    };
    for (const auto& c : std::vector<Case>{
             {"67e55044-10b1-426f-9247-bb680e5fe0c8\n  ", "67e55044-10b1-426f-9247-bb680e5fe0c8"},
             {"{67E55044-10B1-426F-9247-BB680E5FE0C8}", "{67E55044-10B1-426F-9247-BB680E5FE0C8}"},
             {"\t67e5504410b1426f9247bb680e5fe0c8\r\n", "67e5504410b1426f9247bb680e5fe0c8"},
         }) {
        TempFolder tmp;
        write_text(tmp / "device_id.txt", c.content);
        auto loaded = load_or_create_device_id(tmp.path());
        ASSERT_TRUE(loaded) << loaded.error().message;
        EXPECT_EQ(*loaded, c.expected);
        EXPECT_EQ(read_text(tmp / "device_id.txt"), c.content) << "a valid file is not rewritten";
    }
}

TEST(DeviceId, BlankFileIsReplaced) {
    for (std::string blank : {"", "   \n\t", "\xC2\xA0"}) {
        TempFolder tmp;
        write_text(tmp / "device_id.txt", blank);
        auto loaded = load_or_create_device_id(tmp.path());
        ASSERT_TRUE(loaded) << loaded.error().message;
        EXPECT_TRUE(std::regex_match(*loaded, kLowerV4));
        EXPECT_EQ(read_text(tmp / "device_id.txt"), *loaded);
    }
}

TEST(DeviceId, Failures) {
    {
        TempFolder tmp;
        write_text(tmp / "device_id.txt", "not-a-uuid");
        auto loaded = load_or_create_device_id(tmp.path());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message,
                  "invalid device_id UUID in file: " + (tmp / "device_id.txt").string());
        EXPECT_EQ(read_text(tmp / "device_id.txt"), "not-a-uuid") << "left in place";
    }
    {
        TempFolder tmp;
        fs::create_directory(tmp / "device_id.txt");
        auto loaded = load_or_create_device_id(tmp.path());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message,
                  "read device_id file failed: " + (tmp / "device_id.txt").string());
        EXPECT_FALSE(loaded.error().cause.empty());
    }
    {
        TempFolder tmp;
        write_text(tmp / "device_id.txt", "\xff\xfe");
        auto loaded = load_or_create_device_id(tmp.path());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message,
                  "read device_id file failed: " + (tmp / "device_id.txt").string());
    }
    {
        TempFolder tmp;
        write_text(tmp / "blocker", "a file where the folder should be");
        const auto root = tmp / "blocker" / "root";
        auto loaded = load_or_create_device_id(root);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message, "create config dir failed: " + root.string());
    }
    {
        // The temporary name is taken by a folder, so the temporary file cannot be written.
        TempFolder tmp;
        fs::create_directory(tmp / "device_id.txt.tmp");
        auto loaded = load_or_create_device_id(tmp.path());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message,
                  "write temp device_id failed: " + (tmp / "device_id.txt.tmp").string());
    }
}

}  // namespace
}  // namespace zq_platform
