#pragma once
// Shared helpers: run a coroutine to completion with a deadline, a settable clock, and a stand-in
// daemon with a connection state pointing at it.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

#include "zq_daemon_client/connection.hpp"
#include "zq_daemon_client/http/query.hpp"

namespace zq_daemon_client::testing {

// Runs `task` on a fresh io_context until it completes; fails the test if it takes longer than
// `limit` (a hung request must not hang the test run).
template <class T>
T run_sync(boost::asio::awaitable<T> task, std::chrono::seconds limit = std::chrono::seconds(20)) {
    boost::asio::io_context io;
    auto future = boost::asio::co_spawn(io, std::move(task), boost::asio::use_future);
    io.run_for(limit);
    if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        throw std::runtime_error("coroutine did not finish before the deadline");
    return future.get();
}

struct ManualClock {
    std::shared_ptr<std::atomic<std::uint64_t>> now =
        std::make_shared<std::atomic<std::uint64_t>>(1'700'000'000);
    SecondsClock clock() const {
        return [now = now] { return now->load(); };
    }
    void set(std::uint64_t secs) { now->store(secs); }
};

inline DaemonConnectionInfo info_for(const fake_daemon::testing::FakeDaemonProcess& daemon) {
    DaemonConnectionInfo info;
    info.base_url = daemon.base_url();
    info.ws_url = derive_ws_url(info.base_url);
    info.token = daemon.token();
    info.pid = 4242;
    return info;
}

class DaemonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = fake_daemon::testing::FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon = std::move(*started);
        state = DaemonConnectionState::create(clock.clock());
        state->set(info_for(*daemon));
        auto built = DaemonQueryClient::create(state);
        ASSERT_TRUE(built) << built.error();
        client.emplace(std::move(*built));
    }

    // Requests the daemon received for one path (control calls are never recorded).
    std::size_t count_requests(const std::string& path) {
        auto all = daemon->requests();
        EXPECT_TRUE(all) << (all ? "" : all.error());
        std::size_t n = 0;
        if (all)
            for (const auto& request : *all)
                if (request.as_object().at("path").as_string() == path) ++n;
        return n;
    }

    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon;
    ManualClock clock;
    SharedConnectionState state;
    std::optional<DaemonQueryClient> client;
};

}  // namespace zq_daemon_client::testing
