// Keyboard input on X11 (libx11, libxtst): modifier state from XQueryKeymap on the probe's own
// connection, synthetic key presses through XTest. Characters that the current layout cannot type
// are typed through spare keycodes remapped for the moment.

// clang-format off
#include "x11/display.hpp"  // first: our declarations precede Xlib's macros
// clang-format on

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "zq_platform/input.hpp"

namespace zq_platform {
namespace {

using x11::DisplayPtr;

std::vector<KeyCode> keycodes_of(Display* display, std::initializer_list<KeySym> syms) {
    std::vector<KeyCode> codes;
    for (auto sym : syms) {
        auto code = XKeysymToKeycode(display, sym);
        if (code != 0 && std::find(codes.begin(), codes.end(), code) == codes.end()) {
            codes.push_back(code);
        }
    }
    return codes;
}

bool is_down(const std::array<char, 32>& keys, KeyCode code) {
    return (keys[code / 8] >> (code % 8)) & 1;
}

class X11ModifierProbe : public ModifierProbe {
  public:
    explicit X11ModifierProbe(DisplayPtr display) : display_(std::move(display)) {
        auto* d = display_.get();
        codes_[1] = keycodes_of(d, {XK_Alt_L, XK_Alt_R});
        codes_[2] = keycodes_of(d, {XK_Control_L, XK_Control_R});
        codes_[3] = keycodes_of(d, {XK_Super_L, XK_Super_R});
    }

    ModifierSample poll(ModifierKey modifier) override {
        std::array<char, 32> keys{};
        XQueryKeymap(display_.get(), keys.data());
        const auto& mine = codes_[static_cast<std::size_t>(modifier) & 3];
        ModifierSample sample;
        for (auto code : mine) {
            if (is_down(keys, code)) {
                sample.modifier_down = true;
                break;
            }
        }
        for (int code = 8; code < 256 && !sample.other_key_down; ++code) {
            if (!is_down(keys, static_cast<KeyCode>(code))) continue;
            if (std::find(mine.begin(), mine.end(), code) == mine.end()) {
                sample.other_key_down = true;
            }
        }
        return sample;
    }

  private:
    DisplayPtr display_;
    std::array<std::vector<KeyCode>, 4> codes_;
};

KeySym keysym_of(VirtualKey key) {
    switch (key) {
        case VirtualKey::Shift:
            return XK_Shift_L;
        case VirtualKey::Control:
            return XK_Control_L;
        case VirtualKey::Menu:
            return XK_Alt_L;
        case VirtualKey::Insert:
            return XK_Insert;
        case VirtualKey::V:
            return XK_v;
    }
    return NoSymbol;
}

KeySym keysym_of_char(char32_t cp) {
    if (cp == '\n' || cp == '\r') return XK_Return;
    if (cp == '\t') return XK_Tab;
    if (cp == '\b') return XK_BackSpace;
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) return cp;
    return 0x01000000 | cp;
}

// One character of the text and how many of the caller's events it stands for.
struct TypedChar {
    KeySym sym;
    std::size_t events;
};

std::vector<TypedChar> characters_of(std::span<const UnicodeKeyEvent> events) {
    std::vector<TypedChar> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].direction != KeyDirection::Down) continue;
        char16_t unit = events[i].unit;
        std::size_t covered =
            i + 1 < events.size() && events[i + 1].direction == KeyDirection::Up ? 2 : 1;
        char32_t cp = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + covered < events.size() &&
            events[i + covered].direction == KeyDirection::Down) {
            char16_t low = events[i + covered].unit;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
                auto j = i + covered;
                covered +=
                    j + 1 < events.size() && events[j + 1].direction == KeyDirection::Up ? 2 : 1;
            } else {
                cp = 0xFFFD;
            }
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            cp = 0xFFFD;
        }
        out.push_back({keysym_of_char(cp), covered});
        i += covered - 1;
    }
    return out;
}

class X11KeySynthesizer : public KeySynthesizer {
  public:
    explicit X11KeySynthesizer(DisplayPtr display) : display_(std::move(display)) {}
    ~X11KeySynthesizer() override { give_back_lent_keycodes(); }

    std::size_t send_keys(std::span<const VirtualKeyEvent> events) override {
        std::lock_guard lock(mutex_);
        auto* d = display_.get();
        std::size_t sent = 0;
        for (const auto& event : events) {
            auto code = XKeysymToKeycode(d, keysym_of(event.key));
            if (code == 0) break;
            if (!XTestFakeKeyEvent(d, code, event.direction == KeyDirection::Down, CurrentTime)) {
                break;
            }
            ++sent;
        }
        XSync(d, False);
        return sent;
    }

    std::size_t send_unicode(std::span<const UnicodeKeyEvent> events) override {
        std::lock_guard lock(mutex_);
        auto chars = characters_of(events);
        std::size_t sent = 0;
        std::size_t next = 0;
        while (next < chars.size()) {
            auto batch = type_batch(chars, next);
            if (batch.typed == 0) break;
            for (std::size_t k = 0; k < batch.typed; ++k) sent += chars[next + k].events;
            next += batch.typed;
            if (batch.failed) break;
        }
        return sent;
    }

    bool is_key_down(VirtualKey key) override {
        std::lock_guard lock(mutex_);
        auto* d = display_.get();
        std::array<char, 32> keys{};
        XQueryKeymap(d, keys.data());
        std::vector<KeyCode> codes;
        switch (key) {
            case VirtualKey::Menu:
                codes = keycodes_of(d, {XK_Alt_L, XK_Alt_R});
                break;
            case VirtualKey::Control:
                codes = keycodes_of(d, {XK_Control_L, XK_Control_R});
                break;
            case VirtualKey::Shift:
                codes = keycodes_of(d, {XK_Shift_L, XK_Shift_R});
                break;
            case VirtualKey::Insert:
                codes = keycodes_of(d, {XK_Insert});
                break;
            case VirtualKey::V:
                codes = keycodes_of(d, {XK_v});
                break;
        }
        return std::ranges::any_of(codes, [&keys](KeyCode code) { return is_down(keys, code); });
    }

  private:
    struct Batch {
        std::size_t typed = 0;
        bool failed = false;
    };
    struct Stroke {
        KeyCode code;
        bool shift;
    };

    // Types characters from `first` on: every one the layout has, plus as many others as there
    // are spare keycodes to lend them. A lent keycode keeps its character until it is needed for
    // another one (or this synthesiser goes away): restoring it at once would race with the target
    // reading the mapping when it handles our keys.
    Batch type_batch(const std::vector<TypedChar>& chars, std::size_t first) {
        auto* d = display_.get();
        int min_code = 0;
        int max_code = 0;
        XDisplayKeycodes(d, &min_code, &max_code);
        int per_code = 0;
        x11::XPtr<KeySym> map(XGetKeyboardMapping(d, static_cast<KeyCode>(min_code),
                                                  max_code - min_code + 1, &per_code));
        if (!map) return {0, true};
        auto sym_at = [&](int code, int level) {
            return level < per_code ? map.get()[(code - min_code) * per_code + level] : NoSymbol;
        };
        auto find_stroke = [&](KeySym sym) -> std::optional<Stroke> {
            for (int code = min_code; code <= max_code; ++code) {
                if (sym_at(code, 0) == sym) return Stroke{static_cast<KeyCode>(code), false};
            }
            for (int code = min_code; code <= max_code; ++code) {
                if (sym_at(code, 1) == sym) return Stroke{static_cast<KeyCode>(code), true};
            }
            return std::nullopt;
        };
        // Empty keycodes first, then ours lent earlier for characters this batch does not use.
        std::vector<int> spare;
        for (int code = max_code; code >= min_code; --code) {
            bool empty = true;
            for (int level = 0; level < per_code && empty; ++level) {
                empty = sym_at(code, level) == NoSymbol;
            }
            if (empty) spare.push_back(code);
        }
        std::set<int> needed_lent;
        for (std::size_t i = first; i < chars.size(); ++i) {
            if (auto s = find_stroke(chars[i].sym); s && lent_.contains(s->code)) {
                needed_lent.insert(s->code);
            }
        }
        for (int code : lent_) {
            if (!needed_lent.contains(code)) spare.push_back(code);
        }

        std::vector<Stroke> strokes;
        std::map<KeySym, int> lending;
        for (std::size_t i = first; i < chars.size(); ++i) {
            auto sym = chars[i].sym;
            auto stroke = find_stroke(sym);
            if (stroke && lent_.contains(stroke->code) && !needed_lent.contains(stroke->code)) {
                stroke.reset();
            }
            if (!stroke) {
                auto it = lending.find(sym);
                if (it == lending.end()) {
                    if (lending.size() == spare.size()) break;  // the rest waits for a new batch
                    it = lending.emplace(sym, spare[lending.size()]).first;
                }
                stroke = Stroke{static_cast<KeyCode>(it->second), false};
            }
            strokes.push_back(*stroke);
        }
        map.reset();

        std::vector<KeySym> row(static_cast<std::size_t>(per_code));
        for (const auto& [sym, code] : lending) {
            std::fill(row.begin(), row.end(), sym);
            XChangeKeyboardMapping(d, code, per_code, row.data(), 1);
            lent_.insert(code);
        }
        if (!lending.empty()) XSync(d, False);

        auto shift = XKeysymToKeycode(d, XK_Shift_L);
        Batch batch;
        for (const auto& stroke : strokes) {
            bool ok = true;
            if (stroke.shift && shift) ok = XTestFakeKeyEvent(d, shift, True, CurrentTime);
            ok = ok && XTestFakeKeyEvent(d, stroke.code, True, CurrentTime);
            ok = ok && XTestFakeKeyEvent(d, stroke.code, False, CurrentTime);
            if (stroke.shift && shift) ok = XTestFakeKeyEvent(d, shift, False, CurrentTime) && ok;
            if (!ok) {
                batch.failed = true;
                break;
            }
            ++batch.typed;
        }
        XSync(d, False);
        if (first + batch.typed < chars.size() && !batch.failed) {
            // More characters than spare keycodes: the next batch remaps keycodes just typed, so
            // give the target its moment to read the current mapping first.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return batch;
    }

    void give_back_lent_keycodes() {
        auto* d = display_.get();
        if (lent_.empty()) return;
        int min_code = 0;
        int max_code = 0;
        XDisplayKeycodes(d, &min_code, &max_code);
        int per_code = 0;
        // Only the number of symbols per keycode is wanted from this reply.
        x11::XPtr<KeySym> map(XGetKeyboardMapping(d, static_cast<KeyCode>(min_code), 1, &per_code));
        std::vector<KeySym> row(static_cast<std::size_t>(std::max(per_code, 1)), NoSymbol);
        for (int code : lent_) XChangeKeyboardMapping(d, code, per_code, row.data(), 1);
        XSync(d, False);
        lent_.clear();
    }

    std::set<int> lent_;
    std::mutex mutex_;
    DisplayPtr display_;
};

}  // namespace

zq::Result<std::unique_ptr<ModifierProbe>, std::string> open_x11_modifier_probe(
    const char* display_name) {
    auto display = x11::open_display(display_name);
    if (!display) return zq::fail(std::move(display).error());
    return std::unique_ptr<ModifierProbe>(new X11ModifierProbe(std::move(*display)));
}

zq::Result<std::unique_ptr<KeySynthesizer>, std::string> open_x11_key_synthesizer(
    const char* display_name) {
    auto display = x11::open_display(display_name);
    if (!display) return zq::fail(std::move(display).error());
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display->get(), &event_base, &error_base, &major, &minor)) {
        return zq::fail(std::string("the X server has no XTest extension"));
    }
    return std::unique_ptr<KeySynthesizer>(new X11KeySynthesizer(std::move(*display)));
}

}  // namespace zq_platform
