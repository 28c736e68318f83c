#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>
#include <zq_webview/headless.hpp>
#include <zq_webview/single_instance.hpp>

using namespace zq_webview;

namespace {

// The primary instance for `name`, serving a headless app that records the launches it hears.
struct ServedInstance {
    explicit ServedInstance(const std::string& name) {
        SingleInstance::Role role;
        auto acquired = SingleInstance::acquire(name, {}, role);
        if (!acquired || role != SingleInstance::Role::Primary) return;
        instance = std::move(*acquired);
        Handlers h;
        h.second_instance = [this](App&, const SecondInstance& launch) { seen.push_back(launch); };
        app.set_handlers(std::move(h));
        instance->serve(app);
    }
    std::shared_ptr<HeadlessBackend> backend = make_headless_backend();
    App app{backend};
    std::unique_ptr<SingleInstance> instance;
    std::vector<SecondInstance> seen;
};

}  // namespace

TEST(SingleInstance, SecondLaunchForwardsItsArgumentsAndReleaseFreesTheName) {
    const std::string name = "zq-test-" + std::to_string(getpid());
    SingleInstance::Role role;
    auto primary = SingleInstance::acquire(name, {}, role);
    ASSERT_TRUE(primary);
    ASSERT_EQ(role, SingleInstance::Role::Primary);

    auto backend = make_headless_backend();
    App app(backend);
    std::vector<SecondInstance> seen;
    Handlers h;
    h.second_instance = [&](App&, const SecondInstance& launch) { seen.push_back(launch); };
    app.set_handlers(std::move(h));
    (*primary)->serve(app);

    auto second = SingleInstance::acquire(name, {{"morvessa", "--quick-panel"}, "/tmp"}, role);
    ASSERT_TRUE(second);
    EXPECT_EQ(role, SingleInstance::Role::Forwarded);
    ASSERT_TRUE(backend->wait_and_drain(std::chrono::seconds(5)));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{"morvessa", "--quick-panel"}));
    EXPECT_EQ(seen[0].cwd, "/tmp");

    (*primary)->release();
    auto successor = SingleInstance::acquire(name, {}, role);
    ASSERT_TRUE(successor);
    EXPECT_EQ(role, SingleInstance::Role::Primary);
}

TEST(SingleInstance, AReleasedNameIsTakenBackWhenNoSuccessorCame) {
    const std::string name = "zq-test-reclaim-" + std::to_string(getpid());
    ServedInstance primary(name);
    ASSERT_TRUE(primary.instance);

    primary.instance->release();
    ASSERT_TRUE(primary.instance->reclaim(primary.app));
    // Launches reach this process again.
    SingleInstance::Role role;
    auto second = SingleInstance::acquire(name, {{"morvessa", "--autostart"}, "/"}, role);
    ASSERT_TRUE(second);
    EXPECT_EQ(role, SingleInstance::Role::Forwarded);
    ASSERT_TRUE(primary.backend->wait_and_drain(std::chrono::seconds(5)));
    ASSERT_EQ(primary.seen.size(), 1u);
    EXPECT_EQ(primary.seen[0].args, (std::vector<std::string>{"morvessa", "--autostart"}));

    // Taken meanwhile by another process: reclaiming fails and says so.
    primary.instance->release();
    auto other = SingleInstance::acquire(name, {}, role);
    ASSERT_TRUE(other);
    ASSERT_EQ(role, SingleInstance::Role::Primary);
    auto again = primary.instance->reclaim(primary.app);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(),
              "single instance: could not take the launch socket back: Address already in use");
}

TEST(SingleInstance, OnlyAListenerOfTheSameUserIsTrusted) {
    struct Case {
        uid_t peer;
        uid_t own;
        bool trusted;
    };
    for (auto c : {Case{1000, 1000, true}, Case{0, 1000, false}, Case{1001, 1000, false},
                   Case{1000, 0, false}, Case{0, 0, true}}) {
        EXPECT_EQ(same_user(PeerCredentials{42, c.peer, c.peer}, c.own), c.trusted)
            << c.peer << " vs " << c.own;
    }
}

TEST(SingleInstance, BothEndsReadTheKernelsCredentials) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto seen = peer_credentials(fds[0]);
    close(fds[0]);
    close(fds[1]);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->uid, getuid());
    EXPECT_EQ(seen->gid, getgid());
    EXPECT_EQ(seen->pid, getpid());
    EXPECT_FALSE(peer_credentials(-1));
}

TEST(SingleInstance, ALaunchIsNeverSentToAnotherUsersListener) {
    const std::string name = "zq-test-foreign-" + std::to_string(getpid());
    SingleInstance::Role role;
    auto primary = SingleInstance::acquire(name, {}, role);
    ASSERT_TRUE(primary);
    auto backend = make_headless_backend();
    App app(backend);
    std::vector<SecondInstance> seen;
    Handlers h;
    h.second_instance = [&](App&, const SecondInstance& launch) { seen.push_back(launch); };
    app.set_handlers(std::move(h));
    (*primary)->serve(app);

    // Seen from a process of another user, the listener is a stranger.
    auto refused = SingleInstance::acquire(name, {{"morvessa", "secret-argument"}, "/home/a"}, role,
                                           getuid() + 1);
    ASSERT_FALSE(refused);
    EXPECT_NE(
        refused.error().message.find("held by another user (uid " + std::to_string(getuid()) + ")"),
        std::string::npos)
        << refused.error().message;
    EXPECT_FALSE(refused.error().shell_running);

    // The listener serves connections in order: once this launch arrived, the refused one has
    // been dealt with, and it carried nothing.
    ASSERT_TRUE(SingleInstance::acquire(name, {{"morvessa"}, "/tmp"}, role));
    ASSERT_TRUE(backend->wait_and_drain(std::chrono::seconds(5)));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{"morvessa"}));
}

// As root the test can make a real listener of another user: a child that drops to "nobody".
TEST(SingleInstance, AListenerOfAnotherUidReceivesNothing) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
    const std::string name = "zq-test-nobody-" + std::to_string(getpid());
    int report[2];
    int ready[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        close(ready[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || listen(fd, 1) != 0)
            _exit(3);
        (void)!write(ready[1], "r", 1);
        int client = accept(fd, nullptr, nullptr);
        char buffer[256];
        ssize_t n = client >= 0 ? read(client, buffer, sizeof buffer) : -1;
        // Report how many bytes of the launch this stranger got (0: the launcher hung up).
        (void)!write(report[1], &n, sizeof n);
        _exit(0);
    }
    close(report[1]);
    close(ready[1]);
    char r = 0;
    ASSERT_EQ(read(ready[0], &r, 1), 1);

    SingleInstance::Role role;
    auto refused = SingleInstance::acquire(name, {{"morvessa", "secret-argument"}, "/root"}, role);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("held by another user (uid 65534)"), std::string::npos)
        << refused.error().message;
    ssize_t received = -1;
    ASSERT_EQ(read(report[0], &received, sizeof received), static_cast<ssize_t>(sizeof received));
    EXPECT_EQ(received, 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(report[0]);
    close(ready[0]);
}

namespace {

// A primary that records what reaches it.
struct Primary {
    explicit Primary(const std::string& name) {
        SingleInstance::Role role;
        auto acquired = SingleInstance::acquire(name, {}, role);
        EXPECT_TRUE(acquired);
        if (acquired) instance = std::move(acquired).value();
        Handlers h;
        h.second_instance = [this](App&, const SecondInstance& launch) { seen.push_back(launch); };
        app.set_handlers(std::move(h));
        if (instance) instance->serve(app);
    }
    std::shared_ptr<HeadlessBackend> backend = make_headless_backend();
    App app{backend};
    std::unique_ptr<SingleInstance> instance;
    std::vector<SecondInstance> seen;
};

int connect_to(const std::string& name) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(SingleInstance, ALaunchTheProtocolCannotCarryEndsInsteadOfStartingASecondShell) {
    const std::string name = "zq-test-uncarried-" + std::to_string(getpid());
    Primary primary(name);
    struct Case {
        const char* what;
        SecondInstance launch;
        const char* reason;
    };
    const Case cases[] = {
        {"not UTF-8", {{"morvessa", "bad-\xff-byte"}, "/tmp"}, "argument 1 is not valid UTF-8"},
        {"folder not UTF-8", {{"morvessa"}, "/tmp/\xc3"}, "working folder is not valid UTF-8"},
        {"over 64 KiB",
         {{"morvessa", std::string(std::size_t{70} * 1024, 'a')}, "/tmp"},
         "more than the 65536"},
    };
    for (const auto& c : cases) {
        SingleInstance::Role role;
        auto refused = SingleInstance::acquire(name, c.launch, role);
        ASSERT_FALSE(refused) << c.what;
        EXPECT_TRUE(refused.error().shell_running) << c.what;
        EXPECT_NE(refused.error().message.find(c.reason), std::string::npos)
            << c.what << ": " << refused.error().message;
    }
    // The listener still takes launches, and got none of the refused ones.
    SingleInstance::Role role;
    ASSERT_TRUE(SingleInstance::acquire(name, {{"morvessa", "ok"}, "/tmp"}, role));
    ASSERT_TRUE(primary.backend->wait_and_drain(std::chrono::seconds(5)));
    ASSERT_EQ(primary.seen.size(), 1u);
    EXPECT_EQ(primary.seen[0].args, (std::vector<std::string>{"morvessa", "ok"}));
}

TEST(SingleInstance, AListenerThatDropsTheLaunchIsStillARunningShell) {
    const std::string name = "zq-test-dropping-" + std::to_string(getpid());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), length), 0);
    ASSERT_EQ(listen(fd, 8), 0);
    // Takes every connection and hangs up without an acknowledgement.
    std::thread dropper([fd] {
        for (int i = 0; i < 3; ++i) {
            int client = accept(fd, nullptr, nullptr);
            if (client < 0) return;
            close(client);
        }
    });
    SingleInstance::Role role;
    auto refused = SingleInstance::acquire(name, {{"morvessa"}, "/tmp"}, role);
    dropper.join();
    close(fd);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().shell_running) << refused.error().message;
}

TEST(SingleInstance, AClientThatTricklesItsMessageDoesNotHoldBackOtherLaunches) {
    const std::string name = "zq-test-trickle-" + std::to_string(getpid());
    Primary primary(name);
    // A byte at a time, never a whole line, for as long as the test runs.
    std::atomic<bool> done{false};
    int slow = connect_to(name);
    ASSERT_GE(slow, 0);
    std::thread trickle([&] {
        while (!done.load()) {
            if (::send(slow, "x", 1, MSG_NOSIGNAL) != 1) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    SingleInstance::Role role;
    auto delivered = SingleInstance::acquire(name, {{"morvessa", "--quick-panel"}, "/tmp"}, role);
    done = true;
    trickle.join();
    close(slow);
    ASSERT_TRUE(delivered) << delivered.error().message;
    EXPECT_EQ(role, SingleInstance::Role::Forwarded);
    ASSERT_TRUE(primary.backend->wait_and_drain(std::chrono::seconds(5)));
    ASSERT_EQ(primary.seen.size(), 1u);
}
