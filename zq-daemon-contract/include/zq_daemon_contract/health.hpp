#pragma once
// The reply to GET "/health": the daemon's health word, version and interface revision.

#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_json/traits.hpp>

namespace zq_daemon_contract {

enum class Residency { Standalone, ServerHeadless, Oneshot };
BOOST_DESCRIBE_ENUM(Residency, Standalone, ServerHeadless, Oneshot)

struct HealthResponse {
    std::string status;  // "ok", "degraded", "recovery_required", or a word the probe judges
    std::optional<std::string> degraded_reason;
    std::string package_version;
    std::string api_revision;
    std::optional<Residency> residency;
    friend bool operator==(const HealthResponse&, const HealthResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(HealthResponse, (),
                      (status, degraded_reason, package_version, api_revision, residency))

// The body of a 2xx reply to GET "/health", enveloped.
zq::Result<HealthResponse, std::string> read_health_response(std::string_view body);

}  // namespace zq_daemon_contract

template <>
struct zq_json::described<zq_daemon_contract::Residency> : zq_json::type_defaults {
    static constexpr std::string_view name = "Residency";
    static constexpr std::string_view module = "zq_daemon_contract::api::dto::health";
    static constexpr Rename rename = Rename::CamelCase;
};

template <>
struct zq_json::described<zq_daemon_contract::HealthResponse> : zq_json::type_defaults {
    static constexpr std::string_view name = "HealthResponse";
    static constexpr std::string_view module = "zq_daemon_contract::api::dto::health";
    static constexpr Rename rename = Rename::CamelCase;
};
