// Global shortcuts on X11 (libx11): a passive key grab on the root window per combination, once
// for every combination of the lock modifiers (Caps Lock, Num Lock, Scroll Lock) so the shortcut
// works whatever their state. A grab the server refuses means another client holds the shortcut.
// Key events are read on a thread of our own, on our own connection; handlers run there.

// clang-format off
#include "x11/display.hpp"  // first: our declarations precede Xlib's macros
// clang-format on

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "zq_platform/shortcuts.hpp"

namespace zq_platform {
namespace {

using x11::DisplayPtr;
using x11::ErrorTrap;

KeySym keysym_of_key(const std::string& key) {
    static const std::map<std::string, KeySym> named = {
        {"space", XK_space},
        {"enter", XK_Return},
        {"return", XK_Return},
        {"tab", XK_Tab},
        {"escape", XK_Escape},
        {"esc", XK_Escape},
        {"backspace", XK_BackSpace},
        {"delete", XK_Delete},
        {"insert", XK_Insert},
        {"home", XK_Home},
        {"end", XK_End},
        {"pageup", XK_Prior},
        {"pagedown", XK_Next},
        {"up", XK_Up},
        {"down", XK_Down},
        {"left", XK_Left},
        {"right", XK_Right},
        {"arrowup", XK_Up},
        {"arrowdown", XK_Down},
        {"arrowleft", XK_Left},
        {"arrowright", XK_Right},
        {"plus", XK_plus},
        {"minus", XK_minus},
        {"comma", XK_comma},
        {"period", XK_period},
        {"slash", XK_slash},
        {"backquote", XK_grave},
        {"semicolon", XK_semicolon},
        {"quote", XK_apostrophe},
        {"bracketleft", XK_bracketleft},
        {"bracketright", XK_bracketright},
        {"backslash", XK_backslash},
        {"equal", XK_equal},
        {"`", XK_grave},
        {"-", XK_minus},
        {"=", XK_equal},
        {"[", XK_bracketleft},
        {"]", XK_bracketright},
        {"\\", XK_backslash},
        {";", XK_semicolon},
        {"'", XK_apostrophe},
        {",", XK_comma},
        {".", XK_period},
        {"/", XK_slash},
    };
    if (auto it = named.find(key); it != named.end()) return it->second;
    if (key.size() == 1) return static_cast<KeySym>(static_cast<unsigned char>(key[0]));
    if (key[0] == 'f') return XK_F1 + static_cast<KeySym>(std::stoi(key.substr(1)) - 1);
    return NoSymbol;
}

unsigned int x_modifiers(std::uint8_t modifiers) {
    unsigned int mask = 0;
    if (modifiers & kModShift) mask |= ShiftMask;
    if (modifiers & kModCtrl) mask |= ControlMask;
    if (modifiers & kModAlt) mask |= Mod1Mask;
    if (modifiers & kModSuper) mask |= Mod4Mask;
    return mask;
}

struct Registration {
    KeyCode code = 0;
    unsigned int mask = 0;
    std::shared_ptr<ShortcutHandler> handler;
};

class X11GlobalShortcuts : public GlobalShortcuts {
  public:
    explicit X11GlobalShortcuts(DisplayPtr display)
        : display_(std::move(display)), root_(DefaultRootWindow(display_.get())) {
        auto* d = display_.get();
        // Held keys repeat as presses only, so a held shortcut is one press until released.
        XkbSetDetectableAutoRepeat(d, True, nullptr);
        lock_masks_ = lock_mask_combinations(d);
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        thread_ = std::thread([this] { read_events(); });
    }

    ~X11GlobalShortcuts() override {
        stopping_ = true;
        nudge();
        thread_.join();
        close(wake_);
        std::lock_guard lock(mutex_);
        for (const auto& [text, registration] : registrations_) ungrab(registration);
        XSync(display_.get(), False);
    }

    x11::TextStatus register_shortcut(std::string_view accelerator,
                                      ShortcutHandler handler) override {
        auto parsed = parse_accelerator(accelerator);
        if (!parsed) return zq::fail(std::move(parsed).error());
        auto text = accelerator_text(*parsed);
        std::lock_guard lock(mutex_);
        if (registrations_.contains(text)) return zq::fail(text + " is already registered");
        auto* d = display_.get();
        auto sym = keysym_of_key(parsed->key);
        auto code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (code == 0) {
            return zq::fail("the key '" + parsed->key + "' is not on the current keyboard layout");
        }
        Registration registration{static_cast<KeyCode>(code), x_modifiers(parsed->modifiers),
                                  std::make_shared<ShortcutHandler>(std::move(handler))};
        int error = 0;
        {
            ErrorTrap trap(d);
            for (auto locks : lock_masks_) {
                XGrabKey(d, code, registration.mask | locks, root_, False, GrabModeAsync,
                         GrabModeAsync);
            }
            error = trap.sync();
        }
        if (error != 0) {
            // Release the variants the server did grant; releasing another client's grab is a
            // no-op for the server.
            ungrab(registration);
            XSync(d, False);
            nudge();
            if (error == BadAccess) {
                return zq::fail(text + " is already taken by another application");
            }
            return zq::fail(text + " could not be grabbed (X error " + std::to_string(error) + ")");
        }
        registrations_.emplace(text, std::move(registration));
        nudge();
        return zq::ok();
    }

    x11::TextStatus unregister_shortcut(std::string_view accelerator) override {
        auto parsed = parse_accelerator(accelerator);
        if (!parsed) return zq::fail(std::move(parsed).error());
        auto text = accelerator_text(*parsed);
        std::lock_guard lock(mutex_);
        auto it = registrations_.find(text);
        if (it == registrations_.end()) return zq::fail(text + " is not registered");
        ungrab(it->second);
        XSync(display_.get(), False);
        pressed_.erase(it->second.handler.get());
        registrations_.erase(it);
        nudge();
        return zq::ok();
    }

    bool is_registered(std::string_view accelerator) const override {
        auto parsed = parse_accelerator(accelerator);
        if (!parsed) return false;
        std::lock_guard lock(mutex_);
        return registrations_.contains(accelerator_text(*parsed));
    }

  private:
    static std::vector<unsigned int> lock_mask_combinations(Display* d) {
        unsigned int num_lock = 0;
        unsigned int scroll_lock = 0;
        if (x11::ModifierMapPtr map{XGetModifierMapping(d)}) {
            auto num = XKeysymToKeycode(d, XK_Num_Lock);
            auto scroll = XKeysymToKeycode(d, XK_Scroll_Lock);
            for (int mod = 0; mod < 8; ++mod) {
                for (int k = 0; k < map->max_keypermod; ++k) {
                    auto code = map->modifiermap[mod * map->max_keypermod + k];
                    if (code == 0) continue;
                    if (code == num) num_lock = 1u << mod;
                    if (code == scroll) scroll_lock = 1u << mod;
                }
            }
        }
        std::set<unsigned int> masks;
        for (unsigned int caps : {0u, static_cast<unsigned int>(LockMask)}) {
            for (unsigned int num : {0u, num_lock}) {
                for (unsigned int scroll : {0u, scroll_lock}) masks.insert(caps | num | scroll);
            }
        }
        return {masks.begin(), masks.end()};
    }

    void ungrab(const Registration& registration) {
        for (auto locks : lock_masks_) {
            XUngrabKey(display_.get(), registration.code, registration.mask | locks, root_);
        }
    }

    unsigned int lock_bits() const {
        unsigned int all = 0;
        for (auto mask : lock_masks_) all |= mask;
        return all;
    }

    // Other threads' requests (XSync) may pull events into the queue while this thread sleeps in
    // poll(); every path that talks to the server nudges it through the eventfd, so the thread
    // sleeps without a timeout and an idle shell is not woken five times a second.
    void nudge() {
        std::uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
    }

    void read_events() {
        auto* d = display_.get();
        while (!stopping_) {
            bool queued = false;
            {
                std::lock_guard lock(mutex_);
                queued = XPending(d) > 0;
            }
            if (!queued) {
                pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_, POLLIN, 0}};
                poll(fds, 2, -1);
                if (fds[1].revents & POLLIN) {
                    std::uint64_t count = 0;
                    (void)!read(wake_, &count, sizeof count);
                }
                if (stopping_) break;
            }
            std::vector<std::pair<std::shared_ptr<ShortcutHandler>, ShortcutState>> calls;
            {
                std::lock_guard lock(mutex_);
                while (XPending(d) > 0) {
                    XEvent event;
                    XNextEvent(d, &event);
                    if (event.type == KeyPress) {
                        auto mask = event.xkey.state & ~lock_bits() &
                                    (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
                        for (const auto& [text, registration] : registrations_) {
                            if (registration.code != event.xkey.keycode ||
                                registration.mask != mask) {
                                continue;
                            }
                            // A held key repeats its press; the shortcut fires once per press.
                            if (pressed_.insert(registration.handler.get()).second) {
                                calls.emplace_back(registration.handler, ShortcutState::Pressed);
                            }
                            break;
                        }
                    } else if (event.type == KeyRelease) {
                        // The modifiers may already be up: match the key alone.
                        for (const auto& [text, registration] : registrations_) {
                            if (registration.code == event.xkey.keycode &&
                                pressed_.erase(registration.handler.get()) > 0) {
                                calls.emplace_back(registration.handler, ShortcutState::Released);
                            }
                        }
                    }
                }
            }
            for (const auto& [handler, state] : calls) (*handler)(state);
        }
    }

    mutable std::mutex mutex_;
    DisplayPtr display_;
    Window root_;
    std::vector<unsigned int> lock_masks_;
    std::map<std::string, Registration> registrations_;
    std::set<const ShortcutHandler*> pressed_;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace

zq::Result<std::unique_ptr<GlobalShortcuts>, std::string> open_x11_global_shortcuts(
    const char* display_name) {
    auto display = x11::open_display(display_name);
    if (!display) return zq::fail(std::move(display).error());
    return std::unique_ptr<GlobalShortcuts>(new X11GlobalShortcuts(std::move(*display)));
}

}  // namespace zq_platform
