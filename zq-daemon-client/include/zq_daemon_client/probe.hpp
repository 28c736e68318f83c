#pragma once
// The HTTP client for health probes: like the query client's, but no request outlives 2 seconds.

#include <chrono>
#include <memory>
#include <string>
#include <zq/result.hpp>

#include "zq_daemon_client/http/transport.hpp"

namespace zq_daemon_client {

inline constexpr std::chrono::milliseconds kProbeTimeout{2000};

// A new client per call; callers build one per probe sequence and drop it afterwards.
zq::Result<std::shared_ptr<http::HttpClient>, std::string> build_probe_http_client();

}  // namespace zq_daemon_client
