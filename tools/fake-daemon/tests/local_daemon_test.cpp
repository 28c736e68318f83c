// The stand-in as the one daemon of a desktop: the state it starts in, what it keeps across
// restarts, what it does with a store it cannot read, and a kill in the middle of captures.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <zq_testing/files.hpp>
#include <zq_testing/temp_folder.hpp>

#include "local_daemon_fixture.hpp"
#include "session_client.hpp"

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using zq_testing::read_text;
using zq_testing::write_text;

// Files in `dir` whose names start with `prefix` and hold ".unreadable-".
std::vector<fs::path> moved_aside(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(dir)) {
        auto name = item.path().filename().string();
        if (name.starts_with(prefix + ".unreadable-")) found.push_back(item.path());
    }
    return found;
}

using Client = SessionClient;

std::vector<std::string> entry_ids(const Client& client) {
    std::vector<std::string> ids;
    const auto entries = client.data("GET", "/clipboard/entries?limit=100000");
    for (const auto& entry : entries.as_array()) ids.emplace_back(entry.at("id").as_string());
    return ids;
}

TEST(StandInDefaultState, IsOneARealDaemonCanBeIn) {
    auto daemon = FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    Client client(**daemon);

    EXPECT_EQ(client.data("GET", "/v2/setup/state").at("hasCompleted"), true);
    auto encryption = client.data("GET", "/encryption/state");
    EXPECT_EQ(encryption.at("initialized"), true);
    EXPECT_EQ(encryption.at("sessionReady"), true);
    EXPECT_EQ(client.data("GET", "/lifecycle/status").at("state"), "Ready");
    auto trust = client.data("GET", "/member/device-group-choices").at("deviceTrust");
    EXPECT_EQ(trust.at("localMembership"), "active");

    auto settings = client.data("GET", "/settings");
    EXPECT_EQ(settings.at("keyboardShortcuts"), json::object())
        << "no stored binding: the quick panel's toggle is the built-in one the shell registers";
    EXPECT_EQ(settings.at("security").at("encryptionEnabled"), true);
    EXPECT_EQ(settings.at("security").at("autoUnlockEnabled"), true);

    // The cold-launch sequence: keyring unlock, then the lifecycle boot.
    EXPECT_EQ(client.data("POST", "/encryption/unlock").at("success"), true);
    EXPECT_EQ(client.data("POST", "/lifecycle/retry").at("state"), "Ready");
    EXPECT_EQ(client
                  .data("POST", "/encryption/unlock-with-passphrase",
                        R"({"passphrase":"morvessa stand-in"})")
                  .at("success"),
              true)
        << "the seeded passphrase the README states";

    EXPECT_FALSE(fs::exists((*daemon)->data_dir() / "history.sqlite3"))
        << "tests stay in memory unless they ask for a kept state";
    EXPECT_FALSE(fs::exists((*daemon)->data_dir() / "settings.json"));
}

using LocalDaemon = LocalDaemonFixture;

TEST_F(LocalDaemon, KeepsHistorySettingsAndStateAcrossARestart) {
    // The shell names the device in settings.json before the daemon ever ran.
    write_text(data_dir() / "settings.json",
               R"({"general":{"device_name":"Desk One"},"shell_only":{"kept":true}})");
    std::string favourite;
    std::string deleted;
    {
        auto daemon = start();
        ASSERT_TRUE(daemon);
        Client client(*daemon);
        for (const auto* text : {"first", "second", "third", "fourth"}) {
            auto reply = daemon->control("POST", "/__control/clipboard/capture",
                                         json::serialize(json::object{{"text", text}}));
            ASSERT_TRUE(reply && reply->status == 200u);
        }
        auto ids = entry_ids(client);
        ASSERT_EQ(ids.size(), 4u);
        favourite = ids[1];
        deleted = ids[2];
        client.data("POST", "/clipboard/entries/" + favourite + "/favorite",
                    R"({"isFavorited":true})");
        client.data("DELETE", "/clipboard/entries/" + deleted);
        client.data("PUT", "/settings",
                    R"({"general":{"language":"de-DE"},"keyboardShortcuts":{"shortcuts":)"
                    R"({"global.toggleQuickPanel":"ctrl+shift+k"}}})");
        ASSERT_TRUE(
            daemon->set_data("pairedDevices", json::array{json::object{{"peerId", "peer-phone"}}}));

        // The shell rewrites its member while the daemon runs; the daemon's next save keeps it.
        auto file = json::parse(read_text(data_dir() / "settings.json")).as_object();
        file["general"].as_object()["device_name"] = "Desk Two";
        write_text(data_dir() / "settings.json", json::serialize(file));
        client.data("PUT", "/settings", R"({"general":{"theme":"dark"}})");
        ASSERT_TRUE(daemon->terminate());
    }

    auto file = json::parse(read_text(data_dir() / "settings.json")).as_object();
    EXPECT_EQ(file.at("general").at("device_name"), "Desk Two");
    EXPECT_EQ(file.at("general").at("language"), "de-DE");
    EXPECT_EQ(file.at("general").at("theme"), "dark");
    EXPECT_EQ(file.at("keyboard_shortcuts"),
              (json::object{{"global.toggleQuickPanel", "ctrl+shift+k"}}))
        << "the snake_case form the shell reads at start, action ids as they are";
    EXPECT_EQ(file.at("quick_panel").at("enabled"), true);
    EXPECT_EQ(file.at("shell_only"), (json::object{{"kept", true}}));

    auto daemon = start();
    ASSERT_TRUE(daemon);
    Client client(*daemon);
    auto entries = client.data("GET", "/clipboard/entries");
    ASSERT_EQ(entries.as_array().size(), 3u);
    std::vector<std::string> previews;
    for (const auto& entry : entries.as_array()) {
        previews.emplace_back(entry.at("preview").as_string());
        EXPECT_EQ(entry.at("isFavorited"), entry.at("id").as_string() == favourite);
    }
    EXPECT_EQ(previews, (std::vector<std::string>{"fourth", "third", "first"}))
        << "newest first; the deleted entry stays deleted";

    auto settings = client.data("GET", "/settings");
    EXPECT_EQ(settings.at("general").at("language"), "de-DE");
    EXPECT_EQ(settings.at("general").at("deviceName"), "Desk Two");
    EXPECT_EQ(settings.at("keyboardShortcuts").at("global.toggleQuickPanel"), "ctrl+shift+k");
    auto paired = daemon->data("pairedDevices");
    ASSERT_TRUE(paired);
    EXPECT_EQ(*paired, (json::array{json::object{{"peerId", "peer-phone"}}}));
    EXPECT_EQ(client.data("GET", "/lifecycle/status").at("state"), "Ready");
}

TEST_F(LocalDaemon, MovesAnUnreadableStoreAsideAndStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;  // given the data folder
    };
    const std::vector<Case> cases{
        {"history.sqlite3",
         [](const fs::path& dir) { write_text(dir / "history.sqlite3", std::string(8192, 'x')); }},
        {"history.sqlite3",
         [](const fs::path& dir) {
             sqlite3* db = nullptr;
             sqlite3_open((dir / "history.sqlite3").c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE entries (id TEXT); PRAGMA user_version=9;", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"history.sqlite3",
         [](const fs::path& dir) { fs::create_directories(dir / "history.sqlite3" / "x"); }},
        // A settings.json the stand-in cannot use is not moved but left as it is (see
        // local_settings_test.cpp).
        {"state.json", [](const fs::path& dir) { write_text(dir / "state.json", "\x01\x02"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path() / ".local");
        fs::create_directories(data_dir());
        c.spoil(data_dir());
        std::string original = fs::is_regular_file(data_dir() / c.name)
                                   ? read_text(data_dir() / c.name)
                                   : std::string();
        auto daemon = start();
        ASSERT_TRUE(daemon);
        Client client(*daemon);
        EXPECT_TRUE(client.data("GET", "/clipboard/entries").as_array().empty());
        EXPECT_EQ(client.data("GET", "/encryption/state").at("initialized"), true);
        auto aside = moved_aside(data_dir(), c.name);
        ASSERT_EQ(aside.size(), 1u) << log();
        if (!original.empty()) {
            EXPECT_EQ(read_text(aside.front()), original) << "kept as it was";
        }
        EXPECT_NE(log().find(aside.front().string()), std::string::npos)
            << "the log names where it went: " << log();
        // The fresh store works.
        ASSERT_TRUE(daemon->control("POST", "/__control/clipboard/capture", R"({"text":"new"})"));
        client.data("PUT", "/settings", R"({"general":{"language":"fr-FR"}})");
        ASSERT_TRUE(daemon->terminate());
        auto again = start();
        ASSERT_TRUE(again);
        Client second(*again);
        EXPECT_EQ(second.data("GET", "/clipboard/entries").as_array().size(), 1u);
        EXPECT_EQ(second.data("GET", "/settings").at("general").at("language"), "fr-FR");
        ASSERT_TRUE(again->terminate());
    }
}

TEST_F(LocalDaemon, AKillDuringCapturesLosesNothingThatWasCommitted) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    std::set<std::string> committed;
    std::atomic<int> acknowledged{0};
    std::mutex lock;
    // Captures as fast as the stand-in takes them; the kill lands while they keep coming.
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i) {
            auto reply = daemon->control(
                "POST", "/__control/clipboard/capture",
                json::serialize(json::object{
                    {"text", "capture " + std::to_string(i) + std::string(200, 'x')}}));
            if (!reply || reply->status != 200u) return;  // the daemon is gone
            std::lock_guard guard(lock);
            committed.insert(std::string(json::parse(reply->body).at("id").as_string()));
            ++acknowledged;
        }
    });
    while (acknowledged.load() < 400) std::this_thread::yield();
    daemon->kill_hard();
    writer.join();
    ASSERT_GE(committed.size(), 400u);
    ASSERT_LT(committed.size(), 1000u) << "the kill came after the last capture";

    auto restarted = start();
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(moved_aside(data_dir(), "history.sqlite3").empty()) << "the store opened";
    Client client(*restarted);
    auto ids = entry_ids(client);
    std::set<std::string> kept(ids.begin(), ids.end());
    for (const auto& id : committed) EXPECT_TRUE(kept.contains(id)) << id << " was lost";
    EXPECT_LE(kept.size(), committed.size() + 1) << "at most the one being written besides";
}

}  // namespace
}  // namespace fake_daemon::testing
