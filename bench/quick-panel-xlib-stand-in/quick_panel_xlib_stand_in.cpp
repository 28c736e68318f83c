// Quick panel latency measured on a private Xvfb with openbox (real grabs, XTest, a GTK target)
// against an Xlib window that stands in for the panel: the page and the shell are not in the
// measurement (bench-shell-vs-floor measures those). Also the cost of the logic that runs per
// keyboard sample and per shortcut binding.

#include <benchmark/benchmark.h>

#include <zq_desktop/shortcuts/bindings.hpp>
#include <zq_desktop/shortcuts/modifier_double_tap_monitor.hpp>

// clang-format off
#include "quick_panel_harness.hpp"  // after our headers: Xlib defines Status
// clang-format on

namespace {

namespace qp = zq_desktop::quick_panel;
namespace sc = zq_desktop::shortcuts;

// One X session for all latency benchmarks; an error text when it cannot run.
struct Bench {
    zq_test::XvfbSession* session = nullptr;
    zq_test::QuickPanelRig rig;
    std::unique_ptr<sc::PluginShortcutRegistry> registry;
    zq_test::TargetApp target;
    Display* input = nullptr;
    std::string error;

    Bench() {
        session = &zq_test::shared_xvfb(error);
        if (!error.empty()) return;
        error = zq_test::start_window_manager(*session);
        if (!error.empty()) return;
        error = rig.start(*session);
        if (!error.empty()) return;
        registry = std::make_unique<sc::PluginShortcutRegistry>(rig.shortcuts, rig.toggle_action());
        if (!registry->register_binding("ctrl+alt+v")) {
            error = "ctrl+alt+v could not be registered";
            return;
        }
        if (!std::getenv("ZQ_X11_TARGET_ENTRY")) {
            setenv("ZQ_X11_TARGET_ENTRY", ZQ_DEFAULT_TARGET_ENTRY, 0);
        }
        error = target.start(*session, "x");
        if (!error.empty()) return;
        input = XOpenDisplay(session->display().c_str());
        if (!rig.focus->activate(target.xid())) error = "the target did not take the focus";
    }

    bool toggle_to(bool visible) {
        int before = rig.toggles_run;
        zq_test::press_chord(input, {XK_Control_L, XK_Alt_L, XK_v});
        return rig.main.run_until([&] {
            return rig.toggles_run > before && rig.panel->is_visible() == visible &&
                   (!visible || rig.focus->foreground_window() == rig.panel->id());
        });
    }
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void BM_ShortcutPressToPanelVisible(benchmark::State& state) {
    auto& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!b.toggle_to(true)) {
            state.SkipWithError("the panel did not appear");
            return;
        }
        state.PauseTiming();
        b.toggle_to(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShortcutPressToPanelVisible)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PasteToTextInTarget(benchmark::State& state) {
    auto& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    std::string expected = b.target.text();
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.toggle_to(true)) {
            state.SkipWithError("the panel did not appear");
            return;
        }
        expected += "x";
        auto env = b.rig.keystrokes();
        state.ResumeTiming();
        // Includes the settle time after activation that the paste waits by design.
        if (!qp::send_paste_keystrokes(env) || !b.target.wait_text(expected)) {
            state.SkipWithError("the paste did not arrive");
            return;
        }
    }
}
BENCHMARK(BM_PasteToTextInTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DoubleTapDetectorSample(benchmark::State& state) {
    zq_desktop::modifier_double_tap_monitor::DoubleTapDetector detector;
    detector.reset(zq_desktop::modifier_double_tap_monitor::DoubleTapModifier::Alt);
    auto now = std::chrono::steady_clock::now();
    std::size_t i = 0;
    for (auto _ : state) {
        now += std::chrono::milliseconds(20);
        benchmark::DoNotOptimize(detector.step((i++ / 3) % 2 == 0, false, now));
    }
}
BENCHMARK(BM_DoubleTapDetectorSample);

void BM_ResolveQuickPanelShortcuts(benchmark::State& state) {
    sc::KeyboardShortcutMap map;
    map["global.toggleQuickPanel"] =
        sc::ShortcutKeyDto::multiple({"Ctrl + Alt + V", "Cmd+K  Cmd+V", "meta+shift+q"});
    for (int i = 0; i < 40; ++i)
        map["page.action" + std::to_string(i)] = sc::ShortcutKeyDto::single("ctrl+k");
    for (auto _ : state) benchmark::DoNotOptimize(sc::resolve_quick_panel_shortcuts(map));
}
BENCHMARK(BM_ResolveQuickPanelShortcuts);

}  // namespace

BENCHMARK_MAIN();
