#include "quick_panel/x11_panel_locator.hpp"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// clang-format off
#include <X11/Xlib.h>  // after our headers: Xlib defines Status and None
#include <X11/Xatom.h>
// clang-format on

namespace zq_shell::quick_panel::detail {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const {
        if (display) XCloseDisplay(display);
    }
};

struct XFreeDeleter {
    void operator()(void* data) const {
        if (data) XFree(data);
    }
};

// Every property read is on a window of another client that may vanish meanwhile; the toolkit's
// error handler ignores errors of connections it did not open, and a vanished window only reads
// as "not found".
std::optional<std::vector<unsigned long>> read_cardinals(Display* d, Window w, Atom property,
                                                         Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actual, &format, &count, &after,
                           &raw) != Success) {
        return std::nullopt;
    }
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (!raw || actual != type || format != 32) return std::nullopt;
    const auto* values = reinterpret_cast<const unsigned long*>(raw);
    return std::vector<unsigned long>(values, values + count);
}

std::optional<std::string> read_text(Display* d, Window w, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, type, &actual, &format, &count, &after,
                           &raw) != Success) {
        return std::nullopt;
    }
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (!raw || actual != type || format != 8) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(raw), count);
}

class Locator {
  public:
    Locator(Display* display, std::string title) : display_(display), title_(std::move(title)) {
        pid_atom_ = XInternAtom(display_.get(), "_NET_WM_PID", False);
        name_atom_ = XInternAtom(display_.get(), "_NET_WM_NAME", False);
        utf8_atom_ = XInternAtom(display_.get(), "UTF8_STRING", False);
        clients_atom_ = XInternAtom(display_.get(), "_NET_CLIENT_LIST", False);
    }

    std::optional<zq_platform::NativeWindow> find() {
        std::lock_guard lock(mutex_);
        // Still ours: the window is kept for the whole run, but a window manager may have closed
        // it against our will and a new one been made.
        if (found_ && is_ours(static_cast<Window>(*found_))) return found_;
        found_.reset();
        Display* d = display_.get();
        const Window root = DefaultRootWindow(d);
        std::vector<Window> candidates;
        if (auto clients = read_cardinals(d, root, clients_atom_, XA_WINDOW)) {
            candidates.assign(clients->begin(), clients->end());
        }
        // A hidden (withdrawn) window is not among the manager's clients; it stays a child of the
        // root window.
        Window root_out = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, root, &root_out, &parent, &children, &count) && children) {
            candidates.insert(candidates.end(), children, children + count);
            XFree(children);
        }
        for (Window w : candidates) {
            if (is_ours(w)) {
                found_ = static_cast<zq_platform::NativeWindow>(w);
                break;
            }
        }
        return found_;
    }

  private:
    bool is_ours(Window w) {
        Display* d = display_.get();
        auto pid = read_cardinals(d, w, pid_atom_, XA_CARDINAL);
        if (!pid || pid->empty() || pid->front() != static_cast<unsigned long>(::getpid())) {
            return false;
        }
        if (auto name = read_text(d, w, name_atom_, utf8_atom_)) return *name == title_;
        auto legacy = read_text(d, w, XA_WM_NAME, XA_STRING);
        return legacy && *legacy == title_;
    }

    std::unique_ptr<Display, DisplayCloser> display_;
    std::string title_;
    Atom pid_atom_ = 0;
    Atom name_atom_ = 0;
    Atom utf8_atom_ = 0;
    Atom clients_atom_ = 0;
    std::mutex mutex_;
    std::optional<zq_platform::NativeWindow> found_;
};

}  // namespace

std::function<std::optional<zq_platform::NativeWindow>()> make_x11_panel_locator(
    std::string title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    auto locator = std::make_shared<Locator>(display, std::move(title));
    return [locator] { return locator->find(); };
}

}  // namespace zq_shell::quick_panel::detail
