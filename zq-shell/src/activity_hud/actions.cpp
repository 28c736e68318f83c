#include "activity_hud/actions.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <zq_daemon_client/http/query.hpp>
#include <zq_daemon_client/realtime/cancel_calls.hpp>
#include <zq_observability/log.hpp>

namespace zq_shell::activity_hud {

namespace asio = boost::asio;
namespace log = zq_observability::log;
using zq_daemon_client::DaemonQueryClient;

namespace {
constexpr std::string_view kTarget = "zq_shell::activity_hud::actions";
}

std::optional<HudCancelOutcome> cancel_outcome_from_text(std::string_view outcome) {
    if (outcome == "cancelled") return HudCancelOutcome::Confirmed;
    if (outcome == "not_inflight" || outcome == "not_receiving" || outcome == "already_terminal" ||
        outcome == "superseded")
        return HudCancelOutcome::Discard;
    if (outcome == "too_late") return HudCancelOutcome::Revert;
    return std::nullopt;
}

bool mark_cancel_pending(ActivityHudState& state, const std::string& key) {
    const auto now = state.clock->now_ms();
    auto it = state.rows.find(key);
    if (it == state.rows.end() || it->second.state.kind != ActivityHudRowState::Kind::Receiving)
        return false;
    it->second.state = ActivityHudRowState::cancel_pending();
    it->second.state_entered_at_ms = now;
    return true;
}

void apply_cancel_outcome(ActivityHudEmitter& emitter, const std::string& entry_id,
                          const std::optional<std::string>& attempt_id,
                          const std::string& transfer_id, HudCancelOutcome outcome) {
    auto locked = emitter.lock_hud_state();
    auto& state = locked.state();
    const auto now = state.clock->now_ms();
    const std::string key = hud_row_key(entry_id, attempt_id, transfer_id);
    auto it = state.rows.find(key);
    // The row moved on while the request was under way: the answer no longer applies.
    if (it == state.rows.end() || it->second.state.kind != ActivityHudRowState::Kind::CancelPending)
        return;
    switch (outcome) {
        case HudCancelOutcome::Confirmed:
            it->second.state = ActivityHudRowState::cancelled("local_user");
            it->second.state_entered_at_ms = now;
            break;
        case HudCancelOutcome::Discard:
            remove_hud_row(state, entry_id, attempt_id, transfer_id);
            break;
        case HudCancelOutcome::Revert:
            it->second.state = ActivityHudRowState::receiving();
            it->second.state_entered_at_ms = now;
            break;
    }
    emitter.publish_snapshot(std::move(locked));
}

ActivityHudActions::ActivityHudActions(asio::any_io_executor executor,
                                       std::shared_ptr<ActivityHudEmitter> emitter,
                                       zq_daemon_client::SharedConnectionState connection_state)
    : executor_(std::move(executor)),
      emitter_(std::move(emitter)),
      connection_state_(std::move(connection_state)) {}

void ActivityHudActions::request_transfer_cancel(const std::string& entry_id,
                                                 const std::optional<std::string>& attempt_id,
                                                 const std::string& transfer_id,
                                                 zq_observability::Span span) {
    {
        auto locked = emitter_->lock_hud_state();
        if (mark_cancel_pending(locked.state(), hud_row_key(entry_id, attempt_id, transfer_id)))
            emitter_->publish_snapshot(std::move(locked));
    }
    asio::co_spawn(
        executor_,
        cancel_transfer_action(entry_id, attempt_id, transfer_id, connection_state_, emitter_),
        asio::detached);
}

void ActivityHudActions::dismiss_hud_row(const std::string& entry_id,
                                         const std::optional<std::string>& attempt_id,
                                         const std::string& transfer_id) {
    auto locked = emitter_->lock_hud_state();
    if (remove_hud_row(locked.state(), entry_id, attempt_id, transfer_id))
        emitter_->publish_snapshot(std::move(locked));
}

asio::awaitable<void> cancel_transfer_action(
    std::string entry_id, std::optional<std::string> attempt_id, std::string transfer_id,
    zq_daemon_client::SharedConnectionState connection_state,
    std::shared_ptr<ActivityHudEmitter> emitter, zq_observability::Span span) {
    auto client = connection_state ? DaemonQueryClient::create(connection_state)
                                   : zq::Result<DaemonQueryClient, std::string>(zq::fail(
                                         std::string("daemon connection state is not available")));
    if (!client) {
        log::warn(span, kTarget, "activity_hud: failed to build local daemon clipboard client",
                  {{"error", client.error()},
                   {"error_kind", "daemon_client_build_failed"},
                   {"retryable", false},
                   {"transfer_id", transfer_id}});
        apply_cancel_outcome(*emitter, entry_id, attempt_id, transfer_id, HudCancelOutcome::Revert);
        co_return;
    }
    // Two plain statements: GCC 12 mishandles co_await inside a conditional expression.
    zq::Result<std::string, zq_daemon_client::DaemonClientError> reply = std::string();
    if (attempt_id)
        reply = co_await zq_daemon_client::ws_bridge::cancel_entry_receive(*client, entry_id,
                                                                           *attempt_id);
    else
        reply = co_await zq_daemon_client::ws_bridge::cancel_file_transfer(*client, transfer_id,
                                                                           "local_user");
    HudCancelOutcome outcome = HudCancelOutcome::Revert;
    if (!reply) {
        log::warn(span, kTarget, "activity_hud: cancel request failed",
                  {{"error", reply.error().display()}, {"transfer_id", transfer_id}});
    } else if (auto mapped = cancel_outcome_from_text(*reply)) {
        outcome = *mapped;
    } else {
        log::warn(span, kTarget, "activity_hud: unexpected cancellation response",
                  {{"error_kind", "unknown_cancel_outcome"}});
    }
    apply_cancel_outcome(*emitter, entry_id, attempt_id, transfer_id, outcome);
}

}  // namespace zq_shell::activity_hud
