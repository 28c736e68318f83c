#pragma once
// The quick panel wired to a headless application: in-memory desktop facilities, an injected
// clock, the shell's asynchronous runtime, and the test thread acting as the main thread (it runs
// posted main-thread work while it waits for an answer).

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <zq_observability/pipeline.hpp>
#include <zq_platform/foreground_fake.hpp>
#include <zq_platform/input_fake.hpp>
#include <zq_platform/monitors.hpp>
#include <zq_platform/shortcuts_fake.hpp>
#include <zq_testing/log_capture.hpp>
#include <zq_webview/headless.hpp>

#include "app/async_runtime.hpp"
#include "commands/invocation.hpp"
#include "quick_panel/quick_panel.hpp"

namespace zq_shell::quick_panel::testing {

namespace asio = boost::asio;
namespace json = boost::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using zq_testing::LogCapture;

class ManualClock {
  public:
    Clock::time_point now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(Clock::duration d) {
        std::lock_guard lock(mutex_);
        now_ += d;
    }

  private:
    mutable std::mutex mutex_;
    Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
};

// Answers the keyboard samples of a script, then "nothing down" for ever.
class ScriptedProbe : public zq_platform::ModifierProbe {
  public:
    explicit ScriptedProbe(std::deque<zq_platform::ModifierSample> samples)
        : samples_(std::move(samples)) {}
    zq_platform::ModifierSample poll(zq_platform::ModifierKey) override {
        if (samples_.empty()) return {};
        auto s = samples_.front();
        samples_.pop_front();
        return s;
    }

  private:
    std::deque<zq_platform::ModifierSample> samples_;
};

struct Reply {
    bool ok = false;
    json::value payload;
};

constexpr zq_platform::NativeWindow kTarget = 42;
constexpr zq_platform::NativeWindow kTargetEntry = 43;
constexpr zq_platform::NativeWindow kPanel = 7;

class QuickPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logs_.installed());
        backend_ = zq_webview::make_headless_backend();
        backend_->set_native_id("quick-panel", kPanel);
        app_ = std::make_unique<zq_webview::App>(backend_);
        runtime_ = std::make_shared<app::AsyncRuntime>(2, 2);
        app_->manage(runtime_);
        focus_->open(kTarget, kTargetEntry);
        focus_->open(kPanel);
        focus_->bring_to_front(kTarget);
        geometry_->monitors = {zq_platform::Monitor{0, 0, 1920, 1080, 1.0}};
        geometry_->cursor = zq_platform::CursorPoint{100, 100};
        install_quick_panel_state(*app_, platform());
        // As the shell's window-event handler forwards the panel's events.
        zq_webview::Handlers handlers;
        handlers.window_event = [](zq_webview::App& app, zq_webview::Window& window,
                                   const zq_webview::WindowEvent& event) {
            handle_quick_panel_window_event(app, window, event);
        };
        app_->set_handlers(std::move(handlers));
    }

    void TearDown() override {
        stop_double_tap_monitor(*app_);
        runtime_->stop();
    }

    virtual QuickPanelPlatform platform() {
        QuickPanelPlatform p;
        p.focus = focus_;
        p.geometry = geometry_;
        p.keys = keys_;
        p.shortcuts = shortcuts_;
        p.probe_factory =
            [this]() -> zq::Result<std::unique_ptr<zq_platform::ModifierProbe>, std::string> {
            std::lock_guard lock(probe_mutex_);
            if (probe_error_) return zq::fail(*probe_error_);
            return std::unique_ptr<zq_platform::ModifierProbe>(
                std::make_unique<ScriptedProbe>(probe_script_));
        };
        p.monitor_options.clock = [this] {
            clock_.advance(100ms);  // every sample is 100 ms after the previous one
            return clock_.now();
        };
        p.now = [this] { return clock_.now(); };
        p.sleep = [this](std::chrono::milliseconds d) { clock_.advance(d); };
        return p;
    }

    // Runs posted main-thread work until `done` holds; false at the deadline.
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        auto deadline = Clock::now() + limit;
        for (;;) {
            backend_->drain();
            if (done()) return true;
            if (Clock::now() >= deadline) return false;
            backend_->wait_and_drain(5ms);
        }
    }

    // A page call through the command wrapper, from the quick panel window.
    Reply call(const commands::CommandSpec& spec, json::object args = {}) {
        auto answered = std::make_shared<std::promise<Reply>>();
        auto answer = answered->get_future();
        zq_webview::Invocation invocation;
        invocation.command = spec.name;
        invocation.args = std::move(args);
        invocation.window_label = "quick-panel";
        invocation.origin = "zq://localhost";
        invocation.responder = zq_webview::Responder([answered](bool ok, json::value payload) {
            answered->set_value({ok, std::move(payload)});
        });
        auto done = asio::co_spawn(runtime_->executor(),
                                   commands::run_command(*app_, std::move(invocation), spec),
                                   asio::use_future);
        const bool finished =
            pump_until([&] { return answer.wait_for(0s) == std::future_status::ready; });
        if (!finished) {
            ADD_FAILURE() << spec.name << " did not answer";
            std::abort();
        }
        done.wait();
        return answer.get();
    }

    std::shared_ptr<zq_webview::HeadlessWindow> panel() const {
        return backend_->find("quick-panel");
    }
    std::vector<std::string> panel_events() const {
        std::vector<std::string> out;
        for (const auto& e : backend_->events())
            if (e.window == "quick-panel") out.push_back(e.event + " " + e.payload_json);
        return out;
    }
    std::size_t prepare_shows() const {
        std::size_t n = 0;
        for (const auto& e : panel_events())
            if (e == "quick-panel://prepare-show null") ++n;
        return n;
    }

    // Toggle until the page would have prepared and finalised a show.
    void show_panel_as_page_does() {
        const auto before = prepare_shows();
        request_quick_panel_toggle(*app_);
        ASSERT_TRUE(pump_until([&] { return prepare_shows() > before; }));
        show_and_focus_quick_panel(*app_);
        backend_->focus_changed("quick-panel", true);
        focus_->bring_to_front(kPanel);
    }

    LogCapture logs_;
    ManualClock clock_;
    std::shared_ptr<zq_webview::HeadlessBackend> backend_;
    std::unique_ptr<zq_webview::App> app_;
    std::shared_ptr<app::AsyncRuntime> runtime_;
    std::shared_ptr<zq_platform::FakeWindowFocus> focus_ =
        std::make_shared<zq_platform::FakeWindowFocus>();
    std::shared_ptr<zq_platform::FakeDisplayGeometry> geometry_ =
        std::make_shared<zq_platform::FakeDisplayGeometry>();
    std::shared_ptr<zq_platform::FakeKeySynthesizer> keys_ =
        std::make_shared<zq_platform::FakeKeySynthesizer>();
    std::shared_ptr<zq_platform::FakeGlobalShortcuts> shortcuts_ =
        std::make_shared<zq_platform::FakeGlobalShortcuts>();
    std::mutex probe_mutex_;
    std::optional<std::string> probe_error_;
    std::deque<zq_platform::ModifierSample> probe_script_;
};

}  // namespace zq_shell::quick_panel::testing
