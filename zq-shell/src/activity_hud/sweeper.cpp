#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "activity_hud/actions.hpp"

namespace zq_shell::activity_hud {

namespace asio = boost::asio;

std::size_t sweep_expired_hud_rows_once(ActivityHudEmitter& emitter) {
    auto locked = emitter.lock_hud_state();
    auto& state = locked.state();
    const auto now = state.clock->now_ms();
    const auto before = state.rows.size();
    std::erase_if(state.rows, [&](const auto& item) {
        const auto& row = item.second;
        const auto age = now > row.state_entered_at_ms ? now - row.state_entered_at_ms : 0;
        switch (row.state.kind) {
            case ActivityHudRowState::Kind::Completed:
                return age >= kCompletedDisplayMs;
            case ActivityHudRowState::Kind::Cancelled:
                return age >= kCancelledDisplayMs;
            default:
                return false;
        }
    });
    const auto removed = before - state.rows.size();
    if (removed > 0) emitter.publish_snapshot(std::move(locked));
    return removed;
}

asio::awaitable<void> sweep_expired_hud_rows(std::shared_ptr<ActivityHudEmitter> emitter) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    const auto start = asio::steady_timer::clock_type::now();
    std::uint64_t tick = 0;
    for (;;) {
        sweep_expired_hud_rows_once(*emitter);
        // The next step of the schedule set at the start; ticks missed while late are skipped.
        const auto now = asio::steady_timer::clock_type::now();
        const auto steps = static_cast<std::uint64_t>((now - start) / kSweepInterval);
        tick = std::max(tick + 1, steps + 1);
        timer.expires_at(start + kSweepInterval * static_cast<std::int64_t>(tick));
        auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
        if (ec == asio::error::operation_aborted) co_return;
    }
}

void start_hud_sweeper(const asio::any_io_executor& executor,
                       std::shared_ptr<ActivityHudEmitter> emitter) {
    asio::co_spawn(executor, sweep_expired_hud_rows(std::move(emitter)), asio::detached);
}

}  // namespace zq_shell::activity_hud
