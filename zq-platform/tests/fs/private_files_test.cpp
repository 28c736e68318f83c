#include "zq_platform/private_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "zq_testing/file_modes.hpp"
#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_platform {
namespace {

namespace fs = std::filesystem;
using zq_testing::mode_of;
using zq_testing::read_text;
using zq_testing::ScopedUmask;
using zq_testing::TempFolder;
using zq_testing::write_text;

// Every missing component is the owner's alone, whatever the umask; what already exists keeps
// the mode it has.
TEST(PrivateFolders, EachMissingFolderIsOwnerOnlyAndAnExistingOneKeepsItsMode) {
    struct Case {
        const char* name;
        mode_t umask;
        std::optional<mode_t> existing_top;  // "data" already there with this mode
    };
    const Case cases[] = {
        {"no umask", 0, std::nullopt},
        {"usual umask", 022, std::nullopt},
        {"a umask that takes the owner's write bit", 0277, std::nullopt},
        {"an existing shared folder above", 0, 0755},
        {"an existing owner-only folder above", 022, 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const auto top = tmp / "data";
        if (c.existing_top) {
            fs::create_directory(top);
            ASSERT_EQ(::chmod(top.c_str(), *c.existing_top), 0);
        }
        std::error_code ec;
        {
            ScopedUmask mask(c.umask);
            ec = create_private_folders(top / "app.morvessa.desktop" / "logs");
        }
        ASSERT_FALSE(ec) << ec.message();
        EXPECT_EQ(mode_of(top), c.existing_top.value_or(0700));
        EXPECT_EQ(mode_of(top / "app.morvessa.desktop"), 0700u);
        EXPECT_EQ(mode_of(top / "app.morvessa.desktop" / "logs"), 0700u);

        // Again, over what is there now: nothing changes, no error.
        ASSERT_EQ(::chmod((top / "app.morvessa.desktop").c_str(), 0750), 0);
        EXPECT_FALSE(create_private_folders(top / "app.morvessa.desktop" / "logs"));
        EXPECT_EQ(mode_of(top / "app.morvessa.desktop"), 0750u);
    }
}

TEST(PrivateFolders, AFileInTheWayIsAnErrorAndStaysAsItWas) {
    TempFolder tmp;
    write_text(tmp / "data", "a file");
    for (const auto& wanted : {tmp / "data", tmp / "data" / "logs", tmp / "data" / "a" / "b"}) {
        SCOPED_TRACE(wanted.string());
        EXPECT_EQ(create_private_folders(wanted), std::make_error_code(std::errc::not_a_directory));
    }
    EXPECT_EQ(read_text(tmp / "data"), "a file");
}

TEST(PrivateFolders, ALinkToAFolderCountsAsTheFolder) {
    TempFolder tmp;
    fs::create_directory(tmp / "real");
    ASSERT_EQ(::chmod((tmp / "real").c_str(), 0755), 0);
    fs::create_directory_symlink(tmp / "real", tmp / "link");
    EXPECT_FALSE(create_private_folders(tmp / "link" / "logs"));
    EXPECT_EQ(mode_of(tmp / "real"), 0755u);
    EXPECT_EQ(mode_of(tmp / "real" / "logs"), 0700u);
    EXPECT_TRUE(fs::is_symlink(tmp / "link"));
}

TEST(PrivateFiles, ANewFileIsOwnerOnlyAndAnExistingOneKeepsItsModeAndContent) {
    struct Case {
        const char* name;
        mode_t umask;
        std::optional<mode_t> existing;  // none: no file yet
        mode_t expected;
    };
    const Case cases[] = {
        {"new, no umask", 0, std::nullopt, 0600},
        {"new, usual umask", 022, std::nullopt, 0600},
        {"new, a umask that takes the owner's write bit", 0277, std::nullopt, 0600},
        {"existing, shared by its owner", 0, 0644, 0644},
        {"existing, owner-only", 022, 0600, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const auto file = tmp / "morvessa-gui.json.2026-01-31";
        if (c.existing) {
            write_text(file, "old\n");
            ASSERT_EQ(::chmod(file.c_str(), *c.existing), 0);
        }
        int fd = -1;
        {
            ScopedUmask mask(c.umask);
            fd = open_private_file(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC);
        }
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::write(fd, "new\n", 4), 4);
        ::close(fd);
        EXPECT_EQ(mode_of(file), c.expected);
        EXPECT_EQ(read_text(file), c.existing ? "old\nnew\n" : "new\n");
    }
}

TEST(PrivateFiles, AMissingFolderIsAnErrorAndALinkWithoutATargetGetsOne) {
    TempFolder tmp;
    errno = 0;
    EXPECT_EQ(open_private_file(tmp / "missing" / "file", O_WRONLY), -1);
    EXPECT_EQ(errno, ENOENT);

    fs::create_symlink(tmp / "target", tmp / "link");
    int fd = -1;
    {
        ScopedUmask mask(0);
        fd = open_private_file(tmp / "link", O_WRONLY | O_APPEND);
    }
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_TRUE(fs::is_symlink(tmp / "link"));
    EXPECT_EQ(mode_of(tmp / "target"), 0600u);
}

}  // namespace
}  // namespace zq_platform
