// The stand-in as the local daemon of a desktop holds the user's real clipboard: its control
// routes answer only a bearer of its token and never a web page, its folder and files are the
// user's alone, it logs where the app's logs are (without content or tokens), and it leaves the
// log archive to the app.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json.hpp>
#include <chrono>
#include <ctime>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <zq_observability/diagnostic_archive.hpp>
#include <zq_testing/temp_folder.hpp>

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::map<std::string, std::string> kLocal{{"ZQ_FAKE_DAEMON_LOCAL", "1"}};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

template <class Condition>
bool eventually(Condition condition, std::chrono::seconds deadline = 30s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// The daemon's JSON-lines files in the app's log folder (under the daemon's data folder here).
std::vector<fs::path> daemon_log_files(const FakeDaemonProcess& daemon) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(daemon.data_dir() / "logs", ec))
        if (item.path().filename().string().starts_with("morvessa-daemon.json."))
            found.push_back(item.path());
    return found;
}

std::string daemon_log(const FakeDaemonProcess& daemon) {
    std::string all;
    for (const auto& path : daemon_log_files(daemon)) all += read_file(path);
    return all;
}

std::string standard_error(const FakeDaemonProcess& daemon) {
    return read_file(daemon.home() / "dezuvov.log");
}

bool accepted(const zq::Result<ControlReply, std::string>& reply) {
    return reply && reply->status == 200u;
}

std::string session_of(const FakeDaemonProcess& daemon) {
    auto reply = daemon.request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                {{"Authorization", "Bearer " + daemon.token()}});
    if (!reply || reply->status != 200) return {};
    return std::string(json::parse(reply->body).at("data").at("sessionToken").as_string());
}

TEST(PrivateLocalDaemon, ControlRoutesAnswerOnlyTheBearerOfTheTokenAndNeverAPage) {
    struct Case {
        const char* name;
        bool local;
        std::string method;
        std::string target;
        std::string body;
        enum class Credential { none, bearer, wrong_bearer, session } credential;
        std::optional<std::string> origin;
        unsigned status;
    };
    using C = Case::Credential;
    const std::string wipe = R"({"key":"clipboard.entries","value":[]})";
    const Case cases[] = {
        {"local: reading the passphrase without credentials", true, "GET",
         "/__control/data/encryption.passphrase", "", C::none, std::nullopt, 403},
        {"local: wiping the history without credentials", true, "POST", "/__control/data", wipe,
         C::none, std::nullopt, 403},
        {"local: a session token is not the bearer token", true, "POST", "/__control/data", wipe,
         C::session, std::nullopt, 403},
        {"local: another bearer token", true, "POST", "/__control/data", wipe, C::wrong_bearer,
         std::nullopt, 403},
        {"local: a page's request, even with the token", true, "POST", "/__control/data", wipe,
         C::bearer, "http://localhost:5173", 403},
        {"local: a page's preflight", true, "OPTIONS", "/__control/data", "", C::none,
         "https://example.com", 403},
        {"local: shutting down without credentials", true, "POST", "/__control/shutdown", "",
         C::none, std::nullopt, 403},
        {"local: reading with the token", true, "GET", "/__control/data/clipboard.entries", "",
         C::bearer, std::nullopt, 200},
        {"in memory: a page's plain POST", false, "POST", "/__control/data", wipe, C::none,
         "https://example.com", 403},
        {"in memory: a page of an allowed origin", false, "POST", "/__control/data", wipe, C::none,
         "http://127.0.0.1:8080", 403},
        {"in memory: a sandboxed page", false, "POST", "/__control/clipboard/seed",
         R"({"count":3})", C::none, "null", 403},
        {"in memory: a test without credentials", false, "GET", "/__control/data/clipboard.entries",
         "", C::none, std::nullopt, 200},
    };
    zq_testing::TempFolder local_home;
    auto local = FakeDaemonProcess::start({.env = kLocal, .home = local_home.path()});
    ASSERT_TRUE(local) << local.error();
    auto memory = FakeDaemonProcess::start();
    ASSERT_TRUE(memory) << memory.error();
    for (auto* daemon : {local->get(), memory->get()})
        ASSERT_TRUE(accepted(daemon->control("POST", "/__control/clipboard/capture",
                                             R"({"id":"kept","text":"a copied password"})")));
    const auto entries_before = json::serialize((*local)->data("clipboard.entries").value());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& daemon = c.local ? **local : **memory;
        std::vector<std::pair<std::string, std::string>> headers;
        if (c.credential == C::bearer)
            headers.emplace_back("Authorization", "Bearer " + daemon.token());
        if (c.credential == C::wrong_bearer)
            headers.emplace_back("Authorization", "Bearer " + std::string(48, '0'));
        if (c.credential == C::session)
            headers.emplace_back("Authorization", "Session " + session_of(daemon));
        if (c.origin) headers.emplace_back("Origin", *c.origin);
        auto reply = daemon.request(c.method, c.target, c.body, headers);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->status, c.status) << reply->body;
        if (c.status == 403) {
            auto body = json::parse(reply->body);
            EXPECT_EQ(body.at("code"), "forbidden");
            const std::string message(body.at("message").as_string());
            EXPECT_TRUE(message.find(c.origin ? "Origin" : "bearer token") != std::string::npos)
                << message;
            // Nothing invites a page to try again.
            EXPECT_EQ(reply->head.find("Access-Control-Allow-Origin"), std::string::npos)
                << reply->head;
        }
    }
    // Nothing was changed, read out or stopped by the refused requests.
    EXPECT_EQ(json::serialize((*local)->data("clipboard.entries").value()), entries_before);
    EXPECT_EQ((*memory)->data("clipboard.entries").value().as_array().size(), 1u);
    EXPECT_TRUE((*local)->request("GET", "/health"));
}

TEST(PrivateLocalDaemon, KeepsItsFolderAndFilesOwnerOnlyAndNarrowsWiderOnesWithOneLine) {
    zq_testing::TempFolder home;
    const auto previous = ::umask(022);  // the usual umask: what it creates is still private
    fs::path data;
    {
        auto daemon = FakeDaemonProcess::start({.env = kLocal, .home = home.path()});
        ::umask(previous);
        ASSERT_TRUE(daemon) << daemon.error();
        data = (*daemon)->data_dir();
        ASSERT_TRUE(accepted(
            (*daemon)->control("POST", "/__control/clipboard/capture", R"({"text":"a"})")));
        auto session = session_of(**daemon);
        auto changed = (*daemon)->request("PUT", "/settings", R"({"general":{"language":"de-DE"}})",
                                          {{"Authorization", "Session " + session}});
        ASSERT_TRUE(changed && changed->status == 200u);
        EXPECT_EQ(mode_of(data), 0700u);
        for (const char* name :
             {"history.sqlite3", "history.sqlite3-wal", "history.sqlite3-shm", "settings.json",
              "state.json", "daemon.conn", "daemon-startup.conn", ".daemon-pid"}) {
            ASSERT_TRUE(fs::exists(data / name)) << name;
            EXPECT_EQ(mode_of(data / name), 0600u) << name;
        }
        for (const auto& file : daemon_log_files(**daemon)) EXPECT_EQ(mode_of(file), 0600u) << file;
        EXPECT_EQ(standard_error(**daemon).find("narrowed"), std::string::npos)
            << "nothing was wider on a fresh start: " << standard_error(**daemon);
        ASSERT_TRUE((*daemon)->terminate());
    }

    // What another program (or an older build) left wider.
    fs::permissions(data, fs::perms(0755));
    const std::vector<std::string> widened = {"history.sqlite3", "settings.json", "state.json"};
    for (const auto& name : widened) fs::permissions(data / name, fs::perms(0644));
    fs::remove(home.path() / "dezuvov.log");
    {
        auto daemon = FakeDaemonProcess::start({.env = kLocal, .home = home.path()});
        ASSERT_TRUE(daemon) << daemon.error();
        EXPECT_EQ(mode_of(data), 0700u);
        for (const auto& name : widened) EXPECT_EQ(mode_of(data / name), 0600u) << name;
        EXPECT_EQ(mode_of(data / "history.sqlite3-wal"), 0600u);
        const auto said = standard_error(**daemon);
        EXPECT_EQ(count(said, "narrowed " + data.string() + " from 0755 to 0700"), 1u) << said;
        for (const auto& name : widened)
            EXPECT_EQ(count(said, "narrowed " + (data / name).string() + " from 0644 to 0600"), 1u)
                << said;
        EXPECT_EQ(count(said, "narrowed "), 1u + widened.size()) << said;
        // The lines reach the log file too.
        EXPECT_TRUE(eventually([&] {
            return daemon_log(**daemon).find("narrowed " + data.string()) != std::string::npos;
        })) << daemon_log(**daemon);
        // Its history is still there.
        EXPECT_EQ((*daemon)->data("clipboard.entries").value().as_array().size(), 1u);
        ASSERT_TRUE((*daemon)->terminate());
    }
}

TEST(PrivateLocalDaemon, LogsIntoTheAppsLogFolderWithoutContentOrTokens) {
    zq_testing::TempFolder home;
    auto daemon = FakeDaemonProcess::start({.env = kLocal, .home = home.path()});
    ASSERT_TRUE(daemon) << daemon.error();
    const std::string secret = "correct horse battery staple 4711";
    ASSERT_TRUE(accepted((*daemon)->control("POST", "/__control/clipboard/capture",
                                            json::serialize(json::object{{"text", secret}}))));
    const auto session = session_of(**daemon);
    ASSERT_FALSE(session.empty());
    ASSERT_TRUE((*daemon)->terminate());

    const auto files = daemon_log_files(**daemon);
    ASSERT_EQ(files.size(), 1u);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char date[16];
    ASSERT_NE(std::strftime(date, sizeof date, "%Y-%m-%d", &utc), 0u);
    EXPECT_EQ(files.front().filename().string(), std::string("morvessa-daemon.json.") + date);
    const auto text = read_file(files.front());
    std::istringstream lines(text);
    std::size_t ours = 0;
    for (std::string line; std::getline(lines, line);) {
        auto value = json::parse(line);  // every line is one JSON object
        if (value.at("target") == "fake_daemon") ++ours;
    }
    EXPECT_GE(ours, 1u) << text;
    EXPECT_NE(text.find("keeping this desktop's clipboard in"), std::string::npos) << text;
    for (const auto& leaked : {secret, (*daemon)->token(), session}) {
        EXPECT_EQ(text.find(leaked), std::string::npos);
        EXPECT_EQ(standard_error(**daemon).find(leaked), std::string::npos);
    }
    // Standard error keeps its lines as before.
    EXPECT_NE(standard_error(**daemon).find("dezuvov: keeping this desktop's clipboard in"),
              std::string::npos);
}

TEST(PrivateLocalDaemon, TheAppsDiagnosticArchiveHoldsTheDaemonsLogFile) {
    zq_testing::TempFolder home;
    auto daemon = FakeDaemonProcess::start({.env = kLocal, .home = home.path()});
    ASSERT_TRUE(daemon) << daemon.error();
    ASSERT_TRUE((*daemon)->terminate());
    const auto files = daemon_log_files(**daemon);
    ASSERT_EQ(files.size(), 1u);

    const auto archive = home.path() / "export" / "logs.zip";
    fs::create_directories(archive.parent_path());
    auto report = zq_observability::diagnostics::build_diagnostic_archive(
        (*daemon)->data_dir() / "logs", archive, {.offline = true});
    ASSERT_TRUE(report) << report.error().chain();
    EXPECT_EQ(report->included_files, std::vector<std::string>{files.front().filename().string()});
    EXPECT_TRUE(fs::exists(archive));
}

TEST(PrivateLocalDaemon, LeavesTheLogArchiveToTheApp) {
    struct Case {
        const char* name;
        bool local;
        unsigned status;
    };
    for (const auto& c : {Case{"local daemon", true, 503}, Case{"in memory", false, 200}}) {
        SCOPED_TRACE(c.name);
        zq_testing::TempFolder home;
        auto daemon = FakeDaemonProcess::start(
            {.env = c.local ? kLocal : std::map<std::string, std::string>{}, .home = home.path()});
        ASSERT_TRUE(daemon) << daemon.error();
        auto reply = (*daemon)->request("POST", "/diagnostics/log-export", R"({"sinceHours":24})",
                                        {{"Authorization", "Session " + session_of(**daemon)}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status) << reply->body;
        if (c.status == 503) {
            auto body = json::parse(reply->body);
            EXPECT_EQ(body.at("code"), "EXPORT_UNAVAILABLE");
        }
    }
}

}  // namespace
}  // namespace fake_daemon::testing
