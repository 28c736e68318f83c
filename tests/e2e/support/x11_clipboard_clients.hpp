#pragma once
// X clients of the clipboard for the tests of the stand-in and of the program, each on a display
// connection of its own: an application that copies (a plain Xlib selection owner), one that
// pastes (a requestor that reads a target, by the incremental protocol too) and a clipboard
// manager; and content of the kinds users copy.

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/Xatom.h>
// clang-format on

namespace zq_e2e {

// Bytes that look like what a user copies: printable lines with some non-ASCII text, so a lost,
// doubled or reordered chunk shows.
inline std::string text_of_size(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    const std::string words[] = {"alpha ", "Grüße ", "\xE2\x82\xAC ", "line\n", "0123456789 "};
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size) out += words[random() % std::size(words)];
    out.resize(size);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
        out.back() = 'x';
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.back() = 'x';
    return out;
}

// A PNG as far as its header goes, followed by bytes of every value (zeros included).
inline std::string png_bytes() {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x20\x08\x06\0\0\0", 29);
    for (int i = 0; i < 70'000; ++i) png.push_back(static_cast<char>(i * 7 % 256));
    return png;
}

// A connection to `display`. A loaded X server now and then hangs up on a new connection as it
// comes (most often while it closes another client's): the next try gets through. Null only when
// none did within the bound.
inline Display* open_display(const std::string& display,
                             std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (Display* opened = XOpenDisplay(display.c_str())) return opened;
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The owner's answer to `request`, as a refusal: set its property to the request's once the
// property holds the answer.
inline XSelectionEvent refusal_of(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    return reply;
}

// How an owner hands over content by the incremental protocol: in chunks of `chunk` bytes, one
// every `pause`, announcing `announced` bytes (a lower bound, which owners may understate).
struct Incremental {
    std::size_t chunk = 0;
    std::chrono::milliseconds pause{0};
    unsigned long announced = 0;
};

// Owns CLIPBOARD from construction to destruction and answers TARGETS and the offered targets,
// or nothing at all when `answers` is false; with `incremental`, content goes in chunks.
// With several `copies`, it copies each in turn from one window, `interval` apart, answers each
// request `delay` after it came (a busy application) and always with the latest copy, as many
// applications do whatever the request's time.
class Owner {
  public:
    Owner(const std::string& display, std::map<std::string, std::string> offers, bool answers,
          std::optional<Incremental> incremental = std::nullopt)
        : answers_(answers), incremental_(incremental) {
        open(display);
        for (auto& [name, bytes] : offers)
            offers_[XInternAtom(display_, name.c_str(), False)] = std::move(bytes);
        claim();
        thread_ = std::thread([this] { serve(); });
    }
    Owner(const std::string& display, std::vector<std::string> copies,
          std::chrono::milliseconds interval, std::chrono::milliseconds delay)
        : copies_(std::move(copies)), interval_(interval), delay_(delay) {
        open(display);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        offers_[utf8_] = copies_.front();
        claim();
        thread_ = std::thread([this] { serve(); });
    }
    Window window() const { return window_; }
    // How many requests reached it, and how many content requests it answered.
    int asked() const { return asked_; }
    int served() const { return served_; }
    // Whether every copy of the list has been made.
    bool copied_all() const { return next_copy_ >= copies_.size(); }
    ~Owner() {
        stop_ = true;
        thread_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

  private:
    void open(const std::string& display) {
        // A requestor may give up on a transfer and destroy its window; writing to it then is
        // its loss, not a reason to end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = open_display(display);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        incr_ = XInternAtom(display_, "INCR", False);
    }
    void claim() {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XFlush(display_);
    }
    void serve() {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        auto next_copy_at = std::chrono::steady_clock::now() + interval_;
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == PropertyNotify) {
                    chunk_deleted(event.xproperty);
                    continue;
                }
                if (event.type != SelectionRequest) continue;
                ++asked_;
                if (answers_)
                    queued_.emplace_back(std::chrono::steady_clock::now() + delay_,
                                         event.xselectionrequest);
            }
            auto now = std::chrono::steady_clock::now();
            while (!queued_.empty() && queued_.front().first <= now) {
                answer(queued_.front().second);
                queued_.pop_front();
            }
            if (next_copy_ < copies_.size() && now >= next_copy_at) {
                offers_[utf8_] = copies_[next_copy_++];
                claim();
                next_copy_at = now + interval_;
            }
            if (transfer_ && transfer_->waiting && now >= transfer_->send_at) send_chunk();
            ::poll(&fd, 1, 5);
        }
    }
    void answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply = refusal_of(request);
        if (request.target == targets_) {
            std::vector<Atom> atoms{targets_};
            for (const auto& [atom, bytes] : offers_) atoms.push_back(atom);
            XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(atoms.data()),
                            static_cast<int>(atoms.size()));
            reply.property = request.property;
        } else if (auto it = offers_.find(request.target); it != offers_.end()) {
            if (incremental_) {
                // The requestor deletes this property to ask for the first chunk.
                XSelectInput(display_, request.requestor, PropertyChangeMask);
                long size = static_cast<long>(incremental_->announced);
                XChangeProperty(display_, request.requestor, request.property, incr_, 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
                transfer_ =
                    Transfer{request.requestor, request.property, request.target, &it->second};
            } else {
                XChangeProperty(display_, request.requestor, request.property, request.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(it->second.data()),
                                static_cast<int>(it->second.size()));
            }
            reply.property = request.property;
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
        if (request.target != targets_) ++served_;
    }
    void chunk_deleted(const XPropertyEvent& event) {
        if (!transfer_ || event.window != transfer_->window || event.atom != transfer_->property ||
            event.state != PropertyDelete)
            return;
        transfer_->waiting = true;
        transfer_->send_at = std::chrono::steady_clock::now() + incremental_->pause;
    }
    void send_chunk() {
        auto& t = *transfer_;
        t.waiting = false;
        auto size = std::min(incremental_->chunk, t.bytes->size() - t.sent);
        XChangeProperty(display_, t.window, t.property, t.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(t.bytes->data() + t.sent),
                        static_cast<int>(size));
        XFlush(display_);
        t.sent += size;
        if (size == 0) transfer_.reset();  // the empty chunk ends it
    }

    struct Transfer {
        Window window;
        Atom property;
        Atom target;
        const std::string* bytes;
        std::size_t sent = 0;
        bool waiting = false;
        std::chrono::steady_clock::time_point send_at{};
    };

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, targets_ = 0, incr_ = 0, utf8_ = 0;
    std::map<Atom, std::string> offers_;
    bool answers_ = true;
    std::optional<Incremental> incremental_;
    std::optional<Transfer> transfer_;
    std::vector<std::string> copies_;
    std::chrono::milliseconds interval_{0};
    std::chrono::milliseconds delay_{0};
    std::deque<std::pair<std::chrono::steady_clock::time_point, XSelectionRequestEvent>> queued_;
    std::atomic<std::size_t> next_copy_{1};
    std::atomic<bool> stop_{false};
    std::atomic<int> asked_{0};
    std::atomic<int> served_{0};
    std::thread thread_;
};

// What a paster got for one target.
struct Pasted {
    std::string type;
    std::string bytes;
    bool incremental = false;  // it came by the incremental protocol
    bool complete = false;     // every chunk, up to the empty one, was taken
};

// A pasting application: asks the CLIPBOARD's owner for a target and reads the answer, waiting
// for each step with a deadline. It can stop an incremental transfer part way (it then neither
// takes nor deletes the next chunk, as a paster that stopped reading) and carry it on later.
class Reader {
  public:
    explicit Reader(const std::string& display) {
        display_ = open_display(display);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = atom("CLIPBOARD");
        incr_ = atom("INCR");
        property_ = atom("ZQ_TEST_PASTED");
        XFlush(display_);
    }
    ~Reader() {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    Window clipboard_owner() { return XGetSelectionOwner(display_, clipboard_); }

    // The names the owner lists for TARGETS; empty when it does not answer.
    std::vector<std::string> targets() {
        std::vector<std::string> names;
        auto answer = read("TARGETS");
        if (!answer || answer->type != "ATOM") return names;
        for (std::size_t at = 0; at + sizeof(long) <= answer->bytes.size(); at += sizeof(long)) {
            long item = 0;
            std::memcpy(&item, answer->bytes.data() + at, sizeof item);
            char* name = XGetAtomName(display_, static_cast<Atom>(item));
            if (name) names.emplace_back(name);
            if (name) XFree(name);
        }
        return names;
    }

    // Reads `target`; nullopt when the owner refuses it or does not answer in time. With
    // `stop_after`, an incremental answer is left after that many chunks (incomplete).
    std::optional<Pasted> read(const std::string& target,
                               std::optional<int> stop_after = std::nullopt,
                               std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const Atom wanted = atom(target.c_str());
        XConvertSelection(display_, clipboard_, wanted, property_, window_, CurrentTime);
        XFlush(display_);
        XEvent event;
        if (!wait(
                [&](const XEvent& e) {
                    return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                           e.xselection.target == wanted;
                },
                deadline, event))
            return std::nullopt;
        if (event.xselection.property == 0) return std::nullopt;
        Pasted first;
        if (!take(first)) return std::nullopt;
        if (first.type != "INCR") {
            first.complete = true;
            return first;
        }
        // Deleting the INCR property (take did) asks for the first chunk.
        partial_ = Pasted{{}, {}, true, false};
        chunks_ = 0;
        return carry_on(stop_after, deadline);
    }

    // Goes on with an incremental transfer that `read` left part way.
    std::optional<Pasted> resume(std::chrono::seconds limit = std::chrono::seconds(60)) {
        return carry_on(std::nullopt, std::chrono::steady_clock::now() + limit);
    }

  private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    std::optional<Pasted> carry_on(std::optional<int> stop_after,
                                   std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            if (stop_after && chunks_ >= *stop_after) return partial_;
            XEvent event;
            if (!wait(
                    [&](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == window_ &&
                               e.xproperty.atom == property_ &&
                               e.xproperty.state == PropertyNewValue;
                    },
                    deadline, event))
                return std::nullopt;
            Pasted chunk;
            if (!take(chunk)) continue;  // a notice of a value already taken
            if (chunk.bytes.empty()) {
                partial_.complete = true;
                return partial_;
            }
            partial_.type = chunk.type;
            partial_.bytes += chunk.bytes;
            ++chunks_;
        }
    }

    // Reads and deletes the property; false when there is none.
    bool take(Pasted& out) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window_, property_, 0, 64L * 1024 * 1024, True,
                               AnyPropertyType, &type, &format, &count, &after, &data) != Success)
            return false;
        if (type == 0) {
            if (data) XFree(data);
            return false;
        }
        char* name = XGetAtomName(display_, type);
        out.type = name ? name : "";
        if (name) XFree(name);
        // Xlib hands 32-bit items as longs.
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format) / 8;
        out.bytes.assign(reinterpret_cast<const char*>(data), count * unit);
        XFree(data);
        XFlush(display_);
        return true;
    }

    template <class Pred>
    bool wait(Pred wanted, std::chrono::steady_clock::time_point deadline, XEvent& out) {
        for (;;) {
            while (XPending(display_) > 0) {
                XNextEvent(display_, &out);
                if (wanted(out)) return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()) + 1);
        }
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, incr_ = 0, property_ = 0;
    Pasted partial_;
    int chunks_ = 0;
};

// A clipboard manager by the desktop's convention: owns CLIPBOARD_MANAGER and, when an owner that
// is about to stop converts it to SAVE_TARGETS, reads each target the owner names from CLIPBOARD
// (through a Reader of its own) before it answers.
class ClipboardManager {
  public:
    explicit ClipboardManager(const std::string& display) : display_name_(display) {
        display_ = open_display(display);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        manager_ = XInternAtom(display_, "CLIPBOARD_MANAGER", False);
        save_targets_ = XInternAtom(display_, "SAVE_TARGETS", False);
        XSetSelectionOwner(display_, manager_, window_, CurrentTime);
        XFlush(display_);
        thread_ = std::thread([this] { serve(); });
    }
    ~ClipboardManager() {
        stop_ = true;
        thread_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    bool saved() const { return saved_; }
    // Target name to bytes, once saved() is true.
    std::map<std::string, std::string> content() const { return content_; }

  private:
    void serve() {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionRequest) save(event.xselectionrequest);
            }
            ::poll(&fd, 1, 20);
        }
    }
    void save(const XSelectionRequestEvent& request) {
        XSelectionEvent reply = refusal_of(request);
        if (request.selection == manager_ && request.target == save_targets_ && !saved_) {
            std::vector<std::string> targets;
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (request.property != 0 &&
                XGetWindowProperty(display_, request.requestor, request.property, 0, 4096, False,
                                   XA_ATOM, &type, &format, &count, &after, &data) == Success &&
                data) {
                auto* items = reinterpret_cast<unsigned long*>(data);
                for (unsigned long i = 0; i < count; ++i) {
                    char* name = XGetAtomName(display_, items[i]);
                    if (name) targets.emplace_back(name);
                    if (name) XFree(name);
                }
                XFree(data);
            }
            Reader reader(display_name_);
            for (const auto& target : targets)
                if (auto pasted = reader.read(target); pasted && pasted->complete)
                    content_[target] = std::move(pasted->bytes);
            saved_ = true;
            reply.property = request.property;
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    std::string display_name_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom manager_ = 0, save_targets_ = 0;
    std::map<std::string, std::string> content_;
    std::atomic<bool> saved_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace zq_e2e
