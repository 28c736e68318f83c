#pragma once
// The realtime bridge's own log events, parsed, for the bridge tests to await with a deadline.

#include <gtest/gtest.h>

#include <zq_testing/log_capture.hpp>

namespace zq_daemon_client::ws_bridge::testing {

class LogCapture : public zq_testing::JsonLogCapture {
  public:
    LogCapture() : JsonLogCapture("zq_daemon_client=debug,zq_shell=debug") {
        EXPECT_TRUE(installed()) << install_error();
    }
};

}  // namespace zq_daemon_client::ws_bridge::testing
