// Text selections on X11 (libx11). The clipboard is read on a connection of its own from the
// caller's thread, with a deadline for its owner's answer and the incremental (INCR) transfer of
// large texts. The primary selection is served by a thread of its own on a second connection, so
// a terminal that asks for it gets its answer even while the caller's thread is busy.

// clang-format off
#include "x11/display.hpp"  // first: our declarations precede Xlib's macros
// clang-format on

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "zq_platform/selection.hpp"

namespace zq_platform {
namespace {

using Clock = std::chrono::steady_clock;
using x11::DisplayPtr;
using x11::ErrorTrap;
using x11::XPtr;

// How long the clipboard's owner has for each answer, and the primary selection's claim for the
// X server's confirmation. Far above what a live client takes, even on a busy machine.
constexpr std::chrono::seconds kOwnerAnswerLimit{3};

// Text in ISO Latin-1, the encoding of the STRING target, from UTF-8; none when a character lies
// outside Latin-1 (the requestor then asks for another target instead of getting a wrong text).
std::optional<std::string> latin1_of(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            out.push_back(static_cast<char>(((b & 0x03) << 6) |
                                            (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string utf8_of_latin1(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// Waits until an event that `wanted` accepts arrives on `display`, or the deadline passes. Other
// events are dropped: the connection serves this one exchange only.
bool wait_for_event(Display* display, XEvent& event, Clock::time_point deadline,
                    const std::function<bool(const XEvent&)>& wanted) {
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (wanted(event)) return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

class X11TextSelections : public TextSelections {
  public:
    X11TextSelections(DisplayPtr reader, DisplayPtr owner)
        : reader_(std::move(reader)), owner_(std::move(owner)) {
        auto* r = reader_.get();
        reader_window_ = XCreateSimpleWindow(r, DefaultRootWindow(r), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(r, reader_window_, PropertyChangeMask);
        clipboard_ = x11::atom(r, "CLIPBOARD");
        reader_utf8_ = x11::atom(r, "UTF8_STRING");
        incr_ = x11::atom(r, "INCR");
        transfer_property_ = x11::atom(r, "ZQ_SELECTION_TRANSFER");
        XFlush(r);

        auto* o = owner_.get();
        owner_window_ = XCreateSimpleWindow(o, DefaultRootWindow(o), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(o, owner_window_, PropertyChangeMask);
        targets_ = x11::atom(o, "TARGETS");
        utf8_ = x11::atom(o, "UTF8_STRING");
        text_ = x11::atom(o, "TEXT");
        stamp_property_ = x11::atom(o, "ZQ_SELECTION_STAMP");
        long max_words = XExtendedMaxRequestSize(o);
        if (max_words == 0) max_words = XMaxRequestSize(o);
        // A property change carries the text in one request, after its own header.
        max_served_bytes_ = static_cast<std::size_t>(max_words) * 4 - 64;
        XFlush(o);
        if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
        if (wake_[0] >= 0) server_ = std::thread([this] { serve(); });
    }

    ~X11TextSelections() override {
        if (server_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake();
            server_.join();
        }
        for (int fd : wake_)
            if (fd >= 0) close(fd);
    }

    X11TextSelections(const X11TextSelections&) = delete;
    X11TextSelections& operator=(const X11TextSelections&) = delete;

    zq::Result<std::optional<std::string>, std::string> clipboard_text() override {
        std::lock_guard lock(reader_mutex_);
        auto* r = reader_.get();
        XSync(r, True);  // drops what an earlier, abandoned exchange left behind
        if (XGetSelectionOwner(r, clipboard_) == 0) return std::optional<std::string>{};
        for (Atom target : {reader_utf8_, Atom{XA_STRING}}) {
            auto answer = convert(target);
            if (!answer) return zq::fail(std::move(answer).error());
            if (!*answer) continue;  // refused: try the next encoding
            if (target == XA_STRING) return std::optional(utf8_of_latin1(**answer));
            return *answer;
        }
        return std::optional<std::string>{};
    }

    x11::TextStatus offer_primary(std::string text) override {
        if (!server_.joinable()) {
            return zq::fail(std::string("The primary selection cannot be served in this session"));
        }
        if (text.size() > max_served_bytes_) {
            return zq::fail(std::string("The text is too large to offer as the primary selection"));
        }
        std::unique_lock lock(mutex_);
        const auto ticket = ++claims_asked_;
        claim_text_ = std::move(text);
        lock.unlock();
        wake();
        lock.lock();
        if (!claim_done_.wait_for(lock, kOwnerAnswerLimit,
                                  [&] { return claims_answered_ >= ticket; })) {
            return zq::fail(std::string("The X server did not confirm the primary selection"));
        }
        if (!claim_taken_) return zq::fail(std::string("The primary selection could not be taken"));
        return zq::ok();
    }

  private:
    // One conversion of the clipboard into `target` on the reader's window: the text, none when
    // the owner refused the target, or an error text when it did not answer in time.
    zq::Result<std::optional<std::string>, std::string> convert(Atom target) {
        auto* r = reader_.get();
        const auto deadline = Clock::now() + kOwnerAnswerLimit;
        XConvertSelection(r, clipboard_, target, transfer_property_, reader_window_, CurrentTime);
        XFlush(r);
        XEvent event{};
        if (!wait_for_event(r, event, deadline, [&](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == reader_window_ &&
                       e.xselection.selection == clipboard_;
            })) {
            return zq::fail(std::string("The clipboard's owner did not answer in time"));
        }
        if (event.xselection.property == 0) return std::optional<std::string>{};
        Atom type = 0;
        auto chunk = take_property(type);
        if (type != incr_) {
            if (type != target) return std::optional<std::string>{};
            return std::optional(std::move(chunk));
        }
        // Incremental: every chunk is a new value of the property, which we delete to ask for
        // the next; an empty chunk ends the transfer.
        std::string text;
        for (;;) {
            const auto chunk_deadline = Clock::now() + kOwnerAnswerLimit;
            if (!wait_for_event(r, event, chunk_deadline, [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == reader_window_ &&
                           e.xproperty.atom == transfer_property_ &&
                           e.xproperty.state == PropertyNewValue;
                })) {
                XDeleteProperty(r, reader_window_, transfer_property_);
                return zq::fail(std::string("The clipboard's owner did not answer in time"));
            }
            auto part = take_property(type);
            if (part.empty()) break;
            text += part;
        }
        return std::optional(std::move(text));
    }

    // Reads and deletes the transfer property of the reader's window, whatever its length.
    std::string take_property(Atom& type) {
        auto* r = reader_.get();
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* raw = nullptr;
        type = 0;
        if (XGetWindowProperty(r, reader_window_, transfer_property_, 0, 0x1FFFFFFF, True,
                               AnyPropertyType, &type, &format, &count, &remaining,
                               &raw) != Success) {
            return {};
        }
        XPtr<unsigned char> data(raw);
        if (!data || format != 8) return {};
        return std::string(reinterpret_cast<const char*>(data.get()), count);
    }

    void wake() {
        char byte = 1;
        (void)!write(wake_[1], &byte, 1);
    }

    void serve() {
        auto* o = owner_.get();
        pollfd fds[2] = {{ConnectionNumber(o), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (;;) {
            while (XPending(o) > 0) {
                XEvent event;
                XNextEvent(o, &event);
                if (event.type == SelectionRequest) answer(event.xselectionrequest);
                if (event.type == SelectionClear && event.xselectionclear.selection == XA_PRIMARY)
                    lose_primary(event.xselectionclear.time);
            }
            if (poll(fds, 2, -1) < 0) continue;
            if (!(fds[1].revents & POLLIN)) continue;
            char buffer[64];
            (void)!read(wake_[0], buffer, sizeof buffer);
            std::unique_lock lock(mutex_);
            if (stopping_) return;
            if (claims_answered_ < claims_asked_) {
                const auto ticket = claims_asked_;
                auto text = std::move(claim_text_);
                lock.unlock();
                const bool taken = claim(std::move(text));
                lock.lock();
                claim_taken_ = taken;
                claims_answered_ = ticket;
                claim_done_.notify_all();
            }
        }
    }

    // A server timestamp: the time of a property change on our own window (a claim made with
    // CurrentTime could not tell later requests and clears from earlier ones).
    Time server_time() {
        auto* o = owner_.get();
        XChangeProperty(o, owner_window_, stamp_property_, XA_STRING, 8, PropModeAppend, nullptr,
                        0);
        XEvent event;
        XWindowEvent(o, owner_window_, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    bool claim(std::string text) {
        auto* o = owner_.get();
        const Time time = server_time();
        XSetSelectionOwner(o, XA_PRIMARY, owner_window_, time);
        const bool taken = XGetSelectionOwner(o, XA_PRIMARY) == owner_window_;
        std::lock_guard lock(served_mutex_);
        if (taken) {
            served_ = std::move(text);
            owned_since_ = time;
        } else {
            served_.reset();
        }
        return taken;
    }

    void lose_primary(Time time) {
        std::lock_guard lock(served_mutex_);
        if (served_ && time != CurrentTime && time < owned_since_) return;  // about an older claim
        served_.reset();  // the text is not kept once another client holds the selection
    }

    void answer(const XSelectionRequestEvent& request) {
        auto* o = owner_.get();
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = 0;
        // Requestors from before the ICCCM name no property: the target stands for it.
        const Atom property = request.property == 0 ? request.target : request.property;
        std::optional<std::string> text;
        {
            std::lock_guard lock(served_mutex_);
            const bool current = request.time == CurrentTime || request.time >= owned_since_;
            if (request.selection == XA_PRIMARY && request.owner == owner_window_ && current)
                text = served_;
        }
        ErrorTrap trap(o);  // the requestor may be gone already
        if (text) {
            if (request.target == targets_) {
                Atom offered[] = {targets_, utf8_, XA_STRING, text_};
                XChangeProperty(o, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(offered), 4);
                reply.property = property;
            } else if (request.target == utf8_ || request.target == text_) {
                XChangeProperty(o, request.requestor, property, utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text->data()),
                                static_cast<int>(text->size()));
                reply.property = property;
            } else if (request.target == XA_STRING) {
                if (auto latin1 = latin1_of(*text)) {
                    XChangeProperty(o, request.requestor, property, XA_STRING, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(latin1->data()),
                                    static_cast<int>(latin1->size()));
                    reply.property = property;
                }
            }
        }
        XSendEvent(o, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        trap.sync();
    }

    DisplayPtr reader_;
    DisplayPtr owner_;
    std::mutex reader_mutex_;
    Window reader_window_ = 0;
    Atom clipboard_ = 0, reader_utf8_ = 0, incr_ = 0, transfer_property_ = 0;

    Window owner_window_ = 0;
    Atom targets_ = 0, utf8_ = 0, text_ = 0, stamp_property_ = 0;
    std::size_t max_served_bytes_ = 0;
    int wake_[2] = {-1, -1};
    std::thread server_;

    // The hand-over of a claim to the serving thread.
    std::mutex mutex_;
    std::condition_variable claim_done_;
    bool stopping_ = false;
    std::uint64_t claims_asked_ = 0;
    std::uint64_t claims_answered_ = 0;
    std::string claim_text_;
    bool claim_taken_ = false;

    // What the serving thread serves, and since when.
    std::mutex served_mutex_;
    std::optional<std::string> served_;
    Time owned_since_ = 0;
};

}  // namespace

zq::Result<std::unique_ptr<TextSelections>, std::string> open_x11_text_selections(
    const char* display_name) {
    auto reader = x11::open_display(display_name);
    if (!reader) return zq::fail(std::move(reader).error());
    auto owner = x11::open_display(display_name);
    if (!owner) return zq::fail(std::move(owner).error());
    return std::unique_ptr<TextSelections>(
        std::make_unique<X11TextSelections>(std::move(reader).value(), std::move(owner).value()));
}

}  // namespace zq_platform
