// The files the local daemon keeps besides its history (settings.json, state.json,
// relay-tokens.json) and the records it reads when it stops: whatever stands in their place (a
// huge file, a FIFO, a folder, a device behind a link) neither blocks it nor fills its memory, and
// relay access tokens an older run kept in state.json leave it only once their own file holds
// them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <csignal>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include <zq_testing/damaged_file.hpp>
#include <zq_testing/eventually.hpp>
#include <zq_testing/files.hpp>
#include <zq_testing/processes.hpp>

#include "local_daemon_fixture.hpp"

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using zq_testing::eventually;
using zq_testing::has_exited;
using zq_testing::read_text;
using zq_testing::write_text;
using namespace std::chrono_literals;

// The most resident memory the process has had, in bytes (VmHWM).
std::uint64_t peak_resident_bytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// What is at `path`, without reading a huge file through: its first MiB tells whether it changed,
// beside its size and modification time.
zq_testing::PathState look(const fs::path& path) {
    return zq_testing::path_state(path, std::uint64_t{1} << 20);
}

// What may stand where a kept file belongs.
enum class Thing { huge_file, fifo, folder, link_to_dev_zero, no_access };

const char* name_of(Thing thing) {
    switch (thing) {
        case Thing::huge_file:
            return "a 2 GB sparse file";
        case Thing::fifo:
            return "a FIFO";
        case Thing::folder:
            return "a folder";
        case Thing::link_to_dev_zero:
            return "a link to /dev/zero";
        case Thing::no_access:
            return "a file it may not read";
    }
    return "?";
}

void plant(const fs::path& path, Thing thing) {
    switch (thing) {
        case Thing::huge_file: {
            // The beginning of a JSON text that never ends, sparse so it costs no disk.
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            const std::string_view head = R"({"x":")";
            EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
            EXPECT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
            ::close(fd);
            return;
        }
        case Thing::fifo:
            return zq_testing::plant_damage(path, zq_testing::Damage::fifo, 0);
        case Thing::folder:
            return zq_testing::plant_damage(path, zq_testing::Damage::folder, 0);
        case Thing::link_to_dev_zero:
            return zq_testing::plant_damage(path, zq_testing::Damage::link_to_dev_zero, 0);
        case Thing::no_access:
            return zq_testing::plant_damage(path, zq_testing::Damage::no_access, 0,
                                            R"({"format":1})");
    }
}

class KeptFiles : public LocalDaemonFixture {
  protected:
    // Every entry of the data folder whose name begins with `prefix`.
    std::vector<fs::path> named(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& item : fs::directory_iterator(data_dir()))
            if (item.path().filename().string().rfind(prefix, 0) == 0) found.push_back(item.path());
        return found;
    }
    // How often `text` occurs in the stand-in's log.
    std::size_t said(const std::string& text) const {
        const auto all = log();
        std::size_t count = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }
};

TEST_F(KeptFiles, WhatStandsInPlaceOfAKeptFileNeitherBlocksNorFillsTheStandIn) {
    // settings.json is the shell's too: one the stand-in cannot use is left where it is and
    // retention is held. state.json and relay-tokens.json whose content cannot be used are set
    // aside; one it may not read stops the start, untouched.
    const Thing things[] = {Thing::huge_file, Thing::fifo, Thing::folder, Thing::link_to_dev_zero,
                            Thing::no_access};
    for (const std::string file : {"settings.json", "state.json", "relay-tokens.json"}) {
        for (const Thing thing : things) {
            SCOPED_TRACE(file + " as " + name_of(thing));
            fs::remove_all(home.path() / ".local");
            fs::remove(home.path() / "dezuvov.log");
            fs::create_directories(data_dir());
            const auto path = data_dir() / file;
            ASSERT_NO_FATAL_FAILURE(plant(path, thing));
            const auto before = look(path);
            const bool stops = thing == Thing::no_access && file != "settings.json";

            const auto began = std::chrono::steady_clock::now();
            auto started =
                FakeDaemonProcess::start({.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}},
                                          .home = home.path(),
                                          .without_file_read_override = thing == Thing::no_access});
            if (stops) {
                EXPECT_FALSE(started) << "it started on a file it could not read";
                EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
                EXPECT_EQ(said("cannot read " + path.string() + " (Permission denied)"), 1u)
                    << log();
                EXPECT_EQ(look(path), before) << "left as it was";
                EXPECT_TRUE(named(file + ".unreadable-").empty());
                continue;
            }
            ASSERT_TRUE(started) << started.error() << "\n" << log();
            auto& daemon = **started;
            auto health = daemon.request("GET", "/health");
            ASSERT_TRUE(health);
            EXPECT_EQ(health->status, 200u);
            EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << "answered too late";
            EXPECT_LT(peak_resident_bytes(daemon.pid()), std::uint64_t{200} << 20);
            ASSERT_TRUE(daemon.terminate());

            if (file == "settings.json") {
                EXPECT_EQ(look(path), before)
                    << "left as it was: " << zq_testing::describe(look(path));
                EXPECT_EQ(said("settings: " + path.string() + " is not used ("), 1u) << log();
                EXPECT_EQ(said("retention: held"), 1u) << log();
                continue;
            }
            const auto aside = named(file + ".unreadable-");
            ASSERT_EQ(aside.size(), 1u) << log();
            EXPECT_EQ(look(aside.front()), before) << "set aside whole";
            EXPECT_EQ(said("cannot read " + path.string() + " ("), 1u) << log();
            EXPECT_EQ(said("moved it to " + aside.front().string()), 1u) << log();
        }
    }
}

TEST_F(KeptFiles, APidRecordReplacedByAFifoWhileItRunsDoesNotHoldItsStop) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    const auto record = data_dir() / ".daemon-pid";
    ASSERT_TRUE(fs::is_regular_file(record));
    fs::remove(record);
    ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);

    const auto pid = daemon->pid();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const bool stopped = eventually([&] { return has_exited(pid); }, 5s);
    EXPECT_TRUE(stopped) << "still running 5 s after SIGTERM";
    if (!stopped) daemon->kill_hard();
    auto status = daemon->terminate();  // reaps it
    struct stat info {};
    ASSERT_EQ(::lstat(record.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "not ours to remove";
    EXPECT_FALSE(fs::exists(data_dir() / "daemon.conn")) << "its own records are removed";
    (void)status;
}

TEST_F(KeptFiles, RelayTokensLeaveStateJsonOnlyOnceTheirOwnFileHoldsThem) {
    const auto state = data_dir() / "state.json";
    const auto tokens_file = data_dir() / "relay-tokens.json";
    const auto folder = home.path() / "kept-elsewhere";
    fs::create_directories(data_dir());
    write_text(state, R"({"format":1,"areas":{"settings.relayTokens":)"
                      R"({"https://old.test/":"an-older-relay-token"}}})");
    // Its own file is a link into a folder that is not there (yet).
    fs::create_symlink(folder / "relay-tokens.json", tokens_file);

    auto tokens_in_state = [&] {
        const auto areas = json::parse(read_text(state)).at("areas").as_object();
        const auto* tokens = areas.if_contains("settings.relayTokens");
        return tokens ? json::serialize(*tokens) : std::string();
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        auto daemon = start();
        ASSERT_TRUE(daemon);
        auto held = daemon->data("settings.relayTokens");
        ASSERT_TRUE(held);
        EXPECT_EQ(held->at("https://old.test/"), "an-older-relay-token") << "in use";
        ASSERT_TRUE(daemon->terminate());
        EXPECT_EQ(tokens_in_state(), R"({"https://old.test/":"an-older-relay-token"})")
            << "still in state.json:\n"
            << read_text(state) << "\n"
            << log();
        EXPECT_TRUE(fs::is_symlink(tokens_file));
    }
    EXPECT_NE(log().find("cannot keep the relay access tokens"), std::string::npos) << log();

    fs::create_directories(folder);
    {
        auto daemon = start();
        ASSERT_TRUE(daemon);
        ASSERT_TRUE(daemon->terminate());
    }
    EXPECT_TRUE(fs::is_symlink(tokens_file)) << "the link is still a link";
    const auto moved = json::parse(read_text(folder / "relay-tokens.json"));
    EXPECT_EQ(moved.at("tokens").at("https://old.test/"), "an-older-relay-token");
    EXPECT_EQ(tokens_in_state(), "") << "dropped once their own file holds them:\n"
                                     << read_text(state);

    auto again = start();
    ASSERT_TRUE(again);
    auto held = again->data("settings.relayTokens");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->at("https://old.test/"), "an-older-relay-token") << "and come back";
}

}  // namespace
}  // namespace fake_daemon::testing
