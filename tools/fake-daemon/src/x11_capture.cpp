// The CLIPBOARD watcher: one Xlib connection and one thread. For each new owner it asks for the
// offered targets, picks a file list, a PNG image or UTF-8 text, and reads it (the INCR protocol
// included), giving up on an owner that does not answer within kOwnerAnswerTimeoutMs.

#include "x11_capture.hpp"

#ifdef ZQ_FAKE_DAEMON_X11

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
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

class Watcher {
  public:
    explicit Watcher(std::function<void(CopiedContent)> deliver) : deliver_(std::move(deliver)) {}

    bool start() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return false;
        display_ = XOpenDisplay(name);
        if (!display_) return false;
        int error_base = 0;
        if (!XFixesQueryExtension(display_, &fixes_event_base_, &error_base)) {
            log_line("the X server has no XFixes: copies are not recorded");
            XCloseDisplay(display_);
            return false;
        }
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        auto atom = [&](const char* atom_name) { return XInternAtom(display_, atom_name, False); };
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        utf8_ = atom("UTF8_STRING");
        plain_utf8_ = atom("text/plain;charset=utf-8");
        png_ = atom("image/png");
        uri_list_ = atom("text/uri-list");
        incr_ = atom("INCR");
        secret_hint_ = atom("x-kde-passwordManagerHint");
        property_ = atom("ZQ_CAPTURED");
        XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), clipboard_,
                                   XFixesSetSelectionOwnerNotifyMask);
        XFlush(display_);
        std::thread([this] { run(); }).detach();
        return true;
    }

  private:
    void run() {
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            note_owner_change(event);
            while (pending_owner_) {
                auto owner = *pending_owner_;
                auto time = pending_time_;
                pending_owner_.reset();
                capture(owner, time);
            }
        }
    }

    // Remembers the latest owner change; a change seen while reading is handled after it.
    void note_owner_change(const XEvent& event) {
        if (event.type != fixes_event_base_ + XFixesSelectionNotify) return;
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.selection != clipboard_ || notify.owner == 0) return;
        pending_owner_ = notify.owner;
        pending_time_ = notify.selection_timestamp;
    }

    // Waits for an event matching `wanted` until the deadline; other events are noted.
    template <class Pred>
    std::optional<XEvent> wait_for(Pred wanted, Clock::time_point deadline) {
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (wanted(event)) return event;
                note_owner_change(event);
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

    // Reads and deletes our property; nullopt when it is not there.
    struct Property {
        Atom type = 0;
        std::string bytes;
        std::vector<Atom> atoms;
        bool over_limit = false;
    };
    std::optional<Property> take_property() {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const long max_longs = static_cast<long>(kCaptureLimitBytes / 4 + 1);
        if (XGetWindowProperty(display_, window_, property_, 0, max_longs, True, AnyPropertyType,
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
        out.over_limit = after > 0;
        return out;
    }

    enum class Outcome { Ok, Refused, TimedOut, TooLarge };

    // Asks the owner for `target` and reads the answer into `out`.
    Outcome convert(Atom target, Time time, Property& out) {
        XDeleteProperty(display_, window_, property_);
        XConvertSelection(display_, clipboard_, target, property_, window_, time);
        XFlush(display_);
        auto deadline = Clock::now() + std::chrono::milliseconds(kOwnerAnswerTimeoutMs);
        auto reply = wait_for(
            [&](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                       e.xselection.selection == clipboard_;
            },
            deadline);
        if (!reply) return Outcome::TimedOut;
        if (reply->xselection.property == 0) return Outcome::Refused;
        auto property = take_property();
        if (!property) return Outcome::Refused;
        if (property->over_limit) return Outcome::TooLarge;
        if (property->type != incr_) {
            out = std::move(*property);
            return Outcome::Ok;
        }
        // Its one item is a lower bound of the size.
        if (!property->atoms.empty() && property->atoms.front() > kCaptureLimitBytes)
            return Outcome::TooLarge;
        // INCR: the owner sends chunks, each after we deleted the previous one; an empty chunk
        // ends it. Deleting the INCR property (take_property did) asks for the first.
        XFlush(display_);
        out = Property{};
        for (;;) {
            auto chunk_deadline = Clock::now() + std::chrono::milliseconds(kOwnerAnswerTimeoutMs);
            auto arrived = wait_for(
                [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == window_ &&
                           e.xproperty.atom == property_ && e.xproperty.state == PropertyNewValue;
                },
                chunk_deadline);
            if (!arrived) return Outcome::TimedOut;
            auto chunk = take_property();
            XFlush(display_);
            if (!chunk) return Outcome::Refused;
            if (chunk->over_limit) return Outcome::TooLarge;
            if (chunk->bytes.empty()) return Outcome::Ok;
            out.type = chunk->type;
            out.bytes += chunk->bytes;
            if (out.bytes.size() > kCaptureLimitBytes) {
                // Reading stops here; the owner gives up on its own once we no longer delete.
                return Outcome::TooLarge;
            }
        }
    }

    void capture(Window owner, Time time) {
        if (is_own_clipboard_window(owner)) return;  // a restore of ours
        Property offered;
        if (auto outcome = convert(targets_, time, offered); outcome != Outcome::Ok) {
            if (outcome == Outcome::TimedOut)
                log_line("the clipboard owner did not answer in time; the copy is not recorded");
            return;
        }
        auto offers = [&](Atom target) {
            return std::find(offered.atoms.begin(), offered.atoms.end(), target) !=
                   offered.atoms.end();
        };
        if (offers(secret_hint_)) {
            log_line("skipped a copy its owner marked as secret");
            return;
        }
        struct Choice {
            Atom target;
            CopiedContent::Kind kind;
            const char* mime;
        };
        std::vector<Choice> choices{{uri_list_, CopiedContent::Kind::Files, "text/uri-list"},
                                    {png_, CopiedContent::Kind::Image, "image/png"},
                                    {utf8_, CopiedContent::Kind::Text, "text/plain"},
                                    {plain_utf8_, CopiedContent::Kind::Text, "text/plain"}};
        for (const auto& choice : choices) {
            if (!offers(choice.target)) continue;
            Property content;
            switch (convert(choice.target, time, content)) {
                case Outcome::Ok:
                    if (content.bytes.empty()) return;
                    deliver_(CopiedContent{choice.kind, choice.mime, std::move(content.bytes)});
                    return;
                case Outcome::TooLarge:
                    log_line("skipped a copy larger than " +
                             std::to_string(kCaptureLimitBytes / (std::size_t{1024} * 1024)) +
                             " MiB");
                    return;
                case Outcome::TimedOut:
                    log_line(
                        "the clipboard owner did not answer in time; the copy is not recorded");
                    return;
                case Outcome::Refused:
                    continue;  // try the next form it offers
            }
        }
    }

    std::function<void(CopiedContent)> deliver_;
    Display* display_ = nullptr;
    Window window_ = 0;
    int fixes_event_base_ = 0;
    Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, plain_utf8_ = 0, png_ = 0, uri_list_ = 0,
         incr_ = 0, secret_hint_ = 0, property_ = 0;
    std::optional<Window> pending_owner_;
    Time pending_time_ = CurrentTime;
};

}  // namespace

bool start_clipboard_capture(std::function<void(CopiedContent)> deliver) {
    auto* watcher = new Watcher(std::move(deliver));  // lives as long as the process
    if (!watcher->start()) {
        delete watcher;
        return false;
    }
    return true;
}

}  // namespace fake_daemon

#else

namespace fake_daemon {
bool start_clipboard_capture(std::function<void(CopiedContent)>) {
    return false;
}
}  // namespace fake_daemon

#endif
