// The quick panel's two latencies a user feels, in the real program under Xvfb with openbox and
// the stand-in daemon:
//
//   bench-quick-panel-latency [runs]      (ZQ_BIN_DIR defaults to ./bin)
//
//  - shortcut press → the panel window on screen ("visible");
//  - shortcut press → the rows in the page: the page opens the preview of the first row after
//    500 ms of rest, which it does only with rows in its list; the figure is that moment less
//    the 500 ms rest, an upper bound (one layout round trip included). The launcher renders
//    before the window is shown, so this can come before "visible";
//  - shortcut press → visible with its rows: the later of the two, per run;
//  - Enter → the entry's text in the target application's entry field (restore, hide, focus
//    back, Ctrl+V, the target's paste from the clipboard).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <thread>

#include "panel_rig.hpp"

using namespace zq_e2e;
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

void report(const std::string& name, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    double mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    std::cout << name << ": median " << values[values.size() / 2] << " ms, min " << values.front()
              << " ms, max " << values.back() << " ms, mean " << mean << " ms (" << values.size()
              << " runs)\n";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!std::getenv("ZQ_BIN_DIR")) setenv("ZQ_BIN_DIR", "bin", 1);
    if (!std::getenv("ZQ_X11_TARGET_ENTRY")) setenv("ZQ_X11_TARGET_ENTRY", ZQ_TARGET_ENTRY_PATH, 1);
    std::vector<std::string> texts;
    for (int i = 0; i < 50; ++i) texts.push_back("benchmark entry number " + std::to_string(i + 1));
    PanelRig rig;
    if (auto why = rig.start(texts); !why.empty()) {
        std::cerr << "cannot run: " << why << "\n";
        return 1;
    }
    std::vector<double> visible, rows, both, paste;
    std::string pasted;  // the target's entry keeps every paste, one after the other
    for (int run = 0; run < runs; ++run) {
        auto pressed = Clock::now();
        rig.toggle();
        if (!wait_until([&] { return rig.panel_viewable(); }, std::chrono::seconds(20))) {
            std::cerr << "run " << run << ": the panel did not show\n";
            return 1;
        }
        visible.push_back(ms_since(pressed));
        if (!wait_until([&] { return rig.panel_width() >= 700; }, std::chrono::seconds(20))) {
            std::cerr << "run " << run << ": the preview did not open\n";
            return 1;
        }
        rows.push_back(ms_since(pressed) - 500.0);
        both.push_back(std::max(visible.back(), rows.back()));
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
        paste.push_back(ms_since(entered));
        wait_until([&] { return rig.target_focused(); }, std::chrono::seconds(5));
    }
    report("shortcut press -> panel visible", visible);
    report("shortcut press -> rows in the page (upper bound)", rows);
    report("shortcut press -> panel visible with its rows", both);
    report("Enter -> text in the target", paste);
    return 0;
}
