#pragma once
// The stand-in a benchmark of this folder drives: the local daemon of `make run`, in a temporary
// home of its own that goes with it.
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <zq/result.hpp>

namespace zq_bench {

// Starts the built bin/dezuvov, or `executable` (another build's program, to compare with), with
// `options` besides; the error says why it did not start.
inline zq::Result<std::unique_ptr<fake_daemon::testing::FakeDaemonProcess>, std::string>
start_local_daemon(const std::optional<std::string>& executable,
                   fake_daemon::testing::FakeDaemonOptions options = {}) {
    options.env.insert_or_assign("ZQ_FAKE_DAEMON_LOCAL", std::string("1"));
    if (executable) options.executable = *executable;
    return fake_daemon::testing::FakeDaemonProcess::start(std::move(options));
}

}  // namespace zq_bench
