#include "zq_platform/small_file.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "zq_testing/damaged_file.hpp"
#include "zq_testing/file_access.hpp"
#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_platform {
namespace {
namespace fs = std::filesystem;
using zq_testing::Damage;
using zq_testing::TempFolder;
using zq_testing::write_text;

// Runs the read on a thread of its own, so a read that blocks fails the test by its deadline
// instead of hanging it. The thread starts with this thread's capabilities.
zq::Result<std::string, SmallFileError> read_within_deadline(const fs::path& path,
                                                             std::uint64_t limit) {
    auto read = std::async(std::launch::async, [&] { return read_small_file(path, limit); });
    if (read.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << path << " was still going after 2 s";
        std::abort();  // the stuck thread cannot be stopped; end here rather than hang
    }
    return read.get();
}

TEST(SmallFile, ReadsARegularFileUpToItsLimitAndThroughLinks) {
    TempFolder tmp;
    write_text(tmp / "exact", std::string(4096, 'x'));
    fs::create_symlink(tmp / "exact", tmp / "link");
    write_text(tmp / "empty", "");
    for (const auto* name : {"exact", "link"}) {
        auto text = read_small_file(tmp / name, 4096);
        ASSERT_TRUE(text) << name << ": " << text.error().message();
        EXPECT_EQ(text->size(), 4096u) << name;
    }
    auto empty = read_small_file(tmp / "empty", 4096);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
}

TEST(SmallFile, AMissingFileAndALinkToNothingAreMissing) {
    TempFolder tmp;
    fs::create_symlink(tmp / "nowhere", tmp / "dangling");
    for (const auto* name : {"absent", "dangling"}) {
        auto text = read_small_file(tmp / name, 4096);
        ASSERT_FALSE(text) << name;
        EXPECT_EQ(text.error().fault, SmallFileFault::missing) << name;
        EXPECT_EQ(text.error().error.value(), ENOENT) << name;
        EXPECT_EQ(text.error().path, tmp / name);
    }
}

TEST(SmallFile, RefusesWhatIsNoRegularFileOrTooLargeOrUnreadable) {
    struct Case {
        Damage damage;
        SmallFileFault fault;
        int error;
        std::string message;
    };
    const Case cases[] = {
        {Damage::fifo, SmallFileFault::not_regular, EINVAL, "not a regular file (a FIFO)"},
        {Damage::link_to_dev_zero, SmallFileFault::not_regular, EINVAL,
         "not a regular file (a character device)"},
        {Damage::folder, SmallFileFault::not_regular, EISDIR, "not a regular file (a folder)"},
        {Damage::over_limit, SmallFileFault::too_large, EFBIG, "larger than 4096 bytes"},
        {Damage::no_access, SmallFileFault::unreadable, EACCES, "Permission denied"},
    };
    TempFolder tmp;
    zq_testing::WithoutFileAccessOverride as_a_user;
    ASSERT_EQ(as_a_user.failure(), "");
    for (const auto& c : cases) {
        const auto path = tmp / zq_testing::damage_name(c.damage);
        zq_testing::plant_damage(path, c.damage, 4096);
        const auto before = zq_testing::path_state(path);
        auto text = read_within_deadline(path, 4096);
        ASSERT_FALSE(text) << path;
        EXPECT_EQ(text.error().fault, c.fault) << path;
        EXPECT_EQ(text.error().error.value(), c.error) << path;
        EXPECT_EQ(text.error().message(), c.message) << path;
        EXPECT_EQ(zq_testing::path_state(path), before) << path;
    }
}

TEST(SmallFile, RefusesASocket) {
    TempFolder tmp;
    const auto path = tmp / "socket";
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto text = read_small_file(path, 4096);
    ::close(fd);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message(), "not a regular file (a socket)");
}

TEST(SmallFile, OpeningWithoutFollowingRefusesALink) {
    TempFolder tmp;
    write_text(tmp / "file", "x");
    fs::create_symlink(tmp / "file", tmp / "link");
    int fd = open_for_reading(tmp / "file", false);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(open_for_reading(tmp / "link", false), -ELOOP);
    fd = open_for_reading(tmp / "link");
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(open_for_reading(tmp / "absent"), -ENOENT);
}

}  // namespace
}  // namespace zq_platform
