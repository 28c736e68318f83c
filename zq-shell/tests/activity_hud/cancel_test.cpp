#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <future>
#include <thread>

#include "activity_hud/actions.hpp"
#include "activity_hud/hud_support.hpp"

namespace zq_shell::activity_hud {
namespace {

using testing::Hud;
using zq_daemon_contract::TransferDirection;

class HudCancel : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = fake_daemon::testing::FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon = std::move(*started);
        state = zq_daemon_client::DaemonConnectionState::create();
        state->set({daemon->base_url(), daemon->ws_url(), daemon->token(), 1234});
        thread = std::thread([this] { io.run(); });
    }
    void TearDown() override {
        guard.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }

    // One Receiving row for (entry e1, attempt a1) or for transfer t1 without attempt.
    void receiving_row(bool with_attempt) {
        if (with_attempt)
            hud.emitter->apply_incoming_pending("e1", "a1", "peer", std::nullopt, {});
        else
            hud.emitter->apply_transfer_progress("t1", "peer", std::nullopt, std::nullopt,
                                                 TransferDirection::Receiving, 1, 10);
    }

    void set_outcome(const char* outcome) {
        ASSERT_TRUE(daemon->set_data("clipboard.cancelOutcome", boost::json::string(outcome)));
    }

    ActivityHudActions actions() {
        return ActivityHudActions(io.get_executor(), hud.emitter, state);
    }

    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon;
    zq_daemon_client::SharedConnectionState state;
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{
        io.get_executor()};
    std::thread thread;
    Hud hud;
};

TEST_F(HudCancel, OutcomesDecideTheRow) {
    struct Case {
        const char* outcome;
        std::optional<ActivityHudRowState> state;  // none: removed
    } cases[] = {
        {"cancelled", ActivityHudRowState::cancelled("local_user")},
        {"superseded", std::nullopt},
        {"not_inflight", std::nullopt},
        {"too_late", ActivityHudRowState::receiving()},
        {"something_new", ActivityHudRowState::receiving()},
    };
    for (const auto& c : cases) {
        hud = Hud();
        receiving_row(true);
        set_outcome(c.outcome);
        hud.clock->set(500);
        // The runtime is held until the clock has moved on: the answer must carry the later time,
        // however fast the daemon answers.
        std::promise<void> release;
        boost::asio::post(io, [held = release.get_future()] { held.wait(); });
        auto a = actions();
        a.request_transfer_cancel("e1", "a1", "ignored");
        // The pending mark is published before anything is sent.
        ASSERT_EQ(hud.listener->count(), 2u) << c.outcome;
        EXPECT_EQ(hud.listener->last().at(0).state, ActivityHudRowState::cancel_pending());
        hud.clock->set(900);
        release.set_value();
        ASSERT_TRUE(hud.listener->wait_for_count(3)) << c.outcome;
        auto rows = hud.listener->last();
        if (!c.state) {
            EXPECT_TRUE(rows.empty()) << c.outcome;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << c.outcome;
        EXPECT_EQ(rows[0].state, *c.state) << c.outcome;
        EXPECT_EQ(rows[0].state_entered_at_ms, 900u) << c.outcome;
    }
}

TEST_F(HudCancel, RequestFailureRevertsTheRow) {
    receiving_row(false);
    ASSERT_TRUE(daemon->script({{"path", "/clipboard/cancel-transfer/t1"}, {"status", 500}}));
    actions().request_transfer_cancel("t1", std::nullopt, "t1");
    ASSERT_TRUE(hud.listener->wait_for_count(3));
    EXPECT_EQ(hud.listener->last().at(0).state, ActivityHudRowState::receiving());
}

TEST_F(HudCancel, RoutesAndBodiesFollowTheAttempt) {
    set_outcome("not_receiving");
    receiving_row(true);
    actions().request_transfer_cancel("e1", "a1", "t-unused");
    ASSERT_TRUE(hud.listener->wait_for_count(3));
    receiving_row(false);
    actions().request_transfer_cancel("t1", std::nullopt, "t1");
    ASSERT_TRUE(hud.listener->wait_for_count(6));

    auto requests = daemon->requests();
    ASSERT_TRUE(requests) << requests.error();
    std::vector<std::pair<std::string, std::string>> posts;
    for (const auto& r : *requests) {
        const auto& o = r.as_object();
        if (o.at("method") == "POST" && o.at("path") != "/auth/connect")
            posts.emplace_back(std::string(o.at("path").as_string()),
                               std::string(o.at("body").as_string()));
    }
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].first, "/clipboard/entries/e1/receive/cancel");
    EXPECT_EQ(posts[0].second, R"({"attemptId":"a1"})");
    EXPECT_EQ(posts[1].first, "/clipboard/cancel-transfer/t1");
    EXPECT_EQ(posts[1].second, R"({"reason":"local_user"})");
}

TEST_F(HudCancel, LateAnswersAndMissingRowsChangeNothing) {
    set_outcome("cancelled");
    // A row that completed while its cancel was on the way keeps its state.
    receiving_row(true);
    {
        auto locked = hud.emitter->lock_hud_state();
        ASSERT_TRUE(mark_cancel_pending(locked.state(), hud_row_key("e1", "a1", "")));
    }
    hud.emitter->apply_receive_attempt_state("e1", "a1", "completed");
    const auto published = hud.listener->count();
    apply_cancel_outcome(*hud.emitter, "e1", "a1", "", HudCancelOutcome::Confirmed);
    EXPECT_EQ(hud.listener->count(), published);
    EXPECT_EQ(hud.listener->last().at(0).state, ActivityHudRowState::completed());

    // Cancel of an absent row still asks the daemon, and changes nothing locally.
    ASSERT_TRUE(daemon->clear_requests());
    actions().request_transfer_cancel("ghost", std::nullopt, "ghost");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool sent = false;
    while (!sent && std::chrono::steady_clock::now() < deadline) {
        auto requests = daemon->requests();
        ASSERT_TRUE(requests);
        for (const auto& r : *requests)
            if (r.as_object().at("path") == "/clipboard/cancel-transfer/ghost") sent = true;
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(hud.listener->count(), published);
}

TEST(HudCancelWithoutConnection, RevertsThePendingRow) {
    Hud hud;
    hud.emitter->apply_incoming_pending("e1", "a1", "peer", std::nullopt, {});
    boost::asio::io_context io;
    ActivityHudActions actions(io.get_executor(), hud.emitter, nullptr);
    actions.request_transfer_cancel("e1", "a1", "t");
    EXPECT_EQ(hud.listener->last().at(0).state, ActivityHudRowState::cancel_pending());
    io.run();
    EXPECT_EQ(hud.listener->last().at(0).state, ActivityHudRowState::receiving());
}

TEST(HudCancelOutcomeText, Table) {
    EXPECT_EQ(cancel_outcome_from_text("cancelled"), HudCancelOutcome::Confirmed);
    for (const char* discard : {"not_inflight", "not_receiving", "already_terminal", "superseded"})
        EXPECT_EQ(cancel_outcome_from_text(discard), HudCancelOutcome::Discard) << discard;
    EXPECT_EQ(cancel_outcome_from_text("too_late"), HudCancelOutcome::Revert);
    EXPECT_EQ(cancel_outcome_from_text("Cancelled"), std::nullopt);
}

}  // namespace
}  // namespace zq_shell::activity_hud
