// The quick panel's latencies a user feels, in the real program under Xvfb with openbox and the
// stand-in daemon:
//
//   bench-quick-panel-latency [runs]      (ZQ_BIN_DIR defaults to ./bin)
//
//  - shortcut press → the panel window on screen ("visible": mapped by the window manager);
//  - shortcut press → the panel on screen with its rows: the first moment from which the
//    window's pixels stay what they are once the rows are certainly in (the moment before the
//    preview column opens, which the page does only after 500 ms of rest on a row); a caret or
//    the focus ring may differ by a few pixels, a moved highlight, a spinner or an empty card by
//    far more;
//  - Enter → the entry's text in the target application's entry field (restore, hide, focus
//    back, Ctrl+V, the target's paste from the clipboard).
//
// One show before the measured ones is not counted (the page's first show after start), and each
// run starts from rest, as a user's next use of the panel does: not within a moment of a paste.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <string_view>
#include <thread>
#include <vector>

#include "panel_rig.hpp"
#include "screen_frames.hpp"

using namespace zq_e2e;
using zq_bench::Frame;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls `ready` tightly (1 ms) so the figure is not rounded up to a coarse poll interval.
bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    while (!ready()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::optional<Frame> grab(Display* display, const WindowInfo& panel) {
    if (!panel.viewable) return std::nullopt;
    return zq_bench::grab(display, panel.id, panel.width, panel.height);
}

void report(const std::string& name, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    double mean =
        std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    std::cout << name << ": median " << values[values.size() / 2] << " ms, min " << values.front()
              << " ms, max " << values.back() << " ms, mean " << mean << " ms (" << values.size()
              << " runs)\n";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    if (argc > 1) {
        const std::string_view number = argv[1];
        if (std::from_chars(number.data(), number.data() + number.size(), runs).ec != std::errc{}) {
            std::cerr << "usage: bench-quick-panel-latency [runs]\n";
            return 2;
        }
        runs = std::max(1, runs);
    }
    if (!std::getenv("ZQ_BIN_DIR")) setenv("ZQ_BIN_DIR", "bin", 1);
    if (!std::getenv("ZQ_X11_TARGET_ENTRY")) setenv("ZQ_X11_TARGET_ENTRY", ZQ_TARGET_ENTRY_PATH, 1);
    constexpr int kEntries = 50;
    std::vector<std::string> texts;
    texts.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i)
        texts.push_back("benchmark entry number " + std::to_string(i + 1));
    PanelRig rig;
    if (auto why = rig.start(texts); !why.empty()) {
        std::cerr << "cannot run: " << why << "\n";
        return 1;
    }
    // The pointer rests in a corner, away from the panel: a row under it would light up on its
    // own schedule and read as a late change of the picture.
    XTestFakeMotionEvent(rig.keys_display(), -1, 0, 0, 0);
    XSync(rig.keys_display(), False);
    std::vector<double> visible;
    std::vector<double> rows;
    std::vector<double> paste;
    std::string pasted;  // the target's entry keeps every paste, one after the other
    for (int run = -1; run < runs; ++run) {
        // From rest: the previous paste and what it set off in the pages are over.
        std::this_thread::sleep_for(std::chrono::milliseconds(run < 0 ? 2000 : 1000));
        auto pressed = Clock::now();
        rig.toggle();
        if (!wait_until([&] { return rig.panel_viewable(); }, std::chrono::seconds(20))) {
            std::cerr << "run " << run << ": the panel did not show\n";
            return 1;
        }
        double shown = ms_since(pressed);
        if (run < 0) {
            // The warm-up only shows and dismisses the panel; the focus goes back to the target.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            rig.press({XK_Escape});
            wait_until([&] { return !rig.panel_viewable() && rig.target_focused(); },
                       std::chrono::seconds(5));
            continue;
        }
        // Every distinct picture of the panel until the preview widens it (or, should the window
        // manager not widen it, for as long as the preview takes to open).
        std::vector<Frame> frames;
        wait_until(
            [&] {
                auto w = rig.panel();
                if (!w || !w->viewable) return false;
                if (w->width >= 700) return true;
                zq_bench::keep_if_new(frames, grab(rig.keys_display(), *w));
                return false;
            },
            std::chrono::milliseconds(2500));
        if (frames.empty()) {
            std::cerr << "run " << run << ": the panel's pixels could not be read\n";
            return 1;
        }
        // The rows were on screen from the first picture after which all look like the last.
        double with_rows = std::max(
            shown, std::chrono::duration<double, std::milli>(zq_bench::settled_at(frames) - pressed)
                       .count());
        // Alternate between the second and third entry so every paste changes the target's text.
        pasted += texts[1 + run % 2];
        const std::string expected = pasted;
        for (int i = 0; i <= run % 2; ++i) rig.press({XK_Down});
        // The selection moved; its preview switch is not part of the paste.
        auto entered = Clock::now();
        rig.press({XK_Return});
        if (!wait_until([&] { return rig.target_text() == expected; }, std::chrono::seconds(20))) {
            std::cerr << "run " << run << ": the text never reached the target\n";
            return 1;
        }
        double pasting = ms_since(entered);
        wait_until([&] { return rig.target_focused(); }, std::chrono::seconds(5));
        visible.push_back(shown);
        rows.push_back(with_rows);
        paste.push_back(pasting);
    }
    report("shortcut press -> panel visible", visible);
    report("shortcut press -> panel visible with its rows", rows);
    report("Enter -> text in the target", paste);
    return 0;
}
