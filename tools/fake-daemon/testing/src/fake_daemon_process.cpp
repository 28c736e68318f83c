#include "fake_daemon/testing/fake_daemon_process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

namespace fake_daemon::testing {

namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);

std::string errno_text(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Reads one line from `fd` before the deadline.
zq::Result<std::string, std::string> read_line(int fd,
                                               std::chrono::steady_clock::time_point until) {
    std::string line;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return zq::fail(std::string("stand-in daemon did not start in time"));
        pollfd pfd{fd, POLLIN, 0};
        int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char c;
        auto n = ::read(fd, &c, 1);
        if (n == 0) return zq::fail(std::string("stand-in daemon exited before it was ready"));
        if (n < 0) {
            if (errno == EINTR) continue;
            return zq::fail(errno_text("read"));
        }
        if (c == '\n') return line;
        line.push_back(c);
    }
}

}  // namespace

zq::Result<std::unique_ptr<FakeDaemonProcess>, std::string> FakeDaemonProcess::start(
    FakeDaemonOptions options) {
    std::unique_ptr<FakeDaemonProcess> self(new FakeDaemonProcess());
    if (options.home) {
        self->home_ = *options.home;
    } else {
        try {
            self->owned_home_.emplace("zq-fake-daemon");
        } catch (const std::exception& e) {
            return zq::fail(std::string(e.what()));
        }
        self->home_ = self->owned_home_->path();
    }
    self->env_ = {{"HOME", self->home_.string()},
                  {"XDG_DATA_HOME", (self->home_ / ".local" / "share").string()},
                  {"XDG_CONFIG_HOME", (self->home_ / ".config").string()},
                  {"XDG_CACHE_HOME", (self->home_ / ".cache").string()},
                  {"XDG_STATE_HOME", (self->home_ / ".local" / "state").string()}};
    for (const auto& [key, value] : options.env) self->env_[key] = value;
    std::string app = "app.morvessa.desktop";
    if (auto it = self->env_.find("ZQ_PROFILE"); it != self->env_.end() && !it->second.empty())
        app += "-" + it->second;
    self->data_dir_ = fs::path(self->env_["XDG_DATA_HOME"]) / app;

    std::vector<std::string> env_strings;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        auto name = text.substr(0, text.find('='));
        // The profile only comes from the options, never from the test runner's environment.
        if (self->env_.contains(std::string(name)) || name == "ZQ_PROFILE") continue;
        env_strings.emplace_back(text);
    }
    for (const auto& [key, value] : self->env_) {
        auto& entry = env_strings.emplace_back(key);
        entry += '=';
        entry += value;
    }

    std::string exe = options.executable ? options.executable->string() : ZQ_FAKE_DAEMON_PATH;
    std::vector<std::string> argv_strings{exe};
    argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());

    std::vector<char*> argv;
    argv.reserve(argv_strings.size() + 1);
    for (auto& arg : argv_strings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env_strings.size() + 1);
    for (auto& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string log_path = (self->home_ / "dezuvov.log").string();
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return zq::fail(errno_text("pipe"));
    pid_t child = ::fork();
    if (child < 0) return zq::fail(errno_text("fork"));
    if (child == 0) {
        // The stand-in never outlives the test that started it, even when the test crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (options.descriptor_limit) {
            rlimit limit{static_cast<rlim_t>(*options.descriptor_limit),
                         static_cast<rlim_t>(*options.descriptor_limit)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
        }
        // Out of the bounding set, root's program does not get them back when it is started.
        if (options.without_file_read_override && ::geteuid() == 0 &&
            (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
             ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            ::_exit(126);
        ::dup2(out[1], STDOUT_FILENO);
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        // Its diagnostics go to a file in the temporary home, never to the test's own streams
        // (an inherited pipe would keep a test runner waiting).
        int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) ::dup2(log, STDERR_FILENO);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    self->pid_ = child;
    auto line = read_line(out[0], std::chrono::steady_clock::now() + kStartDeadline);
    ::close(out[0]);
    if (!line) return zq::fail(line.error());
    auto colon = line->rfind(':');
    if (colon == std::string::npos) return zq::fail("unexpected first line: " + *line);
    self->port_ = static_cast<std::uint16_t>(std::stoul(line->substr(colon + 1)));

    std::ifstream conn(self->data_dir_ / "daemon.conn");
    std::stringstream text;
    text << conn.rdbuf();
    boost::system::error_code ec;
    auto record = json::parse(text.str(), ec);
    if (!ec && record.is_object()) {
        if (auto* token = record.as_object().if_contains("token"); token && token->is_string())
            self->token_ = std::string(token->as_string());
    }
    return self;
}

FakeDaemonProcess::~FakeDaemonProcess() {
    // The owned home goes after this, once the daemon no longer writes into it.
    if (pid_ > 0) (void)terminate();
    // In a test run its diagnostics are kept for the run's final scan: no token may be in them.
    if (const char* run = std::getenv("ZQ_TEST_RUN_DIR"); run && *run) {
        static std::atomic<int> kept{0};
        std::error_code ec;
        const auto log = home_ / "dezuvov.log";
        const auto target =
            fs::path(run) / "logs" /
            ("stand-in-" + std::to_string(::getpid()) + "-" + std::to_string(kept++));
        if (fs::exists(log, ec) && fs::create_directories(target, ec))
            fs::copy_file(log, target / "dezuvov.log", ec);
    }
}

std::string FakeDaemonProcess::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string FakeDaemonProcess::ws_url() const {
    return "ws://127.0.0.1:" + std::to_string(port_) + "/ws";
}

zq::Result<ControlReply, std::string> FakeDaemonProcess::request(
    const std::string& method, const std::string& target, const std::string& body,
    const std::vector<std::pair<std::string, std::string>>& headers) const {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return zq::fail(errno_text("socket"));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        auto error = errno_text("connect");
        ::close(fd);
        return zq::fail(error);
    }
    std::string raw =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers)
        raw.append(name).append(": ").append(value).append("\r\n");
    if (!body.empty()) raw += "Content-Type: application/json\r\n";
    raw += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (std::size_t sent = 0; sent < raw.size();) {
        auto n = ::send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            auto error = errno_text("send");
            ::close(fd);
            return zq::fail(error);
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    char buffer[8192];
    for (;;) {
        auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    auto head_end = reply.find("\r\n\r\n");
    if (reply.size() < 12 || head_end == std::string::npos)
        return zq::fail("malformed reply to " + method + " " + target);
    ControlReply out;
    out.status = static_cast<unsigned>(std::stoul(reply.substr(9, 3)));
    out.head = reply.substr(0, head_end);
    out.body = reply.substr(head_end + 4);
    return out;
}

zq::Result<ControlReply, std::string> FakeDaemonProcess::control(const std::string& method,
                                                                 const std::string& target,
                                                                 const std::string& body) const {
    if (token_.empty()) return request(method, target, body);
    return request(method, target, body, {{"Authorization", "Bearer " + token_}});
}

namespace {

zq::Status<std::string> expect_ok(const zq::Result<ControlReply, std::string>& reply) {
    if (!reply) return zq::fail(reply.error());
    if (reply->status != 200)
        return zq::fail("control call failed with " + std::to_string(reply->status) + ": " +
                        reply->body);
    return zq::ok();
}

zq::Result<json::value, std::string> json_of(const zq::Result<ControlReply, std::string>& reply) {
    if (auto status = expect_ok(reply); !status) return zq::fail(status.error());
    boost::system::error_code ec;
    auto value = json::parse(reply->body, ec);
    if (ec) return zq::fail("control reply is not JSON: " + reply->body);
    return value;
}

}  // namespace

zq::Status<std::string> FakeDaemonProcess::script(const json::object& script) const {
    return expect_ok(control("POST", "/__control/script", json::serialize(script)));
}

zq::Status<std::string> FakeDaemonProcess::clear_scripts() const {
    return expect_ok(control("POST", "/__control/scripts/clear"));
}

zq::Status<std::string> FakeDaemonProcess::set_health(const json::object& fields) const {
    return expect_ok(control("POST", "/__control/health", json::serialize(fields)));
}

zq::Status<std::string> FakeDaemonProcess::set_data(const std::string& key,
                                                    const json::value& value) const {
    return expect_ok(control("POST", "/__control/data",
                             json::serialize(json::object{{"key", key}, {"value", value}})));
}

zq::Result<json::value, std::string> FakeDaemonProcess::data(const std::string& key) const {
    return json_of(control("GET", "/__control/data/" + key));
}

zq::Result<std::size_t, std::string> FakeDaemonProcess::push_ws(const json::value& frame) const {
    auto reply = json_of(
        control("POST", "/__control/ws/push", json::serialize(json::object{{"frame", frame}})));
    if (!reply) return zq::fail(reply.error());
    return static_cast<std::size_t>(reply->at("delivered").to_number<std::uint64_t>());
}

zq::Result<json::array, std::string> FakeDaemonProcess::requests() const {
    auto reply = json_of(control("GET", "/__control/requests"));
    if (!reply) return zq::fail(reply.error());
    if (!reply->is_array()) return zq::fail(std::string("requests reply is not a list"));
    return reply->as_array();
}

zq::Status<std::string> FakeDaemonProcess::clear_requests() const {
    return expect_ok(control("POST", "/__control/requests/clear"));
}

zq::Status<std::string> FakeDaemonProcess::revoke_sessions() const {
    return expect_ok(control("POST", "/__control/sessions/revoke"));
}

zq::Result<std::string, std::string> FakeDaemonProcess::open_session() const {
    auto reply = json_of(request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                 {{"Authorization", "Bearer " + token_}}));
    if (!reply) return zq::fail("connecting a session failed: " + reply.error());
    const auto* data = reply->is_object() ? reply->as_object().if_contains("data") : nullptr;
    const auto* token =
        data && data->is_object() ? data->as_object().if_contains("sessionToken") : nullptr;
    if (!token || !token->is_string())
        return zq::fail("the connect reply holds no session token: " + json::serialize(*reply));
    return std::string(token->as_string());
}

zq::Result<int, std::string> FakeDaemonProcess::terminate() {
    if (pid_ <= 0) return zq::fail(std::string("not running"));
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            pid_ = -1;
            return zq::fail(errno_text("waitpid"));
        }
    }
    pid_ = -1;
    return status;
}

void FakeDaemonProcess::kill_hard() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace fake_daemon::testing
