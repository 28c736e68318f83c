#pragma once
// What changes the HUD besides the daemon's events: the sweeper, which removes finished rows after
// a short display time, and the two user actions on a row, cancel and dismiss.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <zq_daemon_client/connection.hpp>
#include <zq_observability/log.hpp>

#include "activity_hud/emitter.hpp"

namespace zq_shell::activity_hud {

// ---- sweeper -----------------------------------------------------------------------------------

inline constexpr std::uint64_t kCompletedDisplayMs = 2000;
inline constexpr std::uint64_t kCancelledDisplayMs = 4000;
inline constexpr std::chrono::milliseconds kSweepInterval{500};

// One tick: removes expired Completed and Cancelled rows (their side-map entries stay) and
// publishes one snapshot when anything was removed. Returns how many rows went.
std::size_t sweep_expired_hud_rows_once(ActivityHudEmitter& emitter);

// Ticks every 500 ms (missed ticks are skipped, the first is immediate) for as long as the
// runtime runs, and sleeps while no row is Completed or Cancelled; the emitter wakes it. Run it
// on a strand (start_hud_sweeper does).
boost::asio::awaitable<void> sweep_expired_hud_rows(std::shared_ptr<ActivityHudEmitter> emitter);
// Spawns the sweeper; no handle is kept.
void start_hud_sweeper(const boost::asio::any_io_executor& executor,
                       std::shared_ptr<ActivityHudEmitter> emitter);

// ---- cancel and dismiss ------------------------------------------------------------------------

enum class HudCancelOutcome : std::uint8_t { Confirmed = 0, Discard = 1, Revert = 2 };

// The daemon's outcome text; nothing for a text it does not define.
std::optional<HudCancelOutcome> cancel_outcome_from_text(std::string_view outcome);

// Sets a Receiving row to CancelPending; returns whether it changed.
bool mark_cancel_pending(ActivityHudState& state, const std::string& key);

// Applies the daemon's answer when the row is still CancelPending (events that came in between
// win).
void apply_cancel_outcome(ActivityHudEmitter& emitter, const std::string& entry_id,
                          const std::optional<std::string>& attempt_id,
                          const std::string& transfer_id, HudCancelOutcome outcome);

class ActivityHudActions {
  public:
    // `connection_state` is the shell's shared daemon connection; each cancel builds its own
    // daemon client from it. Cancel requests run as tasks on `executor`.
    ActivityHudActions(boost::asio::any_io_executor executor,
                       std::shared_ptr<ActivityHudEmitter> emitter,
                       zq_daemon_client::SharedConnectionState connection_state);

    // Marks the row CancelPending at once and asks the daemon in the background, logging under
    // the caller's span.
    void request_transfer_cancel(const std::string& entry_id,
                                 const std::optional<std::string>& attempt_id,
                                 const std::string& transfer_id,
                                 zq_observability::Span span = zq_observability::Span());
    // Removes the row now, whatever its state.
    void dismiss_hud_row(const std::string& entry_id, const std::optional<std::string>& attempt_id,
                         const std::string& transfer_id);

  private:
    boost::asio::any_io_executor executor_;
    std::shared_ptr<ActivityHudEmitter> emitter_;
    zq_daemon_client::SharedConnectionState connection_state_;
};

// The background half of a cancel: the daemon call and the outcome it leads to.
boost::asio::awaitable<void> cancel_transfer_action(
    std::string entry_id, std::optional<std::string> attempt_id, std::string transfer_id,
    zq_daemon_client::SharedConnectionState connection_state,
    std::shared_ptr<ActivityHudEmitter> emitter,
    zq_observability::Span span = zq_observability::Span());

}  // namespace zq_shell::activity_hud
