// The shell against the floor (a bare GTK + WebKitGTK window, bench-floor), alternating in one run
// on one private X server: every sample of one gets a sample of the other beside it, so a busy
// machine weighs on both alike. Each run has a fresh HOME and a private session bus (its
// accessibility bus and every other service it started are stopped with it); the first run of
// each program is a warm-up and is not counted.
//
//   bench-shell-vs-floor [--runs N] [--idle-seconds S] [--panel-presses K] [--roundtrips R]
//   (R: calls per timed batch of round trips, 50 by default)
//   (ZQ_BIN_DIR: where morvessa and dezuvov are, default ./bin; bench-floor and the target
//    program are found beside this program and in ../tests)
//
// Figures: start → window revealed (the daemon running, and the shell spawning it) and → its page
// drawn on screen (read from the screen: more than a flat background), and what the first visible
// frame showed (black, empty or the page); idle RSS and PSS of the process tree 5 s after the page
// is on screen (the daemon apart), and its PSS by program; idle CPU and context switches per
// minute, all and voluntary ones (the tree's own wake-ups, preemptions apart), the latter by
// program too; page → native round trip (both pages timed alike, through WebKit's
// WebDriver); under openbox, Ctrl+Alt+V → quick panel on screen with its rows drawn (its first
// show since start apart, then later shows, read from the screen) and → mapped and focused, the
// latter also without a window manager; Enter in the panel → text in the target window; second
// launch → closed main window visible again. Medians, spreads (min–max) and ratios shell/floor
// are printed at the end.
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "cleanup.hpp"
#include "panel_rig.hpp"
#include "screen_frames.hpp"
#include "session.hpp"
#include "webdriver.hpp"

// clang-format off
#include <X11/Xatom.h>  // last: Xlib defines None, Status and Bool
#include <X11/Xlib.h>
#include <X11/Xutil.h>  // after Xlib: XGetPixel, XDestroyImage
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

using namespace zq_e2e;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- Processes

std::vector<pid_t> all_pids() {
    std::vector<pid_t> out;
    for (auto& entry : fs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            out.push_back(std::stoi(name));
    }
    return out;
}

pid_t parent_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("PPid:", 0) == 0) return std::stoi(line.substr(5));
    return -1;
}

std::string exe_name(pid_t pid) {
    std::error_code ec;
    auto target = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return ec ? std::string() : target.filename().string();
}

// `root` and everything below it.
std::vector<pid_t> tree_of(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    for (pid_t pid : all_pids()) children.emplace(parent_of(pid), pid);
    std::vector<pid_t> out{root};
    for (size_t i = 0; i < out.size(); ++i) {
        auto [from, to] = children.equal_range(out[i]);
        for (auto it = from; it != to; ++it) out.push_back(it->second);
    }
    return out;
}

// Stops `root` and everything below it: SIGTERM, a grace period, then SIGKILL.
void stop_tree(pid_t root) {
    if (root <= 0) return;
    auto pids = tree_of(root);
    for (pid_t pid : pids) kill(pid, SIGTERM);
    eventually([&] { return std::ranges::none_of(pids, process_alive); }, 3s);
    for (pid_t pid : pids)
        if (process_alive(pid)) kill(pid, SIGKILL);
    waitpid(root, nullptr, WNOHANG);
}

struct Memory {
    long rss_kb = 0, pss_kb = 0;
};

// Summed over the tree, and by program (the web process apart from the program that started it);
// the stand-in daemon is not the shell's memory.
struct TreeMemory {
    Memory total;
    std::map<std::string, Memory> by_program;
};

TreeMemory memory_of_tree(pid_t root) {
    TreeMemory tree;
    for (pid_t pid : tree_of(root)) {
        const auto name = exe_name(pid);
        if (name == "dezuvov") continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        auto& program = tree.by_program[name];
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string key;
            long value = 0;
            fields >> key >> value;
            if (key == "Rss:") program.rss_kb += value;
            if (key == "Pss:") program.pss_kb += value;
        }
        tree.total.rss_kb += program.rss_kb;
        tree.total.pss_kb += program.pss_kb;
    }
    return tree;
}

// Per thread: user + system time in clock ticks, and context switches: voluntary ones (the thread
// went to sleep: a wake-up of its own) apart from involuntary ones (it was preempted, which on a
// busy machine says more about the machine than about the program). Threads are compared by id:
// one that ended between two counts takes its totals with it.
struct ThreadCount {
    long ticks = 0;
    long voluntary = 0;
    long involuntary = 0;
};

struct CpuCount {
    std::map<std::string, ThreadCount> threads;
    std::map<std::string, std::string> program_of;  // thread id → program
    std::map<std::string, std::string> name_of;     // thread id → thread name
};

struct CpuDelta {
    double ticks = 0;
    double voluntary = 0;
    double involuntary = 0;
    std::map<std::string, double> voluntary_by_program;
};

CpuDelta cpu_delta(const CpuCount& before, const CpuCount& after) {
    CpuDelta d;
    for (const auto& [id, now] : after.threads) {
        auto it = before.threads.find(id);
        const auto then = it == before.threads.end() ? ThreadCount{} : it->second;
        const auto voluntary = static_cast<double>(std::max(0L, now.voluntary - then.voluntary));
        d.ticks += static_cast<double>(std::max(0L, now.ticks - then.ticks));
        d.voluntary += voluntary;
        d.involuntary += static_cast<double>(std::max(0L, now.involuntary - then.involuntary));
        d.voluntary_by_program[after.program_of.at(id)] += voluntary;
    }
    return d;
}

CpuCount cpu_of_tree(pid_t root) {
    CpuCount total;
    for (pid_t pid : tree_of(root)) {
        const auto program = exe_name(pid);
        if (program == "dezuvov") continue;
        const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
        std::error_code ec;
        for (auto it = fs::directory_iterator(tasks, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            std::ifstream stat(it->path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            auto close = text.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            const auto id = it->path().filename().string();
            total.program_of[id] = program;
            std::ifstream comm(it->path() / "comm");
            std::getline(comm, total.name_of[id]);
            auto& counts = total.threads[id];
            // After the name: state is field 3; utime and stime are fields 14 and 15.
            for (int i = 3; i <= 15 && fields >> field; ++i)
                if (i == 14 || i == 15) counts.ticks += std::stol(field);
            std::ifstream status(it->path() / "status");
            for (std::string line; std::getline(status, line);) {
                const auto value = [&] { return std::stol(line.substr(line.find(':') + 1)); };
                if (line.starts_with("voluntary_ctxt_switches:")) counts.voluntary = value();
                if (line.starts_with("nonvoluntary_ctxt_switches:")) counts.involuntary = value();
            }
        }
    }
    return total;
}

// A session bus of the run's own. Whatever it starts (the accessibility bus launcher and its bus,
// activated services) is its child, and goes with it.
class SessionBus {
  public:
    SessionBus() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork",
                   ("--print-address=" + fd).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') address_ += c;
        close(fds[0]);
    }
    ~SessionBus() { stop_tree(pid_); }
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

// ---- X

class X {
  public:
    explicit X(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~X() {
        if (d_) XCloseDisplay(d_);
    }
    bool ok() const { return d_ != nullptr; }

    // The client window named `title` (below a frame when a window manager reparents it).
    Window find(const std::string& title) { return find_below(DefaultRootWindow(d_), title, 0); }

    // On screen, as a person sees it: mapped, and neither the window nor a frame around it shaped
    // to nothing (a window mapped veiled while its page draws shows nothing; a window manager's
    // frame follows the shape of the window it holds).
    bool viewable(Window w) {
        XWindowAttributes attributes;
        if (!w || !XGetWindowAttributes(d_, w, &attributes) || attributes.map_state != IsViewable)
            return false;
        for (Window at = w; at; at = parent(at))
            if (shaped_to_nothing(d_, at)) return false;
        return true;
    }

    // Whether the window shows a page on screen: an unpainted web view shows the window's flat
    // background, a painted page text and edges in many shades. Read from the screen, as a
    // person sees it.
    bool painted(Window w) {
        XWindowAttributes attributes;
        if (!w || !XGetWindowAttributes(d_, w, &attributes) || attributes.map_state != IsViewable)
            return false;
        XImage* image = XGetImage(d_, w, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image) return false;
        constexpr std::size_t kEnough = 8;
        std::set<unsigned long> shades;
        for (int y = 0; y < attributes.height && shades.size() < kEnough; y += 3)
            for (int x = 0; x < attributes.width && shades.size() < kEnough; x += 3)
                shades.insert(XGetPixel(image, x, y));
        XDestroyImage(image);
        return shades.size() >= kEnough;
    }

    // What a just-mapped window shows: "black" when most of it is black (a window nothing has
    // drawn into yet), "empty" when only a few flat shades (a background without its page),
    // else "page". Read once, as early as the caller can.
    std::string frame_kind(Window w) {
        XWindowAttributes attributes;
        if (!w || !XGetWindowAttributes(d_, w, &attributes) || attributes.map_state != IsViewable)
            return "unreadable";
        XImage* image = XGetImage(d_, w, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image) return "unreadable";
        std::set<unsigned long> shades;
        std::size_t black = 0;
        std::size_t read = 0;
        for (int y = 0; y < attributes.height; y += 3)
            for (int x = 0; x < attributes.width; x += 3) {
                const auto pixel = XGetPixel(image, x, y) & 0xffffff;
                shades.insert(pixel);
                black += pixel == 0;
                ++read;
            }
        XDestroyImage(image);
        if (black * 2 >= read) return "black";
        return shades.size() < 8 ? "empty" : "page";
    }

    // The window's picture, or nothing while it is not viewable.
    std::optional<zq_bench::Frame> grab(Window w) {
        XWindowAttributes attributes;
        if (!viewable(w) || !XGetWindowAttributes(d_, w, &attributes)) return std::nullopt;
        return zq_bench::grab(d_, w, attributes.width, attributes.height);
    }

    // The pointer rests in a corner, away from the panel: a row under it would light up on its
    // own schedule and read as a late change of the picture.
    void park_pointer() {
        XTestFakeMotionEvent(d_, -1, 0, 0, 0);
        XSync(d_, False);
    }

    bool focused(Window w) {
        if (auto active = active_window()) return *active == w;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d_, &focus, &revert);
        for (int depth = 0; focus && depth < 8; ++depth) {
            if (focus == w) return true;
            focus = parent(focus);
        }
        return false;
    }

    // A window manager that has gone leaves its check property behind; its window goes with it.
    bool window_manager_running() {
        auto check = read_window(DefaultRootWindow(d_), "_NET_SUPPORTING_WM_CHECK");
        XWindowAttributes attributes;
        return check && *check && XGetWindowAttributes(d_, *check, &attributes);
    }

    void press(std::initializer_list<KeySym> chord) {
        for (KeySym k : chord) XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, k), True, 0);
        std::vector<KeySym> keys(chord);
        std::ranges::reverse(keys);  // released in the opposite order
        for (KeySym key : keys) XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, key), False, 0);
        XSync(d_, False);
    }

  private:
    std::optional<Window> active_window() {
        if (!window_manager_running()) return std::nullopt;
        return read_window(DefaultRootWindow(d_), "_NET_ACTIVE_WINDOW").value_or(0);
    }

    std::optional<Window> read_window(Window on, const char* property) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, on, XInternAtom(d_, property, False), 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) != Success ||
            !data)
            return std::nullopt;
        Window w = count ? *reinterpret_cast<Window*>(data) : 0;
        XFree(data);
        if (!count) return std::nullopt;
        return w;
    }

    Window parent(Window w) {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d_, w, &root, &up, &children, &count)) return 0;
        if (children) XFree(children);
        return up == root ? 0 : up;
    }

    Window find_below(Window under, const std::string& title, int depth) {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d_, under, &root, &up, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(d_, children[i], &name) && name) {
                if (title == name) found = children[i];
                XFree(name);
            }
            if (!found && depth < 2) found = find_below(children[i], title, depth + 1);
        }
        if (children) XFree(children);
        return found;
    }

    Display* d_;
};

// Polls every `every` (2 ms: X round trips are cheap) until `done` or the deadline.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                std::chrono::milliseconds every = 2ms) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(every);
    }
    return done();
}

// A window's picture is megabytes through the X server that both programs draw with: read it
// every 10 ms, not every 2.
bool poll_until_painted(X& screen, Window w) {
    return poll_until([&] { return screen.painted(w); }, 30s, 10ms);
}

// ---- Figures

struct Figures {
    std::map<std::string, std::vector<double>> samples;
    std::vector<std::string> order;
    // Counted outcomes, such as what the first visible frame showed: name → kind → count.
    std::map<std::string, std::map<std::string, int>> tallies;
    void add(const std::string& name, double value) {
        if (!samples.contains(name)) order.push_back(name);
        samples[name].push_back(value);
    }
    void count(const std::string& name, const std::string& kind) { ++tallies[name][kind]; }
};

// The tree's idle memory as figures: RSS and PSS in all, and PSS by program.
void add_memory(Figures& f, const std::string& who, pid_t root) {
    const auto tree = memory_of_tree(root);
    f.add(who + " idle RSS (MB)", static_cast<double>(tree.total.rss_kb) / 1024.0);
    f.add(who + " idle PSS (MB)", static_cast<double>(tree.total.pss_kb) / 1024.0);
    for (const auto& [program, memory] : tree.by_program) {
        std::string name = who;
        name.append(" idle PSS, ").append(program).append(" (MB)");
        f.add(name, static_cast<double>(memory.pss_kb) / 1024.0);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string format(double v) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, v >= 100 ? "%.0f" : "%.1f", v);
    // A figure too wide for the table's cell still has to show whole.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) return std::to_string(v);
    return buf;
}

constexpr int kRoundTripBatches = 20;

struct Options {
    int runs = 5;
    int idle_seconds = 60;
    int panel_presses = 5;
    int roundtrips = 50;  // calls per batch
};

fs::path here() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

std::map<std::string, std::string> run_env(const Home& home, const Xvfb& x, const SessionBus& bus) {
    auto env = home.env(x.display());
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    env.erase("ZQ_TEST_RUN_DIR");
    return env;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The idle figures over `seconds` of a tree that has just settled.
void measure_idle(Figures& f, const std::string& who, pid_t root, int seconds) {
    if (seconds <= 0) return;
    const auto before = cpu_of_tree(root);
    const auto start = Clock::now();
    // Threads that start and end inside the window (a collector's helpers, a compiler's workers)
    // would take their counts with them: the tree is read every quarter second, and each thread
    // keeps the last counts it was seen with.
    auto after = before;
    for (const auto end = start + std::chrono::seconds(seconds); Clock::now() < end;) {
        std::this_thread::sleep_for(std::min<Clock::duration>(250ms, end - Clock::now()));
        auto seen = cpu_of_tree(root);
        for (auto& [id, counts] : seen.threads) after.threads[id] = counts;
        after.program_of.merge(seen.program_of);
        after.name_of.merge(seen.name_of);
    }
    const double elapsed_s = ms_since(start) / 1000;
    const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    const auto d = cpu_delta(before, after);
    // BENCH_THREADS=1: which threads woke, to find what keeps an idle tree busy.
    if (std::getenv("BENCH_THREADS")) {
        std::multimap<double, std::string, std::greater<>> busiest;
        for (const auto& [id, now] : after.threads) {
            auto it = before.threads.find(id);
            const long then = it == before.threads.end() ? 0 : it->second.voluntary;
            busiest.emplace(static_cast<double>(now.voluntary - then) * 60 / elapsed_s,
                            after.program_of.at(id) + "/" + after.name_of.at(id) + " " + id);
        }
        for (const auto& [per_minute, thread] : busiest)
            if (per_minute > 0)
                std::cerr << who << " idle voluntary context switches per minute " << per_minute
                          << "  " << thread << "\n";
    }
    f.add(who + " idle CPU (ms per minute)", d.ticks * tick_ms * 60 / elapsed_s);
    f.add(who + " idle context switches (per minute)",
          (d.voluntary + d.involuntary) * 60 / elapsed_s);
    f.add(who + " idle voluntary context switches (per minute)", d.voluntary * 60 / elapsed_s);
    for (const auto& [program, switches] : d.voluntary_by_program) {
        std::string name = who;
        name.append(" idle voluntary context switches, ").append(program).append(" (per minute)");
        f.add(name, switches * 60 / elapsed_s);
    }
}

// A window just revealed: start → revealed, what its first visible frame shows, and when its page
// is on screen.
void add_reveal(Figures& f, X& screen, const std::string& who, Window w,
                Clock::time_point started) {
    const double revealed_ms = ms_since(started);
    f.add(who + " start → revealed (ms)", revealed_ms);
    const auto first = screen.frame_kind(w);
    f.count(who + " first visible frame", first);
    // That first picture was read at the reveal: showing the page, the page was on screen then.
    if (first == "page") {
        f.add(who + " start → page on screen (ms)", revealed_ms);
        f.add(who + " revealed → page on screen (ms)", 0);
    } else if (poll_until_painted(screen, w)) {
        const double painted_ms = ms_since(started);
        f.add(who + " start → page on screen (ms)", painted_ms);
        f.add(who + " revealed → page on screen (ms)", painted_ms - revealed_ms);
    }
}

// One floor run: start → revealed, memory, idle, round trip.
bool run_floor(Figures& f, const Xvfb& x, X& screen, const Options& o) {
    Home home;
    SessionBus bus;
    auto env = run_env(home, x, bus);
    const auto out = home.path() / "floor.txt";
    const auto started = Clock::now();
    Process floor(here() / "bench-floor", {}, env, out);
    Window w = 0;
    if (!poll_until([&] { return (w = screen.find("floor")) && screen.viewable(w); }, 60s)) {
        std::cerr << "the floor window was not revealed\n" << read_file(out);
        return false;
    }
    add_reveal(f, screen, "floor", w, started);
    std::this_thread::sleep_for(5s);
    add_memory(f, "floor", floor.pid());
    measure_idle(f, "floor", floor.pid(), o.idle_seconds);
    floor.signal(SIGTERM);
    floor.wait(10s);
    return true;
}

std::optional<int> daemon_port(const Home& home) {
    auto text = read_file(home.data_root() / "daemon.conn");
    auto at = text.find("\"port\"");
    if (at == std::string::npos) return std::nullopt;
    at = text.find_first_not_of(" \t", text.find(':', at) + 1);
    if (at == std::string::npos) return std::nullopt;
    int port = 0;
    const char* end = text.data() + text.size();
    if (std::from_chars(text.data() + at, end, port).ec != std::errc{}) return std::nullopt;
    return port;
}

// A helper program of the whole-program tests, built beside this one.
fs::path test_program(const std::string& name) {
    return here().parent_path() / "tests" / name;
}

class Target {
  public:
    Target(const std::map<std::string, std::string>& env, const fs::path& out)
        : out_(out), process_(target_program(), {"x"}, with_no_a11y(env), out) {}
    static fs::path target_program() { return test_program("zq-x11-target-entry"); }
    bool available() const { return fs::exists(target_program()); }
    std::string last_text() {
        auto text = read_file(out_);
        auto at = text.rfind("TEXT ");
        if (at == std::string::npos) return "";
        return text.substr(at + 5, text.find('\n', at) - at - 5);
    }

  private:
    static std::map<std::string, std::string> with_no_a11y(std::map<std::string, std::string> env) {
        env["NO_AT_BRIDGE"] = "1";
        return env;
    }
    fs::path out_;
    Process process_;
};

// Ctrl+Alt+V until the panel is mapped and focused, K times; Escape hides it in between.
void measure_panel(Figures& f, X& screen, const std::string& figure, int presses) {
    for (int i = 0; i < presses; ++i) {
        Window panel = screen.find("Quick Panel");
        if (panel && screen.viewable(panel)) {
            screen.press({XK_Control_L, XK_Alt_L, XK_v});
            poll_until([&] { return !screen.viewable(panel); }, 5s);
        }
        std::this_thread::sleep_for(300ms);  // let the desktop settle between presses
        const auto pressed = Clock::now();
        screen.press({XK_Control_L, XK_Alt_L, XK_v});
        if (!poll_until(
                [&] {
                    panel = screen.find("Quick Panel");
                    return panel && screen.viewable(panel) && screen.focused(panel);
                },
                10s)) {
            std::cerr << figure << ": the panel was not shown and focused (window " << panel
                      << ", viewable " << screen.viewable(panel) << ", focused "
                      << screen.focused(panel) << ")\n";
            continue;
        }
        f.add(figure, ms_since(pressed));
    }
    if (Window panel = screen.find("Quick Panel"); panel && screen.viewable(panel)) {
        screen.press({XK_Control_L, XK_Alt_L, XK_v});
        poll_until([&] { return !screen.viewable(panel); }, 5s);
    }
}

// Ctrl+Alt+V → the panel on screen with its rows drawn: every distinct picture of the panel until
// its preview widens it (the page opens the preview after 500 ms of rest on a row) or 2.5 s have
// passed; the rows were drawn from the first picture after which all look like the last. Escape
// hides it in between; `presses` shows in all.
// When the shell last logged `message` (its log's wall clock, to the millisecond); none before.
std::optional<std::chrono::system_clock::time_point> last_logged_at(const Home& home,
                                                                    std::string_view message) {
    const std::string wanted = R"("message":")" + std::string(message) + "\"";
    std::optional<std::chrono::system_clock::time_point> found;
    for (const auto& line : home.log_lines()) {
        if (line.find(wanted) == std::string::npos) continue;
        // {"timestamp":"2026-12-17T18:00:00.123Z",...
        std::tm tm{};
        int millis = 0;
        const auto at = line.find(R"("timestamp":")");
        if (at == std::string::npos) continue;
        std::istringstream stamp(line.substr(at + 13));
        char dot = 0;
        stamp >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S") >> dot >> millis;
        if (!stamp || dot != '.') continue;
        found =
            std::chrono::system_clock::from_time_t(timegm(&tm)) + std::chrono::milliseconds(millis);
    }
    return found;
}

// Ctrl+Alt+V → ...: where the time of one show goes. The shell prepares the show (its log says
// when), its page remounts the launcher and finalizes, the window appears (the first picture
// read), and its rows settle.
void add_panel_steps(Figures& f, const std::string& figure, const Home& home,
                     std::chrono::system_clock::time_point pressed_wall, Clock::time_point pressed,
                     const std::vector<zq_bench::Frame>& frames) {
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const std::string steps = figure.substr(0, figure.rfind(" (ms)"));
    if (auto prepared = last_logged_at(home, "Preparing quick panel window position");
        prepared && *prepared >= pressed_wall - 5ms)
        f.add(steps + ": press → show prepared (ms)", ms(*prepared - pressed_wall));
    f.add(steps + ": press → first picture (ms)", ms(frames.front().at - pressed));
}

void measure_panel_rows(Figures& f, X& screen, const std::string& figure, int presses,
                        const Home& home) {
    screen.park_pointer();
    for (int i = 0; i < presses; ++i) {
        Window panel = screen.find("Quick Panel");
        if (panel && screen.viewable(panel)) {
            screen.press({XK_Escape});
            poll_until([&] { return !screen.viewable(panel); }, 5s);
        }
        std::this_thread::sleep_for(1s);  // from rest, as a user's next use of the panel
        const auto pressed_wall = std::chrono::system_clock::now();
        const auto pressed = Clock::now();
        screen.press({XK_Control_L, XK_Alt_L, XK_v});
        std::vector<zq_bench::Frame> frames;
        int narrow_width = 0;
        poll_until(
            [&] {
                if (!panel) panel = screen.find("Quick Panel");
                auto frame = screen.grab(panel);
                if (!frame) return false;
                if (!narrow_width) narrow_width = frame->width;
                if (frame->width > narrow_width) return true;  // the preview opened
                zq_bench::keep_if_new(frames, std::move(frame));
                return false;
            },
            2500ms, 1ms);
        if (frames.empty()) {
            std::cerr << figure << ": the panel was not shown\n";
            continue;
        }
        f.add(figure,
              std::chrono::duration<double, std::milli>(zq_bench::settled_at(frames) - pressed)
                  .count());
        add_panel_steps(f, figure, home, pressed_wall, pressed, frames);
    }
    if (Window panel = screen.find("Quick Panel"); panel && screen.viewable(panel)) {
        screen.press({XK_Escape});
        poll_until([&] { return !screen.viewable(panel); }, 5s);
    }
}

std::string last_reveal_message(const Home& home) {
    std::string found;
    for (const auto& line : home.log_lines())
        if (auto at = line.find(R"("message":"Main window revealed)"); at != std::string::npos)
            found = line.substr(at + 11, line.find('"', at + 11) - at - 11);
    return found;
}

// One shell run with the daemon running: start, memory, idle, the panel with and without a window
// manager, Enter → text, second launch.
bool run_shell(Figures& f, const Xvfb& x, X& screen, const Options& o, bool spawn_daemon,
               std::map<std::string, int>& reopen_messages) {
    Home home;
    SessionBus bus;
    auto env = run_env(home, x, bus);
    // A tray host, as a desktop has: without one, closing the main window quits the shell, and
    // the second launch would measure a cold start instead of a reopen.
    const fs::path tray_program = test_program("zq-fake-sni-watcher");
    Process tray(tray_program, {}, env, home.path() / "tray.txt");
    if (!eventually(
            [&] { return read_file(home.path() / "tray.txt").find("ready") != std::string::npos; },
            10s)) {
        std::cerr << "the tray host " << tray_program << " did not start\n";
        return false;
    }
    std::optional<Process> daemon;
    if (!spawn_daemon) {
        daemon.emplace(bin_dir() / "dezuvov", std::vector<std::string>{}, env,
                       home.path() / "daemon.txt");
        if (!eventually([&] { return fs::exists(home.data_root() / "daemon.conn"); }, 10s)) {
            std::cerr << "the stand-in daemon did not start\n";
            return false;
        }
        // A user's history, readable: Enter in the panel has rows to paste. A daemon already
        // running with its session open has booted its services too, or the main window would
        // wait for them on its start-up screen.
        auto port = daemon_port(home);
        if (!port ||
            !seed_clipboard_entries(static_cast<unsigned short>(*port),
                                    {"bench entry 0", "bench entry 1", "bench entry 2"}) ||
            !open_content_lock(static_cast<unsigned short>(*port)) ||
            !loopback_http(static_cast<unsigned short>(*port), "POST", "/__control/data",
                           R"({"key":"lifecycle","value":{"state":"Ready","pendingReason":null,)"
                           R"("retries":0,"ready":false}})")) {
            std::cerr << "cannot fill the stand-in's history\n";
            return false;
        }
    }
    const auto out = home.path() / "shell.txt";
    const auto started = Clock::now();
    auto shell =
        std::make_unique<Process>(bin_dir() / "morvessa", std::vector<std::string>{}, env, out);
    Window main = 0;
    if (!poll_until([&] { return (main = screen.find("Morvessa")) && screen.viewable(main); },
                    60s)) {
        std::cerr << "the main window was not revealed\n" << read_file(out);
        return false;
    }
    if (spawn_daemon) {
        f.add("shell start → revealed, spawning the daemon (ms)", ms_since(started));
        return true;  // the other figures come from the runs with the daemon running
    }
    add_reveal(f, screen, "shell", main, started);
    std::this_thread::sleep_for(5s);
    add_memory(f, "shell", shell->pid());
    measure_idle(f, "shell", shell->pid(), o.idle_seconds);

    // The panel under a window manager, as a desktop has: its first show since start (the page
    // was loaded hidden), then later shows, with the rows read from the screen.
    eventually([&] { return home.logged("Quick panel window pre-created"); }, 30s);
    auto openbox =
        std::make_unique<Process>("/usr/bin/openbox", std::vector<std::string>{"--sm-disable"}, env,
                                  home.path() / "openbox.txt");
    poll_until([&] { return screen.window_manager_running(); }, 10s);
    std::this_thread::sleep_for(500ms);  // openbox takes over the existing windows
    measure_panel_rows(f, screen,
                       "shell Ctrl+Alt+V → panel with its rows, first show, openbox (ms)", 1, home);
    measure_panel_rows(f, screen, "shell Ctrl+Alt+V → panel with its rows, openbox (ms)",
                       o.panel_presses, home);
    measure_panel(f, screen, "shell Ctrl+Alt+V → panel mapped and focused, openbox (ms)",
                  o.panel_presses);

    // Enter in the panel → the target's entry receives the paste.
    Target target(env, home.path() / "target.txt");
    if (target.available()) {
        Window t = 0;
        poll_until([&] { return (t = screen.find("zq-e2e-target")) && screen.focused(t); }, 10s);
        for (int i = 0; i < o.panel_presses; ++i) {
            const std::string before = target.last_text();
            screen.press({XK_Control_L, XK_Alt_L, XK_v});
            Window panel = 0;
            if (!poll_until(
                    [&] {
                        panel = screen.find("Quick Panel");
                        return panel && screen.viewable(panel) && screen.focused(panel);
                    },
                    10s))
                break;
            std::this_thread::sleep_for(300ms);  // the rows load
            const auto pressed = Clock::now();
            screen.press({XK_Return});
            if (!poll_until([&] { return target.last_text() != before; }, 3s)) {
                std::cerr << "Enter in the panel pasted nothing into the target\n";
                if (screen.viewable(panel)) screen.press({XK_Escape});
                break;
            }
            const double entered_ms = ms_since(pressed);
            f.add("shell Enter in the panel → text in the target (ms)", entered_ms);
            // The paste waits this long on purpose, for the previous app to take the focus.
            constexpr double kPasteFocusWaitMs = 40;
            f.add("shell Enter → text, beyond the paste's 40 ms wait (ms)",
                  entered_ms - kPasteFocusWaitMs);
            poll_until([&] { return t && screen.focused(t); }, 5s);
        }
    }

    openbox->signal(SIGTERM);
    openbox->wait(5s);
    openbox.reset();
    poll_until([&] { return !screen.window_manager_running(); }, 5s);
    measure_panel(f, screen, "shell Ctrl+Alt+V → panel mapped and focused, no WM (ms)",
                  o.panel_presses);

    // Second launch: the closed main window comes back.
    main = screen.find("Morvessa");
    request_close(x.display(), main);
    if (poll_until([&] { return !screen.find("Morvessa"); }, 10s)) {
        const auto relaunched = Clock::now();
        Process second(bin_dir() / "morvessa", {}, env, home.path() / "second.txt");
        if (poll_until([&] { return (main = screen.find("Morvessa")) && screen.viewable(main); },
                       30s)) {
            const double reopen_ms = ms_since(relaunched);
            // A second launch hands its request to the running shell and ends; one that stays
            // is a shell of its own, and its figure would be a cold start.
            if (second.wait(10s) == 0) {
                f.add("shell second launch → main window visible (ms)", reopen_ms);
                eventually([&] { return !last_reveal_message(home).empty(); }, 2s);
                ++reopen_messages[last_reveal_message(home)];
            } else {
                std::cerr << "the second launch did not hand over to the running shell\n";
            }
        }
    }
    shell->signal(SIGINT);
    shell->wait(20s);
    if (daemon) {
        daemon->signal(SIGTERM);
        daemon->wait(10s);
    }
    return true;
}

// Page → native round trips, timed in the page through WebKit's own WebDriver: the floor's and
// the shell's alike, so both views are driven by automation while they are timed. `program` is
// started by the driver with `env_flag` set; each of `commands` is timed after a warm-up round,
// as "<who> round trip, <command>, median batch (µs)".
void time_round_trips(Figures& f, const Xvfb& x, const std::string& env_flag,
                      const fs::path& program, const std::string& who,
                      std::initializer_list<const char*> commands, const Options& o) {
    if (!fs::exists("/usr/bin/WebKitWebDriver")) return;
    Home home;
    SessionBus bus;
    auto env = run_env(home, x, bus);
    env[env_flag] = "1";
    auto driver = WebDriver::start(env, home.path() / "driver.txt");
    if (!driver || !driver->new_session(program)) return;
    eventually(
        [&] {
            auto ready = driver->execute("return typeof window.__ZQ_IPC__ === 'object';");
            return ready && ready->is_bool() && ready->as_bool();
        },
        30s);
    for (const std::string command : commands) {
        // The page clock is coarse (1 ms), so calls are timed in batches and a batch's mean is
        // one sample. A page that runs work of its own (a poll's answer rendered, a timer) stalls
        // the one batch it meets; the median batch is the bridge's own cost, and that work
        // shows in the idle figures instead.
        const std::string script =
            "const done = arguments[0]; (async () => { const means = [];"
            " for (let b = 0; b < " +
            std::to_string(kRoundTripBatches) +
            "; ++b) { const n = " + std::to_string(o.roundtrips) +
            "; const start = performance.now(); for (let i = 0; i < n; ++i)"
            " await window.__ZQ_IPC__.postMessage(JSON.stringify({cmd: '" +
            command +
            "', args: {}})); means.push((performance.now() - start) / n * 1000); }"
            " means.sort((a, b) => a - b); return means[Math.floor(means.length / 2)];"
            " })().then(done, e => done(-1));";
        (void)driver->execute_async(script);  // warm-up: the page and the program still start
        auto result = driver->execute_async(script);
        if (result && result->is_number() && result->to_number<double>() >= 0) {
            std::string name = who;
            name.append(" round trip, ").append(command).append(", median batch (µs)");
            f.add(name, result->to_number<double>());
        }
    }
    driver->quit_browser();
}

void run_round_trips(Figures& f, const Xvfb& x, const Options& o) {
    time_round_trips(f, x, "FLOOR_AUTOMATION", here() / "bench-floor", "floor", {"ping"}, o);
    time_round_trips(f, x, "ZQ_WEBVIEW_AUTOMATION", bin_dir() / "morvessa", "shell",
                     {"get_shell_pid", "get_device_id"}, o);
}

void print(const Figures& f, const std::map<std::string, int>& reopen_messages) {
    std::cout << "\nfigure                                                         median   "
                 "min–max\n";
    for (const auto& name : f.order) {
        const auto& v = f.samples.at(name);
        auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        std::printf("%-62s %7s   %s–%s  (n=%zu)\n", name.c_str(), format(median(v)).c_str(),
                    format(*lo).c_str(), format(*hi).c_str(), v.size());
    }
    auto ratio = [&](const std::string& label, const std::string& shell, const std::string& floor) {
        if (!f.samples.contains(shell) || !f.samples.contains(floor)) return;
        std::printf("ratio %-56s %6.2f×\n", label.c_str(),
                    median(f.samples.at(shell)) / median(f.samples.at(floor)));
    };
    std::cout << "\n";
    ratio("start → revealed", "shell start → revealed (ms)", "floor start → revealed (ms)");
    ratio("start → page on screen", "shell start → page on screen (ms)",
          "floor start → page on screen (ms)");
    ratio("start → revealed, spawning the daemon",
          "shell start → revealed, spawning the daemon (ms)", "floor start → revealed (ms)");
    ratio("idle RSS", "shell idle RSS (MB)", "floor idle RSS (MB)");
    ratio("idle PSS", "shell idle PSS (MB)", "floor idle PSS (MB)");
    ratio("round trip (inline command)", "shell round trip, get_shell_pid, median batch (µs)",
          "floor round trip, ping, median batch (µs)");
    ratio("round trip (runtime command)", "shell round trip, get_device_id, median batch (µs)",
          "floor round trip, ping, median batch (µs)");
    ratio("idle CPU", "shell idle CPU (ms per minute)", "floor idle CPU (ms per minute)");
    ratio("idle context switches", "shell idle context switches (per minute)",
          "floor idle context switches (per minute)");
    ratio("idle voluntary context switches", "shell idle voluntary context switches (per minute)",
          "floor idle voluntary context switches (per minute)");
    ratio("second launch / start", "shell second launch → main window visible (ms)",
          "shell start → revealed (ms)");
    for (const auto& [name, kinds] : f.tallies) {
        std::printf("%s:", name.c_str());
        for (const auto& [kind, count] : kinds) std::printf(" %s %d", kind.c_str(), count);
        std::printf("\n");
    }
    for (const auto& [message, count] : reopen_messages)
        std::printf("reopen revealed by \"%s\": %d\n", message.c_str(), count);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string_view number = argv[i + 1];
        int value = 0;
        if (std::from_chars(number.data(), number.data() + number.size(), value).ec !=
            std::errc{}) {
            std::cerr << flag << " needs a number, not \"" << number << "\"\n";
            return 2;
        }
        if (flag == "--runs") o.runs = std::max(1, value);
        if (flag == "--idle-seconds") o.idle_seconds = std::max(0, value);
        if (flag == "--panel-presses") o.panel_presses = std::max(1, value);
        if (flag == "--roundtrips") o.roundtrips = std::max(1, value);
    }
    if (!fs::exists(bin_dir() / "morvessa") || !fs::exists(here() / "bench-floor")) {
        std::cerr << "needs " << (bin_dir() / "morvessa") << " and " << (here() / "bench-floor")
                  << " (set ZQ_BIN_DIR)\n";
        return 1;
    }
    Xvfb x;
    X screen(x.display());
    if (!x.ok() || !screen.ok()) {
        std::cerr << "Xvfb could not be started\n";
        return 1;
    }
    Figures warm;
    Figures f;
    std::map<std::string, int> reopen_messages;
    std::map<std::string, int> warm_messages;
    // One warm-up of each (page cache, font cache, the linker's), then the counted runs.
    Options quick = o;
    quick.idle_seconds = 0;
    quick.panel_presses = 1;
    run_floor(warm, x, screen, quick);
    run_shell(warm, x, screen, quick, false, warm_messages);
    for (int run = 0; run < o.runs; ++run) {
        std::cerr << "run " << run + 1 << " of " << o.runs << "\n";
        if (!run_floor(f, x, screen, o)) return 1;
        if (!run_shell(f, x, screen, o, false, reopen_messages)) return 1;
        if (!run_floor(f, x, screen, Options{o.runs, 0, o.panel_presses, o.roundtrips})) return 1;
        if (!run_shell(f, x, screen, o, true, reopen_messages)) return 1;
        run_round_trips(f, x, o);
    }
    print(f, reopen_messages);
    return 0;
}
