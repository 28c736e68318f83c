// The updater of the real program under Xvfb: the program (the shipped one, asking the stand-in
// release server instead of the release hosts) against the stand-in daemon on a private bus. Its
// scheduled check finds a published release and opens the updater window; the window's page shows
// the release, downloads it and installs it over the AppImage the program runs as, after stopping
// the daemon, and the installed image starts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/json.hpp>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cleanup.hpp"
#include "private_bus.hpp"
#include "session.hpp"
#include "shell_page.hpp"
#include "stand_in.hpp"
#include "zq_testing/appimage.hpp"
#include "zq_testing/read_only_mount.hpp"

namespace {

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string quoted(const std::string& text) {
    return json::serialize(json::value(text));
}

// The stand-in release server in a folder of the test's home, stopped with the test.
class ReleaseServer {
  public:
    explicit ReleaseServer(const fs::path& dir) {
        fs::create_directories(dir);
        // The test run's mark, by which its final check would find a server left running.
        std::map<std::string, std::string> env;
        if (const char* run = std::getenv("ZQ_TEST_RUN_DIR")) env["ZQ_TEST_RUN_DIR"] = run;
        process_ = std::make_unique<Process>(ZQ_FAKE_RELEASE_SERVER,
                                             std::vector<std::string>{"--dir", dir.string()}, env,
                                             dir / "server-output.txt");
        const auto info_path = dir / "server.json";
        if (!eventually([&] { return fs::exists(info_path); })) return;
        try {
            auto info = json::parse(read_file(info_path));
            origin_ = std::string(info.at("origin").as_string());
            ca_file_ = std::string(info.at("caFile").as_string());
            public_key_ = std::string(info.at("publicKey").as_string());
            control_port_ = static_cast<unsigned short>(info.at("controlPort").to_number<int>());
        } catch (const std::exception&) {
            origin_.clear();
        }
    }
    bool ok() const { return !origin_.empty(); }

    // What the test program reads in place of the build's release hosts and key.
    std::map<std::string, std::string> env() const {
        return {{"ZQ_TEST_RELEASE_ORIGIN", origin_},
                {"ZQ_TEST_RELEASE_CA_FILE", ca_file_},
                {"ZQ_TEST_RELEASE_PUBKEY", public_key_}};
    }

    // POSTs to a control route; the reply's JSON, null when there was none.
    json::value control(const std::string& target, const json::value& body) {
        namespace asio = boost::asio;
        try {
            asio::io_context io;
            asio::ip::tcp::socket socket(io);
            socket.connect({asio::ip::make_address("127.0.0.1"), control_port_});
            const auto text = json::serialize(body);
            const auto request =
                "POST " + target +
                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(text.size()) +
                "\r\nConnection: close\r\n\r\n" + text;
            asio::write(socket, asio::buffer(request));
            std::string reply;
            boost::system::error_code ec;
            asio::read(socket, asio::dynamic_buffer(reply), ec);
            const auto start = reply.find("\r\n\r\n");
            if (start == std::string::npos) return nullptr;
            return json::parse(reply.substr(start + 4));
        } catch (const std::exception&) {
            return nullptr;
        }
    }

  private:
    std::unique_ptr<Process> process_;
    std::string origin_;
    std::string ca_file_;
    std::string public_key_;
    unsigned short control_port_ = 0;
};

class UpdaterProgramE2E : public ::testing::Test {
  protected:
    static fs::path program() { return bin_dir() / "zq-updater-program"; }

    void SetUp() override {
        if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
        if (auto why = StandInDaemon::missing(); !why.empty()) GTEST_SKIP() << why;
        if (system("command -v dbus-daemon >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "dbus-daemon is not installed";
        if (!fs::exists(program())) GTEST_SKIP() << "zq-updater-program is not built";
        if (!fs::exists(ZQ_FAKE_RELEASE_SERVER)) GTEST_SKIP() << "the release server is not built";

        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->ok());
        bus->use_in_this_process();  // the home's environment hands it to the program
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        client = std::make_unique<XClient>(x->display());
        ASSERT_TRUE(client->ok());
        releases = std::make_unique<ReleaseServer>(home.path() / "release-server");
        ASSERT_TRUE(releases->ok());
        daemon = std::make_unique<StandInDaemon>(home, x->display());
        ASSERT_TRUE(daemon->ok());
        ASSERT_TRUE(daemon->seed_ready());
        ASSERT_TRUE(daemon->allow_automatic_unlock());
    }

    void TearDown() override {
        // The program before the daemon and the release server it talks to (the members would go
        // in the reverse order of their declaration anyway; this keeps it visible).
        shell.reset();
        daemon.reset();
        releases.reset();
    }

    void publish(json::object release) {
        release["channel"] = "stable";
        auto reply = releases->control("/release", release);
        ASSERT_TRUE(reply.is_object() && reply.as_object().contains("packagePath"))
            << json::serialize(reply);
    }

    void launch(std::map<std::string, std::string> extra = {}) {
        for (auto& [key, value] : releases->env()) extra[key] = value;
        // The role the shipped program takes from its name: its logs go where the test reads.
        extra["ZQ_HOST_ROLE"] = "gui-host";
        std::string error;
        shell = ShellPage::launch(home, x->display(), error, extra, program());
        ASSERT_TRUE(shell) << error;
    }

    std::vector<WindowInfo> updater_windows() {
        std::vector<WindowInfo> found;
        for (const auto& w : client->windows())
            if (w.title == "Software Update") found.push_back(w);
        return found;
    }
    bool updater_window_shown() {
        auto windows = updater_windows();
        return windows.size() == 1 && windows.front().viewable;
    }

    // Leaves the session on the updater window's page.
    bool switch_to_updater() {
        auto& driver = shell->driver();
        for (const auto& handle : driver.window_handles()) {
            if (!driver.switch_to_window(handle)) continue;
            if (shell->truthy("return location.pathname.endsWith('updater.html');")) return true;
        }
        return false;
    }

    std::string phase() {
        auto value = shell->driver().execute(
            "const v = document.querySelector('[data-testid=\"updater\"]'); "
            "return v ? v.dataset.phase : '';");
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    }
    bool phase_is(const std::string& wanted, std::chrono::milliseconds timeout = 30s) {
        return eventually([&] { return phase() == wanted; }, timeout);
    }

    // Clicks the enabled button whose text is `name` on the current page.
    bool press(const std::string& name) {
        return eventually(
            [&] {
                return shell->truthy(
                    "const b = [...document.querySelectorAll('button')].find(e => "
                    "e.textContent.trim() === " +
                    quoted(name) +
                    " && !e.disabled); if (!b) return false; b.click(); return true;");
            },
            10s);
    }

    // Downloads the published release in the updater window the scheduled check opened, up to
    // "Install now".
    void download_to_ready() {
        ASSERT_TRUE(eventually([&] { return updater_window_shown(); }, 60s)) << output();
        ASSERT_TRUE(eventually([&] { return switch_to_updater(); }, 20s));
        ASSERT_TRUE(phase_is("available")) << shell->text();
        ASSERT_TRUE(press("Download Update")) << shell->text();
        ASSERT_TRUE(phase_is("ready")) << shell->text();
    }

    std::optional<pid_t> recorded_daemon() {
        try {
            auto record = json::parse(read_file(home.data_root() / ".daemon-pid"));
            return static_cast<pid_t>(record.at("pid").to_number<long long>());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // The Chinese font comes in slices fetched as text first needs them; a screenshot before they
    // arrive shows boxes for the glyphs still on their way.
    bool fonts_loaded() {
        return eventually([&] {
            auto answer = shell->page("document.fonts.ready.then(f => f.status)");
            return json::serialize(answer) == R"({"ok":"loaded"})";
        });
    }

    // Whether the test program still runs with this test's home (looked at, not stopped).
    bool program_runs() {
        // The entry whole, between the NULs that separate the entries of /proc/<pid>/environ.
        const std::string nul(1, '\0');
        const std::string entry =
            std::string(nul).append("HOME=").append(home.path().string()).append(nul);
        std::error_code ec;
        for (const auto& proc : fs::directory_iterator("/proc", ec)) {
            const auto name = proc.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const auto pid = static_cast<pid_t>(std::stol(name));
            if (!process_alive(pid) || process_executable(pid) != fs::canonical(program(), ec))
                continue;
            if ((nul + read_file(proc.path() / "environ")).find(entry) != std::string::npos)
                return true;
        }
        return false;
    }

    // Whether the program logged `message` with `text` among its fields.
    bool logged_with(const std::string& message, const std::string& text) {
        const std::string wanted = R"("message":")" + message + "\"";
        return std::ranges::any_of(home.log_lines(), [&](const std::string& line) {
            return line.find(wanted) != std::string::npos && line.find(text) != std::string::npos;
        });
    }

    std::string output() { return read_file(home.path() / "driver-output.txt"); }
    // The program's log lines about updates, for failure messages.
    std::string update_log() {
        std::string lines;
        for (const auto& line : home.log_lines())
            if (line.find("update") != std::string::npos ||
                line.find("download") != std::string::npos)
                lines += line + "\n";
        return lines;
    }

    Home home;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<XClient> client;
    std::unique_ptr<ReleaseServer> releases;
    std::unique_ptr<StandInDaemon> daemon;
    std::unique_ptr<ShellPage> shell;
};

// An AppImage the program runs as: a regular file in the test's folder (or `folder`), with the
// folder of the program as the mounted image's, as the AppImage runtime sets them. The new
// version notes in `marker` that it started.
struct AppImageStandIn {
    fs::path image;
    fs::path marker;
    std::map<std::string, std::string> env() const {
        return {{"APPIMAGE", image.string()},
                {"APPDIR", bin_dir().string()},
                {"ZQ_TEST_NEW_IMAGE_MARKER", marker.string()}};
    }
};

AppImageStandIn make_appimage(const Home& home, const fs::path& folder = {}) {
    const auto in = folder.empty() ? home.path() : folder;
    fs::create_directories(in);
    AppImageStandIn stand_in{in / "Morvessa-1.0.0.AppImage", home.path() / "new-image-started.txt"};
    std::ofstream(stand_in.image) << "the old image\n";
    fs::permissions(stand_in.image, fs::perms(0750));
    return stand_in;
}

// The new version's package: a small program of this machine, marked as a type-2 AppImage, that
// notes it was started with its arguments. Written into the test's folder; empty when the
// program is not built.
fs::path new_image_package(const Home& home) {
    const auto program = test_bin_dir() / "zq-new-image-stand-in";
    const auto bytes = read_file(program);
    if (bytes.empty()) return {};
    std::vector<std::uint8_t> package(bytes.begin(), bytes.end());
    zq_testing::mark_as_appimage(package);
    auto path = home.path() / "new-version.AppImage";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(package.data()),
               static_cast<std::streamsize>(package.size()));
    return path;
}

// A script signed with the release key, as a package a user could be sent: no program here.
std::string a_script(const fs::path& marker) {
    return "#!/bin/sh\necho started > '" + marker.string() + "'\n";
}

constexpr const char* kNotes = "## Calmer syncing\n\n- Pastes keep their formatting\n";

}  // namespace

TEST_F(UpdaterProgramE2E, OpeningTheUpdaterWindowTwiceGivesOneSoftwareUpdateWindow) {
    // No release is published: the scheduled check finds none and opens nothing of its own.
    launch();
    auto open = [&] { return shell->page("window.__zqCommands.openUpdaterWindow(null)"); };
    auto first = open();
    ASSERT_TRUE(first.as_object().contains("ok")) << json::serialize(first);
    ASSERT_TRUE(eventually([&] { return updater_window_shown(); }, 20s));
    auto second = open();
    ASSERT_TRUE(second.as_object().contains("ok")) << json::serialize(second);
    EXPECT_TRUE(eventually([&] { return home.logged("updater window already exists; focusing"); }));

    const auto windows = updater_windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows.front().viewable);
    EXPECT_EQ(windows.front().width, 520);
    EXPECT_EQ(windows.front().height, 420);

    // Nothing was found, so its page says the program is up to date.
    ASSERT_TRUE(switch_to_updater());
    EXPECT_TRUE(shell->shows_text("You're up to date!")) << shell->text();
    EXPECT_EQ(phase(), "idle");
}

// xdotool's answer on the test's display, one word per line.
std::vector<std::string> xdotool(const std::string& display, const std::string& args) {
    const auto command = "DISPLAY=" + display + " xdotool " + args + " 2>/dev/null";
    std::vector<std::string> words;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[256];
        while (fgets(line, sizeof line, out)) {
            std::string word(line);
            while (!word.empty() && (word.back() == '\n' || word.back() == ' ')) word.pop_back();
            if (!word.empty()) words.push_back(word);
        }
        pclose(out);
    }
    return words;
}

// A window manager announces itself on the root window.
bool window_manager_running(const std::string& display) {
    const auto command = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, out)) text += buffer;
        pclose(out);
    }
    return text.find("window id #") != std::string::npos;
}

TEST_F(UpdaterProgramE2E, OpeningTheUpdaterWindowAgainRestoresAndFocusesItWhenMinimised) {
    if (!fs::exists("/usr/bin/openbox") || !fs::exists("/usr/bin/xdotool") ||
        !fs::exists("/usr/bin/xprop"))
        GTEST_SKIP() << "openbox, xdotool and xprop are needed";
    // A window manager: minimising, restoring and the active window are its business.
    Process wm("/usr/bin/openbox", {"--sm-disable"}, home.env(x->display()),
               home.path() / "wm-output.txt");
    ASSERT_TRUE(eventually([&] { return window_manager_running(x->display()); }));
    launch();
    auto visible = [&] {
        return xdotool(x->display(), "search --onlyvisible --name '^Software Update$'");
    };
    ASSERT_TRUE(
        shell->page("window.__zqCommands.openUpdaterWindow(null)").as_object().contains("ok"));
    ASSERT_TRUE(eventually([&] { return visible().size() == 1; }, 20s));
    const auto window = visible().front();

    ASSERT_EQ(system(("DISPLAY=" + x->display() + " xdotool windowminimize " + window).c_str()), 0);
    ASSERT_TRUE(eventually([&] { return visible().empty(); }, 10s)) << "minimised";

    ASSERT_TRUE(
        shell->page("window.__zqCommands.openUpdaterWindow(null)").as_object().contains("ok"));
    EXPECT_TRUE(eventually([&] { return visible() == std::vector<std::string>{window}; }, 10s))
        << "the same window came back";
    EXPECT_EQ(xdotool(x->display(), "search --name '^Software Update$'").size(), 1u);
    EXPECT_TRUE(eventually(
        [&] {
            auto active = xdotool(x->display(), "getactivewindow");
            return active.size() == 1 && active.front() == window;
        },
        10s))
        << "and has the focus";
}

TEST_F(UpdaterProgramE2E, AFoundReleaseOpensTheUpdaterWindowWhichShowsAndDownloadsIt) {
    const auto appimage = make_appimage(home);
    publish({{"version", "1.1.0"}, {"notes", kNotes}, {"pub_date", "2025-01-15T08:30:00Z"}});
    launch(appimage.env());

    // The scheduled check after set-up finds 1.1.0; the notification gate opens the window.
    ASSERT_TRUE(eventually([&] { return updater_window_shown(); }, 60s)) << output();
    EXPECT_TRUE(home.logged("updater window created"));
    ASSERT_TRUE(eventually([&] { return switch_to_updater(); }, 20s));
    ASSERT_TRUE(phase_is("available")) << shell->text();
    EXPECT_TRUE(shell->shows_text("A new version of Morvessa is available!")) << shell->text();
    EXPECT_TRUE(
        shell->shows_text("Morvessa 1.1.0 is now available—you have 1.0.0. Would you like to "
                          "download it now?"))
        << shell->text();
    EXPECT_TRUE(shell->shows_text("Calmer syncing")) << shell->text();
    EXPECT_TRUE(shell->shows_text("Pastes keep their formatting")) << shell->text();
    EXPECT_TRUE(shell->truthy(
        "const notes = document.querySelector('[data-testid=\"release-notes\"]'); "
        "return !!notes && [...notes.querySelectorAll('h3')].some(h => h.textContent.trim() === "
        "'Calmer syncing') && [...notes.querySelectorAll('li')].some(i => i.textContent.trim() "
        "=== 'Pastes keep their formatting');"))
        << "the notes are rendered as markdown";
    EXPECT_TRUE(shell->driver().screenshot(artifacts_dir() / "updater-window-available.png"));

    // The manifest was fetched from the stand-in server; the release was remembered as shown.
    EXPECT_TRUE(eventually([&] {
        return read_file(home.data_root() / "last_notified_update.json").find("1.1.0") !=
               std::string::npos;
    }));

    ASSERT_TRUE(press("Download Update")) << shell->text();
    ASSERT_TRUE(phase_is("ready")) << shell->text();
    EXPECT_TRUE(shell->shows_text("Morvessa 1.1.0 has been downloaded and is ready to install."))
        << shell->text();
    EXPECT_TRUE(eventually([&] {
        return shell->truthy(
            "return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === "
            "'Install now');");
    }));
    EXPECT_TRUE(shell->driver().screenshot(artifacts_dir() / "updater-window-ready.png"));
}

TEST_F(UpdaterProgramE2E, InstallingAsAnAppImageStopsTheDaemonReplacesTheImageAndStartsIt) {
    const auto appimage = make_appimage(home);
    const auto package = new_image_package(home);
    ASSERT_FALSE(package.empty()) << "zq-new-image-stand-in is not built";
    // What a crash in the middle of an earlier install left beside the image; only it goes.
    const auto leftover = home.path() / ".Morvessa-1.0.0.AppImage.update-Ab12Cd";
    const auto unrelated = home.path() / ".Morvessa-1.0.0.AppImage.update-notes.txt";
    std::ofstream(leftover) << "half of a new image";
    std::ofstream(unrelated) << "not ours";
    publish({{"version", "1.1.0"}, {"notes", kNotes}, {"contentFile", package.string()}});
    launch(appimage.env());
    const auto daemon_pid = recorded_daemon();
    ASSERT_TRUE(daemon_pid);
    EXPECT_TRUE(eventually([&] { return !fs::exists(leftover); }, 30s)) << "swept at start";
    EXPECT_TRUE(home.logged("removed the leftover of an interrupted update install"));
    EXPECT_TRUE(fs::exists(unrelated));

    ASSERT_TRUE(eventually([&] { return updater_window_shown(); }, 60s)) << output();
    ASSERT_TRUE(eventually([&] { return switch_to_updater(); }, 20s));
    ASSERT_TRUE(phase_is("available")) << shell->text();
    // A running AppImage updates itself: the window offers the download, not the release page.
    EXPECT_EQ(json::serialize(shell->page("window.__zqCommands.getInstallKind(null)")),
              R"({"ok":"appimage"})");
    ASSERT_TRUE(press("Download Update")) << shell->text();
    ASSERT_TRUE(phase_is("ready")) << shell->text();
    ASSERT_EQ(read_file(appimage.image), "the old image\n") << "downloading installs nothing";
    ASSERT_TRUE(process_alive(*daemon_pid));
    ASSERT_TRUE(program_runs());

    ASSERT_TRUE(press("Install now"));
    // The daemon is stopped first, the image replaced keeping its mode, and the new one started
    // in place of the program, which ends.
    EXPECT_TRUE(wait_until_gone(*daemon_pid, 30s)) << "the daemon was stopped";
    ASSERT_TRUE(eventually([&] { return fs::exists(appimage.marker); }, 30s))
        << "the new image never started\n"
        << update_log();
    EXPECT_EQ(read_file(appimage.image), read_file(package));
    EXPECT_EQ(fs::status(appimage.image).permissions() & fs::perms::mask, fs::perms(0750));
    EXPECT_TRUE(read_file(appimage.marker)
                    .starts_with("started as the new image: " + appimage.image.string()))
        << read_file(appimage.marker);
    EXPECT_TRUE(home.logged("pre-update: daemon stopped"));
    EXPECT_TRUE(home.logged("update installed, restarting app"));
    EXPECT_TRUE(eventually([&] { return !program_runs(); }, 30s))
        << "the program ended for its successor";
}

// Packages that are signed but cannot run here, and an image nobody can replace: found before the
// daemon is stopped, so the program, its daemon and its image stay as they were and the window
// offers the update again.
class RefusedInstall : public UpdaterProgramE2E {
  protected:
    void install_is_refused(json::object release, const AppImageStandIn& appimage,
                            const std::string& why) {
        release["version"] = "1.1.0";
        release["notes"] = kNotes;
        publish(release);
        launch(appimage.env());
        const auto daemon_pid = recorded_daemon();
        ASSERT_TRUE(daemon_pid);
        ASSERT_NO_FATAL_FAILURE(download_to_ready());

        ASSERT_TRUE(press("Install now"));
        ASSERT_TRUE(eventually([&] { return home.logged("update cannot be installed here"); }, 30s))
            << update_log();
        EXPECT_TRUE(logged_with("update cannot be installed here", why)) << update_log();
        EXPECT_TRUE(phase_is("available")) << shell->text();
        EXPECT_FALSE(home.logged("pre-update: daemon stop complete"));
        EXPECT_TRUE(process_alive(*daemon_pid));
        EXPECT_EQ(recorded_daemon(), daemon_pid);
        EXPECT_EQ(read_file(appimage.image), "the old image\n");
        EXPECT_EQ(fs::status(appimage.image).permissions() & fs::perms::mask, fs::perms(0750));
        EXPECT_EQ(std::distance(fs::directory_iterator(appimage.image.parent_path()), {}), 1)
            << "nothing left beside the image";
        EXPECT_FALSE(fs::exists(appimage.marker));
        EXPECT_TRUE(program_runs());
    }
};

TEST_F(RefusedInstall, APackageForAnotherMachine) {
    const auto appimage = make_appimage(home, home.path() / "images");
    install_is_refused({{"machine", zq_testing::foreign_elf_machine()}, {"size", 8192}}, appimage,
                       "it is built for another architecture");
}

TEST_F(RefusedInstall, AScriptSignedWithTheReleaseKey) {
    const auto appimage = make_appimage(home, home.path() / "images");
    install_is_refused({{"content", a_script(appimage.marker)}}, appimage,
                       "it is not an ELF executable");
}

TEST_F(RefusedInstall, AnImageInAReadOnlyFolder) {
    const auto appimage = make_appimage(home, home.path() / "images");
    // Root writes through file modes; a read-only mount stops it. Only this test and the
    // processes it starts see the mount.
    zq_testing::ReadOnlyMount read_only(appimage.image.parent_path());
    if (!read_only.failure().empty()) GTEST_SKIP() << read_only.failure();
    install_is_refused({}, appimage, "Read-only file system");
}

// A package that passes every check and still does not start (an ELF header and nothing else):
// the image is replaced and the daemon stopped, but the program learns that its successor never
// ran, says so, and keeps running, reachable as the one instance.
TEST_F(UpdaterProgramE2E, ANewVersionThatDoesNotStartLeavesTheProgramRunning) {
    const auto appimage = make_appimage(home);
    publish({{"version", "1.1.0"}, {"notes", kNotes}, {"size", 8192}});
    launch(appimage.env());
    const auto daemon_pid = recorded_daemon();
    ASSERT_TRUE(daemon_pid);
    ASSERT_NO_FATAL_FAILURE(download_to_ready());

    ASSERT_TRUE(press("Install now"));
    ASSERT_TRUE(eventually([&] { return home.logged("installed update did not start"); }, 30s))
        << update_log();
    EXPECT_TRUE(logged_with("installed update did not start", "Exec format error")) << update_log();
    EXPECT_TRUE(wait_until_gone(*daemon_pid, 30s)) << "the daemon was stopped for the install";
    EXPECT_EQ(read_file(appimage.image).size(), 8192u);
    EXPECT_TRUE(phase_is("available")) << shell->text();
    EXPECT_TRUE(program_runs());
    EXPECT_FALSE(fs::exists(appimage.marker));

    // It holds the single-instance socket again: a second launch hands itself over and ends.
    auto env = home.env(x->display());
    for (const auto& [key, value] : appimage.env()) env[key] = value;
    for (const auto& [key, value] : releases->env()) env[key] = value;
    env["ZQ_HOST_ROLE"] = "gui-host";
    Process second(program(), {}, env, home.path() / "second-launch.txt");
    EXPECT_TRUE(eventually([&] { return !second.running(); }, 30s))
        << read_file(home.path() / "second-launch.txt");
    EXPECT_TRUE(program_runs());
}
TEST_F(UpdaterProgramE2E, APackageWithABadSignatureLeavesTheImageAndTheDaemonAlone) {
    const auto appimage = make_appimage(home);
    publish({{"version", "1.1.0"},
             {"notes", kNotes},
             {"contentFile", new_image_package(home).string()},
             {"badSignature", true}});
    launch(appimage.env());
    const auto daemon_pid = recorded_daemon();
    ASSERT_TRUE(daemon_pid);

    ASSERT_TRUE(eventually([&] { return updater_window_shown(); }, 60s)) << output();
    ASSERT_TRUE(eventually([&] { return switch_to_updater(); }, 20s));
    ASSERT_TRUE(phase_is("available")) << shell->text();
    ASSERT_TRUE(press("Download Update")) << shell->text();
    ASSERT_TRUE(eventually([&] { return home.logged("background download failed"); }, 30s))
        << update_log();
    // Back to the offer; nothing was written and nothing stopped.
    EXPECT_TRUE(phase_is("available")) << shell->text();
    EXPECT_TRUE(shell->truthy(
        "return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === "
        "'Download Update');"));
    EXPECT_EQ(read_file(appimage.image), "the old image\n");
    EXPECT_EQ(fs::status(appimage.image).permissions() & fs::perms::mask, fs::perms(0750));
    EXPECT_FALSE(fs::exists(appimage.marker));
    EXPECT_TRUE(process_alive(*daemon_pid));
    EXPECT_EQ(recorded_daemon(), daemon_pid);
}

TEST_F(UpdaterProgramE2E, TheUpdaterWindowAndAboutInEnglishAndChinese) {
    const auto appimage = make_appimage(home);
    publish({{"version", "1.1.0"},
             {"notes", std::string(kNotes) + "<!-- zh -->\n## 更安静的同步\n\n- 粘贴保留格式\n"}});
    launch(appimage.env());
    ASSERT_TRUE(eventually([&] { return updater_window_shown(); }, 60s)) << output();
    ASSERT_TRUE(eventually([&] { return switch_to_updater(); }, 20s));
    ASSERT_TRUE(phase_is("available")) << shell->text();
    EXPECT_TRUE(shell->shows_text("Calmer syncing")) << shell->text();
    EXPECT_FALSE(shell->shows_text("更安静的同步", 0s)) << "English notes only";
    const auto updater_handle = [&] {
        auto handles = shell->driver().window_handles();
        for (const auto& handle : handles)
            if (shell->driver().switch_to_window(handle) &&
                shell->truthy("return location.pathname.endsWith('updater.html');"))
                return handle;
        return std::string();
    }();
    ASSERT_FALSE(updater_handle.empty());

    // About in the main window, in English: its version and its check, which finds the release.
    // The quick panel's window is one of the others.
    std::string main_handle;
    for (const auto& handle : shell->driver().window_handles())
        if (handle != updater_handle && shell->driver().switch_to_window(handle) &&
            shell->truthy("return location.protocol === 'zq:' && "
                          "!location.pathname.includes('quick-panel');"))
            main_handle = handle;
    ASSERT_FALSE(main_handle.empty());
    ASSERT_TRUE(shell->driver().switch_to_window(main_handle));
    ASSERT_TRUE(shell->ready());
    ASSERT_TRUE(shell->click("Settings"));
    ASSERT_TRUE(shell->click("About"));
    ASSERT_TRUE(eventually([&] {
        return shell->truthy("return !!document.querySelector('[data-testid=\"about-section\"]');");
    }));
    EXPECT_TRUE(shell->shows_text("Version 1.0.0")) << shell->text();
    EXPECT_TRUE(shell->driver().screenshot(artifacts_dir() / "about-en-US.png"));

    // In Chinese: the daemon's setting and the pages' own choice, as the language setting saves
    // them; every page of the program shares the choice.
    auto saved =
        shell->page("window.__zqDaemon('PUT', '/settings', {general: {language: 'zh-CN'}})");
    ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
    shell->driver().execute(
        "localStorage.setItem('morvessa.language', 'zh-CN'); window.__zqReloading = true; "
        "location.reload();");
    // The reload keeps the settings page (its address), on its first category.
    ASSERT_TRUE(eventually([&] {
        return shell->truthy(
            "return window.__zqReloading === undefined && typeof window.__zqCommands === "
            "'object';");
    }));
    ASSERT_TRUE(eventually([&] {
        return shell->truthy(
            "const b = [...document.querySelectorAll('button, [role=tab], a')].find(e => "
            "e.getAttribute('aria-label') === '关于' || e.textContent.trim() === '关于'); "
            "if (!b) return false; b.click(); return true;");
    })) << shell->text();
    ASSERT_TRUE(eventually([&] {
        return shell->truthy("return !!document.querySelector('[data-testid=\"about-section\"]');");
    }));
    EXPECT_TRUE(shell->shows_text("1.0.0")) << shell->text();
    EXPECT_TRUE(fonts_loaded());
    EXPECT_TRUE(shell->driver().screenshot(artifacts_dir() / "about-zh-CN.png"));

    ASSERT_TRUE(shell->driver().switch_to_window(updater_handle));
    shell->driver().execute("location.reload();");
    EXPECT_TRUE(shell->shows_text("更安静的同步")) << shell->text();
    EXPECT_TRUE(shell->shows_text("粘贴保留格式")) << shell->text();
    EXPECT_FALSE(shell->shows_text("Calmer syncing", 0s)) << "Chinese notes only";
    ASSERT_TRUE(phase_is("available")) << shell->text();
    EXPECT_TRUE(fonts_loaded());
    EXPECT_TRUE(shell->driver().screenshot(artifacts_dir() / "updater-window-zh-CN.png"));
}

namespace {

// The dbusmenu id of the tray menu's item labelled `label`, or -1.
int menu_id(const std::string& item, const std::string& label) {
    const auto layout = output_of(
        "gdbus call --session --dest " + item +
        " --object-path /MenuBar --method com.canonical.dbusmenu.GetLayout 0 'int32 -1' '@as []' "
        "2>&1");
    const auto at = layout.find("'label': <'" + label + "'>");
    if (at == std::string::npos) return -1;
    const auto open = layout.rfind("<(", at);
    if (open == std::string::npos) return -1;
    int id = -1;
    const char* end = layout.data() + layout.size();
    if (std::from_chars(layout.data() + open + 2, end, id).ec != std::errc{}) return -1;
    return id;
}

}  // namespace

// The scheduled check at start finds nothing; a release published later is found by the tray's
// "Check for Updates…", a check the user asked for, which opens the updater window for it.
TEST_F(UpdaterProgramE2E, TheTraysCheckOpensTheUpdaterWindowForAReleaseFoundLater) {
    if (system("command -v gdbus >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdbus is not installed";
    const auto watcher_program = test_bin_dir() / "zq-fake-sni-watcher";
    if (!fs::exists(watcher_program)) GTEST_SKIP() << "the stand-in tray host is not built";
    Process watcher(watcher_program, {}, home.env(x->display()), home.path() / "watcher.txt");
    ASSERT_TRUE(eventually(
        [&] { return read_file(home.path() / "watcher.txt").find("ready") != std::string::npos; }));

    const auto appimage = make_appimage(home);
    launch(appimage.env());
    ASSERT_TRUE(eventually([&] { return home.logged("System tray initialized"); }, 30s));
    // The scheduled check ran against a server without releases (both endpoints answered 404)
    // and opened nothing.
    ASSERT_TRUE(eventually(
        [&] {
            const auto asked = json::serialize(releases->control("/requests", nullptr));
            return asked.find("\"/Morvessa/stable.json\"") != std::string::npos;
        },
        30s))
        << update_log();
    EXPECT_TRUE(updater_windows().empty());

    publish({{"version", "1.1.0"}, {"notes", kNotes}});
    std::string item;
    ASSERT_TRUE(eventually([&] { return !(item = status_item_name()).empty(); }));
    int check = -1;
    ASSERT_TRUE(eventually([&] { return (check = menu_id(item, "Check for Updates…")) > 0; }));
    output_of("gdbus call --session --dest " + item +
              " --object-path /MenuBar --method com.canonical.dbusmenu.Event " +
              std::to_string(check) + " clicked '<int32 0>' 0 2>&1");

    ASSERT_TRUE(eventually([&] { return updater_window_shown(); }, 30s)) << update_log();
    EXPECT_TRUE(home.logged("running tray-initiated update check"));
    ASSERT_TRUE(eventually([&] { return switch_to_updater(); }, 20s));
    ASSERT_TRUE(phase_is("available")) << shell->text();
    EXPECT_TRUE(shell->shows_text("Morvessa 1.1.0 is now available")) << shell->text();
    EXPECT_NE(read_file(home.data_root() / "last_notified_update.json").find("1.1.0"),
              std::string::npos);
}
