#include "zq_daemon_client/probe.hpp"

namespace zq_daemon_client {

zq::Result<std::shared_ptr<http::HttpClient>, std::string> build_probe_http_client() {
    return http::HttpClient::build({.total_timeout = kProbeTimeout});
}

}  // namespace zq_daemon_client
