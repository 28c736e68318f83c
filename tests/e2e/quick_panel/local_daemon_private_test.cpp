// The real program as `make run` starts it holds this machine's real clipboard in the daemon it
// spawns: no local process without the daemon's token and no web page reaches the daemon's
// control routes, and the data folder and every file with the history or settings are the
// user's alone after a copy, a settings change and the shell's own device-name step.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json.hpp>
#include <chrono>
#include <fstream>
#include <sstream>

#include "copy_source.hpp"
#include "panel_rig.hpp"
#include "shell_page.hpp"

namespace {

using namespace zq_e2e;
namespace json = boost::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kLocalDaemon{{"ZQ_FAKE_DAEMON_LOCAL", "1"}};

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(LocalDaemonPrivacy, RefusesStrangersAndPagesAndKeepsItsFilesOwnerOnly) {
    if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
    if (!fs::exists(copy_source())) GTEST_SKIP() << "the copy source is not built";
    Home home;
    Xvfb x;
    ASSERT_TRUE(x.ok());
    // A data folder another program made readable to everyone, as the shell finds it.
    const auto data = home.data_root();
    fs::create_directories(data);
    fs::permissions(data, fs::perms(0755));

    std::string error;
    auto shell = ShellPage::launch(home, x.display(), error, kLocalDaemon);
    ASSERT_TRUE(shell) << error;
    // The shell's device-name step has written settings.json once this is logged.
    ASSERT_TRUE(
        eventually([&] { return home.logged("[Startup] Backend startup tasks completed"); }, 60s));
    ASSERT_TRUE(eventually([&] { return fs::exists(data / "daemon.conn"); }, 30s));
    const auto record = json::parse(read_file(data / "daemon.conn")).as_object();
    const auto port = static_cast<unsigned short>(record.at("port").as_int64());
    const std::string token(record.at("token").as_string());
    const auto entries = [&] {
        return loopback_http(port, "GET", "/__control/data/clipboard.entries", {}, token);
    };

    const std::string text =
        "A password copied at " +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    Copy copy(home, x.display(), {"text", text});
    ASSERT_TRUE(copy.copied());
    ASSERT_TRUE(eventually(
        [&] {
            auto kept = entries();
            return kept && kept->find(text) != std::string::npos;
        },
        30s));
    auto saved =
        shell->page("window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US'}})");
    ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
    const auto settings_before = read_file(data / "settings.json");
    ASSERT_NE(settings_before.find("device_name"), std::string::npos) << settings_before;

    // A local process without the token, and a web page (which a browser names in Origin, even
    // with a token it somehow learnt), read nothing, wipe nothing and stop nothing.
    const std::string wipe = R"({"key":"clipboard.entries","value":[]})";
    struct Attempt {
        const char* name;
        std::string method;
        std::string path;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    const Attempt attempts[] = {
        {"reading the history without credentials",
         "GET",
         "/__control/data/clipboard.entries",
         "",
         {}},
        {"wiping the history without credentials", "POST", "/__control/data", wipe, {}},
        {"stopping the daemon without credentials", "POST", "/__control/shutdown", "", {}},
        {"a page wiping the history",
         "POST",
         "/__control/data",
         wipe,
         {{"Origin", "http://localhost:3000"}}},
        {"a page with the token",
         "POST",
         "/__control/data",
         wipe,
         {{"Origin", "https://example.com"}, {"Authorization", "Bearer " + token}}},
    };
    const auto before = entries();
    ASSERT_TRUE(before);
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        auto reply =
            loopback_request(port, attempt.method, attempt.path, attempt.body, attempt.headers);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 403) << reply->body;
        EXPECT_EQ(reply->body.find(text), std::string::npos);
    }
    EXPECT_EQ(entries(), before);
    // The page still shows what was copied.
    auto listed = shell->daemon("GET", "/clipboard/entries");
    EXPECT_NE(json::serialize(listed).find(text), std::string::npos) << json::serialize(listed);

    // Owner-only, with the history open (its side files exist while it runs).
    EXPECT_EQ(mode_of(data), 0700u);
    for (const char* name : {"history.sqlite3", "history.sqlite3-wal", "history.sqlite3-shm",
                             "settings.json", "state.json"}) {
        ASSERT_TRUE(fs::exists(data / name)) << name;
        EXPECT_EQ(mode_of(data / name), 0600u) << name;
    }
    // The daemon's log is where the app's logs are.
    bool daemon_log = false;
    for (const auto& item : fs::directory_iterator(data / "logs"))
        if (item.path().filename().string().starts_with("morvessa-daemon.json.")) {
            daemon_log = true;
            const auto logged = read_file(item.path());
            EXPECT_EQ(logged.find(text), std::string::npos);
            EXPECT_EQ(logged.find(token), std::string::npos);
        }
    EXPECT_TRUE(daemon_log);
    shell->quit();
}

}  // namespace
