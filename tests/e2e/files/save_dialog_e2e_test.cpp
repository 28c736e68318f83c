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
#include <functional>
#include <future>
#include <optional>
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

    // Runs on the toolkit's thread and hands back what `fn` returns.
    template <class F>
    auto on_main(F fn) {
        std::promise<decltype(fn())> p;
        app_->backend().post_to_main([&] { p.set_value(fn()); });
        return p.get_future().get();
    }

    static std::string current_name() {
        gchar* name = gtk_file_chooser_get_current_name(focused_chooser());
        std::string text = name ? name : "";
        g_free(name);
        return text;
    }
    static std::string current_folder() {
        gchar* folder = gtk_file_chooser_get_current_folder(focused_chooser());
        std::string text = folder ? folder : "";
        g_free(folder);
        return text;
    }

    // Runs the log export `rounds` times in one application, one after another: `prepare` runs
    // before each round's command, `answer` answers its dialog once it is on screen with the
    // focus. The command's answers, in order.
    std::vector<Answer> export_logs(int rounds, const std::function<void(int round)>& prepare,
                                    const std::function<void(int round)>& answer) {
        auto context = std::make_shared<zq_webview::Context>();
        context->assets = std::make_shared<NoAssets>();
        auto backend = zq_webview::make_gtk_backend(context, {});
        EXPECT_TRUE(backend) << backend.error();
        if (!backend) return {};
        zq_webview::App app(std::move(backend).value());
        app_ = &app;
        app.set_context(context);
        auto runtime = std::make_shared<zq_shell::app::AsyncRuntime>(2, 2);
        app.manage(runtime);
        zq_shell::ShellAppRuntime::Core core;
        core.app_data_root = home_.path();
        core.log_dir = log_dir_;
        app.manage(std::make_shared<zq_shell::ShellAppRuntime>(core));
        const auto spec = zq_shell::commands::diagnostics::export_startup_logs_command();

        std::vector<Answer> answers;
        std::thread driver;
        int code = app.run([&](zq_webview::App& a) {
            driver = std::thread([&] {
                for (int round = 0; round < rounds; ++round) {
                    prepare(round);
                    std::promise<Answer> answered;
                    zq_webview::Invocation invocation;
                    invocation.command = spec.name;
                    invocation.window_label = "main";
                    invocation.origin = "zq://localhost";
                    invocation.responder =
                        zq_webview::Responder([&](bool ok, boost::json::value v) {
                            answered.set_value({ok, std::move(v)});
                        });
                    boost::asio::co_spawn(
                        runtime->executor(),
                        zq_shell::commands::run_command(a, std::move(invocation), spec),
                        boost::asio::detached);
                    ASSERT_TRUE(eventually([&] {
                        return on_main([] { return focused_chooser() != nullptr; });
                    })) << "no dialog with the focus";
                    answer(round);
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
        app_ = nullptr;
        return answers;
    }

    Home home_;
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<PrivateBus> bus_;
    Display* input_ = nullptr;
    fs::path target_dir_;
    fs::path log_dir_;
    zq_webview::App* app_ = nullptr;
};

TEST_F(SaveDialogE2E, TheDialogOffersTheDefaultNameTakesATypedPathAndEscapeCancels) {
    const auto typed = target_dir_ / "typed.zip";
    std::string offered_name;
    auto answers = export_logs(
        2, [](int) {},
        [&](int round) {
            if (round == 0) {
                offered_name = on_main(current_name);
                key(XK_a, true);
                type(typed.string());
                ASSERT_TRUE(eventually([&] { return on_main(current_name) == typed.string(); }))
                    << "the typed path did not arrive";
                key(XK_Return);
            } else {
                key(XK_Escape);
            }
        });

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

// The settings say the archive is saved "in Downloads": the dialog opens in the folder the
// desktop's user-dirs.dirs names for downloads, and in the home folder when it names none or one
// that is not there.
TEST_F(SaveDialogE2E, TheLogExportStartsInTheDownloadFolderElseTheHomeFolder) {
    const auto downloads = home_.path() / "Fetched files";
    fs::create_directories(downloads);
    const struct Case {
        const char* name;
        std::optional<std::string> user_dirs;  // none: no user-dirs.dirs at all
        fs::path expected;
    } cases[] = {
        // GLib keeps a folder once it has read one, even when the file later names none: the
        // cases without a download folder come first.
        {"no user-dirs.dirs", std::nullopt, home_.path()},
        {"no download entry", "XDG_MUSIC_DIR=\"$HOME/Fetched files\"\n", home_.path()},
        {"a download folder that is not there", "XDG_DOWNLOAD_DIR=\"$HOME/Gone\"\n", home_.path()},
        {"named download folder", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n", downloads},
    };
    const int rounds = static_cast<int>(std::size(cases));
    const auto user_dirs = home_.path() / "config" / "user-dirs.dirs";
    std::vector<std::string> shown;
    auto answers = export_logs(
        rounds,
        [&](int round) {
            std::error_code ignored;
            fs::remove(user_dirs, ignored);
            if (const auto& text = cases[round].user_dirs) {
                fs::create_directories(user_dirs.parent_path());
                std::ofstream(user_dirs) << *text;
            }
            // GLib reads user-dirs.dirs once per process; each case is a new reading.
            g_reload_user_special_dirs_cache();
        },
        [&](int) {
            shown.push_back(on_main(current_folder));
            key(XK_Escape);
        });
    ASSERT_EQ(answers.size(), std::size(cases));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(cases[round].name);
        EXPECT_EQ(fs::path(shown[round]), cases[round].expected);
        EXPECT_TRUE(answers[round].ok);
        EXPECT_TRUE(answers[round].value.is_null());
    }
}

}  // namespace
