#pragma once
// A running stand-in daemon plus a connection state that names it, for the tests of the calls made
// over the request pipeline.

#include <zq_daemon_client/connection.hpp>

#include "lifecycle_harness.hpp"

namespace lifecycle_test {

inline zq_daemon_client::DaemonConnectionInfo connection_of(const FakeDaemon& daemon) {
    return {daemon.base_url(), daemon.ws_url(), daemon.token(),
            static_cast<std::uint32_t>(getpid())};
}

class ConnectedDaemonTest : public ::testing::Test {
  protected:
    void start(FakeDaemonOptions options = {}) {
        daemon_ = start_daemon(std::move(options));
        ASSERT_NE(daemon_, nullptr);
        env_ = std::make_unique<ScopedEnvironment>(daemon_->environment());
        ASSERT_TRUE(daemon_->clear_requests().has_value());
    }
    void connect() { connection_->set(connection_of(*daemon_)); }

    // Method and path of each request the daemon received, without the session exchanges.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        auto recorded = daemon_->requests();
        EXPECT_TRUE(recorded.has_value());
        if (!recorded) return out;
        for (const auto& r : *recorded) {
            const auto& o = r.as_object();
            std::string path(o.at("path").as_string());
            if (path == "/auth/connect") continue;
            out.push_back(std::string(o.at("method").as_string()) + " " + path);
        }
        return out;
    }

    std::unique_ptr<FakeDaemon> daemon_;
    std::unique_ptr<ScopedEnvironment> env_;
    zq_daemon_client::SharedConnectionState connection_ =
        zq_daemon_client::DaemonConnectionState::create();
    LogRecorder logs_;
};

}  // namespace lifecycle_test
