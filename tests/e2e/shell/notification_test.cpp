// The main window's desktop notification for a device-group change, against a notification
// server fake on the test's private session bus, with openbox managing the windows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "session.hpp"
#include "stand_in.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

int count_of(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

class NotificationE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!fs::exists("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
        if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is needed";
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        if (auto why = StandInDaemon::missing(); !why.empty()) GTEST_SKIP() << why;
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        wm = start("/usr/bin/openbox", {}, "openbox.txt");
        daemon = std::make_unique<StandInDaemon>(home, x->display());
        ASSERT_TRUE(daemon->ok());
        ASSERT_TRUE(daemon->seed_ready());
        ASSERT_TRUE(daemon->allow_automatic_unlock());
        seed_trust(false);
    }
    void TearDown() override {
        if (shell && shell->running()) {
            shell->signal(SIGINT);
            shell->wait(20s);
        }
    }

    std::unique_ptr<Process> start(const fs::path& program, std::vector<std::string> args,
                                   const std::string& output) {
        return std::make_unique<Process>(program, std::move(args), home.env(x->display()),
                                         home.path() / output);
    }
    void control(const std::string& path, const std::string& body) {
        ASSERT_TRUE(daemon->control(path, body)) << path;
    }
    void seed(const std::string& key, const std::string& value) {
        ASSERT_TRUE(daemon->seed(key, value)) << key;
    }
    void seed_trust(bool change) {
        seed(
            "setup.trust",
            std::string(R"({"localDeviceId":"local-device-0001","localMembership":"active",)") +
                R"("devices":[{"deviceId":"local-device-0001","displayName":"Desk","isLocal":true,)" +
                R"("membership":"active","groupRelationship":"in_group","compatibility":"ok"}],)" +
                R"("currentJoin":null,"currentChange":)" +
                (change ? R"({"changeId":"change-1"})" : "null") + "}");
    }
    void announce_change() {
        seed_trust(true);
        control(
            "/__control/ws/push",
            R"({"frame":{"topic":"device-trust","type":"device-trust.changed","ts":1,"payload":{}}})");
    }
    // Window managers reparent clients, so the window is looked up by name through the whole tree.
    std::vector<unsigned long> search(bool visible_only) {
        const auto command = "DISPLAY=" + x->display() + " xdotool search " +
                             (visible_only ? "--onlyvisible " : "") +
                             "--name '^Morvessa$' 2>/dev/null";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char chunk[256];
            while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
                text.append(chunk, n);
            pclose(pipe);
        }
        std::vector<unsigned long> ids;
        std::istringstream numbers(text);
        for (unsigned long id = 0; numbers >> id;) ids.push_back(id);
        return ids;
    }
    bool main_window_viewable() { return !search(true).empty(); }
    void minimise() {
        auto ids = search(true);
        ASSERT_FALSE(ids.empty());
        for (auto id : ids) {
            const auto command =
                "DISPLAY=" + x->display() + " xdotool windowminimize " + std::to_string(id);
            ASSERT_EQ(system(command.c_str()), 0);
        }
        ASSERT_TRUE(eventually([&] { return !main_window_viewable(); }));
    }
    void start_shell() {
        shell = start(bin_dir() / "morvessa", {}, "shell.txt");
        ASSERT_TRUE(eventually([&] { return main_window_viewable(); }, 30s))
            << read_file(home.path() / "shell.txt");
        // The page asks for the snapshot once it reaches the authenticated view.
        ASSERT_TRUE(eventually(
            [&] { return count_of(requests(), "/member/device-group-choices") > 0; }, 30s));
    }
    std::string requests() { return daemon->get("/__control/requests"); }

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<StandInDaemon> daemon;
    std::unique_ptr<Process> wm, notifications, shell;
};

}  // namespace

TEST_F(NotificationE2E, ADeviceChangeNotifiesOnceAndRaisesTheWindowAgainWhenActivated) {
    const auto fifo = home.path() / "notifications.in";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    notifications = start("/bin/sh",
                          {"-c", R"(exec "$0" < "$1")",
                           (test_bin_dir() / "zq-fake-notifications").string(), fifo.string()},
                          "notifications.txt");
    const int commands = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(commands, 0);
    ASSERT_TRUE(eventually([&] {
        return read_file(home.path() / "notifications.txt").find("ready") != std::string::npos;
    }));

    start_shell();
    minimise();
    announce_change();
    ASSERT_TRUE(eventually([&] { return main_window_viewable(); }))
        << "the change raised the window";
    ASSERT_TRUE(eventually([&] {
        return read_file(home.path() / "notifications.txt").find("Review device relationship") !=
               std::string::npos;
    }));
    const auto shown = read_file(home.path() / "notifications.txt");
    EXPECT_NE(shown.find("Your device group changed. Open Morvessa to decide what to do."),
              std::string::npos);

    // The same change seen again notifies no more.
    const auto queried = count_of(requests(), "/member/device-group-choices");
    control("/__control/ws/push",
            R"({"frame":{"topic":"system","type":"system.refresh_required","ts":2,"payload":{}}})");
    ASSERT_TRUE(
        eventually([&] { return count_of(requests(), "/member/device-group-choices") > queried; }));

    // Once the change is settled nothing but the notification itself can raise the window.
    seed_trust(false);
    const auto settled = count_of(requests(), "/member/device-group-choices");
    control("/__control/ws/push",
            R"({"frame":{"topic":"system","type":"system.refresh_required","ts":3,"payload":{}}})");
    ASSERT_TRUE(
        eventually([&] { return count_of(requests(), "/member/device-group-choices") > settled; }));

    unsigned id = 0;
    std::istringstream notify_line(shown.substr(shown.find("notify ")));
    std::string notify_word;
    ASSERT_TRUE(notify_line >> notify_word >> id);
    minimise();
    const auto activate = "activate " + std::to_string(id) + "\n";
    ASSERT_EQ(write(commands, activate.data(), activate.size()),
              static_cast<ssize_t>(activate.size()));
    EXPECT_TRUE(eventually([&] { return main_window_viewable(); }))
        << "activating raised the window";
    EXPECT_EQ(count_of(read_file(home.path() / "notifications.txt"), "notify "), 1);
    close(commands);
}

TEST_F(NotificationE2E, WithoutANotificationServerNothingFails) {
    start_shell();
    minimise();
    announce_change();
    EXPECT_TRUE(eventually([&] { return main_window_viewable(); }))
        << "the change still raised the window";
    EXPECT_TRUE(shell->running());
}
