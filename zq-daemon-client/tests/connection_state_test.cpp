#include <gtest/gtest.h>

#include "zq_daemon_client/connection.hpp"

namespace zq_daemon_client {
namespace {

DaemonConnectionInfo info(const std::string& base) {
    return {base, base + "/ws", "t", 1};
}

TEST(ConnectionState, StartsEmptyAtGenerationZero) {
    auto state = DaemonConnectionState::create();
    EXPECT_FALSE(state->snapshot());
    EXPECT_FALSE(state->connection_info());
    EXPECT_EQ(state->generation(), 0u);
}

TEST(ConnectionState, SetRaisesGenerationAndDropsToken) {
    auto state = DaemonConnectionState::create();
    state->set(info("http://a"));
    auto first = state->snapshot();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->generation, 1u);
    state->store_session_token(1, "tok", 1000);
    EXPECT_EQ(state->cached_session_token(1, 0), "tok");

    state->set(info("http://b"));
    auto second = state->snapshot();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->generation, 2u);
    EXPECT_EQ(second->connection.base_url, "http://b");
    EXPECT_FALSE(state->cached_session_token(2, 0));
    EXPECT_FALSE(state->cached_session_token(1, 0));
}

TEST(ConnectionState, CachedTokenNeedsMoreThanThirtySecondsLeft) {
    auto state = DaemonConnectionState::create();
    state->set(info("http://a"));
    const std::uint64_t t = 1'000'000;
    state->store_session_token(1, "tok", t + 300);
    EXPECT_EQ(state->cached_session_token(1, t + 269), "tok");
    EXPECT_FALSE(state->cached_session_token(1, t + 270));
    EXPECT_FALSE(state->cached_session_token(1, t + 400));
}

TEST(ConnectionState, StoreForStaleGenerationIsDiscarded) {
    auto state = DaemonConnectionState::create();
    state->set(info("http://a"));
    state->set(info("http://b"));
    state->store_session_token(1, "old", 10'000);
    EXPECT_FALSE(state->cached_session_token(2, 0));
    EXPECT_FALSE(state->cached_session_token(1, 0));
}

}  // namespace
}  // namespace zq_daemon_client
