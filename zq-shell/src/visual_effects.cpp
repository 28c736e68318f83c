#include "visual_effects.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <random>
#include <thread>
#include <zq_json/write.hpp>
#include <zq_observability/log.hpp>

namespace zq_shell::visual_effects {

namespace asio = boost::asio;
namespace log = zq_observability::log;

asio::awaitable<void> AsyncMutex::lock() {
    boost::system::error_code ec;
    co_await slot_.async_send(ec, asio::redirect_error(asio::use_awaitable, ec));
}

void AsyncMutex::unlock() {
    slot_.try_receive([](boost::system::error_code) {});
}

namespace {

std::string random_uuid() {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    std::uint8_t b[16];
    for (auto& byte : b) byte = static_cast<std::uint8_t>(gen());
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 0xF];
    }
    return out;
}

}  // namespace

VisualEffectsService::VisualEffectsService(asio::any_io_executor executor, Sources sources)
    : executor_(executor), sources_(std::move(sources)), init_mutex_(executor), mutex_(executor) {}

bool VisualEffectsService::initialized() const {
    return initialized_.load();
}

asio::awaitable<VisualEffectsState*> VisualEffectsService::lock() {
    if (!initialized_.load()) {
        co_await init_mutex_.lock();
        if (!initialized_.load()) co_await initialize();
        init_mutex_.unlock();
    }
    co_await mutex_.lock();
    co_return state_.get();
}

void VisualEffectsService::unlock() {
    mutex_.unlock();
}

void decide_start(VisualEffectsState& s, const StoredEffects& stored) {
    if (stored.policy_version == 2 && stored.evidence_class == s.evidence_class &&
        stored.next_auto) {
        s.auto_for_session = *stored.next_auto;
        s.start_reason = EffectsReason::Runtime;
        s.next_auto = stored.next_auto;
        return;
    }
    s.auto_for_session =
        s.evidence_class == EvidenceClass::Capable ? AutoResult::Effects : AutoResult::Smooth;
    s.start_reason = s.evidence_class == EvidenceClass::Unknown ? EffectsReason::Unknown
                                                                : EffectsReason::Hardware;
    s.next_auto.reset();
}

asio::awaitable<void> VisualEffectsService::initialize() {
    using namespace asio::experimental::awaitable_operators;
    // The probe may outlive this wait: its result then lands in a channel nobody reads.
    auto result = std::make_shared<
        asio::experimental::concurrent_channel<void(boost::system::error_code, EvidenceClass)>>(
        executor_, 1);
    auto work = [probe = sources_.probe, result] {
        EvidenceClass found = EvidenceClass::Unknown;
        bool ok = true;
        try {
            found = probe();
        } catch (...) {
            ok = false;
        }
        if (ok)
            result->try_send(boost::system::error_code{}, found);
        else
            result->try_send(asio::error::operation_aborted, EvidenceClass::Unknown);
    };
    if (sources_.run_blocking)
        sources_.run_blocking(std::move(work));
    else
        std::thread(std::move(work)).detach();

    asio::steady_timer limit(executor_, sources_.probe_limit);
    boost::system::error_code probe_ec;
    boost::system::error_code timer_ec;
    auto raced =
        co_await (result->async_receive(asio::redirect_error(asio::use_awaitable, probe_ec)) ||
                  limit.async_wait(asio::redirect_error(asio::use_awaitable, timer_ec)));
    EvidenceClass evidence = EvidenceClass::Unknown;
    if (raced.index() == 0 && !probe_ec) {
        evidence = std::get<0>(raced);
    } else {
        log::warn("zq_shell::visual_effects_probe", "using conservative visual effects",
                  {{"error_kind", "visual_effects_probe_unavailable"}});
    }

    auto path = sources_.data_dir
                    ? std::optional<std::filesystem::path>(*sources_.data_dir / kPreferencesFile)
                    : std::nullopt;
    auto loaded = read_visual_effects_preferences(path);

    auto s = std::make_unique<VisualEffectsState>();
    s->session_id = random_uuid();
    s->preference_path = path;
    s->writable = loaded.writable;
    s->started_at = sources_.now();
    s->mode = loaded.record.mode;
    s->evidence_class = evidence;
    decide_start(*s, loaded.record);
    s->persistence = loaded.writable ? EffectsPersistence::Saved : EffectsPersistence::SessionOnly;
    state_ = std::move(s);
    initialized_.store(true);
}

EffectsSnapshot effects_snapshot(const VisualEffectsState& s) {
    SystemMotion motion = SystemMotion::Unknown;
    if (!s.motion_by_window.empty()) {
        bool any_reduce = false;
        bool any_unknown = false;
        for (const auto& [label, m] : s.motion_by_window) {
            any_reduce = any_reduce || m == SystemMotion::Reduce;
            any_unknown = any_unknown || m == SystemMotion::Unknown;
        }
        motion = any_reduce    ? SystemMotion::Reduce
                 : any_unknown ? SystemMotion::Unknown
                               : SystemMotion::Allow;
    }
    bool low = false;
    switch (s.mode) {
        case EffectsMode::Effects:
            low = false;
            break;
        case EffectsMode::Smooth:
            low = true;
            break;
        case EffectsMode::Auto:
            low = motion == SystemMotion::Allow ? s.auto_for_session == AutoResult::Smooth : true;
            break;
    }
    bool reduce = true;
    EffectsReason reason = EffectsReason::System;
    if (motion == SystemMotion::Allow) {
        reduce = low;
        reason = s.mode == EffectsMode::Auto ? s.start_reason : EffectsReason::Manual;
    }
    return EffectsSnapshot{s.session_id, s.revision,   s.mode, s.auto_for_session,
                           s.next_auto,  motion,       reduce, low,
                           reason,       s.persistence};
}

void bump_effects_revision(VisualEffectsState& s) {
    s.revision += 1;
    s.outstanding_sample.reset();
    s.janky_samples = 0;
}

zq::Status<std::string> save_visual_effects_preferences(VisualEffectsState& s) {
    StoredEffects record{s.schema_version, s.policy_version, s.mode, s.next_auto, s.evidence_class};
    auto saved = write_visual_effects_preferences(s.preference_path, s.writable, record);
    if (saved) {
        s.persistence = EffectsPersistence::Saved;
    } else {
        log::warn("zq_shell::visual_effects", "visual preferences apply for this session only",
                  {{"error_kind", "visual_effects_write"}, {"source", saved.error()}});
        s.persistence = EffectsPersistence::SessionOnly;
    }
    s.revision += 1;
    return saved;
}

void notify_visual_effects_changed(zq_webview::App& app, const VisualEffectsState& s) {
    // Emitting is posted to the main thread and cannot fail here.
    app.emit("visual-effects://changed", zq_json::to_json(effects_snapshot(s)));
}

bool sample_wanted(const VisualEffectsState& s) {
    auto snap = effects_snapshot(s);
    return snap.mode == EffectsMode::Auto && !snap.reduce_motion &&
           snap.next_auto != AutoResult::Smooth;
}

asio::awaitable<void> forget_window_motion(zq_webview::App& app,
                                           std::shared_ptr<VisualEffectsService> service,
                                           std::string label) {
    if (!service || !service->initialized()) co_return;
    auto* state = co_await service->lock();
    if (state->motion_by_window.erase(label) > 0) bump_effects_revision(*state);
    notify_visual_effects_changed(app, *state);
    service->unlock();
}

}  // namespace zq_shell::visual_effects
