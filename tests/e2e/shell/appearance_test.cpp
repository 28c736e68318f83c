// The appearance settings in the real shell: the smooth-mode choice reaches the root element and
// the shell's preference file, and the choice and the interface scale outlive a restart.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "shell_page.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

class AppearanceE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        start();
    }

    void start() {
        std::string error;
        shell = ShellPage::launch(home, x->display(), error);
        ASSERT_TRUE(shell) << error;
        shell->page("window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US'}})");
        ASSERT_TRUE(shell->reload("localStorage.setItem('morvessa.language', 'en-US');"));
    }

    void open_appearance() {
        ASSERT_TRUE(eventually(
            [&] {
                return shell->click("Settings", 2s) && shell->click("Appearance", 2s) &&
                       shell->shows_text("Effects first", 2s);
            },
            30s))
            << shell->text();
    }

    // The choice is disabled while the previous one is being saved: choose until it holds.
    bool choose(const std::string& label, const std::string& low) {
        return eventually([&] { return shell->click(label, 2s) && low_effects() == low; }, 15s);
    }

    std::string low_effects() {
        auto value = shell->driver().execute(
            "return document.documentElement.getAttribute('data-zq-low-effects');");
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    }

    bool checked(const std::string& mode) {
        return shell->truthy(
            R"(const i = document.querySelector('input[name="smooth-mode"][value=")" + mode +
            "\"]'); return !!i && i.checked;");
    }

    double inner_width() {
        auto value = shell->driver().execute("return window.innerWidth;");
        return value && value->is_number() ? value->to_number<double>() : 0;
    }

    json::value preferences() {
        std::ifstream in(home.data_root() / "visual-effects.json");
        std::stringstream text;
        text << in.rdbuf();
        try {
            return json::parse(text.str());
        } catch (...) {
            return nullptr;
        }
    }

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<ShellPage> shell;
};

}  // namespace

TEST_F(AppearanceE2E, SmoothModeAndInterfaceScaleOutliveARestart) {
    open_appearance();
    EXPECT_TRUE(choose("Smooth first", "true")) << low_effects();
    EXPECT_TRUE(choose("Effects first", "false")) << low_effects();
    EXPECT_TRUE(eventually(
        [&] {
            auto file = preferences();
            return file.is_object() && file.as_object().if_contains("mode") &&
                   file.at("mode") == "effects";
        },
        10s))
        << json::serialize(preferences());

    // 100 % → 110 % → 125 %: the webview's own zoom narrows the page's CSS viewport.
    const double unscaled = inner_width();
    ASSERT_GT(unscaled, 0);
    ASSERT_TRUE(shell->click("Zoom in"));
    ASSERT_TRUE(shell->click("Zoom in"));
    ASSERT_TRUE(eventually(
        [&] {
            return shell->truthy("return localStorage.getItem('morvessa.uiScale') === '1.25';");
        },
        10s));
    EXPECT_TRUE(eventually([&] { return std::abs(inner_width() * 1.25 - unscaled) <= 2; }, 10s))
        << inner_width() << " of " << unscaled;
    shell->driver().screenshot(artifacts_dir() / "shell-appearance-125.png");

    shell->quit();
    shell.reset();
    start();
    EXPECT_TRUE(eventually([&] { return std::abs(inner_width() * 1.25 - unscaled) <= 2; }, 20s))
        << "the stored scale applies at start: " << inner_width() << " of " << unscaled;
    open_appearance();
    EXPECT_TRUE(eventually([&] { return checked("effects"); }, 10s)) << "the choice is kept";
    EXPECT_EQ(low_effects(), "false");
}
