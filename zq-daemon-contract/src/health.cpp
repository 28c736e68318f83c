#include "zq_daemon_contract/health.hpp"

#include "zq_daemon_contract/envelope.hpp"

namespace zq_daemon_contract {

zq::Result<HealthResponse, std::string> read_health_response(std::string_view body) {
    return read_enveloped<HealthResponse>(body);
}

}  // namespace zq_daemon_contract
