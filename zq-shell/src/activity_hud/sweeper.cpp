#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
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

namespace {

bool rows_awaiting_expiry(ActivityHudEmitter& emitter) {
    auto locked = emitter.lock_hud_state();
    return hud_rows_awaiting_expiry(locked.state());
}

// The sweeper's sleep, shared with the emitter's waker. Both run on the sweeper's strand, so a
// wake cannot fall between the sweeper's look at the rows and its going to sleep.
struct SweeperSleep {
    explicit SweeperSleep(const asio::any_io_executor& executor) : timer(executor) {}
    asio::steady_timer timer;
    bool asleep = false;
    bool woken = false;
};

}  // namespace

asio::awaitable<void> sweep_expired_hud_rows(std::shared_ptr<ActivityHudEmitter> emitter) {
    const auto executor = co_await asio::this_coro::executor;
    auto sleep = std::make_shared<SweeperSleep>(executor);
    emitter->set_expiry_waker([executor, weak = std::weak_ptr(sleep)] {
        asio::post(executor, [weak] {
            auto sleeping = weak.lock();
            if (!sleeping || !sleeping->asleep) return;
            sleeping->woken = true;
            sleeping->timer.cancel();
        });
    });
    const auto start = asio::steady_timer::clock_type::now();
    std::uint64_t tick = 0;
    for (;;) {
        sweep_expired_hud_rows_once(*emitter);
        // With nothing that can expire there is nothing to tick for: sleep until a row completes
        // or is cancelled. Removal times stay those of the 500 ms schedule, since no tick in
        // between could have removed anything.
        if (!rows_awaiting_expiry(*emitter)) {
            sleep->asleep = true;
            sleep->woken = false;
            sleep->timer.expires_at(asio::steady_timer::time_point::max());
            auto [ec] = co_await sleep->timer.async_wait(asio::as_tuple(asio::use_awaitable));
            sleep->asleep = false;
            if (ec == asio::error::operation_aborted && !sleep->woken) co_return;
        }
        // The next step of the schedule set at the start; ticks missed while late are skipped.
        const auto now = asio::steady_timer::clock_type::now();
        const auto steps = static_cast<std::uint64_t>((now - start) / kSweepInterval);
        tick = std::max(tick + 1, steps + 1);
        sleep->timer.expires_at(start + kSweepInterval * static_cast<std::int64_t>(tick));
        auto [ec] = co_await sleep->timer.async_wait(asio::as_tuple(asio::use_awaitable));
        if (ec == asio::error::operation_aborted) co_return;
    }
}

void start_hud_sweeper(const asio::any_io_executor& executor,
                       std::shared_ptr<ActivityHudEmitter> emitter) {
    asio::co_spawn(asio::make_strand(executor), sweep_expired_hud_rows(std::move(emitter)),
                   asio::detached);
}

}  // namespace zq_shell::activity_hud
