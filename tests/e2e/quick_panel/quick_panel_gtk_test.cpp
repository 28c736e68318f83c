// The quick panel as the shell runs it: the real GTK window, the session's own X11 facilities and
// the shell's start-up steps, on a private X server with openbox. The page's half of the show
// protocol is played by the test (it finalises once the show was prepared).

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <zq_observability/pipeline.hpp>
#include <zq_testing/eventually.hpp>
#include <zq_testing/log_capture.hpp>
#include <zq_webview/backend.hpp>
#include <zq_webview/context.hpp>
#include <zq_webview/gtk.hpp>

#include "app/async_runtime.hpp"
#include "commands/invocation.hpp"
#include "commands/settings.hpp"
#include "quick_panel/quick_panel.hpp"

// clang-format off
#include "quick_panel_harness.hpp"  // after our headers: Xlib defines Status
// clang-format on

namespace {

using namespace std::chrono_literals;
namespace qp = zq_shell::quick_panel;

class NoAssets : public zq_webview::AssetSource {
  public:
    std::optional<std::string> get(std::string_view) const override {
        return std::string("<!doctype html><html><body></body></html>");
    }
};

// A page that tells the shell each time it has loaded.
class ReportingPage : public zq_webview::AssetSource {
  public:
    std::optional<std::string> get(std::string_view) const override {
        return std::string(
            "<!doctype html><html><body><script>window.__ZQ_IPC__.postMessage("
            "JSON.stringify({cmd: 'loaded', args: {}}));</script></body></html>");
    }
};

// The web content processes WebKit runs for this test program.
std::size_t web_processes() {
    namespace fs = std::filesystem;
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("PPid:", 0) == 0)
                children.emplace(std::stoi(line.substr(5)), std::stoi(name));
    }
    std::vector<pid_t> tree{getpid()};
    std::size_t count = 0;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto [from, to] = children.equal_range(tree[i]);
        for (auto it = from; it != to; ++it) {
            tree.push_back(it->second);
            std::error_code ec;
            auto exe = fs::read_symlink("/proc/" + std::to_string(it->second) + "/exe", ec);
            if (!ec && exe.filename() == "WebKitWebProcess") ++count;
        }
    }
    return count;
}

using zq_testing::eventually;

class QuickPanelShellX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        session_ = &zq_test::shared_xvfb(error);
        if (!error.empty()) GTEST_SKIP() << error;
        static std::string wm = zq_test::start_window_manager(*session_);
        if (wm == "openbox is not installed") GTEST_SKIP() << wm;
        ASSERT_EQ(wm, "");
        for (const auto& entry : session_->private_env()) {
            auto eq = entry.find('=');
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        setenv("GDK_BACKEND", "x11", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        unsetenv("WAYLAND_DISPLAY");
        input_ = XOpenDisplay(session_->display().c_str());
        ASSERT_TRUE(input_);
    }
    void TearDown() override {
        if (input_) XCloseDisplay(input_);
    }

    // Runs `fn` on the GTK thread and waits for its answer.
    template <class F>
    auto on_main(zq_webview::App& app, F fn) {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<std::promise<R>>();
        auto answer = promise->get_future();
        app.backend().post_to_main([promise, fn]() mutable {
            if constexpr (std::is_void_v<R>) {
                fn();
                promise->set_value();
            } else {
                promise->set_value(fn());
            }
        });
        EXPECT_EQ(answer.wait_for(10s), std::future_status::ready);
        return answer.get();
    }

    zq_test::XvfbSession* session_ = nullptr;
    Display* input_ = nullptr;
    zq_testing::LogCapture logs_{"debug"};
};

TEST_F(QuickPanelShellX11, CtrlAltVShowsThePanelAndPastingReachesThePreviousApp) {
    zq_test::TargetApp target;
    ASSERT_EQ(target.start(*session_, "pasted by the quick panel"), "");

    auto context = std::make_shared<zq_webview::Context>();
    context->product_name = "Morvessa";
    context->assets = std::make_shared<NoAssets>();
    auto backend = zq_webview::make_gtk_backend(context, {});
    ASSERT_TRUE(backend) << backend.error();
    zq_webview::App app(std::move(backend).value());
    app.set_context(context);
    auto runtime = std::make_shared<zq_shell::app::AsyncRuntime>(2, 2);
    app.manage(runtime);
    zq_webview::Handlers handlers;
    handlers.window_event = [](zq_webview::App& a, zq_webview::Window& w,
                               const zq_webview::WindowEvent& e) {
        qp::handle_quick_panel_window_event(a, w, e);
    };
    app.set_handlers(std::move(handlers));

    auto platform = qp::open_desktop_quick_panel_platform();
    ASSERT_TRUE(platform.x11_session);
    auto focus = platform.focus;
    qp::install_quick_panel_state(app, std::move(platform));

    std::thread driver([&] {
        // The shell's set-up has run once the panel window exists.
        ASSERT_TRUE(eventually([&] {
            return on_main(app, [&] { return app.get_window("quick-panel").has_value(); });
        }));
        ASSERT_TRUE(focus->activate(target.xid()));

        // Near the top-left corner with the centred placement: the middle of the monitor.
        XWarpPointer(input_, None, DefaultRootWindow(input_), 0, 0, 0, 0, 3, 3);
        XSync(input_, False);
        zq_test::press_chord(input_, {XK_Control_L, XK_Alt_L, XK_v});
        ASSERT_TRUE(
            eventually([&] { return logs_.count("Preparing quick panel window position"); }));
        // The page's answer to the prepared show.
        on_main(app, [&] { qp::show_and_focus_quick_panel(app); });
        // The activation succeeded within the call: the window manager had the map request
        // before the focus facility began to wait for the window to appear.
        EXPECT_EQ(logs_.count("Activated window via AttachThreadInput"), 1u);

        std::optional<zq_platform::NativeWindow> panel;
        ASSERT_TRUE(eventually([&] {
            panel = on_main(app, [&] {
                auto window = app.get_window("quick-panel");
                return window ? window->native_id() : std::nullopt;
            });
            return panel && focus->foreground_window() == panel;
        })) << "the panel window was not found in front";
        XWindowAttributes attributes{};
        Window child = 0;
        int x = 0;
        int y = 0;
        EXPECT_TRUE(eventually([&] {
            XGetWindowAttributes(input_, *panel, &attributes);
            XTranslateCoordinates(input_, *panel, DefaultRootWindow(input_), 0, 0, &x, &y, &child);
            // Placed at (764, 314); Xvfb has no compositing manager, so the window is the
            // opaque card alone, 16 pixels inside the translucent panel's corner.
            return attributes.map_state == IsViewable && x == 764 + 16 && y == 314 + 16;
        })) << x
            << "," << y;

        // The page has had the entry put on the clipboard; the paste goes to the target.
        auto run = qp::blocking_main_thread_runner(app);
        auto pasted = run([&] { return qp::send_paste_keystrokes(app); });
        ASSERT_TRUE(pasted);
        EXPECT_TRUE(*pasted) << (*pasted ? "" : pasted->error());
        EXPECT_TRUE(target.wait_text("pasted by the quick panel")) << target.text();
        EXPECT_EQ(focus->foreground_window(), target.xid());
        EXPECT_FALSE(on_main(app, [&] { return app.get_window("quick-panel")->is_visible(); }));

        auto again = run([&] { return qp::send_paste_keystrokes(app); });
        ASSERT_TRUE(again);
        ASSERT_FALSE(*again);
        EXPECT_EQ(again->error(), "No previous foreground window captured");
    });

    const int code = app.run([&](zq_webview::App& a) {
        qp::initialize_quick_panel_controller(a, true);
        qp::register_quick_panel_shortcuts(a, {});
        qp::pre_create_quick_panel(a);
        (void)a.state<qp::QuickPanelToggleController>()->mark_frontend_ready();
        // Ends the loop once the driver is done.
        std::thread([&a, &driver] {
            driver.join();
            a.backend().post_to_main([&a] { a.request_exit(0); });
        }).detach();
    });
    EXPECT_EQ(code, 0);
    qp::stop_double_tap_monitor(app);
    runtime->stop();
}

TEST_F(QuickPanelShellX11, ThePanelSharesTheMainWindowsWebProcessAndOutlivesTheMainWindow) {
    auto context = std::make_shared<zq_webview::Context>();
    context->assets = std::make_shared<ReportingPage>();
    auto backend = zq_webview::make_gtk_backend(context, {});
    ASSERT_TRUE(backend) << backend.error();
    zq_webview::App app(std::move(backend).value());
    app.set_context(context);
    auto runtime = std::make_shared<zq_shell::app::AsyncRuntime>(2, 2);
    app.manage(runtime);
    std::mutex mutex;
    std::multiset<std::string> loaded;  // labels of the windows whose page reported
    auto loads = [&](const std::string& label) {
        std::lock_guard lock(mutex);
        return loaded.count(label);
    };
    zq_webview::Handlers handlers;
    handlers.command = [&](zq_webview::App&, zq_webview::Invocation invocation) {
        {
            std::lock_guard lock(mutex);
            loaded.insert(invocation.window_label);
        }
        invocation.responder.resolve(nullptr);
    };
    app.set_handlers(std::move(handlers));
    qp::install_quick_panel_state(app, qp::open_desktop_quick_panel_platform());

    std::thread driver([&] {
        ASSERT_TRUE(eventually([&] { return loads("main") == 1 && loads("quick-panel") == 1; }));
        EXPECT_EQ(web_processes(), 1u);
        // The main window closes; the panel's page keeps its process and loads again.
        on_main(app, [&] { app.get_window("main")->destroy(); });
        on_main(app, [&] { app.get_window("quick-panel")->eval("location.reload();"); });
        EXPECT_TRUE(eventually([&] { return loads("quick-panel") == 2; }));
        EXPECT_EQ(web_processes(), 1u);
    });

    const int code = app.run([&](zq_webview::App& a) {
        zq_webview::WindowDefinition main;
        main.label = "main";
        main.url = "index.html";
        main.visible = false;
        ASSERT_TRUE(a.create_window(main));
        qp::pre_create_quick_panel(a);
        std::thread([&a, &driver] {
            driver.join();
            a.backend().post_to_main([&a] { a.request_exit(0); });
        }).detach();
    });
    EXPECT_EQ(code, 0);
    runtime->stop();
}

TEST_F(QuickPanelShellX11, CancelledFolderPickerAnswersNull) {
    auto context = std::make_shared<zq_webview::Context>();
    context->assets = std::make_shared<NoAssets>();
    auto backend = zq_webview::make_gtk_backend(context, {});
    ASSERT_TRUE(backend) << backend.error();
    zq_webview::App app(std::move(backend).value());
    app.set_context(context);
    auto runtime = std::make_shared<zq_shell::app::AsyncRuntime>(2, 2);
    app.manage(runtime);

    auto spec = zq_shell::commands::settings::pick_directory_command();
    std::promise<std::pair<bool, boost::json::value>> answered;
    auto answer = answered.get_future();

    std::thread driver([&] {
        zq_webview::Invocation invocation;
        invocation.command = spec.name;
        invocation.window_label = "main";
        invocation.origin = "zq://localhost";
        invocation.responder = zq_webview::Responder([&](bool ok, boost::json::value payload) {
            answered.set_value({ok, std::move(payload)});
        });
        auto done = boost::asio::co_spawn(
            runtime->executor(), zq_shell::commands::run_command(app, std::move(invocation), spec),
            boost::asio::use_future);
        // The only window of this application is the dialog.
        EXPECT_TRUE(eventually([&] {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            bool viewable = false;
            if (XQueryTree(input_, DefaultRootWindow(input_), &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !viewable; ++i) {
                    XWindowAttributes a{};
                    viewable = XGetWindowAttributes(input_, children[i], &a) &&
                               a.map_state == IsViewable && a.width > 100;
                }
                if (children) XFree(children);
            }
            return viewable;
        })) << "no dialog appeared";
        // Escape until the dialog has taken it and closed.
        const KeyCode escape = XKeysymToKeycode(input_, XK_Escape);
        EXPECT_TRUE(eventually([&] {
            XTestFakeKeyEvent(input_, escape, True, 0);
            XTestFakeKeyEvent(input_, escape, False, 0);
            XSync(input_, False);
            return answer.wait_for(100ms) == std::future_status::ready;
        }));
        done.wait();
        app.backend().post_to_main([&app] { app.request_exit(0); });
    });
    EXPECT_EQ(app.run([](zq_webview::App&) {}), 0);
    driver.join();
    runtime->stop();
    ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
    auto [ok, payload] = answer.get();
    EXPECT_TRUE(ok) << boost::json::serialize(payload);
    EXPECT_TRUE(payload.is_null()) << boost::json::serialize(payload);
}

}  // namespace
