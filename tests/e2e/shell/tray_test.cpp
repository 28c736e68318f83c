#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <fstream>
#include <string_view>

#include "private_bus.hpp"
#include "session.hpp"

// clang-format off
#include <X11/Xlib.h>  // after our headers: Xlib defines Status and None
// clang-format on

using namespace zq_e2e;
namespace fs = std::filesystem;

namespace {

bool has_session_bus() {
    return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

class TrayE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!has_session_bus()) GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        client = std::make_unique<XClient>(x->display());
    }
    // The hidden quick panel window keeps the application alive by itself; these tests are about
    // the main window being the last one.
    void disable_quick_panel() {
        fs::create_directories(home.data_root());
        std::ofstream(home.data_root() / "settings.json") << R"({"quick_panel":{"enabled":false}})";
    }
    std::unique_ptr<Process> start(const fs::path& program, std::vector<std::string> args = {}) {
        return std::make_unique<Process>(program, std::move(args), home.env(x->display()),
                                         home.path() / "output.txt");
    }
    std::optional<WindowInfo> main_window() {
        auto w = client->find("Morvessa");
        if (w && w->viewable) return w;
        return std::nullopt;
    }
    // A line whose message starts with `message` and that carries `field`.
    bool logged_with(const std::string& message, const std::string& field) {
        return std::ranges::any_of(home.log_lines(), [&](const std::string& line) {
            return line.find(R"("message":")" + message) != std::string::npos &&
                   line.find(field) != std::string::npos;
        });
    }
    // A tray host writing to its own file; ready once it owns the watcher's name.
    std::unique_ptr<Process> start_watcher(const std::string& name) {
        auto p = std::make_unique<Process>(test_bin_dir() / "zq-fake-sni-watcher",
                                           std::vector<std::string>{}, home.env(x->display()),
                                           home.path() / (name + ".txt"));
        EXPECT_TRUE(eventually([&] { return text_of(name).find("ready") != std::string::npos; }))
            << name << " did not start";
        return p;
    }
    // Whether the shell's status item registered with the tray host `name`.
    bool registered_with(const std::string& name) {
        return text_of(name).find("registered org.kde.StatusNotifierItem-") != std::string::npos;
    }
    std::string text_of(const std::string& name) {
        std::ifstream in(home.path() / (name + ".txt"));
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void stop(std::unique_ptr<Process>& process) {
        process->signal(SIGTERM);
        EXPECT_TRUE(process->wait(20s).has_value());
        process.reset();
    }
    std::size_t times_logged(const std::string& message) {
        std::size_t n = 0;
        for (const auto& line : home.log_lines())
            if (line.find(R"("message":")" + message) != std::string::npos) ++n;
        return n;
    }
    // The shell with its main window on screen (and without the hidden quick panel).
    std::unique_ptr<Process> start_shell() {
        disable_quick_panel();
        auto shell = start(bin_dir() / "morvessa");
        EXPECT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));
        return shell;
    }
    // Closes the main window; the shell must stay resident in the tray.
    void close_and_stay_resident(Process& shell) {
        request_close(x->display(), main_window()->id);
        ASSERT_TRUE(eventually(
            [&] { return home.logged("Last window destroyed; staying resident in tray"); }));
        EXPECT_TRUE(shell.running());
    }
    static constexpr const char* kNoHost =
        "Tray icon has no tray host; it is registered when one appears";
    static constexpr const char* kRegistered = "Tray icon registered with the tray host";

    struct ReopenRun {
        bool quick_panel = false;
        bool daemon = false;
        bool window_manager = false;
        int cycles = 4;
    };
    void reopen_and_close(const ReopenRun& run);

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<XClient> client;
};

}  // namespace

TEST_F(TrayE2E, WithATrayHostClosingKeepsTheShellAndShowingAgainIsTheNextGeneration) {
    disable_quick_panel();
    auto watcher = start(test_bin_dir() / "zq-fake-sni-watcher");
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(home.path() / "output.txt");
        std::string s((std::istreambuf_iterator<char>(in)), {});
        return s.find("ready") != std::string::npos;
    }));
    auto shell = start(bin_dir() / "morvessa");
    ASSERT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));
    EXPECT_TRUE(eventually([&] { return home.logged("System tray initialized"); }));

    request_close(x->display(), main_window()->id);
    ASSERT_TRUE(
        eventually([&] { return home.logged("Last window destroyed; staying resident in tray"); }));
    EXPECT_TRUE(home.logged("Main window closing; webview destroyed, app stays in tray"));
    EXPECT_TRUE(shell->running());

    auto again = start(bin_dir() / "morvessa");
    EXPECT_EQ(again->wait(20s), 0);
    ASSERT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));
    EXPECT_TRUE(eventually([&] {
        // Which reveal line depends on whether the daemon was connected at creation.
        return logged_with("Main window revealed", "\"generation\":2");
    }));
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
}

TEST_F(TrayE2E, WithoutATrayHostClosingTheMainWindowQuits) {
    disable_quick_panel();
    auto shell = start(bin_dir() / "morvessa");
    ASSERT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));
    request_close(x->display(), main_window()->id);
    EXPECT_EQ(shell->wait(20s), 0);
    EXPECT_TRUE(home.logged("Tray unavailable; allowing main window close to quit the app"));
    EXPECT_TRUE(home.logged("Application exiting"));
}

// A panel that starts after the shell (autostart at login) still gets the icon, and with it the
// way back to a closed main window.
TEST_F(TrayE2E, ATrayHostThatStartsAfterTheShellGetsTheIcon) {
    auto shell = start_shell();
    ASSERT_TRUE(main_window().has_value());

    auto watcher = start_watcher("watcher");
    ASSERT_TRUE(eventually([&] { return registered_with("watcher"); }));
    ASSERT_TRUE(eventually([&] { return home.logged(kRegistered); }));

    ASSERT_NO_FATAL_FAILURE(close_and_stay_resident(*shell));
    std::string item;
    ASSERT_TRUE(eventually([&] { return !(item = status_item_name()).empty(); }));
    EXPECT_EQ(call_status_item(item, "Activate"), "()\n");
    EXPECT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
}

// A panel that restarts during the run gets the icon again.
TEST_F(TrayE2E, ARestartedTrayHostGetsTheIconAgain) {
    auto first = start_watcher("first-watcher");
    auto shell = start_shell();
    ASSERT_TRUE(registered_with("first-watcher"));

    stop(first);
    auto second = start_watcher("second-watcher");
    ASSERT_TRUE(eventually([&] { return registered_with("second-watcher"); }));
    ASSERT_TRUE(eventually([&] { return times_logged(kRegistered) == 2; }));

    ASSERT_NO_FATAL_FAILURE(close_and_stay_resident(*shell));
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
}

// With the panel gone nothing could bring a closed window back: the close quits, as with no tray.
TEST_F(TrayE2E, ClosingTheMainWindowAfterTheTrayHostWentAwayQuits) {
    auto watcher = start_watcher("watcher");
    auto shell = start_shell();
    ASSERT_TRUE(registered_with("watcher"));

    stop(watcher);
    // The shell's own word that it saw the host go.
    ASSERT_TRUE(eventually([&] { return home.logged(kNoHost); }));
    request_close(x->display(), main_window()->id);
    EXPECT_EQ(shell->wait(20s), 0) << "the shell stayed resident with no tray host";
    EXPECT_TRUE(home.logged("Tray unavailable; allowing main window close to quit the app"));
    EXPECT_FALSE(home.logged("Main window closing; webview destroyed, app stays in tray"));
}

// A silent start before the panel is up: the shell waits without a window, and the icon arrives
// with the panel and opens the window.
TEST_F(TrayE2E, ASilentStartWithNoTrayHostGetsTheIconWhenOneAppears) {
    fs::create_directories(home.data_root());
    std::ofstream(home.data_root() / "settings.json")
        << R"({"quick_panel":{"enabled":false},"general":{"startup_mode":"silent"}})";
    auto shell = start(bin_dir() / "morvessa");
    ASSERT_TRUE(eventually(
        [&] { return home.logged("Silent/Lightweight start: main window not created at boot"); },
        30s));
    EXPECT_TRUE(shell->running());
    EXPECT_FALSE(main_window().has_value());

    auto watcher = start_watcher("watcher");
    ASSERT_TRUE(eventually([&] { return registered_with("watcher"); }));
    std::string item;
    ASSERT_TRUE(eventually([&] { return !(item = status_item_name()).empty(); }));
    EXPECT_EQ(call_status_item(item, "Activate"), "()\n");
    EXPECT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
}

// The quick panel is pre-created hidden and would keep the application alive on its own; without
// a tray nothing could bring the process back, so the close quits in full and stops the daemon.
TEST_F(TrayE2E, WithoutATrayHostClosingTheMainWindowQuitsDespiteTheHiddenQuickPanel) {
    if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
    Process daemon(bin_dir() / "dezuvov", {}, home.env(x->display()), home.path() / "daemon.txt");
    ASSERT_TRUE(eventually([&] { return fs::exists(home.data_root() / ".daemon-pid"); }, 20s));
    auto shell = start(bin_dir() / "morvessa");
    ASSERT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));
    ASSERT_TRUE(eventually([&] { return home.logged("Quick panel window pre-created"); }));
    request_close(x->display(), main_window()->id);
    EXPECT_EQ(shell->wait(20s), 0) << "the shell stayed alive with no window and no tray";
    EXPECT_TRUE(home.logged("Tray unavailable; allowing main window close to quit the app"));
    EXPECT_TRUE(home.logged("full quit requested — connected daemon will be stopped"));
    EXPECT_TRUE(home.logged("full-quit: sent SIGTERM to local daemon"));
    EXPECT_TRUE(daemon.wait(20s).has_value()) << "the daemon kept running";
}

namespace {
// A window manager reparents clients into frames: look below the top level too.
unsigned long find_viewable(Display* d, Window w, const std::string& title, int depth) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes a{};
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width > 1)
            return w;
    }
    if (depth == 0) return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = find_viewable(d, children[i], title, depth - 1);
        if (children) XFree(children);
    }
    return found;
}
}  // namespace

// Reopens the closed main window `cycles` times, by a second launch and by the tray's Activate in
// turn, and closes it each time as a window manager would, as soon as it is on screen.
void TrayE2E::reopen_and_close(const ReopenRun& run) {
    if (!run.quick_panel) disable_quick_panel();
    std::unique_ptr<Process> daemon;
    if (run.daemon) {
        if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
        daemon = start(bin_dir() / "dezuvov");
    }
    std::unique_ptr<Process> wm;
    if (run.window_manager) {
        if (!fs::exists("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
        wm = start("/usr/bin/openbox", {"--sm-disable"});
    }
    auto watcher = start(test_bin_dir() / "zq-fake-sni-watcher");
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(home.path() / "output.txt");
        std::string s((std::istreambuf_iterator<char>(in)), {});
        return s.find("ready") != std::string::npos;
    }));
    auto shell = start(bin_dir() / "morvessa");
    ASSERT_TRUE(eventually([&] { return home.logged("System tray initialized"); }, 30s));
    std::string item;
    ASSERT_TRUE(eventually([&] { return !(item = status_item_name()).empty(); }));
    auto count = [&](const std::string& message) {
        std::size_t n = 0;
        for (const auto& line : home.log_lines())
            if (line.find(R"("message":")" + message + "\"") != std::string::npos) ++n;
        return n;
    };
    Display* d = XOpenDisplay(x->display().c_str());
    ASSERT_TRUE(d);
    auto client = [&] { return find_viewable(d, DefaultRootWindow(d), "Morvessa", 3); };
    for (int i = 1; i <= run.cycles; ++i) {
        unsigned long id = 0;
        if (!eventually([&] { return (id = client()) != 0; }, 30s)) {
            ADD_FAILURE() << "no main window on screen in cycle " << i;
            break;
        }
        request_close(x->display(), id);
        if (!eventually([&] {
                return count("Main window closing; webview destroyed, app stays in tray") ==
                       static_cast<std::size_t>(i);
            })) {
            ADD_FAILURE() << "the close request of cycle " << i << " was not heard";
            break;
        }
        if (!eventually([&] { return client() == 0; })) {
            ADD_FAILURE() << "the main window of cycle " << i << " stayed on screen";
            break;
        }
        if (i % 2 == 1) {
            auto again = start(bin_dir() / "morvessa");
            EXPECT_EQ(again->wait(20s), 0);
        } else {
            EXPECT_EQ(call_status_item(item, "Activate"), "()\n");
        }
    }
    XCloseDisplay(d);
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
}

namespace {

// ZQ_E2E_REOPEN_CYCLES, or `fallback` when it is unset or not a number.
int reopen_cycles(int fallback) {
    const char* cycles = std::getenv("ZQ_E2E_REOPEN_CYCLES");
    if (!cycles) return fallback;
    const std::string_view text = cycles;
    int value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{})
        return fallback;
    return value;
}

}  // namespace

// Closing a window that was just shown again is heard every time.
TEST_F(TrayE2E, EveryReopenedMainWindowClosesOnRequest) {
    reopen_and_close({std::getenv("ZQ_E2E_REOPEN_QP") != nullptr,
                      std::getenv("ZQ_E2E_REOPEN_DAEMON") != nullptr,
                      std::getenv("ZQ_E2E_REOPEN_WM") != nullptr, reopen_cycles(4)});
}

// The same under a window manager, with the hidden quick panel and a connected daemon (the main
// window then waits for its content before it shows).
TEST_F(TrayE2E, EveryReopenedMainWindowClosesOnRequestUnderAWindowManager) {
    reopen_and_close({true, true, true, reopen_cycles(6)});
}

// A left click (Activate) shows the main window; the right click's ContextMenu leaves the drawing
// of the exported menu to the host and shows nothing.
TEST_F(TrayE2E, ActivateShowsTheWindowAndContextMenuDoesNot) {
    fs::create_directories(home.data_root());
    std::ofstream(home.data_root() / "settings.json")
        << R"({"quick_panel":{"enabled":false},"general":{"startup_mode":"lightweight"}})";
    auto watcher = start(test_bin_dir() / "zq-fake-sni-watcher");
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(home.path() / "output.txt");
        std::string s((std::istreambuf_iterator<char>(in)), {});
        return s.find("ready") != std::string::npos;
    }));
    auto shell = start(bin_dir() / "morvessa");
    ASSERT_TRUE(eventually([&] { return home.logged("System tray initialized"); }, 30s));
    std::string item;
    ASSERT_TRUE(eventually([&] { return !(item = status_item_name()).empty(); }));

    EXPECT_EQ(call_status_item(item, "ContextMenu"), "()\n");
    // Answered in order on the shell's loop: once this property read returns, the context menu
    // call has been handled.
    EXPECT_NE(
        output_of("gdbus call --session --dest " + item +
                  " --object-path /StatusNotifierItem --method "
                  "org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ItemIsMenu"),
        "");
    EXPECT_FALSE(home.logged("Main window created"));
    EXPECT_FALSE(main_window().has_value());

    EXPECT_EQ(call_status_item(item, "Activate"), "()\n");
    EXPECT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
}

namespace {

std::string menu_layout(const std::string& item) {
    return output_of(
        "gdbus call --session --dest " + item +
        " --object-path /MenuBar --method com.canonical.dbusmenu.GetLayout 0 'int32 -1' '@as []' "
        "2>&1");
}

// The dbusmenu id of the item labelled `label`, or -1.
int menu_id(const std::string& layout, const std::string& label) {
    const auto at = layout.find("'label': <'" + label + "'>");
    if (at == std::string::npos) return -1;
    const auto open = layout.rfind("<(", at);
    if (open == std::string::npos) return -1;
    int id = -1;
    const char* end = layout.data() + layout.size();
    if (std::from_chars(layout.data() + open + 2, end, id).ec != std::errc{}) return -1;
    return id;
}

void click(const std::string& item, int id) {
    output_of("gdbus call --session --dest " + item +
              " --object-path /MenuBar --method com.canonical.dbusmenu.Event " +
              std::to_string(id) + " clicked '<int32 0>' 0 2>&1");
}

}  // namespace

// Through the exported menu as a host sends it: "Settings" opens the closed main window, the sync
// item flips sync in the daemon and relabels itself.
TEST_F(TrayE2E, MenuClicksOpenSettingsAndFlipSync) {
    if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
    fs::create_directories(home.data_root());
    std::ofstream(home.data_root() / "settings.json")
        << R"({"quick_panel":{"enabled":false},"general":{"startup_mode":"lightweight"}})";
    auto watcher = start(test_bin_dir() / "zq-fake-sni-watcher");
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(home.path() / "output.txt");
        std::string s((std::istreambuf_iterator<char>(in)), {});
        return s.find("ready") != std::string::npos;
    }));
    auto shell = start(bin_dir() / "morvessa");
    ASSERT_TRUE(eventually([&] { return home.logged("System tray initialized"); }, 30s));
    std::string item;
    ASSERT_TRUE(eventually([&] { return !(item = status_item_name()).empty(); }));

    const auto layout = menu_layout(item);
    const int settings = menu_id(layout, "Settings");
    ASSERT_GT(settings, 0) << layout;
    click(item, settings);
    EXPECT_TRUE(eventually([&] { return main_window().has_value(); }, 30s));

    // The sync switch needs the daemon the shell started.
    ASSERT_TRUE(eventually(
        [&] {
            return home.logged("Device sync switch saved") ||
                   menu_layout(item).find("No paired devices") != std::string::npos;
        },
        30s));
    const bool enabled_before = menu_id(menu_layout(item), "Disable Sync") > 0;
    const std::string current = enabled_before ? "Disable Sync" : "Enable Sync";
    const std::string flipped = enabled_before ? "Enable Sync" : "Disable Sync";
    click(item, menu_id(menu_layout(item), current));
    EXPECT_TRUE(eventually([&] { return menu_id(menu_layout(item), flipped) > 0; }, 30s))
        << menu_layout(item);
    EXPECT_TRUE(home.logged("Tray sync switch saved"));

    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
}
