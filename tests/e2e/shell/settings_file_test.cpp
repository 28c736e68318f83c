// The shell as `make run` starts it (with the local stand-in daemon it spawns) on a settings.json
// the daemon would not use: the shell's device-name step leaves it byte for byte as it was, unless
// the device name is all that is wrong with it; a readable file gets the computer's name and keeps
// every other member.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <boost/json.hpp>
#include <csignal>
#include <fstream>
#include <sstream>
#include <zq_testing/processes.hpp>

#include "session.hpp"
#include "shell_fixtures.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;
using zq_testing::has_exited;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string host_name() {
    char name[256] = {};
    EXPECT_EQ(::gethostname(name, sizeof name - 1), 0);
    return name;
}

// Every member of `expected`, at any depth, is in `actual` with the same value, except the ones
// `skip` names (pointers).
void expect_members_kept(const json::value& expected, const json::value& actual,
                         const std::string& pointer, const std::string& skip) {
    if (pointer == skip) return;
    if (!expected.is_object()) {
        EXPECT_EQ(actual, expected) << "at " << pointer;
        return;
    }
    ASSERT_TRUE(actual.is_object()) << "at " << pointer;
    for (const auto& [key, value] : expected.as_object()) {
        const auto* kept = actual.as_object().if_contains(key);
        const auto inner = pointer + "/" + std::string(key);
        ASSERT_TRUE(kept) << inner << " is gone";
        expect_members_kept(value, *kept, inner, skip);
    }
}

class SettingsFileE2E : public ShellProgramTest {
  protected:
    // Starts the shell as `make run` does in `home`, waits until its device-name step has run
    // and the daemon it spawned serves, then quits it (which stops the daemon) and waits for both.
    void start_and_quit(Home& home) {
        auto env = home.env(x->display());
        env["ZQ_FAKE_DAEMON_LOCAL"] = "1";
        Process shell(bin_dir() / "morvessa", {}, env, home.path() / "shell-output.txt");
        auto said = [&] { return read_file(home.path() / "shell-output.txt"); };
        ASSERT_TRUE(eventually(
            [&] { return home.logged("[Startup] Backend startup tasks completed"); }, 30s))
            << said();
        // The daemon writes its records once it has read its files and serves.
        const auto pid_record = home.data_root() / ".daemon-pid";
        ASSERT_TRUE(eventually([&] { return fs::exists(home.data_root() / "daemon.conn"); }, 30s))
            << said();
        ASSERT_TRUE(eventually([&] { return client->shown("Morvessa").has_value(); }, 30s))
            << said();
        const auto daemon_pid = static_cast<pid_t>(
            json::parse(read_file(pid_record)).at("pid").to_number<std::int64_t>());
        shell.signal(SIGINT);
        EXPECT_EQ(shell.wait(20s), 0) << said();
        EXPECT_TRUE(eventually([&] { return has_exited(daemon_pid); }, 20s))
            << "the daemon still runs";
    }
};

}  // namespace

TEST_F(SettingsFileE2E, ARefusedFileStaysAsItWasAndOnlyAWrongNameIsMended) {
    struct Case {
        std::string name;
        std::string text;
        bool refused;
        bool linked = false;
    };
    const std::string others =
        R"("language":"de-DE","theme":"dark","user_note":"mine"},"sync":{"sync_enabled":false},)"
        R"("quick_panel":{"position":"follow_cursor"},"shell_only":{"ratio":0.1,)"
        R"("big":123456789012345678901234567890}})";
    const std::vector<Case> cases{
        {"a number as the language", R"({"general":{"language":5}})", true},
        {"a theme outside its list", R"({"general":{"theme":"purple"}})", true},
        {"a text as the sync switch", R"({"sync":{"sync_enabled":"no"}})", true},
        {"a newer schema", R"({"schema_version":2,"general":{"language":"de-DE"}})", true},
        {"a number as the device name", R"({"general":{"device_name":5,)" + others, false},
        {"no device name", R"({"general":{)" + others, false},
        {"foreign members",
         R"({"general":{"language":"de-DE","launch_note":[1,2.50]},"foreign":{"a":{"b":null}},)"
         R"("retention_policy":{"enabled":false,"rules":[],"skip_pinned":true,)"
         R"("evaluation":"anyMatch"}})",
         false},
        {"a link", R"({"general":{)" + others, false, true},
    };
    const auto computer = host_name();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        fs::create_directories(home.data_root());
        const auto settings = home.data_root() / "settings.json";
        const auto real = c.linked ? home.path() / "dotfiles" / "settings.json" : settings;
        fs::create_directories(real.parent_path());
        std::ofstream(real, std::ios::binary) << c.text;
        if (c.linked) fs::create_symlink(real, settings);

        ASSERT_NO_FATAL_FAILURE(start_and_quit(home));

        const auto after = read_file(real);
        if (c.refused) {
            EXPECT_EQ(after, c.text) << "byte for byte as it was";
            EXPECT_EQ(std::ranges::count_if(home.log_lines(),
                                            [](const std::string& line) {
                                                return line.find(
                                                           "Failed to initialize default "
                                                           "device name: ") != std::string::npos &&
                                                       line.find("the file is left unchanged") !=
                                                           std::string::npos;
                                            }),
                      1)
                << "one line says why";
            continue;
        }
        if (c.linked) {
            EXPECT_TRUE(fs::is_symlink(settings)) << "the link is still a link";
            EXPECT_EQ(fs::read_symlink(settings), real);
        }
        boost::system::error_code ec;
        const auto file = json::parse(after, ec);
        ASSERT_FALSE(ec) << after;
        EXPECT_EQ(file.at("general").at("device_name"), json::value(computer)) << after;
        expect_members_kept(json::parse(c.text), file, "", "/general/device_name");
        if (c.text.find("123456789012345678901234567890") != std::string::npos) {
            EXPECT_NE(after.find("123456789012345678901234567890"), std::string::npos) << after;
            EXPECT_NE(after.find("0.1"), std::string::npos) << after;
        }
    }
}
