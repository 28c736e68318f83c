// The window-chrome commands as the pages call them, against the real main window on the headless
// backend.

#include <gtest/gtest.h>

#include <zq_webview/context.hpp>

#include "app/main_window.hpp"
#include "content_lock/fixture.hpp"  // LogCapture
#include "harness.hpp"

namespace {

using zq_shell::app::MainWindow;
using zq_shell::testing::CommandHarness;

class WindowChromeCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logs.installed());
        auto context = std::make_shared<zq_webview::Context>();
        zq_webview::WindowDefinition main;
        main.label = "main";
        main.visible = false;
        context->windows.push_back(main);
        h.app().set_context(context);
        // No scheduler: the restoration and time-out paths stay out of the way.
        window = std::make_shared<MainWindow>(
            h.app(), nullptr, [this] { return daemon_connected; }, MainWindow::Timings{});
        h.app().manage(window);
    }

    // A main window created while the daemon was connected, whose page loaded and committed.
    void open_loaded_window() {
        daemon_connected = true;
        window->show();
        auto handle = h.app().get_window("main");
        ASSERT_TRUE(handle);
        window->on_page_load(*handle, zq_webview::PageLoadKind::Finished);
        ASSERT_FALSE(window->commit_frontend_ready(window->snapshot().generation));
    }
    bool visible() {
        h.backend().drain();  // window work runs on the main thread
        auto w = h.backend().find("main");
        return w && w->visible;
    }

    zq_shell::commands::content_lock::testing::LogCapture logs;
    CommandHarness h;
    std::shared_ptr<MainWindow> window;
    bool daemon_connected = false;
};

TEST_F(WindowChromeCommands, PresentationRevealsAWindowCreatedWithTheDaemonConnected) {
    open_loaded_window();
    EXPECT_FALSE(visible()) << "a connected window waits for its content";

    auto r = h.call("main_window_presentation_ready", {{"generation", "1"}});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null());
    EXPECT_TRUE(window->snapshot().content_presented);
    EXPECT_TRUE(visible());
    EXPECT_EQ(logs.matching({"Main window revealed with restored content", "generation"}).size(),
              1u);

    // Once revealed, a repeated report changes nothing.
    EXPECT_TRUE(h.call("main_window_presentation_ready", {{"generation", "1"}}).ok);
    EXPECT_EQ(logs.matching({"Main window revealed with restored content"}).size(), 1u);
}

TEST_F(WindowChromeCommands, PresentationFromElsewhereOrOfAnotherGenerationSucceedsAndDoesNothing) {
    open_loaded_window();
    const struct {
        const char* label;
        const char* generation;
    } ignored[] = {{"quick-panel", "1"}, {"updater", "1"}, {"main", "2"},
                   {"main", "0"},        {"main", "abc"},  {"main", "-1"}};
    for (const auto& c : ignored) {
        auto r = h.call("main_window_presentation_ready", {{"generation", c.generation}}, c.label);
        EXPECT_TRUE(r.ok) << c.label << " " << c.generation;
        EXPECT_TRUE(r.value.is_null());
    }
    EXPECT_FALSE(window->snapshot().content_presented);
    EXPECT_FALSE(visible());

    auto missing = h.call("main_window_presentation_ready", {});
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.value.is_string());
}

TEST_F(WindowChromeCommands, TrafficLightPositionIsAcceptedAndChangesNothing) {
    for (const char* label : {"main", "quick-panel", "updater"}) {
        for (const auto& args : {zq_shell::testing::args(R"({"offsetX":null,"offsetY":null})"),
                                 zq_shell::testing::args(R"({"offsetX":12.5,"offsetY":-3})"),
                                 zq_shell::testing::args("{}")}) {
            auto r = h.call("set_traffic_light_position", args, label);
            EXPECT_TRUE(r.ok) << label;
            EXPECT_TRUE(r.value.is_null()) << label;
        }
    }
    auto wrong =
        h.call("set_traffic_light_position", zq_shell::testing::args(R"({"offsetX":"1"})"));
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.value.is_string());
}

}  // namespace
