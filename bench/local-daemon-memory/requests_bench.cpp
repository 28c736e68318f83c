// The memory of the stand-in as the local daemon of `make run` (the real dezuvov process) while it
// answers what a long session sends it: 100,000 authenticated requests of the pages' kinds
// (status polls, searches, entry reads, settings reads) over kept-alive connections, and 1,000
// requests without credentials that each announce and send a 1 MB body.
//
//   bench-local-daemon-requests
//
// Prints RSS and PSS after the first 1,000 requests and after all of them, and their difference.
// ZQ_BENCH_DEZUVOV names another dezuvov executable to measure (an older build, say).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cstdint>
#include <cstdlib>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>
#include <vector>
#include <zq_testing/temp_folder.hpp>

#include "process_memory.hpp"

namespace {

using fake_daemon::testing::FakeDaemonProcess;
namespace json = boost::json;

constexpr int kWarmUp = 1'000;
constexpr int kRequests = 100'000;
constexpr int kRefused = 1'000;
constexpr std::size_t kRefusedBody = std::size_t{1} << 20;
constexpr int kEntries = 200;

using zq_bench::memory_of;

void print(const std::string& what, const zq_bench::ProcessMemory& m) {
    zq_bench::print_memory(what, m, 2);
}

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "bench-local-daemon-requests: " << why << "\n";
    std::exit(1);
}

// One kept-alive HTTP/1.1 connection, as the webview holds one.
class Connection {
  public:
    explicit Connection(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            fail("cannot connect");
    }
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // The status of the next answer, its body read and dropped; 0 when the connection ended.
    unsigned answer() {
        std::size_t end = 0;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return 0;
        const std::string head = buffer_.substr(0, end);
        buffer_.erase(0, end + 4);
        std::size_t length = 0;
        for (const char* name : {"Content-Length: ", "content-length: "})
            if (auto at = head.find(name); at != std::string::npos)
                length = std::stoull(head.substr(at + std::string_view(name).size()));
        while (buffer_.size() < length)
            if (!fill()) return 0;
        buffer_.erase(0, length);
        return head.size() > 12 ? static_cast<unsigned>(std::stoul(head.substr(9, 3))) : 0;
    }

  private:
    bool fill() {
        char chunk[65536];
        auto n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    std::string buffer_;
};

}  // namespace

int main() {
    zq_testing::TempFolder home("zq-bench-requests");
    fake_daemon::testing::FakeDaemonOptions options{.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}},
                                                    .home = home.path()};
    if (const char* other = std::getenv("ZQ_BENCH_DEZUVOV"); other && *other)
        options.executable = other;
    auto started = FakeDaemonProcess::start(options);
    if (!started) fail("cannot start the stand-in: " + started.error());
    auto& daemon = **started;

    auto connect = daemon.request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                  {{"Authorization", "Bearer " + daemon.token()}});
    if (!connect || connect->status != 200) fail("cannot connect a session");
    const std::string session(json::parse(connect->body).at("data").at("sessionToken").as_string());
    auto control = [&](const std::string& target, const std::string& body) {
        auto reply = daemon.control("POST", target, body);
        if (!reply || reply->status != 200) fail(target + " failed");
    };
    const std::string auth = "Authorization: Session " + session + "\r\n";
    {
        Connection setup(daemon.port());
        const std::string body = R"({"retentionPolicy":{"enabled":false}})";
        setup.send("PUT /settings HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth +
                   "Content-Type: application/json\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body);
        if (setup.answer() != 200) fail("cannot turn retention off");
    }
    control("/__control/clipboard/seed", "{\"count\":" + std::to_string(kEntries) + "}");
    auto listed = daemon.request("GET", "/clipboard/entries?limit=50", "",
                                 {{"Authorization", "Session " + session}});
    if (!listed || listed->status != 200) fail("cannot list the entries");
    std::vector<std::string> ids;
    boost::system::error_code ec;
    auto answer = json::parse(listed->body, ec);
    const auto* data = !ec && answer.is_object() ? answer.as_object().if_contains("data") : nullptr;
    if (!data || !data->is_array()) fail("unexpected entries: " + listed->body.substr(0, 200));
    for (const auto& entry : data->as_array()) ids.emplace_back(entry.at("id").as_string());
    if (ids.empty()) fail("no entries to read");

    // The kinds of request an open main window sends, in turn.
    const std::vector<std::string> kinds{"/encryption/state", "/lifecycle/status",
                                         "/search/query?query=entry&limit=50", "/settings"};
    Connection page(daemon.port());
    auto one = [&](int i) {
        const std::string target =
            i % 5 == 4 ? "/clipboard/entries/" + ids[static_cast<std::size_t>(i) % ids.size()]
                       : kinds[static_cast<std::size_t>(i) % kinds.size()];
        if (!page.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + "\r\n"))
            fail("the connection ended");
        if (auto status = page.answer(); status != 200)
            fail("GET " + target + " answered " + std::to_string(status));
    };

    print("after start", memory_of(daemon.pid()));
    for (int i = 0; i < kWarmUp; ++i) one(i);
    const auto after_warm_up = memory_of(daemon.pid());
    print("after 1,000 authenticated requests", after_warm_up);

    const std::string large(kRefusedBody, 'x');
    for (int i = kWarmUp; i < kRequests; ++i) {
        one(i);
        if ((i - kWarmUp) % ((kRequests - kWarmUp) / kRefused) == 0) {
            Connection stranger(daemon.port());
            stranger.send(
                "PUT /settings HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                "application/json\r\nContent-Length: " +
                std::to_string(large.size()) + "\r\n\r\n");
            stranger.send(large);  // may fail: it is refused without being read
            stranger.answer();
        }
    }
    const auto after_all = memory_of(daemon.pid());
    print("after 100,000 authenticated and 1,000 refused requests", after_all);
    std::cout << std::fixed << std::setprecision(2) << "growth after the first 1,000: RSS "
              << after_all.rss_mib - after_warm_up.rss_mib << " MiB, PSS "
              << after_all.pss_mib - after_warm_up.pss_mib << " MiB\n";
    (void)daemon.terminate();
    return 0;
}
