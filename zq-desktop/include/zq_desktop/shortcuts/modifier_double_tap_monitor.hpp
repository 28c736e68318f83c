#pragma once
// Opening the quick panel by tapping one modifier key twice on its own. A dedicated thread samples
// the keyboard through a probe, runs the detector over the samples and calls the trigger for every
// double tap. The monitor knows nothing about the operating system: the shell supplies the probe
// factory and the trigger.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_platform/input.hpp>

namespace zq_desktop::modifier_double_tap_monitor {

// 0 disabled, 1 Alt, 2 Control, 3 Meta; the same numbering as the settings field.
using DoubleTapModifier = zq_platform::ModifierKey;

std::string_view modifier_wire_name(DoubleTapModifier modifier);
std::optional<DoubleTapModifier> modifier_from_wire_name(std::string_view name);

using Clock = std::function<std::chrono::steady_clock::time_point()>;
using ProbeFactory =
    std::function<zq::Result<std::unique_ptr<zq_platform::ModifierProbe>, std::string>()>;
using Trigger = std::function<void()>;

// Two clean taps whose releases are at most this far apart make a double tap (bound included).
inline constexpr std::chrono::nanoseconds kDoubleTapWindow = std::chrono::milliseconds(400);

// The detector over samples; private to the sampling thread.
class DoubleTapDetector {
  public:
    // Watches `modifier` from now on and forgets everything seen so far.
    void reset(DoubleTapModifier modifier);
    // One sample; true when it completes a double tap.
    bool step(bool down, bool other, std::chrono::steady_clock::time_point now);

    DoubleTapModifier modifier() const { return modifier_; }

  private:
    DoubleTapModifier modifier_ = DoubleTapModifier::None;
    bool baseline_taken_ = false;
    bool was_down_ = false;
    bool press_dirty_ = false;
    std::optional<std::chrono::steady_clock::time_point> last_clean_release_;
};

struct MonitorOptions {
    Clock clock = &std::chrono::steady_clock::now;
    std::chrono::milliseconds sample_interval{20};
    std::chrono::milliseconds init_timeout{2000};
};

inline constexpr std::string_view kWorkerThreadName = "quick-panel-modifier-tap";

class ModifierDoubleTapMonitor {
  public:
    ModifierDoubleTapMonitor(ProbeFactory probe_factory, Trigger trigger,
                             MonitorOptions options = {});
    ~ModifierDoubleTapMonitor();
    ModifierDoubleTapMonitor(const ModifierDoubleTapMonitor&) = delete;
    ModifierDoubleTapMonitor& operator=(const ModifierDoubleTapMonitor&) = delete;

    // Blocking: may start or join the worker and wait for its start (at most the init timeout).
    // None stops the monitor and always succeeds.
    zq::Status<std::string> update_double_tap_modifier(DoubleTapModifier modifier);
    // Blocking: joins the worker.
    void stop_double_tap_monitor();
    DoubleTapModifier current_modifier() const;
    // Whether a worker thread is running now.
    bool is_watching() const;

    struct Worker;

  private:
    std::shared_ptr<const ProbeFactory> probe_factory_;
    std::shared_ptr<const Trigger> trigger_;
    MonitorOptions options_;

    mutable std::mutex mutex_;
    std::unique_ptr<Worker> worker_;
    DoubleTapModifier current_ = DoubleTapModifier::None;
};

}  // namespace zq_desktop::modifier_double_tap_monitor
