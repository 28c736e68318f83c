#pragma once
// The visual-effects service: decides once per run whether the pages show full or reduced
// effects, follows each window's reduced-motion report and the frame-timing samples, and tells
// every window.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <zq_webview/app.hpp>

#include "commands/visual_effects.hpp"
#include "visual_effects_probe.hpp"
#include "visual_effects_storage.hpp"

namespace zq_shell::visual_effects {

using Clock = std::chrono::steady_clock;

struct OutstandingSample {
    std::string window_label;
    std::string session_id;
    std::uint32_t sample_id = 0;
    std::uint32_t revision = 0;
    Clock::time_point issued_at;
};

struct VisualEffectsState {
    std::string session_id;
    std::optional<std::filesystem::path> preference_path;
    bool writable = false;
    std::optional<OutstandingSample> outstanding_sample;
    Clock::time_point started_at;
    std::optional<Clock::time_point> last_permit_at;
    std::map<std::string, SystemMotion> motion_by_window;
    std::uint32_t schema_version = 1;
    std::uint32_t policy_version = 2;
    EffectsMode mode = EffectsMode::Auto;
    std::optional<AutoResult> next_auto;
    EvidenceClass evidence_class = EvidenceClass::Unknown;
    std::uint32_t revision = 0;
    std::uint32_t permits_issued = 0;
    std::uint32_t janky_samples = 0;
    AutoResult auto_for_session = AutoResult::Effects;
    EffectsPersistence persistence = EffectsPersistence::Saved;
    EffectsReason start_reason = EffectsReason::Unknown;
};

// A mutex that coroutines await instead of blocking a worker thread.
class AsyncMutex {
  public:
    explicit AsyncMutex(boost::asio::any_io_executor executor) : slot_(executor, 1) {}
    boost::asio::awaitable<void> lock();
    void unlock();

  private:
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> slot_;
};

class VisualEffectsService {
  public:
    struct Sources {
        std::function<EvidenceClass()> probe = run_visual_effects_probe;
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
        std::optional<std::filesystem::path> data_dir;
        std::chrono::milliseconds probe_limit{2000};
        // Where the probe runs; none: a thread of its own.
        std::function<void(std::function<void()>)> run_blocking;
    };

    VisualEffectsService(boost::asio::any_io_executor executor, Sources sources);

    // The state, initialised on first use; the caller holds the service's lock until it calls
    // `unlock`.
    boost::asio::awaitable<VisualEffectsState*> lock();
    void unlock();
    bool initialized() const;

    Clock::time_point now() const { return sources_.now(); }

  private:
    boost::asio::awaitable<void> initialize();

    boost::asio::any_io_executor executor_;
    Sources sources_;
    AsyncMutex init_mutex_;
    AsyncMutex mutex_;
    std::atomic<bool> initialized_{false};
    std::unique_ptr<VisualEffectsState> state_;
};

EffectsSnapshot effects_snapshot(const VisualEffectsState& state);
void bump_effects_revision(VisualEffectsState& state);
zq::Status<std::string> save_visual_effects_preferences(VisualEffectsState& state);
void notify_visual_effects_changed(zq_webview::App& app, const VisualEffectsState& state);
bool sample_wanted(const VisualEffectsState& state);

// Spawned for every destroyed window.
boost::asio::awaitable<void> forget_window_motion(zq_webview::App& app,
                                                  std::shared_ptr<VisualEffectsService> service,
                                                  std::string label);

// The start decision from the stored record and this run's class.
void decide_start(VisualEffectsState& state, const StoredEffects& stored);

}  // namespace zq_shell::visual_effects
