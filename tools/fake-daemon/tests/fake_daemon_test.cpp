#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fake_daemon/testing/websocket.hpp>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <zq_testing/eventually.hpp>
#include <zq_testing/files.hpp>

namespace fake_daemon::testing {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

using zq_testing::read_text;

std::unique_ptr<FakeDaemonProcess> start(FakeDaemonOptions options = {}) {
    auto daemon = FakeDaemonProcess::start(std::move(options));
    EXPECT_TRUE(daemon) << (daemon ? "" : daemon.error());
    return daemon ? std::move(*daemon) : nullptr;
}

std::string session_token(FakeDaemonProcess& daemon) {
    auto session = daemon.open_session();
    EXPECT_TRUE(session) << (session ? "" : session.error());
    return session ? *session : std::string();
}

TEST(FakeDaemonRecords, WrittenLikeTheDaemonAndRemovedOnSigterm) {
    auto daemon = start({.env = {{"ZQ_DAEMON_SPAWN_ORIGIN", "gui"}}});
    ASSERT_TRUE(daemon);
    auto conn = json::parse(read_text(daemon->data_dir() / "daemon.conn")).as_object();
    EXPECT_EQ(conn.at("format").as_int64(), 1);
    EXPECT_EQ(conn.at("host").as_string(), "127.0.0.1");
    EXPECT_EQ(conn.at("port").to_number<int>(), daemon->port());
    EXPECT_EQ(conn.at("pid").to_number<int>(), daemon->pid());
    EXPECT_FALSE(daemon->token().empty());
    EXPECT_TRUE(fs::exists(daemon->data_dir() / "daemon-startup.conn"));
    auto pid = json::parse(read_text(daemon->data_dir() / ".daemon-pid")).as_object();
    EXPECT_EQ(pid.at("mode").as_string(), "standalone");
    EXPECT_EQ(pid.at("spawnedBy").as_string(), "gui");
    EXPECT_EQ(pid.at("packageVersion").as_string(), "1.0.0");

    auto status = daemon->terminate();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    for (const char* name : {"daemon.conn", "daemon-startup.conn", ".daemon-pid"})
        EXPECT_FALSE(fs::exists(daemon->data_dir() / name)) << name;
}

TEST(FakeDaemonRecords, VariantsFromTheCommandLine) {
    auto daemon =
        start({.args = {"--pid-record", "legacy", "--handover", "server:7", "--keep-records"},
               .env = {{"ZQ_PROFILE", "dev"}}});
    ASSERT_TRUE(daemon);
    EXPECT_EQ(daemon->data_dir().filename(), "app.morvessa.desktop-dev");
    EXPECT_EQ(read_text(daemon->data_dir() / ".daemon-pid"), std::to_string(daemon->pid()) + "\n");
    auto handover = json::parse(read_text(daemon->data_dir() / ".dezuvov-handover.json"));
    EXPECT_EQ(handover.at("target_mode").as_string(), "server");
    EXPECT_EQ(handover.at("generation").as_int64(), 7);
    auto info = daemon->request("GET", "/__control/info");
    ASSERT_TRUE(info);
    EXPECT_EQ(json::parse(info->body).at("spawnOrigin"), nullptr);
    ASSERT_TRUE(daemon->terminate());
    EXPECT_TRUE(fs::exists(daemon->data_dir() / "daemon.conn")) << "--keep-records leaves them";
}

TEST(FakeDaemonRecords, ConnectionRecordsAreTheUsersOnlyWhateverTheUmask) {
    // A permissive umask must not let other users read the bearer token.
    const mode_t previous = ::umask(0);
    auto daemon = start();
    ::umask(previous);
    ASSERT_TRUE(daemon);
    for (const char* name : {"daemon.conn", "daemon-startup.conn"}) {
        struct stat info {};
        ASSERT_EQ(::stat((daemon->data_dir() / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
    }
    // Nothing of the atomic write is left beside the records.
    for (const auto& entry : fs::directory_iterator(daemon->data_dir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
}

TEST(FakeDaemonRecords, AnInProcessPidRecordOnRequest) {
    auto daemon = start({.args = {"--pid-mode", "in_process"}});
    ASSERT_TRUE(daemon);
    auto pid = json::parse(read_text(daemon->data_dir() / ".daemon-pid")).as_object();
    EXPECT_EQ(pid.at("mode").as_string(), "in_process");
    EXPECT_EQ(pid.at("pid").to_number<int>(), daemon->pid());

    auto refused = FakeDaemonProcess::start({.args = {"--pid-mode", "embedded"}});
    EXPECT_FALSE(refused) << "an unknown mode is a usage error";
}

TEST(FakeDaemonRecords, ATestRunLedgerHoldsEveryTokenHandedOut) {
    auto run = fs::temp_directory_path() / ("zq-ledger-" + std::to_string(::getpid()));
    fs::remove_all(run);
    auto daemon = start({.env = {{"ZQ_TEST_RUN_DIR", run.string()}}});
    ASSERT_TRUE(daemon);
    auto session = session_token(*daemon);
    auto ledger =
        read_text(run / "secrets" / ("dezuvov-" + std::to_string(daemon->pid()) + ".txt"));
    EXPECT_EQ(ledger, daemon->token() + "\n" + session + "\n");
    daemon.reset();
    fs::remove_all(run);
}

TEST(FakeDaemonRoutes, CredentialsAreChecked) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    EXPECT_EQ(daemon->request("GET", "/health")->status, 200u);
    EXPECT_EQ(daemon->request("GET", "/settings")->status, 401u);
    EXPECT_EQ(daemon
                  ->request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                            {{"Authorization", "Bearer nope"}})
                  ->status,
              401u);
    auto token = session_token(*daemon);
    EXPECT_EQ(
        daemon->request("GET", "/settings", "", {{"Authorization", "Session " + token}})->status,
        200u);
    EXPECT_EQ(daemon->request("GET", "/settings?auth=" + token)->status, 200u);
    EXPECT_EQ(daemon->request("GET", "/settings?auth=Session+" + token)->status, 200u);
    EXPECT_EQ(daemon->request("GET", "/settings?auth=Session%20" + token)->status, 200u);
    ASSERT_TRUE(daemon->revoke_sessions());
    EXPECT_EQ(daemon->request("GET", "/settings?auth=" + token)->status, 401u);
}

TEST(FakeDaemonRoutes, CorsOnlyForPageOrigins) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    for (const char* origin : {"zq://localhost", "http://127.0.0.1:5173", "http://localhost"}) {
        auto reply = daemon->request("OPTIONS", "/settings", "", {{"Origin", origin}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 204u);
        EXPECT_NE(reply->head.find(std::string("Access-Control-Allow-Origin: ") + origin),
                  std::string::npos)
            << origin;
    }
    for (const char* origin :
         {"http://evil.example", "http://localhost.evil", "https://127.0.0.1"}) {
        auto reply = daemon->request("OPTIONS", "/settings", "", {{"Origin", origin}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->head.find("Access-Control-Allow-Origin"), std::string::npos) << origin;
    }
}

TEST(FakeDaemonRoutes, SettingsPatchNullRules) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    auto token = session_token(*daemon);
    std::vector<std::pair<std::string, std::string>> auth{{"Authorization", "Session " + token}};
    ASSERT_EQ(daemon
                  ->request("PUT", "/settings",
                            R"({"general":{"language":"fr","deviceName":"Box"},"sync":null})", auth)
                  ->status,
              200u);
    ASSERT_EQ(
        daemon
            ->request("PUT", "/settings",
                      R"({"general":{"language":null,"autoStart":null,"theme":"light"},)"
                      R"("sync":{"syncEnabled":false,"contentTypes":{"image":false,"text":null}}})",
                      auth)
            ->status,
        200u);
    auto settings = daemon->data("settings");
    ASSERT_TRUE(settings);
    const auto& general = settings->at("general");
    EXPECT_EQ(general.at("language"), nullptr) << "null clears a three-state field";
    EXPECT_EQ(general.at("deviceName").as_string(), "Box") << "absent leaves it";
    EXPECT_EQ(general.at("autoStart").as_bool(), false) << "null elsewhere leaves it";
    EXPECT_EQ(general.at("theme").as_string(), "light");
    EXPECT_EQ(settings->at("sync").at("syncEnabled").as_bool(), false);
    EXPECT_EQ(settings->at("sync").at("contentTypes").at("image").as_bool(), false);
    EXPECT_EQ(settings->at("sync").at("contentTypes").at("text").as_bool(), true);
}

// A minimal WebSocket client over a plain socket: sends the upgrade, reads the answer's head.
class RawWebSocket {
  public:
    RawWebSocket(std::uint16_t port, const std::string& token) {
        fd_ = open_websocket(port, token);
        sent_ = fd_ >= 0;
    }
    ~RawWebSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawWebSocket(const RawWebSocket&) = delete;
    RawWebSocket& operator=(const RawWebSocket&) = delete;

    // The answer's status line and headers (read on first use); empty when the connection
    // closed before them.
    const std::string& head() {
        if (!sent_ || !head_.empty()) return head_;
        while (received_.find("\r\n\r\n") == std::string::npos)
            if (!read_some(received_.size() + 1)) return head_;
        auto end = received_.find("\r\n\r\n") + 4;
        head_ = received_.substr(0, end);
        received_.erase(0, end);
        return head_;
    }

    // The payload of the next unmasked text frame of under 126 bytes.
    std::optional<std::string> text_frame() {
        if (head().empty() || !read_some(2) || static_cast<unsigned char>(received_[0]) != 0x81u)
            return std::nullopt;
        std::size_t length = static_cast<unsigned char>(received_[1]) & 0x7f;
        if (!read_some(2 + length)) return std::nullopt;
        auto payload = received_.substr(2, length);
        received_.erase(0, 2 + length);
        return payload;
    }

  private:
    bool read_some(std::size_t at_least) {
        char buffer[4096];
        while (received_.size() < at_least) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, 10'000) <= 0) return false;
            auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    int fd_ = -1;
    bool sent_ = false;
    std::string received_;
    std::string head_;
};

TEST(FakeDaemonWebSocket, PushedFramesReachClients) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    RawWebSocket ws(daemon->port(), session_token(*daemon));
    EXPECT_EQ(ws.head().rfind("HTTP/1.1 101", 0), 0u) << ws.head();

    auto delivered = daemon->push_ws(json::object{{"type", "event"}, {"topic", "peers"}});
    ASSERT_TRUE(delivered);
    EXPECT_EQ(*delivered, 1u);
    EXPECT_EQ(ws.text_frame(), R"({"type":"event","topic":"peers"})");
}

// Scripts given at start apply to the very first requests, the WebSocket upgrade among them,
// and are cleared like any other.
TEST(FakeDaemonControl, ScriptsFromTheEnvironmentApplyFromTheFirstRequest) {
    auto daemon = start({.env = {{"ZQ_FAKE_DAEMON_SCRIPTS",
                                  R"([{"path": "/health", "status": 503, "times": 1},
                                      {"path": "/ws", "status": 503}])"}}});
    ASSERT_TRUE(daemon);
    EXPECT_EQ(daemon->request("GET", "/health")->status, 503u);
    EXPECT_EQ(daemon->request("GET", "/health")->status, 200u);
    auto token = session_token(*daemon);
    for (int i = 0; i < 2; ++i) {
        RawWebSocket refused(daemon->port(), token);
        EXPECT_EQ(refused.head().rfind("HTTP/1.1 503", 0), 0u) << refused.head();
    }
    ASSERT_TRUE(daemon->clear_scripts());
    RawWebSocket ws(daemon->port(), token);
    EXPECT_EQ(ws.head().rfind("HTTP/1.1 101", 0), 0u) << ws.head();
}

// A held upgrade stays unanswered until the test releases it with the status it names.
TEST(FakeDaemonControl, HeldRequestsAreAnsweredWhenReleased) {
    auto daemon =
        start({.env = {{"ZQ_FAKE_DAEMON_SCRIPTS", R"([{"path": "/ws", "hang": true}])"}}});
    ASSERT_TRUE(daemon);
    auto token = session_token(*daemon);
    RawWebSocket held(daemon->port(), token);
    auto upgrades = [&] {
        auto requests = daemon->requests();
        return requests ? std::ranges::count_if(*requests,
                                                [](const json::value& r) {
                                                    return r.at("path").as_string() == "/ws";
                                                })
                        : 0;
    };
    ASSERT_TRUE(zq_testing::eventually([&] { return upgrades() == 1; }));
    auto released = daemon->request("POST", "/__control/release", R"({"status": 502})");
    ASSERT_TRUE(released);
    EXPECT_EQ(json::parse(released->body).at("released").as_int64(), 1);
    EXPECT_EQ(held.head().rfind("HTTP/1.1 502", 0), 0u) << held.head();
}

TEST(FakeDaemonControl, MalformedScriptsFromTheEnvironmentStopTheStart) {
    for (const char* scripts : {"{}", "[1]", R"([{"status": 503}])", "[{"}) {
        SCOPED_TRACE(scripts);
        auto daemon = FakeDaemonProcess::start({.env = {{"ZQ_FAKE_DAEMON_SCRIPTS", scripts}}});
        EXPECT_FALSE(daemon);
    }
}

TEST(FakeDaemonControl, ScriptedRepliesApplyTheGivenNumberOfTimes) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    ASSERT_TRUE(
        daemon->script({{"path", "/health"}, {"status", 503}, {"body", "busy"}, {"times", 2}}));
    EXPECT_EQ(daemon->request("GET", "/health")->status, 503u);
    EXPECT_EQ(daemon->request("GET", "/health")->body, "busy");
    EXPECT_EQ(daemon->request("GET", "/health")->status, 200u);
    ASSERT_TRUE(daemon->set_health({{"packageVersion", "9.9.9"}, {"apiRevision", "r2"}}));
    auto health = json::parse(daemon->request("GET", "/health")->body);
    EXPECT_EQ(health.at("data").at("packageVersion").as_string(), "9.9.9");
    EXPECT_EQ(health.at("data").at("apiRevision").as_string(), "r2");
    auto requests = daemon->requests();
    ASSERT_TRUE(requests);
    EXPECT_EQ(requests->size(), 4u) << "control calls are not recorded";
}

}  // namespace
}  // namespace fake_daemon::testing
