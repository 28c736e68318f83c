// The stand-in as the local daemon of a desktop session, which lasts for weeks: it keeps no
// request once answered, reads no body from a caller without credentials, stays answerable
// whatever a process without credentials holds open, ends session tokens, and keeps state.json
// like the history (a file it cannot read stops it untouched, links stay links, no passphrase
// text on disk).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fake_daemon/testing/websocket.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <zq_testing/eventually.hpp>
#include <zq_testing/files.hpp>
#include <zq_testing/temp_folder.hpp>

#include "local_daemon_fixture.hpp"
#include "session_client.hpp"

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using zq_testing::eventually;
using zq_testing::read_text;
using namespace std::chrono_literals;

const std::map<std::string, std::string> kLocal{{"ZQ_FAKE_DAEMON_LOCAL", "1"}};

// A loopback connection of a process that shows no credentials.
int connect_to(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Everything the peer sends until it closes the connection; nothing when it has not closed it
// within `limit`.
std::optional<std::string> read_until_closed(int fd, std::chrono::milliseconds limit) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return received;  // closed (or reset) by the peer
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

// The process's CPU time (user and system) so far, from /proc/<pid>/stat.
std::chrono::duration<double> cpu_time(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it are counted from its closing ")".
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) ticks += std::stod(field);
        if (index == 15) break;
    }
    return std::chrono::duration<double>(ticks / static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

json::value data_of(const ControlReply& reply) {
    return json::parse(reply.body).at("data");
}

TEST(LongRunningDaemon, AnEndedSessionTokenIsRefusedAsAnUnknownOneWhileItsWebSocketStaysOpen) {
    for (bool local : {false, true}) {
        SCOPED_TRACE(local ? "as the local daemon" : "in memory");
        zq_testing::TempFolder home;
        auto started = FakeDaemonProcess::start(
            {.env = local ? kLocal : std::map<std::string, std::string>{}, .home = home.path()});
        ASSERT_TRUE(started) << started.error();
        auto& daemon = **started;
        auto connect = daemon.request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                      {{"Authorization", "Bearer " + daemon.token()}});
        ASSERT_TRUE(connect && connect->status == 200);
        const auto issued = data_of(*connect);
        const auto lifetime = issued.at("expiresInSecs").as_int64();
        // Outlasts the shell's own cache of a token (300 s, handed out while more than 30 s
        // remain) and the pages' refresh every 240 s.
        EXPECT_GT(lifetime, 270 + 240);
        const std::string token(issued.at("sessionToken").as_string());
        const std::vector<std::pair<std::string, std::string>> auth{
            {"Authorization", "Session " + token}};

        int ws = open_websocket(daemon.port(), token);
        ASSERT_GE(ws, 0);
        std::string head;
        char byte = 0;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(ws, &byte, 1, 0) == 1)
            head.push_back(byte);
        EXPECT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head;

        auto age = [&](std::int64_t secs) {
            auto reply = daemon.control("POST", "/__control/sessions/age",
                                        json::serialize(json::object{{"secs", secs}}));
            ASSERT_TRUE(reply && reply->status == 200);
        };
        age(lifetime - 1);
        auto before = daemon.request("GET", "/settings", "", auth);
        ASSERT_TRUE(before);
        EXPECT_EQ(before->status, 200u) << "a second before its end it still serves";

        age(1);
        auto ended = daemon.request("GET", "/settings", "", auth);
        auto by_query = daemon.request("GET", "/settings?auth=Session%20" + token);
        auto unknown = daemon.request("GET", "/settings", "",
                                      {{"Authorization", "Session s-" + std::string(32, '0')}});
        ASSERT_TRUE(ended && by_query && unknown);
        EXPECT_EQ(ended->status, 401u);
        EXPECT_EQ(by_query->status, 401u);
        EXPECT_EQ(ended->body, unknown->body) << "answered as an unknown token is";
        auto info = daemon.control("GET", "/__control/info");
        ASSERT_TRUE(info);
        EXPECT_EQ(json::parse(info->body).at("sessions"), 0) << "an ended token is forgotten";

        // The WebSocket it opened is still open and still gets what is pushed.
        auto delivered = daemon.push_ws(json::object{{"topic", "still-here"}});
        ASSERT_TRUE(delivered);
        EXPECT_EQ(*delivered, 1u);
        pollfd pfd{ws, POLLIN, 0};
        ASSERT_EQ(::poll(&pfd, 1, 10'000), 1);
        unsigned char frame[2] = {};
        EXPECT_EQ(::recv(ws, frame, 2, 0), 2);
        EXPECT_EQ(frame[0], 0x81u) << "a text frame";
        ::close(ws);

        // A new token works as before.
        SessionClient fresh(daemon);
        EXPECT_EQ(fresh.call("GET", "/settings").status, 200u);
    }
}

TEST(LongRunningDaemon, KeepsNoRequestAndNeverReadsTheBodyOfACallerWithoutCredentials) {
    zq_testing::TempFolder local_home;
    auto local = FakeDaemonProcess::start({.env = kLocal, .home = local_home.path()});
    auto memory = FakeDaemonProcess::start();
    ASSERT_TRUE(local && memory);
    for (auto* daemon : {local->get(), memory->get()}) {
        SessionClient client(*daemon);
        client.call("GET", "/settings");
        client.call("PUT", "/settings", R"({"general":{"theme":"dark"}})");
        client.call("POST", "/encryption/unlock-with-passphrase",
                    R"({"passphrase":"morvessa stand-in"})");
    }
    auto kept = [](const FakeDaemonProcess& daemon) {
        auto requests = daemon.requests();
        EXPECT_TRUE(requests) << (requests ? "" : requests.error());
        return requests ? requests->size() : 0u;
    };
    EXPECT_EQ(kept(**local), 0u) << "nothing of a request is kept once it is answered";
    // The lists kept for tests keep only their latest items.
    {
        SessionClient page(**local);
        for (int i = 0; i < 150; ++i)
            page.call("POST", "/analytics/capture",
                      json::serialize(json::object{{"event", "tick"}, {"n", i}}));
        auto events = (*local)->data("analytics.events");
        ASSERT_TRUE(events && events->is_array());
        ASSERT_EQ(events->as_array().size(), 100u);
        EXPECT_EQ(events->as_array().back().at("n"), 149);
    }
    EXPECT_GE(kept(**memory), 3u) << "tests still read what a page sent";

    // Each head promises 60 MB that never come: only an answer that does not wait for the body
    // arrives, and the connection is closed after it.
    struct Case {
        const char* name;
        std::string head;
        const char* status;
    };
    const std::string promise = "Content-Length: 60000000\r\nContent-Type: application/json\r\n";
    const Case cases[] = {
        {"a route that wants a session", "PUT /settings HTTP/1.1\r\nHost: x\r\n" + promise,
         "HTTP/1.1 401"},
        {"an unknown session token",
         "PUT /settings HTTP/1.1\r\nHost: x\r\nAuthorization: Session s-nobody\r\n" + promise,
         "HTTP/1.1 401"},
        {"a wrong bearer token",
         "POST /auth/connect HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer nope\r\n" + promise,
         "HTTP/1.1 401"},
        {"a control route", "POST /__control/data HTTP/1.1\r\nHost: x\r\n" + promise,
         "HTTP/1.1 403"},
        {"a route that wants nothing", "POST /health HTTP/1.1\r\nHost: x\r\n" + promise,
         "HTTP/1.1 4"},
        {"a preflight with a body", "OPTIONS /settings HTTP/1.1\r\nHost: x\r\n" + promise,
         "HTTP/1.1 401"},
        {"a chunked body", "PUT /settings HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n",
         "HTTP/1.1 401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = connect_to((*local)->port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(send_all(fd, c.head + "\r\n"));
        auto answer = read_until_closed(fd, 30s);
        ::close(fd);
        ASSERT_TRUE(answer) << "the stand-in waited for the body";
        EXPECT_EQ(answer->rfind(c.status, 0), 0u) << *answer;
    }
    EXPECT_EQ(SessionClient(**local).call("GET", "/settings").status, 200u);
}

TEST(LongRunningDaemon, ConnectionsHeldOpenWithoutCredentialsWedgeNothing) {
    // The other process needs more descriptors than the stand-in is given.
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < 1300)
        GTEST_SKIP() << "this process may open only " << own.rlim_max << " descriptors";
    own.rlim_cur = own.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(own.rlim_max, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);

    // The usual limit, and one so small that accepting fails for want of descriptors before the
    // stand-in's own bound is reached.
    struct Case {
        std::uint64_t limit;
        int connections;
    };
    for (const Case c : {Case{1024, 1100}, Case{28, 200}}) {
        SCOPED_TRACE("descriptor limit " + std::to_string(c.limit));
        zq_testing::TempFolder home;
        auto started = FakeDaemonProcess::start(
            {.env = kLocal, .home = home.path(), .descriptor_limit = c.limit});
        ASSERT_TRUE(started) << started.error();
        auto& daemon = **started;
        const auto cpu_before = cpu_time(daemon.pid());
        const auto began = std::chrono::steady_clock::now();

        std::vector<int> idle;
        for (int i = 0; i < c.connections; ++i) {
            int fd = connect_to(daemon.port());
            ASSERT_GE(fd, 0) << "connection " << i;
            idle.push_back(fd);
        }
        // The page's probe and requests are answered meanwhile: it reads the history and a copy is
        // recorded and shown.
        auto health = daemon.request("GET", "/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200u);
        SessionClient page(daemon);
        EXPECT_EQ(page.call("GET", "/clipboard/entries?limit=50").status, 200u);
        auto captured = daemon.control("POST", "/__control/clipboard/capture",
                                       R"({"id":"copied-meanwhile","text":"copied meanwhile"})");
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->status, 200u) << captured->body;
        auto listed = page.data("GET", "/clipboard/entries?limit=50");
        EXPECT_NE(json::serialize(listed).find("copied meanwhile"), std::string::npos) << listed;

        // A connection that sends no request head is closed after a short time, every one of them.
        EXPECT_TRUE(eventually(
            [&] {
                for (int& fd : idle) {
                    if (fd < 0) continue;
                    char byte = 0;
                    auto n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                        ::close(fd);
                        fd = -1;
                    }
                }
                return std::ranges::all_of(idle, [](int fd) { return fd < 0; });
            },
            60s, 100ms))
            << "idle connections were left open";
        for (int fd : idle)
            if (fd >= 0) ::close(fd);

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
        const auto cpu = cpu_time(daemon.pid()) - cpu_before;
        EXPECT_LT(cpu.count(), 0.05 * elapsed.count())
            << "the stand-in used " << cpu.count() << " s of CPU in " << elapsed.count() << " s";
        EXPECT_EQ(page.call("GET", "/settings").status, 200u);
    }
}

class LongRunningState : public LocalDaemonFixture {
  public:
    fs::path state_path() const { return data_dir() / "state.json"; }
    fs::path settings_path() const { return data_dir() / "settings.json"; }

    // Every file under the data folder (logs included) that holds `text`.
    std::vector<fs::path> files_holding(const std::string& text) const {
        std::vector<fs::path> found;
        for (const auto& item : fs::recursive_directory_iterator(data_dir())) {
            if (!item.is_regular_file()) continue;
            if (read_text(item.path()).find(text) != std::string::npos)
                found.push_back(item.path());
        }
        return found;
    }
};

TEST_F(LongRunningState, AStateFileItCannotReadStopsTheStartAndIsLeftAsItWas) {
    {
        auto daemon = start();
        ASSERT_TRUE(daemon);
        ASSERT_TRUE(daemon->terminate());
    }
    ASSERT_TRUE(fs::is_regular_file(state_path()));
    const auto before = read_text(state_path());
    fs::permissions(state_path(), fs::perms::none);
    fs::remove(home.path() / "dezuvov.log");

    {
        auto refused = FakeDaemonProcess::start(
            {.env = kLocal, .home = home.path(), .without_file_read_override = true});
        EXPECT_FALSE(refused) << "it started on a state it could not read";
    }
    const auto said = log();
    const std::string line = "cannot read " + state_path().string() + " (Permission denied)";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line), said.rfind(line)) << "said once";

    fs::permissions(state_path(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_text(state_path()), before) << "byte for byte as it was";
    for (const auto& item : fs::directory_iterator(data_dir()))
        EXPECT_EQ(item.path().filename().string().find(".unreadable-"), std::string::npos)
            << "nothing set aside: " << item.path();

    // Something that is not a file is set aside as before, and the start goes on.
    fs::remove(state_path());
    fs::create_directories(state_path());
    auto daemon = start();
    ASSERT_TRUE(daemon);
    EXPECT_NE(log().find("moved it to"), std::string::npos) << log();
}

TEST_F(LongRunningState, LinkedFilesStayLinksWithTheNewStateInTheFilesTheyName) {
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling links" : "links");
        fs::remove_all(home.path() / ".local");
        fs::remove_all(home.path() / "elsewhere");
        const auto elsewhere = home.path() / "elsewhere";
        fs::create_directories(elsewhere);
        if (!dangling) {
            auto first = start();
            ASSERT_TRUE(first);
            ASSERT_TRUE(first->terminate());
            fs::rename(state_path(), elsewhere / "state.json");
            fs::rename(settings_path(), elsewhere / "settings.json");
        }
        fs::create_directories(data_dir());
        fs::create_symlink(elsewhere / "state.json", state_path());
        // A relative link, as a user's dotfiles manager may make one.
        fs::create_symlink(fs::path("..") / ".." / ".." / "elsewhere" / "settings.json",
                           settings_path());

        auto daemon = start();
        ASSERT_TRUE(daemon);
        SessionClient page(*daemon);
        page.data("PUT", "/settings", R"({"general":{"theme":"dark"}})");
        auto changed =
            page.call("POST", "/encryption/passphrase",
                      R"({"passphrase":"linked one","passphraseConfirmation":"linked one"})");
        EXPECT_EQ(changed.status, 200u) << changed.body;
        ASSERT_TRUE(daemon->terminate());

        for (const auto* name : {"state.json", "settings.json"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(fs::is_symlink(data_dir() / name)) << "the link is still a link";
            EXPECT_TRUE(fs::is_regular_file(elsewhere / name));
        }
        auto state = json::parse(read_text(elsewhere / "state.json"));
        EXPECT_EQ(state.at("areas").at("encryption.passphrase").at("kdf"), "scrypt")
            << "the new passphrase is in the file the link names";
        auto settings = json::parse(read_text(elsewhere / "settings.json"));
        EXPECT_EQ(settings.at("general").at("theme"), "dark");

        auto again = start();
        ASSERT_TRUE(again);
        auto unlocked = SessionClient(*again).call("POST", "/encryption/unlock-with-passphrase",
                                                   R"({"passphrase":"linked one"})");
        EXPECT_EQ(unlocked.status, 200u) << unlocked.body;
    }
}

TEST_F(LongRunningState, NoPassphraseTextIsInAnyFileOfTheDataFolder) {
    // An older run kept the passphrase in clear text: it is read, and rewritten hashed at start.
    fs::create_directories(data_dir());
    zq_testing::write_text(
        state_path(), R"({"format":1,"areas":{"encryption.passphrase":"an older run's passphrase",)"
                      R"("settings.relayTokens":{"https://old.test/":"an-older-relay-token"}}})");
    const std::string changed = "a passphrase nobody reads";
    const std::string seeded = "a passphrase a test seeds";
    const std::string relay_token = "a-relay-access-token";
    {
        auto daemon = start();
        ASSERT_TRUE(daemon);
        EXPECT_TRUE(files_holding("an older run's passphrase").empty());
        SessionClient page(*daemon);
        auto unlock = [&](const std::string& passphrase) {
            return page
                .call("POST", "/encryption/unlock-with-passphrase",
                      json::serialize(json::object{{"passphrase", passphrase}}))
                .status;
        };
        EXPECT_EQ(unlock("an older run's passphrase"), 200u);
        EXPECT_EQ(unlock("not it"), 401u);

        EXPECT_EQ(page.call("POST", "/encryption/passphrase",
                            json::serialize(json::object{{"passphrase", changed},
                                                         {"passphraseConfirmation", changed}}))
                      .status,
                  200u);
        EXPECT_EQ(unlock(changed), 200u);
        EXPECT_EQ(unlock("an older run's passphrase"), 401u);
        EXPECT_EQ(page.call("POST", "/settings/custom-relays",
                            R"({"action":"add","url":"https://relay.test/","credential":)"
                            R"({"action":"set","accessToken":")" +
                                relay_token + R"("}})")
                      .status,
                  200u);
        EXPECT_TRUE(files_holding(changed).empty());

        // The passphrase a test seeds through a control route still unlocks.
        ASSERT_TRUE(daemon->set_data("encryption.passphrase", json::value(seeded)));
        EXPECT_EQ(unlock(seeded), 200u);
        ASSERT_TRUE(daemon->terminate());
    }
    for (const auto& text : {changed, seeded, std::string("an older run's passphrase")})
        EXPECT_TRUE(files_holding(text).empty()) << text;
    // Relay access tokens only in their owner-only file.
    const auto tokens_file = data_dir() / "relay-tokens.json";
    EXPECT_EQ(files_holding(relay_token), std::vector<fs::path>{tokens_file});
    EXPECT_EQ(files_holding("an-older-relay-token"), std::vector<fs::path>{tokens_file});
    struct stat info {};
    ASSERT_EQ(::stat(tokens_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto again = start();
    ASSERT_TRUE(again);
    EXPECT_EQ(SessionClient(*again)
                  .call("POST", "/encryption/unlock-with-passphrase",
                        json::serialize(json::object{{"passphrase", seeded}}))
                  .status,
              200u);
    auto relays = again->data("settings.relayTokens");
    ASSERT_TRUE(relays);
    EXPECT_EQ(relays->at("https://relay.test/"), json::value(relay_token))
        << "the tokens come back";
}

}  // namespace
}  // namespace fake_daemon::testing
