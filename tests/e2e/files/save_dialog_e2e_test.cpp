// The log export's save dialog as a user meets it: GTK's own dialog on a private X server, the
// default name already filled in, a path typed on the keyboard (XTest), and Escape.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json.hpp>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <zq_webview/context.hpp>
#include <zq_webview/gtk.hpp>
#include <zq_webview/main_thread.hpp>

#include "app/async_runtime.hpp"
#include "commands/diagnostics.hpp"
#include "commands/invocation.hpp"
#include "private_bus.hpp"
#include "runtime.hpp"
#include "session.hpp"

// clang-format off
#include <X11/Xlib.h>  // after our headers: Xlib defines Status
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

namespace fs = std::filesystem;
using namespace zq_e2e;

class NoAssets : public zq_webview::AssetSource {
  public:
    std::optional<std::string> get(std::string_view) const override { return std::string(); }
};

struct Answer {
    bool ok = false;
    boost::json::value value;
};

// The file chooser among the application's windows, once it is on screen and has the focus.
GtkFileChooser* focused_chooser() {
    GList* windows = gtk_window_list_toplevels();
    GtkFileChooser* found = nullptr;
    for (GList* w = windows; w; w = w->next) {
        auto* window = GTK_WINDOW(w->data);
        if (GTK_IS_FILE_CHOOSER(window) && gtk_widget_get_mapped(GTK_WIDGET(window))) {
            if (!gtk_window_is_active(window))
                gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(window)), GDK_CURRENT_TIME);
            else
                found = GTK_FILE_CHOOSER(window);
        }
    }
    g_list_free(windows);
    return found;
}

class SaveDialogE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
        if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no dbus-daemon";
        x_ = std::make_unique<Xvfb>();
        ASSERT_TRUE(x_->ok());
        bus_ = std::make_unique<PrivateBus>();  // no desktop portal: GTK shows its own dialog
        ASSERT_TRUE(bus_->ok());
        setenv("DISPLAY", x_->display().c_str(), 1);
        bus_->use_in_this_process();
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_.path() / "share").c_str(), 1);
        unsetenv("GTK_USE_PORTAL");
        // Nothing on the private bus to start on the dialog's behalf (accessibility, remote
        // file systems, settings): each would hold up the toolkit's thread.
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GTK_A11Y", "none", 1);
        setenv("GIO_USE_VFS", "local", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        input_ = XOpenDisplay(x_->display().c_str());
        ASSERT_NE(input_, nullptr);

        // Digits and lower case only: what the typing below can spell.
        target_dir_ = fs::path("/tmp") / ("zqdialog" + std::to_string(::getpid()));
        fs::create_directories(target_dir_);
        log_dir_ = home_.path() / "logs";
        fs::create_directories(log_dir_);
        std::ofstream(log_dir_ / "morvessa-gui.json.2025-01-01") << "{\"line\":1}\n";
    }
    void TearDown() override {
        if (input_) XCloseDisplay(input_);
        std::error_code ignored;
        fs::remove_all(target_dir_, ignored);
    }

    void key(KeySym sym, bool ctrl = false) {
        const KeyCode control = XKeysymToKeycode(input_, XK_Control_L);
        if (ctrl) XTestFakeKeyEvent(input_, control, True, 0);
        const KeyCode code = XKeysymToKeycode(input_, sym);
        XTestFakeKeyEvent(input_, code, True, 0);
        XTestFakeKeyEvent(input_, code, False, 0);
        if (ctrl) XTestFakeKeyEvent(input_, control, False, 0);
        XSync(input_, False);
    }
    void type(const std::string& text) {
        for (char c : text) {
            std::string name(1, c);
            if (c == '/') name = "slash";
            if (c == '.') name = "period";
            key(XStringToKeysym(name.c_str()));
        }
    }

    Home home_;
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<PrivateBus> bus_;
    Display* input_ = nullptr;
    fs::path target_dir_;
    fs::path log_dir_;
};

TEST_F(SaveDialogE2E, TheDialogOffersTheDefaultNameTakesATypedPathAndEscapeCancels) {
    auto context = std::make_shared<zq_webview::Context>();
    context->assets = std::make_shared<NoAssets>();
    auto backend = zq_webview::make_gtk_backend(context, {});
    ASSERT_TRUE(backend) << backend.error();
    zq_webview::App app(std::move(backend).value());
    app.set_context(context);
    auto runtime = std::make_shared<zq_shell::app::AsyncRuntime>(2, 2);
    app.manage(runtime);
    zq_shell::ShellAppRuntime::Core core;
    core.app_data_root = home_.path();
    core.log_dir = log_dir_;
    app.manage(std::make_shared<zq_shell::ShellAppRuntime>(core));
    const auto spec = zq_shell::commands::diagnostics::export_startup_logs_command();
    const auto typed = target_dir_ / "typed.zip";

    std::string offered_name;
    std::vector<Answer> answers;
    std::thread driver;
    int code = app.run([&](zq_webview::App& a) {
        driver = std::thread([&] {
            auto& b = a.backend();
            for (int round = 0; round < 2; ++round) {
                std::promise<Answer> answered;
                zq_webview::Invocation invocation;
                invocation.command = spec.name;
                invocation.window_label = "main";
                invocation.origin = "zq://localhost";
                invocation.responder = zq_webview::Responder([&](bool ok, boost::json::value v) {
                    answered.set_value({ok, std::move(v)});
                });
                boost::asio::co_spawn(
                    runtime->executor(),
                    zq_shell::commands::run_command(a, std::move(invocation), spec),
                    boost::asio::detached);
                auto on_main = [&](auto fn) {
                    std::promise<decltype(fn())> p;
                    b.post_to_main([&] { p.set_value(fn()); });
                    return p.get_future().get();
                };
                ASSERT_TRUE(eventually([&] {
                    return on_main([] { return focused_chooser() != nullptr; });
                })) << "no dialog with the focus";
                if (round == 0) {
                    offered_name = on_main([] {
                        gchar* name = gtk_file_chooser_get_current_name(focused_chooser());
                        std::string text = name ? name : "";
                        g_free(name);
                        return text;
                    });
                    key(XK_a, true);
                    type(typed.string());
                    ASSERT_TRUE(eventually([&] {
                        return on_main([] {
                                   gchar* name =
                                       gtk_file_chooser_get_current_name(focused_chooser());
                                   std::string text = name ? name : "";
                                   g_free(name);
                                   return text;
                               }) == typed.string();
                    })) << "the typed path did not arrive";
                    key(XK_Return);
                } else {
                    key(XK_Escape);
                }
                auto future = answered.get_future();
                ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
                answers.push_back(future.get());
            }
        });
        std::thread([&a, &driver] {
            driver.join();
            a.backend().post_to_main([&a] { a.request_exit(0); });
        }).detach();
    });
    EXPECT_EQ(code, 0);
    runtime->stop();

    EXPECT_TRUE(std::regex_match(offered_name, std::regex(R"(morvessa-logs-\d{8}-\d{6}\.zip)")))
        << offered_name;
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].ok) << answers[0].value;
    EXPECT_EQ(answers[0].value, boost::json::value(typed.string()));
    EXPECT_TRUE(fs::exists(typed));
    EXPECT_GT(fs::file_size(typed), 0u);
    EXPECT_TRUE(answers[1].ok);
    EXPECT_TRUE(answers[1].value.is_null());
}

}  // namespace
