#include "app/connectivity.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <thread>

using namespace zq_shell::app;
namespace asio = boost::asio;

namespace {
struct Runtime {
    Runtime() : guard(asio::make_work_guard(io)), thread([this] { io.run(); }) {}
    ~Runtime() {
        guard.reset();
        io.stop();
        thread.join();
    }
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    std::thread thread;
};

size_t presence_requests(const fake_daemon::testing::FakeDaemonProcess& daemon) {
    auto requests = daemon.requests();
    size_t n = 0;
    if (requests)
        for (auto& r : *requests)
            if (r.as_object().at("path").as_string() == "/presence/opportunity") ++n;
    return n;
}
}  // namespace

TEST(ConnectivityOpportunity, EachFocusGainSendsOneRequestWithItsReason) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    auto state = zq_daemon_client::DaemonConnectionState::create();
    state->set({(*daemon)->base_url(), (*daemon)->ws_url(), (*daemon)->token(),
                static_cast<std::uint32_t>(getpid())});
    auto client = zq_daemon_client::DaemonQueryClient::create(state);
    ASSERT_TRUE(client);
    auto shared = std::make_shared<zq_daemon_client::DaemonQueryClient>(*client);
    Runtime rt;
    notify_connectivity_opportunity(rt.io.get_executor(), shared, ConnectivityReason::foreground);
    notify_connectivity_opportunity(rt.io.get_executor(), shared, ConnectivityReason::foreground);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (presence_requests(**daemon) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(presence_requests(**daemon), 2u);
    auto requests = (*daemon)->requests();
    ASSERT_TRUE(requests);
    for (auto& r : *requests) {
        if (r.as_object().at("path").as_string() == "/presence/opportunity") {
            EXPECT_NE(boost::json::serialize(r).find("foreground"), std::string::npos);
        }
    }
}

TEST(ConnectivityOpportunity, NotConnectedSendsNothingAndA503IsAFailure) {
    auto state = zq_daemon_client::DaemonConnectionState::create();
    auto client = zq_daemon_client::DaemonQueryClient::create(state);
    ASSERT_TRUE(client);
    Runtime rt;
    auto not_connected =
        asio::co_spawn(rt.io,
                       send_connectivity_opportunity(*client, ConnectivityReason::foreground),
                       asio::use_future)
            .get();
    EXPECT_FALSE(not_connected);

    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    ASSERT_TRUE((*daemon)->script({{"path", "/presence/opportunity"},
                                   {"status", 503},
                                   {"body", R"({"code":"busy","message":"later"})"}}));
    state->set({(*daemon)->base_url(), (*daemon)->ws_url(), (*daemon)->token(),
                static_cast<std::uint32_t>(getpid())});
    auto refused =
        asio::co_spawn(rt.io,
                       send_connectivity_opportunity(*client, ConnectivityReason::foreground),
                       asio::use_future)
            .get();
    EXPECT_FALSE(refused);
}
