// The shell started on a damaged data folder: a FIFO where a small file belongs neither keeps its
// window from showing nor holds up its quit, and a settings file kept elsewhere through a link
// stays a link.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "session.hpp"
#include "shell_fixtures.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;

namespace {

class DamagedFilesE2E : public ShellProgramTest {
  protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        if (!set_up_done()) return;
        fs::create_directories(home.data_root());
    }

    // A log line whose message begins with `start`.
    bool logged_starting(const std::string& start) const {
        const std::string wanted = R"("message":")" + start;
        return std::ranges::any_of(home.log_lines(), [&](const std::string& line) {
            return line.find(wanted) != std::string::npos;
        });
    }

    static bool is_fifo(const fs::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }
};

}  // namespace

TEST_F(DamagedFilesE2E, AFifoAsAFileTheShellReadsNeitherHidesTheWindowNorHoldsTheQuit) {
    struct Case {
        const char* file;
        const char* warning;  // how the shell's line about it begins
    };
    const Case cases[] = {
        {"settings.json", "Failed to load settings for startup"},
        {"skipped_version.json", "failed to read skipped_version.json; treating as empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto fifo = home.data_root() / c.file;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        auto shell = start();
        ASSERT_TRUE(eventually([&] { return revealed(); }, 30s)) << output();
        EXPECT_TRUE(eventually([&] { return logged_starting(c.warning); })) << output();
        shell->signal(SIGINT);
        EXPECT_EQ(shell->wait(5s), 0) << output();
        EXPECT_TRUE(is_fifo(fifo));
        shell.reset();
        fs::remove(fifo);
    }
}

TEST_F(DamagedFilesE2E, ASettingsLinkToAFileNotMadeYetStaysALinkAndGetsTheFile) {
    const auto kept = home.path() / "kept";
    fs::create_directories(kept);
    const auto settings = home.data_root() / "settings.json";
    fs::create_symlink(kept / "settings.json", settings);
    auto shell = start();
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(kept / "settings.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        return text.find("\"device_name\"") != std::string::npos;
    })) << output();
    EXPECT_TRUE(fs::is_symlink(settings));
    EXPECT_EQ(fs::read_symlink(settings), kept / "settings.json");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept / "settings.json")));
    EXPECT_FALSE(fs::exists(home.data_root() / "settings.json.tmp"));
    ASSERT_TRUE(eventually([&] { return revealed(); }, 30s)) << output();
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0) << output();
    EXPECT_TRUE(fs::is_symlink(settings));
}

TEST_F(DamagedFilesE2E, AFifoAsTheDeviceIdentifierEndsStartUpAndGetsNoNewIdentifier) {
    const auto fifo = home.data_root() / "device_id.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto shell = start();
    EXPECT_EQ(shell->wait(20s), 1) << output();
    EXPECT_NE(output().find("read device_id file failed: " + fifo.string()), std::string::npos)
        << output();
    EXPECT_FALSE(client->find("Morvessa"));
    EXPECT_TRUE(is_fifo(fifo));
    EXPECT_FALSE(fs::exists(home.data_root() / "device_id.txt.tmp"));
}
