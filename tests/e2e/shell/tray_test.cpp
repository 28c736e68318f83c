#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "session.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;

namespace {

bool has_session_bus() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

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
        for (const auto& line : home.log_lines())
            if (line.find("\"message\":\"" + message) != std::string::npos &&
                line.find(field) != std::string::npos)
                return true;
        return false;
    }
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
    ASSERT_TRUE(eventually([&] { return home.logged("Last window destroyed; staying resident in tray"); }));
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
