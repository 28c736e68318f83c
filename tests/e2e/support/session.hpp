#pragma once
// What whole-program tests need: a private X server, a temporary home, the shell as a child
// process, its log lines, and a look at its windows.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <zq_testing/temp_folder.hpp>

namespace zq_e2e {

using namespace std::chrono_literals;

// Polls `ready` until it is true or the deadline passes.
bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds timeout = 20s);

// Wall-clock milliseconds since the epoch: the times the daemon keeps on its records.
std::int64_t now_ms();

class Xvfb {
  public:
    Xvfb();
    ~Xvfb();
    bool ok() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A child program in its own process group. One still running at the end is asked to quit with
// Ctrl-C (the shell's full quit) and killed only when it does not.
class Process {
  public:
    Process(const std::filesystem::path& program, std::vector<std::string> args,
            std::map<std::string, std::string> env, const std::filesystem::path& output);
    ~Process();
    pid_t pid() const { return pid_; }
    // The exit code, once the process has ended (none while it runs or after the timeout).
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    void signal(int sig);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string program_;
};

// A temporary home with XDG folders. At the end, whatever still runs with it is stopped (a daemon
// through its own process record), its logs are kept for the run's scan, and it is removed.
class Home {
  public:
    Home();
    ~Home();
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path data_root() const;  // the shell's app data folder
    std::map<std::string, std::string> env(const std::string& display) const;
    // Every JSON log line the shell wrote so far.
    std::vector<std::string> log_lines() const;
    bool logged(const std::string& message) const;

  private:
    zq_testing::TempFolder folder_;
    std::filesystem::path root_;
};

// Whether the window is shaped to nothing: mapped, yet nothing of it on screen (a window kept
// veiled while its page draws its first frame). `display` is an Xlib Display.
bool shaped_to_nothing(void* display, unsigned long window);

struct WindowInfo {
    unsigned long id = 0;
    std::string title;
    bool viewable = false;  // on screen: mapped and not shaped to nothing
    int width = 0, height = 0;
    int x = 0, y = 0;  // on the root
};

class XClient {
  public:
    explicit XClient(const std::string& display);
    ~XClient();
    bool ok() const { return display_ != nullptr; }
    std::vector<WindowInfo> windows();
    std::optional<WindowInfo> find(const std::string& title);
    // The window titled `title` while it is on screen.
    std::optional<WindowInfo> shown(const std::string& title);
    unsigned long root() const;
    void raise(unsigned long window);
    // Distinct colours in the window's pixels; writes a PPM (and a PNG when `convert` exists).
    size_t distinct_colours(unsigned long window, const std::filesystem::path& save_as);

  private:
    void* display_ = nullptr;
};

std::filesystem::path bin_dir();
std::filesystem::path artifacts_dir();

}  // namespace zq_e2e

namespace zq_e2e {
// Asks a window to close, as a window manager's close button would.
void request_close(const std::string& display, unsigned long window);
std::filesystem::path test_bin_dir();
// "Suite.Test" of the running test, for names of kept files.
std::string test_label();
}  // namespace zq_e2e
