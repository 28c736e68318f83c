// The CLIPBOARD watcher: one Xlib connection and one thread. For each new owner it asks for the
// offered targets, picks a file list, a PNG image or UTF-8 text, and reads it (the INCR protocol
// included).
//
// Every copy is read through a requestor window of its own, made for it and destroyed after, and
// every conversion of that copy through a property of its own, so a late answer or chunk of an
// abandoned copy can never be taken for another copy's content. A new owner abandons the copy
// being read; an owner that does not answer within kOwnerAnswerTimeoutMs, or takes longer than
// kCopyTimeLimitMs in all, is given up on.

#include "x11_capture.hpp"

#ifdef ZQ_FAKE_DAEMON_X11

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "log.hpp"
#include "x11_clipboard.hpp"

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

namespace fake_daemon {
namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default handler ends the process on any protocol error; a daemon that holds the user's
// history logs it and carries on (a copy it was reading is then given up by its time limits).
int log_x_error(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    log_line(std::string("X error ignored: ") + text + " (request " +
             std::to_string(static_cast<int>(error->request_code)) + ")");
    return 0;
}

// Opening the display: how often, and how far apart.
constexpr int kDisplayTries = 10;
constexpr auto kDisplayRetryPause = std::chrono::milliseconds(100);

// The TARGETS request and each form tried after it: one property each.
constexpr std::size_t kConversionsPerCopy = 5;

using CaptureDone = std::function<void(std::optional<CopiedContent>)>;

class Watcher {
  public:
    explicit Watcher(std::function<void(CopiedContent)> deliver) : deliver_(std::move(deliver)) {}

    bool start() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return false;
        // A loaded X server now and then hangs up on a connection as it comes, most often while
        // it closes another client's (ours, when the daemon was just restarted): try again.
        for (int tries = 0; !display_ && tries < kDisplayTries; ++tries) {
            if (tries > 0) std::this_thread::sleep_for(kDisplayRetryPause);
            display_ = XOpenDisplay(name);
        }
        if (!display_) {
            log_line("cannot open the X display; copies are not recorded");
            return false;
        }
        int error_base = 0;
        if (!XFixesQueryExtension(display_, &fixes_event_base_, &error_base)) {
            log_line("the X server has no XFixes: copies are not recorded");
            XCloseDisplay(display_);
            return false;
        }
        if (pipe(wake_) != 0) {
            XCloseDisplay(display_);
            return false;
        }
        XSetErrorHandler(log_x_error);
        auto atom = [&](const char* atom_name) { return XInternAtom(display_, atom_name, False); };
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        utf8_ = atom("UTF8_STRING");
        plain_utf8_ = atom("text/plain;charset=utf-8");
        png_ = atom("image/png");
        uri_list_ = atom("text/uri-list");
        incr_ = atom("INCR");
        secret_hint_ = atom("x-kde-passwordManagerHint");
        for (std::size_t i = 0; i < kConversionsPerCopy; ++i)
            properties_[i] = atom(("ZQ_CAPTURED_" + std::to_string(i)).c_str());
        time_property_ = atom("ZQ_CAPTURE_TIME");
        // Watching first, then reading what is there: a copy made in between is announced too.
        XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), clipboard_,
                                   XFixesSetSelectionOwnerNotifyMask);
        XFlush(display_);
        read_at_start_ = true;
        std::thread([this] { run(); }).detach();
        return true;
    }

    void request(CaptureDone done) {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(done));
        }
        char byte = 1;
        (void)!write(wake_[1], &byte, 1);
    }

  private:
    struct OwnerChange {
        Window owner = 0;
        Time time = CurrentTime;  // none announced: the copy is read with the server's time now
    };

    void run() {
        for (;;) {
            if (read_at_start_) {
                read_at_start_ = false;
                if (auto copy = read_current()) deliver_(std::move(*copy));
                continue;
            }
            std::vector<CaptureDone> waiting;
            {
                std::lock_guard lock(mutex_);
                waiting.swap(waiting_);
            }
            if (!waiting.empty()) {
                auto copy = read_current();
                for (auto& done : waiting) done(copy);
                continue;
            }
            if (pending_) {
                auto change = *pending_;
                pending_.reset();
                bool superseded = false;
                if (auto copy = capture(change, superseded)) deliver_(std::move(*copy));
                continue;
            }
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                note_owner_change(event);
            }
            if (pending_) continue;
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
                char buffer[64];
                (void)!read(wake_[0], buffer, sizeof buffer);
            }
        }
    }

    // What the clipboard holds now, whoever announced it. A newer copy that comes while it is
    // read is what it holds then: that one is read instead, for as long as one copy may take.
    std::optional<CopiedContent> read_current() {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kCopyTimeLimitMs);
        while (Clock::now() < deadline) {
            pending_.reset();  // an owner announced before now is the one read here, or older
            const Window owner = XGetSelectionOwner(display_, clipboard_);
            if (owner == 0) return std::nullopt;
            bool superseded = false;
            auto copy = capture(OwnerChange{owner, CurrentTime}, superseded);
            if (!superseded) return copy;
        }
        return std::nullopt;
    }

    // Remembers the latest owner; returns whether the event announced one.
    bool note_owner_change(const XEvent& event) {
        if (event.type != fixes_event_base_ + XFixesSelectionNotify) return false;
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.selection != clipboard_ || notify.owner == 0) return false;
        pending_ = OwnerChange{notify.owner, notify.selection_timestamp};
        return true;
    }

    // The window one copy is read through; destroyed with it, so whatever its owner still sends
    // after we gave up lands nowhere.
    class RequestorWindow {
      public:
        explicit RequestorWindow(Display* display) : display_(display) {
            window_ =
                XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(display_, window_, PropertyChangeMask);
        }
        ~RequestorWindow() {
            XDestroyWindow(display_, window_);
            XFlush(display_);
        }
        RequestorWindow(const RequestorWindow&) = delete;
        RequestorWindow& operator=(const RequestorWindow&) = delete;
        Window id() const { return window_; }

      private:
        Display* display_;
        Window window_ = 0;
    };

    enum class Outcome { Ok, Refused, NoAnswer, TooSlow, TooLarge, Superseded };

    // One copy being read: its owner's timestamp, its window, its deadline and the properties
    // still unused.
    struct Copy {
        Time time;
        const RequestorWindow& window;
        Clock::time_point deadline;
        std::size_t conversions = 0;
    };

    // Waits for an event matching `wanted`, at most until the earlier of `step_deadline` and the
    // copy's deadline. A new owner ends the wait: the copy being read is no longer on the
    // clipboard.
    template <class Pred>
    Outcome wait_for(Pred wanted, const Copy& copy, Clock::time_point step_deadline, XEvent& out) {
        const auto deadline = std::min(step_deadline, copy.deadline);
        for (;;) {
            while (XPending(display_) > 0) {
                XNextEvent(display_, &out);
                if (note_owner_change(out)) return Outcome::Superseded;
                if (wanted(out)) return Outcome::Ok;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return deadline == copy.deadline ? Outcome::TooSlow : Outcome::NoAnswer;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()) + 1);
        }
    }

    struct Property {
        Atom type = 0;
        std::string bytes;
        std::vector<Atom> atoms;
        bool over_limit = false;
    };
    // Reads and deletes a property of the copy's window; nullopt when it is not there.
    std::optional<Property> take_property(Window window, Atom property) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const long max_longs = static_cast<long>(kCaptureLimitBytes / 4 + 1);
        if (XGetWindowProperty(display_, window, property, 0, max_longs, True, AnyPropertyType,
                               &type, &format, &count, &after, &data) != Success)
            return std::nullopt;
        Property out;
        out.type = type;
        if (data) {
            if (format == 32) {
                // Xlib hands 32-bit items as longs.
                auto* items = reinterpret_cast<unsigned long*>(data);
                for (unsigned long i = 0; i < count; ++i) out.atoms.push_back(items[i]);
            } else if (format == 8) {
                out.bytes.assign(reinterpret_cast<char*>(data), count);
            }
            XFree(data);
        }
        if (type == 0) return std::nullopt;
        out.over_limit = after > 0;
        return out;
    }

    // Asks the owner for `target` and reads the answer into `out`, through a property used for
    // nothing else.
    Outcome convert(Atom target, Copy& copy, Property& out) {
        if (copy.conversions >= properties_.size()) return Outcome::Refused;
        const Atom property = properties_[copy.conversions++];
        const Window window = copy.window.id();
        XConvertSelection(display_, clipboard_, target, property, window, copy.time);
        XFlush(display_);
        XEvent event;
        auto waited = wait_for(
            [&](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == window &&
                       e.xselection.selection == clipboard_ && e.xselection.target == target;
            },
            copy, Clock::now() + std::chrono::milliseconds(kOwnerAnswerTimeoutMs), event);
        if (waited != Outcome::Ok) return waited;
        if (event.xselection.property != property) return Outcome::Refused;
        auto answer = take_property(window, property);
        XFlush(display_);
        if (!answer) return Outcome::Refused;
        if (answer->over_limit) return Outcome::TooLarge;
        if (answer->type != incr_) {
            out = std::move(*answer);
            return Outcome::Ok;
        }
        // Its one item is a lower bound of the size.
        if (!answer->atoms.empty() && answer->atoms.front() > kCaptureLimitBytes)
            return Outcome::TooLarge;
        // INCR: the owner sends chunks, each after we deleted the previous one; an empty chunk
        // ends it. Deleting the INCR property (take_property did) asks for the first.
        out = Property{};
        for (;;) {
            auto arrived = wait_for(
                [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == window &&
                           e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                },
                copy, Clock::now() + std::chrono::milliseconds(kOwnerAnswerTimeoutMs), event);
            if (arrived != Outcome::Ok) return arrived;
            auto chunk = take_property(window, property);
            XFlush(display_);
            if (!chunk) continue;  // a notification of a value we already took
            if (chunk->over_limit) return Outcome::TooLarge;
            if (chunk->bytes.empty()) return Outcome::Ok;
            out.type = chunk->type;
            out.bytes += chunk->bytes;
            // Reading stops here; destroying the window tells the owner.
            if (out.bytes.size() > kCaptureLimitBytes) return Outcome::TooLarge;
        }
    }

    // Logs why a copy was not recorded; returns whether reading it is over.
    bool report(Outcome outcome) {
        switch (outcome) {
            case Outcome::Ok:
            case Outcome::Superseded:  // the newer copy is read next
                return true;
            case Outcome::Refused:
                return false;
            case Outcome::NoAnswer:
                log_line("the clipboard owner did not answer in time; the copy is not recorded");
                return true;
            case Outcome::TooSlow:
                log_line("the clipboard owner took longer than " +
                         std::to_string(kCopyTimeLimitMs / 1000) +
                         " s to hand over a copy; the copy is not recorded");
                return true;
            case Outcome::TooLarge:
                log_line("skipped a copy larger than " +
                         std::to_string(kCaptureLimitBytes / (std::size_t{1024} * 1024)) + " MiB");
                return true;
        }
        return true;
    }

    // A time of the X server's clock, to read a copy whose owner change we were not told of
    // (owners refuse requests older than their ownership, and CurrentTime is not a time).
    Outcome stamp(Copy& copy) {
        const Window window = copy.window.id();
        XChangeProperty(display_, window, time_property_, XA_INTEGER, 8, PropModeAppend, nullptr,
                        0);
        XFlush(display_);
        XEvent event;
        auto stamped = wait_for(
            [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window &&
                       e.xproperty.atom == time_property_;
            },
            copy, Clock::now() + std::chrono::milliseconds(kOwnerAnswerTimeoutMs), event);
        if (stamped == Outcome::Ok) copy.time = event.xproperty.time;
        return stamped;
    }

    // Reads the copy `change` announced; nullopt when there is nothing to record. `superseded`
    // says a newer owner took the clipboard before it was read.
    std::optional<CopiedContent> capture(const OwnerChange& change, bool& superseded) {
        superseded = false;
        if (is_own_clipboard_window(change.owner)) return std::nullopt;  // a restore of ours
        RequestorWindow window(display_);
        Copy copy{change.time, window, Clock::now() + std::chrono::milliseconds(kCopyTimeLimitMs)};
        if (copy.time == CurrentTime) {
            if (auto stamped = stamp(copy); stamped != Outcome::Ok) {
                superseded = stamped == Outcome::Superseded;
                if (!superseded)
                    log_line("the X server did not answer in time; the clipboard is not read");
                return std::nullopt;
            }
        }
        Property offered;
        if (auto outcome = convert(targets_, copy, offered); outcome != Outcome::Ok) {
            superseded = outcome == Outcome::Superseded;
            report(outcome);  // an owner that names no targets offers nothing we can read
            return std::nullopt;
        }
        auto offers = [&](Atom target) {
            return std::find(offered.atoms.begin(), offered.atoms.end(), target) !=
                   offered.atoms.end();
        };
        if (offers(secret_hint_)) {
            log_line("skipped a copy its owner marked as secret");
            return std::nullopt;
        }
        struct Choice {
            Atom target;
            CopiedContent::Kind kind;
            const char* mime;
        };
        const std::array<Choice, 4> choices{
            Choice{uri_list_, CopiedContent::Kind::Files, "text/uri-list"},
            Choice{png_, CopiedContent::Kind::Image, "image/png"},
            Choice{utf8_, CopiedContent::Kind::Text, "text/plain"},
            Choice{plain_utf8_, CopiedContent::Kind::Text, "text/plain"}};
        for (const auto& choice : choices) {
            if (!offers(choice.target)) continue;
            Property content;
            auto outcome = convert(choice.target, copy, content);
            if (outcome == Outcome::Ok) {
                if (content.bytes.empty()) return std::nullopt;
                return CopiedContent{choice.kind, choice.mime, std::move(content.bytes)};
            }
            superseded = outcome == Outcome::Superseded;
            if (report(outcome)) return std::nullopt;  // else try the next form it offers
        }
        return std::nullopt;
    }

    std::function<void(CopiedContent)> deliver_;
    Display* display_ = nullptr;
    int fixes_event_base_ = 0;
    Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, plain_utf8_ = 0, png_ = 0, uri_list_ = 0,
         incr_ = 0, secret_hint_ = 0;
    Atom time_property_ = 0;
    std::array<Atom, kConversionsPerCopy> properties_{};
    std::optional<OwnerChange> pending_;
    bool read_at_start_ = false;
    int wake_[2] = {-1, -1};
    // Requests to read what the clipboard holds now, from other threads.
    std::mutex mutex_;
    std::vector<CaptureDone> waiting_;
};

std::atomic<Watcher*> g_watcher{nullptr};

}  // namespace

bool start_clipboard_capture(std::function<void(CopiedContent)> deliver) {
    auto* watcher = new Watcher(std::move(deliver));  // lives as long as the process
    if (!watcher->start()) {
        delete watcher;
        return false;
    }
    g_watcher.store(watcher);
    return true;
}

bool capture_clipboard_now(std::function<void(std::optional<CopiedContent>)> done) {
    auto* watcher = g_watcher.load();
    if (!watcher) return false;
    watcher->request(std::move(done));
    return true;
}

}  // namespace fake_daemon

#else

namespace fake_daemon {
bool start_clipboard_capture(std::function<void(CopiedContent)>) {
    return false;
}
bool capture_clipboard_now(std::function<void(std::optional<CopiedContent>)>) {
    return false;
}
}  // namespace fake_daemon

#endif
