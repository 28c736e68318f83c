#include "session.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <zq_testing/eventually.hpp>

#include "cleanup.hpp"

namespace zq_e2e {

namespace fs = std::filesystem;

bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
    // The shell is another process: checking it every 50 ms is plenty and keeps Xvfb quiet.
    return zq_testing::eventually(ready, timeout, 50ms);
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

fs::path bin_dir() {
    const char* dir = std::getenv("ZQ_BIN_DIR");
    return dir ? fs::path(dir) : fs::path(ZQ_E2E_BIN_DIR);
}

fs::path artifacts_dir() {
    const char* dir = std::getenv("ZQ_ARTIFACTS");
    fs::path path = dir ? fs::path(dir) : fs::path(ZQ_E2E_ARTIFACTS);
    fs::create_directories(path);
    return path;
}

Xvfb::Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // A test program that is killed takes its X server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
               "tcp", "-nolisten", "unix", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    // Xvfb writes the display number once it accepts connections.
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

Process::Process(const fs::path& program, std::vector<std::string> args,
                 std::map<std::string, std::string> env, const fs::path& output) {
    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);
        // Ctrl-C is every program's way out here; for the shell it is the full quit, which stops
        // the daemon it started.
        prctl(PR_SET_PDEATHSIG, SIGINT);
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<std::string> envs;
        envs.reserve(env.size());
        for (auto& [k, v] : env) envs.push_back(std::string(k).append("=").append(v));
        std::vector<char*> envp;
        envp.reserve(envs.size() + 1);
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argv_s{program.string()};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        argv.reserve(argv_s.size() + 1);
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    program_ = program.filename().string();
    track_process(pid_, true);
}

Process::~Process() {
    if (pid_ > 0 && !status_) {
        // The shell's full quit (Ctrl-C) stops the daemon it spawned; a shell that hangs is killed.
        kill(pid_, SIGINT);
        if (!wait(20s)) {
            // A note on stderr; if even that fails, the kill below goes ahead all the same.
            (void)std::fprintf(stderr, "[cleanup] %s did not end on Ctrl-C; killing it\n",
                               program_.c_str());
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Helpers left in its process group (a browser's web processes).
    if (pid_ > 0) kill(-pid_, SIGKILL);
    untrack_process(pid_);
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    if (status_) return status_;
    eventually(
        [&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            return false;
        },
        timeout);
    return status_;
}

bool Process::running() {
    return !wait(0ms);
}
void Process::signal(int sig) {
    if (pid_ > 0 && !status_) kill(pid_, sig);
}

Home::Home() : folder_("zq-e2e"), root_(folder_.path()) {
    fs::create_directories(root_ / ".local/share");
    fs::create_directories(root_ / ".config");
    fs::create_directories(root_ / ".cache");
    track_home(root_);
}

Home::~Home() {
    // Before the folder goes (with `folder_`): whatever still runs with this home (a daemon a shell
    // spawned, a shell a driver started) is stopped, and the logs are kept for the run's final
    // scan.
    stop_everything_of_home(root_);
    keep_logs_for_scan(root_, test_label());
    untrack_home(root_);
}

fs::path Home::data_root() const {
    return root_ / ".local/share/app.morvessa.desktop";
}

std::map<std::string, std::string> Home::env(const std::string& display) const {
    std::map<std::string, std::string> env{
        {"HOME", root_.string()},
        {"XDG_DATA_HOME", (root_ / ".local/share").string()},
        {"XDG_CONFIG_HOME", (root_ / ".config").string()},
        {"XDG_CACHE_HOME", (root_ / ".cache").string()},
        {"DISPLAY", display},
        {"PATH", "/usr/bin:/bin"},
        {"LANG", "C.UTF-8"},
        {"ZQ_LOG_PROFILE", "dev"},
    };
    // Share the test's session bus (if any) so the tray and notifications have their fakes.
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        env["DBUS_SESSION_BUS_ADDRESS"] = bus;
    // The test run's mark: its final check finds whatever of the run still runs, and the stand-in
    // daemon notes the tokens it hands out there.
    if (const char* run = std::getenv("ZQ_TEST_RUN_DIR")) env["ZQ_TEST_RUN_DIR"] = run;
    return env;
}

std::vector<std::string> Home::log_lines() const {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const auto name = it->path().filename().string();
        if (it->is_regular_file() && name.rfind("morvessa-gui.json", 0) == 0) {
            std::ifstream in(it->path());
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
    }
    return lines;
}

bool Home::logged(const std::string& message) const {
    const std::string wanted = R"("message":")" + message + "\"";
    return std::ranges::any_of(log_lines(), [&](const std::string& line) {
        return line.find(wanted) != std::string::npos;
    });
}

bool shaped_to_nothing(void* display, unsigned long window) {
    int count = 0;
    int ordering = 0;
    // An unshaped window answers its own rectangle; one that is gone answers nothing too.
    XRectangle* rectangles = XShapeGetRectangles(static_cast<Display*>(display), window,
                                                 ShapeBounding, &count, &ordering);
    if (rectangles) XFree(rectangles);
    return count == 0;
}

XClient::XClient(const std::string& display) {
    // Windows come and go while we look at them; a BadWindow must not end the test program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    display_ = XOpenDisplay(display.c_str());
}
XClient::~XClient() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::vector<WindowInfo> XClient::windows() {
    std::vector<WindowInfo> out;
    auto* d = static_cast<Display*>(display_);
    if (!d) return out;
    Window root_return;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &count)) return out;
    for (unsigned i = 0; i < count; ++i) {
        WindowInfo info;
        info.id = children[i];
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            info.title = name;
            XFree(name);
        }
        XWindowAttributes attrs;
        if (XGetWindowAttributes(d, children[i], &attrs)) {
            info.viewable = attrs.map_state == IsViewable && !shaped_to_nothing(d, children[i]);
            info.width = attrs.width;
            info.height = attrs.height;
            info.x = attrs.x;
            info.y = attrs.y;
        }
        out.push_back(info);
    }
    if (children) XFree(children);
    return out;
}

std::optional<WindowInfo> XClient::find(const std::string& title) {
    for (auto& w : windows())
        if (w.title == title && w.width > 1) return w;
    return std::nullopt;
}

std::optional<WindowInfo> XClient::shown(const std::string& title) {
    auto w = find(title);
    if (w && w->viewable) return w;
    return std::nullopt;
}

unsigned long XClient::root() const {
    auto* d = static_cast<Display*>(display_);
    return d ? DefaultRootWindow(d) : 0;
}

void XClient::raise(unsigned long window) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return;
    XRaiseWindow(d, window);
    XSync(d, False);
}

size_t XClient::distinct_colours(unsigned long window, const fs::path& save_as) {
    auto* d = static_cast<Display*>(display_);
    XWindowAttributes attrs;
    if (!d || !XGetWindowAttributes(d, window, &attrs)) return 0;
    XImage* image = XGetImage(d, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) return 0;
    std::set<unsigned long> colours;
    std::ofstream ppm(save_as, std::ios::binary);
    ppm << "P6\n" << attrs.width << " " << attrs.height << "\n255\n";
    for (int y = 0; y < attrs.height; ++y) {
        for (int x = 0; x < attrs.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            colours.insert(p);
            const char rgb[3] = {static_cast<char>((p >> 16) & 0xff),
                                 static_cast<char>((p >> 8) & 0xff), static_cast<char>(p & 0xff)};
            ppm.write(rgb, 3);
        }
    }
    XDestroyImage(image);
    ppm.close();
    if (system("command -v convert >/dev/null 2>&1") == 0) {
        auto png = fs::path(save_as).replace_extension(".png");
        std::string cmd = "convert '" + save_as.string() + "' '" + png.string() + "' 2>/dev/null";
        if (system(cmd.c_str()) == 0) fs::remove(save_as);
    }
    return colours.size();
}

}  // namespace zq_e2e

namespace zq_e2e {

void request_close(const std::string& display_name, unsigned long window) {
    Display* d = XOpenDisplay(display_name.c_str());
    if (!d) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XFlush(d);
    XCloseDisplay(d);
}

std::filesystem::path test_bin_dir() {
    const char* dir = std::getenv("ZQ_TEST_BIN_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(ZQ_E2E_TEST_BIN_DIR);
}

}  // namespace zq_e2e
