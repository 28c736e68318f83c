// The CLIPBOARD owner of the stand-in daemon: one Xlib connection and one thread, which answer the
// requests of pasting clients for the latest offered entry.
//
// Nothing here waits on a paster: content larger than one request goes by the incremental
// protocol (INCR), and each such transfer is its own record, moved on by that paster's
// PropertyNotify events and dropped when it stalls, so a paster that stops reading never holds up
// another one or a new restore.

#include "x11_clipboard.hpp"

#include <cstdlib>

namespace fake_daemon {

void add_text_forms(ClipboardOffer& offer, std::string text) {
    auto bytes = std::make_shared<const std::string>(std::move(text));
    // TEXT lets the owner choose the encoding; ours is always UTF-8. STRING keeps the bytes as
    // they are, as it always did here.
    offer.push_back({"UTF8_STRING", "UTF8_STRING", bytes});
    offer.push_back({"text/plain;charset=utf-8", "text/plain;charset=utf-8", bytes});
    offer.push_back({"STRING", "STRING", bytes});
    offer.push_back({"TEXT", "UTF8_STRING", bytes});
}

}  // namespace fake_daemon

#ifdef ZQ_FAKE_DAEMON_X11

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "log.hpp"

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/Xatom.h>
// clang-format on

namespace fake_daemon {
namespace {

using Clock = std::chrono::steady_clock;

// How long a paster may take to ask for the next chunk of an incremental transfer before it is
// dropped (its window may be gone, or it stopped reading).
constexpr auto kTransferStepLimit = std::chrono::seconds(5);
// How long a clipboard manager may take to save our content when we stop.
constexpr auto kHandOverBound = std::chrono::seconds(3);
// Opening the display: how often, and how far apart.
constexpr int kDisplayTries = 10;
constexpr auto kDisplayRetryPause = std::chrono::milliseconds(100);
// Chunks of an incremental transfer: small enough that the thread is never long in one write.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Errors of our connection are a paster's window that went away mid-transfer: that transfer is
// then dropped by its time limit. Any other connection keeps the handler it had.
std::atomic<Display*> g_owner_display{nullptr};
XErrorHandler g_previous_handler = nullptr;
int ignore_own_errors(Display* display, XErrorEvent* error) {
    if (display == g_owner_display.load()) return 0;
    return g_previous_handler ? g_previous_handler(display, error) : 0;
}

class ClipboardOwner {
  public:
    static ClipboardOwner* instance() {
        static ClipboardOwner* owner = [] {
            const char* name = std::getenv("DISPLAY");
            if (!name || !*name) return static_cast<ClipboardOwner*>(nullptr);
            auto* made = new ClipboardOwner(name);  // lives as long as the process
            if (!made->start()) {
                delete made;
                return static_cast<ClipboardOwner*>(nullptr);
            }
            existing_.store(made);
            return made;
        }();
        return owner;
    }
    // The owner if one was started, without starting one.
    static ClipboardOwner* existing() { return existing_.load(); }

    // 0 until the owner's thread has its display.
    Window window() const { return window_.load(); }

    std::uint64_t offer(ClipboardOffer offer, std::function<void(OfferOutcome)> done) {
        std::optional<OfferRequest> replaced;
        std::uint64_t ticket = 0;
        {
            std::unique_lock lock(mutex_);
            if (failed_) {
                lock.unlock();
                done(OfferOutcome::NoDisplay);
                return 0;
            }
            ticket = ++offered_;
            replaced = std::move(pending_);
            pending_ = OfferRequest{ticket, std::move(offer), std::move(done)};
        }
        // A newer restore came before this one was taken up: the newer one is what the user
        // wants on the clipboard.
        if (replaced) replaced->done(OfferOutcome::NotOwned);
        wake();
        return ticket;
    }

    bool withdraw(std::uint64_t ticket) {
        std::lock_guard lock(mutex_);
        if (pending_ && pending_->ticket == ticket) {
            pending_.reset();  // never taken up
            return true;
        }
        if (ticket != 0 && active_ticket_ == ticket && !active_committed_) {
            // Taken up, its claim not sent yet: the owner's thread drops it before it is.
            active_withdrawn_ = true;
            return true;
        }
        return false;
    }

    void hand_over() {
        std::unique_lock lock(mutex_);
        if (failed_) return;
        handover_requested_ = true;
        lock.unlock();
        wake();
        lock.lock();
        answered_.wait_for(lock, kHandOverBound + std::chrono::seconds(1),
                           [&] { return handover_done_ || failed_; });
    }

  private:
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        std::shared_ptr<const std::string> bytes;
        std::size_t sent = 0;
        Clock::time_point deadline;
    };
    struct Form {
        Atom target;
        Atom type;
        std::shared_ptr<const std::string> bytes;
    };
    struct OfferRequest {
        std::uint64_t ticket;
        ClipboardOffer offer;
        std::function<void(OfferOutcome)> done;
    };

    explicit ClipboardOwner(std::string display_name) : display_name_(std::move(display_name)) {}

    // Everything that talks to the X server happens on the owner's thread, the opening of the
    // display included: a grabbed server holds that thread, never the caller's.
    bool start() {
        if (pipe(wake_) != 0) return false;
        std::thread([this] {
            if (!open_display()) {
                log_line(
                    "cannot open the X display; restored entries are not put on its "
                    "clipboard");
                fail();
                return;
            }
            run();
        }).detach();
        return true;
    }

    // Answers every offer, now and later, as having no display to go to.
    void fail() {
        std::optional<OfferRequest> pending;
        {
            std::lock_guard lock(mutex_);
            failed_ = true;
            pending = std::move(pending_);
            pending_.reset();
            answered_.notify_all();
        }
        if (pending) pending->done(OfferOutcome::NoDisplay);
    }

    bool open_display() {
        // A loaded X server now and then hangs up on a connection as it comes: try again.
        for (int tries = 0; !display_ && tries < kDisplayTries; ++tries) {
            if (tries > 0) std::this_thread::sleep_for(kDisplayRetryPause);
            display_ = XOpenDisplay(display_name_.c_str());
        }
        if (!display_) return false;
        g_owner_display.store(display_);
        g_previous_handler = XSetErrorHandler(ignore_own_errors);
        const Window window =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        // Our own property changes give us the server's timestamps.
        XSelectInput(display_, window, PropertyChangeMask);
        auto atom = [&](const char* atom_name) { return XInternAtom(display_, atom_name, False); };
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        timestamp_ = atom("TIMESTAMP");
        incr_ = atom("INCR");
        manager_ = atom("CLIPBOARD_MANAGER");
        save_targets_ = atom("SAVE_TARGETS");
        stamp_property_ = atom("ZQ_OWNER_TIMESTAMP");
        save_property_ = atom("ZQ_SAVE_TARGETS");
        // What fits one request goes in one property; the rest by the incremental protocol.
        long units = XExtendedMaxRequestSize(display_);
        if (units <= 0) units = XMaxRequestSize(display_);
        max_property_bytes_ = static_cast<std::size_t>(units) * 4 - 256;
        chunk_bytes_ = std::min(max_property_bytes_, kChunkBytes);
        XFlush(display_);
        window_.store(window);
        return true;
    }

    void wake() {
        char byte = 1;
        (void)!write(wake_[1], &byte, 1);
    }

    void run() {
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                dispatch(event);
            }
            expire(Clock::now());
            int timeout = -1;
            if (auto next = next_deadline()) {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now());
                timeout = static_cast<int>(std::max<long long>(left.count(), 0)) + 1;
            }
            if (poll(fds, 2, timeout) < 0) continue;
            if (fds[1].revents & POLLIN) {
                char buffer[64];
                (void)!read(wake_[0], buffer, sizeof buffer);
                take_requests();
            }
        }
    }

    void dispatch(const XEvent& event) {
        switch (event.type) {
            case SelectionRequest:
                answer(event.xselectionrequest);
                break;
            case SelectionClear:
                // A clear can be older than our latest claim (it waited in the queue while we
                // claimed again): only the server knows whether we still own the selection.
                if (event.xselectionclear.selection == clipboard_ &&
                    event.xselectionclear.window == window_ &&
                    XGetSelectionOwner(display_, clipboard_) != window_) {
                    served_.clear();
                    owned_ = false;
                }
                break;
            case PropertyNotify:
                if (event.xproperty.state == PropertyDelete) next_chunk(event.xproperty);
                break;
            case SelectionNotify:
                if (event.xselection.selection == manager_ && event.xselection.requestor == window_)
                    handed_over(event.xselection.property != 0);
                break;
            default:
                break;
        }
    }

    void take_requests() {
        std::optional<OfferRequest> request;
        bool handover = false;
        {
            std::lock_guard lock(mutex_);
            request = std::move(pending_);
            pending_.reset();
            if (request) {
                active_ticket_ = request->ticket;
                active_committed_ = false;
                active_withdrawn_ = false;
            }
            handover = handover_requested_ && !handover_started_;
            if (handover) handover_started_ = true;
        }
        if (request) {
            auto outcome = claim(std::move(request->offer));
            {
                std::lock_guard lock(mutex_);
                active_ticket_ = 0;
            }
            if (outcome) request->done(*outcome);
        }
        if (handover) start_hand_over();
    }

    // A timestamp of the X server's clock: what ownership is claimed with, never CurrentTime.
    Time server_time() {
        XChangeProperty(display_, window_, stamp_property_, XA_INTEGER, 8, PropModeAppend, nullptr,
                        0);
        XEvent event;
        XIfEvent(
            display_, &event,
            // Xlib's predicate type fixes the argument as a plain XPointer.
            // NOLINTNEXTLINE(readability-non-const-parameter)
            [](Display*, XEvent* e, XPointer arg) -> int {
                const auto* self = reinterpret_cast<const ClipboardOwner*>(arg);
                return e->type == PropertyNotify && e->xproperty.window == self->window_ &&
                       e->xproperty.atom == self->stamp_property_;
            },
            reinterpret_cast<XPointer>(this));
        return event.xproperty.time;
    }

    // Takes the selection for `offer`; what we served before stays served unless it worked.
    // Nullopt when the offer was withdrawn before its claim went out: while the X server does not
    // answer (another client grabbed it, say), the route may give up, and an offer it gave up on
    // must never take the clipboard once the server answers again.
    std::optional<OfferOutcome> claim(ClipboardOffer offer) {
        std::vector<Form> forms;
        forms.reserve(offer.size());
        for (auto& form : offer)
            forms.push_back({XInternAtom(display_, form.target.c_str(), False),
                             XInternAtom(display_, form.type.c_str(), False),
                             std::move(form.bytes)});
        const Time time = server_time();
        {
            std::lock_guard lock(mutex_);
            if (active_withdrawn_) {
                log_line("a restore given up on did not take the clipboard; it keeps what it had");
                return std::nullopt;
            }
            active_committed_ = true;  // from here the claim cannot be called back
        }
        const Window window = window_.load();
        XSetSelectionOwner(display_, clipboard_, window, time);
        if (XGetSelectionOwner(display_, clipboard_) != window) {
            log_line("could not take the clipboard for a restore; it keeps what it had");
            return OfferOutcome::NotOwned;
        }
        served_ = std::move(forms);
        owned_ = true;
        owned_since_ = time;
        return OfferOutcome::Offered;
    }

    const Form* form_for(Atom target) const {
        for (const auto& form : served_)
            if (form.target == target) return &form;
        return nullptr;
    }

    void answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = 0;
        // Clients of the oldest convention name no property: the target is the property then.
        const Atom property = request.property == 0 ? request.target : request.property;
        if (request.selection == clipboard_ && request.owner == window_ && owned_) {
            if (request.target == targets_) {
                // Only what we answer: TARGETS, TIMESTAMP and the entry's own forms.
                std::vector<Atom> offered{targets_, timestamp_};
                for (const auto& form : served_) offered.push_back(form.target);
                XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(offered.data()),
                                static_cast<int>(offered.size()));
                reply.property = property;
            } else if (request.target == timestamp_) {
                long stamp = static_cast<long>(owned_since_);
                XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(&stamp), 1);
                reply.property = property;
            } else if (const Form* form = form_for(request.target)) {
                serve(request.requestor, property, *form);
                reply.property = property;
            }
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    void serve(Window requestor, Atom property, const Form& form) {
        const auto& bytes = *form.bytes;
        if (bytes.size() <= max_property_bytes_) {
            XChangeProperty(display_, requestor, property, form.type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
            return;
        }
        // The requestor deletes the INCR property to ask for the first chunk: we must be
        // listening before it can.
        drop_transfer(requestor, property);  // a requestor that reuses a property starts over
        if (requestor != window_) XSelectInput(display_, requestor, PropertyChangeMask);
        long size = static_cast<long>(bytes.size());
        XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        transfers_.push_back(Transfer{requestor, property, form.type, form.bytes, 0,
                                      Clock::now() + kTransferStepLimit});
    }

    void next_chunk(const XPropertyEvent& event) {
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
            return t.requestor == event.window && t.property == event.atom;
        });
        if (it == transfers_.end()) return;
        const auto& bytes = *it->bytes;
        const std::size_t size = std::min(chunk_bytes_, bytes.size() - it->sent);
        XChangeProperty(display_, it->requestor, it->property, it->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data() + it->sent),
                        static_cast<int>(size));
        XFlush(display_);
        it->sent += size;
        it->deadline = Clock::now() + kTransferStepLimit;
        if (size == 0) drop_transfer(it->requestor, it->property);  // the empty chunk ends it
    }

    void drop_transfer(Window requestor, Atom property) {
        std::erase_if(transfers_, [&](const Transfer& t) {
            return t.requestor == requestor && t.property == property;
        });
        stop_listening_if_done(requestor);
    }

    void stop_listening_if_done(Window requestor) {
        if (requestor == window_) return;
        if (std::none_of(transfers_.begin(), transfers_.end(),
                         [&](const Transfer& t) { return t.requestor == requestor; })) {
            XSelectInput(display_, requestor, NoEventMask);
            XFlush(display_);
        }
    }

    void expire(Clock::time_point now) {
        std::vector<Window> stalled;
        std::erase_if(transfers_, [&](const Transfer& t) {
            if (t.deadline > now) return false;
            stalled.push_back(t.requestor);
            return true;
        });
        for (Window window : stalled) {
            log_line("a paster stopped taking a restored entry part way; its transfer was dropped");
            stop_listening_if_done(window);
        }
        if (handover_deadline_ && *handover_deadline_ <= now) {
            log_line("the clipboard manager did not save the clipboard within " +
                     std::to_string(kHandOverBound.count()) +
                     " s; the restored entry on it goes with the stand-in");
            finish_hand_over();
        }
    }

    std::optional<Clock::time_point> next_deadline() const {
        std::optional<Clock::time_point> next = handover_deadline_;
        for (const auto& t : transfers_)
            if (!next || t.deadline < *next) next = t.deadline;
        return next;
    }

    void start_hand_over() {
        if (!owned_ || served_.empty()) return finish_hand_over();
        if (XGetSelectionOwner(display_, manager_) == 0) {
            log_line(
                "no clipboard manager runs; the restored entry on the clipboard goes with the "
                "stand-in");
            return finish_hand_over();
        }
        // The targets worth saving; the manager asks for each of them as any paster would.
        std::vector<Atom> targets;
        for (const auto& form : served_) targets.push_back(form.target);
        XChangeProperty(display_, window_, save_property_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(targets.data()),
                        static_cast<int>(targets.size()));
        XConvertSelection(display_, manager_, save_targets_, save_property_, window_,
                          server_time());
        XFlush(display_);
        handover_deadline_ = Clock::now() + kHandOverBound;
    }

    void handed_over(bool saved) {
        if (!handover_deadline_) return;
        if (!saved)
            log_line(
                "the clipboard manager refused to save the clipboard; the restored entry on "
                "it goes with the stand-in");
        finish_hand_over();
    }

    void finish_hand_over() {
        handover_deadline_.reset();
        std::lock_guard lock(mutex_);
        handover_done_ = true;
        answered_.notify_all();
    }

    static inline std::atomic<ClipboardOwner*> existing_{nullptr};

    const std::string display_name_;
    Display* display_ = nullptr;
    std::atomic<Window> window_{0};
    Atom clipboard_ = 0, targets_ = 0, timestamp_ = 0, incr_ = 0, manager_ = 0, save_targets_ = 0,
         stamp_property_ = 0, save_property_ = 0;
    int wake_[2] = {-1, -1};
    std::size_t max_property_bytes_ = 0;
    std::size_t chunk_bytes_ = 0;

    // Shared with the threads that offer and hand over, under mutex_.
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<OfferRequest> pending_;  // not taken up yet
    std::uint64_t offered_ = 0;
    // The offer being claimed; once its claim went to the X server it can no longer be withdrawn.
    std::uint64_t active_ticket_ = 0;
    bool active_committed_ = false;
    bool active_withdrawn_ = false;
    bool failed_ = false;  // the display could not be opened
    bool handover_requested_ = false;
    bool handover_started_ = false;
    bool handover_done_ = false;

    // The owner thread's own.
    std::vector<Form> served_;
    bool owned_ = false;
    Time owned_since_ = 0;
    std::vector<Transfer> transfers_;
    std::optional<Clock::time_point> handover_deadline_;
};

}  // namespace

std::uint64_t offer_clipboard(ClipboardOffer offer, std::function<void(OfferOutcome)> done) {
    auto* owner = ClipboardOwner::instance();
    if (!owner) {
        done(OfferOutcome::NoDisplay);
        return 0;
    }
    return owner->offer(std::move(offer), std::move(done));
}

bool withdraw_clipboard_offer(std::uint64_t ticket) {
    auto* owner = ClipboardOwner::existing();
    return owner && owner->withdraw(ticket);
}

bool is_own_clipboard_window(unsigned long window) {
    // No owner started means no restore made yet: nothing of ours can be on the clipboard.
    auto* owner = ClipboardOwner::existing();
    return owner && window != 0 && owner->window() == window;
}

void hand_clipboard_to_manager() {
    if (auto* owner = ClipboardOwner::existing()) owner->hand_over();
}

}  // namespace fake_daemon

#else

namespace fake_daemon {
std::uint64_t offer_clipboard(ClipboardOffer, std::function<void(OfferOutcome)> done) {
    done(OfferOutcome::NoDisplay);
    return 0;
}
bool withdraw_clipboard_offer(std::uint64_t) {
    return false;
}
bool is_own_clipboard_window(unsigned long) {
    return false;
}
void hand_clipboard_to_manager() {}
}  // namespace fake_daemon

#endif
