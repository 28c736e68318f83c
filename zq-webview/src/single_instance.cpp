#include "zq_webview/single_instance.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "zq/utf8.hpp"
#include "zq_webview/backend.hpp"

namespace zq_webview {

namespace json = boost::json;

namespace {

constexpr size_t kMaxMessage = size_t{64} * 1024;

sockaddr_un address(const std::string& name, socklen_t& length) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Abstract namespace: a leading NUL, no file to leave behind when the process dies.
    const size_t n = std::min(name.size(), sizeof(addr.sun_path) - 1);
    std::memcpy(addr.sun_path + 1, name.data(), n);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return addr;
}

enum class Forwarded { Yes, NoListener, Closed, NoAnswer, ForeignListener };

// How long a launcher waits for the running shell to take its launch. The listener serves one
// launch at a time, each for at most kReadDeadline, so a few launches at once still get through.
constexpr int kAckWaitSeconds = 30;
constexpr auto kReadDeadline = std::chrono::seconds(2);

// Closes the descriptor on every path.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

// The launch as one line, or why the protocol cannot carry it: the listener parses UTF-8 JSON
// and reads at most kMaxMessage bytes, and would drop anything else unseen.
zq::Result<std::string, std::string> launch_message(const SecondInstance& launch) {
    json::array args;
    for (size_t i = 0; i < launch.args.size(); ++i) {
        if (!zq::is_valid_utf8(launch.args[i]))
            return zq::fail("argument " + std::to_string(i) + " is not valid UTF-8");
        args.emplace_back(launch.args[i]);
    }
    if (!zq::is_valid_utf8(launch.cwd))
        return zq::fail(std::string("the working folder is not valid UTF-8"));
    std::string message =
        json::serialize(json::object{{"args", std::move(args)}, {"cwd", launch.cwd}}) + "\n";
    if (message.size() > kMaxMessage)
        return zq::fail("the arguments take " + std::to_string(message.size()) +
                        " bytes, more than the " + std::to_string(kMaxMessage) + " a launch may");
    return message;
}

Forwarded forward(const std::string& name, const std::string& message, uid_t own_uid,
                  std::optional<PeerCredentials>& listener) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Forwarded::NoListener;
    FdCloser closer{fd};
    socklen_t length;
    auto addr = address(name, length);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0) return Forwarded::NoListener;
    // The arguments and working folder go to our own user's shell only.
    listener = peer_credentials(fd);
    if (!listener || !same_user(*listener, own_uid)) return Forwarded::ForeignListener;
    if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(message.size()))
        return Forwarded::Closed;
    // Wait for the primary's acknowledgement so that it has the launch before we exit.
    timeval timeout{kAckWaitSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char ack = 0;
    const ssize_t n = ::recv(fd, &ack, 1, 0);
    if (n == 1) return Forwarded::Yes;
    // Silence for the whole wait is a shell that is there but stuck; a closed connection may be
    // a shell on its way out, worth another try.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Forwarded::NoAnswer
                                                              : Forwarded::Closed;
}

std::optional<SecondInstance> read_launch(int client) {
    auto peer = peer_credentials(client);
    if (!peer || !same_user(*peer, getuid())) return std::nullopt;
    // One deadline for the whole message: a client that sends a byte at a time must not hold the
    // listener, and the launches queued behind it, for longer.
    const auto deadline = std::chrono::steady_clock::now() + kReadDeadline;
    std::string buffer;
    char chunk[4096];
    while (buffer.find('\n') == std::string::npos && buffer.size() < kMaxMessage) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        timeval timeout{static_cast<time_t>(left.count() / 1000000),
                        static_cast<suseconds_t>(left.count() % 1000000)};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    auto newline = buffer.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    boost::system::error_code ec;
    auto parsed = json::parse(std::string_view(buffer).substr(0, newline), ec);
    if (ec || !parsed.is_object()) return std::nullopt;
    SecondInstance launch;
    if (auto* args = parsed.as_object().if_contains("args"); args && args->is_array())
        for (auto& a : args->as_array())
            if (a.is_string()) launch.args.emplace_back(a.as_string());
    if (auto* cwd = parsed.as_object().if_contains("cwd"); cwd && cwd->is_string())
        launch.cwd = std::string(cwd->as_string());
    return launch;
}

// A listening socket bound to `name`, or errno.
zq::Result<int, int> listen_on(const std::string& name) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return zq::fail(errno);
    socklen_t length;
    auto addr = address(name, length);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 && listen(fd, 8) == 0) return fd;
    const int error = errno;
    close(fd);
    return zq::fail(error);
}

}  // namespace

std::optional<PeerCredentials> peer_credentials(int connected_fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(connected_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return std::nullopt;
    return PeerCredentials{peer.pid, peer.uid, peer.gid};
}

bool same_user(const PeerCredentials& peer, uid_t own_uid) {
    return peer.uid == own_uid;
}

std::string SingleInstance::socket_name(const std::string& identifier) {
    return identifier + ".single-instance." + std::to_string(getuid());
}

zq::Result<std::unique_ptr<SingleInstance>, SingleInstance::AcquireError> SingleInstance::acquire(
    const std::string& name, const SecondInstance& launch, Role& role) {
    return acquire(name, launch, role, getuid());
}

zq::Result<std::unique_ptr<SingleInstance>, SingleInstance::AcquireError> SingleInstance::acquire(
    const std::string& name, const SecondInstance& launch, Role& role, uid_t own_uid) {
    auto unavailable = [](std::string why) {
        return zq::fail(AcquireError{"single instance: " + std::move(why), false});
    };
    auto not_delivered = [](std::string why) {
        return zq::fail(AcquireError{
            "a Morvessa shell is already running, and this launch could not be handed to it: " +
                std::move(why),
            true});
    };
    std::optional<std::string> message;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto held = listen_on(name);
        if (held) {
            role = Role::Primary;
            return std::unique_ptr<SingleInstance>(new SingleInstance(name, *held));
        }
        if (held.error() != EADDRINUSE) return unavailable(std::strerror(held.error()));
        if (!message) {
            auto made = launch_message(launch);
            if (!made) return not_delivered(made.error());
            message = std::move(made).value();
        }
        std::optional<PeerCredentials> listener;
        switch (forward(name, *message, own_uid, listener)) {
            case Forwarded::Yes:
                role = Role::Forwarded;
                return std::unique_ptr<SingleInstance>();
            case Forwarded::ForeignListener:
                return unavailable(
                    "the launch socket is held by another user" +
                    (listener ? " (uid " + std::to_string(listener->uid) + ")" : std::string()) +
                    "; nothing was sent to it");
            case Forwarded::NoAnswer:
                return not_delivered("it did not answer within " + std::to_string(kAckWaitSeconds) +
                                     " s");
            case Forwarded::Closed:
            case Forwarded::NoListener:
                break;
        }
        // The holder went away between our bind and connect, or closed while it had our launch
        // (a shell on its way out): try to become primary again.
    }
    // Someone holds the name all along: a shell that does not take launches is still a shell, and
    // a second one would fight it for the shortcuts and the data folder.
    return not_delivered("it did not take the launch");
}

void SingleInstance::serve(App& app) {
    auto backend = app.backend_ptr();
    worker_ = std::thread([this, backend, &app] {
        for (;;) {
            const int listener = fd_.load();
            if (listener < 0) return;
            int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR) continue;
                return;  // released
            }
            auto launch = read_launch(client);
            if (launch) {
                const char ack = 1;
                (void)::send(client, &ack, 1, MSG_NOSIGNAL);
                backend->post_to_main([&app, launch = std::move(*launch)]() mutable {
                    app.deliver_second_instance(std::move(launch));
                });
            }
            close(client);
        }
    });
}

void SingleInstance::release() {
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

zq::Status<std::string> SingleInstance::reclaim(App& app) {
    if (fd_.load() >= 0) return zq::ok();
    auto held = listen_on(name_);
    if (!held)
        return zq::fail(std::string("single instance: could not take the launch socket back: ") +
                        std::strerror(held.error()));
    fd_.store(*held);
    serve(app);
    return zq::ok();
}

SingleInstance::~SingleInstance() {
    release();
}

}  // namespace zq_webview
