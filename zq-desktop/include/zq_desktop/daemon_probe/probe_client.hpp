#pragma once
// The HTTP client of the daemon probes: plain HTTP to the loopback address named by the daemon's
// records, with a total limit of 2 seconds per request. Failures carry a kind so callers can tell
// "nobody answered" (connect, time-out) from a broken reply.

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <zq/result.hpp>

#include "zq_daemon_process/chained_error.hpp"

namespace zq_desktop::daemon_probe {

using zq_daemon_process::ChainedError;

struct HttpReply {
    unsigned status = 0;
    std::string body;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class ProbeHttpClient {
  public:
    virtual ~ProbeHttpClient() = default;
    // Errors: kind HttpConnect or HttpTimeout when nobody answered in time, HttpBody when the body
    // could not be read, Io (with the socket's code) or Other for any other failure.
    virtual boost::asio::awaitable<zq::Result<HttpReply, ChainedError>> get(
        std::string url, HttpHeaders headers) = 0;
};

using ProbeClientFactory =
    std::function<zq::Result<std::shared_ptr<ProbeHttpClient>, ChainedError>()>;

// The client's defaults plus a total request time-out of 2 seconds.
zq::Result<std::shared_ptr<ProbeHttpClient>, ChainedError> build_probe_http_client();

// Tests replace how the probe client is built (for example to make building fail); an empty
// factory restores the real one.
void set_probe_client_factory(ProbeClientFactory factory);

// "503 Service Unavailable"; "<unknown status code>" as the reason of a number without one.
std::string status_text(unsigned status);

}  // namespace zq_desktop::daemon_probe
