#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <chrono>

#include "activity_hud/actions.hpp"
#include "activity_hud/hud_support.hpp"
#include "activity_hud/tracing_listener.hpp"

namespace zq_shell::activity_hud {
namespace {

using testing::Hud;
using zq_daemon_contract::TransferDirection;
using Kind = ActivityHudRowState::Kind;

constexpr auto kIn = TransferDirection::Receiving;

TEST(HudModel, PendingNoticeWithAttemptCreatesAKeyedReceivingRow) {
    Hud hud;
    hud.clock->set(7);
    hud.emitter->apply_incoming_pending("e1", "a1", "peer", 10, {"a.txt"});
    ASSERT_EQ(hud.listener->count(), 1u);
    auto row = hud.listener->last().at(0);
    EXPECT_EQ(row.transfer_id, "e1");
    EXPECT_EQ(row.entry_id, "e1");
    EXPECT_EQ(row.attempt_id, "a1");
    EXPECT_EQ(row.state, ActivityHudRowState::receiving());
    EXPECT_EQ(row.bytes_transferred, 0u);
    EXPECT_EQ(row.state_entered_at_ms, 7u);
    auto locked = hud.emitter->lock_hud_state();
    EXPECT_TRUE(locked->rows.contains(std::string("e1\0a1", 5)));
}

TEST(HudModel, NewerAttemptReplacesRowsAndRepeatsOnlyFillGaps) {
    Hud hud;
    hud.emitter->apply_incoming_pending("e1", "a1", "peer", std::nullopt, {});
    hud.emitter->apply_incoming_pending("e1", "a1", "peer", 50, {"x"});  // fills both gaps
    ASSERT_EQ(hud.listener->count(), 2u);
    EXPECT_EQ(hud.listener->last().at(0).total_bytes, 50u);
    hud.emitter->apply_incoming_pending("e1", "a1", "peer", 99, {"y"});  // nothing to fill
    EXPECT_EQ(hud.listener->count(), 2u);

    hud.emitter->apply_incoming_pending("e1", "a2", "peer", std::nullopt, {});
    auto rows = hud.listener->last();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].attempt_id, "a2");
    // Progress of the older attempt is ignored.
    hud.emitter->apply_transfer_progress("t1", "peer", "e1", "a1", kIn, 5, 10);
    EXPECT_EQ(hud.listener->last().size(), 1u);
    EXPECT_EQ(hud.listener->last()[0].attempt_id, "a2");
}

TEST(HudModel, NamesAnnouncedWithoutAttemptWaitForTheFirstProgress) {
    Hud hud;
    hud.emitter->apply_incoming_pending("e1", std::nullopt, "peer", std::nullopt, {});
    EXPECT_EQ(hud.listener->count(), 0u);  // no attempt, no details
    hud.emitter->apply_incoming_pending("e1", std::nullopt, "peer", 10, {});
    EXPECT_EQ(hud.listener->count(), 0u);  // only a total: nothing kept
    hud.emitter->apply_incoming_pending("e1", std::nullopt, "peer", std::nullopt, {"a", "b"});
    EXPECT_EQ(hud.listener->count(), 1u);
    EXPECT_TRUE(hud.listener->last().empty());

    hud.emitter->apply_transfer_progress("e1", "peer", std::nullopt, std::nullopt,
                                         TransferDirection::Sending, 1, 2);
    EXPECT_EQ(hud.listener->count(), 1u);  // sending direction: ignored
    hud.emitter->apply_transfer_progress("e1", "peer", std::nullopt, std::nullopt, kIn, 1, 2);
    auto rows = hud.listener->last();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].filenames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rows[0].transfer_id, "e1");
}

TEST(HudModel, TransfersOfOneAttemptAreSummed) {
    Hud hud;
    hud.emitter->apply_incoming_pending("e1", "a1", "peer", std::nullopt, {});
    hud.emitter->apply_transfer_progress("t1", "peer", "e1", "a1", kIn, 100, 400);
    hud.emitter->apply_transfer_progress("t2", "peer", "e1", "a1", kIn, 50, 100);
    auto row = hud.listener->last().at(0);
    EXPECT_EQ(row.bytes_transferred, 150u);
    EXPECT_EQ(row.total_bytes, 500u);
    hud.emitter->apply_transfer_progress("t3", "peer", "e1", "a1", kIn, 1, std::nullopt);
    EXPECT_EQ(hud.listener->last().at(0).total_bytes, std::nullopt);
    EXPECT_EQ(hud.listener->last().at(0).transfer_id, "e1");
}

TEST(HudModel, SpeedAndEtaFromSamples) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;  // (at_ms, bytes)
        std::optional<std::uint64_t> total;
        std::optional<double> speed;
        std::optional<std::uint64_t> eta;
    } cases[] = {
        {"steady", {{0, 0}, {2000, 1'000'000}}, 3'000'000, 500'000.0, 4000},
        {"single sample", {{0, 10}}, 100, std::nullopt, std::nullopt},
        {"same instant", {{5, 0}, {5, 10}}, 100, std::nullopt, std::nullopt},
        {"fewer bytes", {{0, 50}, {1000, 10}}, 100, std::nullopt, std::nullopt},
        {"done", {{0, 0}, {1000, 100}}, 100, 100.0, std::nullopt},
        {"no total", {{0, 0}, {1000, 100}}, std::nullopt, 100.0, std::nullopt},
    };
    for (const auto& c : cases) {
        Hud hud;
        for (auto [at, bytes] : c.progress) {
            hud.clock->set(at);
            hud.emitter->apply_transfer_progress("t", "peer", std::nullopt, std::nullopt, kIn,
                                                 bytes, c.total);
        }
        auto row = hud.listener->last().at(0);
        EXPECT_EQ(row.speed_bps, c.speed) << c.name;
        EXPECT_EQ(row.eta_ms, c.eta) << c.name;
    }
}

TEST(HudModel, SampleWindowKeepsThreeSecondsAndAtMost32) {
    std::deque<HudProgressSample> samples;
    record_progress_sample(samples, 0, 0);
    record_progress_sample(samples, 10'000, 5);  // the old one leaves, the new one stays
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples.front().at_ms, 10'000u);
    for (std::uint64_t i = 1; i <= 32; ++i) record_progress_sample(samples, 10'000 + i, i);
    EXPECT_EQ(samples.size(), 32u);
    EXPECT_EQ(samples.front().at_ms, 10'001u);
}

TEST(HudModel, AttemptAndTransferStates) {
    Hud hud;
    hud.emitter->apply_incoming_pending("e1", "a1", "peer", std::nullopt, {});
    hud.clock->set(100);
    hud.emitter->apply_receive_attempt_state("e1", "a1", "cancelling");
    EXPECT_EQ(hud.listener->last()[0].state, ActivityHudRowState::cancel_pending());
    EXPECT_EQ(hud.listener->last()[0].state_entered_at_ms, 100u);
    const auto published = hud.listener->count();
    hud.emitter->apply_receive_attempt_state("e1", "a1", "cancelling");
    hud.emitter->apply_receive_attempt_state("e1", "a1", "paused");
    hud.emitter->apply_receive_attempt_state("e1", "zz", "failed");
    EXPECT_EQ(hud.listener->count(), published);
    hud.emitter->apply_receive_attempt_state("e1", "a1", "failed");
    EXPECT_EQ(hud.listener->last()[0].state, ActivityHudRowState::failed(std::nullopt));

    // A transfer without attempt: its row is keyed by the transfer id.
    hud.emitter->apply_transfer_progress("t9", "peer", std::nullopt, std::nullopt, kIn, 1, 2);
    hud.emitter->apply_transfer_status("t9", "failed", std::nullopt, std::nullopt, "disk full");
    EXPECT_EQ(hud.listener->last()[1].state, ActivityHudRowState::failed("disk full"));
    // Terminal rows ignore progress.
    const auto before = hud.listener->count();
    hud.emitter->apply_transfer_progress("t9", "peer", std::nullopt, std::nullopt, kIn, 2, 2);
    EXPECT_EQ(hud.listener->count(), before);

    // A status with an attempt folds the transfer-keyed row away and sets no state.
    hud.emitter->apply_transfer_status("t9", "completed", "e1", "a1", std::nullopt);
    auto rows = hud.listener->last();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry_id, "e1");
    EXPECT_EQ(rows[0].state, ActivityHudRowState::failed(std::nullopt));
}

TEST(HudModel, SnapshotKeepsCreationOrderAndRowsAreBounded) {
    Hud hud;
    hud.emitter->apply_transfer_progress("first", "p", std::nullopt, std::nullopt, kIn, 1, 2);
    hud.emitter->apply_transfer_progress("second", "p", std::nullopt, std::nullopt, kIn, 1, 2);
    hud.emitter->apply_transfer_status("first", "completed", std::nullopt, std::nullopt,
                                       std::nullopt);
    auto rows = hud.listener->last();
    EXPECT_EQ(rows[0].transfer_id, "first");
    EXPECT_EQ(rows[1].transfer_id, "second");

    for (int i = 0; i < 300; ++i)
        hud.emitter->apply_transfer_progress("t" + std::to_string(i), "p", std::nullopt,
                                             std::nullopt, kIn, 1, 2);
    rows = hud.listener->last();
    EXPECT_EQ(rows.size(), ActivityHudState::kMaxRows);
    EXPECT_EQ(rows.back().transfer_id, "t299");
    EXPECT_EQ(rows.front().transfer_id, "t44");
}

TEST(HudModel, SideMapsAreBounded) {
    Hud hud;
    for (int i = 0; i < 1100; ++i)
        hud.emitter->apply_incoming_pending("e" + std::to_string(i), std::nullopt, "p",
                                            std::nullopt, {"n"});
    auto locked = hud.emitter->lock_hud_state();
    EXPECT_EQ(locked->pending_filenames.size(), ActivityHudState::kMaxMapEntries);
    EXPECT_FALSE(locked->pending_filenames.find("e0"));
    EXPECT_TRUE(locked->pending_filenames.find("e1099"));
}

TEST(HudSweeper, ExpiresCompletedAndCancelledRowsOnly) {
    Hud hud;
    hud.clock->set(10'000);
    for (const char* id : {"done", "stopped", "broken"})
        hud.emitter->apply_transfer_progress(id, "p", std::nullopt, std::nullopt, kIn, 1, 2);
    hud.emitter->apply_transfer_status("done", "completed", std::nullopt, std::nullopt,
                                       std::nullopt);
    hud.emitter->apply_transfer_status("stopped", "cancelled", std::nullopt, std::nullopt,
                                       std::nullopt);
    hud.emitter->apply_transfer_status("broken", "failed", std::nullopt, std::nullopt,
                                       std::nullopt);
    const auto published = hud.listener->count();

    hud.clock->set(11'999);
    EXPECT_EQ(sweep_expired_hud_rows_once(*hud.emitter), 0u);
    EXPECT_EQ(hud.listener->count(), published);  // nothing removed, nothing published
    hud.clock->set(12'000);
    EXPECT_EQ(sweep_expired_hud_rows_once(*hud.emitter), 1u);
    hud.clock->set(14'000);
    EXPECT_EQ(sweep_expired_hud_rows_once(*hud.emitter), 1u);
    hud.clock->set(1'000'000);
    EXPECT_EQ(sweep_expired_hud_rows_once(*hud.emitter), 0u);
    EXPECT_EQ(hud.listener->count(), published + 2);
    ASSERT_EQ(hud.listener->last().size(), 1u);
    EXPECT_EQ(hud.listener->last()[0].transfer_id, "broken");
}

TEST(HudSweeper, TwoRowsInOneTickPublishOnce) {
    Hud hud;
    for (const char* id : {"a", "b"}) {
        hud.emitter->apply_transfer_progress(id, "p", std::nullopt, std::nullopt, kIn, 1, 2);
        hud.emitter->apply_transfer_status(id, "completed", std::nullopt, std::nullopt,
                                           std::nullopt);
    }
    const auto published = hud.listener->count();
    hud.clock->set(2000);
    EXPECT_EQ(sweep_expired_hud_rows_once(*hud.emitter), 2u);
    EXPECT_EQ(hud.listener->count(), published + 1);
}

TEST(HudSweeper, SleepsWithNothingToExpireAndWakesForACompletedRow) {
    Hud hud;
    boost::asio::io_context io;
    start_hud_sweeper(io.get_executor(), hud.emitter);
    io.poll();  // the first tick, at once

    // A receiving row never expires: nothing may wake the process for it. An idle sweeper that
    // ticked would run two handlers in this window.
    hud.emitter->apply_transfer_progress("t", "p", std::nullopt, std::nullopt, kIn, 1, 2);
    EXPECT_EQ(io.run_for(std::chrono::milliseconds(1200)), 0u);

    // Completing it wakes the sweeper, which removes the row once its display time has passed.
    hud.emitter->apply_transfer_status("t", "completed", std::nullopt, std::nullopt, std::nullopt);
    hud.clock->set(2000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!hud.listener->last().empty() && std::chrono::steady_clock::now() < deadline)
        io.run_one_for(std::chrono::seconds(1));
    EXPECT_TRUE(hud.listener->last().empty());

    // With the row gone it sleeps again.
    io.poll();
    EXPECT_EQ(io.run_for(std::chrono::milliseconds(1200)), 0u);
}

TEST(HudDismiss, RemovesAnyStateAndIgnoresAbsentRows) {
    Hud hud;
    hud.emitter->apply_incoming_pending("e1", "a1", "peer", std::nullopt, {});
    ActivityHudActions actions(boost::asio::system_executor(), hud.emitter, nullptr);
    const auto published = hud.listener->count();
    actions.dismiss_hud_row("e1", "a1", "ignored");
    EXPECT_EQ(hud.listener->count(), published + 1);
    EXPECT_TRUE(hud.listener->last().empty());
    actions.dismiss_hud_row("e1", "a1", "ignored");
    EXPECT_EQ(hud.listener->count(), published + 1);
}

TEST(HudDebugRows, RendersEveryFieldByName) {
    ActivityHudRow row;
    row.transfer_id = "t";
    row.entry_id = "e";
    row.peer_id = "p";
    row.filenames = std::vector<std::string>{"a.txt"};
    row.bytes_transferred = 5;
    row.state = ActivityHudRowState::cancelled("local_user");
    row.speed_bps = 2.5;
    EXPECT_EQ(
        debug_rows({row}),
        R"([ActivityHudRow { transfer_id: "t", entry_id: "e", attempt_id: None, peer_id: "p", )"
        R"(filenames: Some(["a.txt"]), bytes_transferred: 5, total_bytes: None, )"
        R"(state: Cancelled { reason: Some("local_user") }, speed_bps: Some(2.5), eta_ms: None, )"
        R"(state_entered_at_ms: 0 }])");
}

}  // namespace
}  // namespace zq_shell::activity_hud
