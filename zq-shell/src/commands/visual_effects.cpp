#include "commands/visual_effects.hpp"

#include <cmath>
#include <zq_json/write.hpp>
#include <zq_observability/log.hpp>
#include <zq_webview/main_thread.hpp>

#include "../visual_effects.hpp"

// Every body holds the service's lock from its first log line to its result, so a returned
// snapshot already carries the command's own change.
namespace zq_shell::visual_effects {
namespace {

using namespace commands;
namespace log = zq_observability::log;
using namespace std::chrono_literals;

ParamSpec service_param() {
    return state<VisualEffectsService>("service", "VisualEffectsService");
}

// Holds the lock for one body.
class Locked {
  public:
    static boost::asio::awaitable<Locked> take(std::shared_ptr<VisualEffectsService> service) {
        auto* state = co_await service->lock();
        log::debug("zq_shell::commands::visual_effects", "visual preferences command accepted");
        co_return Locked(std::move(service), state);
    }
    Locked(Locked&& other) noexcept : service_(std::move(other.service_)), state_(other.state_) {}
    Locked(const Locked&) = delete;
    ~Locked() {
        if (service_) service_->unlock();
    }
    VisualEffectsState& operator*() const { return *state_; }
    VisualEffectsState* operator->() const { return state_; }

  private:
    Locked(std::shared_ptr<VisualEffectsService> s, VisualEffectsState* st)
        : service_(std::move(s)), state_(st) {}
    std::shared_ptr<VisualEffectsService> service_;
    VisualEffectsState* state_;
};

CommandOutcome snapshot_reply(const VisualEffectsState& state) {
    return CommandOutcome::success(zq_json::to_json(effects_snapshot(state)));
}

// Visible and not minimized; a failed query counts against it.
boost::asio::awaitable<bool> window_showing(zq_webview::App& app, std::string label) {
    auto query = [&app, label] {
        auto window = app.get_window(label);
        return window && window->is_visible() && !window->is_minimized();
    };
    try {
        co_return co_await zq_webview::run_on_main(app.backend(), std::move(query));
    } catch (...) {
        co_return false;
    }
}

boost::asio::awaitable<CommandOutcome> get_visual_effects(CommandCall& call) {
    auto state = co_await Locked::take(call.state<VisualEffectsService>());
    co_return snapshot_reply(*state);
}

boost::asio::awaitable<CommandOutcome> set_visual_effects_mode(CommandCall& call) {
    const auto mode = call.arg<EffectsMode>("mode");
    auto state = co_await Locked::take(call.state<VisualEffectsService>());
    if (state->mode != mode) {
        state->mode = mode;
        bump_effects_revision(*state);
    }
    (void)save_visual_effects_preferences(*state);
    notify_visual_effects_changed(call.app(), *state);
    co_return snapshot_reply(*state);
}

boost::asio::awaitable<CommandOutcome> report_visual_effects_environment(CommandCall& call) {
    const auto session_id = call.arg<std::string>("session_id");
    const auto motion = call.arg<SystemMotion>("system_motion");
    auto state = co_await Locked::take(call.state<VisualEffectsService>());
    if (session_id == state->session_id) {
        const auto& label = call.invocation().window_label;
        auto it = state->motion_by_window.find(label);
        if (it == state->motion_by_window.end() || it->second != motion) {
            state->motion_by_window[label] = motion;
            bump_effects_revision(*state);
        }
    }
    notify_visual_effects_changed(call.app(), *state);
    co_return snapshot_reply(*state);
}

boost::asio::awaitable<CommandOutcome> begin_visual_effects_sample(CommandCall& call) {
    const auto session_id = call.arg<std::string>("session_id");
    auto service = call.state<VisualEffectsService>();
    auto state = co_await Locked::take(service);
    const auto label = call.invocation().window_label;
    const auto none = CommandOutcome::success(nullptr);
    if (!co_await window_showing(call.app(), label)) co_return none;
    if (session_id != state->session_id) co_return none;
    if (!sample_wanted(*state) || state->permits_issued >= 10) co_return none;
    const auto now = service->now();
    if (now - state->started_at < 10s) co_return none;
    if (state->last_permit_at && now - *state->last_permit_at < 30s) co_return none;
    state->permits_issued += 1;
    state->last_permit_at = now;
    state->outstanding_sample =
        OutstandingSample{label, state->session_id, state->permits_issued, state->revision, now};
    co_return CommandOutcome::success(
        zq_json::to_json(SamplePermit{state->permits_issued, state->revision, state->session_id}));
}

bool plausible(const VisualEffectsState& state, const EffectsSample& s) {
    if (!sample_wanted(state)) return false;
    if (s.frames < 30 || s.frames > 2000 || s.long_frames > s.frames) return false;
    // A sample without its timings cannot be judged.
    if (!s.duration_ms || !s.longest_ms) return false;
    const double duration = *s.duration_ms;
    const double longest = *s.longest_ms;
    if (!std::isfinite(duration) || duration <= 0 || duration > 2000) return false;
    if (!std::isfinite(longest) || longest <= 0 || longest > duration || longest > 500)
        return false;
    return true;
}

bool janky(const EffectsSample& s) {
    return s.long_frames >= 6 && 50.0 * s.long_frames <= *s.duration_ms &&
           static_cast<double>(s.long_frames) / static_cast<double>(s.frames) >= 0.2;
}

boost::asio::awaitable<CommandOutcome> report_visual_effects_sample(CommandCall& call) {
    const auto sample = call.arg<EffectsSample>("sample");
    auto service = call.state<VisualEffectsService>();
    auto state = co_await Locked::take(service);
    const auto label = call.invocation().window_label;
    if (!co_await window_showing(call.app(), label)) co_return snapshot_reply(*state);

    const auto& permit = state->outstanding_sample;
    const bool matches = permit && permit->window_label == label &&
                         sample.session_id == state->session_id &&
                         sample.sample_id == permit->sample_id &&
                         sample.revision == state->revision && sample.revision == permit->revision;
    if (matches) {
        const auto issued = permit->issued_at;
        state->outstanding_sample.reset();
        const bool in_time = service->now() - issued <= 3s;
        if (in_time && plausible(*state, sample) && janky(sample)) {
            state->janky_samples += 1;
            if (state->janky_samples >= 3) {
                state->next_auto = AutoResult::Smooth;
                (void)save_visual_effects_preferences(*state);
            }
        }
    }
    notify_visual_effects_changed(call.app(), *state);
    co_return snapshot_reply(*state);
}

}  // namespace

commands::CommandSpec get_visual_effects_command() {
    return command("get_visual_effects", " The visual-effects state of this session.",
                   {service_param()}, returns<EffectsSnapshot>(ErrorShape::Text),
                   "command.get_visual_effects", get_visual_effects);
}
commands::CommandSpec set_visual_effects_mode_command() {
    return command("set_visual_effects_mode", " Chooses the visual-effects mode.",
                   {service_param(), arg<EffectsMode>("mode")},
                   returns<EffectsSnapshot>(ErrorShape::Text), "command.set_visual_effects_mode",
                   set_visual_effects_mode);
}
commands::CommandSpec report_visual_effects_environment_command() {
    return command("report_visual_effects_environment",
                   " Reports the page's reduced-motion preference.",
                   {service_param(), calling_window(), arg<std::string>("session_id"),
                    arg<SystemMotion>("system_motion")},
                   returns<EffectsSnapshot>(ErrorShape::Text),
                   "command.report_visual_effects_environment", report_visual_effects_environment);
}
commands::CommandSpec begin_visual_effects_sample_command() {
    return command("begin_visual_effects_sample", " Asks for permission to measure frame timing.",
                   {service_param(), calling_window(), arg<std::string>("session_id")},
                   returns<std::optional<SamplePermit>>(ErrorShape::Text),
                   "command.begin_visual_effects_sample", begin_visual_effects_sample);
}
commands::CommandSpec report_visual_effects_sample_command() {
    return command("report_visual_effects_sample", " Reports one frame-timing sample.",
                   {service_param(), calling_window(), arg<EffectsSample>("sample")},
                   returns<EffectsSnapshot>(ErrorShape::Text),
                   "command.report_visual_effects_sample", report_visual_effects_sample);
}

}  // namespace zq_shell::visual_effects
