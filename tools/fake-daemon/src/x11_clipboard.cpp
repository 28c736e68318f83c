// The CLIPBOARD owner of the stand-in daemon: one Xlib connection and one thread, which answer
// the requests of pasting clients (TARGETS and the text targets) for the latest offered text.

#include "x11_clipboard.hpp"

#include <cstdlib>

#ifdef ZQ_FAKE_DAEMON_X11

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/Xatom.h>
// clang-format on

namespace fake_daemon {
namespace {

// Larger texts would need the INCR protocol; the stand-in's entries never come near it.
constexpr size_t kMaxServedBytes = size_t{200} * 1024;

class ClipboardOwner {
  public:
    static ClipboardOwner* instance() {
        static ClipboardOwner* owner = [] {
            auto* made = new ClipboardOwner();  // lives as long as the process
            if (!made->start()) {
                delete made;
                return static_cast<ClipboardOwner*>(nullptr);
            }
            return made;
        }();
        return owner;
    }

    Window window() const { return window_; }

    // Returns once the X server has made us the owner (or after a bound): a restore is answered
    // only then, so a paste or a copy that follows the answer comes after our claim, not before.
    void offer(std::string text) {
        std::uint64_t ticket = 0;
        {
            std::lock_guard lock(mutex_);
            pending_ = std::move(text);
            has_pending_ = true;
            ticket = ++offered_;
        }
        char byte = 1;
        (void)!write(wake_[1], &byte, 1);
        std::unique_lock lock(mutex_);
        claimed_changed_.wait_for(lock, std::chrono::seconds(2),
                                  [&] { return claimed_ >= ticket; });
    }

  private:
    bool start() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return false;
        display_ = XOpenDisplay(name);
        if (!display_) return false;
        if (pipe(wake_) != 0) {
            XCloseDisplay(display_);
            return false;
        }
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        text_ = XInternAtom(display_, "TEXT", False);
        plain_utf8_ = XInternAtom(display_, "text/plain;charset=utf-8", False);
        XFlush(display_);
        std::thread([this] { run(); }).detach();
        return true;
    }

    void run() {
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionRequest) answer(event.xselectionrequest);
            }
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents & POLLIN) {
                char buffer[64];
                (void)!read(wake_[0], buffer, sizeof buffer);
                std::lock_guard lock(mutex_);
                if (has_pending_) {
                    served_ = std::move(pending_);
                    has_pending_ = false;
                    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
                    XSync(display_, False);
                    claimed_ = offered_;
                    claimed_changed_.notify_all();
                }
            }
        }
    }

    void answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        Atom property = request.property == 0 ? request.target : request.property;
        reply.property = 0;
        std::string text;
        {
            std::lock_guard lock(mutex_);
            text = served_;
        }
        if (request.target == targets_) {
            std::vector<Atom> offered{targets_, utf8_, XA_STRING, text_, plain_utf8_};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered.data()),
                            static_cast<int>(offered.size()));
            reply.property = property;
        } else if ((request.target == utf8_ || request.target == XA_STRING ||
                    request.target == text_ || request.target == plain_utf8_) &&
                   text.size() <= kMaxServedBytes) {
            Atom type = request.target == text_ ? utf8_ : request.target;
            XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
            reply.property = property;
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, text_ = 0, plain_utf8_ = 0;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::string pending_;
    bool has_pending_ = false;
    std::string served_;
    std::uint64_t offered_ = 0;  // offers made, and of them those the X server has taken
    std::uint64_t claimed_ = 0;
    std::condition_variable claimed_changed_;
};

}  // namespace

void offer_clipboard_text(std::string text) {
    if (auto* owner = ClipboardOwner::instance()) owner->offer(std::move(text));
}

bool is_own_clipboard_window(unsigned long window) {
    auto* owner = ClipboardOwner::instance();
    return owner && owner->window() == window;
}

}  // namespace fake_daemon

#else

namespace fake_daemon {
void offer_clipboard_text(std::string) {}
bool is_own_clipboard_window(unsigned long) {
    return false;
}
}  // namespace fake_daemon

#endif
